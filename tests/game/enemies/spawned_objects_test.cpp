// What the powers put into the world: thrown balls, crawling zombie hands and effect zones.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/enemies/projectile.h"
#include "game/enemies/special_effect.h"
#include "game/enemies/zombie_hand.h"
#include "tests/game/enemies/contact_scene.h"

using namespace engine;
using namespace Pellara;
using enemy_test::ContactScene;

namespace {

// A template of Prefabs/Fx at `at`, under the trash holder as the powers spawn it.
GameObject* SpawnFx(ContactScene& s, const std::string& name, Vec3 at) {
    // A name without a template gives nullptr, so a caller can stop at its own ASSERT_TRUE. The
    // object comes back before any frame has run, which leaves time to set fields such as
    // passThrough or throwTime.
    auto prefab = s.assets->Load<Prefab>("Prefabs/Fx/" + name);
    if (!prefab) return nullptr;
    InstantiateOptions opt;
    opt.parent = s.game->trash();
    opt.hasPose = true;
    opt.position = at;
    return Instantiate(s.world, *prefab, opt);
}

// The map copy stays hidden in a scene that has not played; thrown balls fly under it, so it is shown.
void WithMapShown(ContactScene& s) {
    s.game->map()->gameObject()->SetActive(true);
}

int ChildrenNamed(Transform* parent, const std::string& name) {
    int n = 0;
    for (Transform* child : parent->children())
        if (child->gameObject()->name() == name) ++n;
    return n;
}

// Runs frames until `done` holds or the game clock passes `limit` seconds; returns whether it held.
template <class F> bool RunUntil(ContactScene& s, double limit, F done) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame. `limit` is a point on the game clock, not a duration: a caller who wants a
    // span has to add s.now().
    while (!done()) {
        if (s.now() > limit) return false;
        s.world.Frame();
    }
    return true;
}

} // namespace

// The parent tells the ball's state: the trash holder while held, the map once thrown. The second
// Runner stands 4 units behind the first and must survive, which shows that the ball ends at its
// first hit.
TEST(Projectile, HeldItCreepsAheadThenFliesUnderTheMapAndExplodesOnTheFirstEnemy) {
    ContactScene s;
    WithMapShown(s);
    s.player->SetPlayerSpeed(1.25f);
    Ref<Enemy> first = s.Spawn("Runner", Vec3(0, 0, 12));
    Ref<Enemy> second = s.Spawn("Runner", Vec3(0, 0, 16));
    const Vec3 facing = s.character->transform()->forward();
    Ref<GameObject> ball = SpawnFx(s, "Fireball", s.character->transform()->position() + Vec3(0, 1, 1));
    ASSERT_TRUE(ball);
    s.world.Frame();
    const Vec3 before = ball->transform()->position();
    s.world.Frame();
    // 1.875 x the fixed step per frame, whether or not a physics step ran in the frame.
    EXPECT_NEAR(glm::distance(ball->transform()->position(), before + facing * (1.875f * 0.02f)), 0, 1e-4f);
    EXPECT_EQ(ball->transform()->parent(), s.game->trash());

    const double thrown = s.now() + 1.5;
    ASSERT_TRUE(RunUntil(s, thrown + 0.1, [&] { return ball->GetComponent<Projectile>()->isThrown(); }));
    EXPECT_EQ(ball->transform()->parent(), s.game->map()->transform());
    // The Ref turns false once its object is destroyed, so this waits for the explosion. The extra
    // frame after it lets the enemy's removal take place as well.
    ASSERT_TRUE(RunUntil(s, 6, [&] { return !ball; }));
    s.world.Frame();
    EXPECT_FALSE(first); // the fireball's "Destroyer" tag reached it
    EXPECT_TRUE(second);
    EXPECT_EQ(ChildrenNamed(s.game->map()->transform(), "FireballImpact"), 1);
}

