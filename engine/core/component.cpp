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
    owner_->world().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { world().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { world().StopRoutines(*this); }

void Behaviour::Invoke(const std::string& method, float delay) { world().ScheduleInvoke(*this, method, delay); }
void Behaviour::CancelInvoke(const std::string& method) { world().CancelInvoke(*this, &method); }
void Behaviour::CancelInvoke() { world().CancelInvoke(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return world().IsInvoking(*this, method); }

} // namespace engine
