// The simulation cost of one 60 Hz frame of a level while a spawning power fires on both arms: the shipped
// player, arm, hand, enemy and effect templates, a step of 8 enemies chasing an invincible player, each arm
// firing as soon as its cooldown ends (gold bursts, robot punches and shots, crawling zombie hands). One
// iteration is one World frame with physics, navigation, animators and tweens; nothing is rendered. A killed
// enemy is replaced, out of the timing, so the step always holds 8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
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
#include "engine/ui/ui_registration.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace {

using nlohmann::json;

constexpr int ENEMIES = 8;

// One step whose 8 enemies (the shipped "Runner") stand 20 to 30 units ahead, on a floor the navmesh is built on.
json MapJson() {
    json step = json::array({{{"name", "Start"}}});
    for (int i = 0; i < ENEMIES; ++i)
        step.push_back({{"name", "Enemy" + std::to_string(i)},
                        {"prefab", "Prefabs/Enemies/Runner"},
                        {"transform", {{"position", {-6.0f + 1.7f * static_cast<float>(i), 0, 20.0f + (i % 3) * 4.0f}}}}});
    return {{"name", "BenchMap"},
            {"components", json::array({{{"type", "Map"}, {"boxes", {{"ref", "Boxes"}}}}})},
            {"children",
             json::array({{{"name", "Steps"},
                           {"children", json::array({{{"name", "Step0"},
                                                      {"components", json::array({{{"type", "Step"},
                                                                                   {"startPos", {{"ref", "Steps/Step0/Start"}}}}})},
                                                      {"children", step}}})}},
                          {{"name", "Floor"}, {"tag", "Floor"},
                           {"transform", {{"position", {0, -0.5, 15}}, {"scale", {30, 1, 60}}}},
                           {"components", json::array({{{"type", "BoxCollider"}}})}},
                          {{"name", "Boxes"}, {"active", false}}})}};
}

struct PowerLevel {
    engine::World world;
    engine::AssetDatabase db{PELLARA_SOURCE_DIR "/assets", world.log()};
    engine::PhysicsWorld physics{world};
    engine::TweenSystem tweens{world};
    engine::NavigationSystem nav{world};
    engine::AnimationSystem animation{world};
    engine::Platform platform{engine::PlatformSettings{}};
    std::string dir = (std::filesystem::temp_directory_path() / ("pellara_powers_bench_" + std::to_string(::getpid()))).string();
    std::unique_ptr<engine::PlayerPrefs> prefs;
    Pellara::Game* game = nullptr;
    Pellara::Player* player = nullptr;
    std::shared_ptr<engine::Prefab> runner;
    int frame = 0;

