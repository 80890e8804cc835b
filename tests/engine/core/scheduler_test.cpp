// The world's scheduler: routines (waits, children, stops) and delayed calls by name.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/world.h"

using namespace engine;

namespace {

class Host : public Behaviour {
public:
    int calls = 0;
    int pongs = 0;
    int* pingsSeen = nullptr; // outlives the component, so a test can count calls after it is destroyed
    void Ping() {
        ++calls;
        if (pingsSeen) ++*pingsSeen;
    }
    void Pong() {
        ++pongs;
        Invoke("Pong", 0); // rescheduled from inside its own call: fires once per frame, never twice in one
    }

    // Writes the clock only after the wait is over, so a test that presets *firedAt to -1 can read
    // "not resumed yet" from a negative value. The flag picks which of the two clocks is noted.
    Routine Wait(RoutineWait wait, double* firedAt, bool real) {
        co_await std::move(wait);
        *firedAt = real ? world().time().unscaledTime : world().time().time;
    }
    // Logs 1 at the start, 2 after one frame, then hands over to Child, which logs 3 after another
    // frame. 4 follows in that same frame, because the end of a child resumes its parent at once.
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
    // Has no end of its own: it counts one step per frame until it is stopped or its owner goes.
    // That makes the counter a record of how many frames the routine was alive.
    Routine Count(int* steps) {
        for (;;) {
            co_await NextFrame();
            ++*steps;
        }
    }
    Routine Throws(int* reached) {
        co_await NextFrame();
        // Counted before the throw, so a test can tell that the routine got this far and was not
        // resumed again afterwards.
        ++*reached;
        throw std::runtime_error("bad step");
    }
    // Starts a second routine from inside a running one.
    Routine Spawner(int* steps, int64_t* spawnFrame) {
        co_await NextFrame();
        *spawnFrame = world().time().frameCount;
        StartRoutine(Count(steps));
    }
};

struct SchedulerTest : ::testing::Test {
    World world;
    Host* host = nullptr;
    // Registers the methods by name because Invoke takes strings, then adds the component. The
    // closing Frame uses up the world's first frame, which adds no time, so each later frame in a
    // test moves the clock by a full step.
    SchedulerTest() {
        world.registry().Register<Host>("Host").Method("Ping", &Host::Ping).Method("Pong", &Host::Pong);
        host = world.CreateGameObject("Host")->AddComponent<Host>();
        world.Frame();
    }
    // Measures unscaled time, so the loop also ends when the time scale is 0. The 1e-9 slack keeps
    // rounding in the summed frame times from adding one more frame.
    void RunFor(double realSeconds) {
        const double end = world.time().unscaledTime + realSeconds;
        while (world.time().unscaledTime < end - 1e-9) world.Frame();
    }
};

} // namespace

TEST_F(SchedulerTest, GameTimeWaitFollowsTimeScaleAndRealTimeWaitDoesNot) {
    world.time().SetTimeScale(0.5f);
    const double start = world.time().unscaledTime;
    double gameFired = -1, realFired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(1.5), &gameFired, false));
    host->StartRoutine(host->Wait(WaitRealSeconds(1.5), &realFired, true));
    // 1.4 real seconds are short of the 1.5 s real-time wait; the next 0.2 s carry the clock past
    // it. The resume may come up to one frame late, hence the tolerance of 1/60 s.
    RunFor(1.4);
    EXPECT_LT(realFired, 0);
    RunFor(0.2);
    EXPECT_NEAR(realFired - start, 1.5, 1.0 / 60 + 1e-6);
    // The total is now 2.9 real seconds, or 1.45 s of game time at half speed, still short of 1.5.
    // The last 0.2 s bring it to 3.1 real seconds and 1.55 s of game time.
    RunFor(1.3);
    EXPECT_LT(gameFired, 0) << "1.5 s of game time at half speed takes 3 real seconds";
    RunFor(0.2);
    EXPECT_GT(gameFired, 0);
    EXPECT_NEAR(world.time().unscaledTime - start, 3.1, 0.02);
}

