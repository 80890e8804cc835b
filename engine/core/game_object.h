#pragma once
// GameObject: a named, tagged node of the scene tree holding components. Component search is depth-first
// pre-order, self first; inactive descendants are searched only on request.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;
class World;
struct TypeInfo;
template <class T> constexpr uint8_t ComponentTicksOf(); // component.h

class GameObject final : public Object {
public:
    World& world() const { return *world_; }
    Transform* transform() const { return transform_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable / OnDisable (and first-time Awake) on every component whose hierarchy state changes;
    // deactivating stops the routines of every object that goes inactive.
    void SetActive(bool active);
    // Survives scene loads (a root object only; a child's root is marked instead).
    bool persistent() const { return persistent_; }

    template <class T> T* AddComponent();
    // Adds a component of a registered class; null for an abstract class.
    Component* AddComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Non-template searches (the templates below narrow them with dynamic_cast).
    Component* FindComponent(const std::function<bool(Component*)>& match) const;
    Component* FindComponentInChildren(const std::function<bool(Component*)>& match, bool includeInactive) const;
    void FindComponentsInChildren(const std::function<bool(Component*)>& match, bool includeInactive,
                                  std::vector<Component*>& out) const;
    Component* FindComponentInParent(const std::function<bool(Component*)>& match) const;

    template <class T> T* GetComponent() const {
        return static_cast<T*>(FindComponent([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        return dynamic_cast<T*>(FindComponentInChildren([](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
                                                        includeInactive));
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Component*> found;
        FindComponentsInChildren([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, includeInactive, found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        return dynamic_cast<T*>(FindComponentInParent([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
    }

private:
    friend class World;
    GameObject(World& world, std::string name);
    Component* Attach(std::unique_ptr<Component> component, std::type_index type, uint8_t ticks);

    World* world_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroying_ = false;
    size_t slot_ = 0; // index in the world's object table
};

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::unique_ptr<Component>(new T()), typeid(T), ComponentTicksOf<T>()));
}

} // namespace engine
