/*
 * Makes the game's core behaviours known to the type registry, attaching their fields and methods
 * to string names. Those strings are what authored data refers to, so renaming one breaks the data
 * that uses it even though the code still compiles.
 */
#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/level/map.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_home.h"
#include "game/ui/menu_lab.h"
#include "game/ui/menu_lose.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"

namespace Pellara {

void RegisterGameCoreTypes(engine::TypeRegistry& registry) {
    registry.Register<PLBehaviour>("PLBehaviour").Abstract();
    // Looked up after PLBehaviour is registered and before the types below, which all take this
    // pointer as their base.
    const engine::TypeInfo* base = registry.Find(typeid(PLBehaviour));
    registry.Register<AMenu>("AMenu").Base(base).Method("Display", &AMenu::Display).Method("Hide", &AMenu::Hide);
    registry.Register<Shortcut>("Shortcut").Base(base);
    registry.Register<Game>("Game")
        .Base(base)
        .Field("menuHome", &Game::menuHome)
        .Field("menuGame", &Game::menuGame)
        .Field("menuLose", &Game::menuLose)
        .Field("menuWin", &Game::menuWin)
        .Field("menuLab", &Game::menuLab)
        .Field("menuUnlock", &Game::menuUnlock)
        .Method("Lose", &Game::Lose)
        .Method("Reset", &Game::Reset);
    // No fields are listed because its values live in the persistent store, not in the object.
    registry.Register<DataManager>("DataManager").Base(base);
    registry.Register<ResourcesManager>("ResourcesManager")
        .Base(base)
        .Field("forceMap", &ResourcesManager::forceMap)
        .Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom)
        .Field("templates", &ResourcesManager::templates)
        .Field("capsuleSkinMaterial", &ResourcesManager::capsuleSkinMaterial)
        .Field("icones", &ResourcesManager::icones)
        .Field("numberMaps", &ResourcesManager::numberMaps);
}

} // namespace Pellara
