#include "ui_fixture.h"

#include <algorithm>

#include "engine/ui/grid_layout_group.h"
#include "game/level/map.h"
#include "shared/store/a_data_manager.h"

namespace ui_test {
namespace {

using Pellara::States;

class Menus : public UiWorld {};

TEST_F(Menus, HomePlayOpensTheLab) {
    LoadLevel();
    Tap("Home/Play");
    EXPECT_EQ(game->state(), States::Lab);
    EXPECT_TRUE(Shown(lab));
    EXPECT_FALSE(Shown(home));
}

// Every way back to Home passes through one interstitial opportunity; the state changes only when the ad side
// runs the continuation, and a continuation run twice enters Home once.
TEST_F(Menus, EveryWayHomeWaitsForTheInterstitialAndRunsOnce) {
    LoadLevel();
    struct Case {
        const char* name;
        States from;
        const char* button;
        double shownAfter; // seconds until the button shows
    };
    const Case cases[] = {
        {"game Back", States::Playing, "Game/Back", 0},
        {"lose Retry", States::Lose, "Lose/Retry", 0},
        {"win Next", States::Win, "Win/Next", 0},
        {"unlock Next", States::Unlock, "Unlock/Next", 3.5}, // once the gauge has filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->SetState(c.from);
        Frames(1); // the screen's first frame wires its button
        Seconds(c.shownAfter);
        adSdk.shows.clear();
        Tap(c.button);
        ASSERT_EQ(AdsShown(test_support::AdFormat::Interstitial), 1u);
        EXPECT_EQ(game->state(), c.from);
        entered.clear();
        CloseInterstitials();
        adSdk.Hidden(test_support::AdFormat::Interstitial); // a stray second close
        EXPECT_EQ(game->state(), States::Home);
        EXPECT_EQ(std::count(entered.begin(), entered.end(), States::Home), 1);
    }
}

TEST_F(Menus, WithoutAdsTheWayHomeIsImmediate) {
    LoadLevel(false);
    game->SetState(States::Lose);
    Frames(1);
    Tap("Lose/Retry");
    EXPECT_EQ(game->state(), States::Home);
}

TEST_F(Menus, HomeAsksTheRatePopupFromLevelFourOnEveryDisplay) {
    LoadLevel();
    Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, 3);
    home->Display();
    EXPECT_FALSE(ratePopup->gameObject()->activeSelf());
    Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, 4);
    home->Display();
    EXPECT_TRUE(ratePopup->gameObject()->activeSelf());
    EXPECT_TRUE(ratePopup->GetRatePopupShown());
    Tap("Home/Play");
    EXPECT_EQ(game->state(), States::Home) << "the popup covers the screen under it";
    Tap("Home/RatePopup/Stars/Panel/NotNow");
    EXPECT_FALSE(ratePopup->gameObject()->activeSelf());
    home->Display();
    EXPECT_TRUE(ratePopup->gameObject()->activeSelf()) << "asked again at every display";
}

TEST_F(Menus, ASubmittedRatingAddsOneHundredCoinsAndAClosedOneNothing) {
    LoadLevel();
    Frames(2);
    player->SetMoney(20);
    Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, 4);
    home->Display();
    Tap("Home/RatePopup/Stars/Panel/NotNow");
    EXPECT_EQ(player->money(), 20);
    home->Display();
    Tap("Home/RatePopup/Stars/Panel/Star1"); // two stars: the feedback page
    EXPECT_EQ(player->money(), 20);
    Tap("Home/RatePopup/Feedback/Panel/Submit");
    EXPECT_EQ(player->money(), 120);
    EXPECT_EQ(lab->tMoney->text(), "120");
}

// The hint shows on the first showing of the game screen for 8 s of game time, and not on the next level.
TEST_F(Menus, TutorialHidesAfterEightSecondsAndShowsOncePerRun) {
    LoadLevel();
    game->SetState(States::Playing);
    Frames(1);
    EXPECT_TRUE(gameScreen->tuto->activeSelf());
    EXPECT_FALSE(gameScreen->moveFaster->activeSelf());
    Seconds(7.9);
    EXPECT_TRUE(gameScreen->tuto->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(gameScreen->tuto->activeSelf());

    game->SetState(States::Lose);
    game->SetState(States::Home);
    game->SetState(States::Playing);
    Frames(2);
    EXPECT_FALSE(gameScreen->tuto->activeSelf());
}

// A frame after the screen starts, the power buttons' layout is frozen and they take presses.
TEST_F(Menus, PowerButtonsBecomeUsableTheFrameAfterStart) {
    LoadLevel();
    game->SetState(States::Playing);
    Frames(1);
    EXPECT_FALSE(gameScreen->BPowerRight->interactable());
    Frames(1);
    EXPECT_TRUE(gameScreen->BPowerLeft->interactable());
    EXPECT_TRUE(gameScreen->BPowerRight->interactable());
    EXPECT_FALSE(gameScreen->BPowerRight->GetComponentInParent<engine::GridLayoutGroup>()->enabled());
}

TEST_F(Menus, PowerButtonsFireTheirArmsPowerUnlessLocked) {
    LoadLevel();
    // Counters stand in for the hands' own powers.
    auto counting = [this](engine::GameObject* hand) {
        world.DestroyImmediate(hand->FindComponent([](engine::Component* c) { return dynamic_cast<Pellara::ArmPower*>(c) != nullptr; }));
        return hand->AddComponent<CountingPower>();
    };
    auto* right = counting(character->armR->hands[6].Get());
    auto* left = counting(character->armL->hands[7].Get());
    character->SetArms(6, 7);
    Seconds(1.0); // the quick reload shows the hands
    game->SetState(States::Playing);
    Frames(2);
    Tap("Game/Powers/PowerRight");
    Tap("Game/Powers/PowerLeft");
    EXPECT_EQ(right->actions, (std::vector<bool>{true}));
    EXPECT_EQ(left->actions, (std::vector<bool>{false}));
    gameScreen->lockButtons = true;
    Tap("Game/Powers/PowerRight");
    EXPECT_EQ(right->actions.size(), 1u);
}

// Each side hides and shows only its own button; the lab shows both again on entry.
TEST_F(Menus, LockAndUnlockActionTouchOnlyTheirSide) {
    LoadLevel();
    game->SetState(States::Playing);
    gameScreen->LockAction(true);
    EXPECT_FALSE(Shown(gameScreen->BPowerRight.Get()));
    EXPECT_TRUE(Shown(gameScreen->BPowerLeft.Get()));
    gameScreen->LockAction(false);
    EXPECT_FALSE(Shown(gameScreen->BPowerLeft.Get()));
    gameScreen->UnlockAction(true);
    EXPECT_TRUE(Shown(gameScreen->BPowerRight.Get()));
    EXPECT_FALSE(Shown(gameScreen->BPowerLeft.Get()));
    game->SetState(States::Lose);
    game->SetState(States::Home);
    game->SetState(States::Lab);
    EXPECT_TRUE(Shown(gameScreen->BPowerRight.Get()));
    EXPECT_TRUE(Shown(gameScreen->BPowerLeft.Get()));
}

} // namespace
} // namespace ui_test
