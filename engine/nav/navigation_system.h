#pragma once
// NavigationSystem: the World's navigation service. It builds one navmesh (a single Recast tile) from the walkable
// geometry of a map and runs the crowd that moves every NavMeshAgent, once per frame in the Navigation phase,
// with the frame's game delta (nothing moves while the time scale is 0).
//
// Walkable geometry: the enabled, non-trigger BoxColliders on active objects tagged "Floor" under the map root (their
// 12 triangles in world space, rotation and lossy scale included; faces flatter than the slope limit are walkable).
// "Active" is counted from the root down: the root itself may be hidden, as a map copy is until it goes into play.
// Obstacles: every other enabled, non-trigger BoxCollider on an active object under the root that has no Rigidbody of
// its own or above it is rasterized as solid, unwalkable geometry, so it cuts the floor where it stands (with the agent
// radius kept clear around it) and leaves floor under an overhang higher than an agent.
// Sphere and capsule colliders are neither floor nor obstacle.
//
// One navmesh at a time: a new build replaces the previous one and every enabled agent binds again at its
// object's position (keeping its destination). A failed build logs one error line; agents are then off-mesh.
// The last `cachedTiles` built meshes are kept by their geometry: building the same geometry again (the same map
// copied for the next level) reuses the mesh instead of running the build.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/nav/nav_settings.h"

namespace engine {

class GameObject;
class NavMeshAgent;
class World;
struct NavGeometry;

struct NavMeshStats {
    int polygons = 0;
    int vertices = 0;
    int floorTriangles = 0;
    int obstacleTriangles = 0;
    Vec3 boundsMin{0};
    Vec3 boundsMax{0};
};

class NavigationSystem {
public:
    // Registers itself as the world's NavigationSystem service and hooks the Navigation phase; enabled agents
    // that already exist are taken in. Destroy it before the World.
    NavigationSystem(World& world, NavSettings settings = {});
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Builds the navmesh from the geometry under `mapRoot` (the whole scene when null). True on success; on
    // failure the previous mesh is gone too, one error is logged and every agent is off the mesh.
    bool BuildNavMesh(GameObject* mapRoot = nullptr);
    // Drops the navmesh; agents go off the mesh.
    void ClearNavMesh();
    bool HasNavMesh() const;
    const NavMeshStats& stats() const { return stats_; }
    const NavSettings& settings() const { return settings_; }

    // Nearest point of the navmesh within `maxDistance` (on each axis, then as a straight distance) of
    // `position`; false when there is none or no navmesh.
    bool SamplePosition(const Vec3& position, float maxDistance, Vec3* hit) const;

    // Agents currently in the crowd.
    int BoundAgentCount() const;

    // For NavMeshAgent: enabled / disabled, and (re)binding at a position (false: left off-mesh).
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    bool Bind(NavMeshAgent& agent, const Vec3& position);
    void Unbind(NavMeshAgent& agent);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    bool TakeCachedTile(const NavGeometry& geometry, unsigned char** data, int* dataSize);
    void CacheTile(NavGeometry geometry, const unsigned char* data, int dataSize);
    void Update();
    void ApplyDestination(NavMeshAgent& agent, double now);
    bool ShouldBrake(const NavMeshAgent& agent);

    World& world_;
    NavSettings settings_;
    NavMeshStats stats_;
    std::unique_ptr<Impl> impl_;
    int hook_ = 0;
};

} // namespace engine
