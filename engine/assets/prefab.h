#pragma once
// Templates and scenes in JSON (see DESIGN.md "Data formats"):
//   { "name", "tag", "layer", "active", "transform": {"position", "rotation" (Euler degrees), "scale"},
//     "components": [ {"type": "Name", "enabled": true, <field>: <value>...} ], "children": [ ... ],
//     "prefab": "Prefabs/X", "overrides": { "Child/Path": { "name", "tag", "active", "transform",
//                                                           "components": { "Type": { <field>: <value> } } } } }
// {"ref": "A/B"} names an object of the same file by its path of names from the file's root (a prefab's root is
// "", a scene's objects start with their root's name); {"ref": ..., "component": "Type"} names a component.
// {"asset": "path"} names a resource. A scene file is {"name": ..., "objects": [ <object>... ]}.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/math.h"

namespace engine {

class AssetDatabase;
class GameObject;
class Transform;
class World;

// A parsed template; instantiating it builds objects in a world.
class Prefab final : public Asset {
public:
    Prefab();
    ~Prefab() override;
    const nlohmann::json& root() const { return *json_; }
    // Takes the document over (moved, not copied).
    void SetRoot(nlohmann::json root);
    std::string sourceFile; // for error messages

private:
    std::unique_ptr<nlohmann::json> json_;
};

// A parsed scene file.
class SceneAsset final : public Asset {
public:
    SceneAsset();
    ~SceneAsset() override;
    const nlohmann::json& root() const { return *json_; }
    void SetRoot(nlohmann::json root);
    std::string sourceFile;

private:
    std::unique_ptr<nlohmann::json> json_;
};

struct InstantiateOptions {
    Transform* parent = nullptr;
    bool hasPose = false;  // when set, position and rotation are world values for the new root
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

// Copies a template into the world. Awake and OnEnable of every new component run, in rank order, before
// this returns. Null (with the error logged) when the template is broken.
GameObject* Instantiate(World& world, const Prefab& prefab, const InstantiateOptions& options = {});
// Replaces the scene: every root not kept across loads is destroyed, then the file's objects are created.
// False (the old scene already gone) when the file is broken.
bool LoadScene(World& world, const SceneAsset& scene);

// Registers the .prefab and .scene loaders.
void RegisterPrefabLoaders(AssetDatabase& db);

} // namespace engine
