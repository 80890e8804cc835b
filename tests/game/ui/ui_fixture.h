#pragma once
// A level world for the screens: the engine services (store, assets, tweens, animators, UI), the game core, the
// shipped Player template, the six screens built in code with their buttons, a lab room of capsules, and a
// one-step map given as JSON. Ads go through a test MenuAds that holds each continuation until the test runs it.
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
#include "game/ui/menu_services.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"

namespace ui_test {

// Holds every ad request; the test decides when (and how often) the ad side calls back.
struct HeldAds : Pellara::MenuAds {
    std::vector<std::function<void()>> interstitials;
    std::vector<std::function<void(bool)>> rewarded;
    bool visible = false;
    void ShowInterstitial(std::function<void()> action) override { interstitials.push_back(std::move(action)); }
    void ShowRewarded(std::function<void(bool)> callback) override { rewarded.push_back(std::move(callback)); }
    bool IsInterstitialOrRewardedVisible() const override { return visible; }
};

// A power on a hand: counts its actions.
struct CountingPower : engine::Component, Pellara::ArmPower {
    std::vector<bool> actions;
    void Init(engine::Animator*) override {}
    void Action(bool mode) override { actions.push_back(mode); }
    void Reset() override {}
};

struct CapsuleSpec {
    int unlockLevel = 0;
    bool isReward = false;
    int price = 0;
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
    HeldAds ads;

    Pellara::Game* game = nullptr;
    Pellara::DataManager* data = nullptr;
    Pellara::ResourcesManager* resources = nullptr;
    Pellara::Player* player = nullptr;
    Pellara::Character* character = nullptr;
    Pellara::MenuHome* home = nullptr;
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
    // `withAds` false no MenuAds service is set.
    void BuildLevel(const std::vector<CapsuleSpec>& capsules, bool withAds = true);
    // Runs every held interstitial continuation once.
    void CloseInterstitials();
    void Frames(int n);
    void Seconds(double seconds);
    // A button of a screen: its object, a Button and an Image.
    engine::Button* MakeButton(engine::GameObject* screen, const std::string& name);
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

} // namespace ui_test
