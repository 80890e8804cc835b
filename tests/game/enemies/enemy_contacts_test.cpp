// Enemy reactions to the tags of the colliders that touch it.
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/game/enemies/contact_scene.h"

using namespace engine;
using namespace Pellara;
using enemy_test::ContactScene;
using nlohmann::json;

namespace {

// Entry 0 holds the fire visuals and entry 1 the ice ones. front() needs a non-empty list; the
// first visual stands for the rest, which are expected to grow together.
Vec3 FirstVisualScale(Enemy* e, size_t entry) { return e->effects[entry].element.front()->localScale(); }

} // namespace

// A fresh scene per tag keeps one reaction from colouring the next. The last three rows are the
// control group: an unknown tag, another enemy's tag and the floor's must leave speed, attack and
// slow state alone.
TEST(EnemyContacts, EachTagHasItsReactionAndOtherTagsNone) {
    struct Case {
        const char* tag;
        bool destroyed;   // one step after the contact, at the end of its frame
        float speedRatio; // agent speed after / before (alive cases)
        bool canAttack;
        bool slowed;
    };
    // The ratios are those of a single contact step. Slower leaves a fifth of the speed, Block
    // leaves none, Ice divides by 1.03 and Fire multiplies by 1.003. Block also counts as slow but
    // does not take away canAttack, while Bump takes canAttack away and leaves the agent's speed
    // as it was.
    const Case cases[] = {
        {"Destroyer", true, 0, false, false}, {"Slower", false, 0.2f, true, true},
        {"Block", false, 0, true, true},      {"Bump", false, 1, false, false},
        {"Ice", false, 1 / 1.03f, true, false}, {"Fire", false, 1.003f, true, false},
        {"Untagged", false, 1, true, false},  {"Enemy", false, 1, true, false},
        {"Floor", false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ContactScene s;
        // Held through a Ref because the Destroyer case ends with the enemy gone: the Ref then
        // tests false, where a raw pointer would dangle.
        Ref<Enemy> e = s.Spawn("Runner");
        const float speed = e->agent()->speed;
        s.HitterOn(c.tag, e.Get());
        s.Steps(1); // the deferred destroy of the step's frame has run by now
        ASSERT_EQ(!e, c.destroyed);
        // The checks below dereference the enemy, so the destroyed case must stop here.
        if (c.destroyed) continue;
        EXPECT_NEAR(e->agent()->speed, speed * c.speedRatio, 1e-4f);
        EXPECT_EQ(e->canAttack(), c.canAttack);
        EXPECT_EQ(e->isSlow(), c.slowed);
    }
}

TEST(EnemyContacts, DeathPuffsAboveTheEnemyUnderTheMapAndClearsItFromTheStep) {
    // With `play` set the enemies come from the map, so the running step lists them. Enemies made
    // by Spawn are placed by hand and would not exercise that list.
    ContactScene s({"Runner", "Spearman"}, true);
    s.player->isInvincible = true; // the spearman may come within reach while it freezes
    ASSERT_EQ(s.step()->enemies.size(), 2u);
    Ref<Enemy> runner = s.step()->enemies[0];
    Ref<Enemy> spearman = s.step()->enemies[1];
    // Copied now because the enemy no longer exists when the puff is measured.
    const Vec3 at = runner->transform()->position();
    s.HitterOn("Destroyer", runner.Get());
    s.Steps(1);
    ASSERT_EQ(s.PuffsUnderMap(), 1);
    Transform* map = s.game->map()->transform();
    for (int i = 0; i < map->childCount(); ++i) {
        if (map->GetChild(i)->gameObject()->name() == "FxPuff") {
            // The puff belongs 2 m above the enemy. The 0.3 m of slack allows for movement between
            // the reading of `at` and the death.
            EXPECT_NEAR(glm::distance(map->GetChild(i)->position(), at + Vec3(0, 2, 0)), 0, 0.3f);
        }
    }
    EXPECT_FALSE(s.Listed(runner.Get()));
    s.world.Frame();
    EXPECT_FALSE(runner);

    // The other one freezes in an ice zone that follows it; frozen, it leaves the step too and the step clears.
    GameObject* ice = s.HitterOn("Ice", spearman.Get());
    // The zone has to be moved every frame, since the spearman would otherwise walk out of its 0.6
    // m radius. The 1 m lift matches the height Hitter uses. The 10 s limit ends the loop if
    // freezing never happens, and the checks below then fail instead of hanging.
    while (spearman->canAttack() && s.now() < 10) {
        ice->transform()->SetPosition(spearman->transform()->position() + Vec3(0, 1, 0));
        s.world.Frame();
    }
    EXPECT_FALSE(s.Listed(spearman.Get()));
    EXPECT_EQ(spearman->transform()->parent(), s.game->trash());
    s.Frames(5);
    // A step counts as done once its enemies have left the list, even though the frozen body still
    // exists under the trash.
    EXPECT_TRUE(s.step()->IsDone());
    EXPECT_EQ(s.game->map()->actualStep(), 1);
}

// Hit 1 takes the shield, hit 2 the helmet and hit 3 the life. Each hitter stays in place for a
// step and a further frame, so a lasting contact must still cost one piece only.
TEST(EnemyContacts, ShieldThenHelmetEachAbsorbOneLethalContact) {
    ContactScene s;
    Ref<Enemy> knight = s.Spawn("Knight");
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        GameObject* hitter = s.HitterOn("Destroyer", knight.Get());
        s.Steps(1);
        s.world.Frame();
        // The old hitter has to go before the next round, so that the new one is the only
        // Destroyer touching the knight.
        s.world.Destroy(hitter);
        s.world.Frame();
        if (hit < 3) {
            ASSERT_TRUE(knight);
            EXPECT_EQ(static_cast<bool>(knight->shield), false);
            EXPECT_EQ(static_cast<bool>(knight->helmet), hit == 1);
            EXPECT_TRUE(knight->canAttack());
        }
    }
    EXPECT_FALSE(knight);
}

