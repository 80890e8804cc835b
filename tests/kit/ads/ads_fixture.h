#pragma once
// The ads manager on a hub object, as the template makes it (with the sound manager playing the shipped music on
// a silent audio system), against a scripted ad mediation SDK: the test says when the SDK is initialised, which
// ads are loaded, and raises every format event itself. A fake real clock
// advances in frames of 0.25 s of real time (exact in binary), so intervals land on known frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_registration.h"
#include "kit/ads/ads_manager.h"
#include "kit/ads/ads_registration.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/services_registration.h"
#include "kit/services/sound_manager.h"
#include "shared/store/a_resources_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/scripted_ad_sdk.h"

namespace ads_test {

using namespace Pellara::Hubwork;
using engine::AdFormat;
using test_support::ScriptedAdSdk;

struct FakeClock final : engine::FrameClock {
    double now = 0;
    double Now() override { return now; }
};

// The analytics SDK's events with their parameters.
class RecordingAnalyticsSdk final : public engine::AnalyticsSdk {
public:
    struct Event {
        std::string name;
        std::vector<engine::AnalyticsParameter> parameters;
    };
    void CheckAndFixDependencies(std::function<void(engine::AnalyticsDependencyStatus)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name) override { events.push_back({std::string(name), {}}); }
    void LogEvent(std::string_view name, const std::vector<engine::AnalyticsParameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    std::vector<Event> Named(const std::string& name) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

class AdsKit : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    AdsKit() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("pellara-ads-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        OpenStore();
        engine::PlatformSettings platformSettings;
        platformSettings.dataDir = (dir / "platform").string();
        platformSettings.launcher = [this](const std::string&, const std::vector<std::string>& args) {
            opened.insert(opened.end(), args.begin(), args.end());
            return true;
        };
        platform = std::make_unique<engine::Platform>(platformSettings);
        config->AndroidInterstitial = "inter-key";
        config->AndroidRewarded = "rewarded-key";
        config->AndroidBanner = "banner-key";
        config->MmpTenjin = false;
        config->SoundMusic = true;
        AdsManager::DATA_PRIVACY_URL = "https://pellara.example/privacy-policy";
        MakeWorld();
    }
    ~AdsKit() override {
        EndWorld();
        Pellara::ADataManager::Bind(nullptr);
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // One world per run of the game (a world quits once).
    void MakeWorld() {
        engine::WorldSettings settings;
        settings.clock = &clock;
        world = std::make_unique<engine::World>(settings);
        world->log().AddSink(&sink);
        world->SetService<engine::Platform>(platform.get());
        world->SetService<engine::AdMediationSdk>(&sdk);
        world->SetService<engine::AnalyticsSdk>(&analyticsSdk);
        db = std::make_unique<engine::AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world->log());
        engine::RegisterStandardLoaders(*db);
        engine::RegisterAudioLoaders(*db);
        world->SetService<engine::AssetDatabase>(db.get());
        Pellara::AResourcesManager::Bind(db.get(), &world->log());
        engine::AudioSettings audioSettings;
        audioSettings.silent = true;
        audio = std::make_unique<engine::AudioSystem>(*world, audioSettings);
        engine::RegisterAudioTypes(world->registry());
        RegisterHubTypes(world->registry());
        RegisterAnalyticsTypes(world->registry());
        RegisterAttributionTypes(world->registry());
        engine::RegisterUiTypes(world->registry());
        RegisterAdsTypes(world->registry());
        RegisterServicesTypes(world->registry());
        config->SetLog(&world->log());
    }
    void EndWorld() {
        world->Quit();
        audio.reset();
        Pellara::AResourcesManager::Bind(nullptr, nullptr);
        db.reset();
        world->log().RemoveSink(&sink);
        config->SetLog(nullptr);
        world.reset();
    }

    void OpenStore() {
        engine::PlayerPrefsSettings ps;
        ps.path = (dir / "prefs.sqlite").string();
        prefs = std::make_unique<engine::PlayerPrefs>(ps, storeLog);
        Pellara::ADataManager::Bind(prefs.get(), &storeLog);
    }

    // The hub object with the data manager, analytics, the attribution layer and the ads manager with its two
    // images, every creation step in rank order, then the first frame (the launch is counted).
    void Start() {
        world->BeginCreateBatch();
        engine::GameObject* go = world->CreateGameObject("PLManager");
        hub = go->AddComponent<PLManager>();
        hub->plConfig = config;
        data = go->AddComponent<PLDataManager>();
        analytics = go->AddComponent<AnalyticsManager>();
        mmp = go->AddComponent<MmpManager>();
        sound = go->AddComponent<SoundManager>();
        sound->pfSoundElement = db->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
        cover = world->CreateGameObject("Cover", go->transform())->AddComponent<engine::Image>();
        strip = world->CreateGameObject("Strip", go->transform())->AddComponent<engine::Image>();
        ads = go->AddComponent<AdsManager>();
        ads->iInterstitial = engine::Ref<engine::Image>(cover);
        ads->iBanner = engine::Ref<engine::Image>(strip);
        world->EndCreateBatch();
        mmp->SubscribeOnMmpsInit([this] { ++attributionStarts; });
        Frames(1);
    }
    // Start, then the SDK's initialisation answer.
    void StartReady() {
        Start();
        sdk.FinishInitialization();
    }
    // A new run of the same installation: the world's objects go, the store reopens.
    void Restart() {
        EndWorld();
        prefs->Close();
        OpenStore();
        sdk = ScriptedAdSdk();
        attributionStarts = 0;
        MakeWorld();
        Start();
    }
    // A run of a new installation that had `earlierLaunches` launches before this one.
    void Reinstall(int earlierLaunches = 1) {
        EndWorld();
        sink.Clear();
        MakeWorld();
        Pellara::ADataManager::DeleteAll(true);
        Pellara::ADataManager::SetInt(PLDataManager::PLAYER_LAUNCH_COUNT, earlierLaunches);
        sdk = ScriptedAdSdk();
        attributionStarts = 0;
        ran = 0;
        Start();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += kFrame;
            world->Frame();
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    // An interstitial request with a counting continuation; the number of runs so far is in `ran`.
    bool AskInterstitial(bool ignoreDelay = false, float delay = -1) {
        return ads->ShowInterstitial([this] { ++ran; }, delay, ignoreDelay);
    }
    void ShowAndClose(AdFormat format) {
        sdk.Displayed(format);
        sdk.Hidden(format);
    }
    int EventCount(const std::string& key) {
        for (const auto& [k, n] : analytics->GetSession().events)
            if (k == key) return n;
        return 0;
    }
    void StartMusic() {
        sound->PlayMusic("Music");
        ASSERT_TRUE(MusicPlaying());
    }
    bool MusicPlaying() const {
        const engine::AudioSource* music = sound->GetMusicAudiosource();
        return music && music->isPlaying();
    }
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }

    FakeClock clock;
    engine::Log storeLog;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::AudioSystem> audio;
    engine::MemorySink sink;
    std::filesystem::path dir;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::Platform> platform;
    std::vector<std::string> opened;
    ScriptedAdSdk sdk;
    RecordingAnalyticsSdk analyticsSdk;
    std::shared_ptr<PLConfig> config = std::make_shared<PLConfig>();
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    AnalyticsManager* analytics = nullptr;
    MmpManager* mmp = nullptr;
    SoundManager* sound = nullptr;
    AdsManager* ads = nullptr;
    engine::Image* cover = nullptr;
    engine::Image* strip = nullptr;
    int attributionStarts = 0;
    int ran = 0;
};

} // namespace ads_test
