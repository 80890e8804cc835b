/*
 * Drives the game through its states and checks what each change does to the level, the map and
 * the hub. The fixture puts a hub into a level scene and records each state the game announces,
 * while the tests call SetState or Lose and compare the outcome. Entering Home prepares a hidden
 * map copy and a fresh trash object, Playing tells the hub that a game started, and a win advances
 * the level and releases the chosen map.
 */
#include <gtest/gtest.h>

#include "../level/level_scene.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"

using namespace Pellara;
using level_test::LevelScene;
using level_test::MapJson;

namespace {

// The hub pointer does not own anything: the component belongs to the scene's world, which lives
// as long as the fixture.
struct StateMachineTest : ::testing::Test {
    LevelScene scene;
    std::vector<States> changes;
    Hubwork::PLManager* hub = nullptr;

    StateMachineTest() {
        Hubwork::RegisterHubTypes(scene.world.registry());
        // The override is static and would carry over into later tests, so the destructor resets
        // it to nullopt.
        Hubwork::PLManager::SetTestBuildOverride(true);
        engine::GameObject* go = scene.world.CreateGameObject("PLManager");
        // The hub and its data manager are attached in one batch, so neither starts before the
        // other is present.
        scene.world.BeginCreateBatch();
        hub = go->AddComponent<Hubwork::PLManager>();
        go->AddComponent<Hubwork::PLDataManager>();
        scene.world.EndCreateBatch();
        scene.game->onStateChange.push_back([this](States s) { changes.push_back(s); });
        scene.UseMap(MapJson({1, 1}));
    }
    ~StateMachineTest() override { Hubwork::PLManager::SetTestBuildOverride(std::nullopt); }
    // Passes through Playing first, so the win follows a started game whatever state the test was
    // in.
    void Win() {
        scene.game->SetState(States::Playing);
        scene.game->SetState(States::Win);
    }
};

} // namespace

// Home is requested twice but announced once. The second request must return before it rebuilds
// anything, so the map pointer stays the same.
TEST_F(StateMachineTest, RepeatedRequestForTheCurrentStateDoesNothing) {
    Map* first = scene.EnterHome();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(changes, std::vector<States>{States::Home});
    scene.game->SetState(States::Home);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(scene.game->map(), first) << "no rebuild";
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "the copy stays hidden until play";
    EXPECT_NE(scene.game->trash(), nullptr);
}

// Unlock counts as a win when it follows Playing. The first request raises the level from 1 to 2
// and closes the hub's game, and the second finds the state unchanged, so the level stays at 2 and
// the game count at 1.
TEST_F(StateMachineTest, TwoWinRequestsAdvanceTheLevelOnceAndReportTheLevelPlayed) {
    scene.EnterHome();
    scene.game->SetState(States::Lab);
    scene.game->SetState(States::Playing);
    EXPECT_EQ(hub->currentLevel(), 1) << "the hub hears the level before the win advances it";
    EXPECT_TRUE(hub->HasGameStarted());
    scene.game->SetState(States::Unlock);
    scene.game->SetState(States::Unlock);
    EXPECT_EQ(scene.data->GetLevel(), 2);
    EXPECT_FALSE(hub->HasGameStarted()) << "the finish reached the hub";
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 1);
}

// After a loss, going Home again must not draw another map, so the cached choice is compared
// before and after. Only the win empties it.
TEST_F(StateMachineTest, LoseKeepsTheMapChoiceAndAWinClearsIt) {
    scene.EnterHome();
    auto chosen = scene.resources->mapLast();
    ASSERT_TRUE(chosen);
    scene.game->SetState(States::Playing);
    scene.game->SetState(States::Lose);
    scene.game->SetState(States::Home);
    EXPECT_EQ(scene.resources->mapLast(), chosen) << "the retry replays the same map";
    Win();
    EXPECT_EQ(scene.resources->mapLast(), nullptr);
}

// A late Lose call must not undo a win that is already decided. The second half repeats the call
// from Playing, where it does take effect.
TEST_F(StateMachineTest, LoseWhileWonStaysWon) {
    scene.EnterHome();
    Win();
    scene.game->Lose();
    EXPECT_EQ(scene.game->state(), States::Win);
    scene.game->SetState(States::Home);
    scene.game->SetState(States::Playing);
    scene.game->Lose();
    EXPECT_EQ(scene.game->state(), States::Lose);
}

TEST_F(StateMachineTest, EveryHomeEmptiesTheTrashAndReplacesTheMapCopy) {
    Map* first = scene.EnterHome();
    // These references turn empty when their objects are destroyed, so they can be tested after
    // the next Home without touching freed memory. Burst hangs below the trash and has to go with
    // it.
    engine::Ref<engine::GameObject> oldMap(first->gameObject());
    engine::Ref<engine::Transform> oldTrash(scene.game->trash());
    engine::Ref<engine::GameObject> spawned(scene.world.CreateGameObject("Burst", scene.game->trash()));
    scene.game->SetState(States::Playing);
    scene.game->SetState(States::Lose);
    scene.game->SetState(States::Home);
    EXPECT_FALSE(oldMap);
    EXPECT_FALSE(oldTrash);
    EXPECT_FALSE(spawned);
    ASSERT_NE(scene.game->trash(), nullptr);
    EXPECT_EQ(scene.game->trash()->gameObject()->name(), "Trash");
    EXPECT_EQ(scene.game->trash()->parent(), scene.game->transform());
    EXPECT_NE(scene.game->map(), nullptr);
}
