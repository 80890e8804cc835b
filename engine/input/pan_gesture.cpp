/*
 * Turns the frame's touch list into a drag state, driven by the average position of the fingers
 * that are down. Update first clears last frame's delta, then ends, re-bases or advances the pan,
 * in that order of precedence. SetState stores the state before it notifies, so listeners already
 * read the new state and delta.
 */
#include "engine/input/pan_gesture.h"

#include <glm/geometric.hpp>

#include "engine/input/input_system.h"

namespace engine {

void PanGesture::SetState(GestureState s) {
    state_ = s;
    onStateChanged.Invoke(*this);
}

void PanGesture::Update(const std::vector<Touch>& touches) {
    if (state_ == GestureState::Ended) state_ = GestureState::Possible;
    delta_ = Vec2(0);

    int count = 0;
    Vec2 sum(0);
    bool setChanged = false; // a finger joined or left: the focus jumps, which is not movement
    if (enabled) {
        for (const Touch& t : touches) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                setChanged = true;
                continue;
            }
            if (t.phase == TouchPhase::Began) setChanged = true;
            sum += t.position;
            ++count;
        }
    }
    const int previousCount = touchCount_;
    touchCount_ = count;

    if (count < minimumTouches) {
        // delta_ is already zero here and focus_ is untouched, so Ended listeners read no movement
        // and the last focus.
        if (state_ == GestureState::Began || state_ == GestureState::Executing) SetState(GestureState::Ended);
        else state_ = GestureState::Possible;
        return;
    }

    const Vec2 focus = sum / static_cast<float>(count);
    if (setChanged || count != previousCount) {
        // Re-base on the new set of touches; a pan that has not begun measures its threshold from here.
        if (state_ == GestureState::Possible) start_ = focus;
        focus_ = focus;
        return;
    }

    const Vec2 moved = focus - focus_;
    focus_ = focus;
    if (state_ == GestureState::Possible) {
        // Distance is measured from start_, but the delta is one update's movement: with threshold
        // 10 and 4 pixels per update, the third update begins the pan (12 > 10) with a delta of 4.
        if (glm::length(focus - start_) > threshold) {
            delta_ = moved;
            SetState(GestureState::Began);
        }
        return;
    }
    if (moved.x != 0 || moved.y != 0) {
        delta_ = moved;
        SetState(GestureState::Executing);
    }
}

} // namespace engine
