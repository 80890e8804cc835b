#include "ui_fixture.h"

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/level/map.h"
#include "game/player/arm.h"
#include "game/powers/power.h"
#include "shared/store/a_data_manager.h"

namespace ui_test {
namespace {

using Pellara::States;

class Lab : public UiWorld {
protected:
    void EnterLab(const std::vector<CapsuleOffer>& row) {
        BuildLevel(row);
        home->bPlay->Press();
        ASSERT_EQ(game->state(), States::Lab);
        Frames(1);
    }
};

// The first choice mutates the right arm, the second the left; both are remembered, and Play shows after the
// choice's 2 s plus the closing 0.25 s.
TEST_F(Lab, ChoicesMutateTheRightArmThenTheLeft) {
    EnterLab({{0}, {0}, {0}});
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_FALSE(Shown(lab->bPlay.Get()));
    lab->bChoice->Press();
    EXPECT_TRUE(character->armRReady());
    EXPECT_FALSE(character->armLReady());
    EXPECT_EQ(character->armR->id(), 1);
    Seconds(2.05); // UsableButtons
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_TRUE(Shown(lab->bReset.Get()));
    lab->bNext->Press();
    EXPECT_EQ(lab->posValue(), 1);
    Seconds(0.3);
    lab->bChoice->Press();
    EXPECT_TRUE(character->armLReady());
    EXPECT_EQ(character->armL->id(), 2);
    EXPECT_EQ(character->armR->id(), 1);
    EXPECT_EQ(lab->previousHand(0), 1);
    EXPECT_EQ(lab->previousHand(1), 2);
    Seconds(2.2);
    EXPECT_FALSE(Shown(lab->bPlay.Get()));
    Seconds(0.1);
    EXPECT_TRUE(Shown(lab->bPlay.Get()));
    EXPECT_FALSE(Shown(lab->bNext.Get()));
    EXPECT_FALSE(Shown(lab->bPrevious.Get()));
}

// Play waits for the interstitial, then enters Playing with the room hidden, the map shown and the player on
// the first step's start point, facing its way.
TEST_F(Lab, PlayEntersPlayingWithTheMapShown) {
    EnterLab({{0}, {0}});
    character->SetArms(1, 2);
    lab->LabEnd();
    lab->bPlay->Press();
    ASSERT_EQ(AdsShown(test_support::AdFormat::Interstitial), 1u);
    EXPECT_EQ(game->state(), States::Lab);
    CloseInterstitials();
    EXPECT_EQ(game->state(), States::Playing);
    ASSERT_TRUE(game->map());
    EXPECT_TRUE(game->map()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(room->activeSelf());
    EXPECT_TRUE(Shown(gameScreen));
    const engine::Vec3 pos = player->transform()->position();
    EXPECT_NEAR(pos.x, 3, 1e-4);
    EXPECT_NEAR(pos.z, 7, 1e-4);
    const engine::Vec3 forward = player->transform()->forward();
    EXPECT_NEAR(forward.x, 1, 1e-4);
    EXPECT_EQ(character->transform()->localPosition(), engine::Vec3(0));
}

// The next visit's previous-hands button gives both arms last visit's pair and shows Play 0.45 s later.
TEST_F(Lab, PreviousHandsReapplyTheLastPair) {
    EnterLab({{0}, {0}, {0}});
    EXPECT_FALSE(Shown(lab->bPreviousHands.Get()));
    lab->bChoice->Press();
    Seconds(2.05);
    lab->bNext->Press();
    Seconds(0.3);
    lab->bNext->Press();
    Seconds(0.3);
    lab->bChoice->Press();
    Seconds(2.3);
    game->SetState(States::Lose);
    game->SetState(States::Home);
    home->bPlay->Press();
    EXPECT_FALSE(character->armRReady());
    EXPECT_TRUE(Shown(lab->bPreviousHands.Get()));
    lab->bPreviousHands->Press();
    EXPECT_EQ(character->armR->id(), 1);
    EXPECT_EQ(character->armL->id(), 3);
    Seconds(0.4);
    EXPECT_FALSE(Shown(lab->bPlay.Get()));
    Seconds(0.1);
    EXPECT_TRUE(Shown(lab->bPlay.Get()));
}

// Browsing is off while the character walks; the ends of the row disable their button.
TEST_F(Lab, BrowsingFollowsTheRow) {
    EnterLab({{0}, {0}});
    EXPECT_FALSE(lab->bPrevious->enabled());
    lab->bNext->Press();
    EXPECT_FALSE(lab->bNext->enabled());
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    Seconds(0.3);
    EXPECT_FALSE(lab->bNext->enabled()); // the last capsule
    EXPECT_TRUE(lab->bPrevious->enabled());
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_NEAR(character->transform()->position().x, 12, 1e-3);
}

// A locked capsule (unlock level above the completed levels) and a fake one offer no choice.
TEST_F(Lab, LockedAndFakeCapsulesOfferNoChoice) {
    EnterLab({{0}, {1}, {0}});
    lab->GetCapsule(2)->isFake = true;
    EXPECT_TRUE(lab->GetCapsule(1)->isLocked());
    EXPECT_FALSE(lab->GetCapsule(0)->isLocked());
    lab->bNext->Press();
    Seconds(0.3);
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    lab->bNext->Press();
    Seconds(0.3);
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
}

// A paid capsule of 300 coins: with 250 only the ad is offered, with 300 only coins, and paying leaves 0; once
// chosen it stays free, in the store too.
TEST_F(Lab, PaidCapsulesTakeCoinsWhenTheBalanceCovers) {
    EnterLab({{0}, {0, true, 300}});
    EXPECT_TRUE(lab->GetCapsule(1)->iAd->activeSelf());
    player->SetMoney(250);
    lab->bNext->Press();
    Seconds(0.3);
    EXPECT_TRUE(Shown(lab->bUnlock.Get()));
    EXPECT_FALSE(Shown(lab->bUnlockMoney.Get()));
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    EXPECT_EQ(lab->tPriceAd->text(), "300$");

    player->SetMoney(300);
    lab->UsableButtons();
    EXPECT_FALSE(Shown(lab->bUnlock.Get()));
    ASSERT_TRUE(Shown(lab->bUnlockMoney.Get()));
    lab->bUnlockMoney->Press();
    EXPECT_EQ(player->money(), 0);
    EXPECT_EQ(character->armR->id(), 2);
    Pellara::Capsule* paid = lab->GetCapsule(1);
    EXPECT_FALSE(paid->iAd->activeSelf());
    Seconds(0.7); // Chosen runs 0.6 s after the choice
    EXPECT_FALSE(paid->isReward);
    EXPECT_FALSE(Pellara::ADataManager::GetBool("CapsuleLocked2", true));
}

// A locked capsule names its hand, shows "Level" and its unlock level, and says what opens it where the Choose
// button stands.
TEST_F(Lab, ALockedCapsuleSaysWhyItCannotBeTaken) {
    EnterLab({{0}, {3}});
    EXPECT_EQ(lab->tCapsuleName->text(), "HAND1");
    EXPECT_FALSE(lab->tCapsuleLock->gameObject()->activeSelf());
    lab->bNext->Press();
    Seconds(0.3);
    EXPECT_EQ(lab->tCapsuleName->text(), "HAND2");
    ASSERT_TRUE(lab->tCapsuleLock->gameObject()->activeSelf());
    EXPECT_EQ(lab->tCapsuleLock->text(), "Level\n3");
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    ASSERT_TRUE(lab->tLockReason->gameObject()->activeSelf());
    EXPECT_EQ(lab->tLockReason->text(), "Win level 3 to open");
    lab->bPrevious->Press();
    EXPECT_FALSE(lab->tLockReason->gameObject()->activeSelf());
}

float SkinX(const Pellara::MenuLab& lab) { return lab.bSkin->GetComponent<engine::RectTransform>()->anchoredPosition().x; }

bool SkinOn(const Pellara::Character& c, int id) {
    for (const Pellara::Arm* arm : {c.armR.Get(), c.armL.Get()})
        if (!arm->hands[static_cast<size_t>(id)]->GetComponent<Pellara::Power>()->_isSkinActive) return false;
    return true;
}

// A capsule without a skin parks the button, not pressable; one with a skin slides it out on the first press,
// buys on the second (coins), and toggles the bought skin on both arms from then on, also after a restart.
TEST_F(Lab, ASkinIsShownThenBoughtWithCoinsThenToggled) {
    EnterLab({{0, false, 0, -1}, {0, false, 0, 200}});
    EXPECT_FALSE(lab->bSkin->interactable());
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_CLOSE);
    player->SetMoney(250);
    lab->bNext->Press();
    Seconds(0.3);
    ASSERT_TRUE(lab->bSkin->interactable());
    EXPECT_EQ(lab->tSkinPrice->text(), "200");
    EXPECT_TRUE(lab->iLock->activeSelf());
    lab->bSkin->Press();
    Seconds(0.3);
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_OPEN_MONEY);
    EXPECT_TRUE(lab->skinActivated());
    EXPECT_EQ(player->money(), 250) << "the first press only shows the price";
    lab->bSkin->Press();
    EXPECT_EQ(player->money(), 50);
    EXPECT_TRUE(Pellara::ADataManager::GetBool("SKIN2"));
    EXPECT_FALSE(lab->iLock->activeSelf());
    EXPECT_EQ(lab->GetCapsule(1)->hole->sharedMaterial(), resources->capsuleSkinMaterial);
    EXPECT_TRUE(SkinOn(*character, 2));
    Seconds(0.3);
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_CLOSE);
    lab->bSkin->Press();
    EXPECT_FALSE(SkinOn(*character, 2)) << "a bought skin toggles";
    EXPECT_EQ(player->money(), 50);
    lab->Init();
    EXPECT_TRUE(lab->isSkinUnlocked(1)) << "the bought skin is read back from the store";
}

