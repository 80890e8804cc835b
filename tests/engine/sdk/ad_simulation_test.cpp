// The simulated ad mediation SDK: its settings, the life of a full-screen ad and a banner on the real clock of the
// frame's poll, its failures, its replay under one seed, and the overlay that draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/sdk/sdk_simulations.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::AdFormat;

namespace {

// Every event of one format, as "<event> <network>" lines.
struct Recorder {
    // Filled from inside the SDK's callbacks in the order they fire, so comparing the whole vector
    // checks order and count as well as content.
    std::vector<std::string> seen;
    // The callbacks hold a pointer to this Recorder, so it has to stay at one address and outlive
    // the SDK they are handed to.
    engine::AdFormatEvents Events() {
        engine::AdFormatEvents e;
        // Builds one callback per event name. The name is kept as a bare pointer, which holds
        // because string literals are passed.
        auto note = [this](const char* what) {
            return [this, what](const std::string&, const engine::AdInfo& info) {
                seen.push_back(std::string(what) + " " + info.networkName);
            };
        };
        e.loaded = note("loaded");
        e.displayed = note("displayed");
        e.hidden = note("hidden");
        e.clicked = note("clicked");
        e.revenuePaid = note("paid");
        e.rewardReceived = note("reward");
        e.loadFailed = [this](const std::string&, const std::string& error) { seen.push_back("loadFailed " + error); };
        e.displayFailed = [this](const std::string&, const std::string& error, const engine::AdInfo&) {
            seen.push_back("displayFailed " + error);
        };
        return e;
    }
};

// Short timings and nothing left to chance: ads always fill, displays do not fail and there is one
// network to pick. The brace lists are positional, so they depend on the member order of the
// settings structs.
engine::AdsSimulationSettings Quick() {
    engine::AdsSimulationSettings s;
    s.initLatencySeconds = 0.5;
    s.interstitial = {1, 1, 0, 5, 5, 30};
    // Loads in 1 s, may be closed after 2 s and earns the reward at 10 s, so closing and earning
    // are separate moments a test can tell apart.
    s.rewarded = {1, 1, 0, 10, 2, 30};
    s.banner = {1, 0.5, 0, 0, 0, 30};
    s.networks = {{"Only Network", 1, 0.01, 0.01}};
    // Zero rules out chance taps, so the exact event lists in the tests hold just the clicks a
    // test makes itself.
    s.autoplayTapChance = 0;
    return s;
}

struct AdSim : ::testing::Test {
    test_support::TempDir dir{"pellara-adsim"};
    engine::World world;
    std::unique_ptr<engine::SdkSimulations> sims;
    Recorder inter, rewarded, banner;

    void Make(const engine::AdsSimulationSettings& ads) {
        engine::SdkSimulationSettings s;
        s.ads = ads;
        s.attribution.connectLatencySeconds = 0;
        // The new object is built before the assignment releases an old one, so a test that calls
        // this twice resets sims in between.
        sims = std::make_unique<engine::SdkSimulations>(world, dir.str(), s);
        engine::SimulatedAdMediationSdk& sdk = sims->ads();
        // Subscriptions belong to the SDK object made above, so they are renewed with each call.
        sdk.Subscribe(AdFormat::Interstitial, inter.Events());
        sdk.Subscribe(AdFormat::Rewarded, rewarded.Events());
        sdk.Subscribe(AdFormat::Banner, banner.Events());
        world.Frame(); // the simulation reads the real clock from its first poll on
    }
    // Members are destroyed in reverse order, which would end the recorders before sims. Resetting
    // sims first keeps the SDK's callbacks from outliving what they write to.
    ~AdSim() override { sims.reset(); }
    engine::SimulatedAdMediationSdk& sdk() { return sims->ads(); }
    // Advances by whole frames, so it can overshoot slightly. The tests check a little to either
    // side of a deadline for that reason, such as 0.9 s and 1.1 s around a 1 s load.
    void RunFor(double seconds) {
        const double end = world.time().unscaledTime + seconds;
        while (world.time().unscaledTime < end) world.Frame();
    }
    // Reads the file afresh while the SDK still has it open and keeps the lines of one SDK in
    // written order. A malformed line makes parse throw, which fails the test.
    std::vector<nlohmann::json> Log(const std::string& sdkName) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / engine::kSdkCallLogFileName);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["sdk"] == sdkName) out.push_back(j);
        }
        return out;
    }
    // Needs Make first, with the 0.5 s latency of Quick: at 0.4 s there must be no answer, at 0.6
    // s there must be one.
    void Ready() {
        bool initialised = false;
        sdk().SetSdkInitializedHandler([&](const engine::AdSdkConfiguration&) { initialised = true; });
        sdk().Initialize();
        RunFor(0.4);
        ASSERT_FALSE(initialised);
        RunFor(0.2);
        ASSERT_TRUE(initialised);
    }
};

} // namespace

