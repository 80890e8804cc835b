// The spawning powers on the shipped arm, hand and effect templates: what each press and each clip event puts
// into the world, the edge cases of each power, and each contact tag's reaction reached from a spawned template.
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/enemies/enemy.h"
#include "game/enemies/projectile.h"
#include "game/enemies/zombie_hand.h"
#include "game/powers/power_demon.h"
#include "game/powers/power_ghost.h"
#include "game/powers/power_gold.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_robot.h"
#include "game/powers/power_satan.h"
#include "game/powers/power_werewolf.h"
#include "game/powers/power_witch.h"
#include "game/powers/power_wizard.h"
#include "game/powers/power_yeti.h"
#include "game/powers/power_zombie.h"
#include "game/ui/menu_lab.h"
#include "tests/game/powers/power_scene.h"

namespace {

using namespace engine;
using namespace Pellara;
using namespace power_test;

// The enemy is on the running step, where the powers look for targets.
Enemy* OnStep(PowerScene& s, Enemy* e) {
    // Returning the enemy lets a test spawn it, list it and keep it in a Ref in one expression.
    s.step()->enemies.emplace_back(e);
    return e;
}

// Measures the one rotation that leads from a to b, in degrees. Euler angles are a poor
// comparison, since different triples can describe the same orientation.
float AngleBetween(const Quat& a, const Quat& b) { return glm::degrees(glm::angle(glm::inverse(a) * b)); }

TEST(Demon, ThePressConjuresAFireballInTheHandThatFliesAndKillsTheFirstEnemy) {
    PowerScene s;
    // Thrown projectiles fly under the map, so it is switched on before the press.
    s.game->map()->gameObject()->SetActive(true);
    PowerDemon* demon = s.Show<PowerDemon>(DEMON);
    ASSERT_TRUE(demon);
    Ref<Enemy> near = s.Spawn("Runner", Vec3(0, 0, 12));
    Ref<Enemy> far = s.Spawn("Runner", Vec3(0, 0, 18));
    demon->Action(true);
    // No frame has run since the press, so the ball is still in the hand: a child of the spawn
    // point, with no offset and no scaling of its own. It is thrown later.
    Projectile* ball = demon->actualProjectile();
    ASSERT_TRUE(ball) << "conjured at once, without a clip event";
    EXPECT_EQ(ball->transform()->parent(), demon->fireballPos.Get());
    EXPECT_EQ(ball->transform()->localPosition(), Vec3(0));
    EXPECT_EQ(ball->transform()->localScale(), Vec3(1));
    EXPECT_EQ(ball->gameObject()->tag(), "Destroyer");
    ASSERT_TRUE(s.Within(6, [&] { return !near; }));
    EXPECT_TRUE(far) << "the ball ends at the first enemy";
}

TEST(Witch, TheBallSlowsTheEnemyItMeetsAndASecondBallKillsIt) {
    PowerScene s;
    s.game->map()->gameObject()->SetActive(true);
    PowerWitch* witch = s.Show<PowerWitch>(WITCH);
    ASSERT_TRUE(witch);
    Ref<Enemy> enemy = s.Spawn("Runner", Vec3(0, 0, 12));
    // The slowing changes the agent's speed in place, so the full speed has to be read before the
    // hit. An enemy with a speed of 5 would go on at 1.
    const float speed = enemy->agent()->speed;
    witch->Action(true);
    ASSERT_TRUE(witch->actualProjectile());
    EXPECT_EQ(witch->actualProjectile()->transform()->parent(), witch->magicBallPos.Get());
    ASSERT_TRUE(s.Within(6, [&] { return enemy->isSlow(); }));
    EXPECT_FLOAT_EQ(enemy->agent()->speed, speed / 5);
    // The pause matches the three seconds for which a press hides its button. The enemy has to be
    // slowed still when the second ball arrives, since that is what makes the hit lethal.
    s.Seconds(3);
    witch->Action(true);
    EXPECT_TRUE(s.Within(6, [&] { return !enemy; })) << "\"Slower\" on a slowed enemy is lethal";
}

TEST(Wizard, TheClipThrowsThreeTiltedSlashesThatCutThroughEveryEnemyInLine) {
    PowerScene s;
    s.game->map()->gameObject()->SetActive(true);
    PowerWizard* wizard = s.Show<PowerWizard>(WIZARD);
    ASSERT_TRUE(wizard);
    ASSERT_GE(wizard->arm.size(), 2u);
    EXPECT_FALSE(wizard->arm[0]->enabled()) << "the sleeve replaces the arm's own meshes";
    EXPECT_FALSE(wizard->arm[1]->enabled());
    Ref<Enemy> first = s.Spawn("Runner", Vec3(0, 0, 10));
    Ref<Enemy> second = s.Spawn("Runner", Vec3(0, 0, 14));
    wizard->Action(true);
    // The three slashes must exist in the same frame, so the first may not be gone when the last
    // is thrown. Spawned searches both the trash and the map, so it does not matter which of them
    // holds a slash.
    ASSERT_TRUE(s.Within(1.2, [&] { return s.Spawned("WizardSlash").size() == 3; }));
    std::vector<float> tilts;
    for (GameObject* slash : s.Spawned("WizardSlash")) {
        const Vec3 e = slash->transform()->eulerAngles();
        EXPECT_NEAR(e.y, 90, 0.01f);
        // Angles may come back in the range 0 to 360, where a tilt of -30 reads as 330; 330 - 360
        // gives -30 again.
        tilts.push_back(e.x > 180 ? e.x - 360 : e.x);
    }
    // Slashes are found in the order of their parents' children, which need not be the order of
    // their tilts.
    std::sort(tilts.begin(), tilts.end());
    EXPECT_NEAR(tilts[0], -30, 0.01f);
    EXPECT_NEAR(tilts[1], 0, 0.01f);
    EXPECT_NEAR(tilts[2], 30, 0.01f);
    // Both enemies have to die, as a slash is not used up by its first hit the way the fireball
    // is.
    EXPECT_TRUE(s.Within(3, [&] { return !first && !second; }));

    s.arm->Reset();
    s.world.Frame();
    EXPECT_TRUE(wizard->arm[0]->enabled()) << "hidden, the wizard gives the arm back its meshes";
    EXPECT_TRUE(wizard->arm[1]->enabled());
}

TEST(Wizard, OnAMirroredArmTheClipAngleIsNegated) {
    PowerScene s;
    PowerWizard* wizard = s.Show<PowerWizard>(WIZARD, s.armL);
    ASSERT_TRUE(wizard);
    // MakeArm builds both arms from one template and mirrors neither, so the test sets the
    // negative x scale itself.
    wizard->transform()->SetLocalScale(Vec3(-1, 1, 1)); // as the shipped left arm carries it
    // The clip's event is called directly, so no frame runs and the slash keeps the rotation it
    // was spawned with. The 30 becomes -30, while the yaw of 90 is the same as on an unmirrored
    // arm.
    wizard->AnimSlash(30);
    const std::vector<GameObject*> slashes = s.InTrash("WizardSlash");
    ASSERT_EQ(slashes.size(), 1u);
    EXPECT_LT(AngleBetween(slashes[0]->transform()->rotation(), EulerToQuat(Vec3(-30, 90, 0))), 0.01f);
}

TEST(Gold, TheSnapThrowsOneBurstAtTheSpotAndTwoWithinACubeOfHalfSizeOne) {
    PowerScene s;
    PowerGold* gold = s.Show<PowerGold>(GOLD);
    ASSERT_TRUE(gold);
    const Vec3 at = gold->fireballPos->position();
    // Two of the bursts land off the spot, so twenty snaps try the limit on many offsets.
    for (int snap = 0; snap < 20; ++snap) {
        // No frame runs inside the loop, so earlier bursts stay where they are and new children
        // are added at the end. Those from index `before` onwards are therefore this snap's own.
        const int before = s.game->trash()->childCount();
        gold->AnimSnap();
        std::vector<Transform*> bursts;
        for (int i = before; i < s.game->trash()->childCount(); ++i) bursts.push_back(s.game->trash()->GetChild(i));
        ASSERT_EQ(bursts.size(), 3u);
        EXPECT_EQ(bursts[0]->position(), at) << "the first burst is exactly at the spawn point";
        for (Transform* burst : bursts) {
            EXPECT_EQ(burst->gameObject()->name(), "GoldBurst");
            EXPECT_LT(AngleBetween(burst->rotation(), gold->fireballPos->rotation()), 0.01f);
            const Vec3 d = glm::abs(burst->position() - at);
            // The largest offset on one axis tests for a cube, not a ball: with a range of 1, an
            // offset of (0.9, 0.9, 0.9) passes although its length is about 1.56. The small
            // addition absorbs float rounding.
            EXPECT_LE(std::max({d.x, d.y, d.z}), PowerGold::RANGE + 1e-5f);
        }
    }
}

TEST(Gold, ABurstStunsTheEnemyItMeets) {
    PowerScene s;
    s.game->map()->gameObject()->SetActive(true);
    PowerGold* gold = s.Show<PowerGold>(GOLD);
    ASSERT_TRUE(gold);
    Ref<Enemy> enemy = s.Spawn("Shielded", Vec3(0, 0, 10));
    // An enemy that stood still from the start could not show that the stun stops it.
    ASSERT_GT(enemy->agent()->speed, 0);
    gold->Action(true);
    // A dead enemy ends the wait too, because isSlow cannot be asked of it; the next line then
    // tells the two outcomes apart.
    ASSERT_TRUE(s.Within(3, [&] { return !enemy || enemy->isSlow(); }));
    ASSERT_TRUE(enemy) << "\"Block\" stuns; a second stun kills, and two bursts may hit it";
    EXPECT_FALSE(s.InTrash("GoldBurst").empty() && enemy->agent()->speed > 0) << "the stun stops the enemy";
}

TEST(Robot, PunchesWithinSeventeenUnitsShootsBeyondAndAlwaysPunchesFirst) {
    struct Case {
        float distance;
        bool afterFirstPunch;
        float index;
    };
    // Index 9 is the punch and 8 the shot. At 16.9 the robot punches, and at exactly 17.0 it
    // already shoots, so the range excludes its limit. The third case has the same 17.0 but no
    // earlier attack, and punches: the first punch outranks the distance.
    for (const Case& c : {Case{16.9f, true, 9}, Case{17.0f, true, 8}, Case{17.0f, false, 9}, Case{30, true, 8}}) {
        SCOPED_TRACE(c.distance);
        PowerScene s;
        PowerRobot* robot = s.Show<PowerRobot>(ROBOT);
        ASSERT_TRUE(robot);
        if (c.afterFirstPunch) {
            robot->Action(true);
            EXPECT_TRUE(robot->firstPunch());
            s.Seconds(0.6); // the punch clip ends: the hand is back at rest
        }
        // The enemy, held in place, exactly `distance` ahead of the hand (nudged past float rounding).
        Enemy* enemy = OnStep(s, s.Spawn("Runner"));
        // An active agent could move the enemy off the exact spot it is given below.
        enemy->agent()->SetEnabled(false);
        const Vec3 hand = robot->transform()->position();
        float z = hand.z + c.distance;
        enemy->transform()->SetPosition(Vec3(hand.x, hand.y, z));
        s.world.Frame();
        // Adding the distance to hand.z rounds, so the robot may measure slightly less than 17.0,
        // which would count as within reach and turn the expected shot into a punch. Each pass
        // moves z by the smallest step a float allows and runs a frame so that the robot measures
        // again.
        while (robot->distance() < c.distance) {
            z = std::nextafter(z, 1e6f);
            enemy->transform()->SetPosition(Vec3(hand.x, hand.y, z));
            s.world.Frame();
        }
        EXPECT_NEAR(robot->distance(), c.distance, 1e-5f);
        // Read before the press, because the light has to announce the attack that Action is about
        // to choose.
        EXPECT_EQ(robot->showsPunch(), c.index == 9) << "the light tells the next attack";
        robot->Action(true);
        EXPECT_EQ(s.arm->animator->GetFloat("MutationIndex"), c.index);
    }
}

TEST(Robot, WithNoEnemyLeftItShowsTheIdleLookAndShoots) {
    PowerScene s;
    PowerRobot* robot = s.Show<PowerRobot>(ROBOT);
    ASSERT_TRUE(robot);
    Renderer* fist = robot->renderer.Get();
    // The lit material is kept before the first frame, as the robot replaces what is in this slot
    // later on.
    const std::shared_ptr<Material> lit = fist->sharedMaterials[1];
    s.world.Frame();
    EXPECT_EQ(fist->sharedMaterials[1], lit) << "before the first punch the look is the punch's";
    robot->Action(true);
    s.world.Frame();
    // Without an enemy the distance reads as the punch range itself. The range excludes its limit,
    // so this counts as out of reach: the robot shows the idle look and shoots.
    EXPECT_FLOAT_EQ(robot->distance(), PowerRobot::PUNCH_RANGE);
    EXPECT_EQ(fist->sharedMaterials[1], robot->material);
    EXPECT_EQ(fist->sharedMaterials[0], robot->renderer->sharedMaterials[0]);
    robot->Action(true);
    EXPECT_EQ(s.arm->animator->GetFloat("MutationIndex"), 8);

    // The same robot object is hidden and shown again, so the first punch must come back through
    // the hiding or showing and not through a new object.
    s.arm->Reset();
    s.Show<PowerRobot>(ROBOT);
    robot->Action(true);
    EXPECT_EQ(s.arm->animator->GetFloat("MutationIndex"), 9) << "shown again, the robot punches first";
}

TEST(Robot, ThePunchKnocksANearEnemyAwayAndTheShotKillsAFarOne) {
    PowerScene s;
    s.game->map()->gameObject()->SetActive(true);
    PowerRobot* robot = s.Show<PowerRobot>(ROBOT);
    ASSERT_TRUE(robot);
    Ref<Enemy> near = OnStep(s, s.Spawn("Runner", Vec3(0, 0, 8)));
    robot->Action(true);
    ASSERT_TRUE(s.Within(0.5, [&] { return !s.InTrash("RobotPunch").empty(); }));
    // The Ref is tested before canAttack is called, since the enemy may already be dead; that
    // counts as knocked away too.
    ASSERT_TRUE(s.Within(0.3, [&] { return !near || !near->canAttack(); })) << "\"Bump\" knocks it away";
    EXPECT_TRUE(s.Within(2, [&] { return !near; })) << "a bumped enemy dies 1.5 s later";

    Ref<Enemy> far = OnStep(s, s.Spawn("Runner", Vec3(0, 0, 25)));
    // Three seconds let the punch and its cooldown pass. The new enemy stands 25 units ahead,
    // beyond the limit of 17, and the first punch is spent, so this press has to shoot.
    s.Seconds(3);
    robot->Action(true);
    EXPECT_EQ(s.arm->animator->GetFloat("MutationIndex"), 8);
    ASSERT_TRUE(s.Within(0.6, [&] { return s.Spawned("RobotShot").size() == 3; })) << "three shots per attack";
    EXPECT_TRUE(s.Within(3, [&] { return !far; }));
}

TEST(Satan, OnBothArmsTheFirstTimerEndsTheProtection) {
    PowerScene s;
    PowerSatan* right = s.Show<PowerSatan>(SATAN);
    PowerSatan* left = s.Show<PowerSatan>(SATAN, s.armL);
    ASSERT_TRUE(right && left);
    // Both powers set the same flag on the player, and a timer clears it about 2.6 s after its
    // press. The left press at 1 s would last until about 3.6 s by itself, but the right one's
    // timer ends the protection for both at 2.6 s.
    const double first = s.now();
    right->Action(true);
    EXPECT_TRUE(s.player->isInvincible);
    s.RunUntil(first + 1);
    left->Action(false);
    s.RunUntil(first + 2.55);
    EXPECT_TRUE(s.player->isInvincible);
    s.RunUntil(first + 2.65);
    EXPECT_FALSE(s.player->isInvincible) << "the first press's timer clears the flag";
}

TEST(Satan, HidingTheHandMidProtectionClearsIt) {
    PowerScene s;
    PowerSatan* satan = s.Show<PowerSatan>(SATAN);
    ASSERT_TRUE(satan);
    satan->Action(true);
    s.Seconds(0.2);
    s.arm->Reset();
    // Checked without running a frame, and long before the timer is due, so it must be the hiding
    // itself that clears the flag.
    EXPECT_FALSE(s.player->isInvincible) << "no protection outlives its hand";
}

TEST(Satan, ThePillarRisesFifteenUnitsAheadBurnsAnEnemyInItAndGoes) {
    PowerScene s;
    PowerSatan* satan = s.Show<PowerSatan>(SATAN);
    ASSERT_TRUE(satan);
    // The enemy stands where the pillar will rise, and is listed so that its leaving the step can
    // be seen.
    Ref<Enemy> enemy = OnStep(s, s.Spawn("Runner", Vec3(0, 0, 15)));
    satan->Action(true);
    ASSERT_TRUE(s.Within(1, [&] { return !s.InTrash("FirePillar").empty(); }));
    Ref<GameObject> pillar = s.InTrash("FirePillar")[0];
    // The pillar comes some time after the press, so its life is counted from the first frame that
    // shows it: still there after 2.45 s, gone by 2.6 s.
    const double raised = s.now();
    EXPECT_LT(glm::distance(pillar->transform()->position(), Vec3(0, 1.5f, 15)), 0.01f);
    EXPECT_LT(AngleBetween(pillar->transform()->rotation(), EulerToQuat(Vec3(-90, 0, 0))), 0.01f);
    EXPECT_EQ(pillar->tag(), "Fire");
    ASSERT_TRUE(s.Within(2.4, [&] { return !s.Listed(enemy.Get()); })) << "burnt, it leaves its step";
    // Burning takes the enemy off its step without destroying it, so the Ref stays set and the
    // body hangs under the trash.
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->transform()->parent(), s.game->trash()) << "a burnt body stays as debris";
    s.RunUntil(raised + 2.45);
    EXPECT_TRUE(pillar);
    s.RunUntil(raised + 2.6);
    EXPECT_FALSE(pillar);
}

