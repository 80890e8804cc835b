// The SDK ports' desktop back ends: settings, the JSON-lines call log, answers in real time from the frame's
// poll, haptics with and without a rumble device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/world.h"
#include "engine/sdk/sdk_simulations.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string of our
        // own. If it fails, path_ stays empty.
        std::string pattern = (fs::temp_directory_path() / "pellara-sdk-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, which matters because
        // an exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A file that cannot be opened yields an empty string, so a caller sees the absence through its
// own checks.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parsing line by line also proves that each line is a complete JSON value by itself, since parse
// throws on anything else. A missing file gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Keeps the order of the log. Each line must have both keys, because reading a const JSON object
// with operator[] does not add a missing one.
std::vector<nlohmann::json> Calls(const std::vector<nlohmann::json>& lines, const std::string& sdk,
                                  const std::string& call) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l["sdk"] == sdk && l["call"] == call) out.push_back(l);
    return out;
}

// A rumble device that records what it was asked to play.
class FakeRumble final : public engine::RumbleDevice {
public:
    explicit FakeRumble(bool attached) : attached_(attached) {}
    std::string Name() override { return attached_ ? "Test Pad" : ""; }
    // Counts the request before answering, so attempts on a detached device are counted too. The
    // result tells the caller whether anything was played.
    bool Rumble(float low, float high, float seconds) override {
        ++*plays;
        lastLow = low;
        lastHigh = high;
        lastSeconds = seconds;
        return attached_;
    }
    std::shared_ptr<int> plays = std::make_shared<int>(0);
    // Starts at -1, which no valid strength or duration uses, so an untouched value stands out.
    float lastLow = -1, lastHigh = -1, lastSeconds = -1;

private:
    bool attached_;
};

struct SimFixture : ::testing::Test {
    TempDir dir;
    engine::World world;
    engine::MemorySink sink;
    // The World's log keeps the address of sink, not a copy.
    SimFixture() { world.log().AddSink(&sink); }
    // sink is declared after world and so is destroyed before it. Without this removal the World's
    // log would hold a dangling pointer while it shuts down.
    ~SimFixture() override { world.log().RemoveSink(&sink); }
    std::string LogPath() const { return (fs::path(dir.path()) / "sdk-calls.jsonl").string(); }
    // Runs frames until the real clock reaches `seconds`.
    void RunUntil(double seconds) {
        while (world.time().unscaledTime < seconds) world.Frame();
    }
};

} // namespace

// --- settings ---------------------------------------------------------------------------------------------

TEST(SdkSettings, FileFieldsOverrideDefaultsAndFaultsNameTheValue) {
    engine::MemorySink sink;
    engine::Log log;
    log.AddSink(&sink);
    engine::SdkSimulationSettings s;
    // Mixes sound values with a wrong type, a value out of range and unknown names, to show that
    // each is judged by itself.
    const bool ok = engine::ReadSdkSimulationSettings(R"({
        "attribution": {"connectLatencySeconds": 2, "connectSucceeds": "no", "deferredDeeplink": {"site_id": "7"}},
        "social": {"initLatencySeconds": -1, "initSucceeds": false},
        "analytics": {"dependencyStatus": "Missing"},
        "haptics": {"presets": {"HeavyImpact": {"low": 0.1, "seconds": 99}, "Buzz": {}}},
        "extra": 1 })",
                                                      "sdk-settings.json", s, log);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(s.attribution.connectLatencySeconds, 2.0);
    EXPECT_TRUE(s.attribution.connectSucceeds); // wrong type keeps the default
    EXPECT_EQ(s.attribution.deferredDeeplink.at("site_id"), "7");
    EXPECT_DOUBLE_EQ(s.social.initLatencySeconds, 0.5); // out of range keeps the default
    EXPECT_FALSE(s.social.initSucceeds);
    EXPECT_EQ(s.analytics.dependencyStatus, engine::AnalyticsDependencyStatus::Missing);
    // Presets are stored in an array indexed by the enum's value.
    const auto& heavy = s.haptics.presets[static_cast<size_t>(engine::HapticPreset::HeavyImpact)];
    EXPECT_FLOAT_EQ(heavy.low, 0.1f);
    // Faults are handled field by field: low takes the 0.1 from the file, while 99 seconds lies
    // outside 0 to 10 and leaves the default of 0.08.
    EXPECT_FLOAT_EQ(heavy.seconds, 0.08f);
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /attribution/connectSucceeds: expected true or false",
                              engine::LogLevel::Error));
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /social/initLatencySeconds: out of range", engine::LogLevel::Error));
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /haptics/presets/HeavyImpact/seconds", engine::LogLevel::Error));
    // Unknown names are warnings and bad values are errors, and both messages carry the full path
    // of the setting.
    EXPECT_TRUE(sink.Contains("/haptics/presets/Buzz: unknown haptic preset", engine::LogLevel::Warning));
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /extra: unknown setting", engine::LogLevel::Warning));
}

