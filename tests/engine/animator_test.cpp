/*
 * Tests the animation engine by stepping a small scene by hand and looking at states, poses and
 * events. The fixture builds a three-object hierarchy with an animator that runs the JSON
 * controller below, and its Step moves a test clock and the animation system together. Clip events
 * call named methods on a component that writes them to a journal shared with the fixture, so
 * tests can compare the order and time of calls. Log messages are caught in a memory sink and
 * checked for warnings. Two further tests work without the fixture: one feeds faulty controller
 * texts to the reader, the other loads clips, a controller and a prefab from a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

// Records the clip events it receives, with the test clock.
struct Receiver final : Component {
    // Both pointers refer to fixture members and are set by AddReceiver. The event methods use
    // them without a null check, so a receiver added in another way must have them set before an
    // event can reach it.
    std::vector<std::string>* journal = nullptr;
    const float* clock = nullptr;
    // Clock readings, one per Hit call. They show the time at the end of the step that crossed the
    // event, not the event's own time in the clip.
    std::vector<float> hitTimes;
    float hitArgument = 0;
    // Makes Early switch the object off in the middle of event dispatch, while a later event of
    // the same step is still waiting.
    bool deactivateOnEarly = false;
    void Hit(float v) {
        hitTimes.push_back(*clock);
        hitArgument = v;
        journal->push_back("Hit");
    }
    void Early() {
        journal->push_back("Early");
        if (deactivateOnEarly) gameObject()->SetActive(false);
    }
    // The time becomes part of the entry as text, so an expected entry must be built with
    // std::to_string from the same float value.
    void Wrap() { journal->push_back("Wrap@" + std::to_string(*clock)); }
    void Tag(const std::string& s) { journal->push_back("Tag:" + s); }
};

// Has no registered methods. It sits on the animated object beside the receiver, so dispatch must
// pass over a component that cannot take an event.
struct Bystander final : Component {};

// Attack lists its event at 0.5 before the one at 0.25, so firing in time order cannot come from
// the order in the file. Idle holds Arm/Hand at zero, which gives the crossfade out of Attack a
// known target. The any-state transition to Attack does not forbid re-entry, while the one to
// Special does. Special has no clip at all. Several tests rely on these exact times and values.
const char* kController = R"({
  "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "Reload", "type": "trigger"},
                  {"name": "Walk", "type": "bool"}, {"name": "Speed", "type": "float", "default": 0},
                  {"name": "Index", "type": "int"} ],
  "defaultState": "Idle",
  "states": [
    { "name": "Idle",
      "clip": { "length": 1, "loop": true,
                "events": [ {"time": 0, "function": "Wrap"}, {"time": 0.5, "function": "Tag", "text": "half"} ],
                "curves": [ {"path": "Arm/Hand", "position": [ {"time": 0, "value": [0, 0, 0]} ]} ] },
      "transitions": [ {"to": "Walk", "conditions": [ {"parameter": "Walk", "mode": "If"},
                                                     {"parameter": "Speed", "mode": "Greater", "threshold": 0.5} ]} ] },
    { "name": "Walk",
      "clip": { "length": 1, "loop": true,
                "curves": [ {"path": "", "rotation": [ {"time": 0, "euler": [0, 0, 0]},
                                                       {"time": 1, "quaternion": [0, 0.7071068, 0, 0.7071068]} ]} ] },
      "transitions": [ {"to": "Idle", "conditions": [ {"parameter": "Walk", "mode": "IfNot"} ]},
                       {"to": "Attack", "conditions": [ {"parameter": "Reload", "mode": "If"} ]} ] },
    { "name": "Attack",
      "clip": { "length": 1,
                "events": [ {"time": 0.5, "function": "Hit", "float": 2.5}, {"time": 0.25, "function": "Early"} ],
                "curves": [ {"path": "Arm/Hand", "position": [ {"time": 0, "value": [0, 0, 0]},
                                                               {"time": 1, "value": [0, 2, 0]} ]} ] },
      "transitions": [ {"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1} ] },
    { "name": "Special" }
  ],
  "anyState": [ {"to": "Attack", "conditions": [ {"parameter": "Attack", "mode": "If"} ]},
                {"to": "Special", "conditions": [ {"parameter": "Index", "mode": "Equals", "threshold": 3} ],
                 "canTransitionToSelf": false} ]
})";

// World comes first because the animation system is built on it. Members are destroyed in reverse
// order, so the world outlives the sink, the journal and the clock.
struct AnimFixture : ::testing::Test {
    World world;
    AnimationSystem anims{world};
    MemorySink sink;
    std::vector<std::string> journal;
    float clock = 0;
    GameObject* go = nullptr;
    Animator* animator = nullptr;
    Receiver* receiver = nullptr;
    Transform* hand = nullptr;

    AnimFixture() {
        world.log().AddSink(&sink);
        RegisterAnimTypes(world.registry());
        // The registered names are what the "function" entries of the clips refer to, so they must
        // match the controller text exactly.
        world.registry()
            .Register<Receiver>("Receiver")
            .Method("Hit", &Receiver::Hit)
            .Method("Early", &Receiver::Early)
            .Method("Wrap", &Receiver::Wrap)
            .Method("Tag", &Receiver::Tag);
        world.registry().Register<Bystander>("Bystander");
        // Body, Arm and Hand are nested so that the curve path "Arm/Hand", taken from the
        // animator's object, finds the hand.
        go = world.CreateGameObject("Body");
        GameObject* arm = world.CreateGameObject("Arm", go->transform());
        hand = world.CreateGameObject("Hand", arm->transform())->transform();
        receiver = AddReceiver();
        go->AddComponent<Bystander>();
        animator = go->AddComponent<Animator>();
        AnimLoadError error;
        auto controller = ReadAnimatorController(kController, {}, error);
        // A fatal ASSERT cannot be used in a constructor, so a controller that fails to load is
        // reported with its pointer and message and construction goes on.
        EXPECT_TRUE(controller) << error.pointer << ": " << error.message;
        animator->SetRuntimeAnimatorController(controller);
    }
    // The sink is destroyed before the world, so the log must let go of it here.
    ~AnimFixture() override { world.log().RemoveSink(&sink); }

    Receiver* AddReceiver() {
        Receiver* r = go->AddComponent<Receiver>();
        r->journal = &journal;
        r->clock = &clock;
        return r;
    }
    // The clock moves first, so an event fired within the step reads the time at which the step
    // ends.
    void Step(float dt) {
        clock += dt;
        anims.Step(dt);
    }
};

} // namespace

TEST_F(AnimFixture, TriggerReachesItsStateAndIsConsumed) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("Attack");
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Attack"));
    EXPECT_FALSE(animator->GetBool("Attack"));
    Step(0.1f); // consumed: the any-state transition does not restart the state
    // Entering took 0.1 and this step adds 0.1. A trigger still set would have entered Attack
    // again and left the time at 0.1.
    EXPECT_NEAR(animator->normalizedTime(), 0.2f, 1e-5f);

    // A trigger no transition of the current state uses stays set until one does.
    animator->Play("Idle");
    // Only Walk has a transition that tests Reload, so in Idle nothing can consume it.
    animator->SetTrigger("Reload");
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_TRUE(animator->GetBool("Reload"));
    animator->SetBool("Walk", true);
    animator->SetFloat("Speed", 1);
    // One step takes one transition: Reload is already set, yet Walk is reached now and Attack
    // only on the next step.
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Walk"));
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Attack"));
    EXPECT_FALSE(animator->GetBool("Reload"));
    animator->ResetTrigger("Attack");
}

TEST_F(AnimFixture, BoolFloatAndIntConditions) {
    // The transition to Walk needs both conditions, so the bool alone must not start it while
    // Speed is at the threshold.
    animator->SetBool("Walk", true);
    animator->SetFloat("Speed", 0.5f); // Greater than 0.5 is false
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetFloat("Speed", 0.6f);
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Walk"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.6f);
    animator->SetBool("Walk", false);
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetInteger("Index", 2);
    Step(0.1f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetInteger("Index", 3);
    Step(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Special");
    Step(0.5f); // no transition to itself: the state keeps its time (0.1 from the entry frame)
    EXPECT_NEAR(animator->normalizedTime(), 0.6f, 1e-5f);
}

TEST_F(AnimFixture, UnknownParameterOrWrongTypeWarnsOnce) {
    animator->SetFloat("Nope", 1);
    animator->SetFloat("Nope", 2);
    animator->SetBool("Speed", true);
    EXPECT_EQ(sink.Count("\"Nope\" does not exist"), 1u);
    EXPECT_TRUE(sink.Contains("\"Speed\" is a float, not a bool", LogLevel::Warning));
    // The rejected SetBool must leave the float at its default of 0.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
}

TEST_F(AnimFixture, ExitTimeReturnsWithACrossfade) {
    animator->Play("Attack");
    Step(0.9f);
    EXPECT_NEAR(hand->localPosition().y, 1.8f, 1e-4f);
    Step(0.2f); // past the end: the clip holds its last pose
    // The step began at 0.9, short of the exit time of 1, so the transition waits for the next
    // step although the time is now 1.1.
    EXPECT_TRUE(animator->IsInState("Attack"));
    EXPECT_NEAR(hand->localPosition().y, 2, 1e-4f);
    Step(0.05f); // exit time reached: into Idle, blending 0.1 s from the held pose
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_TRUE(animator->IsInTransition());
    // Halfway through the blend, 0.05 of 0.1 s: half of the held 2 and half of Idle's 0 give 1.
    EXPECT_NEAR(hand->localPosition().y, 1, 1e-3f);
    Step(0.06f);
    EXPECT_FALSE(animator->IsInTransition());
    // The blend has run 0.11 s, past its 0.1 s, so the pose is Idle's alone and can be compared
    // exactly.
    EXPECT_EQ(hand->localPosition().y, 0);
}

TEST_F(AnimFixture, RotationKeysInterpolateAsQuaternions) {
    animator->SetBool("Walk", true); // else Walk leaves for Idle at once
    animator->Play("Walk");
    Step(0.5f);
    ASSERT_TRUE(animator->IsInState("Walk"));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. Halfway from 0 to 90 degrees about y is 45.
    EXPECT_NEAR(std::abs(glm::dot(go->transform()->localRotation(), EulerToQuat({0, 45, 0}))), 1, 1e-5f);
}

TEST_F(AnimFixture, EventFiresAtItsTimeAndAtHalfTheTimeAtDoubleSpeed) {
    const float dt = 1.0f / 64; // exact in binary, so the event frame is exact
    for (float speed : {1.0f, 2.0f}) {
        // The same receiver serves both rounds, so its record and the clock start afresh for each
        // speed.
        receiver->hitTimes.clear();
        clock = 0;
        animator->speed = speed;
        animator->Play("Attack");
        for (int i = 0; i < 64; ++i) Step(dt);
        ASSERT_EQ(receiver->hitTimes.size(), 1u) << speed;
        // At speed 1 the event comes after 32 steps, at clock 0.5. At speed 2 the clip moves 1/32
        // per step and reaches 0.5 after 16 steps, at clock 0.25.
        EXPECT_FLOAT_EQ(receiver->hitTimes[0], 0.5f / speed);
        EXPECT_FLOAT_EQ(receiver->hitArgument, 2.5f);
    }
}

TEST_F(AnimFixture, EventsCrossedInOneFrameFireInTimeOrderOnEveryReceiver) {
    Receiver* second = AddReceiver();
    second->SetEnabled(false); // disabled components receive events too
    animator->Play("Attack");
    Step(0.6f);
    // Each event goes to both receivers before the next one fires, hence pairs and not Early, Hit,
    // Early, Hit.
    EXPECT_EQ(journal, (std::vector<std::string>{"Early", "Early", "Hit", "Hit"}));
    EXPECT_EQ(second->hitTimes.size(), 1u);
    EXPECT_FALSE(sink.Contains("no receiver"));
}

TEST_F(AnimFixture, LoopingClipFiresEventsAtEveryWrap) {
    animator->Play("Idle");
    Step(0.25f); // entering fires the event at 0
    Step(1.0f);  // crosses 0.5 and the wrap at 1
    Step(2.0f);  // 1.5, 2, 2.5, 3 in order
    // The clock moves once per step, so both wraps crossed in the last step, at 2 and 3, carry the
    // same 3.25. Quarters are exact in binary, so the texts match.
    EXPECT_EQ(journal, (std::vector<std::string>{"Wrap@" + std::to_string(0.25f), "Tag:half",
                                                 "Wrap@" + std::to_string(1.25f), "Tag:half",
                                                 "Wrap@" + std::to_string(3.25f), "Tag:half",
                                                 "Wrap@" + std::to_string(3.25f)}));
}

TEST_F(AnimFixture, NoEventOnAnInactiveObject) {
    receiver->deactivateOnEarly = true;
    animator->Play("Attack");
    Step(0.6f); // Early deactivates the object: Hit, in the same frame, does not fire
    EXPECT_EQ(journal, (std::vector<std::string>{"Early"}));
    // An animator on an inactive object is no longer counted, and the long step that follows adds
    // nothing to the journal.
    EXPECT_EQ(anims.AnimatorCount(), 0u);
    Step(1.0f);
    EXPECT_EQ(journal.size(), 1u);
    receiver->deactivateOnEarly = false;
    go->SetActive(true);
    animator->Play("Attack");
    Step(0.6f);
    // The one earlier entry plus Early and Hit from the replay after reactivation.
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(AnimFixture, SwappingTheControllerResetsParametersAndState) {
    animator->SetBool("Walk", true);
    animator->Play("Attack");
    AnimLoadError error;
    // Walk exists in both controllers, with the same type, so a value carried over by name would
    // show up as true. No default state is named, and Rest is the one state to start in.
    auto other = ReadAnimatorController(R"({"parameters": [{"name": "Walk", "type": "bool", "default": false}],
                                            "states": [{"name": "Rest"}]})", {}, error);
    ASSERT_TRUE(other);
    animator->SetRuntimeAnimatorController(other);
    EXPECT_EQ(animator->GetCurrentStateName(), "Rest");
    EXPECT_FALSE(animator->GetBool("Walk"));
    EXPECT_EQ(animator->runtimeAnimatorController(), other);
}

TEST(AnimLoad, BrokenFilesNameTheFault) {
    // The pointer must match in full, while the message needs only to contain the given text. An
    // event past the clip's end is reported at the events array, not at the single event.
    struct Case {
        const char* text;
        const char* pointer;
        const char* message;
    } cases[] = {
        {"{", "/", "unexpected end of input"},
        {R"({"states": [{"name": "A", "speed": 1e999}]})", "/states/0/speed", "number overflow"},
        {R"({"states": []})", "/states", "non-empty"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]})", "/states/0/transitions/0/to",
         "no state named \"B\""},
        {R"({"parameters": [{"name": "T", "type": "trigger"}],
             "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "T", "mode": "Greater"}]}]}]})",
         "/states/0/transitions/0/conditions/0/mode", "does not suit"},
        {R"({"states": [{"name": "A"}], "anyState": [{"to": "A"}]})", "/anyState/0", "conditions or an exit time"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 2, "function": "F"}]}}]})",
         "/states/0/clip/events", "after the clip's length"},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"path": "X", "position": [{"time": 0, "value": [1, 2]}]}]}}]})",
         "/states/0/clip/curves/0/position/0/value", "array of 3 numbers"},
        {R"({"states": [{"name": "A", "clip": "Missing/Clip"}]})", "/states/0/clip", "could not be loaded"},
    };
    for (const Case& c : cases) {
        AnimLoadError error;
        EXPECT_FALSE(ReadAnimatorController(c.text, {}, error)) << c.text;
        EXPECT_EQ(error.pointer, c.pointer) << c.text;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(AnimLoad, AssetDatabaseLoadsControllersClipsAndAnimatorFields) {
    const test_support::TempDir root("pellara-anim");
    // A file stream does not create folders, so the parent folder is made first.
    auto write = [&](const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("Anims/Swing.anim", R"({"length": 2, "loop": true, "events": [{"time": 1, "function": "F", "int": 4}]})");
    write("Anims/Arm.controller", R"({"states": [{"name": "Swing", "clip": "Anims/Swing", "speed": 2}]})");
    write("Anims/Broken.anim", R"({"length": -1})");
    write("Prefabs/Arm.prefab",
          R"({"name": "Arm", "components": [{"type": "Animator", "controller": {"asset": "Anims/Arm"}, "speed": 0.5}]})");
    {
        World world;
        MemorySink sink;
        world.log().AddSink(&sink);
        AssetDatabase db(root.str(), world.log());
        // The service, the loaders and the component types are all set up before the first load
        // and before the prefab is instantiated.
        world.SetService<AssetDatabase>(&db);
        RegisterStandardLoaders(db);
        RegisterAnimLoaders(db);
        RegisterAnimTypes(world.registry());
        AnimationSystem anims(world);

        // Asset names carry no extension: the requested type tells Arm.controller here from a clip
        // such as Swing.anim.
        auto controller = db.Load<AnimatorController>("Anims/Arm");
        ASSERT_TRUE(controller);
        ASSERT_TRUE(controller->states[0].clip);
        EXPECT_FLOAT_EQ(controller->states[0].clip->length, 2);
        // std::get throws if the argument holds another type, so this also checks that "int" was
        // stored as an int.
        EXPECT_EQ(std::get<int>(controller->states[0].clip->events[0].argument), 4);
        // A negative length gives a null result, and the log must name both the file and the place
        // in it.
        EXPECT_FALSE(db.Load<AnimationClip>("Anims/Broken"));
        EXPECT_TRUE(sink.Contains("Broken.anim", LogLevel::Error));
        EXPECT_TRUE(sink.Contains("/length", LogLevel::Error));

        auto prefab = db.Load<Prefab>("Prefabs/Arm");
        ASSERT_TRUE(prefab);
        GameObject* arm = Instantiate(world, *prefab);
        ASSERT_NE(arm, nullptr);
        Animator* a = arm->GetComponent<Animator>();
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->speed, 0.5f);
        // The prefab's reference yields the very controller loaded above, not a second copy.
        EXPECT_EQ(a->runtimeAnimatorController(), controller);
        anims.Step(1);
        EXPECT_TRUE(a->IsInState("Swing"));
        EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f); // 1 s x animator 0.5 x state 2, over a 2 s clip
        // The sink was declared after the world and is destroyed before it, so it is taken off the
        // log first.
        world.log().RemoveSink(&sink);
    }
}