TEST(Zombie, TheThrownHandCrawlsToAnEnemyAndStranglesIt) {
    // This scene starts with a runner and with play on, so the hand has a listed enemy to choose.
    // The player is made invincible so that a runner reaching it does not spoil the test.
    PowerScene s({"Runner"}, true);
    s.player->isInvincible = true;
    PowerZombie* zombie = s.Show<PowerZombie>(ZOMBIE);
    ASSERT_TRUE(zombie);
    Ref<Enemy> target = s.step()->enemies.front();
    zombie->Action(true);
    ASSERT_TRUE(s.Within(1, [&] { return !s.InTrash("ZombieHand").empty(); }));
    Ref<GameObject> hand = s.InTrash("ZombieHand")[0];
    EXPECT_EQ(hand->transform()->localScale(), Vec3(1));
    EXPECT_EQ(hand->GetComponent<ZombieHand>()->target(), target.Get());
    // The enemy loses its ability to attack when the hand seizes it, but it is still alive then.
    // One more frame lets the hand's animator enter its strangling state, and the death follows
    // within 2 s.
    ASSERT_TRUE(s.Within(10, [&] { return !target->canAttack(); }));
    s.world.Frame();
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->GetComponentInChildren<Animator>()->IsInState("Strangle"));
    EXPECT_TRUE(s.Within(2, [&] { return !target; }));
}

