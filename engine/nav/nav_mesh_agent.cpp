/*
 * The agent's side of navigation: it records what the caller wants and reads results back from the
 * crowd through its slot. A new destination or velocity is only stored here;
 * NavigationSystem::Update hands it to the crowd in the Navigation phase. A slot of -1 means
 * off-mesh, and the queries then fall back to values that need no crowd.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_internal.h"

namespace engine {

NavigationSystem* NavMeshAgent::System() const { return world().Service<NavigationSystem>(); }

void NavMeshAgent::OnEnable() {
    if (NavigationSystem* s = System()) s->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* s = System()) s->RemoveAgent(*this);
    // Reset after RemoveAgent, which needs the slot to free the crowd entry; it also covers the
    // case of no system.
    slot_ = -1;
    velocityOverride_ = false;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    NavigationSystem* s = System();
    if (!s || slot_ < 0) return false;
    dtPolyRef poly = 0;
    Vec3 point;
    // The lookup writes to locals, so a failed call leaves the earlier destination in force.
    if (!FindDestinationPoint(s->impl(), s->settings(), target, &poly, &point)) return false;
    destination_ = point;
    destinationPoly_ = poly;
    hasDestination_ = true;
    destinationDirty_ = true;
    return true;
}

Vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : transform()->position(); }

bool NavMeshAgent::hasPath() const {
    NavigationSystem* s = System();
    // While the destination is dirty, the crowd's target state still describes the previous one,
    // so it is not consulted.
    if (!s || slot_ < 0 || !hasDestination_ || destinationDirty_) return false;
    return s->impl().crowd->getAgent(slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPending() const {
    NavigationSystem* s = System();
    if (!s || slot_ < 0 || !hasDestination_) return false;
    if (destinationDirty_) return true;
    const unsigned char state = s->impl().crowd->getAgent(slot_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavMeshAgent::ResetPath() {
    // Cleared even off-mesh, because Bind marks the destination for sending again whenever
    // hasDestination_ is set.
    hasDestination_ = false;
    destinationDirty_ = false;
    NavigationSystem* s = System();
    if (s && slot_ >= 0) s->impl().crowd->resetMoveTarget(slot_);
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    NavigationSystem* s = System();
    if (!s || slot_ < 0 || pathPending())
        return glm::distance(transform()->position() - Vec3(0, baseOffset, 0), destination_);
    return CorridorLength(s->impl(), slot_);
}

Vec3 NavMeshAgent::velocity() const {
    NavigationSystem* s = System();
    if (!s || slot_ < 0) return Vec3(0);
    if (velocityOverride_) return overrideVelocity_;
    return FromDetour(s->impl().crowd->getAgent(slot_)->vel);
}

void NavMeshAgent::SetVelocity(const Vec3& v) {
    if (slot_ < 0) return;
    velocityOverride_ = true;
    overrideVelocity_ = v;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavigationSystem* s = System();
    // Tests for enabled rather than bound, so an off-mesh agent can be warped back on while a
    // disabled one stays out of the crowd.
    if (!s || !isActiveAndEnabled()) return false;
    return s->Bind(*this, position);
}

void RegisterNavTypes(TypeRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("isStopped", &NavMeshAgent::isStopped);
}

} // namespace engine
