#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/app/program_process.h"

namespace {

using RunResult = test_support::CommandResult;

// Runs the program with `args`, capturing standard output and error together.
RunResult RunProgram(const std::string& args) { return test_support::RunCommand(std::string(PELLARA_EXE) + " " + args); }

// Runs the program once per entry of `args`, all at once, and returns their results in the same order.
std::vector<RunResult> RunPrograms(const std::vector<std::string>& args) {
    std::vector<std::future<RunResult>> runs;
    for (const std::string& a : args) runs.push_back(std::async(std::launch::async, RunProgram, a));
    std::vector<RunResult> results;
    for (auto& run : runs) results.push_back(run.get());
    return results;
}

} // namespace

TEST(Program, HeadlessRunOfSixHundredFramesExitsCleanly) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    RunResult r = RunProgram("--headless --frames 600 --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("600 frames"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite"));
    // Nothing to save, so nothing is drawn: no GL context is made at all.
    EXPECT_NE(r.output.find("nothing drawn (headless, no context)"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("llvmpipe"), std::string::npos) << r.output;
}

TEST(Program, BadOptionExitsWithStatusTwo) {
    RunResult r = RunProgram("--frames many");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("many"), std::string::npos);
}

TEST(Program, MissingAssetsFolderIsAClearError) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    RunResult r = RunProgram("--headless --frames 1 --data-dir " + dir + " --assets " + dir + "/nowhere");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Scenes/Level"), std::string::npos) << r.output;
}

TEST(Program, ScreenshotIsAValidPngOfTheLastFrame) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    const std::string shot = dir + "/shot.png";
    RunResult r = RunProgram("--headless --frames 3 --data-dir " + dir + " --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 585);
    EXPECT_EQ(h, 1266);
    // The top of the frame is sky: blue is its strongest channel.
    const unsigned char* top = px + (static_cast<size_t>(w) * 4 + static_cast<size_t>(w / 2)) * 4;
    EXPECT_GT(top[2], top[0]);
    stbi_image_free(px);
}

