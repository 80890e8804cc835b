// One frame of 1,000 running tweens: a third world moves, a third scales, a third floats through a setter.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

using namespace engine;

// All tweens are created before the loop, which then only advances the system by a sixtieth of a
// second per iteration. The index picks the kind, giving 334 moves, 333 scales and 333 floats, and
// the loop count of -1 keeps them running. The float tweens hold references into values, so that
// vector must not be resized while they run.
static void BM_Advance1000MixedTweens(benchmark::State& state) {
    World world;
    TweenSystem tweens(world, TweenSettings{1024, 1});
    Transform* parent = world.CreateGameObject("Parent")->transform();
    std::vector<float> values(1000, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        Transform* tr = world.CreateGameObject("T", parent)->transform();
        // Durations run from 1 to 2.5 in steps of 0.25, so the loops do not all turn over on the
        // same frame.
        const float d = 1.0f + static_cast<float>(i % 7) * 0.25f;
        switch (i % 3) {
        case 0: tweens.Move(tr, {5, 1, 2}, d).SetLoops(-1, LoopType::Yoyo); break;
        case 1: tweens.Scale(tr, 2, d).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); break;
        default:
            tweens.Float([&values, i] { return values[static_cast<size_t>(i)]; },
                         [&values, i](float v) { values[static_cast<size_t>(i)] = v; }, 1, d, tr)
                .SetLoops(-1);
        }
    }
    for (auto _ : state) {
        tweens.Advance(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
    state.counters["budget"] = 100; // us
}
BENCHMARK(BM_Advance1000MixedTweens)->Unit(benchmark::kMicrosecond);
