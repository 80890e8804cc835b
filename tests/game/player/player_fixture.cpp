/*
 * Builds the level world that the player tests share and gives them helpers for touches and hands.
 * BuildLevel has to run before the members are used: it creates the Game, instantiates the Player
 * template and fills the pointers from it, then runs a frame so that the game enters Home.
 */
#include "player_fixture.h"

#include <stdexcept>

#include "engine/anim/animator_controller.h"
#include "engine/assets/prefab.h"
#include "tests/support/game_world.h"

namespace player_test {

using namespace engine;

namespace {

test_support::TestWorldSettings PlayerSettings() {
    test_support::TestWorldSettings settings = test_support::GameSettings(
        test_support::Systems::Input | test_support::Systems::Ui | test_support::Systems::Tweens |
        test_support::Systems::Animation);
    settings.screenWidth = 1248;
    settings.screenHeight = 2688;
    return settings;
}

} // namespace

LevelWorld::LevelWorld() : TestWorld(PlayerSettings()) {}

// Returns void because the fatal ASSERT macros of gtest return from the function they stand in.
void LevelWorld::BuildLevel() {
    game = world.CreateGameObject("Game")->AddComponent<Pellara::Game>();
    auto tmpl = assets->Load<Prefab>("Prefabs/Player/Player");
    ASSERT_TRUE(tmpl) << assets->LastError();
    GameObject* go = Instantiate(world, *tmpl);
    ASSERT_TRUE(go) << assets->LastError();
    player = go->GetComponent<Pellara::Player>();
    ASSERT_TRUE(player);
    character = player->character();
    ASSERT_TRUE(character);
    armR = character->armR.Get();
    armL = character->armL.Get();
    cam = go->GetComponentInChildren<Pellara::Cam>();
    ASSERT_TRUE(armR && armL && cam);
    world.Frame();
    ASSERT_EQ(game->state(), Pellara::States::Home);
}

// Multiplies before dividing, as the integer ratio 1248 / 2688 would be 0: a height of 1344 gives
// a width of 624.
void LevelWorld::SetScreenHeight(int height) { SetScreenSize(height * 1248 / 2688, height); }

void LevelWorld::SetScreenSize(int width, int height) {
    // Platform and input each keep a screen size; both are set so that drawing and touches agree.
    platform->SetScreenSize(width, height);
    input->SetScreenSize(width, height);
}

void LevelWorld::Pan(Vec2 from, std::initializer_list<Vec2> steps) {
    input->InjectTouch(0, TouchPhase::Began, from);
    world.Frame();
    Vec2 p = from;
    for (Vec2 s : steps) {
        // Steps are offsets and add up: {0, 1} and {0, 100} from (600, 1000) lead to (600, 1001),
        // then (600, 1101).
        p += s;
        input->InjectTouch(0, TouchPhase::Moved, p);
        world.Frame();
    }
    // Lifted at the last point, so the release adds no movement.
    input->InjectTouch(0, TouchPhase::Ended, p);
    world.Frame();
}

int LevelWorld::ShownHand(const Pellara::Arm& arm) {
    int shown = -1;
    for (size_t i = 0; i < arm.hands.size(); ++i) {
        const GameObject* hand = arm.hands[i].Get();
        if (!hand || !hand->activeSelf()) continue;
        // A second active hand makes the answer ambiguous, which counts as no answer.
        if (shown != -1) return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

GameObject& LevelWorld::Hand(const Pellara::Arm& arm, size_t index) {
    GameObject* hand = index < arm.hands.size() ? arm.hands[index].Get() : nullptr;
    if (!hand) {
        ADD_FAILURE() << arm.gameObject()->name() << " has no hand " << index;
        // ADD_FAILURE records the failure but does not stop, and a reference has to refer to
        // something, so the throw ends the call.
        throw std::out_of_range("no hand");
    }
    return *hand;
}

} // namespace player_test
