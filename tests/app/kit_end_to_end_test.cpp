// The real program, headless, reporting its session to a local games API.
#include <gtest/gtest.h>
#include "tests/app/program_process.h"
#include "tests/support/local_http_server.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// The games API: records every document posted to it.
class Receiver : public test_support::LocalHttpServer {
public:
    // The catch-all pattern answers a POST to any path with an empty JSON object, so the tests
    // check the path themselves and can tell runs apart by a prefix such as /quiet. The request is
    // recorded before the handler returns, so a program that has its answer has already been
    // counted.
    Receiver() {
        Http().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("{}", "application/json");
        });
    }
};

// Returns only when the program has ended, which suits runs that stop by themselves; the tests
// that signal a live program use ProgramProcess instead. With a null output the text is dropped.
int RunProgram(const std::string& args, std::string* output = nullptr) {
    test_support::CommandResult run = test_support::RunCommand(std::string(PELLARA_EXE) + " " + args);
    if (output) *output = std::move(run.output);
    return run.status;
}

bool IsUuidV4(const std::string& s) {
    // The 4 opening the third group is the UUID version, and 8, 9, a or b opening the fourth is
    // the variant. Uppercase digits do not match.
    static const std::regex re("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(s, re);
}

} // namespace

TEST(KitEndToEnd, SessionDocumentReachesTheGamesApiAtQuit) {
    Receiver api;
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    const std::string base = "--headless --frames 180 --seed 7 --data-dir " + dir + " --api-base http://127.0.0.1:" +
                             std::to_string(api.port());
    std::string out;
    ASSERT_EQ(RunProgram(base, &out), 0) << out;
    // The second run uses the same data directory and so finds what the first one stored. The
    // is_first and device_key checks below depend on that.
    ASSERT_EQ(RunProgram(base, &out), 0) << out;

    const auto got = api.Requests();
    // An ASSERT, because the code below indexes both documents and must not run with fewer.
    ASSERT_EQ(got.size(), 2u) << "one document per session";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i].path, "/v6/analytics/session");
        EXPECT_EQ(got[i].contentType, "application/json");
        const nlohmann::json doc = nlohmann::json::parse(got[i].body);
        EXPECT_TRUE(std::regex_match(doc["device_key"].get<std::string>(), std::regex("^[0-9a-f]{64}$")));
        EXPECT_EQ(doc["game_key"], "pellara");
        EXPECT_EQ(doc["sdk_version"], "2.19.1");
        EXPECT_EQ(doc["game_version"], "1.0.0");
        EXPECT_GT(doc["device_processor_count"].get<int>(), 0);
        const nlohmann::json& session = doc["session"];
        EXPECT_TRUE(IsUuidV4(session["key"].get<std::string>()));
        EXPECT_EQ(session["is_first"], i == 0) << "the second launch is not the first";
        // 180 frames at 60 per second: three seconds of play, in milliseconds.
        EXPECT_NEAR(session["playtime"].get<double>(), 3000, 100);
        EXPECT_EQ(session["fps"], 60);
        EXPECT_TRUE(session["games"].is_array());
        EXPECT_TRUE(session["tenjin"]["advertising_id"].is_null() || session["tenjin"]["advertising_id"].is_string());
    }
    const auto first = nlohmann::json::parse(got[0].body);
    const auto second = nlohmann::json::parse(got[1].body);
    EXPECT_EQ(first["device_key"], second["device_key"]) << "the device key is stable";
    EXPECT_NE(first["session"]["key"], second["session"]["key"]);
}

TEST(KitEndToEnd, APlayedLevelIsReportedWithItsStartAndItsEnd) {
    Receiver api;
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    std::string out;
    ASSERT_EQ(RunProgram("--headless --autoplay 1 --seed 3 --data-dir " + dir + " --api-base http://127.0.0.1:" +
                             std::to_string(api.port()),
                         &out),
              0)
        << out;
    // The seed decides the level: with seed 3 the built-in player wins it.
    ASSERT_NE(out.find("autoplay: level 1 won"), std::string::npos) << out;
    const auto got = api.Requests();
    ASSERT_EQ(got.size(), 1u);
    const nlohmann::json session = nlohmann::json::parse(got[0].body)["session"];
    const nlohmann::json& levels = session["levelsData"];
    EXPECT_EQ(levels["nb_start"], 1);
    EXPECT_EQ(levels["nb_win"], 1);
    EXPECT_EQ(levels["nb_lose"], 0);
    // One entry for the start and one for the result, in the order they happened; the lines below
    // index both.
    ASSERT_EQ(levels["levels"].size(), 2u);
    EXPECT_EQ(levels["levels"][0]["status"], "START");
    EXPECT_EQ(levels["levels"][0]["level"], 1);
    EXPECT_EQ(levels["levels"][1]["status"], "WIN");
    EXPECT_EQ(levels["levels"][1]["data"], "{}");
    EXPECT_GT(levels["levels"][1]["playtime"].get<int>(), 1000) << "the level lasted seconds";
    ASSERT_EQ(session["games"].size(), 1u);
    EXPECT_EQ(session["games"][0]["status"], "WIN");
}

