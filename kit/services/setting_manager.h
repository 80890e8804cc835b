#pragma once
// SettingManager: creates the settings window once at start and shows it on request (the home screen's settings
// button). Rank -10, after the sound, vibration and localization managers the window reads.
//
// The window is a copy of the configuration's newSettingsWindowTemplate when overrideSettingsWindow is set and
// that template loads, else of defaultSettingsWindowTemplate; it is made a child of the manager's object (so
// it lives as long as the hub) and built with its Init().
#include <memory>

#include "kit/hub/base_manager.h"

namespace engine {
class Prefab;
}

namespace Pellara::Hubwork {

class SettingsWindow;

class SettingManager : public BaseManager {
public:
    // Field "defaultSettingsWindowTemplate" ({"asset": path}).
    std::shared_ptr<engine::Prefab> defaultSettingsWindowTemplate;

    SettingsWindow* settingsWindow() const { return _settingsWindow.Get(); }

    // Creation step: registers in the hub, then creates and builds the window. A missing or broken template
    // logs one error naming it, and Show() then does nothing.
    void Awake() override;
    void Show();

private:
    std::shared_ptr<engine::Prefab> ChooseTemplate() const;
    engine::Ref<SettingsWindow> _settingsWindow;
};

} // namespace Pellara::Hubwork