TEST(Zombie, ScaleMinusOneThrowsAMirroredHandAlongTheArm) {
    PowerScene s;
    PowerZombie* zombie = s.Show<PowerZombie>(ZOMBIE, s.armL);
    ASSERT_TRUE(zombie);
    // Both arms come from the same template here, so the left one's value has to be set by the
    // test. It is passed on to the x axis of the thrown hand only.
    zombie->scale = -1; // as the shipped left arm sets it
    zombie->AnimZombieHand();
    const std::vector<GameObject*> hands = s.InTrash("ZombieHand");
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(hands[0]->transform()->localScale(), Vec3(-1, 1, 1));
    EXPECT_LT(glm::distance(hands[0]->transform()->position(), zombie->handSpot->position()), 1e-4f);
}

TEST(Ghost, TheBlackHoleLiftsTheEnemiesAheadAndTheyVanishInAGhostPuff) {
    PowerScene s;
    PowerGhost* ghost = s.Show<PowerGhost>(GHOST);
    ASSERT_TRUE(ghost);
    Ref<Enemy> shielded = s.Spawn("Shielded", Vec3(0, 0, 7));
    Ref<Enemy> runner = s.Spawn("Runner", Vec3(1, 0, 10));
    s.Seconds(0.5);
    // Both enemies have stood ahead of the idle hand for half a second, so what happens to them
    // next is due to the press.
    EXPECT_TRUE(shielded->canAttack()) << "no hole between attacks";
    ghost->Action(true);
    // The hole has to hold both enemies in the same frame, although one is shielded and they stand
    // at different distances.
    ASSERT_TRUE(s.Within(1, [&] { return !shielded->canAttack() && !runner->canAttack(); }));
    s.Seconds(0.7);
    EXPECT_GT(runner->transform()->position().y, 0.5f) << "rising";
    ASSERT_TRUE(s.Within(1.5, [&] { return !shielded && !runner; }));
    int puffs = 0;
    // The comparison adds 1 for each match and 0 otherwise, so this counts the puffs: one for each
    // of the two enemies, and placed under the map instead of the trash.
    for (Transform* child : s.game->map()->transform()->children()) puffs += child->gameObject()->name() == "GhostPuff";
    EXPECT_EQ(puffs, 2);
}

