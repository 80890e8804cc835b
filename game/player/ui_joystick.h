#pragma once
// UiJoystick: an on-screen joystick widget. A pan anywhere on the screen (threshold 0) sets the base where
// the touch began and the knob under the finger, at most GetMaxDistance() pixels from the base; in non-static
// mode the base follows the finger so that it stays within that reach. `onMove` reports the deflection in
// units of MAX_DISTANCE reference pixels on every update (not clamped: it can exceed 1 in static mode).
// Gesture updates are ignored while the widget's object is inactive. No game code connects it to the player.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/listeners.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Image;
class PanGesture;
} // namespace engine

namespace Pellara {

class UiJoystick : public PLBehaviour {
public:
    enum class e_Action { BEGAN = 0, EXECUTING = 1, ENDED = 2 };

    // Reach of the knob in reference pixels (of a 2688-pixel-high screen).
    static constexpr float MAX_DISTANCE = 200;

    // The base stays where the touch began.
    bool isStatic = false;
    engine::Ref<engine::Image> iBg;
    engine::Ref<engine::Image> iPoint;
    std::shared_ptr<engine::PanGesture> pan;
    engine::Listeners<void(engine::Vec2, e_Action)> onMove;
    // Exists for scene bindings; never invoked.
    engine::Listeners<void(engine::Vec3, e_Action)> onMoveV3;

    // MAX_DISTANCE × ScreenScaleH(), in screen pixels.
    float GetMaxDistance() const;
    void UpdateUI(e_Action action);

    // Screen points (pixels, bottom-left origin) of the base centre and of the touch.
    engine::Vec2 startPos() const { return _startPos; }
    engine::Vec2 pos() const { return _pos; }

    // Wiring; hides the base and registers the gesture.
    void Awake() override;

private:
    void OnPan(engine::PanGesture& gesture);

    bool _isPan = false;
    engine::Vec2 _startPos{0};
    engine::Vec2 _pos{0};
};

// Places `image` so that its pivot lies on the screen point `screen` (pixels, bottom-left origin), whatever its
// parent's rectangle and anchors; nothing when the parent's rectangle is degenerate.
void PlaceOnScreen(engine::Image& image, engine::Vec2 screen);

} // namespace Pellara
