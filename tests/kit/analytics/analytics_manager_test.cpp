/*
 * Checks the analytics records and the session document built from them. The first tests call the
 * conversion functions directly; the others drive a hub frame by frame and end the session by
 * pausing or quitting. Ending a session posts its document, and the tests read it back from the
 * request log of the current run, so no server is needed. Expected times follow from the fixture's
 * 0.25 s frames: the first frame of a run adds no time, and the first ten frames of a session
 * count as loading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include <nlohmann/json.hpp>

#include "hub_fixture.h"
#include "kit/analytics/analytics_records.h"

namespace {

using namespace Pellara::Hubwork;
using nlohmann::ordered_json;

// Besides the grouping, the pattern demands the version digit 4 at the start of the third group
// and one of 8, 9, a or b at the start of the fourth. Upper-case digits are refused.
bool IsUuidV4(const std::string& text) {
    static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(text, pattern);
}

TEST(AnalyticsRecords, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        double value;
        int expected;
    };
    // Ties go to the even side, so 2.5 gives 2 but 3.5 gives 4. Values outside the int range stop
    // at its limits and NaN becomes 0, where a plain cast would be undefined.
    const Case cases[] = {{0.5, 0},   {1.5, 2},        {2.5, 2},         {3.5, 4},
                          {-0.5, 0},  {-1.5, -2},      {-2.5, -2},       {2.4999, 2},
                          {2.5001, 3}, {0.0, 0},       {1e12, std::numeric_limits<int>::max()},
                          {-1e12, std::numeric_limits<int>::min()},   {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfToEven(c.value), c.expected) << c.value;
    // Milliseconds are cut, not rounded: 1.9999 s is 1999.9 ms and gives 1999.
    EXPECT_EQ(TruncatedMilliseconds(1.9999), 1999);
    EXPECT_EQ(TruncatedMilliseconds(5.25), 5250);
}

// An unset text becomes null while a text set to "" stays "", so a reader can tell the two apart.
// Comparing the dumped string also fixes the member order.
TEST(AnalyticsRecords, UnsetTextsAreNullAndMembersKeepTheirOrder) {
    AdData ad;
    ad.revenue = 0.0125;
    ad.network_name = "SimNetwork";
    ad.placement = "";
    const ordered_json j = ToJson(ad);
    EXPECT_EQ(j.dump(), "{\"revenue\":0.0125,\"country_code\":null,\"currency\":null,\"network_name\":\"SimNetwork\","
                        "\"ad_unit_id\":null,\"network_placement\":null,\"placement\":\"\",\"creative_id\":null}");

    AppData app;
    const ordered_json doc = ToJson(app);
    EXPECT_TRUE(doc.at("session").is_null());
    EXPECT_EQ(doc.begin().key(), "device_key");
    EXPECT_EQ(doc.back(), nullptr);
}

// The JSON library's default dump throws on invalid UTF-8. Here each of the two bad bytes turns
// into the replacement character U+FFFD, and the rest of the text survives.
TEST(AnalyticsRecords, BytesThatAreNotUtf8NeverBreakTheDocument) {
    AppData app;
    app.device_model = std::string("Desk\xff\xfetop");
    const std::string text = DumpJson(ToJson(app));
    const ordered_json back = ordered_json::parse(text);
    EXPECT_EQ(back.at("device_model"), "Desk\xEF\xBF\xBD\xEF\xBF\xBDtop");
}

class Analytics : public kit_test::HubFixture {
protected:
    // Bodies the request client logged as sent to the session address, in order.
    std::vector<ordered_json> SentDocuments() const {
        std::vector<ordered_json> out;
        // The marker includes the address, which is built from the current base, so changing the
        // base between a post and this call would hide the document. The request log category must
        // also be on, as the fixture sets it.
        const std::string marker =
            "[Hubwork - Request][POST] " + RequestManager::GetUrlEmptyStatic("analytics/session") + " = ";
        for (const auto& e : sink().Entries()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test. What follows the marker is the whole body.
            if (e.line.rfind(marker, 0) == 0) out.push_back(ordered_json::parse(e.line.substr(marker.size())));
        }
        return out;
    }

    // The level data is a JSON text inside a string, so the default is the two characters {} and
    // not an empty object.
    static ordered_json Level(int level, const char* status, int playtime, const char* data = "{}") {
        return ordered_json{{"level", level}, {"data", data}, {"status", status}, {"playtime", playtime}};
    }

    // Device values come from the same platform object the hub uses, so the expectation holds on
    // whatever machine runs the test. The null session is a slot the caller fills. Objects of this
    // JSON type keep insertion order and compare by it, so members must be listed in document
    // order.
    ordered_json ExpectedApp(const std::string& advertisingId) {
        return ordered_json{{"device_key", config->deviceKey()},
                            {"device_platform", 2},
                            {"device_advertising_id", advertisingId},
                            {"device_model", platform().DeviceModel()},
                            {"device_os_version", platform().OperatingSystem()},
                            {"device_memory_size", platform().SystemMemoryMb()},
                            {"device_processor_count", platform().ProcessorCount()},
                            {"device_processor_frequency", platform().ProcessorFrequencyMhz()},
                            {"device_processor_type", platform().ProcessorType()},
                            {"game_key", "pellara-test"},
                            {"game_version", platform().AppVersion()},
                            {"game_ab_testing", ""},
                            {"sdk_version", "2.19.1"},
                            {"session", nullptr}};
    }

    // A session in which nothing happened. Tests override just the members they expect to change,
    // so a value that changes unexpectedly still fails the comparison.
    static ordered_json ExpectedSession() {
        return ordered_json{
            {"key", nullptr},
            {"is_first", true},
            {"is_consent_flow_shown", false},
            {"consent_flow_status", 0},
            {"levelsData", ordered_json::object()},
            {"nb_start", 0},
            {"nb_win", 0},
            {"nb_lose", 0},
            {"playtime", 0},
            {"time_load", 0},
            {"time_no_ads", 0},
            {"time_ads", 0},
            {"fps", 0},
            {"fps_no_ads", 0},
            {"fps_ads", 0},
            {"app_tracking_status", ""},
            {"push_notif_status", ""},
            {"tenjin",
             ordered_json{{"is_init", false}, {"advertising_id", nullptr}, {"ad_network", nullptr},
                          {"campaign_id", nullptr}, {"campaign_name", nullptr}, {"site_id", nullptr},
                          {"referrer", nullptr}, {"deferred_deeplink_url", nullptr}, {"clicked_tenjin_link", false},
                          {"is_first_session", false}}},
            {"bundleID", "com.pellara.test"},
            {"mmp", "TENJIN"},
            {"mediation", "APPLOVIN"},
            {"installerName", ""},
            {"subplatform", "Google"},
            {"events", ordered_json::object()},
            {"customEvents", ordered_json::array()},
            {"games", ordered_json::array()},
            {"inApps", ordered_json::array()},
            {"ads_interstitial", ordered_json::array()},
            {"ads_rewarded", ordered_json::array()},
            {"ads_banner", ordered_json::array()},
            {"ads_inapp", ordered_json::array()}};
    }

    static ordered_json LevelsData(int start, int pause, int unpause, int win, int lose, ordered_json levels) {
        return ordered_json{{"nb_start", start}, {"nb_pause", pause}, {"nb_unpause", unpause},
                            {"nb_win", win},     {"nb_lose", lose},   {"levels", std::move(levels)}};
    }
};

// Level 1 won and level 2 started in the first session, which goes to the background; level 2 lost in the second
// session, which ends at quit. The first post fails (nobody listens): the second document is whole all the same.
TEST_F(Analytics, TwoSessionsAcrossTheBackgroundGiveTheExactDocuments) {
    Launch();
    // The first frame opens the session and adds no time. The level may start only after the
    // loading frames if its play time is to be kept apart from them.
    Frames(1);
    EXPECT_EQ(analytics->appData().device_advertising_id, "") << "the identifier answer comes on a later poll";
    platform().Poll();
    const std::string advertisingId = data->GetAdvertisingId();
    ASSERT_NE(advertisingId, "");
    Frames(9); // the 10 loading frames: 0 + 9 x 0.25 s

    hub->OnGameStarted(1);
    Frames(4);
    // Events with the same name share one counter, so these two calls give a single entry with the
    // value 2. A custom event is instead appended to a list with its key and value.
    analytics->InterstitialShow();
    analytics->InterstitialShow();
    analytics->AddCustomEvent("boss", 3);
    hub->OnGameFinished(true);
    hub->OnGameStarted(2);
    Frames(8);
    // Pausing records a PAUSE entry for the level still running, then ends and posts the session.
    // Resuming leads to a second session with a new key, in which the same level continues.
    world->SetApplicationPaused(true);
    world->SetApplicationPaused(false);
    Frames(1);  // spans the time in the background: counts nowhere
    Frames(14); // 10 loading frames of the new session, then 4 counted frames
    hub->OnGameFinished(false);
    world->Quit();

    const std::vector<ordered_json> docs = SentDocuments();
    ASSERT_EQ(docs.size(), 2u);
    ordered_json first = docs[0], second = docs[1];
    const std::string key1 = first["session"]["key"], key2 = second["session"]["key"];
    EXPECT_TRUE(IsUuidV4(key1)) << key1;
    EXPECT_TRUE(IsUuidV4(key2)) << key2;
    EXPECT_NE(key1, key2);

    ordered_json expected1 = ExpectedApp(advertisingId);
    ordered_json s1 = ExpectedSession();
    s1["key"] = key1;
    // The level log holds one entry per change, each with the play time reached by then: 4 frames
    // give 1000 ms for level 1 and 8 frames give 2000 ms for level 2.
    s1["levelsData"] = LevelsData(2, 1, 0, 1, 0,
                                  {Level(1, "START", 0), Level(1, "WIN", 1000), Level(2, "START", 0),
                                   Level(2, "PAUSE", 2000)});
    // The session counter is 1 although the level log counts two starts. In the games list just
    // level 2 is still at START, as level 1 has moved on to WIN.
    s1["nb_start"] = 1;
    s1["nb_win"] = 1;
    s1["playtime"] = 5250;  // 2.25 + 1 + 2 s
    s1["time_load"] = 2;    // 2.25 s
    s1["time_no_ads"] = 3;  // 12 frames
    // Loading frames stay out of the rate: 12 frames over 3 s give 4, not 21 frames over 5.25 s.
    s1["fps"] = 4;
    s1["fps_no_ads"] = 4;
    s1["events"] = {{"interstitial_show", 2}};
    s1["customEvents"] = ordered_json::array({{{"key", "boss"}, {"value", 3}}});
    s1["games"] = {Level(1, "WIN", 1000), Level(2, "START", 2000)};
    expected1["session"] = s1;
    EXPECT_EQ(first, expected1) << first.dump(2);

    // The second session belongs to the same launch, so the first-launch flag stays true. Its
    // games list and win and lose counters stay empty, because level 2 was started in the previous
    // session. The loss shows up only in the level log, with 14 frames of 0.25 s as 3500 ms.
    ordered_json expected2 = ExpectedApp(advertisingId);
    ordered_json s2 = ExpectedSession();
    s2["key"] = key2;
    s2["levelsData"] = LevelsData(0, 0, 1, 0, 1, {Level(2, "UNPAUSE", 0), Level(2, "LOSE", 3500)});
    s2["playtime"] = 3500;
    s2["time_load"] = 2; // 2.5 s, a tie: to the even 2
    s2["time_no_ads"] = 1;
    s2["fps"] = 4;
    s2["fps_no_ads"] = 4;
    expected2["session"] = s2;
    EXPECT_EQ(second, expected2) << second.dump(2);

    EXPECT_FALSE(sink().Contains("[ERROR]")) << "a post without callback reports nothing";
}

TEST_F(Analytics, SecondLaunchIsNotFirstAndSessionStaysOpenUntilItEnds) {
    Launch();
    Frames(2);
    EXPECT_TRUE(analytics->HasSession());
    world->Quit();
    Launch();
    Frames(2);
    world->SetApplicationPaused(true);
    EXPECT_FALSE(analytics->HasSession());
    world->SetApplicationPaused(true); // a second pause has no session to end
    // The log belongs to the current run, so the document posted when the first run quit is not
    // seen here and the count is 1.
    const auto docs = SentDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]["session"]["is_first"], false);
}

// No session exists until the first frame, so a pause before it has nothing to end or post. The
// frame after resuming still opens one normally.
TEST_F(Analytics, PauseBeforeTheFirstFrameIsIgnored) {
    Launch();
    world->SetApplicationPaused(true);
    world->SetApplicationPaused(false);
    Frames(1);
    EXPECT_TRUE(SentDocuments().empty());
    EXPECT_TRUE(analytics->HasSession());
}

TEST_F(Analytics, TwoStartsInARowKeepBothGamesAndTheFirstGetsItsPlayTime) {
    Launch();
    Frames(1);
    analytics->OnGameStarted(3);
    Frames(2);
    // Starting level 4 closes the timing of level 3 at 2 frames, or 500 ms, and leaves its status
    // at START. The finish that follows applies to the latest game alone.
    analytics->OnGameStarted(4);
    Frames(1);
    analytics->OnGameFinished(true, "{\"score\":7.5}");
    const SessionData& s = analytics->GetSession();
    ASSERT_EQ(s.games.size(), 2u);
    EXPECT_EQ(s.games[0].level, 3);
    EXPECT_EQ(s.games[0].playtime, 500);
    EXPECT_EQ(s.games[0].status, LevelStatus::START);
    EXPECT_EQ(s.games[1].level, 4);
    EXPECT_EQ(s.games[1].status, LevelStatus::WIN);
    EXPECT_EQ(s.games[1].data, "{\"score\":7.5}");
    EXPECT_EQ(s.games[1].playtime, 250);
    // The two counters differ on purpose of the data they describe: one game is left at START,
    // while the level log saw two starts.
    EXPECT_EQ(s.nb_start, 1);
    EXPECT_EQ(s.levelsData.nb_start, 2);
    EXPECT_EQ(s.levelsData.levels.back().data, "{\"score\":7.5}");
    const ordered_json doc = ordered_json::parse(analytics->GetAppJson());
    EXPECT_EQ(doc["session"]["games"][1]["data"], "{\"score\":7.5}") << "the level data travels as a text value";
}

TEST_F(Analytics, FramesWithAFullscreenAdCountAsAdTimeButNotAsPlayTime) {
    bool adOnScreen = false;
    Launch();
    // The manager gets a function and not a value, so changing the local flag between frames is
    // enough to switch how the next frames are counted.
    analytics->SetFullscreenAdQuery([&] { return adOnScreen; });
    Frames(10); // loading
    adOnScreen = true;
    Frames(8);  // 2 s with an ad
    adOnScreen = false;
    // Closing the ad makes the next frame count nowhere, since it may span the time the ad was up.
    // If it counted, play time would be 3500 ms instead of 3250.
    analytics->FullscreenAdClosed();
    Frames(1);  // skipped
    Frames(4);  // 1 s without
    world->SetApplicationPaused(true);
    const auto docs = SentDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const ordered_json& s = docs[0]["session"];
    // Play time is 2.25 s of loading plus 1 s without an ad; the 2 s with the ad are left out.
    // Both rates are 4, from 8 frames over 2 s and 4 frames over 1 s.
    EXPECT_EQ(s["playtime"], 3250);
    EXPECT_EQ(s["time_ads"], 2);
    EXPECT_EQ(s["fps_ads"], 4);
    EXPECT_EQ(s["time_no_ads"], 1);
    EXPECT_EQ(s["fps_no_ads"], 4);
    EXPECT_EQ(s["fps"], 4);
}

TEST_F(Analytics, ASessionWithOnlyLoadingFramesReportsZeroFrameRates) {
    Launch();
    // The first frame adds nothing, so 7 frames give 6 x 0.25 = 1.5 s, a tie that goes to the even
    // 2. No frame counts towards a rate, and the rates must come out as 0 and not as a division by
    // zero.
    Frames(7); // 1.5 s of loading: rounds to 2
    world->SetApplicationPaused(true);
    const auto docs = SentDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const ordered_json& s = docs[0]["session"];
    EXPECT_EQ(s["time_load"], 2);
    EXPECT_EQ(s["fps"], 0);
    EXPECT_EQ(s["fps_ads"], 0);
    EXPECT_EQ(s["fps_no_ads"], 0);
}

TEST_F(Analytics, AdRecordsAndAttributionReachTheDocument) {
    Launch();
    Frames(1);
    AdData ad;
    ad.revenue = 0.002;
    ad.ad_unit_id = "inter-unit";
    analytics->AddInterstitialAdData(ad);
    analytics->AddRewardedAdData(ad);
    // The same record added twice is kept twice; ad records are not merged by unit or content.
    analytics->AddRewardedAdData(ad);
    analytics->AddBannerAdData(ad);
    analytics->RewardedShow();
    analytics->BannerClick();
    // The attribution record is changed after the session has opened and still reaches the
    // document, so values that arrive late in a session are not lost.
    tenjin->tenjinData.is_init = true;
    tenjin->tenjinData.campaign_name = "spring";
    world->SetApplicationPaused(true);
    const auto docs = SentDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const ordered_json& s = docs[0]["session"];
    EXPECT_EQ(s["ads_interstitial"].size(), 1u);
    EXPECT_EQ(s["ads_rewarded"].size(), 2u);
    EXPECT_EQ(s["ads_banner"][0]["ad_unit_id"], "inter-unit");
    EXPECT_EQ(s["ads_banner"][0]["revenue"], 0.002);
    EXPECT_TRUE(s["ads_banner"][0]["currency"].is_null());
    EXPECT_TRUE(s["ads_inapp"].empty());
    EXPECT_EQ(s["events"], (ordered_json{{"rewarded_show", 1}, {"banner_click", 1}}));
    EXPECT_EQ(s["tenjin"]["is_init"], true);
    EXPECT_EQ(s["tenjin"]["campaign_name"], "spring");
}

TEST_F(Analytics, WithoutAttributionProviderTheRecordStaysEmptyAndOneErrorIsLogged) {
    Launch();
    // The reference is removed before the first frame, so the session opens without a provider.
    // The frame and both events together may log the error once, which keeps a missing provider
    // from flooding the log.
    mmp->tenjinManager = nullptr;
    Frames(1);
    analytics->AddEvent("a");
    analytics->AddEvent("b");
    EXPECT_EQ(sink().Count("no TenjinManager"), 1u);
    EXPECT_EQ(ToJson(analytics->GetSession().tenjin), ToJson(TenjinData{}));
}

TEST_F(Analytics, DebugSessionLogsTheIndentedSessionOnlyWhenSwitchedOn) {
    Launch();
    Frames(1);
    analytics->AddEvent("x");
    EXPECT_FALSE(sink().Contains("DebugSession "));
    // The switch is static and would leak into later tests, but the fixture turns it off again in
    // its teardown.
    AnalyticsManager::SHOW_DEBUG = true;
    analytics->AddEvent("x");
    ASSERT_TRUE(sink().Contains("DebugSession {\n  \"key\""));
}

} // namespace
