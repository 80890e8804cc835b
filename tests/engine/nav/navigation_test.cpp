/*
 * Builds small worlds of box colliders, bakes a navmesh from them and checks how agents on it
 * behave frame by frame. The fixture ties a world, a memory log sink and a navigation system
 * together; a typical test places geometry, calls BuildNavMesh, adds an agent, sets a destination
 * and then runs world frames, reading the result from the agent's transform and velocity. Geometry
 * has to exist before the build, and an agent refuses destinations until it is bound to a mesh.
 * The settings tests need no frames: they feed JSON to the reader and compare the resulting fields
 * and the logged messages.
 */
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_settings.h"
#include "engine/nav/navigation_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

using engine::BoxCollider;
using engine::GameObject;
using engine::NavMeshAgent;
using engine::NavSettings;
using engine::Vec3;

namespace {

// The length of one world frame as the movement checks assume it: at 3 units/s one frame covers 3
// / 60 = 0.05 units.
constexpr float kFrame = 1.0f / 60.0f;

class NavTest : public ::testing::Test {
protected:
    // This body runs once all three members exist, so messages logged while `nav` is being
    // constructed don't reach the sink.
    NavTest() { world.log().AddSink(&sink); }
    // The sink is declared after the world and so is destroyed before it; unhooking it here keeps
    // the world's log from holding a pointer to a dead sink.
    ~NavTest() override { world.log().RemoveSink(&sink); }

    // `size` is the collider's own size before any scale: a 1-wide box under an own scale of 10
    // and a parent scale of 2 ends up 20 wide. The collider is static unless the caller adds a
    // Rigidbody.
    GameObject* Box(const std::string& name, const std::string& tag, Vec3 position, Vec3 size,
                    GameObject* parent = nullptr, Vec3 euler = Vec3(0)) {
        GameObject* go = world.CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetTag(tag);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }
    // A 20 x 20 floor with its top at y = 0, centred on the origin.
    GameObject* Floor(GameObject* parent = nullptr, Vec3 at = Vec3(0)) {
        // The box is 1 thick, so its centre goes half a unit down to bring the top to `at.y`.
        return Box("Floor", "Floor", at + Vec3(0, -0.5f, 0), Vec3(20, 1, 20), parent);
    }
    // A wall across the floor along x in [-8, 8], z in [-0.5, 0.5]; passages remain at both ends.
    GameObject* Wall(GameObject* parent = nullptr) { return Box("Wall", "Untagged", Vec3(0, 1, 0), Vec3(16, 2, 1), parent); }

    // The object is positioned before the component is added, because an agent binds to an
    // existing mesh as soon as it is added and does so at the place where its object then stands.
    NavMeshAgent* Agent(Vec3 position, const std::string& name = "Agent") {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<NavMeshAgent>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame();
    }
    // Runs frames until the agent is within `tolerance` (horizontally) of `target`; the frames it took, or -1.
    int RunUntilNear(NavMeshAgent* agent, Vec3 target, float tolerance, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            world.Frame();
            Vec3 p = agent->transform()->position();
            if (std::hypot(p.x - target.x, p.z - target.z) < tolerance) return i;
        }
        return -1;
    }

    // Order matters: `nav` is constructed from `world`, so the world must come first, and reverse
    // destruction takes the navigation system down while its world still exists.
    engine::World world;
    engine::MemorySink sink;
    engine::NavigationSystem nav{world};
};

TEST_F(NavTest, AgentWalksToDestinationOnFloorSurface) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    // Starts 0.3 above the surface: binding tolerates a small height difference.
    NavMeshAgent* agent = Agent(Vec3(-5, 0.3f, -5));
    agent->baseOffset = 1;
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination(Vec3(5, 0, 5)));
    // The way is about 14.1 units, some 242 frames at 3.5 units/s, so 600 frames leave ample room
    // for speeding up and braking.
    EXPECT_GT(RunUntilNear(agent, Vec3(5, 0, 5), 0.1f, 600), 0);
    EXPECT_NEAR(agent->transform()->position().y, 1.0f, 0.05f); // surface + baseOffset
    // Arrival within 0.1 does not mean standing still; another second lets the agent settle before
    // distance and speed are checked.
    Frames(60);
    EXPECT_NEAR(agent->remainingDistance(), 0.0f, 0.1f);
    EXPECT_LT(glm::length(agent->velocity()), 0.1f);
}

