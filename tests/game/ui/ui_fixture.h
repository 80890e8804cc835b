#pragma once
// The shipped level scene for the screen tests, in the shared test world: every type of the game, the engine
// systems the program runs (input before the UI, physics, navigation, animation, tweens), the level scene as the
// game loads it (its screens under the scaled canvas, the lab room, the player, the maps), on a phone screen of
// another shape than the canvas's reference (1248 x 2688), so the canvas scales. Buttons are pressed by tapping
// their place on the screen. Ads go through the kit's hub and ads manager to a scripted mediation SDK, which
// keeps every ad on screen until the test closes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/ui/capsule.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_home.h"
#include "game/ui/menu_lab.h"
#include "game/ui/menu_lose.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"
#include "kit/hub/pl_config.h"
#include "kit/services/pl_rate_popup.h"
#include "tests/support/scripted_ad_sdk.h"
#include "tests/support/test_world.h"

namespace ui_test {

// A power on a hand: counts its actions.
struct CountingPower : engine::Component, Pellara::ArmPower {
    std::vector<bool> actions;
    void Init(engine::Animator*) override {}
    void Action(bool mode) override { actions.push_back(mode); }
    void Reset() override {}
};

// The phone's screen, in pixels.
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 2400;

class UiWorld : public ::testing::Test, public test_support::TestWorld {
protected:
    test_support::ScriptedAdSdk adSdk;
    std::shared_ptr<Pellara::Hubwork::PLConfig> kitConfig = std::make_shared<Pellara::Hubwork::PLConfig>();

    // The scene's objects, found after LoadLevel.
    Pellara::Game* game = nullptr;
    Pellara::DataManager* data = nullptr;
    Pellara::ResourcesManager* resources = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
    engine::Transform* canvas = nullptr;
    Pellara::MenuHome* home = nullptr;
    Pellara::Hubwork::PLRatePopup* ratePopup = nullptr;
    Pellara::MenuGame* gameScreen = nullptr;
    Pellara::MenuLose* lose = nullptr;
    Pellara::MenuWin* win = nullptr;
    Pellara::MenuLab* lab = nullptr;
    Pellara::MenuUnlock* unlock = nullptr;
    engine::GameObject* room = nullptr;
    std::vector<Pellara::States> entered;

    UiWorld();
    ~UiWorld() override;

    // Loads the shipped level scene and runs the first frame (the game enters Home). With `withAds` the kit's
    // hub comes first, with an ads manager whose interstitials may show at every request and whose ads are
    // always loaded; without, there is no hub.
    void LoadLevel(bool withAds = true);
    // A finger taps the on-screen place of the object at `path` under the screens' canvas ("Lab/Choice");
    // whatever the event system finds there takes the tap. Two frames pass.
    void Tap(const std::string& path);
    // The SDK closes the interstitial on screen (displayed, then hidden); the next one is loaded.
    void CloseInterstitials();
    // The SDK closes the rewarded ad on screen, with or without the reward; the next one is loaded.
    void CloseRewarded(bool granted);
    size_t AdsShown(test_support::AdFormat format) const { return adSdk.Count(adSdk.shows, format); }
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

} // namespace ui_test
