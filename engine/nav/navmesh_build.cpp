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

// One tile's build, stage by stage; each stage sets `error` and returns false when it fails.
class TileBuild {
public:
    TileBuild(const NavSettings& settings, const NavGeometry& geometry, NavMeshStats& stats, std::string& error)
        : s_(settings), geometry_(geometry), stats_(stats), error_(error) {}

    bool Configure();
    bool Rasterize();
    bool Partition();
    bool BuildPolygons();
    bool Pack(unsigned char** data, int* dataSize);

private:
    bool Stage(bool ok, const char* what) {
        if (!ok) error_ = std::string(what) + (ctx_.lastError.empty() ? "" : ": " + ctx_.lastError);
        return ok;
    }
    int VertexCount() const { return static_cast<int>(geometry_.vertices.size() / 3); }

    const NavSettings& s_;
    const NavGeometry& geometry_;
    NavMeshStats& stats_;
    std::string& error_;
    rcConfig cfg_{};
    BuildContext ctx_;
    RecastData rc_;
};

// Recast's settings in cells, and the grid over the geometry's bounds.
bool TileBuild::Configure() {
    rcConfig& cfg = cfg_;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s_.cellSize;
    cfg.ch = s_.cellHeight;
    cfg.walkableSlopeAngle = s_.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s_.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s_.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s_.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s_.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s_.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s_.regionMinSize * s_.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s_.regionMergeSize * s_.regionMergeSize);
    cfg.maxVertsPerPoly = s_.vertsPerPoly;
    cfg.detailSampleDist = s_.detailSampleDistance < 0.9f ? 0 : cfg.cs * s_.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s_.detailSampleMaxError;

    rcCalcBounds(geometry_.vertices.data(), VertexCount(), cfg.bmin, cfg.bmax);
    // Room above the highest floor for the agent's clearance test.
    cfg.bmax[1] += s_.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    stats_.boundsMin = Vec3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]);
    stats_.boundsMax = Vec3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]);
    // Detour addresses a single tile's vertices with 16 bits; Recast's grid walk is quadratic in memory.
    constexpr long long kMaxCells = 16LL * 1024 * 1024;
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        error_ = "map too large for one tile at cell size " + std::to_string(s_.cellSize) + " (" +
                 std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)";
        return false;
    }
    return true;
}

// Areas per triangle: floors by slope, obstacles never walkable. Floors are rasterized first (see the top).
bool TileBuild::Rasterize() {
    rc_.solid = rcAllocHeightfield();
    if (!Stage(rc_.solid && rcCreateHeightfield(&ctx_, *rc_.solid, cfg_.width, cfg_.height, cfg_.bmin, cfg_.bmax,
                                                cfg_.cs, cfg_.ch),
               "out of memory for the heightfield"))
        return false;

    const int vertexCount = VertexCount();
    const int triangleCount = static_cast<int>(geometry_.triangles.size() / 3);
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    std::vector<int> floorTris, obstacleTris;
    for (int t = 0; t < triangleCount; ++t) {
        auto& list = geometry_.isFloor[static_cast<size_t>(t)] ? floorTris : obstacleTris;
        for (int k = 0; k < 3; ++k) list.push_back(geometry_.triangles[static_cast<size_t>(t * 3 + k)]);
    }
    const int floorCount = static_cast<int>(floorTris.size() / 3);
    const int obstacleCount = static_cast<int>(obstacleTris.size() / 3);
    stats_.floorTriangles = floorCount;
    stats_.obstacleTriangles = obstacleCount;
    rcMarkWalkableTriangles(&ctx_, cfg_.walkableSlopeAngle, geometry_.vertices.data(), vertexCount, floorTris.data(),
                            floorCount, areas.data());
    if (!Stage(rcRasterizeTriangles(&ctx_, geometry_.vertices.data(), vertexCount, floorTris.data(), areas.data(),
                                    floorCount, *rc_.solid, cfg_.walkableClimb),
               "rasterizing the floors failed"))
        return false;
    if (obstacleCount > 0) {
        std::vector<unsigned char> none(static_cast<size_t>(obstacleCount), RC_NULL_AREA);
        if (!Stage(rcRasterizeTriangles(&ctx_, geometry_.vertices.data(), vertexCount, obstacleTris.data(),
                                        none.data(), obstacleCount, *rc_.solid, cfg_.walkableClimb),
                   "rasterizing the obstacles failed"))
            return false;
    }
    return true;
}

