#pragma once
// The shipped level scene for the screen tests: the engine services the program runs (input before the UI,
// physics, navigation, animation, tweens, a store in a temporary folder), every registered type, the level scene
// as the game loads it (its screens under the scaled canvas, the lab room, the player, the maps), on a phone
// screen that is not the canvas's reference size. Buttons are pressed by tapping their place on the screen.
// Ads go through the kit's hub and ads manager to a scripted mediation SDK, which keeps every ad on screen until
// the test closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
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

class UiWorld : public ::testing::Test {
protected:
    // A phone screen of another shape than the canvas's reference (1248 x 2688), so the canvas scales.
    static constexpr int kScreenWidth = 1080;
    static constexpr int kScreenHeight = 2400;

    engine::World world;
    engine::MemorySink sink;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::Platform> platform;
    engine::InputSystem input{world};
    std::unique_ptr<engine::UiSystem> ui;
    engine::PhysicsWorld physics{world};
    std::unique_ptr<engine::NavigationSystem> nav;
    engine::AnimationSystem animation{world};
    engine::TweenSystem tweens{world};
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
    void Frames(int n);
    void Seconds(double seconds);
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

} // namespace ui_test
