// The Recast pipeline for one tile: rasterize (floors first, then obstacles, so an obstacle's span wins where it
// stands on a floor), filter, erode by the agent radius, partition into regions (watershed), trace contours,
// build polygons and the detail mesh, and pack the tile for Detour.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/nav/nav_internal.h"

namespace engine {

namespace {

// Poly flag of walkable ground: the default query filter includes every agent on it.
constexpr unsigned short kWalkFlag = 1;

// Keeps the last error Recast reports, for the single error line of a failed build.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
    }
};

struct RecastData {
    ~RecastData() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
};

} // namespace

bool BuildNavTile(const NavSettings& s, const NavGeometry& geometry, unsigned char** data, int* dataSize,
                  NavMeshStats& stats, std::string& error) {
    *data = nullptr;
    *dataSize = 0;
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    if (geometry.floorTriangles == 0) {
        error = "no walkable floor (no enabled, solid box collider tagged \"Floor\")";
        return false;
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    rcCalcBounds(geometry.vertices.data(), vertexCount, cfg.bmin, cfg.bmax);
    // Room above the highest floor for the agent's clearance test.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    stats.boundsMin = Vec3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]);
    stats.boundsMax = Vec3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]);
    // Detour addresses a single tile's vertices with 16 bits; Recast's grid walk is quadratic in memory.
    constexpr long long kMaxCells = 16LL * 1024 * 1024;
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        error = "map too large for one tile at cell size " + std::to_string(s.cellSize) + " (" +
                std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)";
        return false;
    }

    BuildContext ctx;
    RecastData rc;
    auto stage = [&](bool ok, const char* what) {
        if (!ok) error = std::string(what) + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
        return ok;
    };

    rc.solid = rcAllocHeightfield();
    if (!stage(rc.solid && rcCreateHeightfield(&ctx, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                               cfg.ch),
               "out of memory for the heightfield"))
        return false;

    // Areas per triangle: floors by slope, obstacles never walkable. Floors are rasterized first (see above).
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    std::vector<int> floorTris, obstacleTris;
    for (int t = 0; t < triangleCount; ++t) {
        auto& list = geometry.isFloor[static_cast<size_t>(t)] ? floorTris : obstacleTris;
        for (int k = 0; k < 3; ++k) list.push_back(geometry.triangles[static_cast<size_t>(t * 3 + k)]);
    }
    const int floorCount = static_cast<int>(floorTris.size() / 3);
    const int obstacleCount = static_cast<int>(obstacleTris.size() / 3);
    stats.floorTriangles = floorCount;
    stats.obstacleTriangles = obstacleCount;
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), vertexCount, floorTris.data(),
                            floorCount, areas.data());
    if (!stage(rcRasterizeTriangles(&ctx, geometry.vertices.data(), vertexCount, floorTris.data(), areas.data(),
                                    floorCount, *rc.solid, cfg.walkableClimb),
               "rasterizing the floors failed"))
        return false;
    if (obstacleCount > 0) {
        std::vector<unsigned char> none(static_cast<size_t>(obstacleCount), RC_NULL_AREA);
        if (!stage(rcRasterizeTriangles(&ctx, geometry.vertices.data(), vertexCount, obstacleTris.data(),
                                        none.data(), obstacleCount, *rc.solid, cfg.walkableClimb),
                   "rasterizing the obstacles failed"))
            return false;
    }

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.solid);

    rc.compact = rcAllocCompactHeightfield();
    if (!stage(rc.compact && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid,
                                                       *rc.compact),
               "building the compact heightfield failed"))
        return false;
    rcFreeHeightField(rc.solid);
    rc.solid = nullptr;
    if (!stage(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.compact), "eroding the walkable area failed"))
        return false;
    if (!stage(rcBuildDistanceField(&ctx, *rc.compact), "building the distance field failed")) return false;
    if (!stage(rcBuildRegions(&ctx, *rc.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea),
               "building the regions failed"))
        return false;

    rc.contours = rcAllocContourSet();
    if (!stage(rc.contours && rcBuildContours(&ctx, *rc.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                              *rc.contours),
               "tracing the contours failed"))
        return false;
    if (rc.contours->nconts == 0) {
        error = "nothing walkable remains (floors too small or too steep for the agent, or covered)";
        return false;
    }
    rc.polys = rcAllocPolyMesh();
    if (!stage(rc.polys && rcBuildPolyMesh(&ctx, *rc.contours, cfg.maxVertsPerPoly, *rc.polys),
               "building the polygons failed"))
        return false;
    rc.detail = rcAllocPolyMeshDetail();
    if (!stage(rc.detail && rcBuildPolyMeshDetail(&ctx, *rc.polys, *rc.compact, cfg.detailSampleDist,
                                                  cfg.detailSampleMaxError, *rc.detail),
               "building the detail mesh failed"))
        return false;
    // A flat face rasterizes as a span one cell thick, so the voxel tops lie one cell above the face (rounded
    // down to the cell grid), and the detail mesh adds one more cell. Lower the tile by one cell and the detail
    // mesh by two: floors on whole cell heights come out exact, others at most one cell height low.
    for (int i = 0; i < rc.detail->nverts; ++i) rc.detail->verts[i * 3 + 1] -= 2 * cfg.ch;
    if (rc.polys->npolys == 0) {
        error = "nothing walkable remains (floors too small or too steep for the agent, or covered)";
        return false;
    }
    if (rc.polys->nverts >= 0xffff) {
        error = "too many navmesh vertices for one tile (" + std::to_string(rc.polys->nverts) + ")";
        return false;
    }
    for (int i = 0; i < rc.polys->npolys; ++i)
        rc.polys->flags[i] = rc.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    stats.polygons = rc.polys->npolys;
    stats.vertices = rc.polys->nverts;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = rc.polys->verts;
    params.vertCount = rc.polys->nverts;
    params.polys = rc.polys->polys;
    params.polyAreas = rc.polys->areas;
    params.polyFlags = rc.polys->flags;
    params.polyCount = rc.polys->npolys;
    params.nvp = rc.polys->nvp;
    params.detailMeshes = rc.detail->meshes;
    params.detailVerts = rc.detail->verts;
    params.detailVertsCount = rc.detail->nverts;
    params.detailTris = rc.detail->tris;
    params.detailTriCount = rc.detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, rc.polys->bmin);
    rcVcopy(params.bmax, rc.polys->bmax);
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, data, dataSize)) {
        error = "packing the navmesh data failed";
        return false;
    }
    return true;
}

} // namespace engine