namespace {
// Counts the pixels of a region (fractions of the image, y from the top) that `match`.
template <class Match>
int CountPixels(const unsigned char* px, int w, int h, float x0, float x1, float y0, float y1, Match match) {
    int n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
        for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            n += match(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(Program, AutoplayReachesALevelWithBothArmsAndTheFirstStepInView) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    const std::string shot = dir + "/play.png";
    // Home, the lab and the level start take about 300 frames; stop a moment into the level, before the first
    // catch turns the aim away.
    RunResult run = RunProgram("--headless --autoplay 1 --hands kraken,kraken --seed 3 --frames 318 --data-dir " + dir +
                               " --screenshot " + shot);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: level 1 started"), std::string::npos) << run.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // The two chosen hands (the first capsule's purple tentacles), one in each lower half.
    auto purple = [](int r, int g, int b) { return r > 150 && g < 110 && b > 180; };
    EXPECT_GT(CountPixels(px, w, h, 0.0f, 0.5f, 0.6f, 0.82f, purple), 2000);
    EXPECT_GT(CountPixels(px, w, h, 0.5f, 1.0f, 0.6f, 0.82f, purple), 2000);
    // The first step: its light floor and its red enemies ahead.
    auto red = [](int r, int g, int b) { return r > 180 && g < 100 && b < 90; };
    auto floorLight = [](int r, int g, int b) { return r > 225 && g > 225 && b > 220; };
    EXPECT_GT(CountPixels(px, w, h, 0.0f, 1.0f, 0.35f, 0.52f, red), 500);
    EXPECT_GT(CountPixels(px, w, h, 0.0f, 1.0f, 0.5f, 0.6f, floorLight), 10000);
    stbi_image_free(px);
}

TEST(Program, AutoplayStartsAtTheGivenLevelWithTheGivenHandsOpenOrNot) {
    // Level 2, with the yeti (opens at level 4) on the right arm and the werewolf (a paid capsule) on the left.
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    RunResult run = RunProgram("--headless --autoplay 1 --level 2 --hands yeti,3 --seed 1 --log-level warning --data-dir " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex line(R"(autoplay: level 2 (won|lost) after \d+\.\d s, hands yeti/werewolf, kills (\d+), shots (\d+)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    EXPECT_GT(std::stoi(m[3].str()), 0) << "it fired";
}

// Each hand, forced on both arms, kills in a headless level: every power reaches the enemies in the real game.
class EveryHand : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryHand, ForcedOnBothArmsItKillsInAHeadlessLevel) {
    const std::string hand = GetParam();
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    RunResult run = RunProgram("--headless --autoplay 1 --hands " + hand + "," + hand +
                               " --seed 5 --log-level warning --data-dir " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex line("autoplay: level 1 (won|lost) after \\d+\\.\\d s, hands " + hand + "/" + hand +
                          ", kills (\\d+), shots (\\d+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    EXPECT_GE(std::stoi(m[2].str()), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Program, EveryHand,
                         ::testing::Values("kraken", "crab", "werewolf", "ghost", "yeti", "demon", "witch", "wizard",
                                           "gold", "robot", "satan", "zombie"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

TEST(Program, AHandTheDataDoesNotHoldIsAClearErrorWithStatusTwo) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    for (const char* hands : {"kraken,dragon", "0,1", "13,1"}) {
        RunResult r = RunProgram(std::string("--headless --autoplay 1 --hands ") + hands + " --data-dir " + dir);
        EXPECT_EQ(r.status, 2) << hands;
        EXPECT_NE(r.output.find("option --hands: no hand"), std::string::npos) << r.output;
    }
    RunResult list = RunProgram("--headless --list-hands --data-dir " + dir);
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("1 kraken\n2 crab\n"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("12 zombie\n"), std::string::npos) << list.output;
}

TEST(Program, TheFirstLevelIsWonByAimingAndLostByTappingWithoutAiming) {
    // With the hands the autoplay player takes there; the map's enemies come from the sides, out of the arms'
    // reach until the player turns to them.
    const test_support::TempDir aimedFolder("pellara-run"), tappedFolder("pellara-run");
    const std::string aimed = aimedFolder.str(), tapped = tappedFolder.str();
    const std::string common = "--headless --autoplay 1 --seed 2 --log-level warning --data-dir ";
    std::vector<RunResult> runs = RunPrograms({common + aimed, common + tapped + " --no-aim"});
    ASSERT_EQ(runs[0].status, 0) << runs[0].output;
    ASSERT_EQ(runs[1].status, 0) << runs[1].output;
    EXPECT_NE(runs[0].output.find("autoplay: level 1 won after"), std::string::npos) << runs[0].output;
    EXPECT_NE(runs[1].output.find("autoplay: level 1 lost after"), std::string::npos) << runs[1].output;
}

TEST(Program, TheAutoplayPlayerReportsBeingStuckWhenALevelOutlastsItsDeadline) {
    // The first level takes the player about twenty game seconds: a deadline of two cannot be met.
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    test_support::ProgramProcess program(
        {"--headless", "--autoplay", "1", "--seed", "3", "--level-deadline", "2", "--data-dir", dir},
        dir + "/output.txt");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test_support::WaitUntil([&] { return program.OutputContains("autoplay: stuck in state Playing"); }))
        << program.Output();
    EXPECT_EQ(program.WaitForExit(), std::optional<int>(1)) << program.Output();
    const std::string out = program.Output();
    std::smatch started, ended;
    ASSERT_TRUE(std::regex_search(out, started, std::regex(R"(autoplay: level 1 started at frame (\d+))"))) << out;
    ASSERT_TRUE(std::regex_search(out, ended, std::regex(R"(pellara: (\d+) frames)"))) << out;
    // Given up at the deadline (two seconds of 60 frames), not when the level ended.
    const int played = std::stoi(ended[1].str()) - std::stoi(started[1].str());
    EXPECT_GE(played, 120) << out;
    EXPECT_LE(played, 130) << out;
    EXPECT_EQ(out.find("autoplay: level 1 won"), std::string::npos) << out;
    EXPECT_EQ(out.find("autoplay: level 1 lost"), std::string::npos) << out;
}

TEST(Program, ATerminationSignalThatCameBeforeTheLoopStillEndsTheRunCleanly) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    // Sent before the program could install anything: it waits, blocked, for the program to take it.
    test_support::ProgramProcess program({"--headless", "--frames", "100000000", "--data-dir", dir}, dir + "/out.txt",
                                         {{SIGTERM}, {SIGTERM}});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    EXPECT_TRUE(program.OutputContains("pellara: 0 frames")) << program.Output();
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite"));
}

namespace {
// A copy of the shipped assets folder for one run, removed with the object.
struct AssetsCopy {
    test_support::TempDir folder{"pellara-run"};
    std::filesystem::path root = folder / "assets";
    AssetsCopy() { std::filesystem::copy(PELLARA_SOURCE_ASSETS, root, std::filesystem::copy_options::recursive); }
    void Write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
    std::string Read(const std::string& rel) const { return test_support::ReadWholeFile((root / rel).string()); }
};
} // namespace

TEST(Program, ABrokenDataFileEndsTheRunWithStatusOneNamingTheFileAndThePointer) {
    struct Case {
        std::string file;
        std::function<std::string(const std::string& shipped)> breakIt;
        std::string expected;
    };
    auto replaceFirst = [](std::string text, const std::string& what, const std::string& with) {
        text.replace(text.find(what), what.size(), with);
        return text;
    };
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const Case cases[] = {
        {"Scenes/Level.scene",
         [&](const std::string& s) {
             return replaceFirst(s, "\"objects\": [", "\"objects\": [{\"name\": \"X\", \"transform\": {\"position\": [0, 1e999, 0]}},");
         },
         "Level.scene: /objects/0/transform/position/1: number overflow parsing '1e999'"},
        {"Maps/Map0.prefab", [&](const std::string&) { return deep; }, "Map0.prefab: /0/0/0"},
        {"PLConfigData.json", [&](const std::string& s) { return replaceFirst(s, "{", "{\"InterstitialInterval\": 1e999,"); },
         "PLConfigData.json: /InterstitialInterval: number overflow"},
        // Values beyond their limits, or beyond the float range, are errors too.
        {"PLConfigData.json",
         [&](const std::string& s) {
             return replaceFirst(s, "\"InterstitialInterval\": 20", "\"InterstitialInterval\": 1e40");
         },
         "PLConfigData.json: /InterstitialInterval: expected a number within the float range"},
        {"Settings/NavMesh.json", [&](const std::string& s) { return replaceFirst(s, "{", "{\"cachedTiles\": 65,"); },
         "NavMesh.json: /cachedTiles: out of range [0, 64] (got 65)"},
        {"Settings/SdkSimulation.json",
         [&](const std::string& s) { return replaceFirst(s, "\"low\": 0.0,", "\"low\": 2,"); },
         "SdkSimulation.json: /haptics/presets/Selection/low: out of range [0, 1]"},
        {"I18nBase/EN.json", [&](const std::string& s) { return replaceFirst(s, "{", "{\"HELLO\": -1e999,"); },
         "I18nBase/EN: /HELLO: number overflow"},
        {"I18n/EN.json", [&](const std::string& s) { return replaceFirst(s, "{", "{\"HELLO\": 7,"); },
         "I18n/EN: the value of \"HELLO\" is not a text"},
    };
    setenv("LC_ALL", "en_US.UTF-8", 1); // the English files are the ones read
    for (const Case& c : cases) {
        AssetsCopy assets;
        assets.Write(c.file, c.breakIt(assets.Read(c.file)));
        const test_support::TempDir folder("pellara-run");
        const std::string dir = folder.str();
        RunResult r = RunProgram("--headless --frames 5 --data-dir " + dir + " --assets " + assets.root.string());
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.file << "\n" << r.output;
        EXPECT_EQ(r.output.find("terminate"), std::string::npos) << r.output;
    }
}

TEST(Program, BrokenSdkSettingsInTheDataFolderEndTheRunAndAKeyCannotForgeALogLine) {
    const test_support::TempDir folder("pellara-run");
    const std::string dir = folder.str();
    std::ofstream(dir + "/sdk-settings.json") << R"({"social": {"initLatencySeconds": 1e999}})";
    RunResult r = RunProgram("--headless --frames 3 --data-dir " + dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("sdk-settings.json: /social/initLatencySeconds: number overflow"), std::string::npos)
        << r.output;

    // An unknown key is only warned about; its newline must not start a record of its own.
    std::ofstream(dir + "/sdk-settings.json", std::ios::trunc)
        << R"({"x\n2026-01-01 00:00:00 error forged record": 1})";
    r = RunProgram("--headless --frames 3 --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string log = test_support::ReadWholeFile(dir + "/pellara.log");
    EXPECT_NE(log.find("/x\\n2026-01-01 00:00:00 error forged record: unknown setting"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n2026-01-01 00:00:00 error forged"), std::string::npos) << log;
    EXPECT_EQ(r.output.find("\n2026-01-01 00:00:00 error forged"), std::string::npos) << r.output;
}

TEST(Program, AStoredLevelOutOfRangeIsPlayedAsTheFirstLevel) {
    for (const int stored : {0, std::numeric_limits<int>::min()}) {
        const test_support::TempDir folder("pellara-run");
        const std::string dir = folder.str();
        {
            engine::Log log;
            engine::PlayerPrefsSettings settings;
            settings.path = dir + "/prefs.sqlite";
            engine::PlayerPrefs prefs(settings, log);
            prefs.SetInt("LEVEL1", stored);
            prefs.Close();
        }
        // Far enough for the level to start (about 480 frames, the lab walk included).
        RunResult r = RunProgram("--headless --autoplay 1 --seed 3 --frames 1200 --data-dir " + dir);
        EXPECT_EQ(r.status, 0) << stored << "\n" << r.output;
        EXPECT_NE(r.output.find("autoplay: level 1 started"), std::string::npos) << stored << "\n" << r.output;
    }
}