TEST_F(NavTest, PathGoesAroundWallNeverThroughIt) {
    Floor();
    Wall();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(0, 0, -5));
    const Vec3 goal(0, 0, 5);
    ASSERT_TRUE(agent->SetDestination(goal));
    bool crossed = false;
    int reachedAt = -1;
    for (int i = 0; i < 900 && reachedAt < 0; ++i) {
        world.Frame();
        const Vec3 p = agent->transform()->position();
        // The agent's disc (radius 0.5, less what the mesh's chamfered corners shave off) stays clear of the wall.
        const float dx = std::max(std::fabs(p.x) - 8.0f, 0.0f), dz = std::max(std::fabs(p.z) - 0.5f, 0.0f);
        // dx and dz are the gaps to the wall's footprint, each zero while the agent is within the
        // wall's extent on that axis. At (9, -1) they are 1 and 0.5, a distance of 1.12; at (0,
        // -1) they are 0 and 0.5, still clear; inside the wall both are 0 and the frame counts as
        // a crossing.
        if (std::hypot(dx, dz) < 0.4f) crossed = true;
        if (std::hypot(p.x - goal.x, p.z - goal.z) < 0.2f) reachedAt = i;
    }
    EXPECT_FALSE(crossed);
    // reachedAt stays -1 if the goal is missed, which fails here. The next bound works out to 308
    // frames, while a straight run through the wall would need only about 171, so a shortcut fails
    // on time as well as on position.
    EXPECT_GT(reachedAt, 0);
    // The straight line is 10 units; around the wall it is about 20 at 3.5 units/s.
    EXPECT_GT(reachedAt, static_cast<int>(60 * 20 / 3.5f * 0.9f));
}

// Checks that both rotation and the product of the scales along the parent chain reach the mesh.
// The two probe points are chosen so that ignoring the rotation would swap their answers.
TEST_F(NavTest, RotatedAndScaledFloorIsWalkableWhereItReallyLies) {
    GameObject* parent = world.CreateGameObject("Map");
    parent->transform()->SetLocalScale(Vec3(2, 1, 2));
    // A unit-wide floor scaled to 20 x 20 by its own and its parent's scale, turned 45 degrees about y.
    GameObject* floor = Box("Floor", "Floor", Vec3(0, -0.5f, 0), Vec3(1, 1, 1), parent, Vec3(0, 45, 0));
    floor->transform()->SetLocalScale(Vec3(10, 1, 10));
    // Passing a root restricts the build to the colliders below it.
    ASSERT_TRUE(nav.BuildNavMesh(parent));
    Vec3 hit;
    // A 20-wide square turned by 45 degrees has its corners on the axes at 10 * sqrt(2) = 14.1.
    // Shrinking the edges by the agent's radius of 0.5 pulls the walkable corner in to about 13.4,
    // so x = 13 is still on the mesh. The point (9, 9) lies well beyond the slanted edge, where x
    // + z = 14.1.
    EXPECT_TRUE(nav.SamplePosition(Vec3(13, 0, 0), 0.3f, &hit)); // inside the diamond, outside the square
    EXPECT_NEAR(hit.y, 0.0f, 0.05f);
    EXPECT_FALSE(nav.SamplePosition(Vec3(9, 0, 9), 0.3f, &hit)); // inside the square, outside the diamond
}

TEST_F(NavTest, WalksUpRampToHigherPlatform) {
    Box("Low", "Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    // A 10-long ramp rising 2 units (about 11.5 degrees) from the low floor's edge to the high floor.
    const float angle = glm::degrees(std::asin(2.0f / 10.2f));
    // The negative pitch raises the +z end. Over the length of 10.2 the top face climbs from about
    // y = 0 at z = 4.8 to y = 2 at z = 14.8, close enough to the low floor's edge at z = 5 and the
    // high floor's edge at z = 15 for the mesh to join up.
    Box("Ramp", "Floor", Vec3(0, 0.5f, 9.9f), Vec3(4, 1, 10.2f), nullptr, Vec3(-angle, 0, 0));
    // The centre at 1.5 plus half the thickness puts the walking surface at y = 2.
    Box("High", "Floor", Vec3(0, 1.5f, 20), Vec3(10, 1, 10));
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(0, 0, -3));
    ASSERT_TRUE(agent->SetDestination(Vec3(0, 2, 21)));
    // RunUntilNear compares x and z only, so the climb itself is proved by the height check that
    // follows.
    ASSERT_GT(RunUntilNear(agent, Vec3(0, 2, 21), 0.2f, 900), 0);
    EXPECT_NEAR(agent->transform()->position().y, 2.0f, 0.15f);
}

