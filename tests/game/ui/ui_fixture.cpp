#include "ui_fixture.h"

#include "engine/assets/asset.h"
#include "engine/render/renderer.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/services_registration.h"

#include <random>

#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/anim/animator_controller.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "game/ui/ui_registration.h"
#include "kit/ads/ads_registration.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace ui_test {

using namespace engine;
using nlohmann::json;

UiWorld::UiWorld() {
    world.log().AddSink(&sink);
    std::random_device rd;
    dataDir = std::filesystem::temp_directory_path() / ("pellara-ui-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir);
    prefs = std::make_unique<PlayerPrefs>(PlayerPrefsSettings{(dataDir / "prefs.sqlite").string()}, world.log());
    Pellara::ADataManager::Bind(prefs.get(), &world.log());
    db = std::make_unique<AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world.log());
    RegisterStandardLoaders(*db);
    RegisterPrefabLoaders(*db);
    RegisterAnimLoaders(*db);
    world.SetService<AssetDatabase>(db.get());
    Pellara::AResourcesManager::Bind(db.get(), &world.log());
    PlatformSettings ps;
    ps.systemRoot = dataDir.string();
    platform = std::make_unique<Platform>(ps);
    platform->SetScreenSize(1248, 2688);
    world.SetService<Platform>(platform.get());
    UiSettings us;
    us.screenWidth = 1248;
    us.screenHeight = 2688;
    ui = std::make_unique<UiSystem>(world, us);

    TypeRegistry& reg = world.registry();
    RegisterPhysicsTypes(reg);
    RegisterNavTypes(reg);
    RegisterAnimTypes(reg);
    RegisterRenderTypes(reg);
    RegisterAudioTypes(reg);
    RegisterUiTypes(reg);
    Pellara::Hubwork::RegisterHubTypes(reg);
    Pellara::Hubwork::RegisterServicesTypes(reg);
    Pellara::Hubwork::RegisterI18nTypes(reg);
    Pellara::RegisterGameCoreTypes(reg);
    Pellara::RegisterPlayerTypes(reg);
    Pellara::RegisterPowerTypes(reg);
    Pellara::RegisterLevelTypes(reg);
    Pellara::RegisterEnemyTypes(reg);
    Pellara::RegisterGameUiTypes(reg);
    Pellara::Hubwork::RegisterHubTypes(reg);
    Pellara::Hubwork::RegisterAdsTypes(reg);
    world.SetService<engine::AdMediationSdk>(&adSdk);
    kitConfig->AndroidInterstitial = "inter";
    kitConfig->AndroidRewarded = "rewarded";
    kitConfig->UseBanners = false;
    kitConfig->InterstitialInterval = 0;
    kitConfig->SetSkipFirstInterCall(false);
}

UiWorld::~UiWorld() {
    world.Quit();
    Pellara::ADataManager::Bind(nullptr);
    Pellara::AResourcesManager::Bind(nullptr, nullptr);
    world.log().RemoveSink(&sink);
    prefs.reset();
    std::filesystem::remove_all(dataDir);
}

Button* UiWorld::MakeButton(GameObject* screen, const std::string& name) {
    GameObject* go = world.CreateGameObject(name, screen->transform());
    go->AddComponent<Image>();
    return go->AddComponent<Button>();
}