TEST(KitEndToEnd, GoingToTheBackgroundEndsTheSessionAndReturningStartsANewOne) {
    Receiver api;
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    // The test has to signal the program while it runs, so it is started as a process and not
    // through RunProgram. Its output goes to a file in the temporary directory, next to the log it
    // writes there.
    test_support::ProgramProcess program({"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", dir,
                                          "--api-base", "http://127.0.0.1:" + std::to_string(api.port())},
                                         dir + "/output.txt");
    ASSERT_TRUE(program.started());
    const std::string log = dir + "/pellara.log";
    // Reads the whole file again on each call, because the program keeps adding to it while the
    // test polls.
    auto logHas = [&](const std::string& text) {
        return test_support::ReadWholeFile(log).find(text) != std::string::npos;
    };
    // Seconds into the session: the level has started.
    ASSERT_TRUE(test_support::WaitUntil([&] { return program.OutputContains("autoplay: level 1 started"); }))
        << program.Output();
    EXPECT_EQ(api.Count(), 0u) << "nothing is sent while the session runs";
    // SIGUSR1 stands for going to the background and SIGUSR2 for coming back.
    program.Signal(SIGUSR1);
    // The return is signalled only after the log shows the departure and the first session has
    // been waited for. Sending both signals at once would leave it open whether the program saw
    // them as two separate steps.
    ASSERT_TRUE(test_support::WaitUntil([&] { return logHas("goes to the background"); })) << program.Output();
    EXPECT_TRUE(test_support::WaitUntil([&] { return api.Count() >= 1; })) << "going to the background sends the session";
    program.Signal(SIGUSR2);
    ASSERT_TRUE(test_support::WaitUntil([&] { return logHas("The application is back"); })) << program.Output();
    program.Signal(SIGTERM); // or the level ends and with it the run: either way a clean end
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    ASSERT_TRUE(test_support::WaitUntil([&] { return api.Count() >= 2; })) << "quitting sends the second session";
    // Requests are read in order of arrival: index 0 is the session sent on going to the
    // background, index 1 the one sent on quitting.
    const auto got = api.Requests();
    const auto first = nlohmann::json::parse(got[0].body)["session"];
    const auto second = nlohmann::json::parse(got[1].body)["session"];
    EXPECT_NE(first["key"], second["key"]) << "the return opened a new session";
    EXPECT_GT(first["playtime"].get<double>(), 0);
}

namespace {
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test that does not scan the rest.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}
} // namespace