TEST_F(NavTest, VelocityOverrideMovesByThatVelocityForOneUpdate) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(0, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
    Frames(30); // under way along +x
    const Vec3 before = agent->transform()->position();
    // velocity() reports an override at once, before the next frame runs. That is what lets the
    // second call read 2 and add 1 to make 3.
    agent->SetVelocity(Vec3(0, 0, 2));
    agent->SetVelocity(agent->velocity() + Vec3(0, 0, 1)); // two pushes within one frame add up
    world.Frame();
    const Vec3 after = agent->transform()->position();
    // No movement along x shows that the override replaces the steering for this update rather
    // than being added to it.
    EXPECT_NEAR(after.x - before.x, 0.0f, 1e-3f);
    EXPECT_NEAR(after.z - before.z, 3 * kFrame, 1e-3f);
    EXPECT_NEAR(agent->velocity().z, 3.0f, 1e-3f);
    // Without a new override the steering takes over again from that velocity, within its acceleration.
    world.Frame();
    EXPECT_LT(agent->velocity().z, 3.0f);
    // One frame of braking at 8 units/s² takes off at most 8 / 60 = 0.133, so z must end between
    // about 2.87 and 3. A sudden return to the path velocity would fall below that.
    EXPECT_GT(agent->velocity().z, 3.0f - 8 * kFrame - 1e-3f);
    // The override leaves the destination in place, so the agent still arrives without a second
    // SetDestination.
    EXPECT_GT(RunUntilNear(agent, Vec3(8, 0, 0), 0.2f, 600), 0);
}

TEST_F(NavTest, VelocityOverrideEveryFrameStaysOnMesh) {
    Floor();
    Wall();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(0, 0, -4));
    for (int i = 0; i < 180; ++i) {
        // The wall's near face is at z = -0.5 and the agent's radius is 0.5, which puts the edge
        // of the mesh near z = -1. At 5 units/s the 3 units from z = -4 take about 36 frames; the
        // remaining frames press against that edge. The limits of -0.9 and -1.2 allow for the
        // mesh's coarseness.
        agent->SetVelocity(Vec3(0, 0, 5)); // straight at the wall, by hand
        world.Frame();
        ASSERT_LT(agent->transform()->position().z, -0.9f) << "frame " << i;
    }
    EXPECT_GT(agent->transform()->position().z, -1.2f); // it got to the wall's clearance line
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavTest, DisabledAgentStopsAndEnabledAgentBindsWhereItsObjectIs) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    Frames(20);
    agent->SetEnabled(false);
    // Disabling unbinds at once, without waiting for a frame.
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(nav.BoundAgentCount(), 0);
    const Vec3 stopped = agent->transform()->position();
    Frames(30);
    EXPECT_EQ(agent->transform()->position(), stopped);
    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 5)));

    // Moved while unbound, so nothing pulls the object back; enabling must bind at this place and
    // not where the agent was when it was disabled.
    agent->transform()->SetPosition(Vec3(3, 0, -6));
    agent->SetEnabled(true);
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(glm::distance(agent->transform()->position(), Vec3(3, 0, -6)), 0.0f, 0.05f);
    // The destination is given anew after the agent is enabled, so this test says nothing about
    // whether the earlier one survived.
    ASSERT_TRUE(agent->SetDestination(Vec3(3, 0, 6)));
    EXPECT_GT(RunUntilNear(agent, Vec3(3, 0, 6), 0.2f, 600), 0);

    // Deactivating the object takes the agent out too.
    agent->gameObject()->SetActive(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(nav.BoundAgentCount(), 0);
}

