// Crowd cost of a game-sized chase: a three-step map (three platforms joined by ramps) with 40 agents running
// at a target that moves across the platforms. One iteration is one 60 Hz frame of a World with only the
// navigation service, so the time is the crowd update plus the per-frame destination requests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/collider.h"

namespace {

using engine::Vec3;

engine::NavSettings Settings(int cachedTiles) {
    engine::NavSettings s;
    s.cachedTiles = cachedTiles;
    return s;
}

struct ChaseScene {
    explicit ChaseScene(int avoidance, int cachedTiles = engine::NavSettings{}.cachedTiles) : nav(world, Settings(cachedTiles)) {
        engine::GameObject* map = world.CreateGameObject("Map");
        for (int step = 0; step < 3; ++step) {
            const float top = 2.0f * static_cast<float>(step);
            const float z = 30.0f * static_cast<float>(step);
            Box(map, "Floor", Vec3(0, top - 0.5f, z), Vec3(20, 1, 20), Vec3(0));
            // A few pillars per platform for the paths to bend around.
            for (int p = -1; p <= 1; p += 2) Box(map, "Untagged", Vec3(5.0f * p, top + 1, z), Vec3(2, 2, 2), Vec3(0));
            if (step < 2) {
                const float angle = glm::degrees(std::atan2(2.0f, 10.0f));
                Box(map, "Floor", Vec3(0, top + 0.5f, z + 15), Vec3(6, 1, std::hypot(10.0f, 2.0f) + 0.2f),
                    Vec3(-angle, 0, 0));
            }
        }
        nav.BuildNavMesh(map);
        for (int i = 0; i < 40; ++i) {
            engine::GameObject* go = world.CreateGameObject("Enemy");
            go->transform()->SetPosition(Vec3(-8.0f + 2.0f * static_cast<float>(i % 9), 0, -8.0f + 2.0f * static_cast<float>(i / 9)));
            auto* agent = go->AddComponent<engine::NavMeshAgent>();
            agent->obstacleAvoidanceType = avoidance;
            agents.push_back(agent);
        }
    }
    void Box(engine::GameObject* parent, const char* tag, Vec3 at, Vec3 size, Vec3 euler) {
        engine::GameObject* go = world.CreateGameObject(tag, parent->transform());
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles(euler);
        go->AddComponent<engine::BoxCollider>()->size = size;
    }
    // The target runs back and forth over the three platforms (about one platform every 4 s).
    Vec3 Target() const {
        const float t = static_cast<float>(frame) / 60.0f;
        const float z = 30.0f + 30.0f * std::sin(t * 0.4f);
        return Vec3(6.0f * std::sin(t * 1.3f), 2.0f * std::round(z / 30.0f), z);
    }
    void Frame(int requestEvery) {
        if (frame % requestEvery == 0) {
            const Vec3 target = Target();
            for (engine::NavMeshAgent* a : agents) a->SetDestination(target);
        }
        world.Frame();
        ++frame;
    }

    engine::World world;
    engine::NavigationSystem nav;
    std::vector<engine::NavMeshAgent*> agents;
    int frame = 0;
};

// Arguments: destination request interval in frames, avoidance quality (0 none ... 4 high).
void BM_ChaseFrame(benchmark::State& state) {
    ChaseScene scene(static_cast<int>(state.range(1)));
    const int every = static_cast<int>(state.range(0));
    for (int i = 0; i < 120; ++i) scene.Frame(every);
    for (auto _ : state) scene.Frame(every);
    state.counters["bound"] = scene.nav.BoundAgentCount();
}
BENCHMARK(BM_ChaseFrame)
    ->ArgsProduct({{1, 5}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Cost of building the three-step map's navmesh (once per map), with no cache.
void BM_BuildNavMesh(benchmark::State& state) {
    ChaseScene scene(3, 0);
    engine::GameObject* map = scene.world.AllRoots().front();
    for (auto _ : state) benchmark::DoNotOptimize(scene.nav.BuildNavMesh(map));
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

// The same map copied again (the next level or a retry): the cached mesh is taken, agents bind again.
void BM_RebuildCachedNavMesh(benchmark::State& state) {
    ChaseScene scene(3);
    engine::GameObject* map = scene.world.AllRoots().front();
    for (auto _ : state) benchmark::DoNotOptimize(scene.nav.BuildNavMesh(map));
    state.counters["budget"] = 1; // ms
}
BENCHMARK(BM_RebuildCachedNavMesh)->Unit(benchmark::kMillisecond);

} // namespace