TEST(Werewolf, TheScratchOfItsClipShakesTheCameraHard) {
    PowerScene s;
    // The new camera starts with no offset from its parent, so the length of its local position is
    // the strength of the shake at that moment.
    GameObject* eye = s.world.CreateGameObject("Camera", s.cam->transform());
    s.cam->plCamera = eye->AddComponent<Camera>();
    PowerWerewolf* wolf = s.Show<PowerWerewolf>(WEREWOLF);
    ASSERT_TRUE(wolf);
    wolf->Action(true);
    float farthest = 0;
    // A shake swings back and forth and one sample could fall near the centre, so the largest
    // offset of 30 frames is kept.
    for (int i = 0; i < 30; ++i) {
        s.world.Frame();
        farthest = std::max(farthest, glm::length(eye->transform()->localPosition()));
    }
    EXPECT_GT(farthest, 0.1f) << "heavier than the light shake";
}

// A relayed clip event reaches a power only while its hand is shown.
TEST(AnimationEvent, TheRelayOnTheArmForwardsToShownPowersOnly) {
    PowerScene s;
    auto* relay = s.arm->GetComponent<AnimationEvent>();
    ASSERT_TRUE(relay) << "the relay is part of the arm template";
    // The relay has its references even while the hands are hidden, so a null check would not hold
    // the events back. It has to look at whether the hand is shown.
    ASSERT_TRUE(relay->gold && relay->robot && relay->satan && relay->wizard && relay->zombie);
    relay->AnimEventGold();
    EXPECT_TRUE(s.InTrash("GoldBurst").empty()) << "the gold hand is hidden";
    s.Show<PowerGold>(GOLD);
    relay->AnimEventGold();
    EXPECT_EQ(s.InTrash("GoldBurst").size(), 3u);
    s.Show<PowerWizard>(WIZARD);
    relay->AnimEventWizardSlash(30);
    EXPECT_EQ(s.InTrash("WizardSlash").size(), 1u);
}