TEST_F(NavTest, AgentMovedByCodeContinuesFromThere) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    Frames(10);
    agent->transform()->SetPosition(Vec3(4, 0, 4));
    world.Frame();
    // One frame at 3.5 units/s covers about 0.06 units, so a distance below 0.2 means the move was
    // accepted and the agent was not put back on its old path.
    EXPECT_LT(glm::distance(agent->transform()->position(), Vec3(4, 0, 4)), 0.2f);
    // The old destination still holds but is now reached from (4, 4): about 4.1 units, or some 71
    // frames.
    EXPECT_GT(RunUntilNear(agent, Vec3(5, 0, 0), 0.2f, 300), 0);
}

TEST_F(NavTest, RebuildForNewMapKeepsAgentsAndTheirDestinations) {
    GameObject* first = world.CreateGameObject("Map(Clone)");
    Floor(first);
    ASSERT_TRUE(nav.BuildNavMesh(first));
    NavMeshAgent* stays = Agent(Vec3(-4, 0, -4), "Stays");
    NavMeshAgent* stranded = Agent(Vec3(6, 0, 6), "Stranded");
    ASSERT_TRUE(stays->SetDestination(Vec3(4, 0, -4)));
    Frames(10);
    const Vec3 where = stays->transform()->position();

    // The next copy sits elsewhere except for a strip under the first agent; the old copy still exists
    // (its destroy is deferred) but only the new root counts.
    world.Destroy(first);
    GameObject* second = world.CreateGameObject("Map(Clone)");
    // Spans z from -6 to -2 and x from -10 to 10, which covers both the first agent at (-4, -4)
    // and its destination at (4, -4), but not the second agent at (6, 6).
    Box("Strip", "Floor", Vec3(0, -0.5f, -4), Vec3(20, 1, 4), second);
    Floor(second, Vec3(100, 0, 0));
    ASSERT_TRUE(nav.BuildNavMesh(second));
    EXPECT_TRUE(stays->isOnNavMesh());
    // Binding again must not shift an agent that still has mesh under it.
    EXPECT_LT(glm::distance(stays->transform()->position(), where), 0.05f);
    EXPECT_FALSE(stranded->isOnNavMesh());
    EXPECT_EQ(nav.BoundAgentCount(), 1);
    // No new SetDestination is made: the destination has to survive the rebuild and be planned
    // again on the new mesh.
    EXPECT_GT(RunUntilNear(stays, Vec3(4, 0, -4), 0.2f, 600), 0);

    // Stands on the floor at x = 100, which shows that the separate second piece is part of the
    // same mesh.
    NavMeshAgent* late = Agent(Vec3(100, 0, 5), "Late");
    EXPECT_TRUE(late->isOnNavMesh());
}

// Covers the ways on and off the mesh: a build binds agents that were waiting, and Warp binds or
// unbinds. While an agent is off, destinations are refused and velocity overrides have no effect.
TEST_F(NavTest, AgentOffTheMeshIsNotOnNavMeshAndDoesNothing) {
    NavMeshAgent* early = Agent(Vec3(0, 0, 0), "BeforeBuild");
    EXPECT_FALSE(early->isOnNavMesh());
    EXPECT_FALSE(early->SetDestination(Vec3(1, 0, 1)));
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    EXPECT_TRUE(early->isOnNavMesh()); // bound by the build

    NavMeshAgent* far = Agent(Vec3(50, 0, 50), "Far");
    EXPECT_FALSE(far->isOnNavMesh());
    EXPECT_FALSE(far->SetDestination(Vec3(0, 0, 0)));
    far->SetVelocity(Vec3(1, 0, 0));
    Frames(10);
    // Exact equality is intended: an unbound agent must not write to its transform at all.
    EXPECT_EQ(far->transform()->position(), Vec3(50, 0, 50));
    EXPECT_EQ(far->velocity(), Vec3(0));
    EXPECT_TRUE(far->Warp(Vec3(1, 0, 1)));
    EXPECT_TRUE(far->isOnNavMesh());
    // A Warp that finds no mesh near the target returns false and also takes the agent off the
    // mesh it was on.
    EXPECT_FALSE(far->Warp(Vec3(1, 30, 1)));
    EXPECT_FALSE(far->isOnNavMesh());
    // A destination far from any mesh is refused.
    EXPECT_FALSE(early->SetDestination(Vec3(0, 0, 40)));
}

