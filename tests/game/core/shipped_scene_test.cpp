// The shipped hub template and level scene in the test world, loaded as the program loads them: the world the
// screen and level tests build on must hold everything the shipped data names.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/core/pl_behaviour.h"
#include "kit/hub/pl_manager.h"
#include "tests/support/game_world.h"

namespace {

TEST(ShippedScene, TheHubThenTheLevelSceneStartAtHomeWithoutAnError) {
    test_support::TestWorld w(test_support::GameSettings(test_support::Systems::All));
    Pellara::Hubwork::PLManager* hub = w.LoadHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(w.LoadLevelScene()) << w.assets->LastError();
    w.Frames(2);
    const Pellara::Game* game = Pellara::PLBehaviour::GAME.Get();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->state(), Pellara::States::Home);
    EXPECT_NE(Pellara::PLBehaviour::PLAYER.Get(), nullptr);
    EXPECT_EQ(Pellara::Hubwork::PLManager::instance.Get(), hub) << "the scene holds no second hub";
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
    EXPECT_EQ(w.assets->BrokenFileCount(), 0u) << w.assets->LastError();
    for (const auto& entry : w.sink.Entries()) EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.line;
}

} // namespace
