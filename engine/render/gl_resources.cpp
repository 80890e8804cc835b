// GL objects of the renderer: shader programs, textures, meshes and offscreen targets, with their caches.
#include <cstring>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_internal.h"
#include "engine/render/renderer.h"

namespace engine {
namespace render_detail {

// Names match exactly, by a linear scan of the embedded table. Null is the answer for an unknown
// name, which Compile turns into an error message.
const char* FindShaderSource(const std::string& name) {
    for (int i = 0; i < kShaderSourceCount; ++i)
        if (name == kShaderSources[i].name) return kShaderSources[i].text;
    return nullptr;
}

// Each name is looked up in GL once per build. A name the linker dropped is cached too, as -1,
// which glUniform calls silently ignore.
GLint Program::Uniform(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const GLint location = glGetUniformLocation(id, name);
    uniforms.emplace(name, location);
    return location;
}

namespace {

// Desktop GL 3.3 core; the shader files are written in the subset GLES 3 shares.
constexpr const char* kShaderPrefix = "#version 330 core\n";

// Returns 0 on failure with `error` filled, so callers test the id alone. On success the caller
// owns the shader and must delete it.
GLuint Compile(GLenum kind, const std::string& file, std::string& error) {
    const char* body = FindShaderSource(file);
    if (!body) {
        error = "shader " + file + " is not built in";
        return 0;
    }
    // GL joins the two strings into one source. The #version line has to come first, so the
    // embedded files must not carry their own.
    const char* parts[2] = {kShaderPrefix, body};
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = "shader " + file + " does not compile: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// `out` is written only after a successful link, so a failed build leaves the caller's program as
// it was.
bool BuildProgram(const std::string& vertexFile, const std::string& fragmentFile, Program& out, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexFile, error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentFile, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader just marks it; GL frees it together with the program. Doing it
    // here covers the success and failure paths alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = "shaders " + vertexFile + " + " + fragmentFile + " do not link: " + log;
        glDeleteProgram(program);
        return false;
    }
    out.id = program;
    // Locations belong to one linked program, so those cached for an earlier id would address the
    // wrong uniforms.
    out.uniforms.clear();
    return true;
}

// Leaves `id` bound to GL_TEXTURE_2D. With null `pixels` the storage is allocated but its contents
// are undefined, which is how CreateTarget uses it.
void UploadTexturePixels(GLuint id, int width, int height, const uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter reads mipmaps. Only level 0 is uploaded, so without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Overwrites the ids in `target`, so it expects an empty one. The new framebuffer stays bound, and
// on false the objects remain in `target` for DestroyTarget to release.
bool CreateTarget(RenderTarget& target, int width, int height, bool withDepth) {
    target.width = width;
    target.height = height;
    glGenTextures(1, &target.color);
    UploadTexturePixels(target.color, width, height, nullptr);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Zero ids are skipped and the struct is reset at the end, so a partly built or already destroyed
// target can be passed.
void DestroyTarget(RenderTarget& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.color) glDeleteTextures(1, &target.color);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    target = RenderTarget{};
}

} // namespace render_detail

using namespace render_detail;

GLuint RenderSystem::Impl::TextureId(const std::shared_ptr<Texture>& texture) {
    if (!texture) return whiteTexture;
    const Texture& t = *texture;
    // Four bytes per pixel: a 2 x 2 texture needs at least 16. The casts widen before multiplying,
    // so large sizes do not overflow int.
    if (t.width <= 0 || t.height <= 0 ||
        t.pixels.size() < static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4)
        return whiteTexture;
    GpuTexture& gpu = textures[&t];
    // A dead owner at this address means a new texture reuses the memory of a released one.
    if (gpu.id && gpu.owner.lock() != texture) gpu.version = 0;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    // The GL id is kept across versions; just its storage and pixels are replaced.
    if (gpu.version != t.version) {
        UploadTexturePixels(gpu.id, t.width, t.height, t.pixels.data());
        gpu.owner = texture;
        gpu.version = t.version;
        gpu.width = t.width;
        gpu.height = t.height;
    }
    return gpu.id;
}

// `mesh` must not be null. The pointer returned refers into the `meshes` map: later insertions
// keep it valid, but SweepCaches may erase its entry.
GpuMesh* RenderSystem::Impl::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& gpu = meshes[mesh.get()];
    if (gpu.vao && gpu.owner.lock() != mesh) gpu.version = 0;
    // Empty ranges at the current version mean that validation failed, so a broken mesh is
    // reported once per version instead of at each draw.
    if (gpu.version == mesh->version) return gpu.ranges.empty() ? nullptr : &gpu;
    gpu.owner = mesh;
    gpu.version = mesh->version;
    gpu.ranges.clear();
    const std::string problem = mesh->Validate();
    if (!problem.empty()) {
        world.log().Error("render: mesh " + mesh->path() + " cannot be drawn: " + problem);
        return nullptr;
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    // Each vertex becomes eight floats, 32 bytes: position at byte 0, normal at 12, uv at 24. The
    // attribute pointers below must match this order.
    const size_t n = mesh->positions.size();
    std::vector<float> interleaved;
    interleaved.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = mesh->positions[i];
        const Vec3& nr = mesh->normals[i];
        const Vec2& uv = mesh->uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, uv.x, uv.y});
    }
    // The vertex array records the index buffer binding and the attribute layout, so it has to be
    // bound before both are set.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // Unbinding keeps later index buffer bindings from changing this mesh's vertex array.
    glBindVertexArray(0);
    gpu.ranges = mesh->DrawRanges();
    return &gpu;
}

// A directly assigned mesh asset wins over the name. Named meshes are held by shared_ptr in
// `namedMeshes`, so they do not expire in SweepCaches.
GpuMesh* RenderSystem::Impl::MeshFor(Renderer& renderer) {
    auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer);
    if (!meshRenderer) return nullptr;
    if (meshRenderer->meshAsset) return Upload(meshRenderer->meshAsset);
    const std::string& name = meshRenderer->mesh;
    auto it = namedMeshes.find(name);
    if (it == namedMeshes.end()) {
        if (missingMeshes.count(name)) return nullptr;
        std::shared_ptr<Mesh> mesh = MakeBuiltinMesh(name);
        // Built-in names come first, so an asset with the same name is not reached through this
        // path.
        if (!mesh) {
            if (auto* db = world.Service<AssetDatabase>()) mesh = db->Load<Mesh>(name);
        }
        if (!mesh) {
            world.log().Error("render: no built-in or asset mesh \"" + name + "\" (renderer on " +
                              renderer.gameObject()->name() + ")");
            missingMeshes.insert(name);
            return nullptr;
        }
        it = namedMeshes.emplace(name, std::move(mesh)).first;
    }
    return Upload(it->second);
}

// Needs the GL context current. Draw items hold GpuMesh pointers into `meshes`, so lists collected
// earlier must not be drawn after a sweep.
void RenderSystem::Impl::SweepCaches() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            // An entry whose mesh failed validation may still have zero ids, which the GL delete
            // calls ignore.
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
