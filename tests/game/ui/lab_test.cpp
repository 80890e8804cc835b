#include "ui_fixture.h"

#include <cstdlib>

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/arm.h"
#include "game/powers/power.h"
#include "shared/store/a_data_manager.h"

namespace ui_test {
namespace {

using Pellara::States;

// Row positions of the shipped lab room used here: free capsules, the paid one (300 coins), one with a skin of
// 200 coins, one without a skin, and the first locked one (level 3).
constexpr int kKraken = 0;
constexpr int kWerewolf = 2;
constexpr int kGhost = 3;
constexpr int kDemon = 5;

class Lab : public UiWorld {
protected:
    void EnterLab() {
        LoadLevel();
        Tap("Home/Play");
        ASSERT_EQ(game->state(), States::Lab);
        Frames(1);
    }
    // Walks the row `steps` capsules on (back when negative), waiting out each walk.
    void Walk(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            Tap(steps > 0 ? "Lab/Next" : "Lab/Previous");
            Seconds(0.3);
        }
    }
};

// The first choice mutates the right arm, the second the left; both are remembered, and Play shows after the
// choice's 2 s plus the closing 0.25 s.
TEST_F(Lab, ChoicesMutateTheRightArmThenTheLeft) {
    EnterLab();
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_FALSE(Shown(lab->bPlay.Get()));
    Tap("Lab/Choice");
    EXPECT_TRUE(character->armRReady());
    EXPECT_FALSE(character->armLReady());
    EXPECT_EQ(character->armR->id(), 1);
    Seconds(2.05); // UsableButtons
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_TRUE(Shown(lab->bReset.Get()));
    Tap("Lab/Next");
    EXPECT_EQ(lab->posValue(), 1);
    Seconds(0.3);
    Tap("Lab/Choice");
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
    EnterLab();
    character->SetArms(1, 2);
    lab->LabEnd();
    Tap("Lab/Play");
    ASSERT_EQ(AdsShown(test_support::AdFormat::Interstitial), 1u);
    EXPECT_EQ(game->state(), States::Lab);
    CloseInterstitials();
    EXPECT_EQ(game->state(), States::Playing);
    ASSERT_TRUE(game->map());
    EXPECT_TRUE(game->map()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(room->activeSelf());
    EXPECT_TRUE(Shown(gameScreen));
    const Pellara::Step* first = game->map()->transform()->GetChild(0)->GetChild(0)->GetComponent<Pellara::Step>();
    ASSERT_TRUE(first && first->startPos);
    const engine::Vec3 pos = player->transform()->position();
    const engine::Vec3 start = first->startPos->position();
    EXPECT_NEAR(pos.x, start.x, 1e-4);
    EXPECT_NEAR(pos.z, start.z, 1e-4);
    const engine::Vec3 forward = player->transform()->forward();
    EXPECT_NEAR(glm::dot(forward, first->startPos->forward()), 1, 1e-4);
    EXPECT_EQ(character->transform()->localPosition(), engine::Vec3(0));
}

// The next visit's previous-hands button gives both arms last visit's pair and shows Play 0.45 s later; on the
// first visit it is hidden, and a tap where it stands does nothing.
TEST_F(Lab, PreviousHandsReapplyTheLastPair) {
    EnterLab();
    EXPECT_FALSE(Shown(lab->bPreviousHands.Get()));
    Tap("Lab/PreviousHands");
    EXPECT_FALSE(character->armRReady());
    Tap("Lab/Choice");
    Seconds(2.05);
    Walk(kGhost);
    Tap("Lab/Choice");
    Seconds(2.3);
    game->SetState(States::Lose);
    game->SetState(States::Home);
    Tap("Home/Play");
    EXPECT_FALSE(character->armRReady());
    EXPECT_TRUE(Shown(lab->bPreviousHands.Get()));
    Tap("Lab/PreviousHands");
    EXPECT_EQ(character->armR->id(), 1);
    EXPECT_EQ(character->armL->id(), kGhost + 1);
    Seconds(0.4);
    EXPECT_FALSE(Shown(lab->bPlay.Get()));
    Seconds(0.1);
    EXPECT_TRUE(Shown(lab->bPlay.Get()));
}

// Browsing is off while the character walks; the ends of the row disable their button.
TEST_F(Lab, BrowsingFollowsTheRow) {
    EnterLab();
    EXPECT_FALSE(lab->bPrevious->enabled());
    Tap("Lab/Next");
    EXPECT_FALSE(lab->bNext->enabled());
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    Seconds(0.3);
    EXPECT_TRUE(lab->bPrevious->enabled());
    EXPECT_TRUE(Shown(lab->bChoice.Get()));
    EXPECT_NEAR(character->transform()->position().x, 12, 1e-3);
    Walk(lab->capsuleCount() - 2);
    EXPECT_EQ(lab->posValue(), lab->capsuleCount() - 1);
    EXPECT_FALSE(lab->bNext->enabled()); // the last capsule
    Tap("Lab/Next");
    EXPECT_EQ(lab->posValue(), lab->capsuleCount() - 1);
}

// A locked capsule (unlock level above the completed levels) and a fake one offer no choice.
TEST_F(Lab, LockedAndFakeCapsulesOfferNoChoice) {
    EnterLab();
    lab->GetCapsule(1)->isFake = true;
    EXPECT_TRUE(lab->GetCapsule(kDemon)->isLocked());
    EXPECT_FALSE(lab->GetCapsule(kKraken)->isLocked());
    Walk(1);
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    Walk(kDemon - 1);
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
}

// A paid capsule of 300 coins: with 250 only the ad is offered, with 300 only coins, and paying leaves 0; once
// chosen it stays free, in the store too.
TEST_F(Lab, PaidCapsulesTakeCoinsWhenTheBalanceCovers) {
    EnterLab();
    Pellara::Capsule* paid = lab->GetCapsule(kWerewolf);
    ASSERT_TRUE(paid->isReward);
    ASSERT_EQ(paid->price, 300);
    EXPECT_TRUE(paid->iAd->activeSelf());
    player->SetMoney(250);
    Walk(kWerewolf);
    EXPECT_TRUE(Shown(lab->bUnlock.Get()));
    EXPECT_FALSE(Shown(lab->bUnlockMoney.Get()));
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    EXPECT_EQ(lab->tPriceAd->text(), "300$");

    player->SetMoney(300);
    lab->UsableButtons();
    EXPECT_FALSE(Shown(lab->bUnlock.Get()));
    ASSERT_TRUE(Shown(lab->bUnlockMoney.Get()));
    Tap("Lab/UnlockMoney");
    EXPECT_EQ(player->money(), 0);
    EXPECT_EQ(character->armR->id(), kWerewolf + 1);
    EXPECT_FALSE(paid->iAd->activeSelf());
    Seconds(0.7); // Chosen runs 0.6 s after the choice
    EXPECT_FALSE(paid->isReward);
    EXPECT_FALSE(Pellara::ADataManager::GetBool("CapsuleLocked3", true));
}

// A locked capsule names its hand, shows "Level" and its unlock level, and says what opens it where the Choose
// button stands.
TEST_F(Lab, ALockedCapsuleSaysWhyItCannotBeTaken) {
    EnterLab();
    EXPECT_EQ(lab->tCapsuleName->text(), "KRAKEN");
    EXPECT_FALSE(lab->tCapsuleLock->gameObject()->activeSelf());
    Walk(kDemon);
    EXPECT_EQ(lab->tCapsuleName->text(), "DEMON");
    ASSERT_TRUE(lab->tCapsuleLock->gameObject()->activeSelf());
    EXPECT_EQ(lab->tCapsuleLock->text(), "Level\n3");
    EXPECT_FALSE(Shown(lab->bChoice.Get()));
    ASSERT_TRUE(lab->tLockReason->gameObject()->activeSelf());
    EXPECT_EQ(lab->tLockReason->text(), "Opens after 3 won levels");
    Tap("Lab/Previous");
    EXPECT_FALSE(lab->tLockReason->gameObject()->activeSelf());
}

float SkinX(const Pellara::MenuLab& lab) { return lab.bSkin->GetComponent<engine::RectTransform>()->anchoredPosition().x; }

bool SkinOn(const Pellara::Character& c, int id) {
    for (const Pellara::Arm* arm : {c.armR.Get(), c.armL.Get()})
        if (!arm->hands[static_cast<size_t>(id)]->GetComponent<Pellara::Power>()->_isSkinActive) return false;
    return true;
}

// A capsule without a skin parks the button, not pressable; one with a skin slides it out on the first tap,
// buys on the second (coins), and toggles the bought skin on both arms from then on, tapped where it sits
// parked at the screen's edge, also after a restart.
TEST_F(Lab, ASkinIsShownThenBoughtWithCoinsThenToggled) {
    EnterLab();
    ASSERT_EQ(lab->GetCapsule(kKraken)->skinPrice, 200);
    ASSERT_EQ(lab->GetCapsule(kGhost)->skinPrice, -1);
    Walk(kGhost);
    EXPECT_FALSE(lab->bSkin->interactable());
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_CLOSE);
    player->SetMoney(250);
    Walk(kKraken - kGhost);
    ASSERT_EQ(lab->posValue(), kKraken);
    ASSERT_TRUE(lab->bSkin->interactable());
    EXPECT_EQ(lab->tSkinPrice->text(), "200");
    EXPECT_TRUE(lab->iLock->activeSelf());
    Tap("Lab/Skin");
    Seconds(0.3);
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_OPEN_MONEY);
    EXPECT_TRUE(lab->skinActivated());
    EXPECT_EQ(player->money(), 250) << "the first tap only shows the price";
    Tap("Lab/Skin");
    EXPECT_EQ(player->money(), 50);
    EXPECT_TRUE(Pellara::ADataManager::GetBool("SKIN1"));
    EXPECT_FALSE(lab->iLock->activeSelf());
    EXPECT_EQ(lab->GetCapsule(kKraken)->hole->sharedMaterial(), resources->capsuleSkinMaterial);
    EXPECT_TRUE(SkinOn(*character, 1));
    Seconds(0.3);
    EXPECT_FLOAT_EQ(SkinX(*lab), Pellara::MenuLab::SKIN_ANCHOR_CLOSE);
    Tap("Lab/Skin");
    EXPECT_FALSE(SkinOn(*character, 1)) << "a bought skin toggles";
    EXPECT_EQ(player->money(), 50);
    lab->Init();
    EXPECT_TRUE(lab->isSkinUnlocked(kKraken)) << "the bought skin is read back from the store";
}

