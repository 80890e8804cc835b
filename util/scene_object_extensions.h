#pragma once
// Scene-object helpers: child objects made in code, children found by name, component lookups that log when
// they find nothing, layers, materials and UI fades set over a whole subtree.
//
// The lookups with `doAssert` (and the three *Assert component lookups, which always assert) write one error
// line to the world's log when nothing is found: "<name of that> do not have object <searched name>" (for the
// component lookups, the full C++ name of T). The result is returned either way. A null `that` finds nothing
// and logs nothing.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {
class Material;
class World;
} // namespace engine

namespace Pellara {

struct PlSceneObjectExtensions {
    // A new object named `n`, made at the world origin and then put last under `that` keeping its world
    // position (so its local position undoes the parent's placement).
    static engine::GameObject* AddSceneObject(engine::GameObject* that, const std::string& n);
    // As above, named after T when `n` is empty (see ShortTypeName), with a T added; returns the T.
    template <class T> static T* AddSceneObject(engine::GameObject* that, const std::string& n = "") {
        if (!that) return nullptr;
        engine::GameObject* go = AddSceneObject(that, n.empty() ? ShortTypeName(that->world(), typeid(T)) : n);
        return go->AddComponent<T>();
    }

    // A new UI object named `n` with a RectTransform, put last under `that` (keeping its world position), then
    // at local position zero and local scale one, with a rectangle size (sizeDelta) of `x` by `y` canvas units.
    static engine::GameObject* AddSceneObjectRT(engine::GameObject* that, const std::string& n, float x = 100,
                                                float y = 100);
    // As above, named after T when `n` is empty, with a T added; returns the T.
    template <class T>
    static T* AddSceneObjectRT(engine::GameObject* that, const std::string& n = "", float x = 100, float y = 100) {
        if (!that) return nullptr;
        engine::GameObject* go = AddSceneObjectRT(that, n.empty() ? ShortTypeName(that->world(), typeid(T)) : n, x, y);
        return go->AddComponent<T>();
    }

    // The first direct child, in child order, named exactly `n`.
    static engine::GameObject* GetChildObjectByName(engine::GameObject* that, const std::string& n,
                                                    bool doAssert = true);
    // The first direct child whose name starts with `n`.
    static engine::GameObject* GetChildObjectByNameStart(engine::GameObject* that, const std::string& n,
                                                         bool doAssert = true);
    // The first descendant named `n` in depth-first pre-order (a child's whole subtree before its next sibling).
    static engine::GameObject* GetChildObjectByNameRec(engine::GameObject* that, const std::string& n,
                                                       bool doAssert = true);
    // Every descendant named `n`, depth-first; the subtree of a match is not searched further.
    static std::vector<engine::GameObject*> GetChildObjectsByNameRec(engine::GameObject* that, const std::string& n,
                                                                     bool doAssert = true);

    template <class T> static T* GetComponentAssert(engine::GameObject* that) {
        T* found = that ? that->GetComponent<T>() : nullptr;
        AssertObject(that, found != nullptr, FullTypeName(typeid(T)));
        return found;
    }
    // On `that` or its descendants (inactive ones too with `includeInactive`), depth-first, self first.
    template <class T> static T* GetComponentInChildrenAssert(engine::GameObject* that, bool includeInactive = false) {
        T* found = that ? that->GetComponentInChildren<T>(includeInactive) : nullptr;
        AssertObject(that, found != nullptr, FullTypeName(typeid(T)));
        return found;
    }
    // On `that` or its ancestors, nearest first.
    template <class T> static T* GetComponentInParentAssert(engine::GameObject* that) {
        T* found = that ? that->GetComponentInParent<T>() : nullptr;
        AssertObject(that, found != nullptr, FullTypeName(typeid(T)));
        return found;
    }

    // Sets the layer of `that` and of every descendant, inactive ones included.
    static void SetLayerRec(engine::GameObject* that, int layer);

    // Puts `mat` in every material slot of every renderer on `that`, then of every renderer on `that` and its
    // active descendants (PlRendererExtensions::ChangeAllMaterial).
    static void ChangeAllMaterial(engine::GameObject* that, const std::shared_ptr<engine::Material>& mat);
    // For the Image and the Text on `that` and on each active descendant: kills the element's tweens, then
    // tweens its colour alpha to `fade` over `time` seconds of game time. Does nothing without a TweenSystem.
    static void FadeAll(engine::GameObject* that, float fade, float time);

    // The name a new object gets after its type: the registered type name, else the unqualified class name.
    static std::string ShortTypeName(engine::World& world, std::type_index type);
    // The demangled, namespace-qualified C++ name of `type` ("Pellara::Lever").
    static std::string FullTypeName(std::type_index type);
    // The shared check of the lookups: logs the error line when nothing was `found`.
    static void AssertObject(engine::GameObject* that, bool found, const std::string& name);
};

} // namespace Pellara
