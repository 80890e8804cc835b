/*
 * Turns template and scene JSON into live objects. Instantiate and LoadScene open a create batch,
 * build the tree through BuildNode, and then resolve the references that were deferred while
 * fields were read, since a target may be built after the component that names it. A FileContext
 * per file carries those references, the JSON pointer of the value being read and a failure flag.
 * Errors do not stop the build, so one attempt can report several faults; the entry point checks
 * the flag at the end and destroys what was built.
 */
#include "engine/assets/prefab.h"

// Sections: asset types | load context (refs, assets, errors) | object builder | entry points | loaders

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

// --- asset types ---------------------------------------------------------------------------------------------

Prefab::Prefab() : json_(std::make_unique<json>()) {}
// Defined here because unique_ptr needs the complete json type to delete it.
Prefab::~Prefab() = default;
void Prefab::SetRoot(const json& root) { *json_ = root; }

SceneAsset::SceneAsset() : json_(std::make_unique<json>()) {}
SceneAsset::~SceneAsset() = default;
void SceneAsset::SetRoot(const json& root) { *json_ = root; }

namespace {

// Stops a template that contains itself from recursing without end. The outermost file has depth
// 0, so nested ones build at depths 1 to 16 and a further level is an error.
constexpr int kMaxNesting = 16;

// Walks the base types recursively, so a derived component satisfies a reference to its base. A
// null on either side matches nothing.
bool IsA(const TypeInfo* type, const TypeInfo* wanted) {
    if (!type || !wanted) return false;
    if (type == wanted) return true;
    for (const TypeInfo* b : type->bases)
        if (IsA(b, wanted)) return true;
    return false;
}

// --- load context --------------------------------------------------------------------------------------------

class FileContext final : public LoadContext {
public:
    FileContext(World& world, std::string file, int depth) : world_(world), file_(std::move(file)), depth_(depth) {}

    // Copies the current pointer_ along with the reference: by the time ResolveRefs runs, pointer_
    // has moved on, and an error there must still name this field.
    void DeferRef(const json& ref, std::type_index wanted, std::function<void(Object*)> assign) override {
        refs_.push_back({ref, wanted, std::move(assign), pointer_});
    }

    std::shared_ptr<Asset> LoadAsset(const json& ref, std::type_index wanted) override {
        // An explicit null means "no asset" and is not an error.
        if (ref.is_null()) return nullptr;
        // The order matters: operator[] on a const json requires the key to exist, so contains has
        // to come first.
        if (!ref.is_object() || !ref.contains("asset") || !ref["asset"].is_string()) {
            FieldError(ref, "an asset reference {\"asset\": \"path\"}");
            return nullptr;
        }
        AssetDatabase* db = world_.Service<AssetDatabase>();
        const std::string path = ref["asset"].get<std::string>();
        std::shared_ptr<Asset> asset = db ? db->Load(path, wanted) : nullptr;
        // Load is silent about a missing file, so this line is the one that reports it, at the
        // field that asked. For a broken file it follows the loader's own error and tells who
        // needed it.
        if (!asset) Error(pointer_, "no resource '" + path + "' of the expected kind");
        return asset;
    }

    // Reports at pointer_, so whoever calls a reader must set pointer_ to the value first.
    void FieldError(const json& value, const std::string& what) override {
        Error(pointer_, "expected " + what + ", found " + value.dump());
    }

    // Marks the whole context failed, which makes the entry point discard the result. An empty
    // pointer means the document itself and prints as "/". Without an AssetDatabase service the
    // line goes straight to the world's log and is not counted.
    void Error(const std::string& pointer, const std::string& message) {
        failed_ = true;
        const std::string line = file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + message;
        if (AssetDatabase* db = world_.Service<AssetDatabase>()) db->ReportError(file_, pointer.empty() ? "/" : pointer, message);
        else world_.log().Error(line);
    }

