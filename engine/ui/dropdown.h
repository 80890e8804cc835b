#pragma once
// Dropdown: a list of text options with one chosen (`value`, an index). `captionText` shows the chosen
// option. A click opens a drop list under the dropdown (on top of its canvas, with a screen-wide blocker
// behind it); picking an item sets the value and closes the list, a touch on the blocker just closes it.
// SetValue clamps to the options and fires onValueChanged(index) only when it changes.
#include <string>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class Text;

class Dropdown final : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> captionText;
    UiEvent<int> onValueChanged;
    float itemHeight = 0;           // canvas units; 0 = the dropdown's own height
    Color listColor{1, 1, 1, 1};
    Color itemTextColor{0.2f, 0.2f, 0.2f, 1};
    float itemFontSize = 0;         // canvas units; 0 = the caption's size (or 14)

    const std::vector<std::string>& options() const { return options_; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& options);
    void SetOptions(const std::vector<std::string>& options);

    int value() const { return value_; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Shows the chosen option's text on the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The drop list's item buttons while it is open (for tests and automation).
    std::vector<class Button*> ItemButtons() const;

    void Start() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& data) override;

private:
    std::vector<std::string> options_;
    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    friend struct UiTypeRegistration; // registers the private fields
};

} // namespace engine
