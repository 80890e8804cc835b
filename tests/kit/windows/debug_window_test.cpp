// The debug window on the shipped template: the access code page and its memory across restarts, the A/B
// chooser, the input entries (interstitial delay, time scale) and the game's own entries.
#include "window_fixture.h"

#include <locale>

#include "engine/platform/sha256.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "kit/ads/ads_manager.h"
#include "kit/services/settings_debug_window.h"

namespace windows_test {
namespace {

// A code for the tests: the template under test holds only its digest.
constexpr const char* kTestCode = "t3st-c0d";

// Opens the debug window; with `toolsUnlocked` as on a device where a code was accepted before.
SettingsDebugWindow& Open(KitRun& run, bool toolsUnlocked = false) {
    SettingsDebugWindow& debug = *run.window->debugWindow;
    // Replaces the digest from the template, so the tests can type a code they know.
    debug.accessCode = engine::Sha256Hex(kTestCode);
    // Stored before the window is activated, so the flag is already there when the window chooses
    // between the code page and the tools.
    if (toolsUnlocked) run.data->SetDebugWindowOpened(true);
    run.settings->Show();
    debug.gameObject()->SetActive(true);
    return debug;
}

// Types the text and confirms it the way a player would, through the field and the button, so the
// window's own handlers run.
void Enter(SettingsDebugWindow& debug, const std::string& code) {
    debug.pwdInput->SetText(code);
    debug.bPwdOk->Press();
}

engine::Color TypedColor(const SettingsDebugWindow& debug) { return debug.pwdInput->textComponent->color(); }

TEST_F(WindowTest, TheShippedTemplateHoldsTheCodeOnlyAsADigest) {
    KitRun run(dir);
    run.Start();
    const std::string& digest = run.window->debugWindow->accessCode;
    // SHA-256 gives 256 bits, and at 4 bits a hex digit that is 64 digits. A code left in plain
    // text would fail this or the digit check below.
    ASSERT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(WindowTest, AnAcceptedCodeOpensTheToolsFromThenOnAlsoAfterARestart) {
    {
        // The inner block ends the first run before the second opens the same directory, so only
        // what was stored can pass between them.
        KitRun run(dir);
        run.Start();
        SettingsDebugWindow& debug = Open(run);
        EXPECT_TRUE(debug.pwdPopup->activeSelf());
        EXPECT_FALSE(debug.cheatsWindow->activeSelf());
        Enter(debug, "wrong-00");
        EXPECT_EQ(TypedColor(debug), (engine::Color{1, 0, 0, 1}));
        EXPECT_TRUE(debug.pwdPopup->activeSelf());
        debug.pwdInput->SetText("t");
        EXPECT_EQ(TypedColor(debug), (engine::Color{0, 0, 0, 1})) << "typing after a refusal turns the text black";
        Enter(debug, kTestCode);
        EXPECT_FALSE(debug.pwdPopup->activeSelf());
        EXPECT_TRUE(debug.cheatsWindow->activeSelf());
        EXPECT_TRUE(run.data->GetDebugWindowOpened());
        debug.bClose->Press();
        EXPECT_FALSE(debug.gameObject()->activeSelf());
        // Reopening within the same run must go straight to the tools, without asking for the code
        // again.
        debug.gameObject()->SetActive(true);
        EXPECT_TRUE(debug.cheatsWindow->activeSelf());
    }
    KitRun run(dir);
    run.Start();
    // Opened without `toolsUnlocked`, so the unlocked state can only come from the store of the
    // first run.
    SettingsDebugWindow& debug = Open(run);
    EXPECT_FALSE(debug.pwdPopup->activeSelf());
    EXPECT_TRUE(debug.cheatsWindow->activeSelf());
}

// Matching is exact, with no trimming and no case folding. The last case matters because an unset
// game key equals an empty input, and that match must not open the tools.
TEST_F(WindowTest, TheGameKeyIsAcceptedLikeTheCodeAndNothingEmptyIs) {
    struct Case {
        const char* name;
        std::string gamePlId, typed;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"the game key", "pellara", "pellara", true},
        {"the game key in other case", "pellara", "Pellara", false},
        {"the code", "pellara", kTestCode, true},
        {"the code with a space", "pellara", std::string(kTestCode) + " ", false},
        {"nothing, with no game key set", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, since an accepted code is remembered and would open
        // the tools for the cases after it.
        KitRun run(dir / c.name);
        // Set before Start, so the kit comes up with this game key.
        run.config->gamePlId = c.gamePlId;
        run.Start();
        SettingsDebugWindow& debug = Open(run);
        Enter(debug, c.typed);
        EXPECT_EQ(debug.cheatsWindow->activeSelf(), c.accepted);
    }
}

TEST_F(WindowTest, WithoutSamplesTheABButtonShowsButDoesNothing) {
    KitRun run(dir);
    run.Start();
    SettingsDebugWindow& debug = *run.window->debugWindow;
    EXPECT_TRUE(debug.bChooseAB->gameObject()->activeSelf());
    EXPECT_FALSE(debug.bChooseAB->interactable());
}

// Apply: the whole store is erased but the chosen sample, the store is on disk, and the program is told to end.
TEST_F(WindowTest, ChoosingASampleErasesTheStoreKeepsTheSampleAndQuits) {
    {
        KitRun run(dir);
        run.config->ABSamples = {"bigger_coins", " faster_enemies "};
        run.Start();
        SettingsDebugWindow& debug = Open(run, true);
        // Stands for the player's progress; it has to be gone after the sample is applied.
        Pellara::ADataManager::SetInt("LEVEL", 7);
        EXPECT_EQ(debug.abDropdown->options(), (std::vector<std::string>{"control", "bigger_coins", " faster_enemies "}));
        debug.bChooseAB->Press();
        EXPECT_TRUE(debug.abInputWindow->activeSelf());
        // Index 0 is the built-in "control" entry, so 2 selects the second configured sample, "
        // faster_enemies ".
        debug.abDropdown->SetValue(2);
        debug.bAbOk->Press();
        EXPECT_TRUE(run.world.quitRequested());
        // Read back from the file by another connection: the change is on disk before the program ends.
        engine::PlayerPrefs other(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, run.world.log());
        // The dropdown shows the name as configured, but the stored value is trimmed and prefixed:
        // " faster_enemies " becomes "1-faster_enemies". In the file the key carries a trailing 1
        // that callers of ADataManager do not write.
        EXPECT_EQ(other.GetString("PL_PLAYER_SAMPLE1", ""), "1-faster_enemies");
        EXPECT_FALSE(other.HasKey("LEVEL1"));
        EXPECT_FALSE(other.HasKey("DEBUG_OPENED1"));
    }
}

TEST_F(WindowTest, TheControlSampleIsStoredWithTheVersion) {
    KitRun run(dir);
    run.config->ABSamples = {"bigger_coins"};
    run.Start();
    SettingsDebugWindow& debug = Open(run, true);
    debug.bChooseAB->Press();
    // The dropdown is left untouched, so its first entry, "control", is what gets stored.
    debug.bAbOk->Press();
    EXPECT_EQ(Pellara::ADataManager::GetString("PL_PLAYER_SAMPLE"), "1-control");
}

// Finds a button of the tools page by its exact label. Inactive objects are searched too, so an
// entry is found even while its page is hidden; null means there is no such entry.
engine::Button* Entry(SettingsDebugWindow& debug, const std::string& title) {
    for (engine::Button* b : debug.cheatsContent->GetComponentsInChildren<engine::Button>(true))
        if (auto* label = b->GetComponentInChildren<engine::Text>(true); label && label->text() == title) return b;
    return nullptr;
}

TEST_F(WindowTest, TheTimeScaleEntryTakesANumberAndIgnoresAnythingElse) {
    KitRun run(dir);
    run.Start();
    SettingsDebugWindow& debug = Open(run, true);
    engine::Button* entry = Entry(debug, "Change Timescale");
    ASSERT_TRUE(entry);
    entry->Press();
    EXPECT_TRUE(debug.customInputWindow->activeSelf());
    // The page opens with the current value filled in, here the normal time scale of 1.
    EXPECT_EQ(debug.customInput->text(), SettingsDebugWindow::FormatNumber(1));
    debug.customInput->SetText(SettingsDebugWindow::FormatNumber(0.5f));
    debug.bInputOk->Press();
    EXPECT_FLOAT_EQ(run.world.time().timeScale, 0.5f);
    EXPECT_FALSE(debug.customInputWindow->activeSelf());
    entry->Press();
    // Refused input must change nothing: the scale stays at 0.5 and the page stays open until it
    // is cancelled.
    debug.customInput->SetText("fast");
    debug.bInputOk->Press();
    EXPECT_FLOAT_EQ(run.world.time().timeScale, 0.5f);
    EXPECT_TRUE(debug.customInputWindow->activeSelf()) << "a text that is not a number leaves the page open";
    debug.bInputCancel->Press();
    EXPECT_FALSE(debug.customInputWindow->activeSelf());
}

TEST_F(WindowTest, NumbersAreReadAndWrittenInTheDeviceFormat) {
    // Checked as a round trip instead of against a fixed text, because the decimal sign may differ
    // with the device's format.
    EXPECT_EQ(SettingsDebugWindow::ParseNumber(SettingsDebugWindow::FormatNumber(45)), 45.0f);
    EXPECT_EQ(SettingsDebugWindow::ParseNumber(SettingsDebugWindow::FormatNumber(0.25f)), 0.25f);
    // The whole text has to be a number: "1x" is refused although it starts with a digit.
    for (const char* bad : {"", "abc", "1x", "--1"}) EXPECT_FALSE(SettingsDebugWindow::ParseNumber(bad)) << bad;
}

TEST_F(WindowTest, TheInterstitialDelayEntryShowsTheIntervalAndSetsTheOverride) {
    KitRun run(dir);
    run.Start();
    AdsManager* ads = run.hubObject->AddComponent<AdsManager>();
    SettingsDebugWindow& debug = Open(run, true);
    engine::Button* entry = Entry(debug, "Change Interstitial Delay");
    ASSERT_TRUE(entry);
    entry->Press();
    // Without an override the entry shows the interval in force, 20. Once 45 is confirmed, the
    // next opening shows the override instead.
    EXPECT_EQ(debug.customInput->text(), SettingsDebugWindow::FormatNumber(20));
    debug.customInput->SetText("45");
    debug.bInputOk->Press();
    EXPECT_FLOAT_EQ(ads->delayInterstitialOverride, 45);
    entry->Press();
    EXPECT_EQ(debug.customInput->text(), SettingsDebugWindow::FormatNumber(45));
}

TEST_F(WindowTest, TheGamesOwnEntriesJoinTheToolsPage) {
    KitRun run(dir);
    run.Start();
    SettingsDebugWindow& debug = Open(run, true);
    int tapped = 0;
    // The function is static and takes no window, so the debug window is opened first to give the
    // entry a page to join.
    engine::Button* direct = SettingsDebugWindow::AddDirectCustomDebug("Add coins", [&tapped] { ++tapped; });
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->transform()->parent(), debug.cheatsContent.Get());
    direct->Press();
    EXPECT_EQ(tapped, 1);
    std::string level = "3";
    // The first function receives the confirmed text and returns whether it was accepted; the
    // second supplies the text shown on opening. Here "3" is shown, "12" is typed, and OK hands
    // "12" to the first function.
    engine::Button* input = SettingsDebugWindow::AddInputCustomDebug(
        "Set level", [&level](const std::string& text) {
            level = text;
            return true;
        },
        [&level] { return level; });
    ASSERT_TRUE(input);
    input->Press();
    EXPECT_EQ(debug.customInput->text(), "3");
    debug.customInput->SetText("12");
    debug.bInputOk->Press();
    EXPECT_EQ(level, "12");
    EXPECT_EQ(Entry(debug, "Set level"), input);
}

} // namespace
} // namespace windows_test
