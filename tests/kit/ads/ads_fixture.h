#pragma once
// The ads manager on a hub object, as the template makes it, against a scripted ad mediation SDK: the test says
// when the SDK is initialised, which ads are loaded, and raises every format event itself. A fake real clock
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

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/ad_mediation_sdk.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"
#include "kit/ads/ads_manager.h"
#include "kit/ads/ads_types.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/analytics_types.h"
#include "kit/analytics/attribution_types.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"

namespace ads_test {

using namespace Pellara::Hubwork;
using engine::AdFormat;

struct FakeClock final : engine::FrameClock {
    double now = 0;
    double Now() override { return now; }
};

// The ad mediation SDK as a script: it records every call and answers only when the test says so.
class ScriptedAdSdk final : public engine::AdMediationSdk {
public:
    std::function<void(const engine::AdSdkConfiguration&)> initializedHandler;
    int initializeCalls = 0;
    std::string userId;
    std::optional<bool> verbose;
    std::map<std::string, std::string> extras;
    bool initialized = false;
    engine::AdSdkConfiguration configuration{"FR", engine::ConsentFlowUserGeography::Other};
    std::map<AdFormat, bool> ready;
    std::vector<AdFormat> loads;
    std::vector<AdFormat> shows;
    std::vector<std::string> bannerCalls; // "create <key> bottom adaptive=0", "placement ...", "show", "hide"
    std::vector<std::function<void(std::optional<std::string>)>> consentFlows;
    int debuggerCalls = 0;

    void SetSdkInitializedHandler(std::function<void(const engine::AdSdkConfiguration&)> handler) override {
        initializedHandler = std::move(handler);
    }
    void SetUserId(std::string_view id) override { userId = id; }
    void SetVerboseLogging(bool enabled) override { verbose = enabled; }
    void SetExtraParameter(std::string_view key, std::string_view value) override {
        extras[std::string(key)] = std::string(value);
    }
    void Initialize() override { ++initializeCalls; }
    bool IsInitialized() const override { return initialized; }
    engine::AdSdkConfiguration GetConfiguration() const override {
        return initialized ? configuration : engine::AdSdkConfiguration{};
    }
    int Subscribe(AdFormat format, engine::AdFormatEvents events) override {
        subscriptions.push_back({next, format, std::move(events)});
        return next++;
    }
    void Unsubscribe(int id) override {
        std::erase_if(subscriptions, [id](const Subscription& s) { return s.id == id; });
    }
    void LoadAd(AdFormat format, std::string_view) override { loads.push_back(format); }
    bool IsAdReady(AdFormat format, std::string_view) const override {
        auto it = ready.find(format);
        return it != ready.end() && it->second;
    }
    void ShowAd(AdFormat format, std::string_view) override {
        shows.push_back(format);
        ready[format] = false;
    }
    void CreateBanner(std::string_view key, engine::BannerPosition position, bool adaptive) override {
        bannerCalls.push_back("create " + std::string(key) +
                              (position == engine::BannerPosition::BottomCenter ? " bottom" : " top") +
                              " adaptive=" + (adaptive ? "1" : "0"));
    }
    void SetBannerPlacement(std::string_view, std::string_view placement) override {
        bannerCalls.push_back("placement " + std::string(placement));
    }
    void ShowBanner(std::string_view) override { bannerCalls.push_back("show"); }
    void HideBanner(std::string_view) override { bannerCalls.push_back("hide"); }
    void ShowConsentFlowForExistingUser(std::function<void(std::optional<std::string>)> done) override {
        consentFlows.push_back(std::move(done));
    }
    void ShowMediationDebugger() override { ++debuggerCalls; }

    // --- the script ---
    void FinishInitialization() {
        initialized = true;
        if (initializedHandler) initializedHandler(configuration);
    }
    size_t Count(const std::vector<AdFormat>& calls, AdFormat format) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), format));
    }
    static engine::AdInfo Info(AdFormat format, const std::string& network = "Net", double revenue = 0.01) {
        engine::AdInfo info;
        info.adUnitId = "unit";
        info.format = format;
        info.networkName = network;
        info.networkPlacement = "np";
        info.placement = "";
        info.creativeId = "c1";
        info.revenue = revenue;
        return info;
    }
    void LoadFailed(AdFormat f) {
        Raise(f, [](const engine::AdFormatEvents& e) { if (e.loadFailed) e.loadFailed("unit", "No fill"); });
    }
    void DisplayFailed(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) {
            if (e.displayFailed) e.displayFailed("unit", "failed", Info(f));
        });
    }
    void Displayed(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.displayed) e.displayed("unit", Info(f)); });
    }
    void Hidden(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.hidden) e.hidden("unit", Info(f)); });
    }
    void Clicked(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.clicked) e.clicked("unit", Info(f)); });
    }
    void Rewarded() {
        Raise(AdFormat::Rewarded, [](const engine::AdFormatEvents& e) {
            if (e.rewardReceived) e.rewardReceived("unit", Info(AdFormat::Rewarded));
        });
    }
    void Loaded(AdFormat f) {
        ready[f] = true;
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.loaded) e.loaded("unit", Info(f)); });
    }
    void Paid(AdFormat f, const std::string& network, double revenue) {
        Raise(f, [&](const engine::AdFormatEvents& e) {
            if (e.revenuePaid) e.revenuePaid("unit", Info(f, network, revenue));
        });
    }

private:
    struct Subscription {
        int id;
        AdFormat format;
        engine::AdFormatEvents events;
    };
    void Raise(AdFormat f, const std::function<void(const engine::AdFormatEvents&)>& pick) {
        const std::vector<Subscription> copy = subscriptions;
        for (const Subscription& s : copy)
            if (s.format == f) pick(s.events);
    }
    std::vector<Subscription> subscriptions;
    int next = 1;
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
        RegisterHubTypes(world->registry());
        RegisterAnalyticsTypes(world->registry());
        RegisterAttributionTypes(world->registry());
        engine::RegisterUiTypes(world->registry());
        RegisterAdsTypes(world->registry());
        config->SetLog(&world->log());
    }
    void EndWorld() {
        world->Quit();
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
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }

    FakeClock clock;
    engine::Log storeLog;
    std::unique_ptr<engine::World> world;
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
    AdsManager* ads = nullptr;
    engine::Image* cover = nullptr;
    engine::Image* strip = nullptr;
    int attributionStarts = 0;
    int ran = 0;
};

} // namespace ads_test
