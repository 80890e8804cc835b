#pragma once
// The ads manager on a hub object, as the template makes it (with the sound manager playing the shipped music on
// a silent audio system), against a scripted ad mediation SDK: the test says when the SDK is initialised, which
// ads are loaded, and raises every format event itself. The clock advances in frames of 0.25 s (exact in
// binary), so intervals land on known frames.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/graphic.h"
#include "kit/ads/ads_manager.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/sound_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/scripted_ad_sdk.h"
#include "tests/support/test_world.h"

namespace ads_test {

using namespace Pellara::Hubwork;
using engine::AdFormat;
using test_support::ScriptedAdSdk;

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
        config->AndroidInterstitial = "inter-key";
        config->AndroidRewarded = "rewarded-key";
        config->AndroidBanner = "banner-key";
        config->MmpTenjin = false;
        config->SoundMusic = true;
        AdsManager::DATA_PRIVACY_URL = "https://pellara.example/privacy-policy";
        MakeWorld();
    }
    ~AdsKit() override { EndWorld(); }

    // One world per run of the game (a world quits once); each run reopens the store in the fixture's folder.
    void MakeWorld() {
        test_support::TestWorldSettings settings = test_support::KitSettings(test_support::Systems::Audio);
        settings.frameSeconds = kFrame;
        settings.folder = dir.path();
        run = std::make_unique<test_support::TestWorld>(settings);
        world = &run->world;
        world->SetService<engine::AdMediationSdk>(&sdk);
        world->SetService<engine::AnalyticsSdk>(&analyticsSdk);
        config->SetLog(&world->log());
    }
    void EndWorld() {
        config->SetLog(nullptr);
        run.reset();
        world = nullptr;
    }

    // The hub object with the data manager, analytics, the attribution layer and the ads manager with its two
    // images, every creation step in rank order, then the first frame (the launch is counted).
    void Start() {
        const test_support::HubObject made = run->StartHub(config, [this](engine::GameObject& go) {
            analytics = go.AddComponent<AnalyticsManager>();
            mmp = go.AddComponent<MmpManager>();
            sound = go.AddComponent<SoundManager>();
            sound->pfSoundElement = run->assets->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
            cover = world->CreateGameObject("Cover", go.transform())->AddComponent<engine::Image>();
            strip = world->CreateGameObject("Strip", go.transform())->AddComponent<engine::Image>();
            ads = go.AddComponent<AdsManager>();
            ads->iInterstitial = engine::Ref<engine::Image>(cover);
            ads->iBanner = engine::Ref<engine::Image>(strip);
        });
        hub = made.hub;
        data = made.data;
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
        sdk = ScriptedAdSdk();
        attributionStarts = 0;
        MakeWorld();
        Start();
    }
    // A run of a new installation that had `earlierLaunches` launches before this one.
    void Reinstall(int earlierLaunches = 1) {
        EndWorld();
        MakeWorld();
        Pellara::ADataManager::DeleteAll(true);
        Pellara::ADataManager::SetInt(PLDataManager::PLAYER_LAUNCH_COUNT, earlierLaunches);
        sdk = ScriptedAdSdk();
        attributionStarts = 0;
        ran = 0;
        Start();
    }

    void Frames(int n) { run->Frames(n); }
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

    // The log of the current run.
    engine::MemorySink& sink() { return run->sink; }

    test_support::TempDir dir{"pellara-ads"};
    std::unique_ptr<test_support::TestWorld> run;
    engine::World* world = nullptr;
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
