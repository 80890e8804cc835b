/*
 * Holds the text and status of one keyboard session and edits the text by whole UTF-8 code points.
 * Initial text, SetText and Type share AppendLimited, so the limit applies to them alike. Typing,
 * Backspace and Finish work only while the status is Visible, and Finish makes the one transition
 * out of it.
 */
#include "engine/input/screen_keyboard.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx, so counting the other bytes counts code
// points: "é" is C3 A9 and counts as one.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CodePointCount(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuationByte(c)) ++n;
    return n;
}

// Appends whole code points of `add` to `text` while it holds fewer than `limit` (0 = no limit).
void AppendLimited(std::string& text, const std::string& add, int limit) {
    size_t count = CodePointCount(text);
    for (size_t i = 0; i < add.size();) {
        size_t len = 1;
        while (i + len < add.size() && IsContinuationByte(add[i + len])) ++len;
        // The limit is checked before the whole sequence is appended, so a character is never
        // split. With limit 3, "ab" plus "cd" gives "abc".
        if (limit > 0 && count >= static_cast<size_t>(limit)) return;
        text.append(add, i, len);
        ++count;
        i += len;
    }
}

} // namespace

ScreenKeyboard::ScreenKeyboard(InputSystem& input, std::string text, KeyboardType type, bool multiline, bool secure,
                               std::string placeholder, int characterLimit)
    : input_(&input), type_(type), multiline_(multiline), secure_(secure), placeholder_(std::move(placeholder)),
      characterLimit_(characterLimit < 0 ? 0 : characterLimit) {
    AppendLimited(text_, text, characterLimit_);
}

std::shared_ptr<ScreenKeyboard> ScreenKeyboard::Open(World& world, const std::string& text, KeyboardType type,
                                                     bool /*autocorrection*/, bool multiline, bool secure,
                                                     bool /*alert*/, const std::string& placeholder,
                                                     int characterLimit) {
    InputSystem* input = world.Service<InputSystem>();
    if (!input) return nullptr;
    auto keyboard = std::make_shared<ScreenKeyboard>(*input, text, type, multiline, secure, placeholder, characterLimit);
    input->SetActiveKeyboard(keyboard);
    return keyboard;
}

void ScreenKeyboard::SetText(const std::string& text) {
    text_.clear();
    AppendLimited(text_, text, characterLimit_);
}

void ScreenKeyboard::Type(const std::string& utf8) {
    if (active()) AppendLimited(text_, utf8, characterLimit_);
}

void ScreenKeyboard::Backspace() {
    if (!active() || text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character goes in one
    // press.
    size_t end = text_.size() - 1;
    while (end > 0 && IsContinuationByte(text_[end])) --end;
    text_.erase(end);
}

void ScreenKeyboard::Finish(KeyboardStatus status) {
    if (!active()) return;
    // The status changes before the input system lets go, so a Finish reached from there returns
    // at the check above.
    status_ = status;
    if (input_) input_->ReleaseKeyboard(this);
}

} // namespace engine
