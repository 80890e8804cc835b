// AdsManager against a scripted ad mediation SDK, in frames of 0.25 s.
#include <stdexcept>

#include "tests/kit/ads/ads_fixture.h"

namespace ads_test {

using Override = AdsManager::BooleanOverride;

// Start adds the hub, runs one frame and leaves the SDK uninitialised, so the first checks see the
// waiting state: one initialise call, no ad loaded, both images hidden and attribution not
// started. FinishInitialization then plays the SDK's answer, and the loads, the banner and
// attribution follow from that.
TEST_F(AdsKit, StartUpWaitsForTheSdkThenStartsAttributionOnceAndTheFormats) {
    config->activeLogs = PLLogCategories::ApplovinMax;
    Start();
    EXPECT_EQ(sdk.initializeCalls, 1);
    EXPECT_EQ(sdk.userId, config->deviceKey());
    // The ApplovinMax log category drives two settings that point opposite ways: verbose becomes
    // true, while the extra that disables logs becomes "false".
    EXPECT_EQ(sdk.verbose, std::optional<bool>(true));
    EXPECT_EQ(sdk.extras["disable_all_logs"], "false");
    EXPECT_FALSE(Shown(cover));
    EXPECT_FALSE(Shown(strip));
    EXPECT_TRUE(sdk.loads.empty());
    EXPECT_FALSE(mmp->IsInit());

    sdk.FinishInitialization();
    sdk.FinishInitialization(); // a repeated answer starts nothing twice
    EXPECT_EQ(attributionStarts, 1);
    EXPECT_TRUE(mmp->IsInit());
    // Exactly one load per full-screen format after two answers: a second answer that loaded again
    // would make this 2.
    EXPECT_EQ(sdk.Count(sdk.loads, AdFormat::Interstitial), 1u);
    EXPECT_EQ(sdk.Count(sdk.loads, AdFormat::Rewarded), 1u);
    // The whole call list is compared, so order counts, and a second create or show from the
    // repeated answer would fail here.
    EXPECT_EQ(sdk.bannerCalls,
              (std::vector<std::string>{"create banner-key bottom adaptive=0", "placement MY_BANNER_PLACEMENT", "show"}));
    EXPECT_TRUE(Shown(strip));
    EXPECT_TRUE(ads->isEnableInterstitial() && ads->isEnableRewarded() && ads->isEnableBanner());
    EXPECT_EQ(ads->GetAppTrackingStatus(), "");
}

// A refused request must still release its caller. The interstitial continuation runs although the
// call returns false, and the rewarded callback receives false, so a game waiting on either one
// carries on.
TEST_F(AdsKit, WithoutAnyKeyNothingStartsAndEveryRequestIsRefused) {
    config->activeLogs = PLLogCategories::None;
    config->AndroidInterstitial = config->AndroidRewarded = config->AndroidBanner = "";
    Start();
    EXPECT_EQ(sdk.initializeCalls, 0);
    EXPECT_EQ(sink().Count("[Hubwork][CONFIG][Ads] not init"), 1u);
    EXPECT_FALSE(AskInterstitial(true));
    EXPECT_EQ(ran, 1);
    // Starts at true so that the check below proves the callback ran and passed false; with false
    // here, a callback that never ran would go unnoticed.
    bool granted = true;
    EXPECT_FALSE(ads->ShowRewarded([&](bool ok) { granted = ok; }));
    EXPECT_FALSE(granted);
    ads->HideBanner(false);
    // One line came from the start and HideBanner on a format that is off adds the second; the two
    // refused requests add none.
    EXPECT_EQ(sink().Count("[Hubwork][CONFIG][Ads] not init"), 2u);
    EXPECT_FALSE(mmp->IsInit());
}

// With only the banner key empty the SDK still initialises and the other formats stay on. No
// banner call reaches the SDK, neither at start nor from HideBanner, which only logs.
TEST_F(AdsKit, EmptyKeySwitchesOnlyItsFormatOff) {
    config->AndroidBanner = "";
    config->activeLogs = PLLogCategories::None;
    StartReady();
    EXPECT_EQ(sdk.extras["disable_all_logs"], "true");
    EXPECT_FALSE(ads->isEnableBanner());
    EXPECT_TRUE(sdk.bannerCalls.empty());
    ads->HideBanner(false);
    EXPECT_EQ(sink().Count("[Hubwork][CONFIG][Ads] not init"), 1u);
    EXPECT_TRUE(ads->isEnableInterstitial());
}

// Each step waits `after` seconds of real time, asks for an interstitial and expects it shown or refused; a
// shown one is displayed and closed at once.
struct PacingStep {
    // Seconds turns this into whole frames of 0.25 s, so 15.25 is 61 frames. The waits meant to
    // pass a limit go 0.25 s or more beyond it, so no result hangs on the exact frame of expiry.
    double after;
    bool ignoreDelay;
    bool shown;
};
// One installation with its configuration, its overrides and its requests. The defaults describe a
// first launch with a 20 s interval, the first call skipped and no override, so each case names
// only what differs. Designated initialisers must follow the order of these fields.
struct PacingCase {
    const char* name;
    float interval = 20;
    bool skipFirst = true;
    bool useFirstDelay = false;
    float firstDelay = 300;
    // -1 leaves the configured interval in force; the 5 s case shows a value of 0 or more
    // replacing it for the first ad and the ones after it.
    float overrideDelay = -1;
    Override useFirstOverride = Override::NoOverride;
    float customFirstOverride = -1;
    // Written to the store as the launch count before the run starts, and the first frame then
    // counts the current launch. 0 therefore makes this the first launch, the only one in these
    // cases where a configured first delay applies.
    int earlierLaunches = 0;
    std::vector<PacingStep> steps;
};

// Traced for the defaults: the request at 0 s is refused as the first call, the one at 5 s has 15
// s left, and the one at 20.25 s is shown. Closing that ad restarts the interval, so the request
// right after it is refused. The refusal at 5 s does not restart anything, or the third request
// would still have 4.75 s to wait.
TEST_F(AdsKit, InterstitialPacingFollowsTheIntervalTheFirstDelayAndTheSkippedFirstCall) {
    // The first delay covers only the first ad: with 300 s, requests at 0 and 299 s are refused
    // and 300.25 s is shown, then the 20 s interval refuses after 19 s and allows after 20.25 s.
    // The custom value of 8 s acts the same way, so a second wait of 8.25 s is too short.
    const PacingCase cases[] = {
        {.name = "defaults: first call refused, 15 s left at 5 s, shown after 20 s",
         .steps = {{0, false, false}, {5, false, false}, {15.25, false, true}, {0, false, false}}},
        {.name = "skip off: the interval still holds", .skipFirst = false,
         .steps = {{5, false, false}, {15.25, false, true}}},
        {.name = "ignoreDelay shows at once, but not before the first refusal",
         .steps = {{0, true, false}, {0, true, true}, {0, true, true}}},
        {.name = "first launch with the first delay", .useFirstDelay = true,
         .steps = {{0, false, false}, {299, false, false}, {1.25, false, true}, {19, false, false}, {1.25, false, true}}},
        {.name = "second launch: the interval from the start", .useFirstDelay = true, .earlierLaunches = 1,
         .steps = {{0, false, false}, {20.25, false, true}}},
        {.name = "False does not switch a configured first delay off", .useFirstDelay = true,
         .useFirstOverride = Override::False, .steps = {{0, false, false}, {21, false, false}, {280, false, true}}},
        {.name = "True switches the first delay on, with its custom value", .useFirstOverride = Override::True,
         .customFirstOverride = 8, .steps = {{0, false, false}, {8.25, false, true}, {8.25, false, false}}},
        {.name = "override of 5 s", .overrideDelay = 5,
         .steps = {{0, false, false}, {5.25, false, true}, {5.25, false, true}}},
        {.name = "negative interval: never", .interval = -1,
         .steps = {{0, false, false}, {100, false, false}, {0, true, false}}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration object outlives every run, so each case sets all of these fields
        // again; one left out would keep the previous case's value. They are set before Reinstall
        // because the new run starts from them.
        config->InterstitialInterval = c.interval;
        config->SetSkipFirstInterCall(c.skipFirst);
        config->useCustomFirstInterDelay = c.useFirstDelay;
        config->firstInterstitialDelay = c.firstDelay;
        Reinstall(c.earlierLaunches);
        // The overrides belong to the ads manager, which Reinstall creates anew, so they can only
        // be set after it. They still come before the SDK's answer.
        ads->delayInterstitialOverride = c.overrideDelay;
        ads->useCustomFirstInterDelayOverride = c.useFirstOverride;
        ads->customFirstInterDelayOverride = c.customFirstOverride;
        sdk.FinishInitialization();
        sdk.Loaded(AdFormat::Interstitial);
        int expectedRuns = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            Seconds(c.steps[i].after);
            // An ad is reported loaded before each request, because a shown one is used up. A
            // refusal can then come only from the pacing rules, not from an empty slot.
            sdk.Loaded(AdFormat::Interstitial);
            EXPECT_EQ(AskInterstitial(c.steps[i].ignoreDelay), c.steps[i].shown);
            if (c.steps[i].shown) ShowAndClose(AdFormat::Interstitial);
            // The continuation runs once per step either way: at once when the request is refused,
            // at the close when the ad was shown. Reinstall sets the counter back to 0 for each
            // case.
            EXPECT_EQ(ran, ++expectedRuns);
        }
        // A negative interval switches interstitials off altogether: not even ignoreDelay gets one
        // shown, and none is requested from the SDK.
        if (c.interval < 0) {
            EXPECT_EQ(sdk.Count(sdk.loads, AdFormat::Interstitial), 0u);
        }
    }
}

// With the time scale at 0 game time stands still, yet 20.25 s of frames use up the 20 s interval.
// A countdown on game time would still be at 20 here.
TEST_F(AdsKit, TheIntervalRunsOnRealTimeWhileTheGameIsPaused) {
    config->SetSkipFirstInterCall(false);
    StartReady();
    sdk.Loaded(AdFormat::Interstitial);
    world->time().SetTimeScale(0);
    Seconds(20.25);
    EXPECT_LE(ads->delayInterstitial(), 0.0f);
    EXPECT_TRUE(ads->IsInterstitialAdReady());
    ads->ResetInterstitialDelay();
    EXPECT_FLOAT_EQ(ads->delayInterstitial(), 20);
}

// Two clocks meet here: the interval between ads runs on real time, while the delay passed with a
// request runs on game time. The interval is set to 0 so that only the request's own 2 s can hold
// the ad back.
TEST_F(AdsKit, DelayedRequestShowsTheCoverAndWaitsForGameTime) {
    config->SetSkipFirstInterCall(false);
    config->InterstitialInterval = 0;
    StartReady();
    sdk.Loaded(AdFormat::Interstitial);
    world->time().SetTimeScale(0);
    // True means that the request was accepted, not that an ad is on screen: the cover appears now
    // and the SDK is asked to show only when the delay has run out.
    EXPECT_TRUE(AskInterstitial(false, 2));
    EXPECT_TRUE(Shown(cover));
    Seconds(5);
    EXPECT_TRUE(sdk.shows.empty()); // game time stands still
    world->time().SetTimeScale(1);
    // Nine frames make 2.25 s of game time, just past the 2 s delay. The 5 s spent paused count
    // for nothing.
    Seconds(2.25);
    EXPECT_EQ(sdk.shows, std::vector<AdFormat>{AdFormat::Interstitial});
    ShowAndClose(AdFormat::Interstitial);
    EXPECT_FALSE(Shown(cover));
    EXPECT_EQ(ran, 1);
    // The game's own requests (delay -1) never show the cover.
    sdk.Loaded(AdFormat::Interstitial);
    EXPECT_TRUE(AskInterstitial());
    EXPECT_FALSE(Shown(cover));
}

TEST_F(AdsKit, AFullScreenAdPausesTheGameAndReportsItsLife) {
    for (const bool pauseGame : {true, false}) {
        SCOPED_TRACE(pauseGame);
        config->SetPauseGameDuringAd(pauseGame);
        config->SetSkipFirstInterCall(false);
        config->InterstitialInterval = 0;
        Reinstall();
        sdk.FinishInitialization();
        sdk.Loaded(AdFormat::Interstitial);
        // A scale other than 1 tells restoring the earlier value apart from simply setting 1 when
        // the ad closes.
        world->time().SetTimeScale(0.5f);
        StartMusic();
        ASSERT_TRUE(AskInterstitial());
        // The music stops with the accepted request, before the SDK reports the display; the time
        // scale changes only in step with the display event.
        EXPECT_FALSE(MusicPlaying());
        sdk.Displayed(AdFormat::Interstitial);
        EXPECT_TRUE(ads->IsInterstitialOrRewardedVisible());
        EXPECT_FLOAT_EQ(world->time().timeScale, pauseGame ? 0.0f : 0.5f);
        // The continuation waits for the close, so the game does not move on underneath the ad.
        EXPECT_EQ(ran, 0);
        sdk.Clicked(AdFormat::Interstitial);
        sdk.Paid(AdFormat::Interstitial, "Net", 0.0125);
        sdk.Hidden(AdFormat::Interstitial);
        EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
        EXPECT_FLOAT_EQ(world->time().timeScale, 0.5f);
        EXPECT_TRUE(MusicPlaying());
        EXPECT_EQ(ran, 1);
        sdk.Hidden(AdFormat::Interstitial); // a stray second event runs nothing again
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(EventCount("interstitial_show"), 1);
        EXPECT_EQ(EventCount("interstitial_click"), 1);
        EXPECT_EQ(data->GetInterstitialsNb(), 1);
        const auto& records = analytics->GetSession().ads_interstitial;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(records[0].revenue), 0.0125f);
        EXPECT_EQ(records[0].country_code, std::optional<std::string>("FR"));
        EXPECT_EQ(records[0].network_name, std::optional<std::string>("Net"));
        EXPECT_EQ(records[0].creative_id, std::optional<std::string>("c1"));
        EXPECT_FALSE(records[0].currency.has_value());
        // One load comes from the initialisation and one from each of the two Hidden events. The
        // stray event thus asks for an ad again, although it does not run the continuation.
        EXPECT_EQ(sdk.Count(sdk.loads, AdFormat::Interstitial), 3u); // every close asks for the next ad
    }
}

