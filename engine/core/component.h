#pragma once
// Components: the lifecycle every component receives, and Behaviour, the scripted component with routines,
// delayed calls by name and physics callbacks. Lifecycle order and timing follow the engine's semantics page:
// Awake and OnEnable inside the creating call, Start before the first Update, ranks order classes.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Collision;

// The per-frame callbacks a class overrides. The world lists a component only for the callbacks its class
// has, so a component with no Update is never visited for Update.
enum ComponentTicks : uint8_t {
    kTicksFixedUpdate = 1,
    kTicksUpdate = 2,
    kTicksLateUpdate = 4,
};

class Component : public Object {
public:
    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    World& world() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    // Runs OnEnable / OnDisable when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The registered type, or null for an unregistered class.
    const TypeInfo* Type() const { return type_; }
    // Execution rank of the class (lower first).
    int Rank() const { return rank_; }
    bool HasStarted() const { return started_; }

    // Lifecycle, called by the world.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Component lookups on this component's object (see GameObject).
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint8_t ticks_ = 0;      // ComponentTicks of the class
    int rank_ = 0;
    uint64_t seq_ = 0;       // creation order, breaks rank ties
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableSent_ = false; // OnEnable delivered and not yet matched by OnDisable
    bool listed_ = false;     // in the world's tick lists (or waiting to be)
    bool startQueued_ = false; // in the world's queue of components to start
};

// Scripted component: routines, delayed calls by name and the contact callbacks of the physics module.
class Behaviour : public Component {
public:
    // Runs the routine at once up to its first wait; it then belongs to this component and stops when the
    // object is deactivated or destroyed. On an inactive object nothing starts (a warning is logged).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls the registered method `method` of this component after `delay` seconds of game time (< 0 counts as
    // 0). Not stopped by disabling or deactivating; only by destroying the component or a cancel.
    void Invoke(const std::string& method, float delay);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Contact callbacks, sent by the physics module to every behaviour on the objects concerned.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

// The ComponentTicks of class T, read from its declarations: a callback named through T that is still
// Component's own is not overridden.
template <class T> constexpr uint8_t ComponentTicksOf() {
    using Callback = void (Component::*)();
    uint8_t ticks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Callback>) ticks |= kTicksFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), Callback>) ticks |= kTicksUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Callback>) ticks |= kTicksLateUpdate;
    return ticks;
}

} // namespace engine

#include "engine/core/game_object.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
} // namespace engine
