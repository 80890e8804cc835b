// The settings window on its shipped template: the switch/slider coupling, which rows show, the version line
// and its double tap, vibration, the language list, and the layout on the two portrait shapes.
#include "window_fixture.h"

#include <functional>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "kit/services/settings_debug_window.h"

namespace windows_test {
namespace {

TEST_F(WindowTest, TheShippedWindowBuildsHiddenAndShowsOnItsMainPage) {
    KitRun run(dir);
    run.Start();
    ASSERT_TRUE(run.window);
    EXPECT_EQ(run.ErrorCount(), 0u);
    EXPECT_FALSE(run.window->gameObject()->activeSelf());
    // The language page is left open on purpose: Show() has to return to the main page whatever
    // page was active before.
    run.window->langsContent->SetActive(true);
    run.settings->Show();
    EXPECT_TRUE(run.window->gameObject()->activeSelf());
    EXPECT_TRUE(run.window->buttonsParent->activeSelf());
    EXPECT_FALSE(run.window->langsContent->activeSelf());
    EXPECT_FALSE(run.window->debugWindow->gameObject()->activeSelf());
    // The dark backdrop closes the window, as the close button does.
    run.window->bCloseBlackBG->Press();
    EXPECT_FALSE(run.window->gameObject()->activeSelf());
    run.settings->Show();
    run.window->bClose->Press();
    EXPECT_FALSE(run.window->gameObject()->activeSelf());
}

TEST_F(WindowTest, EachSwitchAndItsSliderFollowEachOtherAndStoreTheVolume) {
    {
        // The inner scope ends the first run before the second opens the same folder, so the 0.4
        // seen below comes from the store and not from a live manager.
        KitRun first(dir);
        first.Start();
        first.hub->soundManager()->SetEffectsVolume(0.4f);
    }
    KitRun run(dir);
    run.Start();
    SoundManager* sound = run.hub->soundManager();
    SettingsWindow& w = *run.window;
    EXPECT_FLOAT_EQ(w.sSoundEffect->value(), 4) << "a stored 0.4 shows as 4";
    EXPECT_TRUE(w.bSoundEffect->isOn());

    // The slider runs from 0 to 10 over a volume of 0 to 1. Dragging it to 0 turns the switch off
    // and disables the effects as well as muting them.
    w.sSoundEffect->SetValue(0);
    EXPECT_FALSE(w.bSoundEffect->isOn());
    EXPECT_FLOAT_EQ(sound->GetEffectsVolume(), 0);
    EXPECT_FALSE(sound->AreEffectsEnabled());
    // Switching on from zero goes to the full 10, volume 1, and doesn't bring back the earlier 4.
    w.bSoundEffect->SetIsOn(true);
    EXPECT_FLOAT_EQ(w.sSoundEffect->value(), 10);
    EXPECT_FLOAT_EQ(sound->GetEffectsVolume(), 1);
    EXPECT_TRUE(sound->AreEffectsEnabled());
    w.sSoundEffect->SetValue(7);
    EXPECT_FLOAT_EQ(sound->GetEffectsVolume(), 0.7f);

    // The music row is driven the other way round: the switch moves first and pulls the slider to
    // 0, then the slider moves to 3 and turns the switch back on with volume 0.3.
    w.bSoundMusic->SetIsOn(false);
    EXPECT_FLOAT_EQ(w.sSoundMusic->value(), 0);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0);
    EXPECT_FALSE(sound->IsMusicEnabled());
    w.sSoundMusic->SetValue(3);
    EXPECT_TRUE(w.bSoundMusic->isOn());
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.3f);

    // The switches are inverted ones: their "off" cover shows while they are off.
    EXPECT_FLOAT_EQ(w.bSoundMusic->graphic->widgetAlpha(), 0);
    w.bSoundMusic->SetIsOn(false);
    EXPECT_FLOAT_EQ(w.bSoundMusic->graphic->widgetAlpha(), 1);
}

