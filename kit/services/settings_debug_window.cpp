/*
 * Drives a two-stage page: the access code first, then the tools, with the accepted state kept in
 * the hub's data manager so that OnEnable can choose the stage on each showing. Init attaches the
 * handlers and adds the kit's own entries. Input entries share one input page: tapping an entry
 * fills in its text and puts its action in _currentInputAction, and the OK handler runs whatever
 * action is there. Handlers that use the window or its parts hold Refs and test them at tap time.
 */
#include "kit/services/settings_debug_window.h"

#include <algorithm>
#include <locale>
#include <stdexcept>
#include <sstream>
#include <utility>

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/platform/sha256.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "kit/ads/ads_manager.h"
#include "kit/analytics/ab_testing_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/setting_manager.h"
#include "kit/services/settings_window.h"
#include "shared/store/a_data_manager.h"

namespace Pellara::Hubwork {

namespace {

constexpr engine::Color TEXT_NORMAL{0, 0, 0, 1};
constexpr engine::Color TEXT_REFUSED{1, 0, 0, 1};
constexpr const char* CONTROL_SAMPLE = "control";

// Null is accepted, so a template may leave a page unset without each caller having to check.
void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetTextColor(engine::InputField* input, const engine::Color& color) {
    if (input && input->textComponent) input->textComponent->SetColor(color);
}

// The device's number format: the user's locale, or the classic one when the environment names none we have.
std::locale DeviceLocale() {
    // std::locale("") throws when the environment names a locale the system lacks. Without the
    // catch, showing or reading a number would throw.
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

// Walks hub, setting manager, settings window and debug window, and gives null at the first
// missing link. The static Add functions therefore return null until the settings window has been
// created.
SettingsDebugWindow* HubDebugWindow() {
    PLManager* hub = PLManager::instance.Get();
    SettingManager* settings = hub ? hub->settingManager() : nullptr;
    SettingsWindow* window = settings ? settings->settingsWindow() : nullptr;
    return window ? window->debugWindow.Get() : nullptr;
}

} // namespace

// Must run once per window: AddListener adds to what is there, so a second call would run the
// handlers twice per tap and list the kit's entries twice.
void SettingsDebugWindow::Init() {
    engine::Ref<engine::GameObject> self(gameObject());
    if (bClose) bClose->onClick.AddListener([self] { SetShown(self.Get(), false); });
    InitPasswordPage();
    if (bMaxDebugger) bMaxDebugger->onClick.AddListener([] {
        PLManager* hub = PLManager::instance.Get();
        if (hub && hub->adsManager()) hub->adsManager()->ShowMediationDebugger();
    });
    InitABWindow();
    InitCustomInputWindow();
    AddKitEntries();
}

void SettingsDebugWindow::InitPasswordPage() {
    engine::Ref<engine::GameObject> self(gameObject());
    if (bPwdCancel) bPwdCancel->onClick.AddListener([self] { SetShown(self.Get(), false); });
    engine::Ref<engine::InputField> input = pwdInput;
    // Any edit after a refused code turns the text back from red to black.
    if (pwdInput) pwdInput->onValueChanged.AddListener([input](const std::string&) {
        SetTextColor(input.Get(), TEXT_NORMAL);
    });
    engine::Ref<SettingsDebugWindow> window(this);
    if (bPwdOk) bPwdOk->onClick.AddListener([window] {
        if (!window) return;
        // A refused code changes the text colour only; the code page stays up for another try.
        if (!window->IsPasswordValid()) {
            SetTextColor(window->pwdInput.Get(), TEXT_REFUSED);
            return;
        }
        PLManager* hub = PLManager::instance.Get();
        // Stored before the pages are switched, and read back by OnEnable the next time the window
        // shows. Without a data manager the tools still open, but only for this showing.
        if (PLDataManager* data = hub ? hub->dataManager() : nullptr) data->SetDebugWindowOpened(true);
        SetShown(window->pwdPopup.Get(), false);
        SetShown(window->cheatsWindow.Get(), true);
    });
}

void SettingsDebugWindow::InitABWindow() {
    const PLManager* hub = PLManager::instance.Get();
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    const bool samples = config && !config->ABSamples.empty();
    if (bChooseAB) bChooseAB->SetInteractable(samples);
    // Without samples the button is disabled and no A/B handler is attached, so the erase in
    // ApplyABSample cannot be reached from this page.
    if (!samples) return;
    if (abDropdown) {
        // The control group comes first: samples {a, b} give the options control, a, b, so index 0
        // is control.
        std::vector<std::string> options{CONTROL_SAMPLE};
        options.insert(options.end(), config->ABSamples.begin(), config->ABSamples.end());
        abDropdown->ClearOptions();
        abDropdown->AddOptions(options);
    }
    engine::Ref<engine::GameObject> page = abInputWindow;
    if (bChooseAB) bChooseAB->onClick.AddListener([page] { SetShown(page.Get(), true); });
    if (bAbCancel) bAbCancel->onClick.AddListener([page] { SetShown(page.Get(), false); });
    engine::Ref<SettingsDebugWindow> window(this);
    if (bAbOk) bAbOk->onClick.AddListener([window] {
        if (window) window->ApplyABSample();
    });
}

void SettingsDebugWindow::ApplyABSample() {
    const engine::Dropdown* dropdown = abDropdown.Get();
    if (!dropdown || dropdown->options().empty()) return;
    // Keeps the index inside the list: with three options, 5 becomes 2 and -1 becomes 0. The empty
    // check above is needed because the upper bound would otherwise be -1, below the lower one,
    // which std::clamp does not allow.
    const int index = std::clamp(dropdown->value(), 0, static_cast<int>(dropdown->options().size()) - 1);
    const std::string sample = ABTestingManager::ConvertSample(dropdown->options()[static_cast<size_t>(index)]);
    // The order matters: erasing after the write would remove the chosen sample too, and the flush
    // has to come before the quit request so that the sample is on disk at the next start.
    ADataManager::DeleteAll(true);
    ADataManager::SetString(PLDataManager::AB_PLAYER_SAMPLE, sample);
    ADataManager::ForceSave();
    world().log().Info("[AB Testing] : the store was erased for the sample " + sample + "; the application quits");
    world().RequestQuit();
}

void SettingsDebugWindow::InitCustomInputWindow() {
    engine::Ref<engine::GameObject> page = customInputWindow;
    if (bInputCancel) bInputCancel->onClick.AddListener([page] { SetShown(page.Get(), false); });
    engine::Ref<SettingsDebugWindow> window(this);
    if (bInputOk) bInputOk->onClick.AddListener([window] {
        if (!window) return;
        const std::string text = window->customInput ? window->customInput->text() : std::string();
        // The action decides whether the page closes: false leaves it open with the typed text for
        // correction. With no action set, OK just closes the page.
        if (window->_currentInputAction && !window->_currentInputAction(text)) return;
        SetShown(window->customInputWindow.Get(), false);
    });
}

void SettingsDebugWindow::AddKitEntries() {
    SetupCustomWindow(
        CreateButton("Change Interstitial Delay"),
        [](const std::string& text) {
            // Negative numbers are accepted as well. The display function below treats a negative
            // override as none, so after typing -1 the entry shows the configured interval again.
            const std::optional<float> value = ParseNumber(text);
            PLManager* hub = PLManager::instance.Get();
            AdsManager* ads = hub ? hub->adsManager() : nullptr;
            if (!value || !ads) return false;
            ads->delayInterstitialOverride = *value;
            return true;
        },
        [] {
            const PLManager* hub = PLManager::instance.Get();
            const AdsManager* ads = hub ? hub->adsManager() : nullptr;
            // Zero counts as a real override and is shown as 0, not as the configured interval.
            if (ads && ads->delayInterstitialOverride >= 0) return FormatNumber(ads->delayInterstitialOverride);
            return FormatNumber(hub && hub->plConfig ? hub->plConfig->InterstitialInterval : 0.0f);
        });
    // A plain pointer is enough here: both callbacks run from handlers that have first checked
    // that the window, which lives in this world, still exists.
    engine::World* w = &world();
    SetupCustomWindow(
        CreateButton("Change Timescale"),
        [w](const std::string& text) {
            const std::optional<float> value = ParseNumber(text);
            // Zero is allowed and stops scaled time; -1 is refused and the input page stays open.
            if (!value || *value < 0) return false;
            w->time().SetTimeScale(*value);
            return true;
        },
        [w] { return FormatNumber(w->time().timeScale); });
}

// Sub-pages left open when the window was last hidden are closed here, so each showing starts from
// the code page or the tools page alone. Without a hub or data manager it is the code page.
void SettingsDebugWindow::OnEnable() {
    const PLManager* hub = PLManager::instance.Get();
    const PLDataManager* data = hub ? hub->dataManager() : nullptr;
    const bool opened = data && data->GetDebugWindowOpened();
    SetShown(pwdPopup.Get(), !opened);
    SetShown(cheatsWindow.Get(), opened);
    SetShown(abInputWindow.Get(), false);
    SetShown(customInputWindow.Get(), false);
}

bool SettingsDebugWindow::IsPasswordValid() const {
    const std::string typed = pwdInput ? pwdInput->text() : std::string();
    const PLManager* hub = PLManager::instance.Get();
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    // An unset game key must not let an empty code through.
    if (config && !config->gamePlId.empty() && typed == config->gamePlId) return true;
    // The typed text is hashed as it stands, without trimming or case folding, and the digests are
    // compared as strings, so accessCode must use the same letter case as Sha256Hex.
    return !accessCode.empty() && engine::Sha256Hex(typed) == accessCode;
}

// Clones the entry template into the list and returns its button with no action attached; callers
// add their own. Null means that no usable entry was made.
engine::Button* SettingsDebugWindow::CreateButton(const std::string& buttonTitle) {
    if (!pfDebugButton || !cheatsContent) {
        world().log().Error("[Hubwork] SettingsDebugWindow : no entry template or list for \"" + buttonTitle + "\"");
        return nullptr;
    }
    engine::InstantiateOptions options;
    options.parent = cheatsContent.Get();
    engine::GameObject* copy = engine::Instantiate(world(), *pfDebugButton, options);
    engine::Button* button = copy ? copy->GetComponent<engine::Button>() : nullptr;
    if (!button) return nullptr;
    // Drops whatever actions the template's button carries, so a tap runs only what is added to
    // this entry afterwards.
    button->onClick.bindings.clear();
    button->onClick.RemoveAllListeners();
    if (engine::Text* label = copy->GetComponentInChildren<engine::Text>(true)) label->SetText(buttonTitle);
    return button;
}

// A null button is ignored, which lets callers pass CreateButton's result straight in. The
// callbacks are moved into the listener and live as long as it does.
void SettingsDebugWindow::SetupCustomWindow(engine::Button* button, InputAction onValidate,
                                            CurrentValueSetter currentValue) {
    if (!button) return;
    engine::Ref<SettingsDebugWindow> window(this);
    button->onClick.AddListener([window, onValidate = std::move(onValidate), currentValue = std::move(currentValue)] {
        if (!window) return;
        SetShown(window->customInputWindow.Get(), true);
        // currentValue is called on each tap, not at setup, so the page shows the value as it is
        // now.
        if (window->customInput) window->customInput->SetText(currentValue ? currentValue() : std::string());
        // Copied rather than moved, so the entry can be opened again. It replaces the action of
        // whichever entry was opened before.
        window->_currentInputAction = onValidate;
    });
}

engine::Button* SettingsDebugWindow::AddDirectCustomDebug(const std::string& buttonTitle, std::function<void()> onClick) {
    SettingsDebugWindow* window = HubDebugWindow();
    engine::Button* button = window ? window->CreateButton(buttonTitle) : nullptr;
    if (button && onClick) button->onClick.AddListener(std::move(onClick));
    return button;
}

engine::Button* SettingsDebugWindow::AddInputCustomDebug(const std::string& buttonTitle, InputAction onValidate,
                                                         CurrentValueSetter currentValue) {
    SettingsDebugWindow* window = HubDebugWindow();
    engine::Button* button = window ? window->CreateButton(buttonTitle) : nullptr;
    if (window) window->SetupCustomWindow(button, std::move(onValidate), std::move(currentValue));
    return button;
}

// Accepts one number with optional surrounding white space. "1,5" gives 1.5 where the comma is the
// decimal mark; in the classic locale reading stops at the comma and the text is refused.
std::optional<float> SettingsDebugWindow::ParseNumber(const std::string& text) {
    std::istringstream in(text);
    in.imbue(DeviceLocale());
    float value = 0;
    in >> value;
    // Tested before the white space is skipped, because that skip may itself set the fail bit at
    // the end of the text. A text with no number, or one too large for a float such as "1e50",
    // fails here.
    if (in.fail()) return std::nullopt;
    in >> std::ws;
    // Anything left over refuses the whole text: "12 " passes, "12abc" does not.
    if (!in.eof()) return std::nullopt;
    return value;
}

// Uses the same locale as ParseNumber, so a prefilled text can be confirmed unchanged. The
// stream's default precision gives six significant digits: 30 is shown as "30", 0.1234567 as
// 0.123457.
std::string SettingsDebugWindow::FormatNumber(float value) {
    std::ostringstream out;
    out.imbue(DeviceLocale());
    out << value;
    return out.str();
}

} // namespace Pellara::Hubwork
