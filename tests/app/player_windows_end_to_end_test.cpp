// The player's windows in the real program, headless, driven by an input script of taps: the settings window
// from the home screen, a language switch that relabels home and the lab, a French or Vietnamese system, the
// debug window behind its code, and the rating popup of a player at level 4.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string output;
    bool Has(const std::string& line) const { return output.find(line + "\n") != std::string::npos; }
};

class PlayerWindows : public ::testing::Test {
protected:

    // Runs the program headless with `script` as its input script; `environment` precedes the command.
    ProgramRun Play(const std::string& script, const std::string& extra = "", const std::string& environment = "LC_ALL=en_US.UTF-8") {
        const fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        test_support::CommandResult run =
            test_support::RunCommand("env " + environment + " " + PELLARA_EXE + " --headless --seed 5 --data-dir " +
                                     dir.str() + " --input-script " + file.string() + " " + extra);
        return ProgramRun{run.status, std::move(run.output)};
    }

    // Fraction of the pixels of the screenshot's middle that have the settings panel's colour.
    double PanelShare(const fs::path& shot) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
        if (!px) return -1;
        int match = 0, total = 0;
        for (int y = h / 5; y < h * 4 / 5; ++y)
            for (int x = w / 5; x < w * 4 / 5; ++x, ++total) {
                const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                match += std::abs(p[0] - 244) < 10 && std::abs(p[1] - 241) < 10 && std::abs(p[2] - 234) < 10;
            }
        stbi_image_free(px);
        return static_cast<double>(match) / total;
    }

    test_support::TempDir dir{"pellara-windows-e2e"};
};

constexpr const char* kAtHome = "wait-for UI/Home/Play\nwait 0.3\n";
constexpr const char* kSettings = "PLManager/SettingsWindow";

TEST_F(PlayerWindows, TheHomeSettingsButtonOpensTheSettingsWindow) {
    ProgramRun before = Play(std::string(kAtHome) + "quit\n", "--screenshot " + (dir / "home.png").string());
    ASSERT_EQ(before.status, 0) << before.output;
    ProgramRun after = Play(std::string(kAtHome) + "tap UI/Home/Setting\nwait-for " + kSettings + "/Panel/Title\nwait 0.3\nquit\n",
                     "--screenshot " + (dir / "settings.png").string());
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_LT(PanelShare(dir / "home.png"), 0.05);
    EXPECT_GT(PanelShare(dir / "settings.png"), 0.3) << "the light panel covers the middle of the screen";
}

TEST_F(PlayerWindows, SwitchingToFrenchRelabelsHomeAndTheLab) {
    const std::string w = kSettings;
    ProgramRun run = Play(std::string(kAtHome) + "tap UI/Home/Setting\n" +
                   "wait-for " + w + "/Panel/Main/Block/Rows/Language\ntap " + w + "/Panel/Main/Block/Rows/Language\n" +
                   "wait-for " + w + "/Panel/Langs/LangFR\ntap " + w + "/Panel/Langs/LangFR\n" +
                   "wait-for " + w + "/Panel/Main\nprint-texts\n" +
                   "tap " + w + "/Panel/Close\nwait 0.3\ntap UI/Home/Play\nwait-for UI/Lab/Choice\nwait 0.5\nprint-texts\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("text " + w + "/Panel/Title: PARAMÈTRES")) << run.output;
    EXPECT_TRUE(run.Has("text UI/Home/Play/Label: JOUER")) << run.output;
    EXPECT_TRUE(run.Has("text UI/Home/Level: Niveau 1")) << run.output;
    EXPECT_TRUE(run.Has("text UI/Lab/Title: LABO")) << run.output;
    EXPECT_TRUE(run.Has("text UI/Lab/Choice/Label: CHOISIR")) << run.output;
    EXPECT_FALSE(run.Has("text UI/Home/Play/Label: PLAY")) << run.output;
    // The choice is kept: the next start is French whatever the system says.
    ProgramRun next = Play(std::string(kAtHome) + "print-texts\nquit\n");
    EXPECT_TRUE(next.Has("text UI/Home/Play/Label: JOUER")) << next.output;
}

TEST_F(PlayerWindows, AFrenchOrAVietnameseSystemStartsTheGameInItsLanguage) {
    for (const auto& [locale, play] : {std::pair{"fr_FR.UTF-8", "JOUER"}, std::pair{"vi_VN.UTF-8", "CHƠI"}}) {
        SCOPED_TRACE(locale);
        dir.Clear();
        ProgramRun run = Play(std::string(kAtHome) + "print-texts\nquit\n", "", std::string("LC_ALL=") + locale);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.Has(std::string("text UI/Home/Play/Label: ") + play)) << run.output;
    }
}

