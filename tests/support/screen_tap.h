#pragma once
// Taps UI the way a player's finger does: a touch injected at a point of the screen, down in one frame and up in
// the next, so the event system's hit test, not the test, decides which button it reaches.
#include <algorithm>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"

namespace test_support {

// Where a finger taps `rect` on a `screen`-sized display: the centre of the part of its rectangle inside the
// screen (a button parked half off the edge is tapped on its visible part), or the rectangle's centre when
// none of it is on screen.
inline engine::Vec2 TapPoint(const engine::RectTransform& rect, engine::Vec2 screen) {
    const engine::UiBox box = rect.ScreenRect();
    const float x0 = std::max(box.x, 0.0f), x1 = std::min(box.x + box.width, screen.x);
    const float y0 = std::max(box.y, 0.0f), y1 = std::min(box.y + box.height, screen.y);
    if (x0 >= x1 || y0 >= y1) return box.center();
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// One finger down at `at`, a frame, up at the same point, a frame: the click lands in the second frame.
inline void TapAt(engine::World& world, engine::InputSystem& input, engine::Vec2 at) {
    input.InjectTouch(0, engine::TouchPhase::Began, at);
    world.Frame();
    input.InjectTouch(0, engine::TouchPhase::Ended, at);
    world.Frame();
}

// The rectangle of the object at `path` (names separated by '/') under `root`, or null.
inline engine::RectTransform* FindRect(engine::Transform* root, const std::string& path) {
    engine::Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->GetComponent<engine::RectTransform>() : nullptr;
}

} // namespace test_support