// Without the coins the second tap asks for a rewarded ad; only an earned reward buys the skin.
TEST_F(Lab, ASkinWithoutTheCoinsTakesARewardedAd) {
    EnterLab();
    player->SetMoney(10);
    Tap("Lab/Skin");
    Seconds(0.3);
    Tap("Lab/Skin");
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 1u);
    CloseRewarded(false);
    EXPECT_FALSE(Pellara::ADataManager::GetBool("SKIN1"));
    Tap("Lab/Skin");
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 2u);
    CloseRewarded(true);
    EXPECT_TRUE(Pellara::ADataManager::GetBool("SKIN1"));
    EXPECT_EQ(player->money(), 10);
}

// The ad path takes the capsule only when the reward was earned.
TEST_F(Lab, PaidCapsulesByAdNeedTheReward) {
    EnterLab();
    Walk(kWerewolf);
    Tap("Lab/Unlock");
    ASSERT_EQ(AdsShown(test_support::AdFormat::Rewarded), 1u);
    CloseRewarded(false);
    EXPECT_FALSE(character->armRReady());
    Tap("Lab/Unlock");
    CloseRewarded(true);
    EXPECT_TRUE(character->armRReady());
    EXPECT_EQ(character->armR->id(), kWerewolf + 1);
}

} // namespace
} // namespace ui_test
