#pragma once
// SettingsDebugWindow: the hidden tool page of the settings window, for testers; opened by a double tap on the
// version line. Until a correct access code has been entered on the device it shows the access code page; from
// then on (DEBUG_OPENED stored) it opens on the tools page: the ad mediation debugger, an A/B chooser that
// resets the device into a chosen sample, and the input entries "Change Interstitial Delay" (the ads manager's
// interval override, shown as the configured interval until one is set) and "Change Timescale". Game code adds
// its own entries with AddDirectCustomDebug / AddInputCustomDebug once the kit has started.
//
// Access code: the typed text is accepted when it equals the configuration's gamePlId (when that is set) or
// when its SHA-256 digest equals `accessCode`. The template holds only the digest, never the code itself.
//
// A/B apply: every stored value of the game and the kit is erased, the chosen sample (ABVersion-name) is stored
// and flushed, and the application is asked to quit; the next start runs with defaults in that sample.
// Numbers typed into the input entries are read and shown in the device's number format; a text that is not a
// number changes nothing and leaves the input page open.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Prefab;
class Transform;
} // namespace engine

namespace Pellara::Hubwork {

class SettingsDebugWindow : public engine::Behaviour {
public:
    // An input entry's current value, shown when its page opens.
    using CurrentValueSetter = std::function<std::string()>;
    // An input entry's action; false when the text was not accepted (the page then stays open).
    using InputAction = std::function<bool(const std::string&)>;

    engine::Ref<engine::GameObject> pwdPopup;
    engine::Ref<engine::InputField> pwdInput;
    engine::Ref<engine::Button> bPwdCancel;
    engine::Ref<engine::Button> bPwdOk;
    engine::Ref<engine::GameObject> cheatsWindow;
    engine::Ref<engine::Button> bClose;
    // Template of every added entry: a button with a text label among its children.
    std::shared_ptr<engine::Prefab> pfDebugButton;
    engine::Ref<engine::Transform> cheatsContent;
    engine::Ref<engine::Button> bMaxDebugger;
    engine::Ref<engine::Button> bChooseAB;
    engine::Ref<engine::GameObject> abInputWindow;
    engine::Ref<engine::Dropdown> abDropdown;
    engine::Ref<engine::Button> bAbCancel;
    engine::Ref<engine::Button> bAbOk;
    engine::Ref<engine::GameObject> customInputWindow;
    engine::Ref<engine::InputField> customInput;
    engine::Ref<engine::Button> bInputCancel;
    engine::Ref<engine::Button> bInputOk;
    // SHA-256 digest (64 lower-case hex characters) of the 8-character access code.
    std::string accessCode;

    // Wires every control once; called by the settings window's Init.
    void Init();
    // Each time the window shows: the access code page until a code was once accepted, else the tools page.
    void OnEnable() override;

    // Adds an entry to the hub's settings window's debug window; a tap runs `onClick` (may be empty). Null when
    // the kit has no settings window.
    static engine::Button* AddDirectCustomDebug(const std::string& buttonTitle, std::function<void()> onClick);
    // Adds an entry that opens the input page prefilled with `currentValue()` and runs `onValidate` on OK.
    static engine::Button* AddInputCustomDebug(const std::string& buttonTitle, InputAction onValidate,
                                               CurrentValueSetter currentValue = {});

    // Makes `button` open the input page for `onValidate`.
    void SetupCustomWindow(engine::Button* button, InputAction onValidate, CurrentValueSetter currentValue);
    engine::Button* CreateButton(const std::string& buttonTitle);

    bool IsPasswordValid() const;

    // A decimal number in the device's number format, and back; none for a text that is not one.
    static std::optional<float> ParseNumber(const std::string& text);
    static std::string FormatNumber(float value);

private:
    void InitPasswordPage();
    void InitABWindow();
    void InitCustomInputWindow();
    void AddKitEntries();
    void ApplyABSample();

    InputAction _currentInputAction;
};

} // namespace Pellara::Hubwork