TEST(AdSettings, TheAdsSectionReadsAndFaultsKeepThePreviousValues) {
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    engine::SdkSimulationSettings s;
    // One faulty value makes the result false, yet the sound values around it are still taken, as
    // the checks below show.
    EXPECT_FALSE(engine::ReadSdkSimulationSettings(R"({"ads": {
        "countryCode": "DE", "inConsentRegion": false, "autoplayTapChance": 2,
        "interstitial": {"fillRate": 0.5, "adSeconds": 8, "refreshSeconds": 3},
        "banner": {"refreshSeconds": 0.1},
        "networks": [{"name": "A", "weight": 1, "revenueMin": 0.5, "revenueMax": 0.1}] }})",
                                                   "sdk-settings.json", s, log));
    EXPECT_EQ(s.ads.countryCode, "DE");
    EXPECT_FALSE(s.ads.inConsentRegion);
    EXPECT_DOUBLE_EQ(s.ads.autoplayTapChance, 0.1);
    EXPECT_DOUBLE_EQ(s.ads.interstitial.fillRate, 0.5);
    EXPECT_DOUBLE_EQ(s.ads.interstitial.adSeconds, 8);
    EXPECT_DOUBLE_EQ(s.ads.banner.refreshSeconds, 30);
    EXPECT_EQ(s.ads.networks.size(), 3u); // the broken list leaves the default networks
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /ads/autoplayTapChance: out of range", engine::LogLevel::Error));
    EXPECT_TRUE(sink.Contains("/ads/networks/0/revenueMax: below revenueMin", engine::LogLevel::Error));
    // This setting exists for banners but not for interstitials, and an unknown name is a warning
    // where a bad value is an error.
    EXPECT_TRUE(sink.Contains("/ads/interstitial/refreshSeconds: unknown setting", engine::LogLevel::Warning));
    EXPECT_TRUE(sink.Contains("/ads/banner/refreshSeconds: out of range", engine::LogLevel::Error));

    // The shipped networks include one that pays below the analytics threshold.
    bool small = false;
    for (const auto& n : engine::AdsSimulationSettings::DefaultNetworks()) small = small || n.revenueMax < 0.0001;
    EXPECT_TRUE(small);
}

TEST_F(AdSim, FullScreenAdsLiveOnTheRealClockUntilTheViewerClosesThem) {
    Make(Quick());
    Ready();
    EXPECT_EQ(sdk().GetConfiguration().countryCode, "FR");
    sdk().LoadAd(AdFormat::Rewarded, "r");
    RunFor(0.9);
    EXPECT_FALSE(sdk().IsAdReady(AdFormat::Rewarded, "r"));
    RunFor(0.2);
    ASSERT_TRUE(sdk().IsAdReady(AdFormat::Rewarded, "r"));
    sdk().ShowAd(AdFormat::Rewarded, "r");
    // Showing uses the loaded ad up at once, before the next poll reports anything.
    EXPECT_FALSE(sdk().IsAdReady(AdFormat::Rewarded, "r"));
    // The display and payment events are delivered by the poll, so one frame has to pass before
    // they can be compared.
    world.Frame();
    EXPECT_EQ(rewarded.seen, (std::vector<std::string>{"loaded Only Network", "displayed Only Network",
                                                       "paid Only Network"}));
    ASSERT_TRUE(sdk().shownAd());
    EXPECT_FALSE(sdk().CloseAd()); // not before closableAfterSeconds
    // Just past the 2 s after which closing is allowed. The click that follows leaves the ad open.
    RunFor(2.1);
    sdk().ClickAd();
    // 2.1 s and 8 s make 10.1 s on screen, just past the 10 s that earn the reward.
    RunFor(8);
    EXPECT_TRUE(sdk().shownAd()->rewardEarned);
    ASSERT_TRUE(sdk().CloseAd());
    EXPECT_TRUE(sdk().shownAd()); // "hidden" comes from the next poll
    world.Frame();
    EXPECT_FALSE(sdk().shownAd());
    EXPECT_EQ(rewarded.seen, (std::vector<std::string>{"loaded Only Network", "displayed Only Network",
                                                       "paid Only Network", "clicked Only Network",
                                                       "reward Only Network", "hidden Only Network"}));
    EXPECT_EQ(Log("ads").back()["call"], "hidden");
}