// The two waits bracket the limit: after 1.75 s there is no new load, after 2.25 s there is
// exactly one. The count is taken before the failure because the initialisation has already loaded
// once.
TEST_F(AdsKit, LoadFailuresRetryEveryTwoSecondsOfGameTime) {
    StartReady();
    for (const AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(engine::AdFormatLabel(f));
        const size_t before = sdk.Count(sdk.loads, f);
        sdk.LoadFailed(f);
        Seconds(1.75);
        EXPECT_EQ(sdk.Count(sdk.loads, f), before);
        Seconds(0.5);
        EXPECT_EQ(sdk.Count(sdk.loads, f), before + 1);
    }
}

// The fault mended: a failed display ends the request, so the game's continuation still runs, once.
TEST_F(AdsKit, DisplayFailureRunsTheContinuationOnceAndLoadsAgain) {
    // Both formats are tried with and without a display event, since a failure after the display
    // also has to undo the pause and the visible state that the display set up.
    struct Case {
        AdFormat format;
        bool displayedFirst; // the SDK reported the display before failing
    };
    for (const Case c : {Case{AdFormat::Interstitial, false}, Case{AdFormat::Interstitial, true},
                         Case{AdFormat::Rewarded, false}, Case{AdFormat::Rewarded, true}}) {
        SCOPED_TRACE(std::string(engine::AdFormatLabel(c.format)) + (c.displayedFirst ? " displayed" : ""));
        config->SetSkipFirstInterCall(false);
        config->InterstitialInterval = 0;
        Reinstall();
        sdk.FinishInitialization();
        sdk.Loaded(c.format);
        world->time().SetTimeScale(1);
        StartMusic();
        int runs = 0;
        // Empty until the callback runs, which tells "never called" apart from "called with
        // false".
        std::optional<bool> granted;
        if (c.format == AdFormat::Interstitial)
            ASSERT_TRUE(ads->ShowInterstitial([&] { ++runs; }, 0));
        else
            ASSERT_TRUE(ads->ShowRewarded([&](bool ok) { ++runs, granted = ok; }));
        EXPECT_FALSE(MusicPlaying());
        // Counted after the request, so the one extra load expected below belongs to the failure
        // and not to the initialisation.
        const size_t loadsBefore = sdk.Count(sdk.loads, c.format);
        if (c.displayedFirst) sdk.Displayed(c.format);
        sdk.DisplayFailed(c.format);
        EXPECT_EQ(runs, 1);
        if (c.format == AdFormat::Rewarded) {
            EXPECT_EQ(granted, std::optional<bool>(false));
        }
        EXPECT_FALSE(Shown(cover));
        EXPECT_TRUE(MusicPlaying());
        EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
        EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
        EXPECT_EQ(sdk.Count(sdk.loads, c.format), loadsBefore + 1);
        // A close that arrives after the failure finds the request already ended: the callback
        // count stays at 1 and the time scale is left alone.
        sdk.Hidden(c.format); // late
        EXPECT_EQ(runs, 1);
        EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
    }
}