TEST_F(NavTest, FailedBuildLogsOneErrorAndLeavesAgentsOff) {
    // Each row spoils an otherwise good floor in one way. The lambdas capture nothing, so they
    // convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*setup)(GameObject* floor);
    };
    const Case cases[] = {
        {"no floor tag", [](GameObject* f) { f->SetTag("Untagged"); }},
        {"trigger floor", [](GameObject* f) { f->GetComponent<BoxCollider>()->isTrigger = true; }},
        {"disabled collider", [](GameObject* f) { f->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"inactive floor", [](GameObject* f) { f->SetActive(false); }},
        {"too small for the agent", [](GameObject* f) { f->GetComponent<BoxCollider>()->size = Vec3(0.6f, 1, 0.6f); }},
        {"too steep", [](GameObject* f) { f->transform()->SetEulerAngles(Vec3(60, 0, 0)); }},
    };
    // This floor lies outside every "Broken" root, so it must not rescue the builds below. The
    // good build gives the first case a mesh and a bound agent to lose; the later cases check that
    // both stay gone.
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* root = world.CreateGameObject("Broken");
        c.setup(Floor(root));
        // Cleared after the setup, so the entries counted below come from the build alone.
        sink.Clear();
        EXPECT_FALSE(nav.BuildNavMesh(root));
        EXPECT_EQ(sink.Entries().size(), 1u);
        EXPECT_TRUE(sink.Contains("'Broken'", engine::LogLevel::Error));
        EXPECT_FALSE(nav.HasNavMesh());
        EXPECT_FALSE(agent->isOnNavMesh());
        // Runs frames with an agent but no mesh, a state the update has to cope with.
        Frames(2);
        // Removed at once, so no broken root is left over when the next case starts.
        world.DestroyImmediate(root);
    }
}

TEST_F(NavTest, OnlyStaticBoxesCutTheFloor) {
    Floor();
    GameObject* wall = Wall();
    GameObject* crate = Box("Crate", "Untagged", Vec3(0, 0.5f, 5), Vec3(2, 1, 2));
    // The Rigidbody is what keeps this box out of the mesh: something that can move must not leave
    // a permanent hole in the floor.
    crate->AddComponent<engine::Rigidbody>();
    Box("Zone", "Untagged", Vec3(0, 1, -5), Vec3(2, 2, 2))->GetComponent<BoxCollider>()->isTrigger = true;
    ASSERT_TRUE(nav.BuildNavMesh());
    // With the agent's radius added, the hole reaches to about z = 1 on both sides, so a search
    // radius of 0.3 from the wall's centre finds nothing. The hit pointer may be null when only
    // the answer matters.
    EXPECT_FALSE(nav.SamplePosition(Vec3(0, 0, 0), 0.3f, nullptr)); // under the wall
    EXPECT_TRUE(nav.SamplePosition(Vec3(0, 0, 5), 0.1f, nullptr));  // under the crate on its body
    EXPECT_TRUE(nav.SamplePosition(Vec3(0, 0, -5), 0.1f, nullptr)); // under the trigger

    // High enough to walk under: the floor stays.
    wall->transform()->SetPosition(Vec3(0, 3.5f, 0));
    // The wall is 2 high, so raising its centre to 3.5 leaves its underside 2.5 above the floor,
    // where it had touched the floor before.
    ASSERT_TRUE(nav.BuildNavMesh());
    EXPECT_TRUE(nav.SamplePosition(Vec3(0, 0, 0), 0.1f, nullptr));
}

TEST_F(NavTest, ZeroTimeScaleFreezesAgents) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    Frames(20);
    world.time().SetTimeScale(0);
    const Vec3 frozen = agent->transform()->position();
    // Set while time stands still. The frozen frames use it up without moving the agent, so it
    // must not show as sideways movement once time runs again.
    agent->SetVelocity(Vec3(0, 0, 4));
    Frames(30);
    EXPECT_EQ(agent->transform()->position(), frozen);
    world.time().SetTimeScale(1);
    Frames(5);
    EXPECT_GT(agent->transform()->position().x, frozen.x);
    EXPECT_NEAR(agent->transform()->position().z, frozen.z, 0.01f); // the override was for the frozen update
}

