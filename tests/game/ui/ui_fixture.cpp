/*
 * Builds the world the screen tests run in: the shipped level at a fixed screen size, with a
 * scripted ad SDK in place of a real one. The constructor registers that SDK and the ad settings,
 * then LoadLevel starts the ads manager if wanted, loads the scene and fills the pointers the
 * tests read. Tap and the two Close methods use those pointers and the SDK, so LoadLevel has to
 * run first.
 */
#include "ui_fixture.h"

#include "kit/ads/ads_manager.h"
#include "tests/support/game_world.h"
#include "tests/support/screen_tap.h"

namespace ui_test {

using namespace engine;

namespace {

test_support::TestWorldSettings ScreensSettings() {
    using test_support::Systems;
    test_support::TestWorldSettings settings = test_support::GameSettings(
        Systems::Input | Systems::Ui | Systems::Physics | Systems::Navigation | Systems::Animation | Systems::Tweens);
    settings.screenWidth = kScreenWidth;
    settings.screenHeight = kScreenHeight;
    return settings;
}

} // namespace

UiWorld::UiWorld() : TestWorld(ScreensSettings()) {
    world.SetService<AdMediationSdk>(&adSdk);
    kitConfig->AndroidInterstitial = "inter";
    kitConfig->AndroidRewarded = "rewarded";
    kitConfig->UseBanners = false;
    // With no interval and no skipped first call, a test can expect an interstitial at each
    // request, even several in quick succession.
    kitConfig->InterstitialInterval = 0;
    kitConfig->SetSkipFirstInterCall(false);
}

// The scene goes before the scripted SDK its ads manager talks to.
UiWorld::~UiWorld() { world.Quit(); }

// A failed ASSERT here returns from LoadLevel only; the calling test carries on, possibly with
// null pointers.
void UiWorld::LoadLevel(bool withAds) {
    if (withAds) {
        StartHub(kitConfig, [](GameObject& hub) { hub.AddComponent<Pellara::Hubwork::AdsManager>(); });
        adSdk.FinishInitialization();
        adSdk.ready[test_support::AdFormat::Interstitial] = true;
        adSdk.ready[test_support::AdFormat::Rewarded] = true;
    }
    ASSERT_TRUE(LoadLevelScene()) << assets->LastError();

    GameObject* g = world.FindGameObject("Game");
    ASSERT_TRUE(g);
    game = g->GetComponent<Pellara::Game>();
    data = g->GetComponent<Pellara::DataManager>();
    resources = g->GetComponent<Pellara::ResourcesManager>();
    // Hooked up before the first frame, so states entered during it are recorded too; tests clear
    // the list before counting.
    game->onStateChange.push_back([this](Pellara::States s) { entered.push_back(s); });
    home = game->menuHome.Get();
    gameScreen = game->menuGame.Get();
    lose = game->menuLose.Get();
    win = game->menuWin.Get();
    lab = game->menuLab.Get();
    unlock = game->menuUnlock.Get();
    ASSERT_TRUE(home && gameScreen && lose && win && lab && unlock);
    ratePopup = home->ratePopup.Get();
    canvas = home->transform()->parent();
    room = lab->capsulesParent->parent()->gameObject();
    player = world.FindGameObject("Player")->GetComponent<Pellara::Player>();
    ASSERT_TRUE(player && player->character());
    character = player->character();
    world.Frame();
    ASSERT_EQ(game->state(), Pellara::States::Home);
}

void UiWorld::Tap(const std::string& path) {
    RectTransform* rect = test_support::FindRect(canvas, path);
    ASSERT_TRUE(rect) << "no UI rectangle at " << path;
    // The tap goes through input at a screen point, so a popup covering the button receives it
    // instead.
    test_support::TapAt(world, *input, test_support::TapPoint(*rect, Vec2(kScreenWidth, kScreenHeight)));
}

void UiWorld::CloseInterstitials() {
    adSdk.Displayed(test_support::AdFormat::Interstitial);
    adSdk.Hidden(test_support::AdFormat::Interstitial);
    adSdk.ready[test_support::AdFormat::Interstitial] = true;
}

void UiWorld::CloseRewarded(bool granted) {
    adSdk.Displayed(test_support::AdFormat::Rewarded);
    // The reward is reported before the ad hides; without it the ad just closes and nothing is
    // bought.
    if (granted) adSdk.Rewarded();
    adSdk.Hidden(test_support::AdFormat::Rewarded);
    adSdk.ready[test_support::AdFormat::Rewarded] = true;
}

} // namespace ui_test