// The two files are read in layers: first the shipped one, then the one in the data folder, which
// replaces just the fields it names.
TEST(SdkSettings, DataFolderFileReadsOverTheShippedOneAndBrokenFilesKeepDefaults) {
    TempDir assets, data;
    fs::create_directories(fs::path(assets.path()) / "Settings");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // settings are loaded.
    std::ofstream(fs::path(assets.path()) / engine::kSdkSettingsAssetPath)
        << R"({"social": {"initLatencySeconds": 3, "initSucceeds": false}})";
    std::ofstream(fs::path(data.path()) / engine::kSdkSettingsFileName) << R"({"social": {"initLatencySeconds": 4}})";
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    engine::SdkSimulationSettings s = engine::LoadSdkSimulationSettings(assets.path(), data.path(), log);
    // The data folder's 4 replaces the shipped 3, while initSucceeds, which the data folder does
    // not mention, keeps the shipped false.
    EXPECT_DOUBLE_EQ(s.social.initLatencySeconds, 4.0);
    EXPECT_FALSE(s.social.initSucceeds);

    // Starts as true, so the false checked below has to come from the call.
    bool allRead = true;
    // Opening the file again truncates it, so the earlier valid settings are gone and cannot leak
    // into this read.
    std::ofstream(fs::path(data.path()) / engine::kSdkSettingsFileName) << "{ not json";
    // With no assets folder given, the broken file is the sole source, and the latency falls back
    // to the built-in 0.5.
    s = engine::LoadSdkSimulationSettings("", data.path(), log, &allRead);
    EXPECT_DOUBLE_EQ(s.social.initLatencySeconds, 0.5);
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /: parse error at line 1", engine::LogLevel::Error));
    EXPECT_FALSE(allRead);
    // 1e999 is correct JSON syntax but exceeds the largest double, about 1.8e308. The message has
    // to name the setting, not just a position in the text.
    std::ofstream(fs::path(data.path()) / engine::kSdkSettingsFileName) << R"({"social": {"initLatencySeconds": 1e999}})";
    s = engine::LoadSdkSimulationSettings("", data.path(), log, &allRead);
    EXPECT_TRUE(sink.Contains("sdk-settings.json: /social/initLatencySeconds: number overflow", engine::LogLevel::Error));
    EXPECT_FALSE(allRead);

    s = engine::LoadSdkSimulationSettings("", "", log); // nothing to read: the defaults, silently
    EXPECT_TRUE(s.attribution.connectSucceeds);
}

// Reads the file from the source tree, so an edit that adds a bad value or a misspelt name fails
// here.
TEST(SdkSettings, ShippedFileReadsWithoutFaults) {
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    engine::SdkSimulationSettings s;
    EXPECT_TRUE(engine::ReadSdkSimulationSettings(ReadText(fs::path(PELLARA_SOURCE_DIR) / "assets" /
                                                           engine::kSdkSettingsAssetPath),
                                                  "SdkSimulation.json", s, log));
    // Stricter than the return value: even a warning, such as one for an unknown setting, fails
    // the test.
    EXPECT_TRUE(sink.Entries().empty());
    EXPECT_EQ(s.attribution.deferredDeeplink.count("is_first_session"), 1u);
}

