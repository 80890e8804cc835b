/*
 * Drives a World frame by frame and checks the order in which components get their lifecycle
 * calls, and what happens when objects are created, enabled, disabled or destroyed in the middle
 * of it. Most tests attach components that write into a journal shared through the fixture, clear
 * it, run one or more frames and compare the entries. Others check searches, scene unloading,
 * pausing, the log, and how game time, real time and fixed steps advance. The world's first frame
 * adds no time, which the frame counts in the timing tests rely on.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

// Records every lifecycle call as "<name>.<Callback>" into a shared journal.
class Recorder : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // The journal can still be null here: AddComponent on an active object outside a batch runs
    // Awake and OnEnable before the fixture can hand the journal over, so those two calls go
    // unrecorded.
    void Note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }
};
class EarlyRecorder : public Recorder {};
class LateRecorder : public Recorder {};
// Overrides only LateUpdate (and Start): never visited for Update.
class LateOnly : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void Start() override { journal->push_back(label + ".Start"); }
    void LateUpdate() override { journal->push_back(label + ".LateUpdate"); }
};

struct WorldTest : ::testing::Test {
    World world;
    std::vector<std::string> journal;
    // Lower ranks run first. Recorder gives none and lands between -10 and 5.
    WorldTest() {
        world.registry().Register<Recorder>("Recorder");
        world.registry().Register<EarlyRecorder>("EarlyRecorder").Rank(-10);
        world.registry().Register<LateRecorder>("LateRecorder").Rank(5);
    }
    // Sets journal and label after AddComponent has returned. To see Awake in the journal, a test
    // adds the component inside a batch or to an inactive object.
    template <class T> T* Add(GameObject* go, const std::string& label) {
        auto* r = go->AddComponent<T>();
        r->journal = &journal;
        r->label = label;
        return r;
    }
    bool Has(const std::string& entry) const { return std::find(journal.begin(), journal.end(), entry) != journal.end(); }
    // An entry that is missing gives journal.size(), which is greater than the index of any entry
    // that is there.
    size_t Index(const std::string& entry) const {
        return static_cast<size_t>(std::find(journal.begin(), journal.end(), entry) - journal.begin());
    }
};

} // namespace

TEST_F(WorldTest, BatchCreationRunsAwakeAndEnableInRankOrderThenStartBeforeUpdate) {
    // The batch holds back Awake and OnEnable until EndCreateBatch, by which time each component
    // has its journal. They are added as late, plain, early, so the expected order can only come
    // from the ranks.
    world.BeginCreateBatch();
    GameObject* go = world.CreateGameObject("A");
    Add<LateRecorder>(go, "late");
    Add<Recorder>(go, "plain");
    Add<EarlyRecorder>(go, "early");
    EXPECT_TRUE(journal.empty()) << "nothing runs inside a batch";
    world.EndCreateBatch();
    // Awake and OnEnable run as a pair for one component before the next gets its turn. Start,
    // Update and LateUpdate are separate passes over all of them.
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Awake", "early.OnEnable", "plain.Awake", "plain.OnEnable",
                                                  "late.Awake", "late.OnEnable"}));
    journal.clear();
    world.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Start", "plain.Start", "late.Start", "early.Update",
                                                  "plain.Update", "late.Update", "early.LateUpdate", "plain.LateUpdate",
                                                  "late.LateUpdate"}));
}

TEST_F(WorldTest, InactiveObjectGetsAwakeOnlyWhenFirstActivated) {
    GameObject* go = world.CreateGameObject("A");
    // Turned off before the component is added, so Awake is held back and the journal is in place
    // when it comes.
    go->SetActive(false);
    Add<Recorder>(go, "r");
    world.Frame();
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    go->SetActive(false);
    go->SetActive(true);
    // Awake happens once in a component's life, while OnEnable comes with each activation.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Awake"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.OnEnable"), 2);
}

TEST_F(WorldTest, DisabledComponentIsAwakenedButNeitherStartedNorUpdated) {
    GameObject* go = world.CreateGameObject("A");
    // The batch gives room to disable the component before it wakes. Without it, OnEnable would
    // already have run inside AddComponent.
    world.BeginCreateBatch();
    auto* r = Add<Recorder>(go, "r");
    r->SetEnabled(false);
    world.EndCreateBatch();
    world.Frame();
    EXPECT_EQ(journal, std::vector<std::string>{"r.Awake"});
    r->SetEnabled(true);
    world.Frame();
    EXPECT_TRUE(Has("r.OnEnable"));
    // Enabling it later brings the missed Start first and then its updates, in the same frame.
    EXPECT_LT(Index("r.Start"), Index("r.Update"));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadNull) {
    GameObject* parent = world.CreateGameObject("Parent");
    GameObject* child = world.CreateGameObject("Child", parent->transform());
    auto* r = Add<Recorder>(child, "child");
    // Ref is a handle that reads null once its object is gone, which is how the test can ask about
    // the objects after their destruction without touching a dangling pointer.
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> compRef(r);
    world.Frame();

    struct Killer : Behaviour {
        Ref<GameObject> target;
        bool seenAliveAfterDestroy = false;
        void Update() override {
            // Once the target is gone the handle is null and Update returns here, so the flag
            // keeps the value it got in the frame of the destroy.
            if (!target) return;
            world().Destroy(target.Get());
            seenAliveAfterDestroy = static_cast<bool>(target);
        }
    };
    auto* killer = world.CreateGameObject("Killer")->AddComponent<Killer>();
    killer->target = parentRef;
    journal.clear();
    world.Frame(); // Start of killer
    world.Frame();
    EXPECT_TRUE(killer->seenAliveAfterDestroy) << "a deferred destroy keeps the object for the rest of the frame";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    // The child still gets its LateUpdate in the frame in which its parent was destroyed;
    // OnDisable and then OnDestroy follow after it. The child goes along with the parent, leaving
    // the killer as the one scene root.
    EXPECT_LT(Index("child.LateUpdate"), Index("child.OnDisable"));
    EXPECT_LT(Index("child.OnDisable"), Index("child.OnDestroy"));
    EXPECT_EQ(world.SceneRoots().size(), 1u);
}

// Re-enables a sibling component when it is disabled (a hand giving the arm back its meshes).
class EnablesOnDisable : public Behaviour {
public:
    Ref<Component> other;
    void OnDisable() override {
        if (other) other->SetEnabled(true);
    }
};

TEST_F(WorldTest, AComponentEnabledWhileItsObjectIsDestroyedGetsNoEnable) {
    world.registry().Register<EnablesOnDisable>("EnablesOnDisable");
    GameObject* root = world.CreateGameObject("Root");
    GameObject* child = world.CreateGameObject("Child", root->transform());
    Recorder* hidden = Add<Recorder>(root, "hidden");
    // Disabled now, so the only thing that could enable it again is the child's OnDisable during
    // the destruction of the root they share.
    hidden->SetEnabled(false);
    child->AddComponent<EnablesOnDisable>()->other = hidden;
    journal.clear();
    world.DestroyImmediate(root);
    EXPECT_FALSE(Has("hidden.OnEnable")) << "nothing comes back to life on its way out";
}

TEST_F(WorldTest, DestroyWithDelayWaitsGameTime) {
    GameObject* go = world.CreateGameObject("A");
    Ref<GameObject> ref(go);
    // Uses up the first frame, which adds no time, so that each of the frames counted below is
    // worth 1/60 s.
    world.Frame();
    world.Destroy(go, 0.5f);
    for (int i = 0; i < 25; ++i) world.Frame(); // 25 / 60 s
    EXPECT_TRUE(ref);
    // 35 frames in all make about 0.58 s, past the delay of 0.5 s, where 25 frames were about 0.42
    // s.
    for (int i = 0; i < 10; ++i) world.Frame();
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DestroyImmediateInsideOnDestroyOfAnotherObjectIsSafe) {
    // Destroying a sets off nested destruction from inside OnDestroy: a's component takes c along,
    // and b's component points back at a, which is already being destroyed. The nested calls must
    // neither run a second time over the same object nor leave one behind, so both the object
    // count and the root list end up empty.
    struct Chain : Behaviour {
        Ref<GameObject> other;
        void OnDestroy() override {
            if (other) world().DestroyImmediate(other.Get());
        }
    };
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B", a->transform());
    GameObject* c = world.CreateGameObject("C");
    a->AddComponent<Chain>()->other = Ref<GameObject>(c);
    b->AddComponent<Chain>()->other = Ref<GameObject>(a); // destroying its own root while it goes
    world.DestroyImmediate(a);
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_TRUE(world.AllRoots().empty());
}

TEST_F(WorldTest, ComponentSearchIsDepthFirstPreOrderSelfFirst) {
    struct Tagged : Component {};
    GameObject* root = world.CreateGameObject("Root");
    GameObject* a = world.CreateGameObject("A", root->transform());
    GameObject* a1 = world.CreateGameObject("A1", a->transform());
    GameObject* b = world.CreateGameObject("B", root->transform());
    // B gets its component before A1 does, so a search by creation order would return onB.
    // Depth-first order visits A and its child A1 before B and returns onA1.
    auto* onB = b->AddComponent<Tagged>();
    auto* onA1 = a1->AddComponent<Tagged>();
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), onA1);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), onB) << "inactive subtrees are skipped by default";
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(true), onA1);
    auto* self = root->AddComponent<Tagged>();
    root->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), self) << "the object itself is always searched";
    // With true, inactive objects count as well, and the list comes in visiting order: the root
    // itself, then A1 below A, then B.
    EXPECT_EQ(root->GetComponentsInChildren<Tagged>(true), (std::vector<Tagged*>{self, onA1, onB}));
    EXPECT_EQ(a1->GetComponentInParent<Tagged>(), onA1);
    // The search upwards also starts at the object itself. A1 has its own component, while A has
    // none and goes on to the root, and neither is held up by being inactive.
    EXPECT_EQ(a->GetComponentInParent<Tagged>(), self);
}

TEST_F(WorldTest, FindObjectOfTypeReturnsTheFirstActiveInRootOrder) {
    struct Marker : Component {};
    GameObject* r1 = world.CreateGameObject("R1");
    GameObject* r2 = world.CreateGameObject("R2");
    auto* m1 = r1->AddComponent<Marker>();
    auto* m2 = r2->AddComponent<Marker>();
    EXPECT_EQ(world.FindObjectOfType<Marker>(), m1);
    // The first match in root order is passed over while its object is inactive, and the search
    // goes on to the next root.
    r1->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), m2);
}

TEST_F(WorldTest, PersistentRootsSurviveSceneUnload) {
    GameObject* kept = world.CreateGameObject("Kept");
    GameObject* child = world.CreateGameObject("Child", kept->transform());
    world.DontDestroyOnLoad(child); // marks the root
    world.CreateGameObject("Gone");
    // The mark was set through the child but covers the whole tree from its root, so Kept and
    // Child stay and only Gone is unloaded.
    world.UnloadScene();
    ASSERT_EQ(world.AllRoots().size(), 1u);
    EXPECT_EQ(world.AllRoots().front(), kept);
    // Persistent roots are left out of SceneRoots but are still part of AllRoots.
    EXPECT_TRUE(world.SceneRoots().empty());
}

TEST_F(WorldTest, QuitSendsQuitToDisabledComponentsThenDestroys) {
    GameObject* go = world.CreateGameObject("A");
    auto* r = Add<Recorder>(go, "r");
    world.Frame();
    r->SetEnabled(false);
    GameObject* inactive = world.CreateGameObject("B");
    // Added while B is still active, so this component has been awakened. It gets no quit call
    // because its object is inactive afterwards, not because it never woke.
    Add<Recorder>(inactive, "inactive");
    inactive->SetActive(false);
    journal.clear();
    // A disabled component on an active object is still told about the quit, and then everything
    // is destroyed. OnDisable is not repeated for a component that is already off.
    world.Quit();
    EXPECT_TRUE(Has("r.Quit"));
    EXPECT_TRUE(Has("r.OnDestroy"));
    EXPECT_FALSE(Has("inactive.Quit"));
    EXPECT_FALSE(Has("r.OnDisable")) << "it was already disabled";
    EXPECT_TRUE(world.isQuitting());
}

TEST_F(WorldTest, DeactivatingRunsOnDisableForTheWholeSubtree) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* child = world.CreateGameObject("Child", root->transform());
    Add<Recorder>(root, "root");
    Add<Recorder>(child, "child");
    journal.clear();
    root->SetActive(false);
    // The parent is told before its child, and the child is told although its own flag was not
    // touched.
    EXPECT_EQ(journal, (std::vector<std::string>{"root.OnDisable", "child.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays on and only its state in the hierarchy changes, so it would come
    // back together with its parent.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(WorldTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        std::vector<std::string>* journal = nullptr;
        Recorder* spawned = nullptr;
        void Update() override {
            // Adds one component in the first Update and nothing afterwards.
            if (spawned) return;
            spawned = gameObject()->AddComponent<Recorder>();
            spawned->journal = journal;
            spawned->label = "spawned";
        }
    };
    auto* s = world.CreateGameObject("S")->AddComponent<Spawner>();
    s->journal = &journal;
    world.Frame();
    ASSERT_NE(s->spawned, nullptr);
    // The frame's Start pass was over when Update created the component, so it gets neither Start
    // nor Update in this frame. The next frame brings both, in that order.
    EXPECT_FALSE(s->spawned->HasStarted());
    EXPECT_FALSE(Has("spawned.Update"));
    world.Frame();
    EXPECT_LT(Index("spawned.Start"), Index("spawned.Update"));
}

TEST_F(WorldTest, TimeScaleStopsGameTimeAndFixedStepsButNotUpdate) {
    struct Counter : Behaviour {
        int fixed = 0, updates = 0;
        void FixedUpdate() override { ++fixed; }
        void Update() override { ++updates; }
    };
    auto* c = world.CreateGameObject("C")->AddComponent<Counter>();
    // The first frame adds no time and the other 60 add 1/60 s each, which makes 1 second. 50
    // fixed steps in that second are 0.02 s each.
    for (int i = 0; i < 61; ++i) world.Frame(); // one second after the first frame
    EXPECT_EQ(c->fixed, 50);
    EXPECT_NEAR(world.time().time, 1.0, 1e-6);
    world.time().SetTimeScale(0);
    world.time().SetTimeScale(-1); // ignored
    const int fixedBefore = c->fixed, updatesBefore = c->updates;
    for (int i = 0; i < 30; ++i) world.Frame();
    EXPECT_EQ(c->fixed, fixedBefore);
    EXPECT_EQ(c->updates, updatesBefore + 30);
    EXPECT_NEAR(world.time().time, 1.0, 1e-6);
    // The 30 frames at scale 0 add 0.5 s of real time, while game time stays at 1.0 and Update
    // keeps running.
    EXPECT_NEAR(world.time().unscaledTime, 1.5, 1e-6);
    EXPECT_EQ(world.time().deltaTime, 0.0f);
}

TEST_F(WorldTest, PauseReachesActiveComponentsOncePerChange) {
    struct Pausable : Behaviour {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    auto* p = world.CreateGameObject("P")->AddComponent<Pausable>();
    world.SetApplicationPaused(true);
    // Repeating the current state is not a change and reaches no component, so just two calls are
    // seen.
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}

TEST(WorldBackground, NothingAdvancesInTheBackgroundAndTheGameResumesWhereItStopped) {
    // A wall clock the test moves: a frame every 1/60 s, then minutes in the background.
    struct ManualClock : FrameClock {
        double now = 0;
        double Now() override { return now; }
    } clock;
    WorldSettings settings;
    // The world keeps reading the clock through this pointer, so the clock is declared first and
    // outlives the world.
    settings.clock = &clock;
    World world(settings);
    struct Busy : Behaviour {
        int fixed = 0, updates = 0, late = 0, invoked = 0, routineSteps = 0;
        void FixedUpdate() override { ++fixed; }
        void Update() override { ++updates; }
        void LateUpdate() override { ++late; }
        void Ping() { ++invoked; }
        Routine Count() {
            for (;;) {
                co_await NextFrame();
                ++routineSteps;
            }
        }
    };
    world.registry().Register<Busy>("Busy").Method("Ping", &Busy::Ping);
    auto* b = world.CreateGameObject("B")->AddComponent<Busy>();
    b->StartRoutine(b->Count());
    int phaseRuns = 0, backgroundRuns = 0;
    // One counter is shared by the hooks of all the foreground phases, so a single one running in
    // the background would change it. The background phase has its own counter.
    for (FramePhase phase : {FramePhase::Input, FramePhase::FixedStep, FramePhase::Navigation, FramePhase::Animation,
                             FramePhase::Tweens, FramePhase::EndOfFrame, FramePhase::Render})
        world.AddPhaseHook(phase, [&phaseRuns] { ++phaseRuns; });
    world.AddPhaseHook(FramePhase::Background, [&backgroundRuns] { ++backgroundRuns; });
    // Runs the frame first and moves the clock afterwards, so the next frame is the one that sees
    // the 1/60 s.
    auto frame = [&] {
        world.Frame();
        clock.now += 1.0 / 60.0;
    };
    for (int i = 0; i < 30; ++i) frame();
    // 0.1 s is about 6 frames. One frame runs before the pause, so the call is pending when the
    // application goes away and has to wait out the rest after the return.
    b->Invoke("Ping", 0.1f);
    frame();

    // A copy of the time and of the counters, taken before the pause, which everything in the
    // background has to match.
    const Time before = world.time();
    const int fixed = b->fixed, updates = b->updates, late = b->late, steps = b->routineSteps, runs = phaseRuns;
    world.SetApplicationPaused(true);
    // 120 rounds of 1.5 s move the wall clock by 180 s. Each Frame call still runs the background
    // hook, and nothing else is counted.
    for (int i = 0; i < 120; ++i) {
        world.Frame();
        clock.now += 1.5;
    }
    EXPECT_EQ(backgroundRuns, 120);
    EXPECT_EQ(phaseRuns, runs);
    EXPECT_EQ(b->fixed, fixed);
    EXPECT_EQ(b->updates, updates);
    EXPECT_EQ(b->late, late);
    EXPECT_EQ(b->routineSteps, steps);
    EXPECT_EQ(b->invoked, 0);
    // Compared exactly, since the time must not be touched at all while in the background.
    EXPECT_EQ(world.time().time, before.time);
    EXPECT_EQ(world.time().unscaledTime, before.unscaledTime);
    EXPECT_EQ(world.time().frameCount, before.frameCount);

    world.SetApplicationPaused(false);
    // The first frame back must count 1/60 s. Taking the difference to the last foreground frame
    // would give about 180 s, and with it a jump in game time and a burst of fixed steps.
    frame();
    EXPECT_NEAR(world.time().deltaTime, 1.0 / 60.0, 1e-6) << "the three minutes away count nowhere";
    EXPECT_NEAR(world.time().unscaledTime, before.unscaledTime + 1.0 / 60.0, 1e-6);
    EXPECT_EQ(b->updates, updates + 1);
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(b->invoked, 1) << "the delayed call fires after its 0.1 s of game time";
    // One frame and then six more make the 7/60 s.
    EXPECT_NEAR(world.time().time, before.time + 7.0 / 60.0, 1e-6);
    // Game time goes from 0.5 s to about 0.617 s. In steps of 0.02 s that is from 25 whole steps
    // to 30, so 5 are added, and the fraction left over is not lost in the pause.
    EXPECT_EQ(b->fixed, fixed + 5);
    EXPECT_EQ(backgroundRuns, 120);
}

TEST_F(WorldTest, TheLogSaysWhenTheApplicationGoesAndComesBack) {
    MemorySink sink;
    world.log().AddSink(&sink);
    // The first of the three frames adds no time, so game time is 2/60, or 0.033 s, at frame 3. No
    // frame runs between leaving and coming back, so both lines give the same numbers.
    for (int i = 0; i < 3; ++i) world.Frame();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    world.log().RemoveSink(&sink);
    // One line per change and nothing else, not even from the three frames before it.
    ASSERT_EQ(sink.Entries().size(), 2u);
    EXPECT_TRUE(sink.Contains("goes to the background at frame 3, game time 0.033 s", LogLevel::Info));
    EXPECT_TRUE(sink.Contains("is back at frame 3, game time 0.033 s", LogLevel::Info));
}

TEST_F(WorldTest, AddComponentWhoseAwakeDestroysItsObjectReturnsNull) {
    struct SelfDestruct : Behaviour {
        void Awake() override { world().DestroyImmediate(gameObject()); }
    };
    GameObject* go = world.CreateGameObject("Doomed");
    // Awake runs inside AddComponent and takes the object and the new component with it. Null is
    // returned in place of a pointer to a destroyed component.
    EXPECT_EQ(go->AddComponent<SelfDestruct>(), nullptr);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(ComponentTicks, AreReadFromTheClassAndItsBases) {
    // The empty callbacks of the base class do not count; a class is marked only for those that it
    // or a class between them overrides. Start is not part of the mask, as LateOnly shows: it
    // overrides Start and LateUpdate and reports just the latter.
    EXPECT_EQ(ComponentTicksOf<Behaviour>(), 0);
    EXPECT_EQ(ComponentTicksOf<Transform>(), 0);
    EXPECT_EQ(ComponentTicksOf<Recorder>(), kTicksUpdate | kTicksLateUpdate);
    EXPECT_EQ(ComponentTicksOf<EarlyRecorder>(), kTicksUpdate | kTicksLateUpdate); // inherited overrides
    EXPECT_EQ(ComponentTicksOf<LateOnly>(), kTicksLateUpdate);
}

TEST_F(WorldTest, EachCallbackRunsInRankOrderOverTheComponentsThatHaveIt) {
    world.registry().Register<LateOnly>("LateOnly").Rank(-20);
    GameObject* go = world.CreateGameObject("A");
    Add<LateRecorder>(go, "late");
    // Adds the component through its registry entry instead of its C++ type. That call returns a
    // base pointer, hence the cast.
    auto* lateOnly = static_cast<LateOnly*>(go->AddComponent(*world.registry().Find("LateOnly")));
    lateOnly->journal = &journal;
    lateOnly->label = "lateOnly";
    Add<Recorder>(go, "plain");
    auto* enabledLater = go->AddComponent<LateOnly>();
    enabledLater->journal = &journal;
    enabledLater->label = "enabledLater";
    enabledLater->SetEnabled(false);
    // Gets the pending Start calls out of the way, so that the next frame shows just the regular
    // callbacks. The disabled component is not started here.
    world.Frame();
    journal.clear();
    world.Frame();
    // LateOnly has the lowest rank but no Update, so it is absent from the Update pass and comes
    // first in LateUpdate.
    EXPECT_EQ(journal, (std::vector<std::string>{"plain.Update", "late.Update", "lateOnly.LateUpdate",
                                                  "plain.LateUpdate", "late.LateUpdate"}));
    // Enabled frames later, it starts before its first callback and takes its rank's place (-20, after the
    // older LateOnly).
    enabledLater->SetEnabled(true);
    journal.clear();
    world.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"enabledLater.Start", "plain.Update", "late.Update",
                                                  "lateOnly.LateUpdate", "enabledLater.LateUpdate", "plain.LateUpdate",
                                                  "late.LateUpdate"}));
}

TEST_F(WorldTest, AStartThatEnablesOthersStartsThoseLaterInTheOrderInTheSamePassAndTheRestNextFrame) {
    struct Enabler : Behaviour {
        std::vector<Component*> toEnable;
        std::vector<std::string>* journal = nullptr;
        Recorder* spawned = nullptr;
        void Start() override {
            for (Component* c : toEnable) c->SetEnabled(true);
            // Has rank 5, later than the enabler, and yet waits for the next frame: a pass takes
            // in components that were there when it began, not those created during it.
            spawned = gameObject()->AddComponent<LateRecorder>(); // created inside the pass
            spawned->journal = journal;
            spawned->label = "spawned";
        }
    };
    GameObject* go = world.CreateGameObject("A");
    auto* early = Add<EarlyRecorder>(go, "early"); // rank -10: before the enabler, already passed
    auto* late = Add<LateRecorder>(go, "late");    // rank 5: after it
    early->SetEnabled(false);
    late->SetEnabled(false);
    world.Frame(); // both disabled: the pass leaves them
    // Its type is not registered, so it has no rank of its own and runs between -10 and 5. The
    // Start pass therefore goes early, enabler, late.
    auto* enabler = go->AddComponent<Enabler>();
    enabler->toEnable = {early, late};
    enabler->journal = &journal;
    journal.clear();

    world.Frame();
    EXPECT_TRUE(late->HasStarted());
    EXPECT_LT(Index("late.Start"), Index("late.Update"));
    // The pass had gone by early's place when the enabler switched it on, so it is neither started
    // nor updated in this frame. Late was still ahead and got both.
    EXPECT_FALSE(early->HasStarted());
    EXPECT_FALSE(Has("early.Update"));
    EXPECT_FALSE(enabler->spawned->HasStarted());

    journal.clear();
    world.Frame();
    // Late is not started a second time. Late and spawned share rank 5, and the older one goes
    // first in each pass.
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Start", "spawned.Start", "early.Update", "late.Update",
                                                  "spawned.Update", "early.LateUpdate", "late.LateUpdate",
                                                  "spawned.LateUpdate"}));
}

TEST_F(WorldTest, AComponentDestroyedBeforeItsFirstFrameIsNeverStarted) {
    GameObject* go = world.CreateGameObject("A");
    auto* gone = Add<Recorder>(go, "gone");
    Add<Recorder>(go, "kept");
    // Removed while its Start is still pending: the world has to drop it from the waiting ones
    // without losing the other component on the same object.
    world.DestroyImmediate(gone);
    world.Frame();
    EXPECT_FALSE(Has("gone.Start"));
    EXPECT_TRUE(Has("kept.Start"));
}
