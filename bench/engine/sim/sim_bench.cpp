// The simulation cost of one 60 Hz frame of a level: a three-step map, 40 enemies (navigation agent, kinematic
// body, capsule trigger) chasing the player, 80 dynamic bodies, and the contact callbacks of the enemies'
// triggers. One iteration is one World frame with physics and navigation only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using engine::Vec3;

// LevelScene builds the map, the navmesh, the player, the enemies and the loose bodies, then runs
// 120 steps before any timing starts. Each Step moves the player along a fixed path, gives the
// agents a new destination on every fifth step and advances the world by one frame. ContactCounter
// sits on each enemy and gives the trigger callbacks a little work to do. The benchmark times Step
// alone and reports the median of its own samples beside the library's figure.
class ContactCounter : public engine::Behaviour {
public:
    int contacts = 0;
    void OnTriggerEnter(engine::Collider* other) override { contacts += other->CompareTag("Player") ? 1 : 0; }
    void OnTriggerStay(engine::Collider*) override { ++contacts; }
};

// The world is declared first because physics and navigation are built on a reference to it; they
// are also destroyed before it.
struct LevelScene {
    engine::World world;
    engine::PhysicsWorld physics{world};
    engine::NavigationSystem nav{world};
    engine::GameObject* player = nullptr;
    std::vector<engine::NavMeshAgent*> agents;
    int frame = 0;

    LevelScene() {
        engine::GameObject* map = world.CreateGameObject("Map");
        for (int step = 0; step < 3; ++step) {
            const float z = 30.0f * static_cast<float>(step);
            Box(map, "Floor", Vec3(0, -0.5f, z), Vec3(20, 1, 24));
            Box(map, "Untagged", Vec3(-5, 1, z), Vec3(2, 2, 2));
            Box(map, "Untagged", Vec3(5, 1, z), Vec3(2, 2, 2));
        }
        // The three floors are 24 long and centred at z = 0, 30 and 60, which leaves gaps at 12 to
        // 18 and 42 to 48. These two bridges span 9 to 21 and 39 to 51, overlapping the floors by
        // 3 at each end.
        Box(map, "Floor", Vec3(0, -0.5f, 15), Vec3(6, 1, 12));
        Box(map, "Floor", Vec3(0, -0.5f, 45), Vec3(6, 1, 12));
        // Built once the map boxes exist and before the player, enemies and bodies are created.
        nav.BuildNavMesh(map);

        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->AddComponent<engine::Rigidbody>()->isKinematic = true;
        player->AddComponent<engine::CapsuleCollider>();

        for (int i = 0; i < 40; ++i) {
            engine::GameObject* e = world.CreateGameObject("Enemy");
            e->SetTag("Enemy");
            // Rows of nine, 2 apart: i = 39 gives column 3 of row 4, so x = -2 and z = 28.
            e->transform()->SetPosition(Vec3(-8.0f + 2.0f * static_cast<float>(i % 9), 0, 20.0f + 2.0f * static_cast<float>(i / 9)));
            e->AddComponent<engine::Rigidbody>()->isKinematic = true;
            auto* c = e->AddComponent<engine::CapsuleCollider>();
            c->isTrigger = true;
            c->center = Vec3(0, 1, 0);
            e->AddComponent<ContactCounter>();
            agents.push_back(e->AddComponent<engine::NavMeshAgent>());
        }
        for (int i = 0; i < 80; ++i) {
            engine::GameObject* b = world.CreateGameObject("Body");
            // Bodies 40 to 79 repeat the x and z of the first 40, one unit higher. For example, i
            // = 57 gives x = 5, y = 2 and z = 18.
            b->transform()->SetPosition(Vec3(-9.0f + static_cast<float>(i % 10) * 2.0f, 1.0f + static_cast<float>(i / 40),
                                             static_cast<float>((i / 10) % 4) * 15.0f + 3.0f));
            b->AddComponent<engine::Rigidbody>();
            if (i % 2) b->AddComponent<engine::SphereCollider>();
            else b->AddComponent<engine::CapsuleCollider>()->radius = 0.3f;
        }
        for (int i = 0; i < 120; ++i) Step(); // settle, bind the agents
    }

    void Box(engine::GameObject* parent, const char* tag, Vec3 at, Vec3 size) {
        engine::GameObject* go = world.CreateGameObject(tag, parent->transform());
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = size;
    }

    void Step() {
        // Time comes from the step count, not a clock, so every run follows the same path; the
        // timed part starts at frame 120, t = 2 s.
        const float t = static_cast<float>(frame++) / 60.0f;
        const Vec3 target(6.0f * std::sin(t * 1.3f), 0, 30.0f + 25.0f * std::sin(t * 0.4f));
        player->transform()->SetPosition(target);
        // frame has already been incremented here, so the first new destination comes on the fifth
        // step.
        if (frame % 5 == 0)
            for (engine::NavMeshAgent* a : agents) a->SetDestination(target);
        world.Frame();
    }
};

void LevelSimulationFrame(benchmark::State& state) {
    LevelScene scene;
    std::vector<double> samples;
    // Reserved up front so that growing the vector does not disturb the first 100,000 iterations.
    samples.reserve(100000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Step();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    // With an even count this takes the upper of the two middle samples; the check avoids indexing
    // an empty vector.
    if (!samples.empty()) state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["budget"] = 500; // us
}
BENCHMARK(LevelSimulationFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

// Defines main, so it has to stand outside the anonymous namespace.
BENCHMARK_MAIN();