TEST_F(NavTest, SpeedAndStopChangesApplyAtNextUpdate) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-9, 0, 0));
    // At this acceleration a change of speed is over within a few frames: 3.5 units/s takes 0.035
    // s, so the velocity checks see the settled value and not the ramp.
    agent->acceleration = 100;
    ASSERT_TRUE(agent->SetDestination(Vec3(9, 0, 0)));
    Frames(30);
    EXPECT_NEAR(glm::length(agent->velocity()), 3.5f, 0.05f);
    agent->speed = 1;
    Frames(10);
    EXPECT_NEAR(glm::length(agent->velocity()), 1.0f, 0.05f);
    agent->speed = 0; // an enemy holding still to strike
    world.Frame();
    // Clears what is left of the velocity by hand; with speed 0 the steering must not build it up
    // again.
    agent->SetVelocity(Vec3(0));
    Frames(10);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    const Vec3 held = agent->transform()->position();
    Frames(10);
    EXPECT_LT(glm::distance(agent->transform()->position(), held), 1e-3f);

    agent->speed = 2;
    // isStopped holds the agent but keeps its path, unlike ResetPath, so clearing the flag is
    // enough to carry on.
    agent->isStopped = true;
    Frames(10);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    agent->isStopped = false;
    EXPECT_GT(RunUntilNear(agent, Vec3(9, 0, 0), 0.2f, 600), 0); // the path was kept

    agent->stoppingDistance = 3;
    ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, 0)));
    // At speed 2 the 11 units from about x = 9 to x = -2 take around 330 frames, so 400 leave time
    // to come to rest.
    Frames(400);
    EXPECT_NEAR(agent->transform()->position().x, -2.0f, 0.5f); // braked about 3 short
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
}

TEST_F(NavTest, ObjectTurnsTowardsMovementAtAngularSpeed) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0)); // facing +z (yaw 0)
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    Frames(15); // 0.25 s at 120 degrees/s: at most 30 degrees
    const float yaw = agent->transform()->eulerAngles().y;
    EXPECT_GT(yaw, 5.0f);
    EXPECT_LE(yaw, 30.5f);
    Frames(60);
    // After 75 frames the agent could have turned 150 degrees, so it has had time to reach 90, the
    // yaw for facing +x. It has covered less than half of the 10 units and is still moving in that
    // direction.
    EXPECT_NEAR(agent->transform()->eulerAngles().y, 90.0f, 1.0f);
}

TEST_F(NavTest, ResetPathBrakesAndDropsDestination) {
    Floor();
    ASSERT_TRUE(nav.BuildNavMesh());
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    // SetDestination only files the request; the path itself appears during later frames, which is
    // why hasPath is checked after them.
    EXPECT_TRUE(agent->pathPending());
    Frames(20);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), 5.0f);
    agent->ResetPath();
    // Path and remaining distance are cleared immediately, while the velocity runs down over the
    // following frames under the agent's acceleration.
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    Frames(60);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    EXPECT_LT(agent->transform()->position().x, 0.0f);
}

// The usual order is reversed here: the agent is added before there is a navigation system, so the
// system must pick up existing agents when it is constructed.
TEST(NavSystemTest, AgentsCreatedBeforeTheServiceJoinIt) {
    engine::World world;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->SetTag("Floor");
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->size = Vec3(10, 1, 10);
    GameObject* go = world.CreateGameObject("Agent");
    auto* agent = go->AddComponent<NavMeshAgent>();
    engine::NavigationSystem nav(world);
    ASSERT_TRUE(nav.BuildNavMesh());
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST(NavSettingsTest, FileOverridesDefaultsAndBadFieldsKeepThem) {
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    NavSettings s;
    // The return value is false as soon as one field is bad, yet the good fields are still
    // applied. An unknown key such as "colour" only earns a warning.
    EXPECT_FALSE(engine::ReadNavSettings(R"({"cellSize": 0.3, "agentRadius": "wide", "vertsPerPoly": 9,
                                             "maxAgents": 40, "colour": 1})",
                                         "Settings/NavMesh.json", s, log));
    EXPECT_FLOAT_EQ(s.cellSize, 0.3f);
    EXPECT_EQ(s.maxAgents, 40);
    EXPECT_FLOAT_EQ(s.agentRadius, NavSettings{}.agentRadius);
    EXPECT_EQ(s.vertsPerPoly, NavSettings{}.vertsPerPoly);
    EXPECT_FLOAT_EQ(s.cellHeight, NavSettings{}.cellHeight); // absent
    EXPECT_TRUE(sink.Contains("Settings/NavMesh.json: /agentRadius", engine::LogLevel::Error));
    EXPECT_TRUE(sink.Contains("Settings/NavMesh.json: /vertsPerPoly", engine::LogLevel::Error));
    EXPECT_TRUE(sink.Contains("/colour", engine::LogLevel::Warning));

    sink.Clear();
    NavSettings untouched;
    untouched.cellSize = 0.5f;
    // Text that doesn't parse must leave the struct as it was, including values the caller had
    // already set.
    EXPECT_FALSE(engine::ReadNavSettings("[1, 2", "Broken.json", untouched, log));
    EXPECT_FLOAT_EQ(untouched.cellSize, 0.5f);
    EXPECT_TRUE(sink.Contains("Broken.json", engine::LogLevel::Error));
}