TEST(SdkSettings, AValueOutOfItsLimitsInTheShippedFileIsAnErrorNamingThePointerAndTheRange) {
    const fs::path file = fs::path(PELLARA_SOURCE_DIR) / "assets" / engine::kSdkSettingsAssetPath;
    const nlohmann::json shipped = nlohmann::json::parse(ReadText(file));
    // Each case breaks one setting, from above or below its range. The range text is part of the
    // expected message, so changing a limit means changing it here too.
    const struct {
        const char* pointer;
        nlohmann::json value;
        const char* range;
    } cases[] = {
        {"/haptics/presets/Selection/low", 1.5, "[0, 1]"},
        {"/haptics/presets/Failure/seconds", -0.1, "[0, 10]"},
        {"/social/initLatencySeconds", 3601, "[0, 3600]"},
        {"/ads/autoplayTapChance", -0.5, "[0, 1]"},
        {"/ads/banner/refreshSeconds", 0.5, "[1, 3600]"},
        // Beyond the float range: an error, never infinity.
        {"/ads/interstitial/fillRate", 1e40, "[0, 1]"},
        {"/haptics/presets/Warning/high", -1e40, "[0, 1]"},
    };
    engine::SdkSimulationSettings expected;
    engine::Log quiet;
    // The baseline has to read cleanly, or a message in the loop could not be put down to the
    // value changed there.
    ASSERT_TRUE(engine::ReadSdkSimulationSettings(shipped.dump(), "SdkSimulation.json", expected, quiet));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        // A fresh copy per case, so faults do not add up from one case to the next.
        nlohmann::json broken = shipped;
        broken[nlohmann::json::json_pointer(c.pointer)] = c.value;
        engine::Log log;
        engine::MemorySink sink;
        log.AddSink(&sink);
        engine::SdkSimulationSettings s;
        EXPECT_FALSE(engine::ReadSdkSimulationSettings(broken.dump(), "SdkSimulation.json", s, log));
        // Exactly one entry: the bad value is reported once and sets off no further messages.
        ASSERT_EQ(sink.Entries().size(), 1u);
        EXPECT_EQ(sink.Entries()[0].line, "SdkSimulation.json: " + std::string(c.pointer) + ": out of range " +
                                              c.range + "; keeping the previous value");
        // The faulty value is not taken: everything reads as the shipped file does.
        const auto selection = static_cast<size_t>(engine::HapticPreset::Selection);
        // s starts from the built-in defaults, so a rejected value leaves the default in place,
        // while expected holds the shipped value. These checks therefore also need the shipped
        // file to agree with the defaults here: a refresh of 0.5 is refused, and the default 30
        // has to be the shipped number as well.
        EXPECT_FLOAT_EQ(s.haptics.presets[selection].low, expected.haptics.presets[selection].low);
        EXPECT_DOUBLE_EQ(s.ads.interstitial.fillRate, expected.ads.interstitial.fillRate);
        EXPECT_DOUBLE_EQ(s.ads.banner.refreshSeconds, expected.ads.banner.refreshSeconds);
        EXPECT_DOUBLE_EQ(s.social.initLatencySeconds, expected.social.initLatencySeconds);
    }
}

// --- call log ---------------------------------------------------------------------------------------------

TEST(SdkCallLog, WritesOneFlushedJsonObjectPerCallAndAppends) {
    TempDir dir;
    // The folder "sub" does not exist yet, so opening the log has to create it.
    const std::string path = (fs::path(dir.path()) / "sub" / "sdk-calls.jsonl").string();
    {
        engine::SdkCallLog log(path, nullptr);
        ASSERT_TRUE(log.IsOpen());
        // A list of pairs that begin with a string becomes a JSON object, so this is {"name":
        // "pl_level_finished"}.
        log.Write("analytics", "logEvent", {{"name", "pl_level_finished"}});
        // Readable while the writer is still open: each line is flushed.
        const auto lines = ReadLines(path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["sdk"], "analytics");
        EXPECT_EQ(lines[0]["call"], "logEvent");
        EXPECT_EQ(lines[0]["params"]["name"], "pl_level_finished");
        ASSERT_TRUE(lines[0]["time"].is_number());
        EXPECT_GT(lines[0]["time"].get<double>(), 1.6e9); // Unix seconds
    }
    // The first writer was closed at the end of its block. A second one on the same path must
    // append, which gives two lines in total.
    engine::SdkCallLog again(path, nullptr);
    again.Write("haptics", "playPreset", nullptr);
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    // Null parameters are written as an empty object, so readers can look up keys without a
    // special case.
    EXPECT_TRUE(lines[1]["params"].is_object());
}