    // Resolves every deferred reference against `roots` (a prefab: its one root, named by ""; a scene: every
    // root, named by its own name).
    void ResolveRefs(const std::vector<GameObject*>& roots, bool prefab) {
        for (auto& r : refs_) {
            // get throws on anything but a text, so DeferRef must be given an object whose "ref"
            // is a string.
            const std::string path = r.ref["ref"].get<std::string>();
            GameObject* go = nullptr;
            if (prefab) {
                if (!roots.empty()) {
                    if (path.empty()) go = roots.front();
                    else if (Transform* t = roots.front()->transform()->Find(path)) go = t->gameObject();
                }
            } else {
                // "UI/Panel/Button" looks for a root named "UI" and then for "Panel/Button" below
                // it; a path without a slash names the root itself.
                const size_t slash = path.find('/');
                const std::string head = path.substr(0, slash);
                for (GameObject* root : roots) {
                    if (root->name() != head) continue;
                    if (slash == std::string::npos) go = root;
                    else if (Transform* t = root->transform()->Find(path.substr(slash + 1))) go = t->gameObject();
                    // Roots may share a name: the search goes on until one of them also has the
                    // rest of the path.
                    if (go) break;
                }
            }
            // Goes on after a miss, so that the other unresolved references are reported too.
            if (!go) {
                Error(r.pointer, "no object at '" + path + "'");
                continue;
            }
            Object* target = Pick(*go, r);
            if (!target) continue;
            r.assign(target);
        }
        refs_.clear();
    }

    World& world() { return world_; }
    const std::string& file() const { return file_; }
    int depth() const { return depth_; }
    bool failed() const { return failed_; }
    // Fails the context without a line, for faults that a nested context has already logged.
    void SetFailed() { failed_ = true; }
    // JSON pointer of the value being read. ApplyTransform and ApplyFields set it before each
    // read; FieldError, LoadAsset and DeferRef use it as the place of the fault.
    std::string pointer_;

private:
    struct PendingRef {
        json ref;
        std::type_index wanted;
        std::function<void(Object*)> assign;
        std::string pointer;
    };

    // Chooses what a reference to `go` yields. A "component" name in the JSON decides if present;
    // otherwise the type the field wants does. Among several matches the first in component order
    // is taken, derived types included.
    Object* Pick(GameObject& go, const PendingRef& r) {
        const TypeRegistry& reg = world_.registry();
        if (r.ref.contains("component")) {
            const json& c = r.ref["component"];
            const TypeInfo* type = c.is_string() ? reg.Find(c.get<std::string>()) : nullptr;
            if (!type) {
                Error(r.pointer, "unknown component type " + c.dump());
                return nullptr;
            }
            for (const auto& comp : go.components())
                if (IsA(comp->Type(), type)) return comp.get();
            Error(r.pointer, "object '" + go.name() + "' has no " + type->name);
            return nullptr;
        }
        // A field that wants a plain Object gets the game object, not one of its components.
        if (r.wanted == typeid(GameObject) || r.wanted == typeid(Object)) return &go;
        if (r.wanted == typeid(Transform)) return go.transform();
        const TypeInfo* wanted = reg.Find(r.wanted);
        for (const auto& comp : go.components()) {
            if (comp.get() == go.transform()) continue;
            // `wanted` is null for a type the registry does not know; then the first component
            // other than the Transform is accepted. Without the skip above, the Transform could be
            // picked instead.
            if (!wanted || IsA(comp->Type(), wanted)) return comp.get();
        }
        Error(r.pointer, "object '" + go.name() + "' has no component of the expected kind");
        return nullptr;
    }

