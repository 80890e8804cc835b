/*
 * Implements a switch and the group that keeps its members exclusive. Clicks and setters go
 * through Toggle::Apply, which may refuse the change, then stores it, updates the mark, tells the
 * group and last raises the event. The group answers by switching the other members off, which
 * re-enters Apply on each of them.
 */
#include "engine/ui/toggle.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace engine {

void Toggle::Awake() {
    Selectable::Awake();
    // The value stays the same, so this only sets the mark and raises no event.
    Apply(isOn_, false);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.Get()) g->Register(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = Ref<ToggleGroup>(group);
    if (group) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
    if (ToggleGroup* g = group_.Get(); g && !on && isOn_ && !g->allowSwitchOff && notify) {
        // The last one on in a group that needs one stays on.
        bool other = false;
        for (const Ref<Toggle>& t : g->toggles())
            if (t && t.Get() != this && t->isOn()) other = true;
        if (!other) return;
    }
    const bool changed = on != isOn_;
    // Stored before the group is told: a member being switched off looks for another that is on,
    // finds this one and so does not refuse.
    isOn_ = on;
    if (Graphic* check = graphic.Get()) check->SetWidgetAlpha(CheckAlpha(on));
    if (!changed) return;
    if (on)
        if (ToggleGroup* g = group_.Get()) g->NotifyToggleOn(this);
    if (notify) onValueChanged.Invoke(world().registry(), world().log(), on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const Ref<Toggle>& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

void ToggleGroup::Register(Toggle* toggle) {
    for (const Ref<Toggle>& t : toggles_)
        if (t.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
    // Copied because listeners run by SetIsOn may register or unregister toggles, which would
    // invalidate the iteration.
    const std::vector<Ref<Toggle>> members = toggles_;
    for (const Ref<Toggle>& t : members)
        if (t && t.Get() != on && t->isOn()) t->SetIsOn(false);
}

} // namespace engine