TEST_F(SchedulerTest, TimeScaleZeroFreezesGameWaitsOnly) {
    world.time().SetTimeScale(0);
    double gameFired = -1, realFired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.1), &gameFired, false));
    host->StartRoutine(host->Wait(WaitRealSeconds(0.1), &realFired, true));
    // Twenty times the length of either wait, so the game-time one is held by the frozen clock and
    // not by a lack of frames.
    RunFor(2);
    EXPECT_LT(gameFired, 0);
    EXPECT_GT(realFired, 0);
}

TEST_F(SchedulerTest, ZeroWaitResumesNextFrameNeverTheSameOne) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0), &fired, false));
    // StartRoutine has already run the body up to its co_await, and even a wait of 0 suspends
    // there. Only the next frame resumes it.
    EXPECT_LT(fired, 0);
    world.Frame();
    EXPECT_GE(fired, 0);
}

TEST_F(SchedulerTest, RoutinesRunToTheFirstWaitAtOnceAndAwaitChildren) {
    std::vector<int> log;
    host->StartRoutine(host->Steps(&log));
    // The code before the first co_await runs inside StartRoutine, with no frame needed.
    EXPECT_EQ(log, std::vector<int>{1});
    world.Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    world.Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    // Both the parent and the child it awaited must be gone from the scheduler, not just finished.
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    host->SetEnabled(false);
    RunFor(0.1);
    EXPECT_GT(fired, 0) << "a disabled component's routines go on";

    fired = -1;
    host->SetEnabled(true);
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    // Off and on again before any frame runs: the routine must be ended by the deactivation
    // itself, since the object is active again whenever the scheduler next looks.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    RunFor(0.2);
    EXPECT_LT(fired, 0);
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, RoutineOnInactiveObjectDoesNotStart) {
    MemorySink sink;
    // The sink lives on the test's stack while the world belongs to the fixture and outlives it,
    // so it has to be removed before the test returns.
    world.log().AddSink(&sink);
    host->gameObject()->SetActive(false);
    double fired = -1;
    // The returned handle converts to false when nothing was started, and a warning tells why.
    EXPECT_FALSE(host->StartRoutine(host->Wait(NextFrame(), &fired, false)));
    EXPECT_TRUE(sink.Contains("inactive", LogLevel::Warning));
    world.log().RemoveSink(&sink);
}

TEST_F(SchedulerTest, DestroyingTheOwnerEndsItsRoutines) {
    double fired = -1;
    host->StartRoutine(host->Wait(WaitSeconds(0.05), &fired, false));
    // This destroy is deferred to the end of the frame, which still comes well before the 0.05 s
    // wait is over.
    world.Destroy(host->gameObject());
    RunFor(0.2);
    EXPECT_LT(fired, 0);
}

TEST_F(SchedulerTest, InvokeByNameRunsInGameTimeEachCallItsOwnTimer) {
    world.time().SetTimeScale(0.5f);
    // At half speed a delay of 0.5 s takes 1 real second. After one frame and 0.9 s about 0.92
    // real seconds have passed and both calls are pending; 0.2 s later both have fired, which with
    // the negative one makes 3. A second Invoke of the same name does not replace the first.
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

TEST_F(SchedulerTest, CancelInvokeAndUnknownMethod) {
    MemorySink sink;
    world.log().AddSink(&sink);
    host->Invoke("Ping", 0.1f);
    host->CancelInvoke("Ping");
    // A name that was not registered does not throw; it ends up as an error in the log that names
    // the type and the method.
    host->Invoke("Nope", 0);
    RunFor(0.3);
    EXPECT_EQ(host->calls, 0);
    EXPECT_TRUE(sink.Contains("Host.Nope couldn't be called", LogLevel::Error));
    world.log().RemoveSink(&sink);
}

TEST_F(SchedulerTest, InvokeDiesWithTheComponent) {
    int pings = 0;
    host->pingsSeen = &pings;
    host->Invoke("Ping", 0.1f);
    // After this the host pointer dangles, so the count is read from the local variable that the
    // component was given.
    world.DestroyImmediate(host);
    RunFor(0.3);
    EXPECT_EQ(pings, 0);
}

TEST_F(SchedulerTest, StopRoutineStopsThatOneAndStopAllRoutinesTheRest) {
    int a = 0, b = 0, c = 0;
    const RoutineHandle first = host->StartRoutine(host->Count(&a));
    host->StartRoutine(host->Count(&b));
    auto* other = host->gameObject()->AddComponent<Host>();
    other->StartRoutine(other->Count(&c));
    world.Frame();
    host->StopRoutine(first);
    // Routine a took one step before it was stopped, while b has now taken two. The two still
    // running are b and the one on the other component.
    world.Frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 2u);

    // Goes by the behaviour, not by the game object, so the second Host on the same object keeps
    // its routine and reaches 3 steps after three frames.
    host->StopAllRoutines();
    world.Frame();
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3) << "another behaviour's routines on the same object go on";
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 1u);
}

