/*
 * Tests Player: aiming by dragging, the control switch with its timers, losing, resetting, walking
 * speed and money. The aim tests inject drags through the fixture's Pan and read the result as the
 * character's local Euler angles, at a tenth of a degree per reference point. Dragging turns the
 * character only while the game is in Playing and the player is controllable, which is why the
 * fixture enters that state first. The other tests call Player directly and watch the animator,
 * the tweens, the random numbers or the stored balance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/menu_lab.h"
#include "player_fixture.h"
#include "shared/store/a_data_manager.h"

using namespace engine;
using namespace Pellara;
using player_test::LevelWorld;

namespace {

// The signed pitch of the character, in degrees around 0.
float Pitch(const Character& c) { return DeltaAngle(0, c.transform()->localEulerAngles().x); }
// DeltaAngle gives the short way round, so 210 degrees would read as -150; tests that turn past
// 180 read the Euler angle itself.
float Yaw(const Character& c) { return DeltaAngle(0, c.transform()->localEulerAngles().y); }

// Pixels of a drag of `points` reference points on the fixture's 1248-pixel-wide screen.
float Points(float points) { return points * 1248 / Player::REFERENCE_PHONE_WIDTH; }

struct AimTest : LevelWorld {
    void SetUp() override {
        BuildLevel();
        game->SetState(States::Playing);
    }
};

} // namespace

TEST(PlayerClampAngle, KeepsPitchWithinFortyDegreesAroundZero) {
    struct Case {
        float angle, expected;
    };
    const Case cases[] = {
        {350, 350}, {300, 320}, {30, 30}, {70, 40}, {-10, 350}, // the documented table
        {0, 0},     {40, 40},   {320, 320}, {-40, 320}, {-41, 320}, {359.9f, 359.9f}, {180, 40}, {180.5f, 320},
        {400, 400}, // one turn over 360 is above 180: kept, it reads back as 40
    };
    // Angles come in and go out as Euler angles, where above 180 means negative: 300 stands for
    // -60, is held at -40 and comes back as 320. The switch lies between 180, which gives 40, and
    // 180.5, which gives 320.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Player::ClampAngle(c.angle, -40, 40), c.expected) << c.angle;
}

TEST_F(AimTest, UpwardDragOfOneHundredPointsPitchesTenDegreesAndStopsAtTheLimits) {
    // The one-pixel step opens the drag and adds no angle, so the 100 points after it give 10
    // degrees exactly. Dragging up lowers the pitch, hence -10.
    Pan({600, 1000}, {{0, 1}, {0, Points(100)}});
    EXPECT_NEAR(Pitch(*character), -10, 1e-3);
    EXPECT_NEAR(character->transform()->localEulerAngles().x, 350, 1e-3);
    EXPECT_NEAR(Yaw(*character), 0, 1e-3);

    // Three times 12 degrees from -10 would reach -46; the limit holds it at -40, read as 320.
    Pan({600, 400}, {{0, 1}, {0, Points(120)}, {0, Points(120)}, {0, Points(120)}});
    EXPECT_NEAR(character->transform()->localEulerAngles().x, 320, 1e-3) << "-40 degrees at most";
    // One such pan is worth 36 degrees, so it takes three to cross from -40 to 40: -4, 32, then
    // 68, held at 40.
    for (int i = 0; i < 3; ++i) Pan({600, 2400}, {{0, -1}, {0, -Points(120)}, {0, -Points(120)}, {0, -Points(120)}});
    EXPECT_NEAR(Pitch(*character), 40, 1e-3);
}

TEST_F(AimTest, SidewaysDragTurnsTheYawWithoutLimitAndKeepsThePitch) {
    Pan({600, 1000}, {{0, 1}, {0, Points(100)}});
    // Twice 150 points make 300, which is 30 degrees. Starting near the left edge keeps the whole
    // drag on the 1248-pixel screen.
    auto thirtyDegrees = [this] { Pan({100, 1000}, {{1, 0}, {Points(150), 0}, {Points(150), 0}}); };
    for (int i = 0; i < 2; ++i) thirtyDegrees();
    EXPECT_NEAR(Yaw(*character), 60, 1e-3);
    // Seven turns of 30 degrees in all make 210. The two pans to the left below take off 25 each,
    // which leaves 160.
    for (int i = 0; i < 5; ++i) thirtyDegrees();
    EXPECT_NEAR(character->transform()->localEulerAngles().y, 210, 1e-3) << "turned round, past 180";
    EXPECT_NEAR(Pitch(*character), -10, 1e-3);
    for (int i = 0; i < 2; ++i) Pan({1100, 1000}, {{-1, 0}, {-Points(125), 0}, {-Points(125), 0}});
    EXPECT_NEAR(character->transform()->localEulerAngles().y, 160, 1e-3);
}

TEST_F(AimTest, AQuarterOfTheWidthTurnsLessThanTheViewOnAnyScreen) {
    // The same gesture, a drag over a quarter of the screen's width, on a phone, the desktop window, a tablet
    // and a landscape window (whose short side is its height): 9 degrees every time, where the view is about
    // 30 degrees wide, so the enemies stay in sight.
    const int sizes[][2] = {{1248, 2688}, {585, 1266}, {1536, 2048}, {1920, 1080}};
    for (const auto& size : sizes) {
        SetScreenSize(size[0], size[1]);
        // Each size starts from zero, or the angles of the sizes before would add up.
        character->transform()->SetLocalEulerAngles(Vec3(0));
        // The shorter side counts: 1248 / 4 = 312 pixels on the phone, 1080 / 4 = 270 in the
        // landscape window.
        const float quarter = static_cast<float>(std::min(size[0], size[1])) / 4;
        Pan({20, 500}, {{1, 0}, {quarter / 2, 0}, {quarter / 2, 0}});
        EXPECT_NEAR(Yaw(*character), 9, 1e-3) << size[0] << " x " << size[1];
        Pan({20, 500}, {{0, 1}, {0, quarter}});
        EXPECT_NEAR(Pitch(*character), -9, 1e-3) << size[0] << " x " << size[1];
    }
}

TEST_F(AimTest, NoAimOutsidePlayOrWithoutControl) {
    const Quat before = character->transform()->localRotation();
    for (States s : {States::Home, States::Lab, States::Lose}) {
        game->SetState(s);
        Pan({600, 1000}, {{0, 1}, {0, 100}, {100, 0}});
        EXPECT_EQ(character->transform()->localRotation(), before) << StateName(s);
    }
    game->SetState(States::Playing);
    // Control goes off at once and comes back by itself 2 s later. The pan below lasts a few
    // frames, well inside that time.
    player->SetControl(false, 2);
    Pan({600, 1000}, {{0, 1}, {0, 100}, {100, 0}});
    EXPECT_EQ(character->transform()->localRotation(), before) << "during a stage jump";
    // Counted from after the pan, so the timer, started before it, has surely run out.
    Seconds(2);
    Pan({600, 1000}, {{0, 1}, {0, Points(100)}});
    EXPECT_NEAR(Pitch(*character), -10, 1e-3) << "control is back after the jump";
}

TEST_F(AimTest, PanStartedOnTheUiDoesNotAim) {
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* button = world.CreateGameObject("Button", canvas->transform());
    button->AddComponent<RectTransform>()->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 400}); // bottom band
    button->AddComponent<Image>();
    world.Frame();

    // Goes down at y = 200 on the button and ends at 901. Where the finger went down decides for
    // the whole drag, even after it has left the button.
    Pan({600, 200}, {{0, 1}, {0, 100}, {0, 600}});
    EXPECT_NEAR(Pitch(*character), 0, 1e-3) << "the drag began on the button";
    Pan({600, 1000}, {{0, 1}, {0, Points(100)}});
    EXPECT_NEAR(Pitch(*character), -10, 1e-3);
}

// Each timer sets the opposite of its own call's value. Control goes off at 0 s and on at 1 s; the
// second timer turns it off at 1.5 s and the first turns it on at 2 s. The checks fall at 1.4,
// 1.6, 1.9 and 2.1 s.
TEST_F(AimTest, EachSetControlRunsItsOwnTimer) {
    player->SetControl(false, 2);
    EXPECT_FALSE(player->isControllable());
    Seconds(1);
    player->SetControl(true, 0.5f);
    EXPECT_TRUE(player->isControllable());
    Seconds(0.4);
    EXPECT_TRUE(player->isControllable());
    Seconds(0.2);
    EXPECT_FALSE(player->isControllable()) << "the second call's timer turned it off";
    Seconds(0.3);
    EXPECT_FALSE(player->isControllable()) << "the first timer is still running";
    Seconds(0.2);
    EXPECT_TRUE(player->isControllable()) << "the first timer, 2 s after its call";

    player->SetControl(true, 0);
    Seconds(3);
    EXPECT_TRUE(player->isControllable()) << "no timer without a revert time";
}

TEST_F(AimTest, SetControlCountsGameTime) {
    world.time().SetTimeScale(0.5f);
    // Measured in unscaled time: at half speed, 2 s of game time take 4 s. The wait gives up after
    // 10 s, so a timer that never fires fails the check below.
    const double realStart = world.time().unscaledTime;
    player->SetControl(false, 2);
    while (!player->isControllable() && world.time().unscaledTime - realStart < 10) world.Frame();
    EXPECT_NEAR(world.time().unscaledTime - realStart, 4, 1.0 / 30);
}

TEST_F(AimTest, LoseTriggersTheAnimatorAndChangesTheStateOnce) {
    int changes = 0;
    // Counts changes to Lose alone, so that a second call to player->Lose() can be told from the
    // first.
    game->onStateChange.push_back([&](States s) {
        if (s == States::Lose) ++changes;
    });
    Animator* body = character->animator.Get();
    ASSERT_TRUE(body);
    // Set so that there is a walk for Lose to end; the bool has to be cleared as well as the
    // trigger fired.
    body->SetBool("Walk", true);
    Frames(3);
    EXPECT_TRUE(body->IsInState("Walk"));

    player->Lose();
    EXPECT_FALSE(body->GetBool("Walk"));
    EXPECT_EQ(game->state(), States::Lose);
    world.Frame();
    EXPECT_TRUE(body->IsInState("Lose"));
    player->Lose();
    world.Frame();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(game->state(), States::Lose);
}

TEST_F(AimTest, LoseDrawsItsPunchAndPitchWithoutASoundManager) {
    // The same draws as a run with sound: the punch's number, then its pitch.
    world.random().Seed(5);
    player->Lose();
    // The next number after Lose shows how far the generator has moved. The same seed with the two
    // draws made by hand has to give the same number; a draw left out or added would shift the
    // sequence for whatever draws next.
    const float next = world.random().Range(0.0f, 1.0f);
    world.random().Seed(5);
    world.random().Range(1, 4);
    world.random().Range(0.8f, 1.2f);
    EXPECT_EQ(world.random().Range(0.0f, 1.0f), next);
}

TEST_F(AimTest, ResetCompletesThePlayersTweensAndReturnsToTheOrigin) {
    bool completed = false;
    // A 2 s move cut off after 0.5 s. Completing it runs the callback and would leave the player
    // at (3, 0, 7), so Reset has to set the origin after completing the tweens.
    tweens->Move(player->transform(), {3, 0, 7}, 2).OnComplete([&] { completed = true; });
    player->transform()->SetEulerAngles({0, 90, 0});
    Seconds(0.5);
    player->Reset();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(tweens->IsTweening(player->transform()));
    EXPECT_EQ(player->transform()->position(), Vec3(0));
    EXPECT_EQ(player->transform()->localRotation(), Quat(1, 0, 0, 0));
    // Time for a surviving tween to move the player off the origin again.
    Seconds(0.5);
    EXPECT_EQ(player->transform()->position(), Vec3(0));
}

TEST_F(AimTest, SlowRightAfterRunTweensFromWhereTheSpeedStopped) {
    EXPECT_FLOAT_EQ(player->playerSpeed(), 1.25f) << "once started";
    player->Run();
    EXPECT_FLOAT_EQ(character->animator->speed, 3);
    Seconds(0.5);
    // Read while the speed is still climbing from 1.25 towards 5.5, which the two checks below
    // confirm.
    const float reached = player->playerSpeed();
    EXPECT_GT(reached, 1.25f);
    EXPECT_LT(reached, 5.5f);
    player->Slow();
    EXPECT_FLOAT_EQ(character->animator->speed, 1);
    world.Frame();
    // A slowdown that began at 5.5 would be above this value after one frame.
    EXPECT_LT(player->playerSpeed(), reached) << "from the stopped value down to 1.25";
    Seconds(1.5);
    EXPECT_FLOAT_EQ(player->playerSpeed(), 1.25f);
}

TEST_F(AimTest, MoneyIsTheStoredBalance) {
    EXPECT_EQ(player->money(), 0) << "fresh install";
    player->SetMoney(250);
    EXPECT_EQ(ADataManager::GetInt("MONEY"), 250);
    EXPECT_EQ(prefs->GetInt("MONEY1"), 250) << "under the store's key suffix";
    // Written past the player on purpose: a balance kept in the player would still say 250.
    ADataManager::SetInt("MONEY", 77);
    EXPECT_EQ(player->money(), 77) << "read from the store, not the cached field";
}

TEST_F(AimTest, SettingMoneyShowsItOnTheLabCoinLabelEvenWhileTheLabIsHidden) {
    GameObject* lab = world.CreateGameObject("MenuLab");
    GameObject* label = world.CreateGameObject("tMoney", lab->transform());
    label->AddComponent<RectTransform>();
    Text* text = label->AddComponent<Text>();
    // Hidden before MenuLab is added, so the label has to be written through the game's menuLab
    // pointer without the lab ever having been shown.
    lab->SetActive(false);
    game->menuLab = lab->AddComponent<MenuLab>();
    game->menuLab->tMoney = text;
    player->SetMoney(250);
    EXPECT_EQ(text->text(), "250");
    // 250 - 300 = -50, which ends up on the label as 0.
    player->SetMoney(player->money() - 300);
    EXPECT_EQ(text->text(), "0") << "a balance never goes below zero";
}
