/*
 * Turns a screen pan into a base-and-knob display and a deflection callback. Awake subscribes to a
 * recognizer, OnPan records the start and current points, and UpdateUI derives the image positions
 * and the onMove value from that pair. Both points stay in screen pixels until the end, when
 * PlaceOnScreen converts them for the images.
 */
#include "game/player/ui_joystick.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/pan_gesture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Pellara {

namespace {
// `v` shortened to at most `length`.
engine::Vec2 ClampMagnitude(engine::Vec2 v, float length) {
    const float n = glm::length(v);
    // With length 200, (300, 400) has n = 500 and is scaled by 0.4 to (120, 160).
    return n > length && n > 0 ? v * (length / n) : v;
}
} // namespace

void PlaceOnScreen(engine::Image& image, engine::Vec2 screen) {
    auto* rt = image.GetComponent<engine::RectTransform>();
    if (!rt) return;
    engine::Transform* parentTransform = rt->transform()->parent();
    auto* parent = parentTransform ? parentTransform->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!parent) return;
    engine::Vec2 normalized;
    if (!parent->ScreenPointToNormalized(screen, normalized)) return;
    const engine::UiBox box = parent->rect();
    const engine::Vec2 local = box.min() + box.size() * normalized;
    // The pivot sits at the anchors' reference point plus the anchored position.
    const engine::Vec2 lo = box.min() + box.size() * rt->anchorMin();
    const engine::Vec2 hi = box.min() + box.size() * rt->anchorMax();
    // With both anchors and the pivot at 0.5 in a 1000 x 2000 box starting at (0, 0), the
    // reference is (500, 1000), so local (600, 900) gives (100, -100).
    rt->SetAnchoredPosition(local - (lo + (hi - lo) * rt->pivot()));
}

void UiJoystick::Awake() {
    PLBehaviour::Awake();
    if (iBg) iBg->gameObject()->SetActive(false);
    if (auto* input = world().Service<engine::InputSystem>()) {
        pan = input->CreatePanGesture(0);
        pan->onStateChanged.Add([this](engine::PanGesture& g) { OnPan(g); });
    }
}

float UiJoystick::GetMaxDistance() const { return MAX_DISTANCE * ScreenScaleH(); }

void UiJoystick::OnPan(engine::PanGesture& gesture) {
    if (!gameObject()->activeInHierarchy()) return;
    const engine::Vec2 focus{gesture.FocusX(), gesture.FocusY()};
    switch (gesture.state()) {
    case engine::GestureState::Began:
        // Set before UpdateUI, which shows or hides the base by this flag.
        _isPan = true;
        _startPos = _pos = focus;
        UpdateUI(e_Action::BEGAN);
        break;
    case engine::GestureState::Executing:
        _pos = focus;
        UpdateUI(e_Action::EXECUTING);
        break;
    case engine::GestureState::Ended:
        // An end whose beginning was not handled here reports nothing.
        if (!_isPan) break;
        _isPan = false;
        // _pos is not refreshed, so listeners get the last deflection with ENDED, not zero.
        UpdateUI(e_Action::ENDED);
        break;
    case engine::GestureState::Possible: break;
    }
}

void UiJoystick::UpdateUI(e_Action action) {
    if (iBg) iBg->gameObject()->SetActive(_isPan);
    const float maxDistance = GetMaxDistance();
    // At reach 200, a base at x = 0 and a finger at x = 300 move the base to x = 100.
    if (!isStatic && glm::distance(_pos, _startPos) > maxDistance)
        _startPos = _pos + ClampMagnitude(_startPos - _pos, maxDistance);
    if (iBg) PlaceOnScreen(*iBg, _startPos);
    if (iPoint) PlaceOnScreen(*iPoint, _startPos + ClampMagnitude(_pos - _startPos, maxDistance));
    // At screen scale 0.5, a 100-pixel drag gives 100 / 0.5 / 200 = 1.
    onMove.Invoke((_pos - _startPos) / ScreenScaleH() / MAX_DISTANCE, action);
}

} // namespace Pellara
