/*
 * Checks the twelve map prefabs Map0 to Map11 as data, then plays the first one through the game.
 * In the data test each map gets a scene of its own, is loaded and instantiated, and is walked
 * from its Map to its steps and their enemies. The navmesh has to be built before agents and start
 * points can be tested against it. The two play tests set the map in the resources first, then
 * enter home, start play and run frames until the state tells how it ended.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/level/box.h"
#include "game/level/material_stream.h"
#include "game/level/rotating.h"
#include "game/ui/menu_game.h"
#include "tests/game/level/level_scene.h"

using namespace engine;
using namespace Pellara;
using level_test::LevelScene;

// Every shipped map loads and instantiates cleanly, holds 2 to 5 steps with a start point each, stands on floors
// tagged "Floor" from which a navmesh builds, and is dressed with crates and animated scenery.
TEST(ShippedMaps, EveryMapLoadsWithStepsStartPointsFloorsAndANavmesh) {
    // Carries the enemy total from one map to the next. Starting at 0 lets Map0 pass with whatever
    // it holds.
    int previousEnemies = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "Maps/Map" + std::to_string(i);
        SCOPED_TRACE(path);
        // Built anew on each turn, so the log entries and the navmesh checked below belong to this
        // map.
        LevelScene s;
        auto prefab = s.assets->Load<Prefab>(path);
        ASSERT_TRUE(prefab);
        GameObject* root = Instantiate(s.world, *prefab);
        ASSERT_TRUE(root);
        EXPECT_EQ(s.sink.Entries().size(), 0u) << (s.sink.Entries().empty() ? "" : s.sink.Entries()[0].line);

        Map* map = root->GetComponent<Map>();
        ASSERT_TRUE(map);
        EXPECT_GE(map->nbOfSteps(), 2);
        EXPECT_LE(map->nbOfSteps(), 5);
        const std::vector<Step*> steps = root->GetComponentsInChildren<Step>();
        ASSERT_EQ(static_cast<int>(steps.size()), map->nbOfSteps());
        // The order in which the steps are found counts as the order of play, so the first one
        // found has to be the running one.
        EXPECT_EQ(map->runningStep(), steps[0]);
        EXPECT_EQ(steps[0]->startPos->position(), Vec3(0)) << "the first step starts where the player waits";

        ASSERT_TRUE(s.nav->BuildNavMesh(root));
        int enemies = 0;
        for (size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            Step* step = steps[k];
            ASSERT_TRUE(step->startPos);
            EXPECT_EQ(step->startPos.Get(), step->transform()->GetChild(0)) << "the start point is the first child";
            // Three enemies make four children: a stray object under the step, or an enemy missing
            // from its list, breaks the sum.
            EXPECT_EQ(step->transform()->childCount(), static_cast<int>(step->enemies.size()) + 1)
                << "a step holds its start point and its enemies only";
            ASSERT_FALSE(step->enemies.empty());
            Vec3 onMesh;
            EXPECT_TRUE(s.nav->SamplePosition(step->startPos->position(), 1.0f, &onMesh));
            const Vec3 facing = step->startPos->forward();
            for (const Ref<Enemy>& e : step->enemies) {
                EXPECT_TRUE(e->agent() && e->agent()->isOnNavMesh());
                const Vec3 toEnemy = e->transform()->position() - step->startPos->position();
                // The margin grows with the enemy: one with a range of 2 has to start more than 6
                // units away.
                EXPECT_GT(glm::length(toEnemy), e->range + 4) << "enemies start out of reach";
                // The dot product of two unit vectors is the cosine of their angle, so 0.7 allows
                // about 45 degrees to either side of straight ahead.
                EXPECT_GT(glm::dot(glm::normalize(toEnemy), facing), 0.7f) << "the start point faces its enemies";
            }
            enemies += static_cast<int>(step->enemies.size());
        }
        EXPECT_GE(enemies, previousEnemies) << "enemies rise with the level";
        previousEnemies = enemies;

        int floors = 0;
        // Each match adds 1. A trigger tagged "Floor" is not counted.
        for (BoxCollider* c : root->GetComponentsInChildren<BoxCollider>())
            floors += c->gameObject()->CompareTag("Floor") && !c->isTrigger;
        EXPECT_GE(floors, map->nbOfSteps());
        const std::vector<Box*> crates = root->GetComponentsInChildren<Box>();
        // Both kinds are needed, a crate with a coin and one without. any_of is false on an empty
        // list, so a map without crates fails here too.
        EXPECT_TRUE(std::any_of(crates.begin(), crates.end(), [](Box* b) { return b->boxCoin; }));
        EXPECT_TRUE(std::any_of(crates.begin(), crates.end(), [](Box* b) { return !b->boxCoin; }));
        EXPECT_FALSE(root->GetComponentsInChildren<Rotating>().empty());
        EXPECT_FALSE(root->GetComponentsInChildren<MaterialStream>().empty());
        for (MaterialStream* m : root->GetComponentsInChildren<MaterialStream>()) EXPECT_TRUE(m->render());
    }
}

// The first shipped map played through the game: its first step's enemies run the player down on the navmesh.
TEST(ShippedMaps, FirstMapsEnemiesReachThePlayer) {
    LevelScene s;
    s.resources->SetMapLast(s.assets->Load<Prefab>("Maps/Map0"));
    ASSERT_TRUE(s.EnterHome());
    s.Play();
    s.RunUntil(20);
    EXPECT_EQ(s.game->state(), States::Lose);
    EXPECT_EQ(s.game->map()->actualStep(), 0);
}

// Standing still on the first map, the player is not reached while the tutorial hint still shows.
TEST(ShippedMaps, TheFirstMapOutlastsTheTutorialHintStandingStill) {
    LevelScene s;
    s.resources->SetMapLast(s.assets->Load<Prefab>("Maps/Map0"));
    ASSERT_TRUE(s.EnterHome());
    s.Play();
    // Read after Play, so the time in home is not counted. The 30 s cap ends the loop when no
    // enemy comes, and the check for Lose then fails instead of the test hanging.
    const double start = s.now();
    while (s.game->state() == States::Playing && s.now() - start < 30) s.world.Frame();
    EXPECT_EQ(s.game->state(), States::Lose) << "its enemies do come";
    EXPECT_GT(s.now() - start, MenuGame::TUTO_SECONDS + 1);
}
