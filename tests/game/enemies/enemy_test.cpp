/*
 * Checks what the enemy templates contain and how an enemy goes from standing still to running,
 * reaching the player and ending the run. The scene puts the game into Playing on a floor of its
 * own, and enemies are instantiated there by hand, so no map step interferes. An enemy stands
 * still until Activate() and then chases only while the game is in Playing. Once the player is
 * within range it stops and schedules its kill, which turns the state to Lose after a delay. The
 * tests drive this by running frames and reading positions, speeds and the game state.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "tests/game/level/level_scene.h"

using namespace engine;
using namespace Pellara;
using level_test::LevelScene;

namespace {

// A level scene in Playing with a floor and navmesh around the origin (the map copy stays hidden, so no step
// logic runs) where enemies are placed by hand.
struct EnemyScene : LevelScene {
    // The order matters: the map and home come first, then the floor, and the state change has to
    // precede BuildNavMesh because entering Playing builds a navmesh of its own that would
    // otherwise replace the floor's.
    EnemyScene() {
        UseMap(level_test::MapJson({0, 0}));
        EnterHome();
        GameObject* floor = world.CreateGameObject("Floor");
        floor->SetTag("Floor");
        floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
        // Half a metre down and one metre thick, the floor has its top at y = 0. It reaches 20 m
        // each way, which covers the farthest enemy below at z = 19.
        floor->transform()->SetLocalScale(Vec3(40, 1, 40));
        floor->AddComponent<BoxCollider>();
        game->SetState(States::Playing); // builds the hidden copy's navmesh, replaced here by the floor's
        nav->BuildNavMesh(floor);
    }
    // Returns null when the prefab does not load or its root has no Enemy. The enemy comes back
    // inactive, and the caller decides when to activate it.
    Enemy* FromTemplate(const std::string& name, Vec3 at) {
        auto prefab = assets->Load<Prefab>("Prefabs/Enemies/" + name);
        InstantiateOptions opt;
        opt.hasPose = true;
        opt.position = at;
        GameObject* go = prefab ? Instantiate(world, *prefab, opt) : nullptr;
        return go ? go->GetComponent<Enemy>() : nullptr;
    }
};

} // namespace

TEST(EnemyTemplates, EveryTemplateCarriesAgentAnimatorAndHiddenEffectVisuals) {
    for (const char* name : {"Runner", "Spearman", "Shielded", "Knight"}) {
        SCOPED_TRACE(name);
        EnemyScene s;
        Enemy* e = s.FromTemplate(name, Vec3(0, 0, 10));
        ASSERT_TRUE(e);
        // "rror" matches both "Error" and "error" in the log, and the last log line is shown on
        // failure.
        EXPECT_EQ(s.sink.Count("rror"), 0u) << (s.sink.Entries().empty() ? "" : s.sink.Entries().back().line);
        EXPECT_TRUE(e->gameObject()->CompareTag("Enemy"));
        ASSERT_TRUE(e->agent());
        EXPECT_TRUE(e->agent()->isOnNavMesh());
        EXPECT_TRUE(e->_rigidbody);
        EXPECT_TRUE(e->krakenTrap && !e->krakenTrap->activeSelf());
        EXPECT_TRUE(e->neckSpot && e->magicBallEffect && e->stunEffect);
        ASSERT_TRUE(e->animator() && e->animator()->runtimeAnimatorController());
        const AnimatorController& c = *e->animator()->runtimeAnimatorController();
        EXPECT_GE(c.FindParameter("RunAnim"), 0);
        for (const char* trigger : {"Walk", "Kill", "Idle", "Bump", "Attacked", "Locked"}) {
            // FindParameter gives an index, negative when the name is absent, so it has to be
            // checked before it is used on `parameters`.
            const int p = c.FindParameter(trigger);
            ASSERT_GE(p, 0) << trigger;
            EXPECT_EQ(c.parameters[static_cast<size_t>(p)].type, AnimParamType::Trigger) << trigger;
        }
        ASSERT_EQ(e->effects.size(), 2u);
        for (const EffectList& list : e->effects) {
            ASSERT_FALSE(list.element.empty());
            for (const auto& visual : list.element) {
                ASSERT_TRUE(visual);
                // The visuals are hidden by a scale of zero and not by being inactive, so growing
                // the scale is all it takes to show them.
                EXPECT_EQ(visual->localScale(), Vec3(0));
                EXPECT_TRUE(visual->gameObject()->activeSelf());
            }
        }
        // Shielded carries a shield only, Knight a shield and a helmet, the other two neither. The
        // number of lethal hits an enemy survives follows from this.
        EXPECT_EQ(static_cast<bool>(e->shield), std::string(name) == "Shielded" || std::string(name) == "Knight");
        EXPECT_EQ(static_cast<bool>(e->helmet), std::string(name) == "Knight");
    }
}

TEST(EnemyActivation, WalkStartsWithAnAnimationSpeedFromTheAgentSpeed) {
    struct Case {
        const char* name;
        const char* state;
        float low, high; // animator speed bounds: max(speed / 3 + u, 0.5), x 1.5 above speed 4
    };
    // The Spearman's bounds include the factor of 1.5: before it they are 1.0 and 2.0. The
    // Runner's low bound is the floor of 0.5.
    for (const Case& c : {Case{"Runner", "Run", 0.5f, 1.5f}, Case{"Spearman", "SpearRun", 1.5f, 3.0f}}) {
        SCOPED_TRACE(c.name);
        EnemyScene s;
        std::vector<float> speeds;
        std::vector<Enemy*> enemies;
        for (int i = 0; i < 8; ++i) {
            Enemy* e = s.FromTemplate(c.name, Vec3(-8.0f + 2.0f * static_cast<float>(i), 0, 15));
            EXPECT_FALSE(e->isActive());
            e->Activate();
            EXPECT_TRUE(e->isActive());
            enemies.push_back(e);
            speeds.push_back(e->animator()->speed);
            EXPECT_GE(e->animator()->speed, c.low);
            EXPECT_LE(e->animator()->speed, c.high);
        }
        EXPECT_NE(speeds.front(), speeds.back()) << "each enemy draws its own pace";
        // Activation only fires the trigger; the animator needs some frames to pass through its
        // transition into the run state.
        s.Frames(20);
        for (Enemy* e : enemies) EXPECT_TRUE(e->animator()->IsInState(c.state));
    }
}

TEST(EnemyChase, WaitsUntilActivatedAndChasesOnlyWhilePlaying) {
    EnemyScene s;
    Enemy* waiting = s.FromTemplate("Runner", Vec3(-6, 0, 15));
    Enemy* chaser = s.FromTemplate("Runner", Vec3(6, 0, 15));
    chaser->Activate();
    // The chaser is already active here, so the state alone is what holds it back for these 60
    // frames.
    s.game->SetState(States::Lab);
    s.Frames(60);
    EXPECT_NEAR(chaser->transform()->position().z, 15.0f, 0.01f) << "no chase outside Playing";
    s.game->SetState(States::Playing);
    s.Frames(60);
    // The one never activated stays put even in Playing: both conditions are needed for a chase.
    EXPECT_NEAR(waiting->transform()->position().z, 15.0f, 0.01f);
    EXPECT_LT(chaser->transform()->position().z, 14.0f);
}

TEST(EnemyChase, ReachingThePlayerStartsTheKillAndThePlayerLosesHalfASecondLater) {
    EnemyScene s;
    Enemy* e = s.FromTemplate("Runner", Vec3(0, 0, 16));
    e->Activate();
    double inReach = -1;
    while (s.game->state() == States::Playing && s.now() < 15) {
        s.world.Frame();
        const float d = glm::distance(e->transform()->position(), s.player->transform()->position());
        // Keeps only the first moment within range, since the negative start value marks "not
        // yet". The delay below is measured from it.
        if (inReach < 0 && d < e->range) inReach = s.now();
    }
    ASSERT_GT(inReach, 0) << "the enemy never came within range";
    EXPECT_EQ(s.game->state(), States::Lose);
    EXPECT_NEAR(s.now() - inReach, Enemy::KILL_DELAY, 0.05);
    EXPECT_EQ(e->agent()->speed, 0.0f);
    // The range is 6 m, so a distance above 5 shows that it did not run on during the delay.
    EXPECT_GT(glm::distance(e->transform()->position(), s.player->transform()->position()), 5.0f)
        << "it stopped where it reached the player";
}

TEST(EnemyChase, WhenTheRunIsLostTheOthersStopWhereTheyStand) {
    // One enemy reaches the player while another is still on its way: on the lose screen the second must not
    // walk on into the player (and the camera).
    EnemyScene s;
    Enemy* killer = s.FromTemplate("Runner", Vec3(0, 0, 9));
    // The late one starts about 19 m away against the killer's 9, so it is still far out of reach
    // when the run is lost.
    Enemy* late = s.FromTemplate("Runner", Vec3(3, 0, 19));
    killer->Activate();
    late->Activate();
    while (s.game->state() == States::Playing && s.now() < 15) s.world.Frame();
    ASSERT_EQ(s.game->state(), States::Lose);
    const Vec3 atLoss = late->transform()->position();
    const float gap = glm::distance(atLoss, s.player->transform()->position());
    // Without this gap the late enemy might have stopped because it reached the player, and the
    // check after the wait would prove nothing.
    ASSERT_GT(gap, late->range + 1) << "still on its way when the run was lost";
    s.RunUntil(s.now() + 10);
    EXPECT_LT(glm::distance(late->transform()->position(), atLoss), 1.0f) << "it halts within a stride";
    for (Enemy* e : {killer, late})
        EXPECT_GT(glm::distance(e->transform()->position(), s.player->transform()->position()), e->range - 1);
}

TEST(EnemyChase, RangeIsStrictAndAnInvinciblePlayerHoldsTheEnemyOff) {
    struct Case {
        float distance;
        bool invincibleFirst;
        bool kills;
    };
    // 5.9 lies inside the range of 6 and kills; exactly 6.0 does not, as the comparison is strict.
    // The third enemy is in reach of an invincible player: it stops and idles, and kills only once
    // the invincibility ends.
    for (const Case& c : {Case{5.9f, false, true}, Case{6.0f, false, false}, Case{5.9f, true, true}}) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " invincible " << c.invincibleFirst);
        EnemyScene s;
        Enemy* e = s.FromTemplate("Runner", Vec3(0, 0, c.distance));
        // Out of reach it would walk in; hold it where the case puts it.
        if (!c.kills) e->agent()->speed = 0;
        e->Activate();
        s.player->isInvincible = c.invincibleFirst;
        s.world.Frame();
        // One frame is enough to schedule the kill but too short for it to happen, so the pending
        // call is what can be seen here.
        EXPECT_EQ(e->IsInvoking("Kill"), c.kills && !c.invincibleFirst);
        if (c.invincibleFirst) {
            s.Frames(60);
            EXPECT_EQ(s.game->state(), States::Playing);
            EXPECT_EQ(e->agent()->speed, 0.0f) << "stopped in reach";
            EXPECT_TRUE(e->animator()->IsInState("Idle"));
            s.player->isInvincible = false;
        }
        // 40 frames are about 0.67 s, longer than the half-second delay, so a kill scheduled at
        // the start of them has come through.
        s.Frames(40);
        EXPECT_EQ(s.game->state(), c.kills ? States::Lose : States::Playing);
        if (c.kills) {
            EXPECT_EQ(e->agent()->speed, 0.0f);
        }
    }
}