    World& world_;
    std::string file_;
    int depth_;
    bool failed_ = false;
    std::vector<PendingRef> refs_;
};

// --- object builder ------------------------------------------------------------------------------------------

void ApplyTransform(const json& t, Transform& tr, FileContext& ctx, const std::string& ptr) {
    if (!t.is_object()) {
        ctx.Error(ptr, "expected an object with position, rotation, scale");
        return;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
        ctx.pointer_ = ptr + "/" + JsonPointerToken(it.key());
        Vec3 v{0};
        if (it.key() == "position") {
            ReadValue(it.value(), v, ctx);
            tr.SetLocalPosition(v);
        } else if (it.key() == "rotation") {
            ReadValue(it.value(), v, ctx);
            tr.SetLocalEulerAngles(v);
        } else if (it.key() == "scale") {
            // Scale starts from 1, so that whatever ReadValue leaves untouched does not turn into
            // 0.
            v = Vec3(1);
            ReadValue(it.value(), v, ctx);
            tr.SetLocalScale(v);
        } else {
            ctx.Error(ctx.pointer_, "unknown transform field");
        }
    }
}

// Writes the listed fields and leaves the others as they are, which lets overrides use it too.
// `skipType` is set for entries of a "components" array, which hold their own "type"; in overrides
// the type is the key, so a "type" inside is looked up like a field. The json object iterates in
// key order, not file order, so no field may rely on being read after one written above it.
void ApplyFields(Component& comp, const json& fields, FileContext& ctx, const std::string& ptr, bool skipType) {
    const TypeInfo* type = comp.Type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& key = it.key();
        if (skipType && key == "type") continue;
        ctx.pointer_ = ptr + "/" + JsonPointerToken(key);
        // Belongs to the Component base, so it is handled before the lookup in the type's fields
        // and works for a component without type information.
        if (key == "enabled") {
            bool on = true;
            ReadValue(it.value(), on, ctx);
            comp.SetEnabled(on);
            continue;
        }
        const FieldInfo* field = type ? type->FindField(key) : nullptr;
        if (!field) {
            ctx.Error(ctx.pointer_, "unknown field '" + key + "' of " + (type ? type->name : std::string("component")));
            continue;
        }
        field->read(comp, it.value(), ctx);
    }
}

// Serves new objects, nested templates and overrides alike, so absent keys must change nothing.
// The result says whether the context has failed so far, which includes errors from before this
// call.
bool ApplyObjectHeader(const json& node, GameObject& go, FileContext& ctx, const std::string& ptr) {
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string()) ctx.Error(ptr + "/name", "expected a text");
        else go.SetName(it->get<std::string>());
    }
    if (auto it = node.find("tag"); it != node.end()) {
        if (!it->is_string()) ctx.Error(ptr + "/tag", "expected a text");
        else go.SetTag(it->get<std::string>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = 0;
        if (!JsonToInt(*it, layer)) ctx.Error(ptr + "/layer", "expected an integer");
        else go.SetLayer(layer);
    }
    if (auto it = node.find("transform"); it != node.end()) ApplyTransform(*it, *go.transform(), ctx, ptr + "/transform");
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean()) ctx.Error(ptr + "/active", "expected a boolean");
        else go.SetActive(it->get<bool>());
    }
    return !ctx.failed();
}

// Declared ahead because children and nested templates recurse back into it.
GameObject* BuildNode(const json& node, Transform* parent, FileContext& ctx, const std::string& ptr);

// Adds to what the object already has: on a nested template, the outer file's components and
// children join those of the template. A broken entry is reported and skipped, and the rest is
// still built.
void BuildComponentsAndChildren(const json& node, GameObject& go, FileContext& ctx, const std::string& ptr) {
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(ptr + "/components", "expected an array");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& c = (*it)[i];
                const std::string cptr = ptr + "/components/" + std::to_string(i);
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Error(cptr, "expected an object with a \"type\"");
                    continue;
                }
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = ctx.world().registry().Find(typeName);
                // "Transform" is refused because the object already has one, which the "transform"
                // key sets. A type without a create function cannot be added from a file.
                if (!type || !type->create || typeName == "Transform") {
                    ctx.Error(cptr + "/type", "unknown component type '" + typeName + "'");
                    continue;
                }
                Component* comp = go.AddComponent(*type);
                ApplyFields(*comp, c, ctx, cptr, true);
            }
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(ptr + "/children", "expected an array");
        } else {
            for (size_t i = 0; i < it->size(); ++i)
                BuildNode((*it)[i], go.transform(), ctx, ptr + "/children/" + std::to_string(i));
        }
    }
}

