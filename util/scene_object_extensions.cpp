/*
 * Creates, finds and relayers objects in the transform hierarchy and turns C++ types into readable
 * names. The searches look below the given object, not at the object itself, and go through
 * children in order. They treat a null object as having no children, and on request pass their
 * outcome to one shared routine that logs a miss and lets the caller carry on.
 */
#include "util/scene_object_extensions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/world.h"

namespace Pellara {

using engine::GameObject;
using engine::Transform;

namespace {

// Searches depth-first: a child's whole subtree comes before its next sibling, so a match deep
// under the first child wins over a direct child further on.
GameObject* FindFirstRec(const Transform& parent, const std::string& n) {
    for (Transform* child : parent.children()) {
        if (child->gameObject()->name() == n) return child->gameObject();
        if (GameObject* found = FindFirstRec(*child, n)) return found;
    }
    return nullptr;
}

// A matching object is not searched further, so a match nested inside another match is left out;
// matches in separate branches are all collected in depth-first order.
void FindAllRec(const Transform& parent, const std::string& n, std::vector<GameObject*>& out) {
    for (Transform* child : parent.children()) {
        if (child->gameObject()->name() == n)
            out.push_back(child->gameObject());
        else
            FindAllRec(*child, n, out);
    }
}

void SetLayerOf(Transform& t, int layer) {
    t.gameObject()->SetLayer(layer);
    for (Transform* child : t.children()) SetLayerOf(*child, layer);
}

} // namespace

GameObject* PlSceneObjectExtensions::AddSceneObject(GameObject* that, const std::string& n) {
    if (!that) return nullptr;
    GameObject* go = that->world().CreateGameObject(n);
    go->transform()->SetParent(that->transform(), true);
    return go;
}

GameObject* PlSceneObjectExtensions::GetChildObjectByName(GameObject* that, const std::string& n, bool doAssert) {
    GameObject* found = nullptr;
    if (that) {
        for (Transform* child : that->transform()->children()) {
            if (child->gameObject()->name() == n) {
                found = child->gameObject();
                break;
            }
        }
    }
    if (doAssert) AssertObject(that, found != nullptr, n);
    return found;
}

GameObject* PlSceneObjectExtensions::GetChildObjectByNameStart(GameObject* that, const std::string& n,
                                                               bool doAssert) {
    GameObject* found = nullptr;
    if (that) {
        for (Transform* child : that->transform()->children()) {
            if (child->gameObject()->name().starts_with(n)) {
                found = child->gameObject();
                break;
            }
        }
    }
    if (doAssert) AssertObject(that, found != nullptr, n);
    return found;
}

GameObject* PlSceneObjectExtensions::GetChildObjectByNameRec(GameObject* that, const std::string& n, bool doAssert) {
    GameObject* found = that ? FindFirstRec(*that->transform(), n) : nullptr;
    if (doAssert) AssertObject(that, found != nullptr, n);
    return found;
}

std::vector<GameObject*> PlSceneObjectExtensions::GetChildObjectsByNameRec(GameObject* that, const std::string& n,
                                                                           bool doAssert) {
    std::vector<GameObject*> found;
    if (that) FindAllRec(*that->transform(), n, found);
    if (doAssert) AssertObject(that, !found.empty(), n);
    return found;
}

// Unlike the searches, this includes `that` itself, which gets the layer before its descendants.
void PlSceneObjectExtensions::SetLayerRec(GameObject* that, int layer) {
    if (that) SetLayerOf(*that->transform(), layer);
}

std::string PlSceneObjectExtensions::FullTypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it must be released with free, not delete.
    // If demangling fails, the raw type name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string PlSceneObjectExtensions::ShortTypeName(engine::World& world, std::type_index type) {
    // A registered type answers with its registry name; the parsing below serves only types the
    // registry does not know.
    if (const engine::TypeInfo* info = world.registry().Find(type)) return info->name;
    const std::string full = FullTypeName(type);
    // The part after the last "::" outside template arguments and "(anonymous namespace)".
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        // Depth counts the open brackets, so separators inside them do not move `start`:
        // a::Box<b::C> gives Box<b::C>, not C>.
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

// A null `that` is passed over silently, since both the log and the name in the message come from
// it.
void PlSceneObjectExtensions::AssertObject(GameObject* that, bool found, const std::string& name) {
    if (found || !that) return;
    that->world().log().Error(that->name() + " do not have object " + name);
}

} // namespace Pellara