// Faults: a kraken prisoner outliving its level, and a yeti wind outliving its attack.
TEST(OpeningTheLab, LetsTheHiddenKrakenDropLastRunsPrisoner) {
    PowerScene s;
    auto* lab = s.world.CreateGameObject("MenuLab")->AddComponent<MenuLab>();
    PowerKraken* kraken = s.Show<PowerKraken>(KRAKEN);
    ASSERT_TRUE(kraken);
    Ref<Enemy> held = s.Spawn("Runner", Vec3(0, 0, 8));
    kraken->Action(true);
    ASSERT_TRUE(s.Within(0.4, [&] { return kraken->isHolding(); }));
    // The order matters: the hands are hidden first, so the lab's Reset has to reach a kraken
    // whose object is no longer active.
    s.player->Reset(); // home: every hand is hidden before the lab opens
    lab->Reset();
    s.world.Frame();
    EXPECT_FALSE(held);
    EXPECT_EQ(kraken->gameObject()->tag(), "Untagged");
    EXPECT_FALSE(kraken->isHolding());
}

TEST(Yeti, AnArmResetMidWindLeavesNoIceZoneForTheNextRun) {
    PowerScene s;
    PowerYeti* yeti = s.Show<PowerYeti>(YETI);
    ASSERT_TRUE(yeti);
    Transform* wind = yeti->transform()->Find("Wind");
    ASSERT_TRUE(wind);
    // The attack scales the wind up from this resting size, to above 0.9 two seconds after the
    // press. An interrupted attack must put it back, or the zone would still be large when the
    // hand is shown again.
    const Vec3 rest = wind->localScale();
    yeti->Action(true);
    s.Seconds(2);
    ASSERT_GT(wind->localScale().x, 0.9f) << "the wind blows";
    s.player->Reset(); // Back pressed mid-wind: every hand hidden
    s.world.Frame();
    EXPECT_EQ(wind->localScale(), rest);
    // The enemy stands six units ahead, within the wind's reach, so a zone left over from the
    // interrupted attack would freeze it and take it off its step.
    Ref<Enemy> enemy = OnStep(s, s.Spawn("Runner", Vec3(0, 0, 6)));
    s.Show<PowerYeti>(YETI);
    s.Seconds(2);
    EXPECT_TRUE(s.Listed(enemy.Get())) << "no ice without a press";
    EXPECT_EQ(enemy->effects[1].element[0]->localScale(), Vec3(0));
}

TEST(Sounds, EverySoundThePowersPlayIsInTheSoundData) {
    std::ifstream in(PELLARA_SOURCE_DIR "/assets/Sounds/sfx.json");
    const nlohmann::json sfx = nlohmann::json::parse(in);
    // The names are listed by hand and not gathered from the powers, so a new sound in a power has
    // to be added here to be checked. Asking with contains reports a missing name as an ordinary
    // failure and lets the loop go on.
    for (const char* name : {"Launch", "CreakStrangle", "CrabClaw", "Firehand", "BlackHole", "ChargeIce", "IceWind",
                             "Fireball", "MagicWitch", "Woosh", "SnapTheFinger", "ShootingBalls", "FirePunch",
                             "VolcanoExplosion", "HandRelease", "FireExplode"})
        EXPECT_TRUE(sfx["effects"].contains(name)) << name;
}

} // namespace