// Keys are paths below the template's root, such as "Arm/Hand", and the empty key is the root
// itself. Each value takes the header keys of an object plus "components", here an object keyed by
// type name rather than an array.
void ApplyOverrides(const json& overrides, GameObject& root, FileContext& ctx, const std::string& ptr) {
    if (!overrides.is_object()) {
        ctx.Error(ptr, "expected an object of path: changes");
        return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string optr = ptr + "/" + JsonPointerToken(it.key());
        GameObject* target = &root;
        if (!it.key().empty()) {
            Transform* t = root.transform()->Find(it.key());
            target = t ? t->gameObject() : nullptr;
        }
        if (!target) {
            ctx.Error(optr, "no object at '" + it.key() + "' in the template");
            continue;
        }
        const json& change = it.value();
        if (!change.is_object()) {
            ctx.Error(optr, "expected an object");
            continue;
        }
        ApplyObjectHeader(change, *target, ctx, optr);
        if (auto comps = change.find("components"); comps != change.end()) {
            if (!comps->is_object()) {
                ctx.Error(optr + "/components", "expected an object of type: fields");
                continue;
            }
            for (auto c = comps->begin(); c != comps->end(); ++c) {
                Component* comp = nullptr;
                for (const auto& candidate : target->components())
                    if (candidate->Type() && candidate->Type()->name == c.key()) comp = candidate.get();
                if (!comp) {
                    ctx.Error(optr + "/components/" + c.key(), "object has no " + c.key());
                    continue;
                }
                if (!c.value().is_object()) {
                    ctx.Error(optr + "/components/" + c.key(), "expected an object of fields");
                    continue;
                }
                ApplyFields(*comp, c.value(), ctx, optr + "/components/" + c.key(), false);
            }
        }
    }
}

// Builds the template first and then applies the outer node in layers: header, additional
// components and children, overrides. Later layers win, and overrides can also reach children that
// this node has just added.
GameObject* BuildNested(const json& node, Transform* parent, FileContext& ctx, const std::string& ptr) {
    const json& ref = node["prefab"];
    if (!ref.is_string()) {
        ctx.Error(ptr + "/prefab", "expected a template path");
        return nullptr;
    }
    // Checked before loading, so a cycle ends here, and each enclosing level is then marked failed
    // in turn.
    if (ctx.depth() >= kMaxNesting) {
        ctx.Error(ptr + "/prefab", "templates nested too deep (a template that contains itself?)");
        return nullptr;
    }
    AssetDatabase* db = ctx.world().Service<AssetDatabase>();
    auto prefab = db ? db->Load<Prefab>(ref.get<std::string>()) : nullptr;
    if (!prefab) {
        ctx.Error(ptr + "/prefab", "no template '" + ref.get<std::string>() + "'");
        return nullptr;
    }
    // A context of its own makes errors name the template's file, with pointers counted from that
    // file's root.
    FileContext inner(ctx.world(), prefab->sourceFile, ctx.depth() + 1);
    GameObject* go = BuildNode(prefab->root(), parent, inner, "");
    // Resolved against the template's own root before the outer file changes anything, so an
    // override that renames an object cannot break a path written inside the template.
    if (go) inner.ResolveRefs({go}, true);
    // The inner errors are already logged; only the flag has to travel outwards, so that the
    // outermost object is discarded too.
    if (inner.failed()) ctx.SetFailed();
    if (!go) return nullptr;
    ApplyObjectHeader(node, *go, ctx, ptr);
    BuildComponentsAndChildren(node, *go, ctx, ptr);
    if (auto it = node.find("overrides"); it != node.end()) ApplyOverrides(*it, *go, ctx, ptr + "/overrides");
    return go;
}

// Returns null only together with a failed context, so callers may drop a null without reporting
// it. An object with errors inside is still returned, for the entry point to destroy.
GameObject* BuildNode(const json& node, Transform* parent, FileContext& ctx, const std::string& ptr) {
    if (!node.is_object()) {
        ctx.Error(ptr, "expected an object");
        return nullptr;
    }
    // Must come before the key check below, which does not know "prefab". "overrides" is not in
    // that list either, so it is an error on a node without a template.
    if (node.contains("prefab")) return BuildNested(node, parent, ctx, ptr);
    for (auto it = node.begin(); it != node.end(); ++it) {
        static const char* known[] = {"name", "tag", "layer", "active", "transform", "components", "children"};
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
            ctx.Error(ptr + "/" + JsonPointerToken(it.key()), "unknown object field");
    }
    // The name is a default that the header replaces when the node has a "name".
    GameObject* go = ctx.world().CreateGameObject("GameObject", parent);
    ApplyObjectHeader(node, *go, ctx, ptr);
    BuildComponentsAndChildren(node, *go, ctx, ptr);
    return go;
}

} // namespace

