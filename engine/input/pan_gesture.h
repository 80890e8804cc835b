#pragma once
// PanGesture: recognises a drag of one or more fingers. Created by InputSystem::CreatePanGesture and updated by
// the input system in the Input phase, after the frame's touches are known; the caller keeps it alive (the
// system holds it weakly, so dropping the last shared_ptr unregisters it).
//
// States: Possible while waiting (no touches, or touches that have not moved far enough); Began once the focus
// point has moved more than `threshold` pixels from where the touches went down; Executing on each later update
// in which the focus moves; Ended when the touch count falls below `minimumTouches`. After Ended (or touches
// lifted before Began) the gesture is reset and the next update reads Possible. `onStateChanged` fires on Began,
// on every Executing update and on Ended, never for Possible.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/listeners.h"

namespace engine {

struct Touch;

enum class GestureState { Possible, Began, Executing, Ended };

class PanGesture {
public:
    // `threshold`: pixels the focus must move before the pan begins (>= 0).
    explicit PanGesture(float thresholdPixels) : threshold(thresholdPixels) {}

    int minimumTouches = 1;
    float threshold;      // pixels
    bool enabled = true;  // a disabled gesture ends a running pan and ignores touches

    GestureState state() const { return state_; }
    // Movement of the focus point since the previous update, in pixels (y up); 0 outside Began/Executing.
    float DeltaX() const { return delta_.x; }
    float DeltaY() const { return delta_.y; }
    // Average position of the touches taking part, in pixels from the bottom-left; kept after Ended.
    float FocusX() const { return focus_.x; }
    float FocusY() const { return focus_.y; }
    int activeTouchCount() const { return touchCount_; }

    Listeners<void(PanGesture&)> onStateChanged;

    // Called by the input system once per Input phase with the frame's touches.
    void Update(const std::vector<Touch>& touches);

private:
    void SetState(GestureState s);

    GestureState state_ = GestureState::Possible;
    Vec2 start_{0};
    Vec2 focus_{0};
    Vec2 delta_{0};
    int touchCount_ = 0;
};

} // namespace engine
