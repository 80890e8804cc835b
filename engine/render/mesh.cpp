// Mesh data: the built-in shapes and the .mesh loader.
#include "engine/render/mesh.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"

namespace engine {

// Without submeshes the result is a single range over everything: a box of 36 indices gives {0,
// 36}.
std::vector<SubMesh> Mesh::DrawRanges() const {
    if (!submeshes.empty()) return submeshes;
    return {SubMesh{0, static_cast<uint32_t>(indices.size())}};
}

// Reports the first problem found. LoadMesh rejects a file on it, and the renderer runs it again
// before upload, since the arrays are public and can change after loading.
std::string Mesh::Validate() const {
    if (positions.empty()) return "no positions";
    if (normals.size() != positions.size()) return "normals and positions differ in count";
    if (uvs.size() != positions.size()) return "uvs and positions differ in count";
    if (indices.empty() || indices.size() % 3 != 0) return "index count is not a positive multiple of 3";
    for (uint32_t i : indices)
        if (i >= positions.size()) return "index " + std::to_string(i) + " is past the last vertex";
    for (const SubMesh& s : submeshes) {
        // The sum is taken in 64 bits: start 4294967295 with count 3 would wrap to 2 in 32 bits
        // and pass. A count of 0 is accepted.
        if (s.count % 3 != 0 || static_cast<uint64_t>(s.start) + s.count > indices.size())
            return "submesh " + std::to_string(s.start) + "+" + std::to_string(s.count) + " is outside the indices";
    }
    return {};
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects the vertices and triangles of one shape. Methods may add triangles in either winding,
// because Finish orients them, but each vertex needs a normal pointing outwards. Finish gives the
// mesh away, so a builder serves for one shape.
class Builder {
public:
    // Appends without merging equal vertices and returns the new index. `n` may have any length
    // except zero, which cannot be normalized.
    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh_->positions.push_back(p);
        mesh_->normals.push_back(glm::normalize(n));
        mesh_->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh_->positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh_->indices.insert(mesh_->indices.end(), {a, b, c}); }
    // The corners must follow each other around the outline; the quad is split along the a-c
    // diagonal.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat rectangle of size (2 * |u|, 2 * |v|) around `centre`, `u` to the right and `v` up as seen from
    // the side `normal` points to.
    void Face(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& normal) {
        const uint32_t a = Vertex(centre - u - v, normal, {0, 0});
        const uint32_t b = Vertex(centre + u - v, normal, {1, 0});
        const uint32_t c = Vertex(centre + u + v, normal, {1, 1});
        const uint32_t d = Vertex(centre - u + v, normal, {0, 1});
        Quad(a, b, c, d);
    }
    // Rings of a surface of revolution around Y: ring r has `segments + 1` vertices (the seam doubled).
    // `profile(t)` gives (radius, y, normal radial part, normal y part) for t in [0, 1] from bottom to top.
    template <class Profile>
    void Revolve(int segments, int rings, Profile profile) {
        // Indices are offset by the vertices already present, so several parts can go into one
        // mesh.
        const uint32_t first = static_cast<uint32_t>(mesh_->positions.size());
        for (int r = 0; r <= rings; ++r) {
            const float t = static_cast<float>(r) / static_cast<float>(rings);
            // The profile receives the integer ring number; t serves just as the v texture
            // coordinate.
            const Vec4 p = profile(r);
            // The first and last vertex of a ring share a position but have u 1 and 0. A single
            // shared vertex would squeeze the whole texture backwards into the last segment.
            for (int s = 0; s <= segments; ++s) {
                const float u = static_cast<float>(s) / static_cast<float>(segments);
                const float angle = u * 2 * kPi;
                const float c = std::cos(angle), sn = std::sin(angle);
                Vertex({p.x * c, p.y, p.x * sn}, {p.z * c, p.w, p.z * sn}, {1 - u, t});
            }
        }
        const uint32_t row = static_cast<uint32_t>(segments + 1);
        for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
            for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
                // With 24 segments a row is 25 vertices, so ring 1, segment 2 gives offset 27 and
                // the quad 27, 28, 53, 52.
                const uint32_t a = first + r * row + s;
                Quad(a, a + 1, a + 1 + row, a + row);
            }
    }
    // A disc at height y facing up (+1) or down (-1).
    void Cap(int segments, float radius, float y, float facing) {
        // The cap has its own rim vertices instead of sharing those of the side, as their normals
        // differ and the edge must stay sharp.
        const Vec3 n{0, facing, 0};
        const uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(mesh_->positions.size());
        for (int s = 0; s <= segments; ++s) {
            const float angle = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
            const float c = std::cos(angle), sn = std::sin(angle);
            Vertex({radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
        }
        // A fan around the centre. The rim repeats its first point at the end, so first + s + 1
        // needs no wrap-around.
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) Triangle(centre, first + s, first + s + 1);
    }
    // Orients every triangle to face where its vertex normals point (all built-in shapes are convex-like).
    std::shared_ptr<Mesh> Finish(const std::string& name) {
        auto& idx = mesh_->indices;
        // Summing the three vertex normals gives the side the triangle should face. If the cross
        // product points the other way, swapping two indices reverses the winding; otherwise
        // back-face culling would hide the triangle. Zero-area triangles, as at a cone's apex,
        // cover nothing in either order.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec3& a = mesh_->positions[idx[i]];
            const Vec3& b = mesh_->positions[idx[i + 1]];
            const Vec3& c = mesh_->positions[idx[i + 2]];
            const Vec3 n = mesh_->normals[idx[i]] + mesh_->normals[idx[i + 1]] + mesh_->normals[idx[i + 2]];
            if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(idx[i + 1], idx[i + 2]);
        }
        mesh_->SetIdentity(name);
        // A member is not moved implicitly on return. The move hands over the builder's reference
        // and leaves `mesh_` null.
        return std::move(mesh_);
    }

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// Slices around the Y axis for all round shapes, 15 degrees each.
constexpr int kSegments = 24;

// Each face has four vertices of its own, 24 in all with 36 indices, so normals stay flat and
// every side shows the full texture.
std::shared_ptr<Mesh> MakeBox(const std::string& name) {
    Builder b;
    const float h = 0.5f;
    b.Face({0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    b.Face({0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    b.Face({h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    b.Face({-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    b.Face({0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    b.Face({0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    return b.Finish(name);
}

// Hemispheres of radius 0.5 joined by a straight part of length `straight` (0 makes a sphere).
std::shared_ptr<Mesh> MakeRoundShape(const std::string& name, float straight) {
    Builder b;
    const int half = 8; // rings per hemisphere
    const float r = 0.5f;
    // 17 bands make 18 rings of vertices. For a capsule (`straight` 1), ring 8 lies at y -0.5 and
    // ring 9 at y 0.5, both on the equator, and the band between them is the straight part. For a
    // sphere both lie at 0 and that band has no height.
    b.Revolve(kSegments, 2 * half + 1, [&](int ring) {
        // Rings 0..half cover the lower hemisphere, half+1..2*half+1 the upper one; the equator appears twice.
        const bool upper = ring > half;
        // Skips the doubled equator: rings 8 and 9 both give k = 8 and so latitude 0, while ring
        // 17 gives k = 16, the top pole.
        const int k = upper ? ring - 1 : ring;
        const float lat = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(2 * half);
        const float y = r * std::sin(lat) + (upper ? straight / 2 : -straight / 2);
        // The normal is the direction from the hemisphere's centre, so it leaves out the shift by
        // `straight`.
        return Vec4{r * std::cos(lat), y, std::cos(lat), std::sin(lat)};
    });
    return b.Finish(name);
}

// Two rings suffice for the straight side, whose normals have no y part. The caps close it at y 1
// and -1.
std::shared_ptr<Mesh> MakeCylinder(const std::string& name) {
    Builder b;
    b.Revolve(kSegments, 1, [](int ring) { return Vec4{0.5f, ring == 0 ? -1.0f : 1.0f, 1, 0}; });
    b.Cap(kSegments, 0.5f, 1, 1);
    b.Cap(kSegments, 0.5f, -1, -1);
    return b.Finish(name);
}

std::shared_ptr<Mesh> MakeCone(const std::string& name) {
    Builder b;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const Vec2 n = glm::normalize(Vec2{1.0f, 0.5f});
    // The normal (1, 0.5) is perpendicular to the side's direction (-0.5, 1). The apex is a full
    // ring of radius 0, so each of its vertices keeps the normal of its own slice.
    b.Revolve(kSegments, 1, [&](int ring) { return Vec4{ring == 0 ? 0.5f : 0.0f, ring == 0 ? -0.5f : 0.5f, n.x, n.y}; });
    b.Cap(kSegments, 0.5f, -0.5f, -1);
    return b.Finish(name);
}

// Face takes half extents, so 5 gives the 10 x 10 plane and 0.5 the unit quad.
std::shared_ptr<Mesh> MakeFlat(const std::string& name, bool plane) {
    Builder b;
    if (plane)
        b.Face({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
    else
        b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.Finish(name);
}

} // namespace

// Names are case-sensitive, and an alias keeps the name it was asked for. Null lets the renderer
// go on to the asset database. A shape added here must be added to IsBuiltinMeshName too.
std::shared_ptr<Mesh> MakeBuiltinMesh(const std::string& name) {
    if (name == "Box" || name == "Cube") return MakeBox(name);
    if (name == "Sphere") return MakeRoundShape(name, 0);
    if (name == "Capsule") return MakeRoundShape(name, 1);
    if (name == "Cylinder") return MakeCylinder(name);
    if (name == "Cone") return MakeCone(name);
    if (name == "Plane") return MakeFlat(name, true);
    if (name == "Quad") return MakeFlat(name, false);
    return nullptr;
}

// Answers without building a mesh, so the list repeats the names that MakeBuiltinMesh accepts.
bool IsBuiltinMeshName(const std::string& name) {
    for (const char* n : {"Box", "Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"})
        if (name == n) return true;
    return false;
}

namespace {

// Reads a flat number array of `key` into groups of `width` floats; false (reported) on a bad shape.
bool ReadFloats(const nlohmann::json& root, const char* key, size_t width, std::vector<float>& out,
                const AssetFile& file, AssetDatabase& db) {
    out.clear();
    // A missing key counts as success with `out` empty; the caller decides whether the key is
    // required.
    if (!root.contains(key)) return true;
    const nlohmann::json& arr = root[key];
    const std::string pointer = std::string("/") + key;
    // Seven numbers at width 3 are refused, while an empty array passes.
    if (!arr.is_array() || arr.size() % width != 0) {
        db.ReportError(file.fullPath, pointer, "expected an array of numbers, " + std::to_string(width) + " per vertex");
        return false;
    }
    out.reserve(arr.size());
    for (size_t i = 0; i < arr.size(); ++i) {
        float v = 0;
        // The error path names the exact element, such as /positions/4.
        if (!JsonToFloat(arr[i], v)) {
            db.ReportError(file.fullPath, pointer + "/" + std::to_string(i), "expected a number within the float range");
            return false;
        }
        out.push_back(v);
    }
    return true;
}

bool ReadIndex(const nlohmann::json& v, const std::string& pointer, uint32_t& out, const AssetFile& file,
               AssetDatabase& db) {
    // Negative numbers and numbers written with a fraction, even 1.0, are not unsigned. The 64-bit
    // comparison comes before narrowing, which would turn 4294967296 into 0.
    if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
        db.ReportError(file.fullPath, pointer, "expected a non-negative whole number");
        return false;
    }
    out = v.get<uint32_t>();
    return true;
}

// Positions and texture coordinates into `mesh`; the normals as given (empty when the file has none).
bool ReadVertices(const nlohmann::json& root, const AssetFile& file, AssetDatabase& db, Mesh& mesh,
                  std::vector<float>& normals) {
    std::vector<float> positions, uvs;
    if (!root.contains("positions")) {
        db.ReportError(file.fullPath, "/positions", "missing");
        return false;
    }
    if (!ReadFloats(root, "positions", 3, positions, file, db) || !ReadFloats(root, "normals", 3, normals, file, db) ||
        !ReadFloats(root, "uvs", 2, uvs, file, db))
        return false;
    const size_t n = positions.size() / 3;
    for (size_t i = 0; i < n; ++i) mesh.positions.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
    // An absent or empty array is allowed, but one that is given must cover every vertex. The
    // normals below follow the same rule.
    if (!uvs.empty() && uvs.size() / 2 != n) {
        db.ReportError(file.fullPath, "/uvs", "has " + std::to_string(uvs.size() / 2) + " entries for " +
                                                  std::to_string(n) + " positions");
        return false;
    }
    if (!normals.empty() && normals.size() / 3 != n) {
        db.ReportError(file.fullPath, "/normals", "has " + std::to_string(normals.size() / 3) + " entries for " +
                                                      std::to_string(n) + " positions");
        return false;
    }
    // Without uvs each vertex gets (0, 0), because Validate requires as many uvs as positions.
    for (size_t i = 0; i < n; ++i) mesh.uvs.push_back(uvs.empty() ? Vec2{0} : Vec2{uvs[2 * i], uvs[2 * i + 1]});
    return true;
}

bool ReadIndices(const nlohmann::json& root, const AssetFile& file, AssetDatabase& db, Mesh& mesh) {
    // Indexing a const JSON object with a missing key is undefined, hence the test. The null value
    // used instead fails the array check and gets the same message; the reference keeps the
    // temporary alive.
    const nlohmann::json& indices = root.contains("indices") ? root["indices"] : nlohmann::json();
    if (!indices.is_array()) {
        db.ReportError(file.fullPath, "/indices", "expected an array of vertex indices");
        return false;
    }
    // Checks just the form of each number. Whether it names an existing vertex, and whether the
    // total is a multiple of 3, is left to Validate.
    for (size_t i = 0; i < indices.size(); ++i) {
        uint32_t v = 0;
        if (!ReadIndex(indices[i], "/indices/" + std::to_string(i), v, file, db)) return false;
        mesh.indices.push_back(v);
    }
    return true;
}

// Optional: a missing key or an empty array leaves the list empty, which DrawRanges treats as one
// range over all indices.
bool ReadSubmeshes(const nlohmann::json& root, const AssetFile& file, AssetDatabase& db, Mesh& mesh) {
    if (!root.contains("submeshes")) return true;
    const nlohmann::json& subs = root["submeshes"];
    if (!subs.is_array()) {
        db.ReportError(file.fullPath, "/submeshes", "expected an array of {\"start\", \"count\"}");
        return false;
    }
    for (size_t i = 0; i < subs.size(); ++i) {
        const std::string pointer = "/submeshes/" + std::to_string(i);
        if (!subs[i].is_object() || !subs[i].contains("start") || !subs[i].contains("count")) {
            db.ReportError(file.fullPath, pointer, "expected {\"start\", \"count\"}");
            return false;
        }
        SubMesh s;
        // The range is not compared with the index list here; Validate does that once everything
        // is read.
        if (!ReadIndex(subs[i]["start"], pointer + "/start", s.start, file, db) ||
            !ReadIndex(subs[i]["count"], pointer + "/count", s.count, file, db))
            return false;
        mesh.submeshes.push_back(s);
    }
    return true;
}

// The file's normals, or per-face normals accumulated at shared vertices when it has none.
void SetNormals(Mesh& mesh, const std::vector<float>& normals) {
    const size_t n = mesh.positions.size();
    // Normals from the file are stored as given, without normalizing them.
    if (!normals.empty()) {
        for (size_t i = 0; i < n; ++i) mesh.normals.emplace_back(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        return;
    }
    mesh.normals.assign(n, Vec3{0});
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // This runs before Validate, so a bad index must be skipped here to keep the accesses
        // below in bounds. Validate then rejects the mesh.
        if (a >= n || b >= n || c >= n) continue;
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger faces weigh more in a shared vertex's normal.
        const Vec3 f = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        mesh.normals[a] += f;
        mesh.normals[b] += f;
        mesh.normals[c] += f;
    }
    // A vertex used by no triangle, or whose face normals cancel out, has a zero sum that cannot
    // be normalized, so it gets +Y.
    for (Vec3& v : mesh.normals) v = glm::length(v) > 0 ? glm::normalize(v) : Vec3{0, 1, 0};
}

// Returns null on any failure, after reporting it to the database, so a partly read mesh never
// gets out.
std::shared_ptr<Asset> LoadMesh(const AssetFile& file, AssetDatabase& db) {
    nlohmann::json root;
    JsonTextError error;
    if (!ReadJsonText(file.bytes, root, error)) {
        db.ReportError(file.fullPath, error.pointer.empty() ? "/" : error.pointer, error.message);
        return nullptr;
    }
    if (!root.is_object()) {
        db.ReportError(file.fullPath, "/", "a mesh must be a JSON object");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    std::vector<float> normals;
    // The first reader that fails stops the chain, so one problem is reported rather than its
    // consequences.
    if (!ReadVertices(root, file, db, *mesh, normals) || !ReadIndices(root, file, db, *mesh) ||
        !ReadSubmeshes(root, file, db, *mesh))
        return nullptr;
    // Needs positions and indices, so it follows the readers. It must precede Validate, which
    // requires one normal per position.
    SetNormals(*mesh, normals);
    const std::string problem = mesh->Validate();
    if (!problem.empty()) {
        db.ReportError(file.fullPath, "", problem);
        return nullptr;
    }
    return mesh;
}

} // namespace

// LoadMesh is local to this source file, so this registration is how the database reaches it.
// Loading a .mesh asset depends on this call having been made first.
void RegisterRenderLoaders(AssetDatabase& db) { db.RegisterLoader(typeid(Mesh), ".mesh", LoadMesh); }

} // namespace engine