// The six seconds run from the spawn, time in the hand included, as `start` is read before the
// first frame. The checks bracket the end: present at 5.9 s, shrinking at 6.1 s, gone at 6.4 s
// without an impact.
TEST(Projectile, PassingThroughItSlowsEveryEnemyOnItsWayAndFizzlesAfterSixSeconds) {
    ContactScene s;
    WithMapShown(s);
    Ref<Enemy> first = s.Spawn("Runner", Vec3(0, 0, 8));
    Ref<Enemy> second = s.Spawn("Runner", Vec3(0, 0, 14));
    Ref<GameObject> ball = SpawnFx(s, "WitchBall", s.character->transform()->position() + Vec3(0, 1, 1));
    ASSERT_TRUE(ball);
    ball->GetComponent<Projectile>()->passThrough = true;
    const double start = s.now();
    s.RunUntil(start + 5.9);
    ASSERT_TRUE(ball);
    EXPECT_TRUE(first->isSlow());
    EXPECT_TRUE(second->isSlow());
    s.RunUntil(start + 6.1);
    ASSERT_TRUE(ball);
    EXPECT_LT(ball->transform()->localScale().x, 1.0f); // shrinking
    s.RunUntil(start + 6.4);
    EXPECT_FALSE(ball);
    EXPECT_EQ(ChildrenNamed(s.game->map()->transform(), "MagicImpact"), 0);
}

TEST(Projectile, OnlyAControlableOneTurnsWithThePlayerAfterTheThrow) {
    for (bool controlable : {false, true}) {
        SCOPED_TRACE(controlable);
        ContactScene s;
        WithMapShown(s);
        Ref<GameObject> ball = SpawnFx(s, "Fireball", Vec3(0, 1, 1));
        ASSERT_TRUE(ball);
        auto* projectile = ball->GetComponent<Projectile>();
        projectile->controlable = controlable;
        projectile->throwTime = 0.1f;
        s.character->transform()->SetEulerAngles(Vec3(0));
        ASSERT_TRUE(RunUntil(s, 1, [&] { return projectile->isThrown(); }));
        s.character->transform()->SetEulerAngles(Vec3(0, 90, 0)); // aims right
        const Vec3 before = ball->transform()->position();
        s.Frames(10);
        const Vec3 moved = ball->transform()->position() - before;
        // Ten frames of 20 x 0.02 = 0.4 units make 4 units: along x for the controlable ball,
        // which follows the turn, and along z for the other, which keeps the direction of the
        // throw.
        const Vec3 expected = (controlable ? Vec3(1, 0, 0) : Vec3(0, 0, 1)) * (20 * 0.02f * 10);
        EXPECT_NEAR(glm::distance(moved, expected), 0, 1e-3f);
    }
}