TEST_F(AdSim, NoFillDisplayFailuresAndUnreadyAdsAreReported) {
    engine::AdsSimulationSettings s = Quick();
    s.interstitial.fillRate = 0;
    // Loading still succeeds with this rate; the failure appears at the show, so "loaded" comes
    // before "displayFailed" and nothing is paid.
    s.rewarded.displayFailureRate = 1;
    Make(s);
    sdk().LoadAd(AdFormat::Interstitial, "i"); // before the initialisation: ignored
    Ready();
    sdk().LoadAd(AdFormat::Interstitial, "i");
    sdk().LoadAd(AdFormat::Rewarded, "r");
    RunFor(1.1);
    // With no fill there is no ad to show, and the refusal arrives as a displayFailed event. The
    // single "loadFailed" below also proves that the load before initialisation left no trace.
    sdk().ShowAd(AdFormat::Interstitial, "i");
    sdk().ShowAd(AdFormat::Rewarded, "r");
    world.Frame();
    EXPECT_EQ(inter.seen, (std::vector<std::string>{"loadFailed No fill", "displayFailed Ad not ready"}));
    EXPECT_EQ(rewarded.seen, (std::vector<std::string>{"loaded Only Network", "displayFailed Simulated display failure"}));
    EXPECT_FALSE(sdk().shownAd());
}

TEST_F(AdSim, BannerLoadsRefreshesAndItsRevenueReachesTheSubscribedAttributionSdk) {
    Make(Quick());
    Ready();
    engine::AttributionInstance* attribution = world.Service<engine::AttributionSdk>()->GetInstance("K");
    // Done before the banner exists, so both of its payments fall after the subscription.
    attribution->SubscribeAdImpressionRevenue();
    sdk().CreateBanner("b", engine::BannerPosition::BottomCenter, false);
    sdk().ShowBanner("b");
    RunFor(0.6);
    ASSERT_NE(sdk().shownBannerNetwork(), nullptr);
    EXPECT_EQ(*sdk().shownBannerNetwork(), "Only Network");
    // The first load lands at 0.5 s and the refresh interval is 30 s, so by 30.6 s there are
    // exactly two loads and two payments.
    RunFor(30);
    EXPECT_EQ(banner.seen, (std::vector<std::string>{"loaded Only Network", "paid Only Network",
                                                     "loaded Only Network", "paid Only Network"}));
    sdk().HideBanner("b");
    EXPECT_FALSE(sdk().shownBannerNetwork());
    EXPECT_EQ(Log("attribution").back()["call"], "adImpressionRevenue");
    EXPECT_EQ(Log("attribution").back()["params"]["format"], "BANNER");
}

