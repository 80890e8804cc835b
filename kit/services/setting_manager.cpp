/*
 * Creates the settings window at start-up and opens it on request. Awake registers with the hub,
 * picks a template, copies it under this object and keeps a reference to the SettingsWindow found
 * on the copy. When one of these steps yields nothing, the reference stays empty and Show does
 * nothing.
 */
#include "kit/services/setting_manager.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/settings_window.h"

namespace Pellara::Hubwork {

void SettingManager::Awake() {
    PLManager* hub = plManager();
    if (hub) hub->SetSettingManager(this);
    const std::shared_ptr<engine::Prefab> chosen = ChooseTemplate();
    if (!chosen) {
        world().log().Error("[Hubwork] SettingManager : no settings window template; the settings stay closed");
        return;
    }
    engine::InstantiateOptions options;
    options.parent = transform();
    engine::GameObject* copy = engine::Instantiate(world(), *chosen, options);
    SettingsWindow* window = copy ? copy->GetComponent<SettingsWindow>() : nullptr;
    if (!window) {
        world().log().Error("[Hubwork] SettingManager : the settings window template holds no SettingsWindow");
        return;
    }
    _settingsWindow = engine::Ref<SettingsWindow>(window);
    window->Init();
}

// The config needs both the switch and a path: with the switch on and the path empty, the kit's
// template is taken without a message. A path that does not load, or an absent asset database,
// logs an error and falls back to the same template.
std::shared_ptr<engine::Prefab> SettingManager::ChooseTemplate() const {
    const PLManager* hub = plManager();
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    if (config && config->overrideSettingsWindow && !config->newSettingsWindowTemplate.empty()) {
        if (engine::AssetDatabase* db = world().Service<engine::AssetDatabase>())
            if (auto custom = db->Load<engine::Prefab>(config->newSettingsWindowTemplate)) return custom;
        world().log().Error("[Hubwork] SettingManager : the game's settings window \"" +
                            config->newSettingsWindowTemplate + "\" does not load; the kit's window is used");
    }
    return defaultSettingsWindowTemplate;
}

void SettingManager::Show() {
    if (SettingsWindow* window = _settingsWindow.Get()) window->Show();
}

} // namespace Pellara::Hubwork
