#pragma once
// A small level scene for the level and enemy tests: the game core (Game, DataManager, ResourcesManager), a player
// with its character and a camera in the test world with the systems a level uses (tweens, navigation,
// animation). Maps are given as JSON templates built by the test and handed to the ResourcesManager.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/mesh.h"
#include "engine/render/render_registration.h"
#include "engine/tween/tween_system.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"
#include "tests/support/game_world.h"
#include "tests/support/test_world.h"

namespace level_test {

using nlohmann::json;

// An enemy object for map templates: agent (speed 0 by default, so it holds its place), Enemy with `range`.
inline json EnemyJson(float x, float z, float speed = 0, float range = 6) {
    return {{"name", "Enemy"}, {"tag", "Enemy"}, {"transform", {{"position", {x, 0, z}}}},
            {"components", json::array({{{"type", "NavMeshAgent"}, {"speed", speed}},
                                        {{"type", "Enemy"}, {"range", range}}})}};
}

// A map with one step per entry of `enemiesPerStep` (that many enemies each). Step k starts at (0, 0, 30k); step
// 1 faces right (yaw 90), the others forward. One floor tagged "Floor" runs under all of them.
inline json MapJson(const std::vector<int>& enemiesPerStep, float enemySpeed = 0, float range = 0) {
    json steps = json::array();
    for (size_t k = 0; k < enemiesPerStep.size(); ++k) {
        const float z = 30.0f * static_cast<float>(k);
        json children = json::array({{{"name", "Start"},
                                      {"transform", {{"position", {0, 0, z}}, {"rotation", {0, k == 1 ? 90 : 0, 0}}}}}});
        for (int e = 0; e < enemiesPerStep[k]; ++e)
            children.push_back(EnemyJson(-3.0f + 3.0f * static_cast<float>(e), z + 15, enemySpeed, range));
        steps.push_back({{"name", "Step" + std::to_string(k)},
                         {"components", json::array({{{"type", "Step"},
                                                      {"startPos", {{"ref", "Steps/Step" + std::to_string(k) + "/Start"}}}}})},
                         {"children", children}});
    }
    const float length = 30.0f * static_cast<float>(enemiesPerStep.size()) + 20;
    return {{"name", "TestMap"},
            {"components", json::array({{{"type", "Map"}, {"boxes", {{"ref", "Boxes"}}}}})},
            {"children",
             json::array({{{"name", "Steps"}, {"children", steps}},
                          {{"name", "Floor"}, {"tag", "Floor"},
                           {"transform", {{"position", {0, -0.5, length / 2 - 10}}, {"scale", {20, 1, length}}}},
                           {"components", json::array({{{"type", "BoxCollider"}}})}},
                          {{"name", "Boxes"}, {"active", false}}})}};
}

// The types and systems of a level (tweens, navigation, animation) and the `extra` systems a test needs.
inline test_support::TestWorldSettings LevelSettings(test_support::Systems extra = test_support::Systems::None) {
    return test_support::GameSettings(test_support::Systems::Tweens | test_support::Systems::Navigation |
                                      test_support::Systems::Animation | extra);
}

class LevelScene : public test_support::TestWorld {
public:
    Pellara::Game* game = nullptr;
    Pellara::DataManager* data = nullptr;
    Pellara::ResourcesManager* resources = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
    Pellara::Cam* cam = nullptr;

    explicit LevelScene(test_support::TestWorldSettings settings = LevelSettings()) : TestWorld(std::move(settings)) {
        world.BeginCreateBatch();
        engine::GameObject* g = world.CreateGameObject("Game");
        game = g->AddComponent<Pellara::Game>();
        data = g->AddComponent<Pellara::DataManager>();
        resources = g->AddComponent<Pellara::ResourcesManager>();
        engine::GameObject* p = world.CreateGameObject("Player");
        player = p->AddComponent<Pellara::Player>();
        character = world.CreateGameObject("Character", p->transform())->AddComponent<Pellara::Character>();
        cam = world.CreateGameObject("Cam")->AddComponent<Pellara::Cam>();
        world.EndCreateBatch();
    }

    // The next Home builds its map copy from `map`.
    void UseMap(const json& map) {
        auto prefab = std::make_shared<engine::Prefab>();
        prefab->SetRoot(map);
        resources->SetMapLast(prefab);
    }
    // First frame: Game starts and enters Home, which copies the map (hidden).
    Pellara::Map* EnterHome() {
        world.Frame();
        return game->map();
    }
    // What the lab does when play starts: show the map, Playing, wake the first step.
    void Play() {
        game->map()->gameObject()->SetActive(true);
        game->SetState(Pellara::States::Playing);
        game->map()->LaunchGame();
    }
    // Runs frames until the game clock has reached `time` seconds.
    void RunUntil(double time) {
        while (world.time().time < time) world.Frame();
    }
    Pellara::Step* StepAt(int k) const {
        return game->map()->transform()->GetChild(0)->GetChild(k)->gameObject()->GetComponent<Pellara::Step>();
    }
};

} // namespace level_test