void UiWorld::BuildLevel(const std::vector<CapsuleSpec>& capsules, bool withAds) {
    if (withAds) {
        world.BeginCreateBatch();
        GameObject* kit = world.CreateGameObject("PLManager");
        kit->AddComponent<Pellara::Hubwork::PLManager>()->plConfig = kitConfig;
        kit->AddComponent<Pellara::Hubwork::PLDataManager>();
        adsManager = kit->AddComponent<Pellara::Hubwork::AdsManager>();
        world.EndCreateBatch();
        adSdk.FinishInitialization();
        adSdk.ready[test_support::AdFormat::Interstitial] = true;
        adSdk.ready[test_support::AdFormat::Rewarded] = true;
    }
    world.BeginCreateBatch();
    GameObject* g = world.CreateGameObject("Game");
    game = g->AddComponent<Pellara::Game>();
    data = g->AddComponent<Pellara::DataManager>();
    resources = g->AddComponent<Pellara::ResourcesManager>();
    game->onStateChange.push_back([this](Pellara::States s) { entered.push_back(s); });

    room = world.CreateGameObject("Room");
    GameObject* row = world.CreateGameObject("Capsules", room->transform());
    for (size_t p = 0; p < capsules.size(); ++p) {
        GameObject* c = world.CreateGameObject("Capsule" + std::to_string(p), row->transform());
        c->transform()->SetLocalPosition({12.0f * static_cast<float>(p), 0, 4});
        auto* capsule = c->AddComponent<Pellara::Capsule>();
        capsule->ID = static_cast<int>(p) + 1;
        capsule->unlockLevel = capsules[p].unlockLevel;
        capsule->isReward = capsules[p].isReward;
        capsule->price = capsules[p].price;
        capsule->skinPrice = capsules[p].skinPrice;
        capsule->handName = "HAND" + std::to_string(p + 1);
        capsule->iAd = world.CreateGameObject("Ad", c->transform());
        capsule->hole = world.CreateGameObject("Glass", c->transform())->AddComponent<engine::MeshRenderer>();
    }
    resources->capsuleSkinMaterial = std::make_shared<engine::Material>();

    GameObject* canvas = world.CreateGameObject("UI");
    auto screen = [&](const std::string& name) {
        GameObject* s = world.CreateGameObject(name, canvas->transform());
        s->SetActive(false);
        return s;
    };
    GameObject* s = screen("Home");
    home = s->AddComponent<Pellara::MenuHome>();
    home->bPlay = MakeButton(s, "Play");
    home->bSetting = MakeButton(s, "Setting");
    // The rating popup: five stars, a close button and the feedback page, from four stars to the store.
    GameObject* popup = world.CreateGameObject("RatePopup", s->transform());
    popup->SetActive(false);
    ratePopup = popup->AddComponent<Pellara::Hubwork::PLRatePopup>();
    ratePopup->minValueForRedirect = 4;
    ratePopup->_starsWindow = world.CreateGameObject("Stars", popup->transform());
    for (int i = 0; i < 5; ++i) {
        Pellara::Hubwork::PLRatePopup::StarButton star;
        star.button = MakeButton(ratePopup->_starsWindow.Get(), "Star" + std::to_string(i));
        star.image = star.button->GetComponent<engine::Image>();
        ratePopup->_bStars.push_back(star);
    }
    ratePopup->_bStarClose = MakeButton(ratePopup->_starsWindow.Get(), "Close");
    ratePopup->_improvementWindow = world.CreateGameObject("Feedback", popup->transform());
    ratePopup->_bImprovementSubmit = MakeButton(ratePopup->_improvementWindow.Get(), "Submit");
    home->ratePopup = ratePopup;

    s = screen("Game");
    gameScreen = s->AddComponent<Pellara::MenuGame>();
    gameScreen->bBack = MakeButton(s, "Back");
    GameObject* powers = world.CreateGameObject("Powers", s->transform());
    powers->AddComponent<GridLayoutGroup>();
    gameScreen->BPowerLeft = MakeButton(powers, "PowerLeft");
    gameScreen->BPowerRight = MakeButton(powers, "PowerRight");
    gameScreen->BPowerLeft->SetInteractable(false);
    gameScreen->BPowerRight->SetInteractable(false);
    gameScreen->tuto = world.CreateGameObject("Tuto", s->transform());
    gameScreen->tuto->SetActive(false);
    gameScreen->moveFaster = world.CreateGameObject("MoveFaster", s->transform());

    s = screen("Lose");
    lose = s->AddComponent<Pellara::MenuLose>();
    lose->bRetry = MakeButton(s, "Retry");
    s = screen("Win");
    win = s->AddComponent<Pellara::MenuWin>();
    win->bNext = MakeButton(s, "Next");

    s = screen("Lab");
    lab = s->AddComponent<Pellara::MenuLab>();
    lab->bPlay = MakeButton(s, "Play");
    lab->bChoice = MakeButton(s, "Choice");
    lab->bUnlock = MakeButton(s, "Unlock");
    lab->bUnlockMoney = MakeButton(s, "UnlockMoney");
    lab->bNext = MakeButton(s, "Next");
    lab->bPrevious = MakeButton(s, "Previous");
    lab->bReset = MakeButton(s, "Reset");
    lab->bPreviousHands = MakeButton(s, "PreviousHands");
    lab->tPrice = world.CreateGameObject("Price", s->transform())->AddComponent<Text>();
    lab->tPriceAd = world.CreateGameObject("PriceAd", s->transform())->AddComponent<Text>();
    lab->tMoney = world.CreateGameObject("Money", s->transform())->AddComponent<Text>();
    lab->capsulesParent = row->transform();
    lab->bSkin = MakeButton(s, "Skin");
    lab->tSkinPrice = world.CreateGameObject("SkinPrice", lab->bSkin->transform())->AddComponent<Text>();
    lab->iLock = world.CreateGameObject("SkinLock", lab->bSkin->transform());
    lab->tCapsuleName = world.CreateGameObject("CapsuleName", s->transform())->AddComponent<Text>();
    lab->tCapsuleLock = world.CreateGameObject("CapsuleLock", s->transform())->AddComponent<Text>();
    lab->tCapsuleLock->SetText("Level\n{0}");
    lab->tLockReason = world.CreateGameObject("LockReason", s->transform())->AddComponent<Text>();
    lab->tLockReason->SetText("Win level {0} to open");

    s = screen("Unlock");
    unlock = s->AddComponent<Pellara::MenuUnlock>();
    unlock->iFill = world.CreateGameObject("Fill", s->transform())->AddComponent<Image>();
    unlock->tFill = world.CreateGameObject("FillText", s->transform())->AddComponent<Text>();
    unlock->bNext = MakeButton(s, "Next");

    game->menuHome = home;
    game->menuGame = gameScreen;
    game->menuLose = lose;
    game->menuWin = win;
    game->menuLab = lab;
    game->menuUnlock = unlock;
    world.EndCreateBatch();

    auto tmpl = db->Load<Prefab>("Prefabs/Player/Player");
    ASSERT_TRUE(tmpl) << db->LastError();
    GameObject* p = Instantiate(world, *tmpl);
    ASSERT_TRUE(p) << db->LastError();
    player = p->GetComponent<Pellara::Player>();
    ASSERT_TRUE(player && player->character());
    character = player->character();

    // One step whose start point stands at (3, 0, 7) facing right; a second child keeps the step from clearing.
    const json map = json::parse(R"({
        "name": "TestMap", "components": [{"type": "Map"}],
        "children": [{"name": "Steps", "children": [{
            "name": "Step0", "components": [{"type": "Step", "startPos": {"ref": "Steps/Step0/Start"}}],
            "children": [{"name": "Start", "transform": {"position": [3, 0, 7], "rotation": [0, 90, 0]}},
                         {"name": "Guard"}]}]}]})");
    auto prefab = std::make_shared<Prefab>();
    prefab->SetRoot(map);
    resources->SetMapLast(prefab);
    world.Frame();
    ASSERT_EQ(game->state(), Pellara::States::Home);
}

void UiWorld::CloseInterstitials() {
    adSdk.Displayed(test_support::AdFormat::Interstitial);
    adSdk.Hidden(test_support::AdFormat::Interstitial);
    adSdk.ready[test_support::AdFormat::Interstitial] = true;
}

void UiWorld::CloseRewarded(bool granted) {
    adSdk.Displayed(test_support::AdFormat::Rewarded);
    if (granted) adSdk.Rewarded();
    adSdk.Hidden(test_support::AdFormat::Rewarded);
    adSdk.ready[test_support::AdFormat::Rewarded] = true;
}

void UiWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame();
}

void UiWorld::Seconds(double seconds) {
    const double end = world.time().time + seconds;
    while (world.time().time + 1e-9 < end) world.Frame();
}

} // namespace ui_test