// Without the coins the second press asks for a rewarded ad; only an earned reward buys the skin.
TEST_F(Lab, ASkinWithoutTheCoinsTakesARewardedAd) {
    EnterLab({{0, false, 0, 300}, {0}});
    player->SetMoney(10);
    lab->bSkin->Press();
    Seconds(0.3);
    lab->bSkin->Press();
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 1u);
    CloseRewarded(false);
    EXPECT_FALSE(Pellara::ADataManager::GetBool("SKIN1"));
    lab->bSkin->Press();
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 2u);
    CloseRewarded(true);
    EXPECT_TRUE(Pellara::ADataManager::GetBool("SKIN1"));
    EXPECT_EQ(player->money(), 10);
}

// The ad path takes the capsule only when the reward was earned.
TEST_F(Lab, PaidCapsulesByAdNeedTheReward) {
    EnterLab({{0}, {0, true, 300}});
    lab->bNext->Press();
    Seconds(0.3);
    lab->bUnlock->Press();
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 1u);
    CloseRewarded(false);
    EXPECT_FALSE(character->armRReady());
    lab->bUnlock->Press();
    CloseRewarded(true);
    EXPECT_TRUE(character->armRReady());
    EXPECT_EQ(character->armR->id(), 2);
}

} // namespace
} // namespace ui_test
