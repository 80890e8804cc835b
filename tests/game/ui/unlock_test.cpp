#include "ui_fixture.h"

#include "engine/assets/asset.h"
#include "shared/store/a_data_manager.h"

namespace ui_test {
namespace {

using Pellara::States;

// Capsules 4 and 5 open at levels 5 and 10: hand 0 is tracked between them.
const std::vector<CapsuleOffer> kRow{{0}, {0}, {1}, {2}, {5}, {10}, {15}};

class Unlock : public UiWorld {
protected:
    void SetUp() override {
        BuildLevel(kRow);
        resources->icones = {std::make_shared<engine::Sprite>(), std::make_shared<engine::Sprite>()};
    }
    // The state machine's win: the level advances, then the screen displays.
    void WinLevel(int level) {
        Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, level);
        game->SetState(States::Playing);
        game->SetState(States::Unlock);
    }
};

// Winning level 6 (L = 7) runs the gauge to 0.2 in 3 s, labelled "20%", with Next hidden until it has filled.
TEST_F(Unlock, GaugeRunsToTheShareOfCompletedLevels) {
    WinLevel(6);
    EXPECT_TRUE(sink.Contains("Level 6 prevHandLevel: 5 currentHandLevel: 10"));
    EXPECT_FLOAT_EQ(data->GetHandUnlock(), 0.2f);
    EXPECT_EQ(unlock->iFill->sprite, resources->icones[0]);
    EXPECT_EQ(unlock->bNext->transform()->localScale(), engine::Vec3(0));
    Seconds(1.5);
    EXPECT_GT(unlock->iFill->fillAmount(), 0.0f);
    EXPECT_LT(unlock->iFill->fillAmount(), 0.2f);
    Seconds(1.6);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 0.2f);
    Frames(1);
    EXPECT_EQ(unlock->tFill->text(), "20%");
    Seconds(0.4);
    EXPECT_NEAR(unlock->bNext->transform()->localScale().x, 1, 1e-4);
    EXPECT_EQ(data->GetHandIndex(), 0);
}

// The last level of the span fills the gauge: the progress resets and the next hand is tracked.
TEST_F(Unlock, FullGaugeUnlocksTheHand) {
    data->SetHandUnlock(0.8f);
    WinLevel(10);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 0.8f); // from where the previous win left it
    Seconds(3.1);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 1.0f);
    EXPECT_EQ(data->GetHandIndex(), 1);
    EXPECT_FLOAT_EQ(data->GetHandUnlock(), 0.0f);
}

// A progress left at 1 or more by an interrupted animation starts again from 0.
TEST_F(Unlock, StaleFullProgressRestartsFromEmpty) {
    data->SetHandUnlock(1.0f);
    WinLevel(6);
    EXPECT_FLOAT_EQ(unlock->iFill->fillAmount(), 0.0f);
}

TEST_F(Unlock, LabelTruncatesAndHoldsWhileAnAdShows) {
    WinLevel(6);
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
