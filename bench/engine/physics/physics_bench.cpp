// Physics cost per 60 Hz frame for a busy stage: 80 dynamic bodies (capsules and spheres) on a floor with a few
// static boxes, and 40 kinematic capsule triggers moved by code every frame through them. The time measured is
// the FixedStep phase only (physics steps and their callbacks); a 60 Hz frame runs 0 or 1 step of 0.02 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// Adds all five callbacks into one total. An overlapping trigger counts again on each stay, while
// a resting collision counts only when it begins and ends.
class ContactCounter : public Behaviour {
public:
    int contacts = 0;
    void OnTriggerEnter(Collider*) override { ++contacts; }
    void OnTriggerStay(Collider*) override { ++contacts; }
    void OnTriggerExit(Collider*) override { ++contacts; }
    void OnCollisionEnter(const Collision&) override { ++contacts; }
    void OnCollisionExit(const Collision&) override { ++contacts; }
};

// Member order matters here: members are built in declaration order, so the world comes first and
// the physics service is created between the two hooks that time it.
struct Stage {
    World world;
    std::chrono::steady_clock::time_point stepStart;
    double frameSeconds = 0;
    // The bracket relies on hooks of one phase running in the order they were added; moving this
    // below physics would start the clock too late.
    int startHook = world.AddPhaseHook(FramePhase::FixedStep, [this] { stepStart = std::chrono::steady_clock::now(); });
    PhysicsWorld physics{world};
    // Adds rather than assigns, so if the phase runs more than once in a frame, each run is
    // counted.
    int endHook = world.AddPhaseHook(FramePhase::FixedStep, [this] {
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    });
    std::vector<Transform*> movers;
    std::vector<Rigidbody*> bodies;
    double t = 0;

    explicit Stage(bool restless) : restless_(restless) {
        GameObject* floor = world.CreateGameObject("Floor");
        floor->SetTag("Floor");
        // Centre at -0.5 with height 1 puts the floor's top at y = 0, the level the other heights
        // are measured from.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
        for (int i = 0; i < 4; ++i) {
            GameObject* block = world.CreateGameObject("Block");
            block->SetTag("Block");
            block->transform()->SetPosition({i % 2 ? 12.0f : -12.0f, 1, i < 2 ? 12.0f : -12.0f});
            block->AddComponent<BoxCollider>()->size = {3, 2, 3};
        }
        for (int i = 0; i < 80; ++i) {
            GameObject* go = world.CreateGameObject("Body");
            go->SetTag("Enemy");
            // A grid of ten by eight, 2.2 apart: x runs from -10 to 9.8 and z from -8 to 7.4, so
            // body 23 starts at x = -3.4, z = -3.6.
            const float x = static_cast<float>(i % 10) * 2.2f - 10;
            const float z = static_cast<float>(i / 10) * 2.2f - 8;
            go->transform()->SetPosition({x, i % 2 ? 1.0f : 0.5f, z});
            if (i % 2) {
                go->AddComponent<CapsuleCollider>();
            } else {
                go->AddComponent<SphereCollider>();
            }
            Rigidbody* rb = go->AddComponent<Rigidbody>();
            // Capsules (odd i) may not rotate and so stay upright; spheres are free to roll.
            rb->constraints = i % 2 ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::None;
            go->AddComponent<ContactCounter>();
            bodies.push_back(rb);
        }
        for (int i = 0; i < 40; ++i) {
            GameObject* go = world.CreateGameObject("Zone");
            go->SetTag(i % 2 ? "Ice" : "Fire");
            auto* capsule = go->AddComponent<CapsuleCollider>();
            capsule->isTrigger = true;
            capsule->radius = 0.8f;
            go->AddComponent<Rigidbody>()->isKinematic = true;
            go->AddComponent<ContactCounter>();
            movers.push_back(go->transform());
        }
        Place();
        // Two simulated seconds of warm-up, so the bodies have landed before the first timed
        // frame.
        for (int i = 0; i < 120; ++i) Frame();
    }