// Filters the spans, erodes the walkable area by the agent's radius and partitions it into regions.
bool TileBuild::Partition() {
    rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *rc_.solid);
    rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *rc_.solid);
    rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *rc_.solid);

    rc_.compact = rcAllocCompactHeightfield();
    if (!Stage(rc_.compact && rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *rc_.solid,
                                                        *rc_.compact),
               "building the compact heightfield failed"))
        return false;
    rcFreeHeightField(rc_.solid);
    rc_.solid = nullptr;
    if (!Stage(rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *rc_.compact), "eroding the walkable area failed"))
        return false;
    if (!Stage(rcBuildDistanceField(&ctx_, *rc_.compact), "building the distance field failed")) return false;
    return Stage(rcBuildRegions(&ctx_, *rc_.compact, 0, cfg_.minRegionArea, cfg_.mergeRegionArea),
                 "building the regions failed");
}

// Contours, polygons and the detail mesh; every walkable polygon gets the walk flag.
bool TileBuild::BuildPolygons() {
    rc_.contours = rcAllocContourSet();
    if (!Stage(rc_.contours && rcBuildContours(&ctx_, *rc_.compact, cfg_.maxSimplificationError, cfg_.maxEdgeLen,
                                               *rc_.contours),
               "tracing the contours failed"))
        return false;
    if (rc_.contours->nconts == 0) {
        error_ = "nothing walkable remains (floors too small or too steep for the agent, or covered)";
        return false;
    }
    rc_.polys = rcAllocPolyMesh();
    if (!Stage(rc_.polys && rcBuildPolyMesh(&ctx_, *rc_.contours, cfg_.maxVertsPerPoly, *rc_.polys),
               "building the polygons failed"))
        return false;
    rc_.detail = rcAllocPolyMeshDetail();
    if (!Stage(rc_.detail && rcBuildPolyMeshDetail(&ctx_, *rc_.polys, *rc_.compact, cfg_.detailSampleDist,
                                                   cfg_.detailSampleMaxError, *rc_.detail),
               "building the detail mesh failed"))
        return false;
    // A flat face rasterizes as a span one cell thick, so the voxel tops lie one cell above the face (rounded
    // down to the cell grid), and the detail mesh adds one more cell. Lower the tile by one cell (see Pack) and
    // the detail mesh by two: floors on whole cell heights come out exact, others at most one cell height low.
    for (int i = 0; i < rc_.detail->nverts; ++i) rc_.detail->verts[i * 3 + 1] -= 2 * cfg_.ch;
    if (rc_.polys->npolys == 0) {
        error_ = "nothing walkable remains (floors too small or too steep for the agent, or covered)";
        return false;
    }
    if (rc_.polys->nverts >= 0xffff) {
        error_ = "too many navmesh vertices for one tile (" + std::to_string(rc_.polys->nverts) + ")";
        return false;
    }
    for (int i = 0; i < rc_.polys->npolys; ++i)
        rc_.polys->flags[i] = rc_.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    stats_.polygons = rc_.polys->npolys;
    stats_.vertices = rc_.polys->nverts;
    return true;
}

// Packs the polygons and the detail mesh into Detour's tile data.
bool TileBuild::Pack(unsigned char** data, int* dataSize) {
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = rc_.polys->verts;
    params.vertCount = rc_.polys->nverts;
    params.polys = rc_.polys->polys;
    params.polyAreas = rc_.polys->areas;
    params.polyFlags = rc_.polys->flags;
    params.polyCount = rc_.polys->npolys;
    params.nvp = rc_.polys->nvp;
    params.detailMeshes = rc_.detail->meshes;
    params.detailVerts = rc_.detail->verts;
    params.detailVertsCount = rc_.detail->nverts;
    params.detailTris = rc_.detail->tris;
    params.detailTriCount = rc_.detail->ntris;
    params.walkableHeight = s_.agentHeight;
    params.walkableRadius = s_.agentRadius;
    params.walkableClimb = s_.agentMaxClimb;
    rcVcopy(params.bmin, rc_.polys->bmin);
    rcVcopy(params.bmax, rc_.polys->bmax);
    params.bmin[1] -= cfg_.ch;
    params.bmax[1] -= cfg_.ch;
    params.cs = cfg_.cs;
    params.ch = cfg_.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, data, dataSize)) {
        error_ = "packing the navmesh data failed";
        return false;
    }
    return true;
}

} // namespace

bool BuildNavTile(const NavSettings& s, const NavGeometry& geometry, unsigned char** data, int* dataSize,
                  NavMeshStats& stats, std::string& error) {
    *data = nullptr;
    *dataSize = 0;
    if (geometry.floorTriangles == 0) {
        error = "no walkable floor (no enabled, solid box collider tagged \"Floor\")";
        return false;
    }
    TileBuild build(s, geometry, stats, error);
    return build.Configure() && build.Rasterize() && build.Partition() && build.BuildPolygons() &&
           build.Pack(data, dataSize);
}

} // namespace engine
