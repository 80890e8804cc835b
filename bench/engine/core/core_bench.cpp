// Frame dispatch with 2,000 active behaviours; a frame of 1,000 routines and 1,000 delayed calls; a frame that
// spawns and destroys 10 objects among 2,000 idle components; instantiating a 10-object, 15-component template.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Overrides both per-frame callbacks, so 2,000 of these cost 4,000 virtual calls a frame.
class Ticker : public Behaviour {
public:
    float value = 0;
    void Update() override { value += world().time().deltaTime; }
    // The shrink keeps the sum bounded: with a steady deltaTime it levels off near 999 times that
    // step instead of growing with the iteration count.
    void LateUpdate() override { value *= 0.999f; }
};

// Overrides no callback, so it stands for an idle component; its three fields matter only to
// InstantiateTemplate, which fills them from data.
class Plain : public Behaviour {
public:
    float speed = 1;
    int count = 0;
    Ref<GameObject> target;
};

// Builds 200 groups of 10 children. Only the children carry a Ticker, which gives the 2,000
// behaviours, while the groups add hierarchy without callbacks.
void FrameDispatch(benchmark::State& state) {
    World world;
    world.registry().Register<Ticker>("Ticker");
    for (int i = 0; i < 200; ++i) {
        GameObject* go = world.CreateGameObject("Group");
        for (int j = 0; j < 10; ++j) world.CreateGameObject("Item", go->transform())->AddComponent<Ticker>();
    }
    // An untimed frame first, so that one-off work on new components stays out of the figures.
    world.Frame();
    for (auto _ : state) world.Frame();
    state.SetLabel("2000 behaviours");
    state.counters["budget"] = 100; // us
}
BENCHMARK(FrameDispatch)->Unit(benchmark::kMicrosecond);

class Waiter : public Behaviour {
public:
    int resumes = 0;
    int calls = 0;
    void Tick() { ++calls; }
    // Never finishes: each resume adds one and suspends again, so the same 1,000 routines stay
    // alive for the whole benchmark.
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            ++resumes;
        }
    }
};

void RoutinesAndInvokes(benchmark::State& state) {
    World world;
    // Tick is registered by name because Invoke below names it by string.
    world.registry().Register<Waiter>("Waiter").Method("Tick", &Waiter::Tick);
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 1000; ++i) {
        auto* w = world.CreateGameObject("Waiter")->AddComponent<Waiter>();
        w->StartRoutine(w->Loop());
        waiters.push_back(w);
    }
    world.Frame();
    for (auto _ : state) {
        // Queued anew in each iteration, so every timed frame has 1,000 fresh calls; the queueing
        // is part of the measured time.
        for (Waiter* w : waiters) w->Invoke("Tick", 0);
        world.Frame();
    }
    state.SetLabel("1000 routines, 1000 delayed calls");
}
BENCHMARK(RoutinesAndInvokes)->Unit(benchmark::kMicrosecond);

void SpawnAmongIdle(benchmark::State& state) {
    World world;
    for (int i = 0; i < 2000; ++i) world.CreateGameObject("Idle")->AddComponent<Plain>();
    world.Frame();
    std::vector<GameObject*> spawned;
    for (auto _ : state) {
        // Removes the previous iteration's ten before making ten more, so the world stays near
        // 2,010 objects however long the run. The first iteration finds the list empty and
        // destroys nothing.
        for (GameObject* go : spawned) world.Destroy(go);
        spawned.clear();
        for (int i = 0; i < 10; ++i) {
            GameObject* go = world.CreateGameObject("Spawned");
            go->AddComponent<Ticker>();
            spawned.push_back(go);
        }
        world.Frame();
    }
    state.SetLabel("10 spawned, 10 destroyed, 2000 idle");
}
BENCHMARK(SpawnAmongIdle)->Unit(benchmark::kMicrosecond);

void InstantiateTemplate(benchmark::State& state) {
    World world;
    world.registry().Register<Ticker>("Ticker");
    world.registry().Register<Plain>("Plain").Field("speed", &Plain::speed).Field("count", &Plain::count).Field(
        "target", &Plain::target);
    // 10 objects, 15 components: a root with 6, nine children with one each (plus their Transforms).
    nlohmann::json root = {{"name", "Enemy"}, {"components", nlohmann::json::array()}, {"children", nlohmann::json::array()}};
    // Each root component points at "Body", a child added just below, so every copy also pays for
    // resolving six references.
    for (int i = 0; i < 6; ++i)
        root["components"].push_back({{"type", "Plain"}, {"speed", 2.5}, {"count", i}, {"target", {{"ref", "Body"}}}});
    root["children"].push_back({{"name", "Body"}, {"transform", {{"position", {0, 1, 0}}}}});
    for (int i = 0; i < 8; ++i)
        root["children"].push_back({{"name", "Part" + std::to_string(i)}, {"components", {{{"type", "Ticker"}}}}});
    // Index 0 is Body, which must therefore be pushed before the parts. Its Plain brings the total
    // to 6 + 1 + 8 = 15 components.
    root["children"][0]["components"] = {{{"type", "Plain"}}};
    Prefab prefab;
    prefab.SetRoot(root);
    std::vector<GameObject*> made;
    made.reserve(1024);
    for (auto _ : state) {
        made.push_back(Instantiate(world, prefab));
        // Every 1,024 copies (10,240 objects) the world is emptied with the clock stopped, which
        // bounds memory without charging for destruction. No frame runs in this benchmark, so the
        // copies go through DestroyImmediate.
        if (made.size() == 1024) {
            state.PauseTiming();
            for (GameObject* go : made) world.DestroyImmediate(go);
            made.clear();
            state.ResumeTiming();
        }
    }
    state.counters["budget"] = 50; // us
}
BENCHMARK(InstantiateTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