// All hitters are placed before the step runs, so their contacts arrive together, before the
// frame's deferred destroys. The enemy therefore has to remember at once that a piece or its life
// is gone; waiting for the object to vanish would count the same loss twice.
TEST(EnemyContacts, TwoLethalContactsInOneStepCostTwoPiecesOrOneLife) {
    ContactScene s;
    Ref<Enemy> knight = s.Spawn("Knight", Vec3(-5, 0, 10));
    Ref<Enemy> runner = s.Spawn("Runner", Vec3(5, 0, 10));
    for (Enemy* e : {knight.Get(), runner.Get()}) {
        s.HitterOn("Destroyer", e);
        s.HitterOn("Destroyer", e);
        // A first Slower is not lethal, so it must cost the knight nothing more than the two
        // Destroyers do.
        s.HitterOn("Slower", e);
    }
    s.Steps(1);
    s.world.Frame();
    ASSERT_TRUE(knight);
    EXPECT_FALSE(knight->shield);
    EXPECT_FALSE(knight->helmet) << "the second contact takes the helmet, not the shield again";
    EXPECT_FALSE(runner);
    EXPECT_EQ(s.PuffsUnderMap(), 3) << "two armour puffs and one death puff";
}

// A dead enemy lives on until the end of the frame and can still be touched in that frame's
// physics step. Five contacts are aimed at that gap, and the hook records what the enemy looks
// like right after the step.
TEST(EnemyContacts, NoReactionOnceDead) {
    ContactScene s;
    Enemy* e = s.Spawn("Runner");
    const float speed = e->agent()->speed;
    Ref<Rigidbody> body = e->_rigidbody;
    // Read after every physics step (this hook comes after the physics world's) while the enemy exists.
    struct Seen {
        float speed;
        bool kinematic;
        Transform* parent;
    };
    std::vector<Seen> seen;
    Ref<Enemy> ref = e;
    const int hook = s.world.AddPhaseHook(FramePhase::FixedStep, [&] {
        if (ref) seen.push_back({ref->agent()->speed, body->isKinematic, ref->transform()->parent()});
    });
    // One tick adds 1/64, about 0.0156, so 0.99 would pass 1 and freeze the enemy if the ice still
    // worked on it.
    e->effects[1].element.front()->SetLocalScale(Vec3(0.99f)); // one ice tick would freeze it
    // This must come before Die(). Were the next frame to run no physics step, the enemy would be
    // destroyed before any hitter met it and the test would prove nothing.
    s.UntilAStepIsNext();
    e->Die(); // no armour: dead now, destroyed at the end of the next frame
    EXPECT_TRUE(e->isDead());
    for (const char* tag : {"Slower", "Block", "Bump", "Ice", "Destroyer"}) s.HitterOn(tag, e);
    s.Steps(1);
    // The hook captures this test's locals by reference, so it is taken out as soon as its
    // readings are complete.
    s.world.RemovePhaseHook(hook);
    // An empty list would mean the enemy was gone before the step, leaving no reading to judge.
    ASSERT_FALSE(seen.empty());
    // Slower, Block and Ice would each have changed the speed.
    EXPECT_EQ(seen.front().speed, speed);
    // A bump or a freeze would have made the body non-kinematic.
    EXPECT_TRUE(seen.front().kinematic);
    EXPECT_EQ(seen.front().parent, nullptr) << "not frozen under the trash";
    // The single puff is that of Die(); the Destroyer contact must not add a second death.
    EXPECT_EQ(s.PuffsUnderMap(), 1);
    s.world.Frame();
    EXPECT_FALSE(ref);
}