TEST(SdkCallLog, UnopenableFileIsReportedOnceAndWritesNothing) {
    TempDir dir;
    engine::Log log;
    engine::MemorySink sink;
    log.AddSink(&sink);
    // A folder cannot be opened for writing, which forces the failure without relying on file
    // permissions.
    engine::SdkCallLog callLog(dir.path(), &log); // a folder, not a file
    EXPECT_FALSE(callLog.IsOpen());
    // Writing to a log that did not open must do nothing and must not repeat the message, hence
    // the count of 1 below.
    callLog.Write("attribution", "connect", nullptr);
    EXPECT_EQ(sink.Count("cannot open the SDK call log '" + dir.path() + "'"), 1u);
}

TEST(SdkCallLog, SecretsShowOnlyAsShortDigest) {
    EXPECT_EQ(engine::SecretDigest(""), "unset");
    const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string digest = engine::SecretDigest(key);
    // Finding the prefix at position 0 is a starts-with test. The total of 12 characters leaves 8
    // after "set:".
    EXPECT_EQ(digest.rfind("set:", 0), 0u);
    EXPECT_EQ(digest.size(), 12u);
    // The keys differ in their last character alone, so the digest has to depend on the whole key
    // and not on its beginning.
    EXPECT_NE(digest, engine::SecretDigest("ABCDEFGHIJKLMNOPQRSTUVWXYZ012346"));
    // The same key gives the same digest, so log lines can be matched by key without showing it.
    EXPECT_EQ(digest, engine::SecretDigest(key));
}

// --- simulations through the World ------------------------------------------------------------------------

TEST_F(SimFixture, AttributionAnswersTheDeepLinkAfterConnectAndDeeplinkLatencyOfRealTime) {
    engine::SdkSimulationSettings settings;
    // The two latencies add up: 0.5 s to connect and 0.25 s for the link put the answer at 0.75 s
    // after the request.
    settings.attribution.connectLatencySeconds = 0.5;
    settings.attribution.deeplinkLatencySeconds = 0.25;
    settings.attribution.deferredDeeplink = {{"campaign_id", "c1"}};
    engine::SdkSimulations sims(world, dir.path(), settings);
    world.time().SetTimeScale(0); // real time runs on while game time stands still
    world.Frame();

    engine::AttributionSdk* sdk = world.Service<engine::AttributionSdk>();
    // The World hands out the very object that the simulations own, so a test may go through
    // either.
    ASSERT_EQ(sdk, &sims.attribution());
    const std::string key = "K3YK3YK3YK3YK3YK3YK3YK3YK3YK3YK3";
    engine::AttributionInstance* instance = sdk->GetInstance(key);
    EXPECT_EQ(sdk->GetInstance(key), instance);
    const double asked = world.time().unscaledTime;
    int answers = 0;
    double answeredAt = -1;
    engine::DeeplinkData got;
    // Asked before Connect on purpose: the request has to wait for the connection instead of
    // failing.
    instance->GetDeferredDeeplink([&](const engine::DeeplinkData& d) {
        ++answers;
        answeredAt = world.time().unscaledTime;
        got = d;
    });
    instance->Connect();
    // 0.70 s is past the connection but short of the 0.75 s total, so an answer now would mean
    // that one of the latencies was skipped.
    RunUntil(asked + 0.70);
    EXPECT_EQ(answers, 0);
    RunUntil(asked + 0.8);
    EXPECT_EQ(answers, 1);
    // The small tolerance absorbs floating-point rounding in the sum.
    EXPECT_GE(answeredAt, asked + 0.75 - 1e-9);
    EXPECT_EQ(got.at("campaign_id"), "c1");
    // Runs on well past the answer to show that the callback fires once and not on each later
    // poll.
    RunUntil(asked + 2);
    EXPECT_EQ(answers, 1);

    const auto lines = ReadLines(LogPath());
    EXPECT_EQ(Calls(lines, "attribution", "connected").size(), 1u);
    const auto answer = Calls(lines, "attribution", "deferredDeeplinkAnswer");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0]["params"]["campaign_id"], "c1");
    // Searches the raw text, so the key is caught wherever in a line it might appear.
    EXPECT_EQ(ReadText(LogPath()).find(key), std::string::npos);
}