    // Moves every trigger along its circle (about 3 m/s), as agents or tweens would.
    void Place() {
        for (size_t i = 0; i < movers.size(); ++i) {
            const float radius = 4 + static_cast<float>(i % 8) * 2;
            // Dividing by the radius gives every trigger the same speed along its circle: 0.75
            // rad/s at radius 4 and about 0.17 rad/s at radius 18 are both 3 m/s. The 0.7 per
            // index spreads them around their circles.
            const float phase = static_cast<float>(i) * 0.7f + static_cast<float>(t) * 3 / radius;
            movers[i]->SetPosition({radius * std::cos(phase), 1, radius * std::sin(phase)});
        }
    }

    // Advances the scene by 1/60 s and returns only the seconds spent between the two hooks;
    // placing and pushing happen before that and are not counted. With steps of 0.02 s, about one
    // frame in six runs no step and returns next to nothing.
    double Frame() {
        t += 1.0 / 60;
        Place();
        // The push follows a sine shifted by one radian per body, so neighbours are driven
        // differently and the direction keeps reversing.
        if (restless_)
            for (size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->AddForce({std::sin(static_cast<float>(t) + static_cast<float>(i)) * 0.2f, 0, 0}, ForceMode::VelocityChange);
        // Must be cleared before the world's frame, or the result would include earlier frames.
        frameSeconds = 0;
        world.Frame();
        return frameSeconds;
    }

private:
    // Set before the constructor body runs, which matters because the warm-up frames there already
    // read it.
    bool restless_;
};

// Sorts the caller's list in place and needs at least one entry. For 3,000 frames the median is
// entry 1,500 and the 95th percentile entry 2,850. Frames without a step pull the mean down but
// hardly move the median.
void Report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["p95_us"] = frames[frames.size() * 95 / 100] * 1e6;
    double sum = 0;
    for (double f : frames) sum += f;
    state.counters["mean_us"] = sum / static_cast<double>(frames.size()) * 1e6;
}

// Looks only at root objects, which is enough because bodies and zones are created without a
// parent; the floor and blocks have no counter and are skipped.
void CountStage(benchmark::State& state, Stage& stage) {
    int contacts = 0, sleeping = 0;
    for (GameObject* root : stage.world.AllRoots())
        if (auto* counter = root->GetComponent<ContactCounter>()) contacts += counter->contacts;
    for (Rigidbody* rb : stage.bodies) sleeping += rb->IsSleeping() ? 1 : 0;
    // Both numbers run from the stage's construction, so the warm-up is in the callbacks and in
    // the steps alike.
    state.counters["callbacks_per_step"] = static_cast<double>(contacts) / static_cast<double>(stage.physics.StepCount());
    state.counters["sleeping"] = sleeping;
}

// Bodies left alone settle and sleep; the triggers keep crossing them.
void BM_PhysicsFrame_Settled(benchmark::State& state) {
    Stage stage(false);
    std::vector<double> frames;
    for (auto _ : state) {
        const double s = stage.Frame();
        // Manual time reports the physics phase alone instead of the whole loop body.
        state.SetIterationTime(s);
        frames.push_back(s);
    }
    Report(state, frames);
    CountStage(state, stage);
}
BENCHMARK(BM_PhysicsFrame_Settled)->UseManualTime()->Iterations(3000);

// Every body is pushed every frame, so none ever sleeps.
void BM_PhysicsFrame_AllAwake(benchmark::State& state) {
    Stage stage(true);
    std::vector<double> frames;
    for (auto _ : state) {
        const double s = stage.Frame();
        state.SetIterationTime(s);
        frames.push_back(s);
    }
    Report(state, frames);
    // The sleeping counter, taken after the last frame, shows whether the pushes really kept the
    // bodies awake.
    CountStage(state, stage);
}
BENCHMARK(BM_PhysicsFrame_AllAwake)->UseManualTime()->Iterations(3000);

} // namespace
