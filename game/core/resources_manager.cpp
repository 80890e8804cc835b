/*
 * Chooses the map template for the current level, keeps it until it is replaced, and looks up
 * named templates in the authored table.
 */
#include "game/core/resources_manager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "game/core/data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace Pellara {

std::shared_ptr<engine::Prefab> ResourcesManager::GetMap() {
    // While a template is set, repeated calls return it without drawing again; a failed load
    // leaves null, so the next call tries anew.
    if (_mapLast) return _mapLast;
    int n = (DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL) - 1;
    // Levels count from 1 and maps from 0: with 12 maps, level 12 gives index 11 in order, while
    // level 13 gives 12, which is past the end and leads to a random draw.
    if (n >= numberMaps) n = world().random().Range(ignoreFirstMapRandom, numberMaps);
    SetMapLast(_GetMap(n));
    return _mapLast;
}

void ResourcesManager::SetMapLast(std::shared_ptr<engine::Prefab> map) {
    // Setting the same template again must not unload it, hence the comparison.
    if (_mapLast && _mapLast != map) AResourcesManager::Unload<engine::Prefab>(_mapLast->path());
    _mapLast = std::move(map);
}

std::shared_ptr<engine::Prefab> ResourcesManager::_GetMap(int num) {
    if (numberMaps <= 0) return nullptr;
    // In C++ the result of % keeps the sign, so the addition is needed: with 5 maps, -1 becomes 4
    // and 7 becomes 2.
    const int i = ((num % numberMaps) + numberMaps) % numberMaps;
    const std::string path = std::string(PATH_MAP) + "Map" + std::to_string(i);
    std::shared_ptr<engine::Prefab> map = AResourcesManager::Load<engine::Prefab>(path);
    if (!map) world().log().Error("ResourcesManager: no map template at " + path);
    return map;
}

std::shared_ptr<engine::Prefab> ResourcesManager::GetTemplate(const std::string& name) {
    for (const Dictionary& entry : templates)
        if (entry.name == name) return entry.template_;
    world().log().Error("ResourcesManager: no template named '" + name + "'");
    return nullptr;
}

void ReadValue(const nlohmann::json& j, Dictionary& out, engine::LoadContext& ctx) {
    if (!j.is_object() || !j.contains("name") || !j.contains("template")) {
        ctx.FieldError(j, "a template entry {\"name\": ..., \"template\": {\"asset\": ...}}");
        return;
    }
    engine::ReadValue(j["name"], out.name, ctx);
    engine::ReadValue(j["template"], out.template_, ctx);
}

} // namespace Pellara