TEST(NavSettingsTest, ShippedFileLoadsCleanly) {
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    engine::AssetDatabase db(PELLARA_SOURCE_DIR "/assets", log);
    engine::RegisterStandardLoaders(db);
    const NavSettings s = engine::LoadNavSettings(db);
    // GoogleTest evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(sink.Entries().empty()) << sink.Entries().front().line;
    EXPECT_FLOAT_EQ(s.agentRadius, 0.5f);
    // An absent file gives the defaults, silently.
    const NavSettings d = engine::LoadNavSettings(db, "Settings/NoSuchFile");
    EXPECT_FLOAT_EQ(d.cellSize, NavSettings{}.cellSize);
    EXPECT_TRUE(sink.Entries().empty());
}

TEST(NavSettingsTest, AValueOutOfItsLimitsInTheShippedFileIsAnErrorNamingTheRange) {
    std::ifstream in(PELLARA_SOURCE_DIR "/assets/Settings/NavMesh.json");
    const nlohmann::json shipped = nlohmann::json::parse(in);
    // Two wordings are covered. A value of the right type beyond its limits is "out of range"; one
    // the field's type can't hold, such as 6.5 for an integer or 1e40 for a float, is "expected
    // ...". A round bracket excludes the limit: (0, 100] rejects 0.
    const struct {
        const char* field;
        nlohmann::json value;
        const char* reason;
    } cases[] = {
        {"cachedTiles", 65, "out of range [0, 64] (got 65)"},
        {"cachedTiles", -1, "out of range [0, 64] (got -1)"},
        {"maxAgents", 0, "out of range [1, 1024] (got 0)"},
        {"vertsPerPoly", 6.5, "expected an integer in [3, 6], got 6.5"},
        {"cellSize", 0, "out of range (0, 100] (got 0)"},
        {"agentMaxSlope", 90, "out of range [0, 89.9] (got 90)"},
        {"agentRadius", -0.1, "out of range [0, 1000] (got -0.1)"},
        // Beyond the float range: an error, never infinity.
        {"cellSize", 1e40, "expected a number in (0, 100], got 1e+40"},
        {"repathInterval", -1e40, "expected a number in [0, 3600], got -1e+40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        nlohmann::json broken = shipped;
        // Each case spoils one field in a fresh copy of the shipped settings, so exactly one error
        // is expected and its text can be compared in full.
        broken[c.field] = c.value;
        engine::Log log;
        engine::MemorySink sink;
        log.AddSink(&sink);
        NavSettings s;
        std::string first;
        EXPECT_FALSE(engine::ReadNavSettings(broken.dump(), "NavMesh.json", s, log, &first));
        EXPECT_EQ(first, "NavMesh.json: /" + std::string(c.field) + ": " + c.reason + "; keeping the default");
        EXPECT_EQ(sink.Entries().size(), 1u);
        // In the rows that spoil cachedTiles itself, the struct holds the default. This check
        // therefore passes only while the shipped file agrees with that default or leaves the
        // field out; the same agreement is needed for cellSize below.
        EXPECT_EQ(s.cachedTiles, shipped.value("cachedTiles", NavSettings{}.cachedTiles));
        EXPECT_FLOAT_EQ(s.cellSize, shipped["cellSize"].get<float>());
        EXPECT_TRUE(std::isfinite(s.repathInterval));
    }
}

TEST(NavSettingsTest, AFaultyFileCountsAsABrokenDataFileNamingItsPath) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("pellara-nav-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Settings");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the database reads it.
    std::ofstream(root / "Settings/NavMesh.json") << R"({"cachedTiles": 100, "maxAgents": 0})";
    engine::Log log;
    engine::AssetDatabase db(root.string(), log);
    engine::RegisterStandardLoaders(db);
    const NavSettings s = engine::LoadNavSettings(db);
    EXPECT_EQ(s.cachedTiles, NavSettings{}.cachedTiles);
    // Two fields are bad but the file counts once: the count is of files, not of errors.
    EXPECT_EQ(db.BrokenFileCount(), 1u);
    EXPECT_EQ(db.LastError(), (root / "Settings/NavMesh.json").string() +
                                  ": /maxAgents: out of range [1, 1024] (got 0); keeping the default");
    // Reached even when a check above fails, because EXPECT macros record the failure and carry
    // on.
    std::filesystem::remove_all(root);
}

