#pragma once
// The on-screen keyboard. On the desktop it is backed by SDL text input: typed text is appended (up to the
// character limit, counted in code points), Backspace removes the last code point, Enter finishes (Done, also
// when multiline), Escape cancels, losing window focus or opening another keyboard ends it with LostFocus.
// Headless, the same handle is driven by its Type / Submit / Cancel calls (or injected SDL events).
// At most one keyboard is open at a time.
#include <memory>
#include <string>

namespace engine {

class InputSystem;
class World;

enum class KeyboardType { Default, Numbers, Email, Url, Phone, Search };
enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

class ScreenKeyboard {
public:
    // Opens a keyboard showing `text`; null when the world has no InputSystem. `characterLimit` 0 = no limit.
    // The type, autocorrection, multiline, secure, alert and placeholder options are kept for the platform's
    // keyboard; the desktop one only honours the limit.
    static std::shared_ptr<ScreenKeyboard> Open(World& world, const std::string& text,
                                                KeyboardType type = KeyboardType::Default,
                                                bool autocorrection = true, bool multiline = false,
                                                bool secure = false, bool alert = false,
                                                const std::string& placeholder = "", int characterLimit = 0);

    // True while the keyboard is shown (status Visible).
    bool active() const { return status_ == KeyboardStatus::Visible; }
    KeyboardStatus status() const { return status_; }
    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit).
    void SetText(const std::string& text);

    KeyboardType type() const { return type_; }
    bool multiline() const { return multiline_; }
    bool secure() const { return secure_; }
    const std::string& placeholder() const { return placeholder_; }
    int characterLimit() const { return characterLimit_; }

    // Appends typed UTF-8 text, as a key press would.
    void Type(const std::string& utf8);
    void Backspace();
    // Ends with Done / Canceled / LostFocus; nothing when already ended.
    void Submit() { Finish(KeyboardStatus::Done); }
    void Cancel() { Finish(KeyboardStatus::Canceled); }
    void LoseFocus() { Finish(KeyboardStatus::LostFocus); }

    ScreenKeyboard(InputSystem& input, std::string text, KeyboardType type, bool multiline, bool secure,
                   std::string placeholder, int characterLimit);

private:
    friend class InputSystem;
    void Finish(KeyboardStatus status);

    InputSystem* input_;
    std::string text_;
    KeyboardType type_;
    bool multiline_;
    bool secure_;
    std::string placeholder_;
    int characterLimit_;
    KeyboardStatus status_ = KeyboardStatus::Visible;
};

} // namespace engine
