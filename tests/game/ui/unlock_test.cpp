#include "ui_fixture.h"

#include "engine/assets/asset.h"
#include "shared/store/a_data_manager.h"

namespace ui_test {
namespace {

using Pellara::States;

// The shipped row's capsules at positions 4 and 5 open at levels 0 and 3: hand 0 is tracked between them, a
// third of the gauge per win.
class Unlock : public UiWorld {
protected:
    void SetUp() override {
        LoadLevel();
        ASSERT_EQ(lab->GetCapsule(4)->unlockLevel, 0);
        ASSERT_EQ(lab->GetCapsule(5)->unlockLevel, 3);
    }
    // The state machine's win of `level`: the level advances, then the screen displays.
    void WinLevel(int level) {
        Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, level);
        game->SetState(States::Playing);
        game->SetState(States::Unlock);
    }
};

// The very first win moves the gauge: winning level 1 (then L = 2) runs it to a third in 3 s, labelled "33%",
// with Next hidden (a tap there does nothing) until it has filled.
TEST_F(Unlock, GaugeRunsToTheShareOfCompletedLevels) {
    WinLevel(1);
    EXPECT_TRUE(sink.Contains("Level 1 prevHandLevel: 0 currentHandLevel: 3"));
    EXPECT_FLOAT_EQ(data->GetHandUnlock(), 1.0f / 3);
    ASSERT_FALSE(resources->icones.empty());
    EXPECT_EQ(unlock->iFill->sprite, resources->icones[0]);
    EXPECT_EQ(unlock->bNext->transform()->localScale(), engine::Vec3(0));
    Tap("Unlock/Next");
    EXPECT_EQ(game->state(), States::Unlock);
    EXPECT_EQ(AdsShown(test_support::AdFormat::Interstitial), 0u);
    Seconds(1.5);
    EXPECT_GT(unlock->iFill->fillAmount(), 0.0f);
    EXPECT_LT(unlock->iFill->fillAmount(), 1.0f / 3);
    Seconds(1.6);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 1.0f / 3);
    Frames(1);
    EXPECT_EQ(unlock->tFill->text(), "33%");
    Seconds(0.4);
    EXPECT_NEAR(unlock->bNext->transform()->localScale().x, 1, 1e-4);
    EXPECT_EQ(data->GetHandIndex(), 0);
}

// The last level of the span fills the gauge: the progress resets and the next hand is tracked.
TEST_F(Unlock, FullGaugeUnlocksTheHand) {
    data->SetHandUnlock(2.0f / 3);
    WinLevel(3);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 2.0f / 3); // from where the previous win left it
    Seconds(3.1);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 1.0f);
    EXPECT_EQ(data->GetHandIndex(), 1);
    EXPECT_FLOAT_EQ(data->GetHandUnlock(), 0.0f);
}

// A progress left at 1 or more by an interrupted animation starts again from 0.
TEST_F(Unlock, StaleFullProgressRestartsFromEmpty) {
    data->SetHandUnlock(1.0f);
    WinLevel(1);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 0.0f);
}

TEST_F(Unlock, LabelTruncatesAndHoldsWhileAnAdShows) {
    WinLevel(1);
    Seconds(3.2);
    unlock->iFill->SetFillAmount(0.999f);
    Frames(1);
    EXPECT_EQ(unlock->tFill->text(), "99%");
    adSdk.Displayed(test_support::AdFormat::Rewarded); // a rewarded ad on screen
    unlock->iFill->SetFillAmount(0.5f);
    Frames(1);
    EXPECT_EQ(unlock->tFill->text(), "99%");
}

} // namespace
} // namespace ui_test
