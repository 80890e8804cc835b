/*
 * Builds the settings panel in one pass and then reacts to its controls. Awake takes the hub that
 * the Init steps read, so it has to run before Init. Each row step compares the configuration and
 * the managers with what the row needs, shows or hides the row, loads the stored value and only
 * then attaches handlers that write changes back through the managers. The debug window is built
 * last and opened by a double tap on the version line.
 */
#include "kit/services/settings_window.h"

#include <utility>

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "kit/ads/ads_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/settings_debug_window.h"
#include "kit/services/sound_manager.h"
#include "kit/services/vibration_manager.h"

namespace Pellara::Hubwork {

namespace {

// Converts between slider units and stored volumes: 0.7 is shown as 7, and a slider at 4 stores
// 0.4.
constexpr float SLIDER_MAX = 10;

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Overload for controls: the whole object is switched, not just the component, so the control's
// children go with it.
void SetShown(const engine::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}

bool ActiveSelf(const engine::GameObject* object) { return object && object->activeSelf(); }

} // namespace

// Hiding the window here does not stop Init, which the manager calls directly on the hidden
// window.
void SettingsWindow::Awake() {
    _plManager = BaseManager::PLMANAGER;
    gameObject()->SetActive(false);
}

void SettingsWindow::Init() {
    UpdateScreenScaler();
    InitLangs();
    InitButtons();
    InitVibration();
    InitSounds();
    InitVersion();
    // Has to follow the row steps, since it reads the active flags they have just set. Without a
    // hub none of them enables a row, and the block is hidden.
    const bool anyRow = ActiveSelf(soundEffectsParent.Get()) || ActiveSelf(soundMusicParent.Get()) ||
                        (bVibration && bVibration->gameObject()->activeSelf()) ||
                        (bLang && bLang->gameObject()->activeSelf());
    SetShown(panelBts.Get(), anyRow);
    if (SettingsDebugWindow* debug = debugWindow.Get()) debug->Init();
}

// Returns to the main page even if the window was closed while the language list was open.
void SettingsWindow::Show() {
    gameObject()->SetActive(true);
    SetShown(buttonsParent.Get(), true);
    SetShown(langsContent.Get(), false);
}

void SettingsWindow::UpdateScreenScaler() {
    engine::CanvasScaler* scaler = GetComponentInChildren<engine::CanvasScaler>(true);
    const engine::UiSystem* ui = world().Service<engine::UiSystem>();
    if (!scaler || !ui) return;
    const engine::Vec2 screen = ui->ScreenSize();
    // 1920x1080 gives LANDSCAPE_MATCH; 1080x1920 and a square screen give 0.
    scaler->matchWidthOrHeight = screen.x > screen.y ? LANDSCAPE_MATCH : 0.0f;
}

void SettingsWindow::InitLangs() {
    PLManager* hub = _plManager.Get();
    I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
    const std::vector<std::string> languages = i18n ? i18n->AvailableLanguages() : std::vector<std::string>();
    // A single language leaves nothing to choose, so the button is hidden and the list is not
    // built.
    const bool several = languages.size() > 1;
    SetShown(bLang.Get(), several);
    if (!several) return;
    if (iLang) iLang->sprite = i18n->GetCurrentSprite();
    engine::Ref<SettingsWindow> self(this);
    if (bLang) bLang->onClick.AddListener([self] {
        if (!self) return;
        SetShown(self->buttonsParent.Get(), false);
        SetShown(self->langsContent.Get(), true);
    });
    // Shared by all language buttons. It looks the manager up again through the window rather than
    // keeping the pointer from Init, refreshes the flag on the main page and leaves the list.
    auto onChoose = [self] {
        if (!self) return;
        PLManager* h = self->_plManager.Get();
        if (self->iLang && h && h->i18nManager()) self->iLang->sprite = h->i18nManager()->GetCurrentSprite();
        SetShown(self->buttonsParent.Get(), true);
        SetShown(self->langsContent.Get(), false);
    };
    // The first button must already be in the template: it serves the first language and supplies
    // the parent for the copies.
    LangSelector* first = langSelectors.empty() ? nullptr : langSelectors.front().Get();
    if (!first) {
        world().log().Error("[Hubwork] SettingsWindow : no language button template (langSelectors[0])");
        return;
    }
    // For FR, EN, DE the existing button becomes LangFR, and two copies beside it become LangEN
    // and LangDE. If a copy fails the loop ends, and the buttons made so far stay usable.
    for (size_t i = 0; i < languages.size(); ++i) {
        LangSelector* selector = first;
        if (i > 0) {
            engine::GameObject* copy = nullptr;
            if (pfLangSelector) {
                engine::InstantiateOptions options;
                options.parent = first->transform()->parent();
                copy = engine::Instantiate(world(), *pfLangSelector, options);
            }
            selector = copy ? copy->GetComponent<LangSelector>() : nullptr;
            if (!selector) {
                world().log().Error("[Hubwork] SettingsWindow : the language button template makes no LangSelector");
                return;
            }
        }
        selector->gameObject()->SetName("Lang" + languages[i]);
        selector->Init(languages[i], onChoose);
    }
}

void SettingsWindow::InitButtons() {
    engine::Ref<engine::GameObject> window(gameObject());
    // Closing only deactivates the object, so the handlers and control states are still there for
    // the next Show.
    auto close = [window] {
        if (window) window->SetActive(false);
    };
    if (bClose) bClose->onClick.AddListener(close);
    if (bCloseBlackBG) bCloseBlackBG->onClick.AddListener(close);
    engine::Ref<PLManager> hub = _plManager;
    // The ads manager is looked up on the tap, so it need not exist yet when the window is built.
    if (bDataPrivacy) bDataPrivacy->onClick.AddListener([hub] {
        if (hub && hub->adsManager()) hub->adsManager()->DisplayGDPR();
    });
}

void SettingsWindow::InitVibration() {
    PLManager* hub = _plManager.Get();
    const bool enabled = hub && hub->plConfig && hub->plConfig->Vibration;
    SetShown(bVibration.Get(), enabled);
    // Past this check the hub is known to be non-null, because enabled includes it.
    if (!enabled || !bVibration) return;
    if (PLDataManager* data = hub->dataManager()) bVibration->SetIsOn(data->GetVibration());
    engine::Ref<PLManager> hubRef(hub);
    bVibration->onValueChanged.AddListener([hubRef](bool on) {
        if (!hubRef) return;
        // The new setting is stored before the impact is requested, so the request is made with
        // the choice already in place.
        if (PLDataManager* data = hubRef->dataManager()) data->SetVibration(on);
        if (VibrationManager* vibration = hubRef->vibrationManager()) vibration->LightImpact(0.03f, "");
    });
}

void SettingsWindow::InitSounds() {
    PLManager* hub = _plManager.Get();
    SoundManager* sound = hub ? hub->soundManager() : nullptr;
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    engine::Ref<SoundManager> soundRef(sound);

    // A missing sound manager hides the row like a disabled feature does, which is why sound is
    // used unchecked inside the block.
    const bool effects = config && config->SoundEffect && sound;
    SetShown(soundEffectsParent.Get(), effects);
    if (effects) {
        if (bSoundEffect) bSoundEffect->SetIsOn(sound->AreEffectsEnabled());
        if (sSoundEffect) sSoundEffect->SetValue(sound->GetEffectsVolume() * SLIDER_MAX);
        // The volume is divided back to the 0-1 range here, so the coupling code itself works in
        // slider units only.
        InitToggleSliderCallbacks(
            bSoundEffect.Get(), [soundRef](bool on) { if (soundRef) soundRef->EnableEffects(on); },
            sSoundEffect.Get(), [soundRef](float v) { if (soundRef) soundRef->SetEffectsVolume(v / SLIDER_MAX); });
    }
    const bool music = config && config->SoundMusic && sound;
    SetShown(soundMusicParent.Get(), music);
    if (music) {
        if (bSoundMusic) bSoundMusic->SetIsOn(sound->IsMusicEnabled());
        if (sSoundMusic) sSoundMusic->SetValue(sound->GetMusicVolume() * SLIDER_MAX);
        InitToggleSliderCallbacks(
            bSoundMusic.Get(), [soundRef](bool on) { if (soundRef) soundRef->EnableMusic(on); },
            sSoundMusic.Get(), [soundRef](float v) { if (soundRef) soundRef->SetMusicVolume(v / SLIDER_MAX); });
    }
}

// Either control may be null, and the other then works alone. A callback must not be empty when
// its control exists, since calling an empty std::function throws. The two handlers set each
// other's control, so the pair relies on setters that raise no event for an unchanged value.
void SettingsWindow::InitToggleSliderCallbacks(engine::Toggle* toggle, std::function<void(bool)> onToggle,
                                               engine::Slider* slider, std::function<void(float)> onSlider) {
    engine::Ref<engine::Toggle> toggleRef(toggle);
    engine::Ref<engine::Slider> sliderRef(slider);
    if (toggle) toggle->onValueChanged.AddListener([sliderRef, onToggle = std::move(onToggle)](bool on) {
        onToggle(on);
        // The earlier volume is not remembered: a slider at 4 switched off and on again ends at
        // 10.
        if (sliderRef) sliderRef->SetValue(on ? SLIDER_MAX : 0.0f);
    });
    if (slider) slider->onValueChanged.AddListener([toggleRef, onSlider = std::move(onSlider)](float value) {
        if (toggleRef) toggleRef->SetIsOn(value != 0);
        // Runs after the switch has followed, so the volume stored last is the one this event
        // carries: 0.4 for a value of 4, whatever the switch's handler stored on the way.
        onSlider(value);
    });
}

// Missing parts do not stop the line: without a platform the number after "v" is blank, and
// without a data manager the sample is left out.
std::string SettingsWindow::VersionText() const {
    const PLManager* hub = _plManager.Get();
    const engine::Platform* platform = world().Service<engine::Platform>();
    std::string text = "v" + (platform ? platform->AppVersion() : std::string()) + "  sdk" + std::string(PLConfig::VERSION);
    const PLDataManager* data = hub ? hub->dataManager() : nullptr;
    const std::string sample = data ? data->GetPlayerSample() : std::string();
    if (!sample.empty()) text += " (" + sample + ")";
    return text;
}

void SettingsWindow::InitVersion() {
    if (tVersion) tVersion->SetText(VersionText());
    engine::Ref<SettingsWindow> self(this);
    if (bVersion) bVersion->onClick.AddListener([self] {
        if (self) self->OnVersionTap();
    });
}

// Taps at 10.0 and 10.2 open the debug window; at 10.0 and 10.5 they do not. Every tap becomes the
// reference for the next, so after a slow pair a quick third tap still counts. Unscaled time keeps
// this working when the time scale is 0.
void SettingsWindow::OnVersionTap() {
    const double now = world().time().unscaledTime;
    if (now - _versionLastClick < DOUBLE_TAP_SECONDS && debugWindow) debugWindow->gameObject()->SetActive(true);
    _versionLastClick = now;
}

} // namespace Pellara::Hubwork
