#pragma once
// ResourcesManager: picks the map of the current level (in order, then at random past the last authored map),
// loads its template from "Maps/", and hands out the level's named templates. Only the template in play stays
// loaded: a parsed map is several times its file, and a map comes back only after a dozen levels.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/pl_behaviour.h"

namespace engine {
class LoadContext;
class Material;
class Prefab;
class Sprite;
} // namespace engine

namespace Pellara {

class Map;

// One entry of the named template table.
struct Dictionary {
    std::string name;
    std::shared_ptr<engine::Prefab> template_;
};
// Reads {"name": "FxPuff", "template": {"asset": "Prefabs/Fx/Puff"}} from data.
void ReadValue(const nlohmann::json& j, Dictionary& out, engine::LoadContext& ctx);

class ResourcesManager : public PLBehaviour {
public:
    static constexpr const char* PATH_MAP = "Maps/";

    engine::Ref<Map> forceMap;
    int ignoreFirstMapRandom = 0;
    std::vector<Dictionary> templates;
    std::shared_ptr<engine::Material> capsuleSkinMaterial;
    std::vector<std::shared_ptr<engine::Sprite>> icones;
    int numberMaps = 1;

    // The template of the map to play now; kept until a win clears it.
    std::shared_ptr<engine::Prefab> GetMap();
    // The template with index `num` wrapped into range; null when missing.
    std::shared_ptr<engine::Prefab> _GetMap(int num);
    // The first entry named `name` (exact, case-sensitive); null, with an error, for a missing name.
    std::shared_ptr<engine::Prefab> GetTemplate(const std::string& name);

    const std::shared_ptr<engine::Prefab>& mapLast() const { return _mapLast; }
    // Replaces the template in play; the one it replaces is no longer kept loaded.
    void SetMapLast(std::shared_ptr<engine::Prefab> map);

private:
    std::shared_ptr<engine::Prefab> _mapLast;
};

} // namespace Pellara
