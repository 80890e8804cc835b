/*
 * Checks tween playback by putting start values on transforms, materials or plain variables,
 * creating tweens, advancing time in chosen steps and comparing the values with hand-computed
 * ones. The fixture owns a World, a TweenSystem built on it and one object, which its tests share.
 * Step feeds the same seconds to game and real time, while tests about time scale, destruction or
 * callbacks run whole world frames instead. A tween reads its start value at its first update, so
 * what a test writes between creation and the first step matters. The replaced global allocator
 * feeds a counter that the last test compares before and after playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

using namespace engine;

// Counts heap allocations, so a test can show that playing tweens allocates nothing.
static size_t g_allocations = 0;
// Replaces the global allocator for the whole test program, so allocations by the engine and the
// standard library count too. A size of 0 is raised to 1 because malloc(0) may return null, which
// would be taken for lack of memory. Failure has to throw, since plain new must not return null.
void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free. The sized form is replaced as well because the compiler may call either one.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Probe final : Component {
    float value = 0;
};

// A quaternion and its negation describe the same rotation, hence the abs. The dot product is the
// cosine of half the angle between the two, so 0.99999 lets through a difference of about half a
// degree.
bool SameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

// The order of the members matters: tweens takes a reference to world, and go and tr come from it,
// so world is built first and destroyed last.
struct TweenFixture : ::testing::Test {
    World world;
    TweenSystem tweens{world};
    GameObject* go = world.CreateGameObject("Box");
    Transform* tr = go->transform();

    // Advances every tween by `seconds` of game and real time in one step.
    void Step(float seconds) { tweens.Advance(seconds, seconds); }
};

} // namespace

TEST(Ease, OutBounceAndNamedCurvesMatchTheirFormulas) {
    // The first four bounce inputs, 0.2, 0.5, 0.8 and 0.95, each fall into a different one of the
    // curve's four parabolas. In the first, 7.5625 * 0.2 * 0.2 = 0.3025. InBounce is the mirror
    // image, so its value at 0.8 is 1 minus OutBounce at 0.2.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::OutBounce, 0.2f, 0.3025f},  {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.98453125f}, {Ease::OutBounce, 1.0f, 1.0f},  {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::OutQuint, 0.5f, 0.96875f},   {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InBounce, 0.8f, 1 - 0.3025f}, {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutQuart, 0.5f, 0.9375f},   {Ease::InOutQuart, 0.75f, 0.96875f}, {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::OutQuad, 1.5f, 1.0f},       {Ease::InQuad, -0.5f, 0.0f}, // a tween's progress is clamped
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
    // Walks the enum by number up to InOutBounce, so a curve added after that one would not be
    // covered until this bound is moved.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5f) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5f) << e;
    }
}

// Only the position written after creation may count as the start. From x = 2 to 10, OutQuad at
// half time gives 1 - 0.5 * 0.5 = 0.75 of the way, so x is 8; a start of 0 would give 7.5.
TEST_F(TweenFixture, DefaultEaseIsOutQuadAndStartIsReadAtFirstUpdate) {
    tr->SetPosition({0, 0, 0});
    Tween t = tweens.Move(tr, {10, 0, 0}, 1);
    tr->SetPosition({2, 0, 0}); // moved after creation, before the first update
    Step(0.5f);
    EXPECT_NEAR(tr->position().x, 2 + 8 * 0.75f, 1e-4f);
    // The total of 1.1 s overshoots the duration of 1 s. The comparison is exact because the last
    // update must write the end value itself, without rounding or overshoot.
    Step(0.6f);
    EXPECT_EQ(tr->position(), Vec3(10, 0, 0));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenFixture, DelayPostponesStartValuesAndOnStart) {
    int started = 0;
    tweens.LocalMoveX(tr, 4, 1).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++started; });
    Step(0.25f);
    // Written while the delay still runs, so the tween must start from x = 2. After 0.75 s in all,
    // 0.25 s are left once the delay is taken off, and x is 2 + (4 - 2) * 0.25 = 2.5.
    tr->SetLocalPosition({2, 7, 0});
    EXPECT_EQ(started, 0);
    Step(0.5f); // 0.25 s into the tween itself
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(tr->localPosition().x, 2.5f, 1e-4f);
    EXPECT_EQ(tr->localPosition().y, 7); // other axes untouched
}

TEST_F(TweenFixture, JumpRisesByPowerAtTheMiddleOfEachJump) {
    tr->SetPosition({0, 1, 0});
    // The arguments after the end point are the power 2, two jumps and a duration of 1 s. Each
    // jump takes 0.5 s, so the tops are at 0.25 and 0.75 s, where y is the base 1 plus the power
    // 2.
    tweens.Jump(tr, {4, 1, 2}, 2, 2, 1).SetEase(Ease::Linear);
    Step(0.25f); // top of the first of two jumps
    EXPECT_NEAR(tr->position().y, 3, 1e-4f);
    EXPECT_NEAR(tr->position().x, 1, 1e-4f);
    EXPECT_NEAR(tr->position().z, 0.5f, 1e-4f);
    Step(0.25f); // landed between the jumps
    EXPECT_NEAR(tr->position().y, 1, 1e-4f);
    Step(0.25f);
    EXPECT_NEAR(tr->position().y, 3, 1e-4f);
    Step(0.3f);
    EXPECT_EQ(tr->position(), Vec3(4, 1, 2));
}

TEST_F(TweenFixture, JumpUnderDefaultEaseAddsArcToAnOutQuadMoveOfY) {
    tr->SetPosition({0, 0, 0});
    tweens.Jump(tr, {0, 1, 0}, 2, 1, 1);
    // The default OutQuad maps t = 1 - sqrt(0.5) to progress 0.5, the top of the single jump: the OutQuad move
    // of y is at 0.5 * (2 - 0.5) = 0.75 of its way, and the arc adds its full power of 2.
    Step(1 - std::sqrt(0.5f));
    EXPECT_NEAR(tr->position().y, 2.75f, 1e-3f);
}

TEST_F(TweenFixture, RotateTakesTheShortWayAcrossZero) {
    tr->SetLocalEulerAngles({0, 350, 0});
    tweens.Rotate(tr, {0, 10, 0}, 1).SetEase(Ease::Linear);
    Step(0.25f);
    // Compared as rotations, not as Euler angles, because the same rotation can be written with
    // different angles, such as 355 and -5.
    EXPECT_TRUE(SameRotation(tr->rotation(), EulerToQuat({0, 355, 0})));
    Step(0.25f);
    EXPECT_TRUE(SameRotation(tr->rotation(), EulerToQuat({0, 0, 0}))); // +20 degrees, not -340
    Step(0.6f);
    EXPECT_NEAR(tr->eulerAngles().y, 10, 1e-3f);
}

TEST_F(TweenFixture, RotateWrapsEndAnglesAndEachAxisOnItsOwn) {
    tr->SetLocalEulerAngles({0, 10, 0});
    tweens.LocalRotate(tr, {0, -90 + 720, 0}, 1).SetEase(Ease::Linear); // -90 the short way is -100 degrees
    // The end angle is 630, which is 620 away from 10. Taking off two full turns leaves -100, and
    // half of that added to 10 gives -40.
    Step(0.5f);
    EXPECT_TRUE(SameRotation(tr->localRotation(), EulerToQuat({0, -40, 0})));
}

TEST_F(TweenFixture, ShakeMovesAroundAndEndsExactlyAtItsStart) {
    const Vec3 start{1, 2, 3};
    tr->SetLocalPosition(start);
    Tween t = tweens.ShakePosition(tr, 1, 0.5f);
    float farthest = 0;
    int frames = 0;
    // The frame limit keeps a shake that never ends from hanging the test. One second needs about
    // 60 steps, so 200 leaves ample room.
    while (t.IsActive() && frames++ < 200) {
        Step(1.0f / 60);
        const float d = glm::length(tr->localPosition() - start);
        farthest = std::max(farthest, d);
        // Each axis may be off by the strength 0.5 at the same time, so the farthest point is the
        // corner of a cube, 0.5 * sqrt(3) or about 0.866 from its centre.
        EXPECT_LE(d, 0.5f * std::sqrt(3.0f) + 1e-4f);
    }
    // Without a lower bound, a shake that never moved anything would pass as well.
    EXPECT_GT(farthest, 0.2f);
    EXPECT_EQ(tr->localPosition(), start);
}

TEST_F(TweenFixture, PunchScaleOvershootsBothWaysAndReturnsToItsStart) {
    tr->SetLocalScale({1, 2, 1});
    Tween t = tweens.PunchScale(tr, {0.5f, 0.5f, 0.5f}, 1);
    // The starting values lie outside the expected range on the wrong side, so the first sample
    // replaces both.
    float highest = 0, lowest = 10;
    while (t.IsActive()) {
        Step(1.0f / 120);
        highest = std::max(highest, tr->localScale().x);
        lowest = std::min(lowest, tr->localScale().x);
    }
    // The peak is the start 1 plus the punch 0.5. The tolerance is wide because sampling 120 times
    // a second can step over the exact top.
    EXPECT_NEAR(highest, 1.5f, 0.02f);
    EXPECT_LT(lowest, 0.75f); // the opposite swing, elasticity 1
    EXPECT_EQ(tr->localScale(), Vec3(1, 2, 1));
}

// A single step carries each tween from its start to the sampled time, so one update may have to
// cross several loops. With a duration of 1 s, the whole part of the time is the loop index: Yoyo
// at 1.25 s is 0.25 into loop 1, which runs backwards and gives 0.75. At 9 s the finite cases are
// over and hold their last loop's end: 1 after three Yoyo loops, 0 after two.
TEST_F(TweenFixture, LoopsRestartOrRunBackwardsOnOddLoops) {
    struct Case {
        LoopType type;
        int loops;
        float at, expected;
    } cases[] = {
        {LoopType::Yoyo, 3, 0.25f, 0.25f}, {LoopType::Yoyo, 3, 1.25f, 0.75f}, {LoopType::Yoyo, 3, 2.25f, 0.25f},
        {LoopType::Yoyo, 3, 9, 1},         {LoopType::Yoyo, 2, 9, 0},         {LoopType::Restart, 3, 1.25f, 0.25f},
        {LoopType::Restart, 2, 9, 1},      {LoopType::Yoyo, -1, 5.25f, 0.75f},
    };
    for (const Case& c : cases) {
        float v = 0;
        Tween t = tweens.Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        Step(c.at);
        EXPECT_NEAR(v, c.expected, 1e-4f) << c.loops << " loops at " << c.at;
        // The getter and setter refer to v, which ends with this pass. The endless case is still
        // active here, and a later step would write through a dangling reference.
        t.Kill();
    }
}

TEST_F(TweenFixture, KillWithCompleteSetsEndValuesAndRunsOnComplete) {
    int completed = 0;
    Tween t = tweens.Move(tr, {5, 0, 0}, 2).OnComplete([&] { ++completed; });
    Step(0.5f);
    t.Kill(true);
    EXPECT_EQ(tr->position(), Vec3(5, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true); // a dead handle does nothing
    EXPECT_EQ(completed, 1);

    // Yoyo with an even loop count ends where it started; a plain kill leaves the value where it is.
    Tween yoyo = tweens.LocalMoveY(tr, 3, 1).SetLoops(2, LoopType::Yoyo);
    Step(0.5f);
    // Completing jumps to the end of the last loop, not to the target 3. The second Yoyo loop runs
    // backwards, so y returns to 0, where the next tween then starts.
    yoyo.Kill(true);
    EXPECT_NEAR(tr->localPosition().y, 0, 1e-5f);
    Tween plain = tweens.LocalMoveY(tr, 3, 1).SetEase(Ease::Linear);
    Step(0.5f);
    plain.Kill();
    EXPECT_NEAR(tr->localPosition().y, 1.5f, 1e-5f);

    // An infinite loop is just killed.
    int infiniteDone = 0;
    Tween forever = tweens.LocalMoveY(tr, 9, 1).SetLoops(-1).SetEase(Ease::Linear).OnComplete([&] { ++infiniteDone; });
    Step(0.5f);
    // An endless loop has no final value, so asking for completion neither moves y nor calls
    // OnComplete. It stays halfway between 1.5 and 9, at 5.25.
    forever.Kill(true);
    EXPECT_EQ(infiniteDone, 0);
    EXPECT_NEAR(tr->localPosition().y, 1.5f + 7.5f * 0.5f, 1e-4f);
}

TEST_F(TweenFixture, KillByTargetTreatsTransformAndObjectAlike) {
    Probe* probe = go->AddComponent<Probe>();
    GameObject* other = world.CreateGameObject("Other");
    int completed = 0;
    tweens.Move(tr, {1, 0, 0}, 1).OnComplete([&] { ++completed; });
    // The system cannot tell what the lambdas touch, so the last argument names the target by
    // which this tween is found and stopped.
    tweens.Float([&] { return probe->value; }, [&](float v) { probe->value = v; }, 1, 1, probe);
    tweens.Scale(other->transform(), 2, 1);
    Sequence s = tweens.CreateSequence();
    // Once appended, the scale belongs to the sequence. Killing by transform therefore counts two,
    // the move and the sequence, and not three.
    s.Append(tweens.Scale(tr, 3, 1));

    EXPECT_TRUE(tweens.IsTweening(go));
    EXPECT_TRUE(tweens.IsTweening(probe));
    // By transform: the move and the sequence (which holds a tween of it), not the probe's own tween.
    EXPECT_EQ(tweens.Kill(tr, true), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tr->localScale(), Vec3(3));
    EXPECT_TRUE(tweens.IsTweening(probe));
    // By object: everything on it, components included.
    EXPECT_EQ(tweens.Kill(go), 1);
    EXPECT_FALSE(tweens.IsTweening(go));
    EXPECT_TRUE(tweens.IsTweening(other->transform()));
    // What remains is the scale on the other object, which neither kill by target may touch.
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, SequencePlaysAppendJoinIntervalAndCallbackOnTime) {
    std::vector<float> calls;
    float clock = 0;
    int completed = 0;
    // The timeline is 0 to 1 s for the move and the joined scale, 1 to 1.5 for the interval, the
    // callback at 1.5 and the second move from 1.5 to 2.5. Join starts together with the tween
    // appended before it, so it adds nothing to the length.
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.LocalMoveX(tr, 2, 1).SetEase(Ease::Linear))
        .Join(tweens.Scale(tr, 3, 1).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { calls.push_back(clock); })
        .Append(tweens.LocalMoveX(tr, 4, 1).SetEase(Ease::Linear)); // starts from x = 2, read when reached
    s.OnComplete([&] { ++completed; });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    // The clock moves before the step, so a callback that runs inside the step records the time at
    // its end.
    auto advance = [&](float dt) {
        clock += dt;
        Step(dt);
    };
    advance(0.5f);
    EXPECT_NEAR(tr->localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(tr->localScale().x, 2, 1e-4f);
    advance(0.75f); // 1.25: in the interval
    EXPECT_NEAR(tr->localPosition().x, 2, 1e-4f);
    EXPECT_TRUE(calls.empty());
    advance(0.25f); // 1.5: the callback
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0], 1.5f);
    advance(0.5f); // 2.0
    EXPECT_NEAR(tr->localPosition().x, 3, 1e-4f);
    advance(0.4f);
    EXPECT_EQ(completed, 0);
    advance(0.2f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tr->localPosition().x, 4);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, SequenceInsertPrependAndRestartLoops) {
    float a = 0, b = 0;
    int calls = 0;
    // Prepend pushes the tween of a back to 1 to 2 s and plays b from 0 to 1 s, so one loop lasts
    // 2 s and both loops 4 s. The callback at time 0 runs once in each loop.
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.Float([&] { return a; }, [&](float v) { a = v; }, 1, 1).SetEase(Ease::Linear))
        .Prepend(tweens.Float([&] { return b; }, [&](float v) { b = v; }, 1, 1).SetEase(Ease::Linear))
        .InsertCallback(0, [&] { ++calls; })
        .SetLoops(2);
    Step(0.5f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(calls, 1);
    Step(1.0f);
    EXPECT_EQ(b, 1);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    Step(1.0f); // 2.5: the second loop restarted both from their start values
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    EXPECT_EQ(a, 0);
    Step(2.0f);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, SequenceRejectsTweensThatAlreadyPlayed) {
    MemorySink sink;
    world.log().AddSink(&sink);
    Tween played = tweens.LocalMoveX(tr, 1, 1);
    // One update is enough to make the tween unfit for a sequence. The refused tween stays active
    // on its own, and the sequence keeps its length of 0.
    Step(0.1f);
    Sequence s = tweens.CreateSequence();
    s.Append(played);
    EXPECT_TRUE(sink.Contains("fresh tween", LogLevel::Warning));
    EXPECT_FLOAT_EQ(s.Duration(), 0);
    EXPECT_TRUE(played.IsActive());
    // The log holds a pointer to the local sink and belongs to the fixture, which outlives it, so
    // the sink must be taken out before the test returns.
    world.log().RemoveSink(&sink);
}

TEST_F(TweenFixture, TimeScaleZeroFreezesGameTimeTweensOnly) {
    float game = 0, real = 0;
    tweens.Float([&] { return game; }, [&](float v) { game = v; }, 1, 1).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time. Frames are used here because Step would give
    // both clocks the same seconds and hide the difference.
    tweens.Float([&] { return real; }, [&](float v) { real = v; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    world.time().SetTimeScale(0);
    for (int i = 0; i < 31; ++i) world.Frame(); // the first frame has no delta; 30 more of 1/60 s
    EXPECT_EQ(game, 0);
    EXPECT_NEAR(real, 0.5f, 1e-3f);
    world.time().SetTimeScale(1);
    world.Frame();
    EXPECT_NEAR(game, 1.0f / 60, 1e-4f);
}

TEST_F(TweenFixture, DestroyedTargetStopsSilentlyButInactiveOneGoesOn) {
    GameObject* hidden = world.CreateGameObject("Hidden");
    int completed = 0;
    Tween doomed = tweens.Move(tr, {3, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    Tween hiddenMove = tweens.Move(hidden->transform(), {3, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    Probe* probe = world.CreateGameObject("P")->AddComponent<Probe>();
    float v = 0;
    Tween valueTween = tweens.Float([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f, probe);
    auto material = std::make_shared<Material>();
    Tween fade = tweens.Fade(material, 0, 0.5f);
    // The first frame has no delta and the second moves the tweens, so the targets vanish in the
    // middle of playback.
    world.Frame();
    world.Frame();
    world.Destroy(go);
    world.Destroy(probe);
    hidden->SetActive(false);
    material.reset();
    // 40 frames last about 0.67 s, longer than the 0.5 s tweens. All handles would be inactive by
    // then anyway, so v below 1 and the single completion are what tell stopping from finishing.
    for (int i = 0; i < 40; ++i) world.Frame();
    EXPECT_FALSE(doomed.IsActive());
    EXPECT_FALSE(valueTween.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_LT(v, 1);
    EXPECT_EQ(completed, 1); // only the inactive object's tween completed
    EXPECT_EQ(hidden->transform()->position(), Vec3(3, 0, 0));
}

TEST_F(TweenFixture, TweenCreatedInACallbackFirstUpdatesNextFrame) {
    float v = 0;
    Tween second;
    // The 0.01 s duration is shorter than a frame of 1/60 s, so one frame with a delta completes
    // it. The time left over must not be passed on to the new tween, whose Elapsed stays 0.
    tweens.LocalMoveX(tr, 1, 0.01f).OnComplete([&] {
        second = tweens.Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear);
    });
    world.Frame(); // no delta yet
    world.Frame(); // the first tween completes and creates the second
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(second.Elapsed(), 0);
    world.Frame();
    EXPECT_NEAR(v, 1.0f / 60, 1e-4f);
}

TEST_F(TweenFixture, MaterialAndGetterSetterTweensReachTheirEnds) {
    auto material = std::make_shared<Material>();
    material->color = Color{1, 1, 1, 1};
    tweens.Color(material, Color{0, 0, 0, 1}, 0.5f);
    auto faded = std::make_shared<Material>();
    faded->color = Color{0.2f, 0.4f, 0.6f, 1};
    tweens.Fade(faded, 0.25f, 0.5f);
    Color imageColor{1, 0, 0, 1};
    Probe* image = go->AddComponent<Probe>();
    tweens.Color([&] { return imageColor; }, [&](const Color& c) { imageColor = c; }, Color{0, 1, 0, 0}, 0.5f, image);
    Vec2 anchored{0, 0};
    tweens.Vector2([&] { return anchored; }, [&](const Vec2& p) { anchored = p; }, {10, 0}, 0.5f, image)
        .SetRelative();
    // A relative tween adds its end value to the start read at the first update, so (10, 0) on top
    // of (5, 1) gives (15, 1).
    anchored = {5, 1};
    Step(1);
    EXPECT_EQ(material->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(faded->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
    EXPECT_EQ(imageColor, (Color{0, 1, 0, 0}));
    EXPECT_EQ(anchored, Vec2(15, 1));
    // The material's tween has finished, so nothing is left to kill.
    EXPECT_EQ(tweens.Kill(*material), 0);
}

// Does without the fixture because the system has to go before its world does. The handle must
// notice this and ignore further calls, and the world must drop the service, so the next frame
// leaves the transform at 0.
TEST(TweenHandle, OutlivesItsSystemSafely) {
    World world;
    auto system = std::make_unique<TweenSystem>(world);
    Transform* tr = world.CreateGameObject("A")->transform();
    Tween t = system->Move(tr, {1, 1, 1}, 1);
    EXPECT_TRUE(t.IsActive());
    system.reset();
    EXPECT_FALSE(t.IsActive());
    t.SetEase(Ease::Linear).Kill(true);
    EXPECT_EQ(world.Service<TweenSystem>(), nullptr);
    world.Frame();
    EXPECT_EQ(tr->position(), Vec3(0));
}

TEST_F(TweenFixture, PlayingAndIdleFramesAllocateNothing) {
    float v = 0;
    for (int i = 0; i < 50; ++i) {
        Transform* t = world.CreateGameObject("T", tr)->transform();
        tweens.Move(t, {1, 2, 3}, 1).SetLoops(-1, LoopType::Yoyo);
        tweens.ShakePosition(t, 0.5f, 1).SetLoops(-1);
        tweens.Float([&v] { return v; }, [&v](float x) { v = x; }, 1, 0.3f).SetLoops(3);
        Sequence s = tweens.CreateSequence();
        s.Append(tweens.Scale(t, 2, 0.2f)).AppendInterval(0.1f).AppendCallback([] {}).SetLoops(-1);
    }
    // Creation may allocate, so the count is taken after it. The 2 s that follow include turns of
    // the endless loops and the end of the Float tweens, which last 3 * 0.3 = 0.9 s. KillAll falls
    // inside the measured span too.
    const size_t before = g_allocations;
    EXPECT_GT(before, 0u); // the counter sees the creations above
    for (int i = 0; i < 120; ++i) Step(1.0f / 60); // starts, loops, completions and the pool's cleanup
    tweens.KillAll();
    for (int i = 0; i < 10; ++i) Step(1.0f / 60); // idle
    EXPECT_EQ(g_allocations, before);
}
