#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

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
