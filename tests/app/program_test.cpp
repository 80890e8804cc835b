#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the program with `args`, capturing standard output and error together.
RunResult RunProgram(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string(PELLARA_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Runs the program once per entry of `args`, all at once, and returns their results in the same order.
std::vector<RunResult> RunPrograms(const std::vector<std::string>& args) {
    std::vector<FILE*> pipes;
    for (const std::string& a : args) pipes.push_back(popen((std::string(PELLARA_EXE) + " " + a + " 2>&1").c_str(), "r"));
    std::vector<RunResult> results(args.size());
    for (size_t i = 0; i < pipes.size(); ++i) {
        if (!pipes[i]) continue;
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), pipes[i])) results[i].output.append(buf.data(), n);
        const int raw = pclose(pipes[i]);
        results[i].status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return results;
}

std::string TempDir() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("pellara-run-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace

TEST(Program, HeadlessRunOfSixHundredFramesExitsCleanly) {
    const std::string dir = TempDir();
    RunResult r = RunProgram("--headless --frames 600 --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("600 frames"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite"));
    std::filesystem::remove_all(dir);
}

TEST(Program, BadOptionExitsWithStatusTwo) {
    RunResult r = RunProgram("--frames many");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("many"), std::string::npos);
}

TEST(Program, MissingAssetsFolderIsAClearError) {
    const std::string dir = TempDir();
    RunResult r = RunProgram("--headless --frames 1 --data-dir " + dir + " --assets " + dir + "/nowhere");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Scenes/Level"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(Program, ScreenshotIsAValidPngOfTheLastFrame) {
    const std::string dir = TempDir();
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
    std::filesystem::remove_all(dir);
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
    const std::string dir = TempDir();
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
    std::filesystem::remove_all(dir);
}

TEST(Program, AutoplayStartsAtTheGivenLevelWithTheGivenHandsOpenOrNot) {
    // Level 2, with the yeti (opens at level 4) on the right arm and the werewolf (a paid capsule) on the left.
    const std::string dir = TempDir();
    RunResult run = RunProgram("--headless --autoplay 1 --level 2 --hands yeti,3 --seed 1 --log-level warning --data-dir " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex line(R"(autoplay: level 2 (won|lost) after \d+\.\d s, hands yeti/werewolf, kills (\d+), shots (\d+)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    EXPECT_GT(std::stoi(m[3].str()), 0) << "it fired";
    std::filesystem::remove_all(dir);
}

TEST(Program, AHandTheDataDoesNotHoldIsAClearErrorWithStatusTwo) {
    const std::string dir = TempDir();
    for (const char* hands : {"kraken,dragon", "0,1", "13,1"}) {
        RunResult r = RunProgram(std::string("--headless --autoplay 1 --hands ") + hands + " --data-dir " + dir);
        EXPECT_EQ(r.status, 2) << hands;
        EXPECT_NE(r.output.find("option --hands: no hand"), std::string::npos) << r.output;
    }
    RunResult list = RunProgram("--headless --list-hands --data-dir " + dir);
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("1 kraken\n2 crab\n"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("12 zombie\n"), std::string::npos) << list.output;
    std::filesystem::remove_all(dir);
}

TEST(Program, TheFirstLevelIsWonByAimingAndLostByTappingWithoutAiming) {
    // The hands the player takes there (crab and kraken); its enemies come from the sides, out of the arms' reach
    // until the player turns to them.
    const std::string aimed = TempDir(), tapped = TempDir();
    const std::string common = "--headless --autoplay 1 --seed 2 --log-level warning --data-dir ";
    std::vector<RunResult> runs = RunPrograms({common + aimed, common + tapped + " --no-aim"});
    ASSERT_EQ(runs[0].status, 0) << runs[0].output;
    ASSERT_EQ(runs[1].status, 0) << runs[1].output;
    EXPECT_NE(runs[0].output.find("autoplay: level 1 won after"), std::string::npos) << runs[0].output;
    EXPECT_NE(runs[1].output.find("autoplay: level 1 lost after"), std::string::npos) << runs[1].output;
    std::filesystem::remove_all(aimed);
    std::filesystem::remove_all(tapped);
}
