#pragma once
// InputField: an editable text. A click focuses it (it becomes the selected object and starts the input
// module's text input); typed text is appended (filtered by the content type, cut at characterLimit code
// points), Backspace removes the last code point, Enter or Keypad Enter ends the edit, and so does a press
// elsewhere (deselection) or disabling it. Every change of the text fires onValueChanged(text); ending an edit
// fires onEndEdit(text). `textComponent` shows the text, `placeholder` is shown only while the text is empty.
//   Standard: anything; IntegerNumber: digits with one leading '-'; DecimalNumber: also one '.'.
#include <string>

#include "engine/ui/selectable.h"

namespace engine {

class Text;

class InputField final : public Selectable, public IPointerClickHandler, public ISelectHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // code points; 0 = no limit
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Filtered and cut like typed text; fires onValueChanged when the text changes.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // Typed text and Backspace, as the input module delivers them while focused.
    void Type(const std::string& utf8);
    void Backspace();

    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void OnPointerClick(PointerEventData& data) override;
    void OnDeselect() override;

private:
    std::string Filter(const std::string& current, const std::string& typed) const;
    void Apply(const std::string& text, bool notify);
    void Refresh();
    void StopListening();

    std::string text_;
    bool focused_ = false;
    int textListener_ = 0;
    int keyListener_ = 0;
    friend struct UiTypeRegistration; // registers the private fields
};

} // namespace engine
