/*
 * Checks a map's run from the hidden copy in Home to the win, its enemy queries and the indicators
 * that point to coin crates. Each test hands over a JSON map before entering Home, because the
 * first frame copies it. Clearing a step raises the map's step index; the player then jumps to the
 * next step, whose enemies wake on landing, and after the last step a delayed win request decides
 * the game state. Timed checks sit just before and just after each expected moment, counted from
 * the frame in which the index moved.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/level/box.h"
#include "tests/game/level/level_scene.h"

using namespace engine;
using namespace Pellara;
using level_test::LevelScene;
using level_test::MapJson;
using nlohmann::json;

namespace {

// Destroyed enemies read as false and are left out. The result is a separate list, so a caller may
// remove or destroy enemies while walking through it.
std::vector<Enemy*> EnemiesOf(Step* step) {
    std::vector<Enemy*> out;
    for (auto& e : step->enemies)
        if (e) out.push_back(e.Get());
    return out;
}

bool AllActive(Step* step, bool active) {
    for (Enemy* e : EnemiesOf(step))
        if (e->isActive() != active) return false;
    // A step without entries answers false for either value, so a map built without enemies cannot
    // pass as all awake or all asleep.
    return !step->enemies.empty();
}

// Destroys a step's enemies; the step sees itself cleared on the frame after the destroys ran. Returns the game
// time of the frame in which the map moved on.
double ClearByDestroying(LevelScene& s, Step* step) {
    for (Enemy* e : EnemiesOf(step)) s.world.Destroy(e->gameObject());
    s.Frames(2);
    return s.now();
}

} // namespace

TEST(MapFlow, ThreeStepMapRunsFromFirstStepToTheWin) {
    LevelScene s;
    s.resources->icones.push_back(std::make_shared<Sprite>()); // one hand still to unlock
    s.UseMap(MapJson({2, 2, 1}));
    Map* map = s.EnterHome();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->gameObject()->activeSelf()) << "the copy waits hidden in Home";
    EXPECT_EQ(map->nbOfSteps(), 3);
    EXPECT_EQ(map->actualStep(), 0);
    ASSERT_EQ(map->runningStep(), s.StepAt(0));
    EXPECT_EQ(s.StepAt(0)->enemies.size(), 2u);

    s.Play();
    EXPECT_TRUE(AllActive(s.StepAt(0), true));
    EXPECT_TRUE(AllActive(s.StepAt(1), false));

    // Step 0 cleared -> 1.5 s -> a 2 s jump into step 1, whose enemies wake on landing.
    const double t0 = ClearByDestroying(s, s.StepAt(0));
    EXPECT_TRUE(s.StepAt(0)->IsDone());
    EXPECT_EQ(map->actualStep(), 1);
    EXPECT_EQ(map->runningStep(), s.StepAt(1));
    // The jump lasts from 1.5 s to 3.5 s after the clear. The checks at 1.4, 1.6, 3.4 and 3.6 s
    // leave 0.1 s on each side, more than enough for the frame in which each change falls.
    s.RunUntil(t0 + 1.4);
    EXPECT_EQ(s.player->transform()->position(), Vec3(0)) << "no jump before 1.5 s";
    EXPECT_TRUE(s.player->isControllable());
    s.RunUntil(t0 + 1.6);
    EXPECT_FALSE(s.player->isControllable()) << "steering is off during the jump";
    EXPECT_GT(s.player->transform()->position().y, 0.0f);
    s.RunUntil(t0 + 3.4);
    EXPECT_TRUE(AllActive(s.StepAt(1), false));
    s.RunUntil(t0 + 3.6);
    EXPECT_TRUE(AllActive(s.StepAt(1), true));
    EXPECT_NEAR(glm::distance(s.player->transform()->position(), Vec3(0, 0, 30)), 0.0f, 1e-4f);
    EXPECT_NEAR(s.character->transform()->eulerAngles().y, 90.0f, 0.01f);

    // Step 1 cleared the other way enemies leave: out of the list and under the trash holder.
    for (Enemy* e : EnemiesOf(s.StepAt(1))) {
        // These enemies stay alive, so the step must count as cleared by its empty list alone.
        // With no destroy to wait for, one frame is enough here, against two in ClearByDestroying.
        map->RemoveEnemy(e);
        e->transform()->SetParent(s.game->trash());
    }
    s.Frames(1);
    const double t1 = s.now();
    EXPECT_EQ(map->actualStep(), 2);
    s.RunUntil(t1 + 3.6);
    EXPECT_TRUE(AllActive(s.StepAt(2), true));
    EXPECT_NEAR(s.player->transform()->position().z, 60.0f, 1e-4f);
    EXPECT_NEAR(s.character->transform()->eulerAngles().y, 0.0f, 0.01f) << "turned back the short way";

    // Last step cleared -> actualStep = nbOfSteps -> Win() 1 s later: Unlock, as a hand is left to unlock.
    const double t2 = ClearByDestroying(s, s.StepAt(2));
    EXPECT_EQ(map->actualStep(), 3);
    s.RunUntil(t2 + 0.9);
    EXPECT_EQ(s.game->state(), States::Playing);
    s.RunUntil(t2 + 1.1);
    EXPECT_EQ(s.game->state(), States::Unlock);
    EXPECT_EQ(s.data->GetLevel(), 2) << "the level advanced once despite the repeated requests";
    s.Frames(90);
    EXPECT_EQ(s.data->GetLevel(), 2);
}

TEST(MapFlow, WinRequestEndsInWinWithNoHandLeftAndDefeatDuringTheDelayStaysLost) {
    struct Case {
        size_t icons;
        bool loseDuringDelay;
        States expected;
    };
    for (const Case& c : {Case{0, false, States::Win}, Case{1, false, States::Unlock}, Case{1, true, States::Lose}}) {
        SCOPED_TRACE(testing::Message() << "icons " << c.icons << " lose " << c.loseDuringDelay);
        LevelScene s;
        // The same sprite is repeated, as only the number of icons left decides between Win and
        // Unlock.
        s.resources->icones.assign(c.icons, std::make_shared<Sprite>());
        s.UseMap(MapJson({1, 0})); // the empty second step is cleared as soon as the map reaches it
        Map* map = s.EnterHome();
        s.Play();
        const double t = ClearByDestroying(s, s.StepAt(0));
        // ClearByDestroying returns with the map on the empty step 1. One more frame takes the
        // index to 2 without waiting for the jump, and the win delay runs from there.
        s.Frames(1);
        EXPECT_EQ(map->actualStep(), 2);
        s.RunUntil(t + 0.5);
        // Half a second in, the win request is still waiting. At 1.5 s its delay is over, and it
        // must have left the Lose state alone.
        if (c.loseDuringDelay) s.game->SetState(States::Lose);
        s.RunUntil(t + 1.5);
        EXPECT_EQ(s.game->state(), c.expected);
    }
}

TEST(MapQueries, ClosestEnemyPrefersTheEarlierOnTiesAndEmptyStepsAnswerNone) {
    LevelScene s;
    // Entry 0 among a step's children is its Start object, so the two enemies are entries 1 and 2.
    json map = MapJson({2, 0});
    // Both enemies of step 0 at distance 3 from the origin: (-3, 0, 0) first, (3, 0, 0) second.
    map["children"][0]["children"][0]["children"][1]["transform"]["position"] = {-3, 0, 0};
    map["children"][0]["children"][0]["children"][2]["transform"]["position"] = {3, 0, 0};
    s.UseMap(map);
    Map* m = s.EnterHome();
    std::vector<Enemy*> enemies = EnemiesOf(s.StepAt(0));
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(m->GetClosestEnemy(Vec3(0)), enemies[0]);
    // From x = 0.1 the distances are 3.1 and 2.9, so the second enemy wins. From z = 50 both are
    // sqrt(2509), about 50.09, and the list order decides again.
    EXPECT_EQ(m->GetClosestEnemy(Vec3(0.1f, 0, 0)), enemies[1]);
    EXPECT_EQ(m->GetClosestEnemy(Vec3(0, 0, 50)), enemies[0]) << "still a tie seen from the far end";

    m->RemoveEnemy(enemies[0]);
    m->RemoveEnemy(enemies[0]); // not there any more: nothing happens
    EXPECT_EQ(s.StepAt(0)->enemies.size(), 1u);
    EXPECT_EQ(m->GetClosestEnemy(Vec3(0)), enemies[1]);
    EXPECT_EQ(m->GetRandomEnemy(), enemies[1]);

    // The enemy is destroyed without RemoveEnemy, so the map has not been told and both queries
    // have to cope with a dead handle.
    s.world.DestroyImmediate(enemies[1]->gameObject());
    EXPECT_EQ(m->GetClosestEnemy(Vec3(0)), nullptr) << "a destroyed enemy is no answer";
    m->RemoveEnemy(nullptr);
    EXPECT_EQ(m->GetRandomEnemy(), nullptr);
}

TEST(MapQueries, RandomEnemyDrawsEveryEnemyOfTheRunningStep) {
    LevelScene s;
    s.UseMap(MapJson({3, 0}));
    Map* m = s.EnterHome();
    std::vector<int> hits(3, 0);
    const std::vector<Enemy*> enemies = EnemiesOf(s.StepAt(0));
    for (int i = 0; i < 300; ++i) {
        Enemy* e = m->GetRandomEnemy();
        for (size_t k = 0; k < enemies.size(); ++k) hits[k] += e == enemies[k];
    }
    // An even draw gives each enemy about 100 of the 300 hits with a deviation near 8, so 60 is a
    // floor that chance practically never reaches.
    for (int h : hits) EXPECT_GT(h, 60);
}

namespace {

// A map whose crate sits at `crate`; the player stands at the origin.
struct CoinScene : LevelScene {
    Map* map = nullptr;
    Box* box = nullptr;
    explicit CoinScene(Vec3 crate) {
        json m = MapJson({1, 0});
        // This replaces the empty, inactive node of MapJson. The name has to stay "Boxes", because
        // the Map component refers to the node by it, and leaving out "active" lets the crate wake
        // with the map.
        m["children"][2] = {{"name", "Boxes"},
                            {"children", json::array({{{"name", "Crate"},
                                                       {"transform", {{"position", {crate.x, crate.y, crate.z}}}},
                                                       {"components", json::array({{{"type", "Box"}, {"boxCoin", true}}})}}})}};
        UseMap(m);
        map = EnterHome();
        map->gameObject()->SetActive(true);
        box = map->GetComponentInChildren<Box>();
    }
    Transform* Indicator(float x) {
        Transform* t = world.CreateGameObject("Indicator")->transform();
        t->SetPosition(Vec3(x, 1200, 0));
        return t;
    }
};

} // namespace

TEST(CoinIndicators, CrateCountsUpTo24UnitsAndOnTheIndicatorsSide) {
    struct Case {
        Vec3 crate;
        float indicatorX;
        bool shown;
    };
    const Case cases[] = {
        {{24.0f, 0, 0}, 1000, true},   // exactly 24 units away
        {{24.01f, 0, 0}, 1000, false}, // just beyond
        {{0, 0, 24.0f}, 1000, true},   // straight ahead is not left: a right crate, seen by right indicators...
        {{0, 0, 24.0f}, 100, false},   // ...and never by left ones
        {{-10, 0, 5}, 100, true},      // a left crate, a left indicator
        {{-10, 0, 5}, 540, false},     // 540 is not less than 1080 / 2: a right indicator
        {{-10, 0, 5}, 539, true},      // 539 is a left one
        {{10, 0, 5}, 540, true},
        {{10, 0, 5}, 539, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "crate " << c.crate.x << "," << c.crate.z << " indicator " << c.indicatorX);
        CoinScene s(c.crate);
        ASSERT_TRUE(s.box && s.box->isCoinBox());
        Transform* indicator = s.Indicator(c.indicatorX);
        s.map->DetectCoins({indicator});
        // No frame runs after DetectCoins, so a shown indicator must already have its tween when
        // the call returns.
        EXPECT_EQ(s.tweens->IsTweening(indicator), c.shown);
    }
}

TEST(CoinIndicators, SequenceEndsAtItsEdgeWithScaleZeroAfterThreeSeconds) {
    CoinScene s(Vec3(5, 0, 5));
    Transform* right = s.Indicator(1000);
    const double start = s.now();
    s.map->DetectCoins({right});
    s.RunUntil(start + 1.49);
    EXPECT_GT(right->localScale().x, 1.0f) << "swelling after the 1 s wait";
    s.RunUntil(start + 2.03);
    // The indicator turns round at 930 and ends at 1030, which is 50 pixels inside a 1080 wide
    // screen. At 2.03 s it has only just begun the way out, hence the narrow window.
    EXPECT_GE(right->position().x, 930.0f);
    EXPECT_LT(right->position().x, 960.0f) << "moved in to 930, now on its way out to 1030";
    s.RunUntil(start + 2.95);
    EXPECT_GT(right->localScale().x, 0.0f);
    s.RunUntil(start + 3.02);
    EXPECT_NEAR(right->position().x, 1030.0f, 0.001f);
    EXPECT_EQ(right->localScale(), Vec3(0));
    EXPECT_FALSE(s.tweens->IsTweening(right));
}

TEST(CoinIndicators, LeftIndicatorIsMirroredAndEndsFiftyPixelsFromTheLeftEdge) {
    CoinScene s(Vec3(-5, 0, 5));
    Transform* left = s.Indicator(200);
    const double start = s.now();
    s.map->DetectCoins({left});
    s.RunUntil(start + 1.5);
    // The minus sign flips the picture to face left, and the size is 1.5 at this moment. The end
    // at 50 does not depend on the starting x of 200.
    EXPECT_NEAR(left->localScale().x, -1.5f, 0.01f);
    s.RunUntil(start + 3.02);
    EXPECT_NEAR(left->position().x, 50.0f, 0.001f);
    EXPECT_EQ(left->localScale(), Vec3(0));
}