TEST_F(AdSim, TheSameSeedReplaysTheSameAds) {
    auto run = [this](uint32_t seed) {
        // Seeded before the simulations are built, so whatever they draw from the World's
        // generator follows from the seed.
        world.random().Seed(seed);
        engine::AdsSimulationSettings s = Quick();
        s.interstitial.fillRate = 0.6;
        s.networks = engine::AdsSimulationSettings::DefaultNetworks();
        Make(s);
        Ready();
        std::vector<double> revenues;
        engine::AdFormatEvents paid;
        paid.revenuePaid = [&](const std::string&, const engine::AdInfo& info) { revenues.push_back(info.revenue); };
        // Fills in one callback and leaves the rest empty, so the SDK has to accept a partly
        // filled set.
        sdk().Subscribe(AdFormat::Interstitial, paid);
        // At a fill rate of 0.6 about 7 of the 12 rounds show an ad. In the others nothing is
        // loaded, and the show and close calls have no ad to act on.
        for (int i = 0; i < 12; ++i) {
            sdk().LoadAd(AdFormat::Interstitial, "i");
            RunFor(1.1);
            sdk().ShowAd(AdFormat::Interstitial, "i");
            RunFor(5.1);
            sdk().CloseAd();
            // Lets the poll finish the close, so the next round starts without an ad on screen.
            world.Frame();
        }
        // Ends the SDK while revenues, which its callback refers to, is still alive, and clears
        // the way for the next Make.
        sims.reset();
        return revenues;
    };
    const std::vector<double> first = run(11);
    // Keeps the comparisons below from passing on empty or nearly empty lists.
    EXPECT_GE(first.size(), 3u);
    EXPECT_EQ(run(11), first);
    EXPECT_NE(run(12), first);
}

TEST_F(AdSim, TheOverlayMarksTheAdAsSimulatedAndOffersCloseOnlyWhenAllowed) {
    // Created ahead of the simulations, which are expected to have an ad view as soon as Make
    // returns.
    engine::UiSystem ui(world);
    ui.SetScreenSize(585, 1266);
    Make(Quick());
    ASSERT_NE(sims->adView(), nullptr);
    Ready();
    sdk().CreateBanner("b", engine::BannerPosition::BottomCenter, false);
    sdk().ShowBanner("b");
    sdk().LoadAd(AdFormat::Interstitial, "i");
    // Long enough for both loads: the banner needs 0.5 s and the interstitial 1 s.
    RunFor(1.1);
    engine::GameObject* bannerView = world.FindGameObject("SimulatedAdOverlay/Banner");
    ASSERT_NE(bannerView, nullptr);
    EXPECT_TRUE(bannerView->activeSelf());
    sdk().ShowAd(AdFormat::Interstitial, "i");
    // Two frames give both the SDK's poll and the overlay's update a turn after the show,
    // whichever runs first.
    world.Frame();
    world.Frame();
    EXPECT_FALSE(bannerView->activeSelf()) << "the full-screen ad covers the banner";
    engine::GameObject* overlay = world.FindGameObject("SimulatedAdOverlay");
    ASSERT_NE(overlay, nullptr);
    std::string texts;
    // The separator keeps a search from matching across the end of one text and the start of the
    // next.
    for (engine::Text* t : overlay->GetComponentsInChildren<engine::Text>()) texts += t->text() + "|";
    EXPECT_NE(texts.find("SIMULATED AD"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Only Network"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Ad ends in 5 s"), std::string::npos) << texts;
    engine::Button* close = sims->adView()->closeButton();
    EXPECT_FALSE(close->gameObject()->activeInHierarchy());
    // The interstitial may be closed after 5 s, so the button has to be there now.
    RunFor(5.1);
    ASSERT_TRUE(close->gameObject()->activeInHierarchy());
    // Fires the button's own handler directly, without going through pointer input.
    close->onClick.Invoke(world.registry(), world.log());
    world.Frame();
    world.Frame();
    EXPECT_FALSE(sdk().shownAd());
    EXPECT_FALSE(close->gameObject()->activeInHierarchy());
    EXPECT_TRUE(bannerView->activeSelf());
    EXPECT_EQ(inter.seen.back(), "hidden Only Network");

    sdk().ShowMediationDebugger();
    world.Frame();
    engine::Button* done = sims->adView()->debuggerCloseButton();
    ASSERT_TRUE(done->gameObject()->activeInHierarchy());
    // Emptied so that text collected from the ad cannot satisfy the search below.
    texts.clear();
    for (engine::Text* t : overlay->GetComponentsInChildren<engine::Text>()) texts += t->text() + "|";
    EXPECT_NE(texts.find("INTER/i: idle"), std::string::npos) << texts;
    done->onClick.Invoke(world.registry(), world.log());
    world.Frame();
    EXPECT_FALSE(sdk().mediationDebuggerOpen());
    EXPECT_FALSE(done->gameObject()->activeInHierarchy());
    // The UI is a local of this test and ends before the fixture's destructor runs, so waiting for
    // that destructor would be too late.
    sims.reset(); // the overlay goes before the UI
}
