#pragma once
// Triangle meshes: the built-in shapes and mesh assets (.mesh JSON files).
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to; back faces are culled.
// Built-in shapes, one unit across unless said otherwise, centred on the origin:
//   "Box" (alias "Cube") 1 x 1 x 1; "Sphere" diameter 1; "Capsule" along Y, height 2, radius 0.5;
//   "Cylinder" along Y, height 2, diameter 1; "Cone" along Y, height 1, base diameter 1, apex up;
//   "Plane" 10 x 10 in XZ facing +Y; "Quad" 1 x 1 in XY facing -Z (towards a camera looking along +Z).
//
// .mesh file: { "positions": [x,y,z, ...], "normals": [x,y,z, ...] (optional, else computed per face),
//               "uvs": [u,v, ...] (optional), "indices": [i0,i1,i2, ...],
//               "submeshes": [ {"start": first index, "count": index count}, ... ] (optional) }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/math.h"

namespace engine {

class AssetDatabase;

// A range of the index list drawn with one material slot.
struct SubMesh {
    uint32_t start = 0; // first index
    uint32_t count = 0; // number of indices, a multiple of 3
};

class Mesh final : public Asset {
public:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // one per position
    std::vector<Vec2> uvs;     // one per position
    std::vector<uint32_t> indices;
    // Empty: the whole index list is one submesh. Material slot i draws submesh min(i, count - 1).
    std::vector<SubMesh> submeshes;
    // Grows whenever the data changes, so the renderer uploads it again (call MarkChanged).
    uint64_t version = 1;
    void MarkChanged() { ++version; }

    // The submeshes as drawn (the whole list when none is given).
    std::vector<SubMesh> DrawRanges() const;
    // Empty when the mesh is well formed, else what is wrong with it.
    std::string Validate() const;
};

// A new copy of the built-in shape `name`; null for an unknown name.
std::shared_ptr<Mesh> MakeBuiltinMesh(const std::string& name);
bool IsBuiltinMeshName(const std::string& name);

// Registers the .mesh loader.
void RegisterRenderLoaders(AssetDatabase& db);

} // namespace engine
