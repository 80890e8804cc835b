#pragma once
// SettingsWindow: the kit's settings panel, built once from its template by the SettingManager and shown on
// request. Rows for the sound effects, the music (a switch coupled with a 0-10 slider each) and the vibration,
// a language list with flags, a privacy button (the ads manager's privacy display), a close button, a dark
// backdrop that also closes, and a version line whose double tap (two taps less than DOUBLE_TAP_SECONDS of
// unscaled time apart) opens the hidden debug window. A row shows only when the configuration enables its feature; the settings block hides when no
// row is left.
//
// Coupling of a switch and its slider (stored volumes run 0-1, sliders 0-10):
//   switch -> value:  onToggle(value), then the slider jumps to 10 (on) or 0 (off), which runs its handler;
//   slider -> value:  the switch follows (on when value != 0, running its handler), then onSlider(value).
// Initial values are set before the handlers are attached, so building the window stores nothing.
//
// Init is virtual: a game may supply a derived window through the configuration's newSettingsWindowTemplate.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kit/services/i18n_lang_selector.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Prefab;
class Slider;
class Text;
class Toggle;
} // namespace engine

namespace Pellara::Hubwork {

class PLManager;
class SettingsDebugWindow;

class SettingsWindow : public engine::Behaviour {
public:
    // Seconds of unscaled time under which two taps on the version line open the debug window.
    static constexpr double DOUBLE_TAP_SECONDS = 0.3;
    // Width/height match of the window's canvas scaler on a screen wider than tall (0, match width, otherwise).
    static constexpr float LANDSCAPE_MATCH = 0.69f;

    engine::Ref<engine::Button> bClose;
    engine::Ref<engine::Button> bCloseBlackBG;
    engine::Ref<engine::Button> bDataPrivacy;
    engine::Ref<engine::GameObject> buttonsParent;
    engine::Ref<engine::GameObject> panelBts;
    engine::Ref<engine::GameObject> soundEffectsParent;
    engine::Ref<engine::Toggle> bSoundEffect;
    engine::Ref<engine::Slider> sSoundEffect;
    engine::Ref<engine::GameObject> soundMusicParent;
    engine::Ref<engine::Toggle> bSoundMusic;
    engine::Ref<engine::Slider> sSoundMusic;
    engine::Ref<engine::Toggle> bVibration;
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::Image> iLang;
    engine::Ref<engine::GameObject> langsContent;
    // The first element is the language button inside langsContent that the other languages' buttons copy.
    // Each language's button is named "Lang" + its code ("LangFR").
    std::vector<engine::Ref<LangSelector>> langSelectors;
    // The template the language buttons after the first are made from (the first one's own template).
    std::shared_ptr<engine::Prefab> pfLangSelector;
    engine::Ref<engine::Text> tVersion;
    engine::Ref<engine::Button> bVersion;
    engine::Ref<SettingsDebugWindow> debugWindow;

    // Takes the hub and hides the window: it starts hidden.
    void Awake() override;
    // Builds the window once, right after creation (see the header).
    virtual void Init();
    // Shows the window on its main page.
    void Show();

    // Unscaled time of the previous tap on the version line; 0 before the first.
    double versionLastClick() const { return _versionLastClick; }
    PLManager* hub() const { return _plManager.Get(); }

protected:
    void UpdateScreenScaler();
    void InitLangs();
    void InitButtons();
    void InitVibration();
    void InitSounds();
    void InitVersion();
    // The version line: "v" + version + "  sdk" + kit version, + " (" + sample + ")" when the player has one.
    std::string VersionText() const;
    void OnVersionTap();
    void InitToggleSliderCallbacks(engine::Toggle* toggle, std::function<void(bool)> onToggle,
                                   engine::Slider* slider, std::function<void(float)> onSlider);

private:
    double _versionLastClick = 0;
    engine::Ref<PLManager> _plManager;
};

} // namespace Pellara::Hubwork