TEST_F(SimFixture, AttributionConnectFailureLeavesTheDeepLinkUnansweredAndStillLogsEvents) {
    engine::SdkSimulationSettings settings;
    settings.attribution.connectLatencySeconds = 0.1;
    settings.attribution.connectSucceeds = false;
    engine::SdkSimulations sims(world, dir.path(), settings);
    // An empty key is accepted, and the log then shows "unset" in its place.
    engine::AttributionInstance* instance = sims.attribution().GetInstance("");
    bool answered = false;
    instance->Connect();
    instance->GetDeferredDeeplink([&](const engine::DeeplinkData&) { answered = true; });
    // Sent before the connection has failed at 0.1 s. The event is logged when the call is made,
    // whatever becomes of the connection.
    instance->SendEvent("10_interstitials_watched");
    instance->OptOut();
    // Far beyond the 0.1 s at which the connection fails, so a late answer would have had time to
    // arrive.
    RunUntil(3);
    EXPECT_FALSE(answered);
    const auto lines = ReadLines(LogPath());
    EXPECT_EQ(Calls(lines, "attribution", "connectFailed").size(), 1u);
    const auto events = Calls(lines, "attribution", "sendEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"]["name"], "10_interstitials_watched");
    EXPECT_EQ(events[0]["params"]["apiKey"], "unset");
    EXPECT_EQ(Calls(lines, "attribution", "optOut").size(), 1u);
}

TEST_F(SimFixture, SocialInitCompletesAfterLatencyOrFailsAndReportsVisibility) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        // A new World per pass starts its clock anew, so the limits 0.98 and 1.02 around the 1 s
        // latency fit both passes.
        engine::World w;
        TempDir d;
        engine::SdkSimulationSettings settings;
        settings.social.initLatencySeconds = 1.0;
        settings.social.initSucceeds = succeeds;
        engine::SdkSimulations sims(w, d.path(), settings);
        int completions = 0;
        std::vector<bool> shown;
        sims.social().Init("1234567890", [&] { ++completions; }, [&](bool s) { shown.push_back(s); });
        while (w.time().unscaledTime < 0.98) w.Frame();
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(sims.social().IsInitialized());
        while (w.time().unscaledTime < 1.02) w.Frame();
        // The completion callback runs after a failure too. Callers have to ask IsInitialized to
        // learn the outcome.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(sims.social().IsInitialized(), succeeds);
        sims.social().SimulateGameVisibility(false);
        EXPECT_TRUE(shown.empty()); // never inside the call
        // The change of visibility is queued and reported by the poll of this frame.
        w.Frame();
        EXPECT_EQ(shown, std::vector<bool>{false});
        const std::string text = ReadText(fs::path(d.path()) / "sdk-calls.jsonl");
        // The application id passed to Init must not reach the log in readable form.
        EXPECT_EQ(text.find("1234567890"), std::string::npos);
        EXPECT_NE(text.find(succeeds ? "\"initComplete\"" : "\"initFailed\""), std::string::npos);
    }
}

TEST_F(SimFixture, AnalyticsAnswersTheStatusFromSettingsAndLogsParametersInOrder) {
    engine::SdkSimulationSettings settings;
    // Zero latency still does not mean an answer inside the call, so callers can rely on their own
    // code finishing first.
    settings.analytics.dependencyCheckLatencySeconds = 0;
    settings.analytics.dependencyStatus = engine::AnalyticsDependencyStatus::UpdateRequired;
    engine::SdkSimulations sims(world, dir.path(), settings);
    engine::AnalyticsSdk* sdk = world.Service<engine::AnalyticsSdk>();
    std::vector<engine::AnalyticsDependencyStatus> answers;
    sdk->CheckAndFixDependencies([&](engine::AnalyticsDependencyStatus s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty()); // even with no latency, answered from the next poll
    world.Frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], engine::AnalyticsDependencyStatus::UpdateRequired);

    // Logged as an array of name and value pairs because order counts. An object of this JSON type
    // sorts its keys, which would put currency before value; here currency has to stay third.
    sdk->LogEvent("ad_impression", {{"ad_platform", "mediation"}, {"value", 0.00011}, {"currency", "USD"}});
    const auto events = Calls(ReadLines(LogPath()), "analytics", "logEvent");
    ASSERT_EQ(events.size(), 1u);
    const auto& params = events[0]["params"]["parameters"];
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0]["name"], "ad_platform");
    EXPECT_EQ(params[0]["value"], "mediation");
    // The amount stays a number in the log and comes back unrounded, however small it is.
    EXPECT_DOUBLE_EQ(params[1]["value"].get<double>(), 0.00011);
    EXPECT_EQ(params[2]["name"], "currency");
}

