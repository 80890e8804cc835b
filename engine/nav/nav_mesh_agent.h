#pragma once
// NavMeshAgent: a crowd agent that walks its object over the navmesh of the World's NavigationSystem.
//
// Binding: an enabled agent on an active object joins the crowd at the mesh point nearest its object's position
// (within the settings' bind search box); when there is no mesh there, or no mesh at all, it stays off-mesh
// (isOnNavMesh() false, nothing moves) until it is enabled again, warped, or a new navmesh is built. Disabling
// it (or deactivating its object) takes it out of the crowd; its object stays where it is.
//
// Each Navigation phase the crowd steers the agent along its path and the agent writes its object's world
// position (mesh surface + baseOffset up) and turns the object's yaw towards the horizontal movement at
// angularSpeed. Moving the object by other means re-binds the agent where the object now is.
// Field changes (speed, acceleration, radius, height, avoidance) take effect at the next update.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class NavigationSystem;
class TypeRegistry;

class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;            // top speed, units per second (>= 0; 0 holds the agent where it is)
    float acceleration = 8.0f;     // units per second squared (>= 0)
    float angularSpeed = 120.0f;   // yaw turn rate, degrees per second (>= 0)
    float radius = 0.5f;           // avoidance radius, units (> 0; capped at the crowd's maxAgentRadius)
    float height = 2.0f;           // units (> 0)
    float stoppingDistance = 0.0f; // the agent brakes once the path left is at most this long, units
    float baseOffset = 0.0f;       // height of the object's position above the mesh surface, units
    // Avoidance of other agents: 0 none (they pass through each other), 1 low ... 4 high quality. 2 keeps a
    // 40-agent chase near 0.2 ms a frame; each step up costs about a fifth more.
    int obstacleAvoidanceType = 2;
    bool isStopped = false;        // true: brakes to a halt and keeps its path; false: follows it again

    // Asks for a path to the mesh point nearest `target` (within the destination search box). The path may
    // take a few frames to arrive; the agent keeps moving meanwhile. False, with nothing changed, when the
    // agent is off-mesh or no mesh lies near `target`.
    bool SetDestination(const Vec3& target);
    // The mesh point of the last accepted destination (the object's position when there is none).
    Vec3 destination() const;
    bool hasPath() const;
    // True while a path is being computed.
    bool pathPending() const;
    // Drops the destination; the agent brakes to a halt.
    void ResetPath();
    // Length of the path still to walk, units: 0 without a destination; the straight distance while the path is
    // pending.
    float remainingDistance() const;

    // The crowd's current velocity, units per second (zero off-mesh); after SetVelocity, the velocity set, until
    // the update that uses it (so several changes within one frame add up).
    Vec3 velocity() const;
    // Overrides the steering for the next update only: the agent moves by this velocity (held on the mesh) and,
    // when no new override comes, steers on from it within its acceleration. Ignored off-mesh.
    void SetVelocity(const Vec3& velocity);

    bool isOnNavMesh() const { return slot_ >= 0; }
    // Moves the agent to the mesh point nearest `position` at once, keeping its destination. False (and the
    // agent off-mesh) when no mesh is near.
    bool Warp(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavigationSystem* System() const;

    int slot_ = -1;                 // index in the crowd; -1 off-mesh
    bool hasDestination_ = false;
    bool destinationDirty_ = false; // to be handed to the crowd at the next update
    Vec3 destination_{0};
    uint64_t destinationPoly_ = 0;  // mesh polygon of destination_; 0: to be looked up again
    bool velocityOverride_ = false;
    Vec3 overrideVelocity_{0};
    Vec3 lastWrittenPosition_{0};   // the object's position as the agent last set it
    double lastFullPlan_ = -1e9;    // game time of the last full path request
};

// Registers NavMeshAgent with its serialized fields.
void RegisterNavTypes(TypeRegistry& registry);

} // namespace engine
