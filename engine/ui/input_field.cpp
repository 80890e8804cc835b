/*
 * Holds the text of an editable field and the focus that lets typing change it. New text passes
 * through Filter, and each change ends in Apply, which stores it, updates the shown components and
 * may fire the change event. Gaining focus registers a text and a key listener with the input
 * system; losing it removes them. The text is handled as UTF-8, so counting and deleting go by
 * code points, not bytes.
 */
#include "engine/ui/input_field.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so a
    // two-byte letter adds one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Bytes of the code points of `s` from `i` on, one at a time.
size_t NextCodePoint(const std::string& s, size_t i) {
    // The first byte is passed without a test, so the caller's loop advances even on a stray
    // continuation byte.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

} // namespace

// Appends one code point at a time, so each test sees what was accepted before it: with
// DecimalNumber, "1a.2.5" onto an empty text gives "1.25".
std::string InputField::Filter(const std::string& current, const std::string& typed) const {
    std::string out = current;
    size_t count = CodePoints(out);
    for (size_t i = 0; i < typed.size();) {
        const size_t next = NextCodePoint(typed, i);
        const std::string cp = typed.substr(i, next - i);
        i = next;
        // The limit stops additions only; a `current` already longer than it is returned whole.
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        if (cp == "\n" || cp == "\r") continue;
        if (contentType != ContentType::Standard) {
            // A multi-byte code point becomes '\0' here and so fails all three numeric tests.
            const char c = cp.size() == 1 ? cp[0] : '\0';
            const bool digit = c >= '0' && c <= '9';
            const bool minus = c == '-' && out.empty();
            const bool dot = contentType == ContentType::DecimalNumber && c == '.' &&
                             out.find('.') == std::string::npos;
            if (!digit && !minus && !dot) continue;
        }
        out += cp;
        ++count;
    }
    return out;
}

void InputField::SetText(const std::string& text) { Apply(Filter("", text), true); }
void InputField::SetTextWithoutNotify(const std::string& text) { Apply(Filter("", text), false); }

void InputField::Apply(const std::string& text, bool notify) {
    // Compared before the assignment; the event comes last, so a handler that reads text() gets
    // the new value.
    const bool changed = text != text_;
    text_ = text;
    Refresh();
    if (changed && notify) onValueChanged.Invoke(world().registry(), world().log(), text_);
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) t->SetText(text_);
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Type(const std::string& utf8) {
    if (!focused_) return;
    Apply(Filter(text_, utf8), true);
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    // Steps back from the last byte to the lead byte, so a multi-byte code point is removed whole.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    Apply(text_.substr(0, i), true);
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    if (EventSystem* events = world().Service<EventSystem>()) events->SetSelected(gameObject());
    if (InputSystem* input = world().Service<InputSystem>()) {
        // The listeners hold a Ref and test it on each call, because the input system may call
        // them when the field is gone.
        Ref<InputField> self(this);
        textListener_ = input->AddTextListener([self](const std::string& s) {
            if (self) self->Type(s);
        });
        static const int backspace = InputSystem::KeyFromName("Backspace");
        static const int enter = InputSystem::KeyFromName("Return");
        static const int keypadEnter = InputSystem::KeyFromName("Keypad Enter");
        keyListener_ = input->AddKeyListener([self](int key, bool down) {
            if (!self || !down) return;
            if (key == backspace) self->Backspace();
            else if (key == enter || key == keypadEnter) self->DeactivateInputField();
        });
        input->StartTextInput();
    }
}

void InputField::StopListening() {
    InputSystem* input = world().Service<InputSystem>();
    if (!input) return;
    if (textListener_) input->RemoveListener(textListener_);
    if (keyListener_) input->RemoveListener(keyListener_);
    // Text input is stopped only if a listener was registered, so a second call does nothing.
    if (textListener_ || keyListener_) input->StopTextInput();
    textListener_ = keyListener_ = 0;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection changes: if that leads back here through OnDeselect, the call
    // returns at once and onEndEdit fires only once.
    focused_ = false;
    StopListening();
    // If another object has been selected meanwhile, that selection is left alone.
    if (EventSystem* events = world().Service<EventSystem>(); events && events->selected() == gameObject())
        events->SetSelected(nullptr);
    onEndEdit.Invoke(world().registry(), world().log(), text_);
}

void InputField::Start() {
    // The initial text has not passed Filter yet; no event is fired for it.
    text_ = Filter("", text_);
    Refresh();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

// Unlike OnDisable, this drops the listeners without firing onEndEdit.
void InputField::OnDestroy() { StopListening(); }

} // namespace engine
