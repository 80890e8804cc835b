/*
 * Attaches components to an object and searches them, alone or through the transform tree. Both
 * ways of adding a component end in Attach, which stores it in the list before the world is told.
 * The searches walk that list in attachment order and pass over destroyed components that still
 * sit in it.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world) { name_ = std::move(name); }

void GameObject::SetActive(bool active) {
    // Setting the current value again stops here, so the world hears of real changes only.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->OnActiveChanged(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, std::type_index type, uint8_t ticks) {
    Component* c = component.get();
    // The component is filled in and listed before the world is notified, so code run by that call
    // can already find it on this object.
    c->owner_ = this;
    c->type_ = world_->registry().Find(type);
    c->ticks_ = ticks;
    components_.push_back(std::move(component));
    // This cached pointer is where the child and parent searches start.
    if (auto* t = dynamic_cast<Transform*>(c)) transform_ = t;
    // Awake may destroy the new component or its whole object: hand back null then.
    Ref<Component> ref(c);
    world_->OnComponentAttached(*c);
    return ref.Get();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return Attach(type.create(), type.type, type.ticks);
}

Component* GameObject::FindComponent(const std::function<bool(Component*)>& match) const {
    for (const auto& c : components_)
        if (c->IsAlive() && match(c.get())) return c.get();
    return nullptr;
}

Component* GameObject::FindComponentInChildren(const std::function<bool(Component*)>& match, bool includeInactive) const {
    if (Component* c = FindComponent(match)) return c;
    for (Transform* child : transform_->children()) {
        GameObject* go = child->gameObject();
        // An inactive child is skipped with its whole subtree, while the object the search starts
        // from is searched whatever its state.
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (Component* c = go->FindComponentInChildren(match, includeInactive)) return c;
    }
    return nullptr;
}

void GameObject::FindComponentsInChildren(const std::function<bool(Component*)>& match, bool includeInactive,
                                          std::vector<Component*>& out) const {
    // Matches are appended and out is not cleared, which lets the recursion gather everything in
    // one vector.
    for (const auto& c : components_)
        if (c->IsAlive() && match(c.get())) out.push_back(c.get());
    for (Transform* child : transform_->children()) {
        GameObject* go = child->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        go->FindComponentsInChildren(match, includeInactive, out);
    }
}

Component* GameObject::FindComponentInParent(const std::function<bool(Component*)>& match) const {
    // The walk starts at the object's own transform, so its own components win over a parent's.
    for (Transform* t = transform_; t; t = t->parent())
        if (Component* c = t->gameObject()->FindComponent(match)) return c;
    return nullptr;
}

} // namespace engine
