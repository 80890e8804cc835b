/*
 * Passes a component's calls on to where the data lives: object queries go to the owning
 * GameObject, while routines and delayed calls go to the world's scheduler with the component as
 * their key. Apart from isActiveAndEnabled, these calls need the owner to be set.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"

namespace engine {

Transform* Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(const std::string& t) const { return owner_->CompareTag(t); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already changed when the world is told, and setting the same value again sends
    // nothing.
    owner_->world().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return world().scheduler().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { world().scheduler().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { world().scheduler().StopRoutines(*this); }

void Behaviour::Invoke(const std::string& method, float delay) { world().scheduler().ScheduleInvoke(*this, method, delay); }
void Behaviour::CancelInvoke(const std::string& method) { world().scheduler().CancelInvoke(*this, &method); }
// A null name cancels all of this component's delayed calls.
void Behaviour::CancelInvoke() { world().scheduler().CancelInvoke(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return world().scheduler().IsInvoking(*this, method); }

} // namespace engine