TEST_F(SchedulerTest, DestroyingOnlyTheBehaviourEndsItsRoutines) {
    int mine = 0, theirs = 0;
    host->StartRoutine(host->Count(&mine));
    auto* other = host->gameObject()->AddComponent<Host>();
    other->StartRoutine(other->Count(&theirs));
    world.Frame();
    // Removes one component while the game object and the other Host stay, so routine ownership is
    // tested at component level.
    world.DestroyImmediate(host);
    world.Frame();
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 2);
}

TEST_F(SchedulerTest, WaitUntilResumesInTheFirstLaterFrameItsConditionHolds) {
    bool open = true;
    double fired = -1;
    host->StartRoutine(host->Wait(WaitUntil([&open] { return open; }), &fired, false));
    EXPECT_LT(fired, 0) << "a condition already true still waits for the next frame";
    // The condition was true when the wait began. Taking it back before the first frame shows that
    // an early true is not remembered: the condition is asked again in later frames.
    open = false;
    world.Frame();
    world.Frame();
    EXPECT_LT(fired, 0);
    open = true;
    world.Frame();
    EXPECT_GE(fired, 0);
}

TEST_F(SchedulerTest, ARoutineThatThrowsEndsAndIsLogged) {
    MemorySink sink;
    world.log().AddSink(&sink);
    int reached = 0, steps = 0;
    host->StartRoutine(host->Throws(&reached));
    host->StartRoutine(host->Count(&steps));
    world.Frame();
    // The throw happens in the first frame. The second shows that the failed routine is not
    // resumed, as reached stays 1, while its neighbour goes on counting.
    world.Frame();
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(steps, 2) << "the other routine is not disturbed";
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 1u);
    EXPECT_TRUE(sink.Contains("Routine ended by an exception: bad step", LogLevel::Error));
    world.log().RemoveSink(&sink);
}

TEST_F(SchedulerTest, ARoutineStartedByARoutineFirstResumesInTheNextFrame) {
    int steps = 0;
    int64_t spawnFrame = 0;
    host->StartRoutine(host->Spawner(&steps, &spawnFrame));
    world.Frame();
    // A positive frame number proves the spawner got past its wait. The routine it started ran to
    // its own first wait in that same frame and must not be resumed there, so steps is still 0.
    ASSERT_GT(spawnFrame, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(world.scheduler().RunningRoutineCount(), 1u) << "the spawner has ended, its child runs";
    world.Frame();
    EXPECT_EQ(steps, 1);
}

TEST_F(SchedulerTest, ACallScheduledInsideACallFiresInTheNextFrame) {
    // Pong schedules itself again with a delay of 0 from inside its own call. If the new call
    // could run in the same frame, the frame would not end; instead three frames give three calls.
    host->Invoke("Pong", 0);
    world.Frame();
    EXPECT_EQ(host->pongs, 1);
    world.Frame();
    world.Frame();
    EXPECT_EQ(host->pongs, 3);
}

TEST_F(SchedulerTest, CancelInvokeWithoutANameCancelsEveryMethod) {
    host->Invoke("Ping", 0);
    host->Invoke("Pong", 0);
    // With a name, only calls of that method go and Ping stays pending; the call without a name
    // below clears the rest.
    host->CancelInvoke("Pong");
    EXPECT_TRUE(host->IsInvoking("Ping"));
    EXPECT_FALSE(host->IsInvoking("Pong"));
    host->CancelInvoke();
    EXPECT_FALSE(host->IsInvoking("Ping"));
    world.Frame();
    EXPECT_EQ(host->calls, 0);
    EXPECT_EQ(host->pongs, 0);
}
