// The attribution layer and the SDK starters on a hub object, against the simulated SDKs and their call log.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/prefs/player_prefs.h"
#include "engine/sdk/sdk_simulations.h"
#include "kit/analytics/fb_manager.h"
#include "kit/analytics/firebase_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/analytics/tenjin_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/test_world.h"

using namespace Pellara::Hubwork;
using InitState = FirebaseManager::InitState;

namespace {

// The last test searches the call log for both values in the clear, so they have to be long and
// unusual enough not to turn up there by chance.
const std::string kApiKey = "Q7O7O0W2T3B2B9L0G7J6J4I1M3W3M7B3";
const std::string kFbAppId = "908172635445";

// A hub object with the configuration, the data manager and the attribution and SDK managers, as the template
// makes it, in the test world (no assets, no platform) with the SDK simulations writing their call log to its
// folder.
struct Kit : test_support::TestWorld {
    // Null when the kit is built with withSdks false, so tests may go through it only with the
    // SDKs on. As a member it is destroyed after the destructor body and before the TestWorld
    // base, which is why the world is quit in that body.
    std::unique_ptr<engine::SdkSimulations> sims;
    std::shared_ptr<PLConfig> config = std::make_shared<PLConfig>();
    // These pointers own nothing and are null until Start fills them. A second Start in the same
    // test points them at the new run's components.
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    MmpManager* mmp = nullptr;
    TenjinManager* tenjin = nullptr;
    FBManager* fb = nullptr;
    FirebaseManager* firebase = nullptr;

    // Nothing is created on the hub yet, so a test can still change config or seed the store
    // between this constructor and Start. API_KEY is static and outlives the kit, hence each kit
    // sets it again.
    explicit Kit(engine::SdkSimulationSettings settings = Quick(), bool withSdks = true) : TestWorld(Bare()) {
        if (withSdks) sims = std::make_unique<engine::SdkSimulations>(world, folder().string(), settings);
        TenjinManager::API_KEY = kApiKey;
        config->FbAppId = kFbAppId;
    }
    ~Kit() override { world.Quit(); } // while the simulations live
    static test_support::TestWorldSettings Bare() {
        test_support::TestWorldSettings settings = test_support::KitSettings();
        settings.assets.clear();
        settings.platform = false;
        return settings;
    }
    // With zero latencies the simulated answers come within the next few frames, so tests can
    // count frames. A test about the delay itself overrides one of these values.
    static engine::SdkSimulationSettings Quick() {
        engine::SdkSimulationSettings s;
        s.attribution.connectLatencySeconds = 0;
        s.attribution.deeplinkLatencySeconds = 0;
        s.social.initLatencySeconds = 0;
        s.analytics.dependencyCheckLatencySeconds = 0;
        return s;
    }
    // Every creation step in rank order, the attribution provider on an inactive child.
    void Start() {
        // The provider is switched off before its component is added, so the attribution SDK stays
        // idle until MmpManager::Init activates it. Init reaches the provider through
        // mmp->tenjinManager, so the reference has to be set here.
        const test_support::HubObject made = StartHub(config, [this](engine::GameObject& go) {
            mmp = go.AddComponent<MmpManager>();
            fb = go.AddComponent<FBManager>();
            firebase = go.AddComponent<FirebaseManager>();
            engine::GameObject* provider = world.CreateGameObject("Tenjin", go.transform());
            provider->SetActive(false);
            tenjin = provider->AddComponent<TenjinManager>();
            mmp->tenjinManager = engine::Ref<TenjinManager>(tenjin);
        });
        hub = made.hub;
        data = made.data;
    }