TEST(KitEndToEnd, TheBackgroundPausesALevelAndTheReturnResumesItWhereItStopped) {
    Receiver api;
    const std::string url = "http://127.0.0.1:" + std::to_string(api.port());
    const test_support::TempDir quietFolder("pellara-e2e");
    const std::string quietDir = quietFolder.str();
    // The same level played without a break, for comparison.
    auto uninterrupted = std::async(std::launch::async, [&] {
        std::string out;
        RunProgram("--headless --autoplay 1 --seed 3 --data-dir " + quietDir + " --api-base " + url + "/quiet", &out);
        return out;
    });
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    test_support::ProgramProcess program(
        {"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", dir, "--api-base", url}, dir + "/output.txt");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test_support::WaitUntil([&] { return program.OutputContains("autoplay: level 1 started"); }))
        << program.Output();
    program.Signal(SIGUSR1);
    ASSERT_TRUE(test_support::WaitUntil([&] { return program.OutputContains("goes to the background"); }))
        << program.Output();
    // Counts only the documents of the interrupted run. The quiet run may post at any moment, and
    // counting its document would end the wait below too early. For one path starting with /quiet
    // and one without, the result is 1.
    auto toMine = [&] {
        size_t n = 0;
        for (const auto& r : api.Requests()) n += r.path.rfind("/quiet", 0) == 0 ? 0 : 1;
        return n;
    };
    ASSERT_TRUE(test_support::WaitUntil([&] { return toMine() >= 1; })) << "going to the background sends the session";
    program.Signal(SIGUSR2);
    // After SIGUSR2 nothing more is signalled: the program finishes the level and ends by itself,
    // so the wait gets an explicit limit of four minutes.
    EXPECT_EQ(program.WaitForExit(std::chrono::minutes(4)), 0) << program.Output();

    const std::string out = program.Output();
    // Blocks until the comparison run has ended and hands over its output.
    const std::string quiet = uninterrupted.get();
    // Away, no frame ran and no game time passed; back, the level went on as if nothing had happened.
    const std::regex away("goes to the background at (frame \\d+, game time [0-9.]+ s)");
    const std::regex back("is back at (frame \\d+, game time [0-9.]+ s)");
    // The matches hold iterators into out, so out must outlive them and stay unchanged, which its
    // const ensures.
    std::smatch left, returned;
    ASSERT_TRUE(std::regex_search(out, left, away)) << out;
    ASSERT_TRUE(std::regex_search(out, returned, back)) << out;
    // Compares the captured text, so the frame number and the printed game time must both agree to
    // the last digit.
    EXPECT_EQ(left[1], returned[1]);
    // Both runs play seed 3, so their autoplay lines must agree in number, order and wording. This
    // also covers the result of the level.
    EXPECT_EQ(LinesStartingWith(out, "autoplay:"), LinesStartingWith(quiet, "autoplay:")) << out << quiet;

    std::vector<nlohmann::json> sessions;
    for (const auto& r : api.Requests())
        if (r.path.rfind("/quiet", 0) != 0) sessions.push_back(nlohmann::json::parse(r.body)["session"]);
    ASSERT_EQ(sessions.size(), 2u);
    const nlohmann::json& before = sessions[0]["levelsData"]["levels"];
    const nlohmann::json& after = sessions[1]["levelsData"]["levels"];
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0]["status"], "START");
    // The pause closes the level's entries in the first session, and the second session opens with
    // the matching UNPAUSE instead of another START.
    EXPECT_EQ(before[1]["status"], "PAUSE");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["status"], "UNPAUSE");
    // Either result will do here, since the comparison with the quiet run has already checked that
    // the outcome is the same.
    EXPECT_TRUE(after[1]["status"] == "WIN" || after[1]["status"] == "LOSE") << after;
}

TEST(KitEndToEnd, ClosedPortStillEndsCleanlyAndFast) {
    const int port = test_support::ClosedPort();
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    // A steady clock, so a change of the system time during the run cannot distort the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    std::string out;
    const int status = RunProgram("--headless --frames 60 --data-dir " + dir + " --api-base http://127.0.0.1:" +
                                      std::to_string(port),
                                  &out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0) << out;
    // 60 frames are one second of play at 60 per second, so the limit leaves ample room for
    // start-up and shutdown but not for a long wait on the network.
    EXPECT_LT(seconds, 20.0) << "a refused connection never holds the program";
    // AddressSanitizer and its relatives name themselves in their reports, so in a build that uses
    // them a report fails the test even if the exit status is 0.
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

namespace {

// Parses one JSON value per line, in file order. A missing file gives an empty list, while a line
// that is not valid JSON throws and fails the test. Runs that share a directory add to the same
// file, so a caller can use the earlier size to find where the next run begins.
std::vector<nlohmann::json> SdkCalls(const std::string& dir) {
    std::vector<nlohmann::json> calls;
    std::ifstream in(std::filesystem::path(dir) / "sdk-calls.jsonl");
    for (std::string line; std::getline(in, line);) calls.push_back(nlohmann::json::parse(line));
    return calls;
}

// The simulated ads of these runs: always filled, never failing, short, and every impression paying the same
// small amount, so the carried-over revenues are known. The banner does not refresh within a run, so what it
// carries over does not hang on how long the levels last.
void WriteAdSettings(const std::string& dir, double revenue) {
    nlohmann::json full = {{"fillRate", 1}, {"displayFailureRate", 0}, {"loadLatencySeconds", 0.5},
                           {"adSeconds", 2}, {"closableAfterSeconds", 2}};
    // The extra braces around the network make "networks" an array holding one object. Its minimum
    // and maximum revenue are the same number, which leaves no spread between impressions.
    nlohmann::json ads = {{"initLatencySeconds", 0.5},
                          {"autoplayTapChance", 0.5},
                          {"interstitial", full},
                          {"rewarded", full},
                          {"banner", {{"fillRate", 1}, {"loadLatencySeconds", 0.5}, {"refreshSeconds", 3600}}},
                          {"networks", {{{"name", "E2E Network"}, {"weight", 1}, {"revenueMin", revenue},
                                         {"revenueMax", revenue}}}}};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a program starts. A second call replaces the earlier settings.
    std::ofstream(std::filesystem::path(dir) / "sdk-settings.json") << nlohmann::json{{"ads", ads}}.dump();
}

// The stored small revenues (the store's key of the carry-over map).
std::map<std::string, double> StoredSmallRevenues(const std::string& dir) {
    engine::Log log;
    // Opens the program's own store, so it is meant to be called between runs, after the program
    // has ended.
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(std::filesystem::path(dir) / "prefs.sqlite").string()}, log);
    // The default "{}" parses to an empty map, so a store without the key reads as no revenue
    // carried over.
    const std::string text = prefs.GetString("BASALT_REVENUE1", "{}");
    return nlohmann::json::parse(text).get<std::map<std::string, double>>();
}

} // namespace

