#pragma once
// Toggle: an on/off switch. A click flips `isOn`; `graphic` (the check mark) is shown (widget alpha 1) when on
// and hidden (0) when off. SetIsOn fires onValueChanged(isOn) only when the value changes; the graphic is
// updated before the listeners run. In a ToggleGroup at most one member is on: turning one on turns the
// others off; with `allowSwitchOff` false the last one on cannot be clicked off. Kits may derive their own
// switches from it (a switch whose mark means "off").
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* group);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& data) override;

protected:
    // Opacity of the check graphic for a switch that is `on`: 1 on, 0 off. A derived switch may invert it.
    virtual float CheckAlpha(bool on) const { return on ? 1.0f : 0.0f; }

private:
    void Apply(bool on, bool notify);
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    friend struct UiTypeRegistration; // registers the private fields
};

class ToggleGroup final : public Component {
public:
    bool allowSwitchOff = false;

    // Members in registration order.
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;

    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    // Turns every member but `on` off (with their events).
    void NotifyToggleOn(Toggle* on);

private:
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace engine
