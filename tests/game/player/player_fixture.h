#pragma once
// A level world for the player module: input at 1248 x 2688, tweens, animators, UI, a throw-away store, the
// shipped assets, a Game (driven through its states) and the shipped Player template.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/player/arm.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace player_test {

struct LevelWorld : ::testing::Test {
    engine::World world;
    engine::MemorySink sink;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::Platform> platform;
    engine::InputSystem input{world, engine::InputSettings{1248, 2688}};
    engine::TweenSystem tweens{world};
    engine::AnimationSystem animation{world};
    std::unique_ptr<engine::UiSystem> ui;

    Pellara::Game* game = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
    Pellara::Arm* armR = nullptr;
    Pellara::Arm* armL = nullptr;
    Pellara::Cam* cam = nullptr;

    LevelWorld();
    ~LevelWorld() override;

    // The Game object, then a copy of Prefabs/Player/Player; one frame runs (the game enters Home).
    void BuildLevel();
    // A portrait screen of the reference shape, `height` pixels high.
    void SetScreenHeight(int height);
    void SetScreenSize(int width, int height);
    void Frames(int n);
    // Runs frames until `seconds` of game time have passed since the call.
    void Seconds(double seconds);
    // Down at `from`, one frame, then one move per entry of `steps` (pixels), one frame each, then up.
    void Pan(engine::Vec2 from, std::initializer_list<engine::Vec2> steps);
    // The index of the only active hand of `arm`; -1 when none or several are active.
    static int ShownHand(const Pellara::Arm& arm);
    // Hand `index` of `arm`; fails the test (and throws) when the arm has none there.
    static engine::GameObject& Hand(const Pellara::Arm& arm, size_t index);
};

} // namespace player_test