// A plain Runner is slowed by the first hit and dies at the second. The Shielded one is slowed,
// then loses its shield, then dies, which makes three. A stunned Runner already counts as slow, so
// its first Slower is lethal.
TEST(EnemyContacts, SecondSlowerIsLethalAndArmourStillAbsorbsIt) {
    struct Case {
        const char* name;
        bool stunnedFirst;
        int slowersToDie;
    };
    for (const Case& c : {Case{"Runner", false, 2}, Case{"Shielded", false, 3}, Case{"Runner", true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.name << (c.stunnedFirst ? " stunned" : ""));
        ContactScene s;
        Ref<Enemy> e = s.Spawn(c.name);
        if (c.stunnedFirst) e->Block();
        const float speed = e->agent()->speed;
        int hits = 0;
        // The limit of 4 lies above the largest expected count of 3, so an enemy that refuses to
        // die ends the loop and fails the checks after it.
        while (e && hits < 4) {
            GameObject* hitter = s.HitterOn("Slower", e.Get());
            s.Steps(1);
            s.world.Frame();
            ++hits;
            if (hits == 1 && e && !c.stunnedFirst) {
                EXPECT_NEAR(e->agent()->speed, speed / 5, 1e-5f);
                // The slow effect is attached as a new child, hence the look at the last one.
                EXPECT_EQ(e->transform()->GetChild(e->transform()->childCount() - 1)->gameObject()->name(),
                          "MagicBall");
            }
            s.world.Destroy(hitter);
            s.world.Frame();
        }
        EXPECT_FALSE(e);
        EXPECT_EQ(hits, c.slowersToDie);
    }
}

TEST(EnemyContacts, StunHoldsThreeSecondsThenRunsAtTwoAndAHalf) {
    ContactScene s;
    Ref<Enemy> slowed = s.Spawn("Runner", Vec3(-5, 0, 10));
    Ref<Enemy> twice = s.Spawn("Runner", Vec3(5, 0, 10));
    // Slowed directly, without a collider, so that the later recovery speed can be told apart from
    // a return to the speed before the stun.
    slowed->Slow();
    // These hitters stay where they are. The one on `slowed` overlaps it for the full 3 s, so a
    // stun may count only once per contact; repeated each step it would be lethal.
    for (Enemy* e : {slowed.Get(), twice.Get()}) s.HitterOn("Block", e);
    s.Steps(1);
    const double stunned = s.now();
    EXPECT_EQ(slowed->agent()->speed, 0.0f);
    EXPECT_EQ(slowed->animator()->speed, 0.0f);
    s.RunUntil(stunned + 1);
    GameObject* again = s.HitterOn("Block", twice.Get());
    s.Steps(1);
    s.world.Frame();
    EXPECT_FALSE(twice) << "a second stun within 3 s is lethal";
    s.world.Destroy(again);
    // The two readings lie 0.1 s either side of the end of the stun, at 2.9 s and 3.1 s.
    s.RunUntil(stunned + Enemy::STUN_DURATION - 0.1);
    EXPECT_EQ(slowed->agent()->speed, 0.0f);
    s.RunUntil(stunned + Enemy::STUN_DURATION + 0.1);
    EXPECT_EQ(slowed->agent()->speed, Enemy::STUN_RECOVERY_SPEED) << "absolute, though it was slowed before";
    EXPECT_EQ(slowed->animator()->speed, Enemy::STUN_RECOVERY_SPEED);
}

TEST(EnemyContacts, BumpKnocksAwayAndKillsLaterWhateverTheArmour) {
    ContactScene s;
    Ref<Enemy> e = s.Spawn("Shielded");
    const Vec3 start = e->transform()->position();
    // Hitter lifts its sphere by 1 m, which the -1 cancels. Standing 0.5 m behind in z, it has to
    // push the enemy towards +z, the direction measured below.
    s.Hitter("Bump", start + Vec3(0, -1, -0.5f)); // level with the enemy's origin, just behind it
    s.Steps(1);
    const double bumped = s.now();
    EXPECT_FALSE(e->canAttack());
    EXPECT_FALSE(e->isActive());
    // The agent must let go of the transform and the body must stop being kinematic, or physics
    // could not carry the enemy away.
    EXPECT_FALSE(e->agent()->enabled());
    EXPECT_FALSE(e->_rigidbody->isKinematic);
    EXPECT_FALSE(e->_rigidbody->useGravity);
    EXPECT_TRUE(e->animator()->enabled());
    s.RunUntil(bumped + 1);
    ASSERT_TRUE(e);
    EXPECT_GT(e->transform()->position().z, start.z + 0.3f) << "pushed away from the hitter";
    s.RunUntil(bumped + Enemy::BUMP_DEATH_DELAY + 0.05);
    EXPECT_FALSE(e) << "the shield no longer protects a bumped enemy";
}

// The shield is still on, yet one Destroyer is enough here: a bump ends the armour's protection.
// One puff shows that no armour piece was lost on the way.
TEST(EnemyContacts, ADestroyerDuringTheBumpKillsAtOnceAndOnlyOnce) {
    ContactScene s;
    Ref<Enemy> e = s.Spawn("Shielded");
    s.Hitter("Bump", e->transform()->position() + Vec3(0, -1, -0.5f));
    s.Steps(1);
    s.Frames(10);
    s.HitterOn("Destroyer", e.Get());
    s.Steps(1);
    s.world.Frame();
    EXPECT_FALSE(e);
    EXPECT_EQ(s.PuffsUnderMap(), 1);
    s.Frames(120); // past the bump's own death time: nothing more happens to the destroyed enemy
}

// Each tick adds 1/64 to the ice visuals: 40 ticks give 0.625, 23 more give 63/64, and the 64th
// reaches 1 and freezes the enemy.
TEST(EnemyContacts, IceFreezesOnTheSixtyFourthTickAndKeepsItsGrowthBetweenZones) {
    ContactScene s;
    Enemy* e = s.Spawn("Runner");
    const float speed = e->agent()->speed;
    // A wide zone: each tick also pushes the enemy away from the character.
    GameObject* zone = s.Hitter("Ice", e->transform()->position(), 10);
    s.Steps(40);
    EXPECT_FLOAT_EQ(FirstVisualScale(e, 1).x, 0.625f);
    for (const auto& visual : e->effects[1].element) EXPECT_EQ(visual->localScale(), Vec3(0.625f));
    EXPECT_EQ(FirstVisualScale(e, 0), Vec3(0)) << "fire visuals untouched";
    EXPECT_NEAR(e->agent()->speed, speed / std::pow(1.03f, 40.0f), 1e-3f);
    // About 50 m away, well beyond the radius, so the next five steps must add no growth.
    zone->transform()->SetPosition(Vec3(0, 1, 60));
    s.Steps(5);
    EXPECT_FLOAT_EQ(FirstVisualScale(e, 1).x, 0.625f) << "no growth outside the zone";
    // Centred on where the enemy is now, since the ticks have pushed it from its starting place.
    zone->transform()->SetPosition(e->transform()->position() + Vec3(0, 1, 0));
    s.Steps(23);
    EXPECT_TRUE(e->canAttack());
    EXPECT_EQ(e->transform()->parent(), nullptr);
    s.Steps(1);
    EXPECT_FALSE(e->canAttack());
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(e->transform()->parent(), s.game->trash());
    // Freezing hands the enemy from agent and animator to physics: the body falls under gravity
    // and, without constraints, may topple.
    EXPECT_FALSE(e->agent()->enabled());
    EXPECT_FALSE(e->animator()->enabled());
    EXPECT_FALSE(e->_rigidbody->isKinematic);
    EXPECT_TRUE(e->_rigidbody->useGravity);
    EXPECT_EQ(e->_rigidbody->constraints, RigidbodyConstraints::None);
    EXPECT_EQ(e->GetComponent<CapsuleCollider>()->radius, 0.25f);
    EXPECT_EQ(FirstVisualScale(e, 1), Vec3(1));
    // The body stays in the world as debris; still in the zone it is frozen again each tick, harmlessly.
    Ref<Enemy> body = e;
    s.Frames(60);
    EXPECT_TRUE(body);
    EXPECT_EQ(body->transform()->parent(), s.game->trash());
}

// Fire works like ice on the other visuals, but it speeds the enemy up and needs more ticks: after
// 80 the scale is still below 1, and the next one completes it.
TEST(EnemyContacts, FireBurnsOnTheEightyFirstTickAndBlackensTheBody) {
    ContactScene s;
    Enemy* e = s.Spawn("Runner");
    e->agent()->speed = 3;
    s.HitterOn("Fire", e);
    s.Steps(80);
    EXPECT_TRUE(e->canAttack());
    EXPECT_LT(FirstVisualScale(e, 0).x, 1.0f);
    s.Steps(1);
    EXPECT_FALSE(e->canAttack());
    EXPECT_EQ(e->transform()->parent(), s.game->trash());
    // The tick that burns the enemy also raises its speed, hence the exponent of 81 and not 80.
    EXPECT_NEAR(e->agent()->speed, 3 * std::pow(1.003f, 81.0f), 1e-3f); // about 3.8
    EXPECT_EQ(FirstVisualScale(e, 1), Vec3(0)) << "ice visuals untouched";
    // The body darkens over time after the burn, so the colour is read only after 0.6 s.
    s.RunUntil(s.now() + 0.6);
    Renderer* r = e->transform()->Find("Body/Torso/Chest")->gameObject()->GetComponent<Renderer>();
    ASSERT_TRUE(r);
    const Color c = r->material()->color;
    EXPECT_NEAR(c.r + c.g + c.b, 0, 1e-4f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST(EnemyContacts, KrakenGripIgnoresDestroyersUntilTheArmReleasesIt) {
    ContactScene s;
    Ref<Enemy> knight = s.Spawn("Knight");
    knight->Activate();
    knight->KrakenTrap();
    EXPECT_TRUE(knight->isHeldByKraken());
    EXPECT_TRUE(knight->krakenTrap->activeSelf());
    EXPECT_FALSE(knight->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(knight->canAttack());
    EXPECT_EQ(knight->agent()->speed, 0.0f);
    // The arm turns "Destroyer" as it catches; that contact may still reach the prisoner in the same step.
    knight->GetComponent<Collider>()->SetEnabled(true);
    s.HitterOn("Destroyer", knight.Get());
    s.Steps(2);
    s.world.Frame();
    ASSERT_TRUE(knight);
    EXPECT_TRUE(knight->shield) << "the grip is no lethal hit";
    // Shield and helmet are both still on, yet one Die() is enough after the grip. For a free
    // knight the same call would cost only the shield.
    knight->Die(); // the release: no armour protection left
    s.world.Frame();
    EXPECT_FALSE(knight);
}

TEST(EnemyContacts, AttackedDisablesAndDiesAfterItsTimer) {
    ContactScene s;
    Ref<Enemy> grabbed = s.Spawn("Shielded", Vec3(-5, 0, 10));
    Ref<Enemy> lifted = s.Spawn("Runner", Vec3(5, 0, 10));
    grabbed->Activate();
    grabbed->Attacked(1.5f);
    // A negative time sets no death timer: this enemy stays disabled but is still there 5 s later.
    lifted->Attacked(-1);
    const double at = s.now();
    for (Enemy* e : {grabbed.Get(), lifted.Get()}) {
        EXPECT_FALSE(e->canAttack());
        EXPECT_FALSE(e->isActive());
        EXPECT_FALSE(e->agent()->enabled());
        EXPECT_TRUE(e->_rigidbody->isKinematic);
    }
    s.RunUntil(at + 1.4);
    EXPECT_TRUE(grabbed);
    s.RunUntil(at + 1.6);
    EXPECT_FALSE(grabbed) << "its shield does not save it";
    s.RunUntil(at + 5);
    EXPECT_TRUE(lifted);
}

TEST(EnemyContacts, DeathShakesTheCameraHardAndAHelmetLossLightly) {
    ContactScene s;
    // The camera hangs under the scene's camera rig and rests at local zero, so the length of its
    // local position is the shake itself.
    s.cam->plCamera = s.world.CreateGameObject("Camera", s.cam->transform())->AddComponent<Camera>();
    Transform* camera = s.cam->plCamera->transform();
    // The largest camera offset over the 0.5 s after `hit`.
    auto shakeAfter = [&](const std::function<void()>& hit) {
        hit();
        float most = 0;
        const double end = s.now() + 0.5;
        while (s.now() < end) {
            s.world.Frame();
            most = std::max(most, glm::length(camera->localPosition()));
        }
        return most;
    };
    Enemy* knight = s.Spawn("Knight");
    EXPECT_EQ(shakeAfter([&] { knight->Die(); }), 0.0f) << "a shield goes without a shake";
    const float helmet = shakeAfter([&] { knight->Die(); });
    EXPECT_GT(helmet, 0.0f);
    EXPECT_LE(helmet, 0.05f + 1e-4f);
    // The third Die() meets no armour. A helmet's shake stays within 0.05, so an offset above 0.1
    // must come from the death.
    EXPECT_GT(shakeAfter([&] { knight->Die(); }), 0.1f);
}

TEST(EnemyDodge, AgentSpecialMovesDodgesSidewaysWhileARunnerRunsStraight) {
    ContactScene s;
    s.player->isInvincible = true;
    // The dodger is the runner template with the dodging enemy in place of the plain one.
    json dodger = s.assets->Load<Prefab>("Prefabs/Enemies/Runner")->root();
    for (json& component : dodger["components"])
        if (component["type"] == "Enemy") component["type"] = "AgentSpecialMoves";
    Prefab dodgerPrefab;
    dodgerPrefab.SetRoot(dodger);
    std::vector<Enemy*> dodgers;
    // Four dodgers share one maximum, so it is enough that one of them swerves widely within the
    // 60 frames.
    for (int i = 0; i < 4; ++i) {
        InstantiateOptions opt;
        opt.hasPose = true;
        opt.position = Vec3(-12.0f + 8.0f * static_cast<float>(i), 0, 16);
        Enemy* e = Instantiate(s.world, dodgerPrefab, opt)->GetComponent<Enemy>();
        ASSERT_TRUE(dynamic_cast<AgentSpecialMoves*>(e));
        dodgers.push_back(e);
    }
    Enemy* runner = s.Spawn("Runner", Vec3(0, 0, 16));
    for (Enemy* e : dodgers) e->Activate();
    runner->Activate();
    // Distance on the ground from the straight line between `start` and the character at the origin.
    auto offLine = [](const Vec3& start, const Vec3& p) {
        const glm::vec2 u = glm::normalize(glm::vec2(-start.x, -start.z));
        const glm::vec2 d(p.x - start.x, p.z - start.z);
        return std::abs(d.x * u.y - d.y * u.x);
    };
    std::vector<Vec3> starts;
    for (Enemy* e : dodgers) starts.push_back(e->transform()->position());
    float widest = 0;
    float runnerWidest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        s.world.Frame();
        for (size_t i = 0; i < dodgers.size(); ++i)
            widest = std::max(widest, offLine(starts[i], dodgers[i]->transform()->position()));
        // The runner starts at x = 0 and heads for the origin, so its distance from the line is
        // simply |x|.
        runnerWidest = std::max(runnerWidest, std::abs(runner->transform()->position().x));
    }
    EXPECT_GT(widest, 1.5f);
    EXPECT_LT(runnerWidest, 0.5f) << "only the crowd's avoidance moves it aside";
}
