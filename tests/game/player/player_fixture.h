#pragma once
// A level world for the player module: the test world with input at 1248 x 2688, tweens, animators and UI, a
// Game (driven through its states) and the shipped Player template.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/input/input_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/player/arm.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "tests/support/test_world.h"

namespace player_test {

struct LevelWorld : ::testing::Test, test_support::TestWorld {
    Pellara::Game* game = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
    Pellara::Arm* armR = nullptr;
    Pellara::Arm* armL = nullptr;
    Pellara::Cam* cam = nullptr;

    LevelWorld();

    // The Game object, then a copy of Prefabs/Player/Player; one frame runs (the game enters Home).
    void BuildLevel();
    // A portrait screen of the reference shape, `height` pixels high.
    void SetScreenHeight(int height);
    void SetScreenSize(int width, int height);
    // Down at `from`, one frame, then one move per entry of `steps` (pixels), one frame each, then up.
    void Pan(engine::Vec2 from, std::initializer_list<engine::Vec2> steps);
    // The index of the only active hand of `arm`; -1 when none or several are active.
    static int ShownHand(const Pellara::Arm& arm);
    // Hand `index` of `arm`; fails the test (and throws) when the arm has none there.
    static engine::GameObject& Hand(const Pellara::Arm& arm, size_t index);
};

} // namespace player_test
