#pragma once
// Navmesh build parameters and crowd limits. The defaults below are used for every field that the data file
// (assets/Settings/NavMesh.json, an object of these field names) leaves out, and for the whole set when the
// file is absent. Lengths are in world units (metres), angles in degrees.
#include <string>

namespace engine {

class AssetDatabase;
class Log;

struct NavSettings {
    // --- Recast build ---
    float cellSize = 0.2f;            // horizontal voxel size (> 0); smaller is finer and slower to build
    float cellHeight = 0.1f;          // vertical voxel size (> 0)
    float agentHeight = 2.0f;         // clearance an agent needs under any ceiling (> 0)
    float agentRadius = 0.5f;         // the mesh keeps this far from walls and edges (>= 0)
    float agentMaxClimb = 0.4f;       // step height agents walk up (>= 0)
    float agentMaxSlope = 45.0f;      // steepest walkable floor, [0, 90)
    float regionMinSize = 8.0f;       // islands smaller than this many cells across are dropped (>= 0)
    float regionMergeSize = 20.0f;    // regions smaller than this many cells across merge into neighbours (>= 0)
    float edgeMaxLength = 12.0f;      // longest polygon edge along a border (>= 0, 0: unlimited)
    float edgeMaxError = 1.3f;        // how far a simplified border may stray from the voxels, in cells (>= 0)
    int vertsPerPoly = 6;             // [3, 6]
    float detailSampleDistance = 6.0f; // detail mesh sample spacing in cells (0, or >= 0.9)
    float detailSampleMaxError = 1.0f; // detail mesh height error in cell heights (>= 0)
    bool includeObstacles = true;     // solid non-"Floor" box colliders under the map block the mesh

    // --- crowd and queries ---
    int maxAgents = 128;              // agents bound at once, [1, 1024]; further agents stay off the mesh
    float maxAgentRadius = 2.0f;      // largest agent radius the crowd plans for (> 0)
    float bindSearchRadius = 2.0f;    // an agent binds to mesh within this horizontal distance... (> 0)
    float bindSearchHeight = 2.5f;    // ...and this vertical distance of its object (> 0)
    float destinationSearchRadius = 6.0f; // a destination snaps to mesh within this horizontal distance... (> 0)
    float destinationSearchHeight = 10.0f; // ...and this vertical distance (> 0)
    float repathInterval = 0.5f;      // seconds of game time between full replans of a moving destination (>= 0)
    int cachedTiles = 16;             // built meshes kept for reuse by their geometry, [0, 64]; 0 keeps none
};

// Reads `text` (the JSON of `fileName`) over the defaults in `out`. A field of the wrong type or out of its
// limits logs "<fileName>: /<field>: <reason>" (the reason gives the allowed range) and keeps its default;
// unknown fields log a warning. A file that is not a JSON object logs one error and leaves `out` unchanged.
// False when anything was reported as an error; the first such line is also put in `firstError` when given.
bool ReadNavSettings(const std::string& text, const std::string& fileName, NavSettings& out, Log& log,
                     std::string* firstError = nullptr);

// Loads `path` (no extension) through the database; the defaults when there is no such file. A file with an
// error counts as a broken data file of the database (the program ends the run on one).
NavSettings LoadNavSettings(AssetDatabase& db, const std::string& path = "Settings/NavMesh");

} // namespace engine