TEST(NavTypesTest, AgentFieldsAreRegisteredForData) {
    engine::TypeRegistry registry;
    engine::RegisterNavTypes(registry);
    const engine::TypeInfo* type = registry.Find("NavMeshAgent");
    // Must be an ASSERT: the loop below dereferences `type`.
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"speed", "acceleration", "angularSpeed", "radius", "height", "stoppingDistance", "baseOffset"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
}

} // namespace

// The cache goes by geometry and not by object: `second` is a different root with the same boxes
// in the same place, and that is enough for a hit. A reused mesh must still bind agents and keep
// their destinations, just as a built one does.
TEST_F(NavTest, SameGeometryAgainReusesTheBuiltMesh) {
    GameObject* first = world.CreateGameObject("Map(Clone)");
    Floor(first);
    ASSERT_TRUE(nav.BuildNavMesh(first));
    // Taken by value, so the later builds can't change the numbers being compared.
    const engine::NavMeshStats built = nav.stats();
    NavMeshAgent* agent = Agent(Vec3(-4, 0, -4));
    ASSERT_TRUE(agent->SetDestination(Vec3(4, 0, 4)));

    // A new copy of the same map in the same place: the mesh is reused and the agent binds again.
    world.DestroyImmediate(first);
    GameObject* second = world.CreateGameObject("Map(Clone)");
    Floor(second);
    sink.Clear();
    ASSERT_TRUE(nav.BuildNavMesh(second));
    EXPECT_TRUE(sink.Contains("navmesh of 'Map(Clone)' reused"));
    EXPECT_EQ(nav.stats().polygons, built.polygons);
    EXPECT_EQ(nav.stats().floorTriangles, built.floorTriangles);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_GT(RunUntilNear(agent, Vec3(4, 0, 4), 0.2f, 600), 0);

    // Any change of the geometry builds anew.
    Wall(second);
    // Drops the "reused" message from the previous build, so that only the outcome of this one is
    // searched.
    sink.Clear();
    ASSERT_TRUE(nav.BuildNavMesh(second));
    EXPECT_TRUE(sink.Contains("navmesh of 'Map(Clone)' built"));
    EXPECT_GT(nav.stats().obstacleTriangles, 0);
}

TEST(NavSystemTest, NoCacheBuildsEveryTime) {
    engine::World world;
    engine::MemorySink sink;
    world.log().AddSink(&sink);
    NavSettings settings;
    // Zero turns the reuse off: the same unchanged root is built twice below and must be logged as
    // built both times.
    settings.cachedTiles = 0;
    engine::NavigationSystem nav(world, settings);
    GameObject* floor = world.CreateGameObject("Floor");
    floor->SetTag("Floor");
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->size = Vec3(20, 1, 20);
    ASSERT_TRUE(nav.BuildNavMesh(floor));
    ASSERT_TRUE(nav.BuildNavMesh(floor));
    EXPECT_EQ(sink.Count("built:"), 2u);
    // Needed because the sink is destroyed before the world whose log refers to it.
    world.log().RemoveSink(&sink);
}