TEST(KitEndToEnd, AutoplayWatchesInterstitialsAndMilestonesAndSmallRevenuesReachTheirSdks) {
    Receiver api;
    const test_support::TempDir folder("pellara-e2e");
    const std::string dir = folder.str();
    const std::string apiBase = " --api-base http://127.0.0.1:" + std::to_string(api.port());
    WriteAdSettings(dir, 0.00003);
    std::string out;
    ASSERT_EQ(RunProgram("--headless --autoplay 4 --seed 7 --data-dir " + dir + apiBase, &out), 0) << out;
    ASSERT_NE(out.find("autoplay: level 3 won"), std::string::npos) << out;

    ASSERT_EQ(api.Requests().size(), 1u);
    const nlohmann::json session = nlohmann::json::parse(api.Requests()[0].body)["session"];
    // The fallback 0 turns a missing counter into a failed check with the session printed, where a
    // direct lookup would not.
    const int shows = session["events"].value("interstitial_show", 0);
    EXPECT_GE(shows, 1) << session.dump();
    // An ASSERT, because the first element is read next.
    ASSERT_EQ(session["ads_interstitial"].size(), static_cast<size_t>(shows));
    EXPECT_GT(session["ads_interstitial"][0]["revenue"].get<double>(), 0);
    EXPECT_EQ(session["ads_interstitial"][0]["network_name"], "E2E Network");
    EXPECT_GT(session["time_ads"].get<int>(), 0);
    EXPECT_EQ(session["tenjin"]["is_init"], true);
    EXPECT_EQ(session["app_tracking_status"], "");

    const std::vector<nlohmann::json> calls = SdkCalls(dir);
    std::vector<std::string> attribution;
    size_t hidden = 0;
    for (const auto& c : calls) {
        if (c["sdk"] == "attribution" && c["call"] == "sendEvent") attribution.push_back(c["params"]["name"]);
        if (c["sdk"] == "ads" && c["call"] == "hidden") ++hidden;
    }
    EXPECT_NE(std::find(attribution.begin(), attribution.end(), "3_level_reached"), attribution.end());
    EXPECT_EQ(hidden, static_cast<size_t>(shows)) << "every ad shown was closed";

    // Impressions of 0.00003 wait in the store until four of a kind add up; the next run goes on from there.
    const std::map<std::string, double> carried = StoredSmallRevenues(dir);
    // The key joins the ad format, the network name given in WriteAdSettings and "FR". The ASSERT
    // comes first because at() throws for a missing key.
    ASSERT_EQ(carried.count("BANNERE2E NetworkFR"), 1u) << out;
    const double banner = carried.at("BANNERE2E NetworkFR");
    // Four impressions of 0.00003 make 0.00012. The banner shows once in the first run and leaves
    // 0.00003, so a single impression of 0.00009 now brings the sum to the same 0.00012 and is
    // reported at once.
    WriteAdSettings(dir, 0.00009);
    // 300 frames are five seconds at 60 per second, against 0.5 s to initialise the ads and 0.5 s
    // to load the banner.
    ASSERT_EQ(RunProgram("--headless --frames 300 --seed 8 --data-dir " + dir + apiBase, &out), 0) << out;
    const std::vector<nlohmann::json> all = SdkCalls(dir);
    // Stays empty when no banner is reported, which keeps that case apart from a reported value of
    // zero.
    std::optional<double> reported;
    // Starts after the calls of the first run, so an impression reported there cannot be taken for
    // one of this run.
    for (size_t i = calls.size(); i < all.size(); ++i) {
        const nlohmann::json& c = all[i];
        if (c["sdk"] != "analytics" || c["call"] != "logEvent" || c["params"]["name"] != "ad_impression") continue;
        // The parameters are an array read by position: the ad format at index 3 and the revenue
        // at index 4. A change in their order has to be followed here.
        if (c["params"]["parameters"][3]["value"] == "BANNER") {
            reported = c["params"]["parameters"][4]["value"].get<double>();
            break;
        }
    }
    ASSERT_TRUE(reported.has_value()) << "the first banner of the new run completes the carried revenue";
    // With 0.00003 carried over the report is 0.00012. The tolerance is far below one impression,
    // so losing the carried part or counting it twice would fail.
    EXPECT_NEAR(*reported, banner + 0.00009, 1e-9);
}