TEST_F(WindowTest, BuildingTheWindowStoresNothing) {
    KitRun run(dir);
    run.Start();
    // Giving the widgets their first values must not run the handlers that save. The folder is
    // new, so a key found here could only have been written during the start, and it would turn a
    // default into a stored choice.
    for (const char* key : {"SOUNDEFFECT", "SOUNDEFFECT_VOLUME", "SOUNDMUSIC", "SOUNDMUSIC_VOLUME", "VIBRATION"})
        EXPECT_FALSE(Pellara::ADataManager::HasKey(key)) << key;
}

TEST_F(WindowTest, RowsShowOnlyForTheConfiguredFeatures) {
    struct Case {
        const char* name;
        bool effects, music, vibration;
        std::vector<std::string> languages;
        // Whether panelBts is expected to show: one row, vibration or language, is enough to keep
        // it, and it goes when neither has anything to offer.
        bool block;
    };
    const std::vector<Case> cases = {
        {"everything", true, true, true, {"EN", "FR", "DE"}, true},
        {"only vibration", false, false, true, {"EN"}, true},
        {"only the language", false, false, false, {"EN", "FR"}, true},
        {"nothing to set", false, false, false, {"EN"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitRun run(dir);
        // The configuration and the language list are changed before Start(), because the hub and
        // its managers are built from them there.
        run.config->SoundEffect = c.effects;
        run.config->SoundMusic = c.music;
        run.config->Vibration = c.vibration;
        run.languages = c.languages;
        run.Start();
        SettingsWindow& w = *run.window;
        EXPECT_EQ(w.soundEffectsParent->activeSelf(), c.effects);
        EXPECT_EQ(w.soundMusicParent->activeSelf(), c.music);
        EXPECT_EQ(w.bVibration->gameObject()->activeSelf(), c.vibration);
        EXPECT_EQ(w.bLang->gameObject()->activeSelf(), c.languages.size() > 1);
        EXPECT_EQ(w.panelBts->activeSelf(), c.block);
        // One button per language when there is a choice, none made with a single language.
        const size_t buttons = w.langsContent->GetComponentsInChildren<LangSelector>(true).size();
        // With a single language the count is still 1, the selector that the window already holds.
        // With three it is 3 and not 4, so that selector is no extra beside the ones made. The
        // search passes true to include inactive objects, as the language page is hidden at this
        // point.
        EXPECT_EQ(buttons, c.languages.size() > 1 ? c.languages.size() : 1u);
    }
}

TEST_F(WindowTest, ALanguageButtonSwitchesEveryLabelAndReturnsToTheMainPage) {
    KitRun run(dir);
    run.Start();
    run.settings->Show();
    SettingsWindow& w = *run.window;
    auto* title = w.transform()->Find("Panel/Title")->gameObject()->GetComponent<engine::Text>();
    run.Frames(1);
    EXPECT_EQ(title->text(), "SETTINGS");
    w.bLang->Press();
    EXPECT_FALSE(w.buttonsParent->activeSelf());
    EXPECT_TRUE(w.langsContent->activeSelf());
    // A language's button is found by name, "Lang" followed by its code, so renaming those objects
    // breaks this lookup.
    engine::Transform* fr = w.langsContent->transform()->Find("LangFR");
    ASSERT_TRUE(fr);
    fr->gameObject()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(run.i18n->GetLanguage(), "FR");
    // No frame runs between the tap and this check, so the label must change during the language
    // switch itself and not on a later update.
    EXPECT_EQ(title->text(), "PARAMÈTRES");
    EXPECT_EQ(w.iLang->sprite, run.i18n->GetLangSprite("FR"));
    EXPECT_TRUE(w.buttonsParent->activeSelf());
    EXPECT_FALSE(w.langsContent->activeSelf());
}

TEST_F(WindowTest, SwitchingVibrationOnGivesOneLightImpactAndOffNone) {
    KitRun run(dir);
    run.Start();
    engine::Toggle& vibration = *run.window->bVibration;
    // The switch has to start on, or the SetIsOn(false) below would change nothing and the "off
    // gives none" half would prove nothing.
    ASSERT_TRUE(vibration.isOn());
    vibration.SetIsOn(false);
    EXPECT_FALSE(run.data->GetVibration());
    EXPECT_TRUE(run.haptics.presets.empty());
    run.Frames(5);
    vibration.SetIsOn(true);
    EXPECT_TRUE(run.data->GetVibration());
    // Comparing the whole list also catches a second impact, or one left over from switching off.
    EXPECT_EQ(run.haptics.presets, std::vector<engine::HapticPreset>{engine::HapticPreset::LightImpact});
}

TEST_F(WindowTest, TheVersionLineNamesTheAppTheKitAndTheSample) {
    {
        KitRun run(dir);
        run.Start();
        EXPECT_EQ(run.window->tVersion->text(), "v" + run.platform->AppVersion() + "  sdk2.19.1");
        // The sample is stored after this run has built its version line. The second run on the
        // same folder reads it at start and adds it in parentheses.
        run.data->SetPlayerSample("1-bigger_coins");
    }
    KitRun run(dir);
    run.Start();
    EXPECT_EQ(run.window->tVersion->text(), "v" + run.platform->AppVersion() + "  sdk2.19.1 (1-bigger_coins)");
}

// Two taps under 0.3 s of real time apart open the debug window, even with the game paused.
TEST_F(WindowTest, ADoubleTapOnTheVersionLineOpensTheDebugWindow) {
    struct Case {
        double gap;
        float timeScale;
        bool opens;
    };
    // The limit is exclusive: 0.2 s opens the window, while a gap of exactly 0.3 s doesn't. The
    // last case repeats 0.2 s at time scale 0, where scaled time stands still and a pause measured
    // with it could not tell the taps apart from simultaneous ones.
    for (const Case& c : {Case{0.2, 1, true}, Case{0.3, 1, false}, Case{0.5, 1, false}, Case{0.2, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " time scale " << c.timeScale);
        KitRun run(dir);
        run.Start();
        run.settings->Show();
        run.Seconds(1);
        run.world.time().SetTimeScale(c.timeScale);
        run.window->bVersion->Press();
        // The gap is made of frames of 0.01 real seconds, so 0.2 gives 20 frames. After them the
        // window must still be closed, as one tap alone does nothing.
        run.Seconds(c.gap);
        EXPECT_FALSE(run.window->debugWindow->gameObject()->activeSelf());
        run.window->bVersion->Press();
        EXPECT_EQ(run.window->debugWindow->gameObject()->activeSelf(), c.opens);
    }
}

// The window and its pages fit both portrait shapes: every visible button lies on the screen.
TEST_F(WindowTest, TheWindowFitsNineBySixteenAndNineByNineteenAndAHalf) {
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        KitRun run(dir, width, height);
        run.Start();
        run.settings->Show();
        SettingsDebugWindow& debug = *run.window->debugWindow;
        // Each pass shows one of the two debug pages. The search below starts at the settings
        // window, so the main page's active buttons are measured on both passes too.
        for (engine::GameObject* page : {debug.pwdPopup.Get(), debug.cheatsWindow.Get()}) {
            // The debug window itself is hidden after Show(). Unless it is switched on, its pages'
            // buttons are inactive in the hierarchy and the loop would skip them without checking
            // anything.
            debug.gameObject()->SetActive(true);
            debug.pwdPopup->SetActive(page == debug.pwdPopup.Get());
            debug.cheatsWindow->SetActive(page == debug.cheatsWindow.Get());
            // No frame runs after the pages are switched, so the layout is brought up to date by
            // hand before rectangles are read.
            run.ui->UpdateLayout();
            for (engine::Button* b : run.window->GetComponentsInChildren<engine::Button>()) {
                if (b == run.window->bCloseBlackBG.Get() || !b->gameObject()->activeInHierarchy()) continue;
                const engine::UiBox box = b->GetComponent<engine::RectTransform>()->ScreenRect();
                EXPECT_GE(box.x, 0) << b->gameObject()->name();
                EXPECT_GE(box.y, 0) << b->gameObject()->name();
                EXPECT_LE(box.x + box.width, width) << b->gameObject()->name();
                EXPECT_LE(box.y + box.height, height) << b->gameObject()->name();
                // The smallest accepted height scales with the screen: 57.6 pixels at 1920 and
                // 70.2 at 2340.
                EXPECT_GE(box.height, height * 0.03f) << b->gameObject()->name() << " is too small to tap";
            }
        }
    }
}

} // namespace
} // namespace windows_test
