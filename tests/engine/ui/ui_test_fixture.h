#pragma once
// A world with input, tweens and UI at a fixed screen size, and helpers that build widgets and touch them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace uitest {

struct UiFixture : ::testing::Test {
    engine::World world;
    engine::InputSystem input{world, engine::InputSettings{1080, 2340}};
    engine::TweenSystem tweens{world};
    engine::UiSystem ui{world, Settings()};

    UiFixture();
    static engine::UiSettings Settings();

    // A root canvas scaled from the reference 1248 x 2688 with `match`.
    engine::GameObject* MakeCanvas(float match = 0, int sortOrder = 0);
    // A child with a RectTransform (anchors, pivot 0.5, position, size) and, when `image`, a white Image.
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent, engine::Vec2 anchorMin,
                             engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size, bool image = true);
    // Touch gestures through the input module; each step is one frame.
    void Down(engine::Vec2 p, int finger = 0);
    void MoveTo(engine::Vec2 p, int finger = 0);
    void Up(engine::Vec2 p, int finger = 0);
    void Tap(engine::Vec2 p, int finger = 0);
    // Centre of an object's rectangle on screen.
    static engine::Vec2 Centre(engine::GameObject* go);
};

} // namespace uitest
