#pragma once
// Internals of the navigation module shared by its .cpp files: the Detour objects behind NavigationSystem and
// the Recast build of one tile.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"

namespace engine {

// Triangle soup in world space; floor triangles may be walkable, obstacle triangles never are.
struct NavGeometry {
    std::vector<float> vertices; // x, y, z per vertex
    std::vector<int> triangles;  // three vertex indices per triangle
    std::vector<bool> isFloor;   // one per triangle
    int floorTriangles = 0;

    bool operator==(const NavGeometry&) const = default;
};

// A built tile kept for the next build of the same geometry (a map copied again for the next level or a
// retry): the build is a pure function of the geometry and the system's settings.
struct CachedNavTile {
    NavGeometry geometry;
    std::vector<unsigned char> data;
    NavMeshStats stats;
};

// Runs the Recast pipeline over `geometry` and packs the result as Detour tile data (dtAlloc'ed, owned by the
// caller). False with `error` set when a stage fails or nothing walkable remains.
bool BuildNavTile(const NavSettings& settings, const NavGeometry& geometry, unsigned char** data, int* dataSize,
                  NavMeshStats& stats, std::string& error);

inline void ToDetour(const Vec3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vec3 FromDetour(const float* p) { return Vec3(p[0], p[1], p[2]); }

// Crowd parameters of `agent` with the given top speed.
dtCrowdAgentParams MakeAgentParams(const NavMeshAgent& agent, const NavSettings& settings, float maxSpeed);
// Nearest mesh polygon and point to `target` within the destination search box; false when none.
bool FindDestinationPoint(const NavigationSystem::Impl& m, const NavSettings& settings, const Vec3& target,
                          dtPolyRef* poly, Vec3* point);
// Length along the agent's corridor from its position to the corridor's end.
float CorridorLength(NavigationSystem::Impl& m, int slot);

struct NavigationSystem::Impl {
    ~Impl() { Release(); }
    void Release() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
    }

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr; // queries of the system and the agents (the crowd has its own)
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<Ref<NavMeshAgent>> agents; // every enabled agent, bound or not
    std::vector<Ref<NavMeshAgent>> slots;  // crowd slot -> agent
    bool crowdFullReported = false;
    std::vector<CachedNavTile> tileCache;  // least recently used first
};

} // namespace engine
