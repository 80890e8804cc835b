#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

class Host : public Behaviour {
public:
    int calls = 0;
    void Ping() { ++calls; }

    Routine Wait(RoutineWait wait, double* firedAt, bool real) {
        co_await std::move(wait);
        *firedAt = real ? world().time().unscaledTime : world().time().time;
    }
    Routine Steps(std::vector<int>* log) {
        log->push_back(1);
        co_await NextFrame();
        log->push_back(2);
        co_await Child(log);
        log->push_back(4);
    }
    Routine Child(std::vector<int>* log) {
        co_await NextFrame();
        log->push_back(3);
    }
};

struct RoutineTest : ::testing::Test {
    World world;
    Host* host = nullptr;
    RoutineTest() {
        world.registry().Register<Host>("Host").Method("Ping", &Host::Ping);
        host = world.CreateGameObject("Host")->AddComponent<Host>();
        world.Frame();
    }
    void RunFor(double realSeconds) {
        const double end = world.time().unscaledTime + realSeconds;
        while (world.time().unscaledTime < end - 1e-9) world.Frame();
    }
};

} // namespace

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScaleAndRealTimeWaitDoesNot) {
    world.time().SetTimeScale(0.5f);
    const double start = world.time().unscaledTime;
    double gameFired = -1, realFired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(1.5), &gameFired, false));
    host->StartRoutine(host->Wait(WaitRealSeconds(1.5), &realFired, true));
    RunFor(1.4);
    EXPECT_LT(realFired, 0);
    RunFor(0.2);
    EXPECT_NEAR(realFired - start, 1.5, 1.0 / 60 + 1e-6);
    RunFor(1.3);
    EXPECT_LT(gameFired, 0) << "1.5 s of game time at half speed takes 3 real seconds";
    RunFor(0.2);
    EXPECT_GT(gameFired, 0);
    EXPECT_NEAR(world.time().unscaledTime - start, 3.1, 0.02);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsOnly) {
    world.time().SetTimeScale(0);
    double gameFired = -1, realFired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.1), &gameFired, false));
    host->StartRoutine(host->Wait(WaitRealSeconds(0.1), &realFired, true));
    RunFor(2);
    EXPECT_LT(gameFired, 0);
    EXPECT_GT(realFired, 0);
}

TEST_F(RoutineTest, ZeroWaitResumesNextFrameNeverTheSameOne) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0), &fired, false));
    EXPECT_LT(fired, 0);
    world.Frame();
    EXPECT_GE(fired, 0);
}

TEST_F(RoutineTest, RoutinesRunToTheFirstWaitAtOnceAndAwaitChildren) {
    std::vector<int> log;
    host->StartRoutine(host->Steps(&log));
    EXPECT_EQ(log, std::vector<int>{1});
    world.Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    world.Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    host->SetEnabled(false);
    RunFor(0.1);
    EXPECT_GT(fired, 0) << "a disabled component's routines go on";

    fired = -1;
    host->SetEnabled(true);
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    RunFor(0.2);
    EXPECT_LT(fired, 0);
    EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutineOnInactiveObjectDoesNotStart) {
    MemorySink sink;
    world.log().AddSink(&sink);
    host->gameObject()->SetActive(false);
    double fired = -1;
    EXPECT_FALSE(host->StartRoutine(host->Wait(NextFrame(), &fired, false)));
    EXPECT_TRUE(sink.Contains("inactive", LogLevel::Warning));
    world.log().RemoveSink(&sink);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    world.Destroy(host->gameObject());
    RunFor(0.2);
    EXPECT_LT(fired, 0);
}

TEST_F(RoutineTest, InvokeByNameRunsInGameTimeEachCallItsOwnTimer) {
    world.time().SetTimeScale(0.5f);
    host->Invoke("Ping", 0.5f);
    host->Invoke("Ping", 0.5f);
    host->Invoke("Ping", -3); // counts as 0: next frame
    EXPECT_TRUE(host->IsInvoking("Ping"));
    world.Frame();
    EXPECT_EQ(host->calls, 1);
    host->gameObject()->SetActive(false); // not stopped by deactivation
    RunFor(0.9);
    EXPECT_EQ(host->calls, 1);
    RunFor(0.2);
    EXPECT_EQ(host->calls, 3);
}

TEST_F(RoutineTest, CancelInvokeAndUnknownMethod) {
    MemorySink sink;
    world.log().AddSink(&sink);
    host->Invoke("Ping", 0.1f);
    host->CancelInvoke("Ping");
    host->Invoke("Nope", 0);
    RunFor(0.3);
    EXPECT_EQ(host->calls, 0);
    EXPECT_TRUE(sink.Contains("Host.Nope couldn't be called", LogLevel::Error));
    world.log().RemoveSink(&sink);
}

TEST_F(RoutineTest, InvokeDiesWithTheComponent) {
    host->Invoke("Ping", 0.1f);
    world.DestroyImmediate(host);
    RunFor(0.3);
    EXPECT_EQ(world.FindObjectOfType<Host>(), nullptr);
}