// --- entry points --------------------------------------------------------------------------------------------

GameObject* Instantiate(World& world, const Prefab& prefab, const InstantiateOptions& options) {
    // The batch spans building, resolving references, the pose and a failed build's removal. Each
    // path from here on has to reach EndCreateBatch.
    world.BeginCreateBatch();
    // A template that was not read from a file has no sourceFile, so its errors use the asset
    // path.
    FileContext ctx(world, prefab.sourceFile.empty() ? prefab.path() : prefab.sourceFile, 0);
    GameObject* go = BuildNode(prefab.root(), options.parent, ctx, "");
    if (go) {
        ctx.ResolveRefs({go}, true);
        // Applied last, so that the caller's pose replaces the position and rotation written in
        // the template; the scale is kept.
        if (options.hasPose) {
            go->transform()->SetPosition(options.position);
            go->transform()->SetRotation(options.rotation);
        }
    }
    // The caller gets either a complete object or null, even when only a reference or one field
    // was wrong.
    if (ctx.failed() && go) {
        world.DestroyImmediate(go);
        go = nullptr;
    }
    world.EndCreateBatch();
    return go;
}

// The current scene is unloaded before the new one is checked, so a false result does not bring
// the old one back.
bool LoadScene(World& world, const SceneAsset& scene) {
    world.UnloadScene();
    const json& root = scene.root();
    FileContext ctx(world, scene.sourceFile.empty() ? scene.path() : scene.sourceFile, 0);
    // Returns before the batch is opened, so this path needs no EndCreateBatch.
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        ctx.Error("/objects", "expected an array of objects");
        return false;
    }
    world.BeginCreateBatch();
    std::vector<GameObject*> roots;
    const json& objects = root["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (GameObject* go = BuildNode(objects[i], nullptr, ctx, "/objects/" + std::to_string(i))) roots.push_back(go);
    // Waits for the last root, because an object may refer to one in a root listed after its own.
    ctx.ResolveRefs(roots, false);
    if (ctx.failed()) {
        for (GameObject* go : roots) world.DestroyImmediate(go);
        world.EndCreateBatch();
        return false;
    }
    world.EndCreateBatch();
    return true;
}

// --- loaders -------------------------------------------------------------------------------------------------

namespace {
// Reports the fault itself, so the loaders only have to return null.
bool ParseJsonFile(const AssetFile& file, AssetDatabase& db, json& out) {
    JsonTextError error;
    if (ReadJsonText(file.bytes, out, error)) return true;
    db.ReportError(file.fullPath, error.pointer.empty() ? "/" : error.pointer, error.message);
    return false;
}
} // namespace

// The typeids registered here are the ones Load<T> looks up, so Load<Prefab>("Door") finds
// "Door.prefab".
void RegisterPrefabLoaders(AssetDatabase& db) {
    db.RegisterLoader(typeid(Prefab), ".prefab", [](const AssetFile& file, AssetDatabase& d) -> std::shared_ptr<Asset> {
        json j;
        if (!ParseJsonFile(file, d, j)) return nullptr;
        // Checked at load time, so a wrong template is never cached; a scene's shape is checked by
        // LoadScene instead.
        if (!j.is_object()) {
            d.ReportError(file.fullPath, "/", "a template must be a JSON object");
            return nullptr;
        }
        auto p = std::make_shared<Prefab>();
        p->SetRoot(j);
        p->sourceFile = file.fullPath;
        return p;
    });
    db.RegisterLoader(typeid(SceneAsset), ".scene", [](const AssetFile& file, AssetDatabase& d) -> std::shared_ptr<Asset> {
        json j;
        if (!ParseJsonFile(file, d, j)) return nullptr;
        auto s = std::make_shared<SceneAsset>();
        s->SetRoot(j);
        s->sourceFile = file.fullPath;
        return s;
    });
}

} // namespace engine