// An exception from the game's callback must not cut the closing steps short. It is caught and
// logged as an error with its message, and the interval is restarted regardless.
TEST_F(AdsKit, ThrowingCallbacksAreLoggedAndTheTimerRestartsAllTheSame) {
    config->SetSkipFirstInterCall(false);
    config->InterstitialInterval = 0;
    StartReady();
    sdk.Loaded(AdFormat::Interstitial);
    ads->delayInterstitialOverride = 0;
    ASSERT_TRUE(ads->ShowInterstitial([] { throw std::runtime_error("boom"); }));
    // Changed while the ad is up: the interval in the configuration is 0, so a remaining delay of
    // 7 can only come from a restart at the close that reads the override at that moment.
    ads->delayInterstitialOverride = 7;
    ShowAndClose(AdFormat::Interstitial);
    EXPECT_TRUE(sink().Contains("[Hubwork - Ads] Error during interstitial end callback: boom", engine::LogLevel::Error));
    EXPECT_FLOAT_EQ(ads->delayInterstitial(), 7);

    sdk.Loaded(AdFormat::Rewarded);
    ASSERT_TRUE(ads->ShowRewarded([](bool) { throw std::runtime_error("bang"); }));
    ShowAndClose(AdFormat::Rewarded);
    EXPECT_TRUE(sink().Contains("[Hubwork - Ads] Error during rewarded end callback: bang", engine::LogLevel::Error));
    sdk.Loaded(AdFormat::Rewarded);
    ASSERT_TRUE(ads->ShowRewarded(nullptr));
    ShowAndClose(AdFormat::Rewarded);
    // The search text stops before the message, so it counts the "bang" line and the one from the
    // null callback: a null callback ends in the same log entry, not in a crash.
    EXPECT_EQ(sink().Count("[Hubwork - Ads] Error during rewarded end callback: "), 2u);
}