    // Reads the whole file again on each call, so the text holds what has been logged so far,
    // across several Starts of one kit. If the file does not exist the result is an empty string,
    // and Calls then finds nothing.
    std::string LogText() const {
        std::ifstream in(folder() / engine::kSdkCallLogFileName);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The log holds one JSON object per line, and the matches keep the order in which they were
    // logged. A line without "sdk" or "call" just does not match, while a line that is not valid
    // JSON throws and fails the test.
    std::vector<nlohmann::json> Calls(const std::string& sdk, const std::string& call) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(LogText());
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["sdk"] == sdk && j["call"] == call) out.push_back(j);
        }
        return out;
    }
    // Names of the events the attribution SDK received, in order.
    std::vector<std::string> AttributionEvents() const {
        std::vector<std::string> names;
        for (const auto& j : Calls("attribution", "sendEvent")) names.push_back(j["params"]["name"]);
        return names;
    }
    size_t AnalyticsEventCount(const std::string& name) const {
        size_t n = 0;
        for (const auto& j : Calls("analytics", "logEvent")) n += j["params"]["name"] == name ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(TenjinManager, DeepLinkAnswerFillsTheRecordByFieldRules) {
    Kit kit;
    kit.Start();
    struct Case {
        engine::DeeplinkData data;
        bool clicked;
        bool firstSession;
    };
    // Only the word true counts, in upper or mixed case too; "yes" and "1" read as false. The
    // third case leaves is_first_session out, which also gives false.
    const Case cases[] = {
        {{{"clicked_tenjin_link", "TRUE"}, {"is_first_session", "True"}}, true, true},
        {{{"clicked_tenjin_link", "yes"}, {"is_first_session", "1"}}, false, false},
        {{{"clicked_tenjin_link", "false"}}, false, false},
    };
    for (const Case& c : cases) {
        TenjinManager& t = *kit.tenjin;
        // Starts each case from an empty record, so a true from the case before cannot pass for
        // this one's result. is_init has to become true whatever the answer holds.
        t.tenjinData = {};
        t.DeferredDeeplinkCallback(c.data);
        EXPECT_TRUE(t.tenjinData.is_init);
        EXPECT_EQ(t.tenjinData.clicked_tenjin_link, c.clicked);
        EXPECT_EQ(t.tenjinData.is_first_session, c.firstSession);
    }
    TenjinManager& t = *kit.tenjin;
    t.tenjinData = {};
    t.DeferredDeeplinkCallback({{"advertising_id", "a"}, {"ad_network", "n"}, {"campaign_id", "c"},
                                {"campaign_name", "cn"}, {"site_id", "s"}, {"deferred_deeplink_url", "u"},
                                {"unknown_key", "x"}});
    EXPECT_EQ(t.tenjinData.advertising_id, "a");
    EXPECT_EQ(t.tenjinData.ad_network, "n");
    EXPECT_EQ(t.tenjinData.campaign_id, "c");
    EXPECT_EQ(t.tenjinData.campaign_name, "cn");
    EXPECT_EQ(t.tenjinData.site_id, "s");
    EXPECT_EQ(t.tenjinData.deferred_deeplink_url, "u");
    EXPECT_FALSE(t.tenjinData.referrer.has_value()); // a missing key leaves its field empty
    EXPECT_FALSE(t.tenjinData.clicked_tenjin_link);
}

TEST(TenjinManager, InitStartsTheSdkOnceAndTheDeepLinkArrivesFromTheFrame) {
    engine::SdkSimulationSettings s = Kit::Quick();
    s.attribution.deferredDeeplink = {{"campaign_name", "spring"}, {"is_first_session", "true"}};
    Kit kit(s);
    kit.Start();
    // A frame alone must not start attribution: the provider is still inactive until Init is
    // called.
    kit.Frames(1);
    EXPECT_FALSE(kit.tenjin->gameObject()->activeSelf());
    kit.mmp->Init();
    EXPECT_TRUE(kit.tenjin->gameObject()->activeSelf());
    EXPECT_TRUE(kit.mmp->IsInit());
    EXPECT_FALSE(kit.tenjin->tenjinData.is_init); // never inside the call
    // Coming back from the background goes through the SDK start again, and the counts of
    // getInstance, connect and subscribeAdImpressionRevenue below must still be one.
    kit.tenjin->OnApplicationPause(false);         // back from the background: the instance exists already
    kit.Frames(2);
    EXPECT_TRUE(kit.tenjin->tenjinData.is_init);
    EXPECT_EQ(kit.tenjin->tenjinData.campaign_name, "spring");
    EXPECT_TRUE(kit.tenjin->tenjinData.is_first_session);
    EXPECT_EQ(kit.Calls("attribution", "getInstance").size(), 1u);
    EXPECT_EQ(kit.Calls("attribution", "connect").size(), 1u);
    EXPECT_EQ(kit.Calls("attribution", "subscribeAdImpressionRevenue").size(), 1u);
    const auto user = kit.Calls("attribution", "setCustomerUserId");
    ASSERT_EQ(user.size(), 1u);
    // The log holds a digest in place of the device key, so the expected value is digested the
    // same way before comparing.
    EXPECT_EQ(user[0]["params"]["userId"], engine::SecretDigest(kit.config->deviceKey()));
}

TEST(TenjinManager, EventsBeforeTheStartWaitForItAndConsentNeedsTheSdk) {
    Kit kit;
    kit.Start();
    kit.mmp->SendEvent("early");
    kit.mmp->SendEvent("second");
    // Unlike events, consent is not kept for later: this call leaves no trace, and the single
    // optIn counted at the end comes from the call after Init.
    kit.mmp->SetConsent(true);
    EXPECT_TRUE(kit.AttributionEvents().empty());
    kit.mmp->Init();
    // Init sends the kept events itself, oldest first, with no frame in between.
    EXPECT_EQ(kit.AttributionEvents(), (std::vector<std::string>{"early", "second"}));
    kit.mmp->SendEvent("late");
    kit.mmp->SetConsent(true);
    kit.mmp->SetConsent(false);
    kit.tenjin->Init(); // a second start sends nothing again
    EXPECT_EQ(kit.AttributionEvents(), (std::vector<std::string>{"early", "second", "late"}));
    // The stored list is removed once it has been sent. If it stayed, the second Init above or the
    // next run would send "early" and "second" again.
    EXPECT_FALSE(Pellara::ADataManager::HasKey(PLDataManager::MMP_PENDING_EVENTS));
    EXPECT_EQ(kit.Calls("attribution", "optIn").size(), 1u);
    EXPECT_EQ(kit.Calls("attribution", "optOut").size(), 1u);
}

TEST(TenjinManager, DisplayCountersMapToBuckets) {
    // Both sides of each step are covered: 1 to 4 give 1, 5 to 9 give 2, 20 to 24 give 5, 25 to 49
    // give 6, and 50 and above give 7. Zero and negative counts give 0.
    const std::pair<int, int> inters[] = {{-1, 0}, {0, 0}, {1, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {14, 3},
                                          {15, 4}, {19, 4}, {20, 5}, {24, 5}, {25, 6}, {49, 6}, {50, 7}};
    for (const auto& [n, bucket] : inters) EXPECT_EQ(TenjinManager::InterstitialsBucket(n), bucket) << n;
    // Rewarded buckets are multiples of 8 up to 56, while interstitial buckets stay within 0 to 7,
    // so a sum of the two still tells them apart. For 10 interstitials and 2 rewardeds, 3 + 16 =
    // 19 fits no other pair.
    const std::pair<int, int> rewards[] = {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {4, 24}, {5, 32}, {9, 32},
                                           {10, 40}, {14, 40}, {15, 48}, {19, 48}, {20, 56}, {900, 56}};
    for (const auto& [n, bucket] : rewards) EXPECT_EQ(TenjinManager::RewardedsBucket(n), bucket) << n;
}

TEST(MmpManager, MilestoneEventsReachTheAttributionLogOncePerInstallation) {
    Kit kit;
    kit.Start();
    kit.Frames(1);
    kit.data->IncrementLevelPlayed(3, true); // before the attribution layer runs: kept until it starts
    kit.mmp->Init();
    // Level 3 was already offered before Init, so this second win adds nothing. The lost level 5
    // that follows does not count as reached; only the win after it does.
    kit.data->IncrementLevelPlayed(3, true);
    kit.data->IncrementLevelPlayed(5, false);
    kit.data->IncrementLevelPlayed(5, true);
    for (int i = 0; i < 10; ++i) kit.data->IncrementInterstitialsNb();
    // Setting the counter back makes it pass 10 a second time. The stored sent flag, not the
    // counter, has to stop the repeat.
    Pellara::ADataManager::SetInt(PLDataManager::INTERSTITIALS_NB, 0);
    for (int i = 0; i < 10; ++i) kit.data->IncrementInterstitialsNb();
    for (int i = 0; i < 2; ++i) kit.data->IncrementRewardedsNb();
    EXPECT_EQ(kit.AttributionEvents(),
              (std::vector<std::string>{"3_level_reached", "5_level_reached", "10_interstitials_watched",
                                        "2_rewardeds_watched"}));
    EXPECT_EQ(kit.AnalyticsEventCount("pl_10_interstitials_watched"), 1u);
    EXPECT_EQ(kit.AnalyticsEventCount("pl_3_level_reached"), 1u);
    // Each of the four IncrementLevelPlayed calls logs this event, won or lost and before or after
    // Init, whereas the milestones above are logged once.
    EXPECT_EQ(kit.AnalyticsEventCount("pl_level_finished"), 4u);
}

TEST(MmpManager, MilestoneSentFlagSurvivesANewRunOfTheSameInstallation) {
    Kit kit;
    kit.Start();
    kit.mmp->Init();
    kit.data->IncrementLevelPlayed(7, true);
    // Ends the run in an orderly way and opens the same store again. The simulations and their log
    // carry on, so the list checked at the end covers both runs and would show a repeated event.
    kit.world.Quit();
    kit.prefs->Close();
    kit.OpenStore();
    kit.Start();
    kit.mmp->Init();
    kit.data->IncrementLevelPlayed(7, true);
    EXPECT_EQ(kit.AttributionEvents(), std::vector<std::string>{"7_level_reached"});
}

TEST(MmpManager, MilestoneOfferedBeforeTheStartSurvivesAKilledRun) {
    Kit kit;
    kit.Start();
    kit.data->IncrementLevelPlayed(3, true);
    kit.prefs->CommitFrame(); // the frame's write; then the process dies without quitting
    kit.prefs.reset();
    kit.OpenStore();
    kit.world.Quit();
    kit.Start();
    // The sent flag and the waiting event must both have survived the killed run. With only the
    // flag, Init would have nothing to send and the new win would be blocked; with only the
    // waiting event, the new win would send it a second time.
    EXPECT_TRUE(kit.AttributionEvents().empty());
    kit.mmp->Init();
    kit.data->IncrementLevelPlayed(3, true);
    EXPECT_EQ(kit.AttributionEvents(), std::vector<std::string>{"3_level_reached"});
}

TEST(MmpManager, TwentiethLaunchSendsTheLaunchEventWhenAttributionStarts) {
    for (const int launch : {19, 20, 21}) {
        SCOPED_TRACE(launch);
        Kit kit;
        // Stored before Start because the first frame adds one: 19 becomes 20, the only count of
        // the three that gives an event.
        Pellara::ADataManager::SetInt(PLDataManager::PLAYER_LAUNCH_COUNT, launch - 1);
        kit.Start();
        kit.Frames(1); // the hub's start step counts the launch
        EXPECT_TRUE(kit.AttributionEvents().empty());
        kit.mmp->Init();
        EXPECT_EQ(kit.AttributionEvents().size(), launch == 20 ? 1u : 0u);
        if (launch == 20) {
            EXPECT_EQ(kit.AttributionEvents()[0], "20_game_launch");
        }
    }
}

TEST(MmpManager, WithTenjinOffInitOnlyRaisesTheEvent) {
    Kit kit;
    // Has to be set before the managers start. Init still raises its event with attribution off,
    // so listeners waiting for it are not left hanging, but the provider stays inactive and the
    // event sent below reaches no SDK.
    kit.config->MmpTenjin = false;
    kit.Start();
    int raised = 0;
    kit.mmp->SubscribeOnMmpsInit([&] { ++raised; });
    kit.mmp->Init();
    kit.mmp->SendEvent("10_interstitials_watched");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(kit.mmp->mmps().empty());
    EXPECT_FALSE(kit.tenjin->gameObject()->activeSelf());
    EXPECT_TRUE(kit.Calls("attribution", "getInstance").empty());
    EXPECT_TRUE(kit.AttributionEvents().empty());
}

TEST(MmpManager, WithoutAnAttributionSdkItLogsOnceAndKeepsEvents) {
    Kit kit(Kit::Quick(), false);
    kit.Start();
    kit.mmp->Init();
    // Init is reached twice, through the manager and directly, and the message must still appear
    // only once.
    kit.tenjin->Init();
    kit.mmp->SendEvent("x");
    EXPECT_EQ(kit.sink.Count("[Hubwork - Tenjin] no attribution SDK"), 1u);
    // IsInit says that Init has run, not that an SDK was found. The event stays in the stored
    // list, since nothing could take it.
    EXPECT_TRUE(kit.mmp->IsInit());
    EXPECT_EQ(Pellara::ADataManager::GetObject<std::vector<std::string>>(PLDataManager::MMP_PENDING_EVENTS, "[]"),
              std::vector<std::string>{"x"});
}

TEST(FirebaseManager, AnswerArrivesAfterTheConfiguredRealTime) {
    engine::SdkSimulationSettings s = Kit::Quick();
    s.analytics.dependencyCheckLatencySeconds = 0.5;
    Kit kit(s);
    kit.Start();
    // At time scale 0 the scaled clock stands still, so an answer timed by it would never come.
    // The loops below therefore run on unscaledTime.
    kit.world.time().SetTimeScale(0);
    std::vector<InitState> heard;
    kit.firebase->OnInitHandling([&](InitState st) { heard.push_back(st); });
    while (kit.world.time().unscaledTime < 0.45) kit.world.Frame();
    // The first loop may overshoot 0.45 by up to one frame and the answer is due at 0.5, so this
    // check needs a frame step below 0.05 seconds.
    EXPECT_EQ(kit.firebase->GetCurrentState(), InitState{});
    EXPECT_TRUE(heard.empty());
    while (kit.world.time().unscaledTime < 0.55) kit.world.Frame();
    EXPECT_EQ(kit.firebase->GetCurrentState(), InitState::InitSuccessful);
    EXPECT_TRUE(kit.firebase->IsInitialized());
    EXPECT_EQ(heard, std::vector<InitState>{InitState::InitSuccessful});
    EXPECT_TRUE(kit.sims->analytics().collectionEnabled());
    EXPECT_EQ(kit.Calls("analytics", "setAnalyticsCollectionEnabled").size(), 1u);
}

TEST(FirebaseManager, MissingDependenciesFailWithTheStatusName) {
    engine::SdkSimulationSettings s = Kit::Quick();
    s.analytics.dependencyStatus = engine::AnalyticsDependencyStatus::Missing;
    Kit kit(s);
    kit.Start();
    kit.Frames(3);
    EXPECT_EQ(kit.firebase->GetCurrentState(), InitState::InitFailed);
    EXPECT_TRUE(kit.sink.Contains("[Hubwork-Firebase] Could not resolve all Firebase dependencies: Missing",
                                  engine::LogLevel::Error));
    // Collection is switched on only after a successful check, so a failed one leaves it off.
    EXPECT_FALSE(kit.sims->analytics().collectionEnabled());
    kit.data->IncrementLevelPlayed(4, false); // events still reach the SDK
    EXPECT_EQ(kit.AnalyticsEventCount("pl_level_finished"), 1u);
}

TEST(FirebaseManager, InitHandlingAfterTheAnswerRunsAtOnceUnlessAskedNot) {
    Kit kit;
    kit.Start();
    kit.Frames(3);
    int now = 0, never = 0;
    // The answer is already in, so this handler runs within the call. The one registered with
    // false is not told about a past answer, and a null handler is ignored.
    kit.firebase->OnInitHandling([&](InitState) { ++now; });
    kit.firebase->OnInitHandling([&](InitState) { ++never; }, false);
    kit.firebase->OnInitHandling(nullptr);
    // Further frames show that the first handler is not called a second time and the other one is
    // not called late.
    kit.Frames(2);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(never, 0);
}

TEST(FBManager, StartsTheSdkAndReportsActivation) {
    Kit kit;
    kit.Start();
    EXPECT_TRUE(kit.fb->isEnable());
    EXPECT_EQ(kit.hub->fbManager(), kit.fb);
    kit.Frames(2);
    EXPECT_EQ(kit.Calls("social", "activateApp").size(), 1u);
    // Hiding the game stops the time scale at 0 and showing it puts 1 back. Each change is checked
    // after one more frame.
    kit.sims->social().SimulateGameVisibility(false);
    kit.Frames(1);
    EXPECT_EQ(kit.world.time().timeScale, 0.0f);
    kit.sims->social().SimulateGameVisibility(true);
    kit.Frames(1);
    EXPECT_EQ(kit.world.time().timeScale, 1.0f);
}

TEST(FBManager, FailedStartIsLoggedAndNothingIsActivated) {
    engine::SdkSimulationSettings s = Kit::Quick();
    s.social.initSucceeds = false;
    Kit kit(s);
    kit.Start();
    kit.Frames(2);
    // The failure is logged at Info level, not as an error, and activateApp depends on a
    // successful start.
    EXPECT_TRUE(kit.sink.Contains("Failed to Initialize the Facebook SDK", engine::LogLevel::Info));
    EXPECT_TRUE(kit.Calls("social", "activateApp").empty());
}

TEST(FBManager, EmptyAppIdWarnsOnceAndNeverTouchesTimeScale) {
    Kit kit;
    kit.config->FbAppId.clear();
    kit.Start();
    kit.Frames(2);
    EXPECT_EQ(kit.sink.Count("[Hubwork][CONFIG][Facebook] not init"), 1u);
    EXPECT_TRUE(kit.Calls("social", "init").empty());
    // Both routes are tried, the manager's own callback and the SDK's visibility signal. Without
    // an app id neither may freeze the game, as hiding does in the test with a working start.
    kit.fb->OnHideGame(false);
    kit.sims->social().SimulateGameVisibility(false);
    kit.Frames(1);
    EXPECT_EQ(kit.world.time().timeScale, 1.0f);
}

TEST(SdkCallLog, KitSecretsNeverAppearInTheClear) {
    Kit kit;
    kit.Start();
    // Attribution has to run, and the other SDKs need a few frames, so that the calls given the
    // keys are in the log before it is searched.
    kit.mmp->Init();
    kit.Frames(3);
    const std::string text = kit.LogText();
    // An empty log would pass each search for absent text, so it has to be ruled out first.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find(kApiKey), std::string::npos);
    EXPECT_EQ(text.find(kFbAppId), std::string::npos);
    EXPECT_EQ(text.find(kit.config->deviceKey()), std::string::npos);
    // Finding the digest shows that the key did reach the log in digested form, so its absence in
    // the clear is not just a call that was never logged.
    EXPECT_NE(text.find(engine::SecretDigest(kApiKey)), std::string::npos);
}
