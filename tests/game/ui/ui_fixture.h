#pragma once
// A level world for the screens: the engine services (store, assets, tweens, animators, UI), the game core, the
// shipped Player template, the six screens built in code with their buttons, a lab room of capsules, and a
// one-step map given as JSON. Ads go through the kit's hub and ads manager to a scripted mediation SDK, which
// keeps every ad on screen until the test closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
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
#include "game/ui/set_shown.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"
#include "kit/ads/ads_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/services/pl_rate_popup.h"
#include "tests/support/scripted_ad_sdk.h"

namespace ui_test {

// A power on a hand: counts its actions.
struct CountingPower : engine::Component, Pellara::ArmPower {
    std::vector<bool> actions;
    void Init(engine::Animator*) override {}
    void Action(bool mode) override { actions.push_back(mode); }
    void Reset() override {}
};

// What one capsule of the lab row asks of the player: the completed levels that open it, whether it must be
// paid for and its price in coins, and the price of its skin (-1: no skin).
struct CapsuleOffer {
    int unlockLevel = 0;
    bool isReward = false;
    int price = 0;
    int skinPrice = -1;
};

class UiWorld : public ::testing::Test {
protected:
    engine::World world;
    engine::MemorySink sink;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::Platform> platform;
    engine::TweenSystem tweens{world};
    engine::AnimationSystem animation{world};
    std::unique_ptr<engine::UiSystem> ui;
    test_support::ScriptedAdSdk adSdk;
    std::shared_ptr<Pellara::Hubwork::PLConfig> kitConfig = std::make_shared<Pellara::Hubwork::PLConfig>();
    Pellara::Hubwork::AdsManager* adsManager = nullptr;

    Pellara::Game* game = nullptr;
    Pellara::DataManager* data = nullptr;
    Pellara::ResourcesManager* resources = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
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


    // Builds the level with `capsules` in the lab row and runs the first frame (the game enters Home). With
    // `withAds` the kit's hub comes first, with an ads manager whose interstitials may show at every request
    // and whose ads are always loaded; without, there is no hub.
    void BuildLevel(const std::vector<CapsuleOffer>& capsules, bool withAds = true);
    // The SDK closes the interstitial on screen (displayed, then hidden); the next one is loaded.
    void CloseInterstitials();
    // The SDK closes the rewarded ad on screen, with or without the reward; the next one is loaded.
    void CloseRewarded(bool granted);
    size_t AdsShown(test_support::AdFormat format) const { return adSdk.Count(adSdk.shows, format); }
    void Frames(int n);
    void Seconds(double seconds);
    // A button of a screen: its object, a Button and an Image.
    engine::Button* MakeButton(engine::GameObject* screen, const std::string& name);
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

} // namespace ui_test