TEST_F(PlayerWindows, TheDebugWindowOpensWithTheGameKeyAndRemembersIt) {
    const std::string d = std::string(kSettings) + "/Debug";
    const std::string open = std::string(kAtHome) + "tap UI/Home/Setting\nwait-for " + kSettings + "/Panel/Main/Version\n" +
                             "tap " + kSettings + "/Panel/Main/Version\ntap " + kSettings + "/Panel/Main/Version\n";
    ProgramRun run = Play(open + "wait-for " + d + "/Password/Panel/Code\ntap " + d + "/Password/Panel/Code\ntype pellara\n" +
                   "tap " + d + "/Password/Panel/Ok\nwait-for " + d + "/Tools/Panel/Entries\nwait 0.2\nprint-texts\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("text " + d + "/Tools/Panel/Entries/DebugButton/Label: Change Timescale")) << run.output;
    ProgramRun again = Play(open + "wait-for " + d + "/Tools/Panel/Entries\nquit\n");
    EXPECT_EQ(again.status, 0) << again.output << "\nthe tools open at once after a restart";
}

// A player who has won three levels: the rating popup greets them; a rating (here a low one, through the
// feedback page) gives 100 coins and the popup is done. Before level 4 it never shows.
TEST_F(PlayerWindows, TheRatePopupAtLevelFourGivesOneHundredCoins) {
    engine::Log log;
    auto store = [&](int level) {
        engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
        prefs.SetInt("LEVEL1", level);
        prefs.SetInt("MONEY1", 50);
        prefs.Close();
    };
    store(3);
    ProgramRun early = Play(std::string(kAtHome) + "wait 1\nprint-texts\nquit\n");
    ASSERT_EQ(early.status, 0) << early.output;
    EXPECT_EQ(early.output.find("UI/Home/RatePopup"), std::string::npos) << early.output;

    store(4);
    const std::string p = "UI/Home/RatePopup";
    ProgramRun run = Play("wait-for " + p + "/Stars/Panel/Star1\nwait 0.3\ntap " + p + "/Stars/Panel/Star1\n" +
                   "wait-for " + p + "/Feedback/Panel/Submit\ntap " + p + "/Feedback/Panel/Submit\nwait 0.3\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
    EXPECT_EQ(prefs.GetInt("MONEY1", 0), 150);
    EXPECT_EQ(prefs.GetInt("RATE_POPUP_DONE1", 0), 1);
}

// In the lab the first press on the skin button slides it out with its price, the second buys the front
// capsule's skin with coins.
TEST_F(PlayerWindows, TheLabSellsASkinForCoins) {
    engine::Log log;
    {
        engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
        prefs.SetInt("MONEY1", 500);
        prefs.Close();
    }
    ProgramRun run = Play(std::string(kAtHome) + "tap UI/Home/Play\nwait-for UI/Lab/Skin\nwait 0.5\n" +
                          "tap UI/Lab/Skin\nwait 0.5\ntap UI/Lab/Skin\nwait 0.3\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
    EXPECT_EQ(prefs.GetInt("SKIN11", 0), 1) << run.output; // "SKIN" + capsule ID 1, stored with the suffix 1
    EXPECT_EQ(prefs.GetInt("MONEY1", 0), 300);
}

// Without the coins for it, the lab's third capsule opens for a rewarded ad watched to its end: the simulated
// ad shows over the game, its close button comes, and once closed the capsule is chosen (0.6 s later) and free
// for good.
TEST_F(PlayerWindows, ARewardedAdOpensAPaidCapsule) {
    const std::string ad = "SimulatedAdOverlay/FullScreenAd";
    ProgramRun run = Play(std::string(kAtHome) + "wait 3\ntap UI/Home/Play\nwait-for UI/Lab/Next\nwait 1\n" +
                          "tap UI/Lab/Next\nwait 1\ntap UI/Lab/Next\nwait 1\nwait-for UI/Lab/Unlock\ntap UI/Lab/Unlock\n" +
                          "wait-for " + ad + "/Close\nwait 16\ntap " + ad + "/Close\nwait 1.5\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
    EXPECT_EQ(prefs.GetInt("MONEY1", -1), 0) << "paid with the ad, not with coins";
    EXPECT_EQ(prefs.GetInt("CapsuleLocked31", 1), 0) << run.output; // capsule ID 3, stored with the suffix 1
}

// A tester resets the device into an A/B sample: the program ends by itself with status 0, and the store on disk
// holds the chosen sample and nothing else of the game or the kit.
TEST_F(PlayerWindows, ChoosingAnABSampleErasesTheStoreAndEndsTheProgramCleanly) {
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(PELLARA_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    nlohmann::json config = nlohmann::json::parse(std::ifstream(assets / "PLConfigData.json"));
    config["ABSamples"] = {"bigger_coins"};
    std::ofstream(assets / "PLConfigData.json") << config.dump(2);

    const std::string d = std::string(kSettings) + "/Debug";
    const std::string version = std::string(kSettings) + "/Panel/Main/Version";
    ProgramRun run = Play(std::string(kAtHome) + "tap UI/Home/Setting\nwait-for " + version + "\ntap " + version +
                              "\ntap " + version + "\nwait-for " + d + "/Password/Panel/Code\ntap " + d +
                              "/Password/Panel/Code\ntype pellara\ntap " + d + "/Password/Panel/Ok\nwait-for " + d +
                              "/Tools/Panel/Entries/ChooseAB\ntap " + d + "/Tools/Panel/Entries/ChooseAB\nwait-for " + d +
                              "/AB/Panel/Ok\ntap " + d + "/AB/Panel/Ok\nwait 5\nquit\n",
                          "--assets " + assets.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the application quits"), std::string::npos) << run.output;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
    EXPECT_EQ(prefs.GetString("PL_PLAYER_SAMPLE1", ""), "1-control");
    for (const char* key : {"DEBUG_OPENED1", "PL_PLAYER_LAUNCH_COUNT1", "TIMESTAMP1", "LEVEL1", "CapsuleLocked31"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
}

TEST_F(PlayerWindows, AScriptThatCannotGoOnEndsTheRunWithAnError) {
    ProgramRun run = Play("wait-for UI/Home/Play\ntap UI/Nowhere\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("input script line 2 (tap UI/Nowhere): no visible UI object there"), std::string::npos)
        << run.output;
    ProgramRun bad = Play("jump 3\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("script.txt:1: not a command: jump 3"), std::string::npos) << bad.output;
}

} // namespace