// Three requests, three answers: nothing loaded gives false, an ad closed without a reward gives
// false, and an ad with the reward event before its close gives true.
TEST_F(AdsKit, RewardedGrantsOnlyAfterTheRewardEvent) {
    StartReady();
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    StartMusic();
    EXPECT_FALSE(ads->ShowRewarded(record)); // nothing loaded: false at once, the music plays on
    EXPECT_TRUE(MusicPlaying());
    sdk.Loaded(AdFormat::Rewarded);
    ASSERT_TRUE(ads->ShowRewarded(record));
    sdk.Displayed(AdFormat::Rewarded);
    EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
    sdk.Hidden(AdFormat::Rewarded); // closed early
    sdk.Loaded(AdFormat::Rewarded);
    ASSERT_TRUE(ads->ShowRewarded(record));
    sdk.Displayed(AdFormat::Rewarded);
    sdk.Rewarded();
    sdk.Hidden(AdFormat::Rewarded);
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    // Counts the ads displayed, not the rewards granted: the ad closed early is included and the
    // refused request is not.
    EXPECT_EQ(data->GetRewardedsNb(), 2);
    EXPECT_EQ(EventCount("rewarded_show"), 2);
    EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

// The override decides when it is True or False, and the configured flag decides under NoOverride.
// The last row adds an exception: while the first launch's long delay is still running, a rewarded
// ad does not restart the timer.
TEST_F(AdsKit, ClosingARewardedAdRestartsTheIntervalByTheResetRule) {
    struct Case {
        bool configured;
        Override override;
        bool firstDelayRunning;
        bool restarts;
    };
    const Case cases[] = {
        {true, Override::NoOverride, false, true},  {true, Override::True, false, true},
        {true, Override::False, false, false},      {false, Override::NoOverride, false, false},
        {false, Override::True, false, true},       {false, Override::False, false, false},
        {true, Override::NoOverride, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.configured << " " << static_cast<int>(c.override) << " "
                                          << c.firstDelayRunning);
        config->rewardedResetDelay = c.configured;
        config->useCustomFirstInterDelay = c.firstDelayRunning;
        // 0 earlier launches make this a first launch, which the first delay needs; 1 keeps the
        // other rows on the plain interval.
        Reinstall(c.firstDelayRunning ? 0 : 1);
        ads->rewardedResetDelayOverride = c.override;
        sdk.FinishInitialization();
        const float start = ads->delayInterstitial();
        // Both waits leave 5 s on the timer: 300 - 295 with the first delay, 20 - 15 with the
        // interval. One pair of expected values then serves all the rows: 20 after a restart, 5
        // without one.
        Seconds(c.firstDelayRunning ? 295 : 15);
        sdk.Loaded(AdFormat::Rewarded);
        ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
        ShowAndClose(AdFormat::Rewarded);
        EXPECT_NEAR(ads->delayInterstitial(), c.restarts ? 20.0f : 5.0f, 0.01f) << "started at " << start;
    }
}

TEST_F(AdsKit, BannerStripFollowsTheTransparencyTable) {
    struct Case {
        bool transparent;
        Override override;
        float alpha;
    };
    const Case cases[] = {{true, Override::NoOverride, 0}, {true, Override::False, 1}, {true, Override::True, 0},
                          {false, Override::NoOverride, 1}, {false, Override::True, 0}, {false, Override::False, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.transparent << " " << static_cast<int>(c.override));
        config->SetTransparentBannerBackground(c.transparent);
        Reinstall();
        sdk.FinishInitialization();
        // Checked before any override is set on the new manager, so the configuration alone
        // decides; the override applied next must recolour a strip that is already showing.
        EXPECT_FLOAT_EQ(strip->color().a, c.transparent ? 0.0f : 1.0f);
        ads->SetBannerTransparencyOverride(c.override);
        EXPECT_EQ(ads->bannerTransparencyOverride(), c.override);
        const engine::Color color = strip->color();
        // Red follows alpha as well: the transparent strip has its colour cleared to 0 too, not
        // just its opacity.
        EXPECT_FLOAT_EQ(color.r, c.alpha);
        EXPECT_FLOAT_EQ(color.a, c.alpha);
    }
}

// The banner is set up but hidden, so its load and click events are still counted while the strip
// is off. HideBanner(false) brings back the SDK's banner and the strip together.
TEST_F(AdsKit, BannerHiddenAtStartShowsOnlyWhenAsked) {
    config->SetDisplayBannerOnStart(false);
    StartReady();
    EXPECT_EQ(sdk.bannerCalls.back(), "hide");
    EXPECT_FALSE(Shown(strip));
    sdk.Loaded(AdFormat::Banner);
    sdk.Loaded(AdFormat::Banner); // every refresh counts as a show
    sdk.Clicked(AdFormat::Banner);
    EXPECT_EQ(EventCount("banner_show"), 2);
    EXPECT_EQ(EventCount("banner_click"), 1);
    ads->HideBanner(false);
    EXPECT_EQ(sdk.bannerCalls.back(), "show");
    EXPECT_TRUE(Shown(strip));
}

TEST_F(AdsKit, SmallRevenuesAreCarriedOverPerKindAcrossRuns) {
    StartReady();
    sdk.Paid(AdFormat::Interstitial, "Tiny", 0.00004);
    EXPECT_TRUE(analyticsSdk.Named("ad_impression").empty());
    EXPECT_DOUBLE_EQ(data->GetBasaltRevenue().at("INTERTinyFR"), 0.00004);
    sdk.Paid(AdFormat::Rewarded, "Tiny", 0.00007); // another format: its own entry
    EXPECT_TRUE(analyticsSdk.Named("ad_impression").empty());

    // Restart keeps the store, where Reinstall would delete it, so the held amounts must come back
    // from there. The analytics recorder also lives on, and it is still empty at this point.
    Restart();
    sdk.FinishInitialization();
    EXPECT_EQ(ads->tooSmallRevenues().size(), 2u);
    // The same amount as the rewarded payment that was held back above; this one gets through only
    // because 0.00004 was carried over from the earlier run.
    sdk.Paid(AdFormat::Interstitial, "Tiny", 0.00007);
    const auto events = analyticsSdk.Named("ad_impression");
    ASSERT_EQ(events.size(), 1u);
    const std::vector<std::string> names = {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"};
    ASSERT_EQ(events[0].parameters.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(events[0].parameters[i].name, names[i]);
    EXPECT_EQ(std::get<std::string>(events[0].parameters[0].value), "AppLovin");
    EXPECT_EQ(std::get<std::string>(events[0].parameters[1].value), "Tiny");
    EXPECT_EQ(std::get<std::string>(events[0].parameters[3].value), "INTER");
    EXPECT_NEAR(std::get<double>(events[0].parameters[4].value), 0.00011, 1e-12);
    EXPECT_EQ(std::get<std::string>(events[0].parameters[5].value), "USD");
    const auto stored = data->GetBasaltRevenue();
    // The reported entry is removed, or its amount would be counted again with the next payment.
    // The rewarded entry stays, as its own sum is still too small.
    EXPECT_EQ(stored.count("INTERTinyFR"), 0u);
    EXPECT_EQ(stored.count("REWARDEDTinyFR"), 1u);
    sdk.Paid(AdFormat::Banner, "Big", 0.002); // large enough alone
    EXPECT_EQ(analyticsSdk.Named("ad_impression").size(), 2u);
}

// The region picks the path: outside the consent region the privacy page opens directly, inside it
// the SDK's consent flow runs first and the page is the fallback if that flow reports an error.
TEST_F(AdsKit, PrivacyGoesThroughTheConsentFlowOnlyInTheConsentRegion) {
    sdk.configuration.consentFlowUserGeography = engine::ConsentFlowUserGeography::Other;
    StartReady();
    ads->DisplayGDPR();
    EXPECT_TRUE(sdk.consentFlows.empty());
    EXPECT_EQ(run->opened, std::vector<std::string>{AdsManager::DATA_PRIVACY_URL});

    run->opened.clear();
    // Changed with no new initialisation, and the next call already follows it, so the region is
    // looked up on each DisplayGDPR call.
    sdk.configuration.consentFlowUserGeography = engine::ConsentFlowUserGeography::Gdpr;
    ads->DisplayGDPR();
    ASSERT_EQ(sdk.consentFlows.size(), 1u);
    // An empty error means that the flow finished normally, so no page opens; the second flow
    // answers with an error text and the page does open.
    sdk.consentFlows[0](std::nullopt);
    EXPECT_TRUE(run->opened.empty());
    ads->DisplayGDPR();
    sdk.consentFlows[1](std::string("no form"));
    EXPECT_EQ(run->opened, std::vector<std::string>{AdsManager::DATA_PRIVACY_URL});

    ads->ShowMediationDebugger();
    EXPECT_EQ(sdk.debuggerCalls, 1);
}

} // namespace ads_test

namespace ads_test {

// The shipped hub template and configuration: the ads manager with its two images, all three formats on.
TEST_F(AdsKit, TheShippedTemplateStartsEveryFormat) {
    // The hub comes from LoadHub and not from Start, so the fixture's own hub, ads and mmp
    // pointers stay null here; everything is reached through the loaded hub. The scripted SDK is
    // already in place, as the fixture registers it with the world.
    PLManager* shipped = run->LoadHub();
    ASSERT_NE(shipped, nullptr);
    AdsManager* manager = shipped->adsManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->iInterstitial && manager->iBanner);
    // The banner strip is off in the loaded hub and turns on only after the SDK's answer, so an
    // empty strip does not show while the SDK is starting.
    EXPECT_FALSE(manager->iBanner->gameObject()->activeSelf());
    EXPECT_FALSE(shipped->plConfig->AndroidInterstitial.empty());
    EXPECT_TRUE(manager->dataPrivacyUrl.ends_with("/privacy-policy")) << manager->dataPrivacyUrl;
    Frames(1);
    EXPECT_EQ(sdk.initializeCalls, 1);
    sdk.FinishInitialization();
    EXPECT_TRUE(manager->isEnableInterstitial() && manager->isEnableRewarded() && manager->isEnableBanner());
    EXPECT_TRUE(manager->iBanner->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(manager->iBanner->color().a, 1.0f);
    EXPECT_TRUE(shipped->mmpManager()->IsInit());
}

} // namespace ads_test
