#include "ui_fixture.h"

#include <random>

#include "app/type_setup.h"
#include "engine/assets/prefab.h"
#include "engine/nav/nav_settings.h"
#include "engine/render/mesh.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"
#include "tests/support/screen_tap.h"

namespace ui_test {

using namespace engine;

UiWorld::UiWorld() {
    world.log().AddSink(&sink);
    std::random_device rd;
    dataDir = std::filesystem::temp_directory_path() / ("pellara-ui-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir);
    prefs = std::make_unique<PlayerPrefs>(PlayerPrefsSettings{(dataDir / "prefs.sqlite").string()}, world.log());
    Pellara::ADataManager::Bind(prefs.get(), &world.log());
    db = std::make_unique<AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world.log());
    RegisterStandardLoaders(*db, ImageDecoding::SizeOnly);
    RegisterAnimLoaders(*db);
    RegisterRenderLoaders(*db);
    world.SetService<AssetDatabase>(db.get());
    Pellara::AResourcesManager::Bind(db.get(), &world.log());
    PlatformSettings ps;
    ps.dataDir = dataDir.string();
    ps.systemRoot = dataDir.string();
    platform = std::make_unique<Platform>(ps);
    platform->SetScreenSize(kScreenWidth, kScreenHeight);
    world.SetService<Platform>(platform.get());
    input.SetScreenSize(kScreenWidth, kScreenHeight);
    ui = std::make_unique<UiSystem>(world);
    ui->SetScreenSize(kScreenWidth, kScreenHeight);
    nav = std::make_unique<NavigationSystem>(world, LoadNavSettings(*db));
    pellara_app::RegisterAllTypes(world.registry());

    world.SetService<AdMediationSdk>(&adSdk);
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

void UiWorld::LoadLevel(bool withAds) {
    if (withAds) {
        world.BeginCreateBatch();
        GameObject* kit = world.CreateGameObject("PLManager");
        kit->AddComponent<Pellara::Hubwork::PLManager>()->plConfig = kitConfig;
        kit->AddComponent<Pellara::Hubwork::PLDataManager>();
        kit->AddComponent<Pellara::Hubwork::AdsManager>();
        world.EndCreateBatch();
        adSdk.FinishInitialization();
        adSdk.ready[test_support::AdFormat::Interstitial] = true;
        adSdk.ready[test_support::AdFormat::Rewarded] = true;
    }
    auto scene = db->Load<SceneAsset>("Scenes/Level");
    ASSERT_TRUE(scene) << db->LastError();
    ASSERT_TRUE(LoadScene(world, *scene)) << db->LastError();

    GameObject* g = world.FindGameObject("Game");
    ASSERT_TRUE(g);
    game = g->GetComponent<Pellara::Game>();
    data = g->GetComponent<Pellara::DataManager>();
    resources = g->GetComponent<Pellara::ResourcesManager>();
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
    test_support::TapAt(world, input, test_support::TapPoint(*rect, Vec2(kScreenWidth, kScreenHeight)));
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
