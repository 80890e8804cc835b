/*
 * Runs a physics world inside a game world and checks which contact callbacks arrive, how bodies
 * move and what queries find. A recording behaviour turns the callbacks it receives into short
 * strings, so a test can compare order and number. Tests change transforms, colliders or bodies
 * between steps, advance by a number of physics steps and then look at the log or the transform.
 * Step results are worked out with a step length of 0.02 s; raycasts and overlaps also see changes
 * made since the last step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// Records every contact callback as "kind:tag of the other".
class Recorder : public Behaviour {
public:
    // In order of arrival: tests read front() as the first contact and back() as the latest, so
    // entries must only be appended.
    std::vector<std::string> events;
    // Runs after the event has been stored, because the hook may destroy the object that owns this
    // recorder.
    std::function<void(Collider*)> onTriggerEnter;
    // Holds the latest enter only; a second hit overwrites the first.
    Collision lastCollision;

    void OnTriggerEnter(Collider* other) override {
        events.push_back("enter:" + other->tag());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay(Collider* other) override { events.push_back("stay:" + other->tag()); }
    void OnTriggerExit(Collider* other) override { events.push_back("exit:" + other->tag()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit:" + c.gameObject->tag());
        lastCollision = c;
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("part:" + c.gameObject->tag()); }

    // Matches whole strings: "enter:A" does not count "enter:Another".
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    // Declared after the world it is built from, so it is also destroyed first.
    PhysicsWorld physics{world};

    // Runs frames until `n` more physics steps have run.
    void Steps(int n) {
        // Counts physics steps rather than frames, since a frame need not bring a step. Expected
        // values can then be written as multiples of 0.02 s.
        const uint64_t target = physics.StepCount() + static_cast<uint64_t>(n);
        while (physics.StepCount() < target) world.Frame();
    }

    // The tag doubles as the object's name, and it is the tag that shows up in the recorded
    // events.
    GameObject* Make(const std::string& tag, const Vec3& position, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(tag, parent);
        go->SetTag(tag);
        go->transform()->SetPosition(position);
        return go;
    }
    BoxCollider* Box(GameObject* go, const Vec3& size, bool trigger = false) {
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    // Gravity is off unless asked for, so a body's speed and path depend only on what the test
    // does to it.
    Rigidbody* Body(GameObject* go, bool kinematic, bool gravity = false) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
};

TEST_F(PhysicsTest, TriggerEnterStayExitReachBothSidesWithTheOthersTag) {
    GameObject* zone = Make("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* enemy = Make("Enemy", {5, 0, 0});
    enemy->AddComponent<CapsuleCollider>();
    Body(enemy, true);
    auto* enemyLog = enemy->AddComponent<Recorder>();

    Steps(2);
    EXPECT_TRUE(zoneLog->events.empty());

    enemy->transform()->SetPosition({0.5f, 0, 0});
    Steps(1);
    // The step that finds a new overlap sends enter and then stay, both within the same step.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Enemy", "stay:Enemy"}));
    EXPECT_EQ(enemyLog->events, (std::vector<std::string>{"enter:Zone", "stay:Zone"}));

    Steps(3);
    EXPECT_EQ(zoneLog->Count("enter:Enemy"), 1);
    // One stay came with the enter and one with each of the three further steps: 1 + 3 = 4.
    EXPECT_EQ(zoneLog->Count("stay:Enemy"), 4);

    enemy->transform()->SetPosition({5, 0, 0});
    Steps(1);
    // The step that ends the overlap sends exit without another stay, so the count of 4 still
    // holds at the end.
    EXPECT_EQ(zoneLog->events.back(), "exit:Enemy");
    EXPECT_EQ(enemyLog->events.back(), "exit:Zone");
    Steps(2);
    EXPECT_EQ(zoneLog->Count("exit:Enemy"), 1);
    EXPECT_EQ(zoneLog->Count("stay:Enemy"), 4);
}

TEST_F(PhysicsTest, WhichPairsReportDependsOnTheirBodies) {
    enum Kind { Static, Kinematic, Dynamic };
    // The table adds up to two rules. A pair with a trigger in it reports when at least one side
    // has a body, kinematic or not. Two solid colliders report a hit only when at least one of
    // them is dynamic.
    struct Case {
        Kind a;
        bool aTrigger;
        Kind b;
        bool bTrigger;
        const char* expected; // first event seen by A, "" for none
    };
    const Case cases[] = {
        {Static, true, Static, false, ""},           {Static, true, Kinematic, false, "enter:B"},
        {Static, true, Dynamic, false, "enter:B"},   {Static, false, Kinematic, false, ""},
        {Static, false, Dynamic, false, "hit:B"},    {Kinematic, false, Dynamic, false, "hit:B"},
        {Kinematic, false, Kinematic, false, ""},    {Kinematic, true, Static, false, "enter:B"},
        {Static, true, Static, true, ""},            {Kinematic, true, Kinematic, true, "enter:B"},
        {Dynamic, true, Static, true, "enter:B"},
    };
    // Pairs are 10 apart and the boxes 1 wide, so each pair meets only its own partner, which it
    // overlaps by half a unit.
    float x = 0;
    std::vector<Recorder*> logs;
    for (const Case& c : cases) {
        GameObject* a = Make("A", {x, 0, 0});
        Box(a, {1, 1, 1}, c.aTrigger);
        if (c.a != Static) Body(a, c.a == Kinematic);
        logs.push_back(a->AddComponent<Recorder>());
        GameObject* b = Make("B", {x + 0.5f, 0, 0});
        Box(b, {1, 1, 1}, c.bTrigger);
        if (c.b != Static) Body(b, c.b == Kinematic);
        x += 10;
    }
    Steps(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Only the first event is compared, as a trigger pair also logs a stay in the same step.
        const std::string first = logs[i]->events.empty() ? "" : logs[i]->events.front();
        EXPECT_EQ(first, cases[i].expected) << "case " << i;
    }
}

TEST_F(PhysicsTest, CompoundBodyReportsTheChildColliderAndReachesTheBodysBehaviours) {
    GameObject* zone = Make("Zone", {3, 0, 0});
    Box(zone, {1, 4, 4}, true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    GameObject* body = Make("Body", {0, 0, 0});
    // The body has no collider of its own; both spheres sit on children and attach to it through
    // the hierarchy.
    Rigidbody* rb = Body(body, false);
    auto* bodyLog = body->AddComponent<Recorder>();
    bodyLog->SetEnabled(false); // disabled behaviours hear contacts too
    GameObject* left = Make("L", {-1, 0, 0}, body->transform());
    left->AddComponent<SphereCollider>();
    GameObject* right = Make("R", {1, 0, 0}, body->transform());
    right->AddComponent<SphereCollider>();
    auto* rightLog = right->AddComponent<Recorder>();
    // Holds right after the components are added, before any step has run.
    EXPECT_EQ(right->GetComponent<SphereCollider>()->attachedRigidbody(), rb);

    rb->SetVelocity({5, 0, 0});
    // The body moves 5 * 0.02 = 0.1 per step. The right sphere's edge starts at 1.5 and needs
    // about 10 steps to reach 2.5; after 12 steps the left sphere's edge is only at 0.7.
    Steps(12); // the right sphere reaches the zone at x = 2.5 well before the left one
    ASSERT_FALSE(zoneLog->events.empty());
    EXPECT_EQ(zoneLog->events.front(), "enter:R");
    EXPECT_EQ(zoneLog->Count("enter:L"), 0);
    // A contact goes to behaviours on the child that owns the collider and also to those on the
    // body's object.
    EXPECT_EQ(rightLog->events.front(), "enter:Zone");
    EXPECT_EQ(bodyLog->events.front(), "enter:Zone");
    // The zone is a trigger and does not slow the body, so the full 1.2 units are covered.
    EXPECT_NEAR(body->transform()->position().x, 12 * 0.02f * 5, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityOnceAtTheNextStep) {
    struct Case {
        ForceMode mode;
        float expected;
    };
    // With mass 2 and a value of 10: Force gives 10 * 0.02 / 2 = 0.1, Acceleration ignores the
    // mass and gives 0.2, Impulse ignores the step length and gives 5, and VelocityChange ignores
    // both and gives 10.
    const Case cases[] = {{ForceMode::Force, 10 * 0.02f / 2},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10.0f / 2},
                          {ForceMode::VelocityChange, 10}};
    std::vector<Rigidbody*> bodies;
    float z = 0;
    for (const Case& c : cases) {
        GameObject* go = Make("Ball", {0, 0, z});
        go->AddComponent<SphereCollider>();
        Rigidbody* rb = Body(go, false);
        rb->mass = 2;
        // Added before the first step: the request has to wait until the step and then be used
        // exactly once.
        rb->AddForce({10, 0, 0}, c.mode);
        bodies.push_back(rb);
        z += 5;
    }
    Steps(1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expected, 1e-5f) << i;
    Steps(3); // applied once: no further change
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expected, 1e-5f) << i;
}

TEST_F(PhysicsTest, FrozenAxesDoNotMove) {
    GameObject* go = Make("Ball", {0, 5, 0});
    go->AddComponent<SphereCollider>();
    Rigidbody* rb = Body(go, false, true);
    // Gravity pulls on the frozen y and the push below has a part along the frozen x, so both
    // locks are tested against something. The free z axis moves 1 * 0.02 * 10 = 0.2.
    rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionX;
    rb->AddForce({1, 0, 1}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 5);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0);
    EXPECT_NEAR(go->transform()->position().z, 0.2f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicSwitchFollowsTheTransformThenFallsFromRest) {
    GameObject* go = Make("Crate", {0, 10, 0});
    go->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(go, true, true);
    rb->AddForce({0, 100, 0}, ForceMode::Impulse); // ignored while kinematic
    Steps(5);
    EXPECT_EQ(go->transform()->position(), Vec3(0, 10, 0));

    // Setting the transform places a kinematic body without giving it speed, whereas MovePosition
    // below counts as movement: 1 unit in 0.02 s is 50 units/s.
    go->transform()->SetPosition({2, 8, 0}); // followed, not fought, and placed at rest
    Steps(1);
    EXPECT_EQ(go->transform()->position(), Vec3(2, 8, 0));
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-4f);
    rb->MovePosition({3, 8, 0}); // a sweep: one metre in one step
    Steps(1);
    EXPECT_EQ(go->transform()->position(), Vec3(3, 8, 0));
    EXPECT_NEAR(rb->velocity().x, 1 / 0.02f, 1e-2f);

    rb->SetKinematic(false);
    Steps(1);
    EXPECT_NEAR(go->transform()->position().x, 3, 1e-5f);
    // One step of gravity from rest gives -9.81 * 0.02 = -0.196. The 50 units/s of the sweep must
    // not be carried over into the dynamic state.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f); // from rest, not from the kinematic sweep
    EXPECT_NEAR(rb->velocity().x, 0, 1e-5f);
    Steps(10);
    EXPECT_LT(go->transform()->position().y, 8);

    rb->SetKinematic(true);
    // The reference position is taken after one step with the new setting; from there on it must
    // not change at all.
    Steps(1);
    const Vec3 held = go->transform()->position();
    Steps(5);
    EXPECT_EQ(go->transform()->position(), held);
}

TEST_F(PhysicsTest, DynamicBodyMovedByCodeIsTeleported) {
    GameObject* go = Make("Ball", {0, 0, 0});
    go->AddComponent<SphereCollider>();
    Rigidbody* rb = Body(go, false);
    rb->SetVelocity({1, 0, 0});
    Steps(2);
    go->transform()->SetPosition({10, 0, 0});
    Steps(1);
    // The body is taken to the new place first and then moved by the step: 10 + 1 * 0.02 = 10.02.
    // Its velocity survives the jump.
    EXPECT_NEAR(go->transform()->position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, ShapeFieldsChangedByCodeTakeEffectAtTheNextStep) {
    GameObject* zone = Make("Zone", {2, 0, 0});
    // Covers x from 1.5 to 2.5; every reach worked out below is measured against that near face at
    // 1.5.
    Box(zone, {1, 1, 1}, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* enemy = Make("Enemy", {0, 0, 0});
    auto* capsule = enemy->AddComponent<CapsuleCollider>();
    Body(enemy, true);
    Steps(2);
    EXPECT_TRUE(zoneLog->events.empty());

    capsule->radius = 1.6f; // now reaches x = 1.6 > 1.5
    Steps(1);
    EXPECT_EQ(zoneLog->Count("enter:Enemy"), 1);
    capsule->radius = 0.5f;
    // Shrinking the shape ends the overlap like moving away would, so an exit is sent.
    Steps(1);
    EXPECT_EQ(zoneLog->Count("exit:Enemy"), 1);

    capsule->direction = 0; // lying along X, height 2 reaches x = 1 only
    capsule->height = 3.2f; // reaches x = 1.6
    Steps(1);
    EXPECT_EQ(zoneLog->Count("enter:Enemy"), 2);

    capsule->height = 2;
    capsule->center = {1, 0, 0}; // moved into the zone by its offset
    // Both changes are made before the step, so the physics sees only their sum. Height 2 around x
    // = 1 still reaches x = 2, the overlap goes on, and there is neither an exit nor a second
    // enter.
    Steps(2);
    EXPECT_EQ(zoneLog->Count("enter:Enemy"), 2);
    EXPECT_EQ(zoneLog->Count("exit:Enemy"), 1);

    capsule->isTrigger = true; // a trigger against a trigger still reports: the capsule has a body
    Steps(1);
    // Turning the capsule into a trigger during an overlap must not end it; the count is still the
    // one exit from earlier.
    EXPECT_EQ(zoneLog->Count("exit:Enemy"), 1);
    // The scale applies to the offset as well as to the size: the centre moves to x = 0.1 and the
    // end of the capsule to 0.2, far short of the zone.
    enemy->transform()->SetLocalScale({0.1f, 0.1f, 0.1f}); // scale shrinks it out
    Steps(1);
    EXPECT_EQ(zoneLog->Count("exit:Enemy"), 2);
}

TEST_F(PhysicsTest, DisabledOrDestroyedColliderInsideATriggerSendsNoExit) {
    GameObject* zone = Make("Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* a = Make("A", {0, 0, 0});
    auto* aCollider = a->AddComponent<SphereCollider>();
    Body(a, true);
    GameObject* b = Make("B", {1, 0, 0});
    b->AddComponent<SphereCollider>();
    Body(b, true);
    Steps(1);
    ASSERT_EQ(zoneLog->Count("enter:A"), 1);
    ASSERT_EQ(zoneLog->Count("enter:B"), 1);

    // A collider that is switched off or destroyed drops out silently. Only one that leaves while
    // still active causes an exit, so game code can't count on enters and exits balancing.
    aCollider->SetEnabled(false);
    world.DestroyImmediate(b);
    Steps(3);
    EXPECT_EQ(zoneLog->Count("exit:A"), 0);
    EXPECT_EQ(zoneLog->Count("exit:B"), 0);
    // The single stay comes from the first step; the three steps since have added none.
    EXPECT_EQ(zoneLog->Count("stay:A"), 1);

    aCollider->SetEnabled(true); // a fresh overlap
    Steps(1);
    // Switching the collider back on starts a new overlap, so a second enter arrives although
    // nothing has moved.
    EXPECT_EQ(zoneLog->Count("enter:A"), 2);
    a->SetActive(false);
    Steps(1);
    EXPECT_EQ(zoneLog->Count("exit:A"), 0);
    EXPECT_EQ(zoneLog->Count("stay:A"), 2);
}

TEST_F(PhysicsTest, HandlersThatDestroyThingsDoNotCrash) {
    // The zone's first behaviour destroys something on every enter; the callbacks still queued for the step
    // (the zone's second behaviour, the other side's two) must skip whatever is gone.
    struct Case {
        const char* what;
        int victim; // 0 the handler's own object, 1 the other object, 2 a third object
        bool zoneAlive, enemyAlive, thirdAlive;
    };
    // In the "other" case the third object dies too, because it also lies in the zone and its own
    // enter makes it "the other".
    const Case cases[] = {{"self", 0, false, true, true}, {"other", 1, true, false, false}, {"third", 2, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* zone = Make("Zone", {0, 0, 0});
        Box(zone, {2, 2, 2}, true);
        auto* zoneLog = zone->AddComponent<Recorder>();
        // A second recorder on the same object, so that there is still a callback waiting when the
        // first one's hook has destroyed something.
        zone->AddComponent<Recorder>();
        GameObject* enemy = Make("Enemy", {0, 0, 0});
        enemy->AddComponent<SphereCollider>();
        Body(enemy, true);
        auto* enemyLog = enemy->AddComponent<Recorder>();
        enemy->AddComponent<Recorder>();
        GameObject* third = Make("Third", {0, 0, 0});
        third->AddComponent<SphereCollider>();
        Body(third, true);
        third->AddComponent<Recorder>();

        // These references turn empty when their object is destroyed; raw pointers could not be
        // tested afterwards.
        Ref<GameObject> zoneRef(zone), enemyRef(enemy), thirdRef(third);
        // Captures the references above by reference, which works because the zone is unloaded
        // before they go out of scope.
        zoneLog->onTriggerEnter = [&, victim = c.victim](Collider* other) {
            GameObject* target = victim == 0 ? zoneRef.Get() : victim == 1 ? other->gameObject() : thirdRef.Get();
            // The hook can run once for the enemy and again for the third object, so its target
            // may already be gone on the second call.
            if (target) world.DestroyImmediate(target);
        };
        Steps(3);
        EXPECT_EQ(static_cast<bool>(zoneRef), c.zoneAlive);
        EXPECT_EQ(static_cast<bool>(enemyRef), c.enemyAlive);
        EXPECT_EQ(static_cast<bool>(thirdRef), c.thirdAlive);
        // enemyLog is a raw pointer into the enemy, so it may be read only while the enemy exists.
        if (enemyRef) {
            EXPECT_EQ(enemyLog->Count("exit:Zone"), 0);
            EXPECT_EQ(enemyLog->Count("exit:Third"), 0);
        }
        // Empties the world between cases; otherwise the next zone, at the same place, would
        // overlap the survivors of this one.
        world.UnloadScene();
    }
}

TEST_F(PhysicsTest, BallFallsOntoStaticFloorAndRestsOnIt) {
    struct Case {
        float scale;
        float restY;
    };
    // The resting height is the radius of 0.5 times the scale, since the floor's top is at y = 0.
    for (const Case& c : {Case{1, 0.5f}, Case{2, 1.0f}}) {
        SCOPED_TRACE(c.scale);
        GameObject* floor = Make("Floor", {0, -0.5f, 0});
        Box(floor, {20, 1, 20});
        GameObject* ball = Make("Ball", {0, 3, 0});
        ball->transform()->SetLocalScale(Vec3(c.scale));
        ball->AddComponent<SphereCollider>();
        Rigidbody* rb = Body(ball, false, true);
        auto* log = ball->AddComponent<Recorder>();
        // Three seconds. The fall of 2.5 units takes about 0.7 s, which leaves the rest for
        // settling.
        Steps(150);
        EXPECT_NEAR(ball->transform()->position().y, c.restY, 0.03f);
        EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
        // Exactly one hit and no parting: resting on the floor must not show up as a series of
        // small bounces.
        EXPECT_EQ(log->Count("hit:Floor"), 1);
        EXPECT_EQ(log->Count("part:Floor"), 0);
        EXPECT_NEAR(log->lastCollision.normal.y, 1, 1e-3f);
        // Falling 2.5 units gives an impact speed of about 7, and 2 units about 6.3. The value is
        // positive because it is the floor's velocity as seen from the ball.
        EXPECT_GT(log->lastCollision.relativeVelocity.y, 3); // the floor approached at the impact speed
        EXPECT_EQ(log->lastCollision.rigidbody, nullptr);
        world.UnloadScene();
    }
}

TEST_F(PhysicsTest, RaycastAndOverlapSeeCollidersWhereTheirTransformsAre) {
    GameObject* floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    GameObject* fog = Make("Fog", {0, 2, 0});
    Box(fog, {4, 1, 4}, true);
    GameObject* crate = Make("Crate", {5, 0.5f, 0});
    Rigidbody* crateBody = Body(crate, true);
    GameObject* lid = Make("Lid", {5, 0.5f, 0}, crate->transform());
    Box(lid, {1, 1, 1});

    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must come out as 10 world units, so it
    // can't be a multiple of the vector's length. The fog lies in the way but is skipped, as
    // triggers are left out by default.
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -2, 0}, 100, hit));
    EXPECT_EQ(hit.collider->tag(), "Floor");
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit, true));
    EXPECT_EQ(hit.collider->tag(), "Fog");
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    // The floor is 10 away, so a range of 9.5 ends just short of it.
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 9.5f, hit));

    crate->transform()->SetPosition({0, 5, 0}); // seen without a step
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    // Only the parent was moved; the child's collider goes with it. The lid's top is now at y =
    // 5.5, hence the distance of 4.5, and the body reported is the parent's.
    EXPECT_EQ(hit.collider->tag(), "Lid");
    EXPECT_EQ(hit.rigidbody, crateBody);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // Sorts the tags so that the comparisons don't depend on the order in which the overlaps are
    // found.
    auto tags = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->tag());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The sphere spans y from -0.2 to 1.8. It touches the floor's top at 0 and the fog's underside
    // at 1.5, but not the lid at 4.5.
    EXPECT_EQ(tags(physics.OverlapSphere({0, 0.8f, 0}, 1)), (std::vector<std::string>{"Floor", "Fog"}));
    EXPECT_EQ(tags(physics.OverlapSphere({0, 0.8f, 0}, 1, false)), (std::vector<std::string>{"Floor"}));
    // The second argument is half the size: y runs from 2.3 to 4.7 and just catches the fog's top
    // at 2.5 and the lid's underside at 4.5. Taken as a full size, it would reach neither.
    EXPECT_EQ(tags(physics.OverlapBox({0, 3.5f, 0}, {0.5f, 1.2f, 0.5f})), (std::vector<std::string>{"Fog", "Lid"}));
    EXPECT_TRUE(physics.OverlapBox({0, 20, 0}, {1, 1, 1}).empty());

    Steps(1);
    lid->GetComponent<BoxCollider>()->SetEnabled(false);
    // Asked directly after disabling, with no step in between. The ray ends at y = 4, below the
    // lid and above the fog, so it has nothing else to hit.
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 6, hit));
}

TEST_F(PhysicsTest, BoundsFollowScaleRotationAndCenter) {
    GameObject* go = Make("Floor", {1, 2, 3});
    go->transform()->SetLocalScale({2, 1, 1});
    go->transform()->SetEulerAngles({0, 90, 0});
    auto* box = Box(go, {1, 1, 4});
    box->center = {0, 1, 0};
    const Collider::Bounds b = box->bounds();
    EXPECT_NEAR(b.center.y, 3, 1e-5f);
    // The scale applies in local space before the turn: (1, 1, 4) becomes (2, 1, 4), and the yaw
    // of 90 degrees then swaps x and z.
    EXPECT_NEAR(b.size.x, 4, 1e-4f); // the long local Z now lies along world X
    EXPECT_NEAR(b.size.z, 2, 1e-4f);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    const Collider::Bounds cb = capsule->bounds();
    EXPECT_NEAR(cb.size.y, 2, 1e-4f);
    // The radius of 0.5 becomes 1. The height of 2 is unscaled along y, so the capsule is now as
    // wide as it is tall.
    EXPECT_NEAR(cb.size.x, 2, 1e-4f); // radius scaled by the larger cross axis (2)
}

TEST(PhysicsSetup, ServiceAdoptsExistingCollidersAndRegistersFields) {
    World world;
    GameObject* zone = world.CreateGameObject("Zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* log = zone->AddComponent<Recorder>();
    GameObject* enemy = world.CreateGameObject("Enemy");
    enemy->SetTag("Enemy");
    enemy->AddComponent<SphereCollider>();
    enemy->AddComponent<Rigidbody>()->isKinematic = true;
    {
        // Created last, so it has to take in the colliders and bodies that are already there. The
        // inner scope ends its life while the world goes on.
        PhysicsWorld physics(world);
        EXPECT_EQ(world.Service<PhysicsWorld>(), &physics);
        for (int i = 0; i < 3; ++i) world.Frame();
        EXPECT_EQ(log->Count("enter:Enemy"), 1);
        const TypeInfo* capsule = world.registry().Find("CapsuleCollider");
        ASSERT_NE(capsule, nullptr);
        for (const char* field : {"isTrigger", "center", "radius", "height", "direction"})
            EXPECT_NE(capsule->FindField(field), nullptr) << field;
        const TypeInfo* rb = world.registry().Find("Rigidbody");
        ASSERT_NE(rb, nullptr);
        for (const char* field : {"mass", "isKinematic", "useGravity", "drag", "angularDrag", "constraints"})
            EXPECT_NE(rb->FindField(field), nullptr) << field;
        // The base type is registered without a create function: it can be looked up, but not
        // added by name like the concrete colliders.
        EXPECT_EQ(world.registry().Find("Collider")->create, nullptr);
    }
    // The destructor withdraws the service, so a lookup gives null and not a dangling pointer.
    EXPECT_EQ(world.Service<PhysicsWorld>(), nullptr);
    world.DestroyImmediate(enemy); // no service: nothing to tell
    world.Frame();
}

} // namespace