TEST_F(SimFixture, ServicesAndPollingEndWithTheSimulations) {
    int answers = 0;
    {
        engine::SdkSimulationSettings settings;
        settings.analytics.dependencyCheckLatencySeconds = 0;
        engine::SdkSimulations sims(world, dir.path(), settings);
        // Leaves a request pending when the block ends. Its answer was due on the next poll, which
        // must no longer happen.
        sims.analytics().CheckAndFixDependencies([&](engine::AnalyticsDependencyStatus) { ++answers; });
    }
    // The World must forget the services as well, or it would hand out pointers to destroyed
    // objects.
    EXPECT_EQ(world.Service<engine::AttributionSdk>(), nullptr);
    EXPECT_EQ(world.Service<engine::Haptics>(), nullptr);
    world.Frame();
    EXPECT_EQ(answers, 0);
}

// --- haptics ----------------------------------------------------------------------------------------------

TEST_F(SimFixture, HapticsRequestIsLoggedWithAndWithoutADevice) {
    struct Case {
        bool attached;
        bool rumbleOn;
        bool played;
    };
    // The cases are a pad that plays, rumble with no pad attached, and a pad with rumble switched
    // off.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.attached << c.rumbleOn);
        TempDir d;
        engine::SdkCallLog callLog((fs::path(d.path()) / "sdk-calls.jsonl").string(), nullptr);
        engine::HapticsSettings settings;
        settings.rumble = c.rumbleOn;
        auto device = std::make_unique<FakeRumble>(c.attached);
        // Taken before ownership moves into haptics, and valid for as long as haptics lives.
        FakeRumble* fake = device.get();
        engine::DesktopHaptics haptics(settings, callLog, nullptr, std::move(device));
        haptics.PlayPreset(engine::HapticPreset::HeavyImpact);
        haptics.PlayConstant(0.8f, 0.25f, 0.5f);
        if (c.played) {
            EXPECT_FLOAT_EQ(fake->lastLow, 0.8f); // the heavy motor carries a low frequency fully
            // At frequency 0.25 the low motor gets the full amplitude of 0.8 and the high motor
            // half of it, 0.4.
            EXPECT_FLOAT_EQ(fake->lastHigh, 0.4f);
            EXPECT_FLOAT_EQ(fake->lastSeconds, 0.5f);
        }
        // The setting decides whether the device is asked at all. A detached pad is still asked
        // twice and answers false, while with rumble off the count stays 0.
        EXPECT_EQ(*fake->plays, c.rumbleOn ? 2 : 0);
        const auto lines = ReadLines(callLog.path());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["call"], "playPreset");
        EXPECT_EQ(lines[0]["params"]["preset"], "HeavyImpact");
        EXPECT_EQ(lines[0]["params"]["played"], c.played);
        // The device is named just when it played, so an attached pad with rumble off is logged as
        // an empty name too.
        EXPECT_EQ(lines[0]["params"]["device"], c.played ? "Test Pad" : "");
        EXPECT_EQ(lines[1]["call"], "playConstant");
        EXPECT_FLOAT_EQ(lines[1]["params"]["amplitude"].get<float>(), 0.8f); // as requested, unchanged
        EXPECT_FLOAT_EQ(lines[1]["params"]["frequency"].get<float>(), 0.25f);
        EXPECT_EQ(lines[1]["params"]["played"], c.played);
    }
}

TEST_F(SimFixture, SdlHapticsWithoutAnyDeviceOnlyLogs) {
    // Uses the back end that the simulations choose themselves, so the outcome depends on the
    // machine running the test.
    engine::SdkSimulations sims(world, dir.path(), engine::SdkSimulationSettings{});
    for (int i = 0; i < engine::kHapticPresetCount; ++i)
        world.Service<engine::Haptics>()->PlayPreset(static_cast<engine::HapticPreset>(i));
    world.Service<engine::Haptics>()->PlayConstant(1, 1, 0.1f);
    const auto lines = ReadLines(LogPath());
    // One line for each preset and one for the constant effect, whether or not anything could be
    // played.
    ASSERT_EQ(lines.size(), static_cast<size_t>(engine::kHapticPresetCount) + 1);
    for (const auto& l : lines) {
        EXPECT_EQ(l["sdk"], "haptics");
        // With a real device "played" may rightly be true, so the test is skipped instead of
        // failed. The line count has been checked by then.
        if (l["params"]["played"] == true) GTEST_SKIP() << "a rumble device is attached to this machine";
    }
}
