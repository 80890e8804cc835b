/*
 * Turns pointer events on a widget into a tint and clicks, and loads and runs method bindings. The
 * pointer handlers keep two touch counters; state() combines them with interactability, and
 * UpdateTint maps the state to a colour, both after a change and from LateUpdate. ReadValue fills
 * a binding from JSON, and InvokeBindings later calls its method by name through the type
 * registry.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/json_text.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

// --- bindings --------------------------------------------------------------------------------------------------

void ReadValue(const nlohmann::json& j, UiCallBinding& out, LoadContext& ctx) {
    // Without a method name the binding is left as it was; a missing target is reported, but the
    // rest is still read.
    if (!j.is_object() || !j.contains("method") || !j["method"].is_string()) {
        ctx.FieldError(j, "a binding {\"target\": {\"ref\": ...}, \"method\": \"Name\", \"arg\": value}");
        return;
    }
    out.method = j["method"].get<std::string>();
    if (j.contains("target")) ReadValue(j["target"], out.target, ctx);
    else ctx.FieldError(j, "a binding with a \"target\"");
    // Reset first, so a binding without "arg" carries no argument, not an earlier one.
    out.arg = std::monostate{};
    if (j.contains("arg")) {
        const nlohmann::json& a = j["arg"];
        int whole = 0;
        float number = 0;
        // An integer outside the int range is not tried as a float; it falls through to the error.
        if (a.is_number_integer() && JsonToInt(a, whole)) out.arg = whole;
        else if (a.is_number_float() && JsonToFloat(a, number)) out.arg = number;
        else if (a.is_string()) out.arg = a.get<std::string>();
        else if (a.is_boolean()) out.arg = a.get<bool>() ? 1 : 0;
        else ctx.FieldError(a, "a number (within the int or float range) or a text as the binding's argument");
    }
}

void InvokeBindings(const std::vector<UiCallBinding>& bindings, TypeRegistry& registry, Log& log) {
    for (const UiCallBinding& b : bindings) {
        Object* target = b.target.Get();
        // One dead target is logged and skipped; the bindings after it still run.
        if (!target) {
            log.Warning("UI binding '" + b.method + "': its target is missing or destroyed");
            continue;
        }
        bool called = false;
        if (auto* comp = dynamic_cast<Component*>(target)) {
            called = registry.Call(*comp, b.method, b.arg);
        } else if (auto* go = dynamic_cast<GameObject*>(target)) {
            // The components are copied as Refs first, because a called method may add or remove
            // components and upset a loop over the live list. One destroyed meanwhile tests false
            // and is skipped. Every component that has the method is called, not just the first.
            std::vector<Ref<Component>> comps;
            for (const auto& c : go->components()) comps.emplace_back(c.get());
            for (const Ref<Component>& c : comps)
                if (c && registry.Call(*c, b.method, b.arg)) called = true;
        }
        if (!called) log.Warning("UI binding: '" + target->name() + "' has no method '" + b.method + "'");
    }
}

// --- Selectable ------------------------------------------------------------------------------------------------

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    UpdateTint();
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // The walk starts at this object, so a CanvasGroup beside the widget counts too; a disabled
    // group blocks nothing.
    for (Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
    return true;
}

Selectable::State Selectable::state() const {
    // The order sets the priority. Pressed needs both counters: a held touch that slides off gives
    // Normal, and sliding back gives Pressed again.
    if (!IsInteractable()) return State::Disabled;
    if (pressCount_ > 0 && hoverCount_ > 0) return State::Pressed;
    if (hoverCount_ > 0) return State::Highlighted;
    return State::Normal;
}

void Selectable::UpdateTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state()) {
    case State::Normal: break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
    }
    const float k = std::clamp(colors.colorMultiplier, 1.0f, 5.0f);
    // Each channel is capped at 1, alpha included: with multiplier 2, 0.78 becomes 1 and 0.3
    // becomes 0.6.
    g->SetTint({std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), std::min(1.0f, c.a * k)});
}

void Selectable::Awake() {
    // A graphic that was already assigned is kept.
    if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject()->GetComponent<Graphic>());
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    // Touches in progress are forgotten, so the widget doesn't come back looking pressed if their
    // up or exit never arrives.
    pressCount_ = hoverCount_ = 0;
    UpdateTint();
}

// A CanvasGroup above can change interactability without telling its selectables.
void Selectable::LateUpdate() { UpdateTint(); }

void Selectable::OnPointerDown(PointerEventData&) {
    // A count rather than a flag: when one of two fingers lifts, the other still holds the widget
    // down.
    ++pressCount_;
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // An up whose down was cleared by OnDisable would otherwise make the count negative and cancel
    // out the next press.
    pressCount_ = std::max(0, pressCount_ - 1);
    UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    ++hoverCount_;
    UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    hoverCount_ = std::max(0, hoverCount_ - 1);
    UpdateTint();
}

// --- Button ----------------------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    // Checked here so that clicks from touches and from code obey the same rule.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(world().registry(), world().log());
}

} // namespace engine