    explicit PowerLevel(int hand) {
        std::filesystem::create_directories(dir);
        prefs = std::make_unique<engine::PlayerPrefs>(engine::PlayerPrefsSettings{dir + "/prefs.sqlite"}, world.log());
        world.SetService<engine::AssetDatabase>(&db);
        world.SetService<engine::Platform>(&platform);
        engine::RegisterStandardLoaders(db);
        engine::RegisterPrefabLoaders(db);
        engine::RegisterAnimLoaders(db);
        engine::RegisterRenderLoaders(db);
        Pellara::AResourcesManager::Bind(&db, &world.log());
        Pellara::ADataManager::Bind(prefs.get(), &world.log());
        engine::TypeRegistry& r = world.registry();
        engine::RegisterPhysicsTypes(r);
        engine::RegisterNavTypes(r);
        engine::RegisterAnimTypes(r);
        engine::RegisterRenderTypes(r);
        engine::RegisterAudioTypes(r);
        engine::RegisterUiTypes(r);
        Pellara::RegisterGameCoreTypes(r);
        Pellara::RegisterPlayerTypes(r);
        Pellara::RegisterLevelTypes(r);
        Pellara::RegisterEnemyTypes(r);
        Pellara::RegisterPowerTypes(r);

        world.BeginCreateBatch();
        engine::GameObject* g = world.CreateGameObject("Game");
        game = g->AddComponent<Pellara::Game>();
        g->AddComponent<Pellara::DataManager>();
        auto* resources = g->AddComponent<Pellara::ResourcesManager>();
        std::shared_ptr<engine::Prefab> avatar = db.Load<engine::Prefab>("Prefabs/Player/Player");
        engine::GameObject* p = avatar ? engine::Instantiate(world, *avatar) : nullptr;
        world.EndCreateBatch();
        if (!p) throw std::runtime_error("powers_bench: the player template does not load: " + db.LastError());
        player = p->GetComponent<Pellara::Player>();
        for (const char* name : {"FxPuff", "GhostPuff", "ZombieHand", "FirePillar"})
            resources->templates.push_back({name, db.Load<engine::Prefab>(std::string("Prefabs/Fx/") + name)});
        auto map = std::make_shared<engine::Prefab>();
        map->SetRoot(MapJson());
        resources->SetMapLast(map);
        runner = db.Load<engine::Prefab>("Prefabs/Enemies/Runner");

        world.Frame(); // Home: the map copy
        game->map()->gameObject()->SetActive(true);
        game->SetState(Pellara::States::Playing);
        game->map()->LaunchGame();
        player->isInvincible = true;
        Pellara::Character* character = player->character();
        character->SetArms(hand, hand);
        for (int i = 0; i < 60; ++i) world.Frame(); // the hands are shown, the agents bound
    }
    ~PowerLevel() {
        world.Quit();
        Pellara::ADataManager::Bind(nullptr);
        Pellara::AResourcesManager::Bind(nullptr, nullptr);
        prefs.reset();
        std::filesystem::remove_all(dir);
    }

    Pellara::Step* step() const { return game->map()->runningStep(); }
    int Standing() const {
        int n = 0;
        for (const engine::Ref<Pellara::Enemy>& e : step()->enemies) n += e && !e->isDead();
        return n;
    }
    // A new enemy 25 units ahead of the player, running at it.
    void Refill() {
        engine::InstantiateOptions opt;
        opt.parent = step()->transform();
        opt.hasPose = true;
        opt.position = player->transform()->position() + engine::Vec3(-4.0f + static_cast<float>(frame % 9), 0, 25);
        engine::GameObject* e = engine::Instantiate(world, *runner, opt);
        Pellara::Enemy* enemy = e->GetComponent<Pellara::Enemy>();
        step()->enemies.emplace_back(enemy);
        enemy->Activate();
    }
    // Each arm fires as soon as its cooldown allows (every 3 s), the two half a second apart.
    void Frame() {
        Pellara::Character* character = player->character();
        if (frame % 180 == 0) character->armR->Attack(true);
        if (frame % 180 == 30) character->armL->Attack(false);
        ++frame;
        world.Frame();
    }
};

void PowersFireInALevel(benchmark::State& state) {
    PowerLevel level(static_cast<int>(state.range(0)));
    std::vector<double> samples;
    samples.reserve(200000);
    int killed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        level.Frame();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (level.Standing() < ENEMIES) {
            state.PauseTiming();
            level.step()->enemies.erase(std::remove_if(level.step()->enemies.begin(), level.step()->enemies.end(),
                                                       [](const engine::Ref<Pellara::Enemy>& e) { return !e || e->isDead(); }),
                                        level.step()->enemies.end());
            while (level.Standing() < ENEMIES) {
                level.Refill();
                ++killed;
            }
            state.ResumeTiming();
        }
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
        // Enemies the power took out of the step per minute of game time: the powers did hit.
        state.counters["budget"] = 100; // microseconds: a tenth of a millisecond per frame
        state.counters["kills_per_min"] = killed * 3600.0 / static_cast<double>(samples.size());
    }
}
// The hand indices of the shipped arm: gold 9, robot 10, zombie 12.
BENCHMARK(PowersFireInALevel)->ArgName("hand")->Arg(9)->Arg(10)->Arg(12)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
