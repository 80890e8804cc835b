/*
 * Checks rotation conventions and the transform hierarchy through worked positions: Euler angles
 * to quaternions and back, re-parenting, lookup by path, and cached world values. Most cases put a
 * point one unit along an axis, so that a turn or a scale shows as a plain number. The hierarchy
 * tests build small object trees in a World and compare world-space results after each change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"

using namespace engine;

namespace {
// Compares component by component with a tolerance, because results that pass through quaternions
// are rarely exact.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

// Each case turns one axis by 90 degrees: yaw takes forward to right, pitch takes forward to down,
// and roll takes right to up. A swapped sign or handedness would fail at least one of them.
TEST(Rotation, EulerConventionsTurnAxesAsDocumented) {
    struct Case {
        Vec3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, axis::Forward, axis::Right},
        {{90, 0, 0}, axis::Forward, {0, -1, 0}},
        {{0, 0, 90}, axis::Right, axis::Up},
    };
    for (const Case& c : cases) ExpectVec(EulerToQuat(c.euler) * c.input, c.expected);
}

// Angles are read back in the range from 0 to 360, so -40 returns as 320. The case with a pitch of
// 89 lies close to 90, where yaw and roll can no longer be told apart, and the tolerance is wider
// here than elsewhere.
TEST(Rotation, EulerReadBackLiesInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{-40, 0, 0}, {320, 0, 0}}, {{10, -90, 0}, {10, 270, 0}}, {{30, 45, 60}, {30, 45, 60}},
        {{0, 0, -5}, {0, 0, 355}},  {{89, 10, 0}, {89, 10, 0}},
    };
    for (const Case& c : cases) ExpectVec(QuatToEuler(EulerToQuat(c.in)), c.out, 1e-2f);
}

TEST(Rotation, DeltaAngleWrapsTheShortWay) {
    // From 350 to 10 the short way is 20 forward, across 0, not 340 back. Swapping the arguments
    // flips the sign.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(WrapDegrees(-360), 0);
}

TEST(TransformTest, SetParentKeepsWorldPoseByDefaultOrLocalOnRequest) {
    World world;
    GameObject* parent = world.CreateGameObject("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* a = world.CreateGameObject("A");
    a->transform()->SetPosition({10, 0, 5});
    a->transform()->SetParent(parent->transform());
    ExpectVec(a->transform()->position(), {10, 0, 5});
    ExpectVec(a->transform()->lossyScale(), {1, 1, 1});
    // A lies 5 along world Z from the parent. The parent's yaw of 90 points its local X at world
    // -Z, so that is -5 on local X, and its scale of 2 halves it to -2.5.
    ExpectVec(a->transform()->localPosition(), {-2.5f, 0, 0});

    GameObject* b = world.CreateGameObject("B");
    b->transform()->SetLocalPosition({0, 0, 1});
    // With false the local values are kept, so the world pose changes: local (0, 0, 1) is now read
    // in the parent's turned and scaled space.
    b->transform()->SetParent(parent->transform(), false);
    ExpectVec(b->transform()->position(), {12, 0, 0}); // forward of the parent is +X, scaled by 2
    ExpectVec(b->transform()->forward(), axis::Right);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(parent->transform()->GetChild(0), b->transform());
    // A and B hang below P now, so P is the only root left.
    EXPECT_EQ(world.AllRoots().size(), 1u);
    // Leaving the parent keeps the world pose by default, and the object joins the end of the root
    // list.
    b->transform()->SetParent(nullptr);
    EXPECT_EQ(world.AllRoots().back(), b);
    ExpectVec(b->transform()->position(), {12, 0, 0});
}

TEST(TransformTest, FindFollowsNamePaths) {
    World world;
    GameObject* root = world.CreateGameObject("Root");
    GameObject* body = world.CreateGameObject("Body", root->transform());
    GameObject* shield = world.CreateGameObject("Shield", body->transform());
    // A path given to a transform starts below that transform, so "Root" is not part of it. World
    // lookup, further down, starts at the roots and needs the root's name.
    EXPECT_EQ(root->transform()->Find("Body/Shield"), shield->transform());
    EXPECT_EQ(root->transform()->Find("Body/Nope"), nullptr);
    EXPECT_EQ(world.FindGameObject("Root/Body"), body);
}

TEST(TransformTest, LookRotationFacesTheTarget) {
    World world;
    GameObject* go = world.CreateGameObject("Eye");
    // The target is straight behind, so a half turn about several axes would face it. The check on
    // up makes sure the object turns about the vertical and does not end upside down.
    go->transform()->LookAt({0, 0, -5});
    ExpectVec(go->transform()->forward(), {0, 0, -1});
    ExpectVec(go->transform()->up(), axis::Up);
}

// World values are cached; every kind of change below the root must reach the descendants' cached values.
TEST(TransformTest, CachedWorldValuesFollowEveryChangeUpTheChain) {
    World world;
    Transform* a = world.CreateGameObject("A")->transform();
    Transform* b = world.CreateGameObject("B", a)->transform();
    Transform* c = world.CreateGameObject("C", b)->transform();
    Transform* other = world.CreateGameObject("Other")->transform();
    c->SetLocalPosition({0, 0, 1});
    ExpectVec(c->position(), {0, 0, 1}); // cached now

    struct Step {
        const char* what;
        std::function<void()> change;
        Vec3 expected;
    };
    // The steps build on each other. With C one unit along B's forward: moving A gives (1, 0, 1);
    // B's yaw of 90 points that unit at +X, giving 2; scale 2 doubles it, giving 1 + 2 = 3;
    // another 90 points it at -Z, giving (1, 0, -2). Under Other the scale of A is gone but the
    // yaw of 180 stays, giving -1, and Other's move by 3 gives 2.
    const Step steps[] = {
        {"root moved", [&] { a->SetLocalPosition({1, 0, 0}); }, {1, 0, 1}},
        {"middle turned", [&] { b->SetLocalEulerAngles({0, 90, 0}); }, {2, 0, 0}},
        {"root scaled", [&] { a->SetLocalScale({2, 2, 2}); }, {3, 0, 0}},
        {"middle rotated by Rotate", [&] { b->Rotate({0, 90, 0}); }, {1, 0, -2}},
        {"root placed in world space", [&] { a->SetPosition({0, 5, 0}); }, {0, 5, -2}},
        {"middle re-parented, local kept", [&] { b->SetParent(other, false); }, {0, 0, -1}},
        {"new parent moved", [&] { other->SetLocalPosition({0, 0, 3}); }, {0, 0, 2}},
    };
    for (const Step& s : steps) {
        s.change();
        ExpectVec(c->position(), s.expected);
        // Column 3 of a glm matrix holds the translation. Position, matrix and inverse are each
        // checked, so none of them can stay stale while the others are refreshed.
        const Vec3 fromMatrix = Vec3(c->localToWorldMatrix()[3]);
        ExpectVec(fromMatrix, s.expected);
        ExpectVec(c->InverseTransformPoint(s.expected), {0, 0, 0});
        EXPECT_NEAR(glm::length(c->forward()), 1.0f, 1e-5f) << s.what;
    }
    // Compared exactly, without a tolerance: the world value has to be this very product of the
    // parent's world value and the own local one.
    EXPECT_EQ(c->rotation(), b->rotation() * c->localRotation());
    EXPECT_EQ(c->lossyScale(), b->lossyScale() * c->localScale());
}