TEST(ZombieHand, CrawlsToAnEnemyAndStranglesItOnItsNeck) {
    ContactScene s({"Runner"}, true);
    s.player->isInvincible = true;
    Ref<GameObject> hand = SpawnFx(s, "ZombieHand", s.player->transform()->position() + Vec3(0, 1, 1));
    ASSERT_TRUE(hand);
    auto* zombie = hand->GetComponent<ZombieHand>();
    zombie->Launch(glm::normalize(Vec3(0, 1, 1)));
    // No frame runs between the launch and this read, so Launch itself has to choose the target.
    Ref<Enemy> target = zombie->target();
    ASSERT_TRUE(target);
    // The enemy losing its attack marks the leap, and the later times count from here: on the neck
    // by 0.3 s, enemy alive at 1.45 s, enemy and hand both gone by 1.6 s.
    ASSERT_TRUE(RunUntil(s, 8, [&] { return !target->canAttack(); }));
    EXPECT_FALSE(hand->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(hand->GetComponent<Collider>()->enabled());
    const double leap = s.now();
    s.RunUntil(leap + 0.3);
    EXPECT_EQ(hand->transform()->parent(), target->neckSpot.Get());
    EXPECT_NEAR(glm::length(hand->transform()->localPosition()), 0, 1e-4f);
    s.RunUntil(leap + 1.45);
    EXPECT_TRUE(target);
    s.RunUntil(leap + 1.6);
    EXPECT_FALSE(target);
    EXPECT_FALSE(hand);
}

TEST(ZombieHand, WithNoEnemyLeftItLandsAndDestroysItselfOnTheNavmesh) {
    ContactScene s; // a floor with a navmesh, no enemy on the running step
    Ref<GameObject> hand = SpawnFx(s, "ZombieHand", Vec3(0, 1, 2));
    ASSERT_TRUE(hand);
    hand->GetComponent<ZombieHand>()->Launch(Vec3(0, 0, 1));
    // It lands and binds to the navmesh within one frame, which is also the frame it goes: seen last on the floor.
    Vec3 last(0);
    // The position is saved before each frame because a destroyed hand can no longer be asked for
    // it. Reaching 5 s with the hand still there also ends the loop, and the check below then
    // fails.
    while (hand && s.now() < 5) {
        last = hand->transform()->position();
        s.world.Frame();
    }
    EXPECT_FALSE(hand);
    EXPECT_LT(last.y, 0.3f);
    EXPECT_GT(last.z, 2.5f);
}

TEST(ZombieHand, ATargetKilledOnTheWayIsReplacedByAnotherEnemy) {
    ContactScene s({"Runner", "Runner"}, true);
    s.player->isInvincible = true;
    Ref<GameObject> hand = SpawnFx(s, "ZombieHand", s.player->transform()->position() + Vec3(0, 1, 1));
    auto* zombie = hand->GetComponent<ZombieHand>();
    zombie->Launch(glm::normalize(Vec3(0, 1, 1)));
    Ref<Enemy> killed = zombie->target();
    ASSERT_TRUE(killed);
    killed->Die(); // another power's kill while the hand is in the air
    // The hand may have no target for a while. Without the first half of the condition the wait
    // could end in that gap, and `other` would be empty.
    ASSERT_TRUE(RunUntil(s, 8, [&] { return zombie->target() && zombie->target() != killed.Get(); }));
    Ref<Enemy> other = zombie->target();
    ASSERT_TRUE(RunUntil(s, 8, [&] { return !other->canAttack(); }));
    EXPECT_FALSE(killed);
}

// Zone hands back the component so that a test can still change indexEffect before the physics
// step that makes the contact.
struct LiftScene : ContactScene {
    LiftScene() { resources->templates.push_back({"GhostPuff", assets->Load<Prefab>("Prefabs/Fx/GhostPuff")}); }
    SpecialEffect* Zone(Vec3 at, float radius = 2) {
        GameObject* zone = Hitter("SpecialEffect", at, radius);
        return zone->AddComponent<SpecialEffect>();
    }
};

TEST(SpecialEffect, LiftsEveryEnemyInItsZoneAndTheyVanishInAGhostPuffShieldOrNot) {
    LiftScene s;
    Ref<Enemy> shielded = s.Spawn("Shielded", Vec3(0, 0, 10));
    Ref<Enemy> runner = s.Spawn("Runner", Vec3(1, 0, 10));
    ASSERT_TRUE(shielded->shield);
    // The centre is half a unit from each enemy, inside the default radius of 2, so one physics
    // step must catch both.
    s.Zone(Vec3(0.5f, 0, 10));
    s.Steps(1);
    EXPECT_FALSE(shielded->canAttack());
    EXPECT_FALSE(runner->canAttack());
    const double start = s.now();
    s.RunUntil(start + 0.75);
    EXPECT_GT(runner->transform()->position().y, 0.5f);
    EXPECT_LT(runner->transform()->position().y, 3.0f);
    s.RunUntil(start + 1.6);
    EXPECT_FALSE(shielded);
    EXPECT_FALSE(runner);
    Transform* map = s.game->map()->transform();
    EXPECT_EQ(ChildrenNamed(map, "GhostPuff"), 2);
    EXPECT_EQ(ChildrenNamed(map, "FxPuff"), 0);
}

TEST(SpecialEffect, AnEnemyGoneMidLiftLeavesNoPuffAndAnUnknownEffectDoesNothing) {
    LiftScene s;
    Ref<Enemy> lifted = s.Spawn("Runner", Vec3(0, 0, 10));
    s.Zone(Vec3(0, 0, 10));
    s.Steps(1);
    ASSERT_FALSE(lifted->canAttack());
    s.Frames(10);
    s.world.DestroyImmediate(lifted->gameObject());
    // Two seconds go past the 1.6 s by which the test above sees a lift finished, so a puff still
    // pending would have shown up.
    s.RunUntil(s.now() + 2);
    EXPECT_EQ(ChildrenNamed(s.game->map()->transform(), "GhostPuff"), 0);

    Ref<Enemy> untouched = s.Spawn("Runner", Vec3(0, 0, 20));
    // This spot is 10 units from the first zone, whose radius is 2, so only the new zone can touch
    // the enemy.
    s.Zone(Vec3(0, 0, 20))->indexEffect = 1;
    s.Steps(1);
    EXPECT_TRUE(untouched->canAttack());
    EXPECT_TRUE(s.sink.Contains("no effect at index 1"));
}
