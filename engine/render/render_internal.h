#pragma once
// Internals of the render module: the GL state behind RenderSystem. Only the module's .cpp files include this.
#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/dev_overlay.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_renderer.h"

struct SDL_Window;

namespace engine {

class Material;

namespace render_detail {

struct ShaderSource {
    const char* name;
    const char* text;
};
extern const ShaderSource kShaderSources[];
extern const int kShaderSourceCount;
// The embedded GLSL file `name` ("lit.vert"), or null.
const char* FindShaderSource(const std::string& name);

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    GLint Uniform(const char* name);
};
// Compiles and links `vertexFile` + `fragmentFile`; false with the compiler's message in `error`.
bool BuildProgram(const std::string& vertexFile, const std::string& fragmentFile, Program& out, std::string& error);

struct GpuTexture {
    std::weak_ptr<Texture> owner;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
};

struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    uint64_t version = 0;
    std::vector<SubMesh> ranges;
};

// An offscreen colour + depth target.
struct RenderTarget {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
};
bool CreateTarget(RenderTarget& target, int width, int height, bool withDepth);

// One sub-mesh of a renderer to draw with one material this frame.
struct DrawItem {
    GpuMesh* mesh;
    SubMesh range;
    const Material* material;
    const std::shared_ptr<Texture>* texture;
    Mat4 model;
    float viewDepth;
};
void DestroyTarget(RenderTarget& target);

// Locations of the lit program's per-draw uniforms.
struct LitUniforms {
    GLint model, normalMatrix, mainTexST, color, emission, unlit;
};

// Uploads `pixels` (RGBA8, row 0 at the bottom) into texture `id`, creating storage.
void UploadTexturePixels(GLuint id, int width, int height, const uint8_t* pixels);

} // namespace render_detail

struct RenderSystem::Impl {
    Impl(World& w, RenderSettings s) : world(w), settings(std::move(s)) {}

    World& world;
    RenderSystem* self = nullptr;
    RenderSettings settings;
    std::string error;
    bool ok = false;
    bool headless = false;
    bool sdlVideo = false;
    SDL_Window* window = nullptr;
    void* context = nullptr; // SDL_GLContext
    int width = 0;
    int height = 0;
    int hookId = 0;

    render_detail::Program lit;
    render_detail::Program sky;
    render_detail::Program ui;
    GLuint emptyVao = 0;
    GLuint uiVao = 0;
    GLuint uiVbo = 0;
    size_t uiVboCapacity = 0; // vertices
    GLuint whiteTexture = 0;
    GLuint repeatSampler = 0;
    GLuint clampSampler = 0;
    render_detail::RenderTarget frame;
    bool hasFrame = false;

    std::unordered_map<const Texture*, render_detail::GpuTexture> textures;
    std::unordered_map<const Mesh*, render_detail::GpuMesh> meshes;
    std::unordered_map<std::string, std::shared_ptr<Mesh>> namedMeshes;
    std::unordered_set<std::string> missingMeshes; // reported once

    UiRenderer uiRenderer;
    struct Overlay {
        int id;
        std::function<void()> draw;
    };
    std::vector<Overlay> overlays;
    int nextOverlayId = 1;

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    // Per-frame lists, kept so that a frame reuses their storage.
    std::vector<Camera*> cameraOrder;
    std::vector<render_detail::DrawItem> opaqueItems;
    std::vector<render_detail::DrawItem> transparentItems;
    RenderStats stats;
#ifdef PELLARA_DEBUG_BUILD
    std::unique_ptr<DevOverlay> devOverlay;
#endif
    uint64_t lastFrameCounter = 0;
    double frameMilliseconds = 0;
    double renderMilliseconds = 0;

    bool Start();
    bool OpenWindowAndContext();
    // Buffers, the white texture and the samplers every frame uses.
    void CreateSharedObjects();
    void Shutdown();
    // GL texture for `texture` (white for null), uploaded again when its version changed.
    GLuint TextureId(const std::shared_ptr<Texture>& texture);
    // GPU mesh of a renderer, or null when it has none that can be drawn.
    render_detail::GpuMesh* MeshFor(Renderer& renderer);
    render_detail::GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    void SweepCaches();
    // One camera's pass: clear, sky, then its opaque and transparent draw items.
    void DrawCamera(Camera& camera);
    void Clear(const Camera& camera);
    void DrawSky(const Camera& camera, const Mat4& viewProjection);
    // Fills opaqueItems and transparentItems with what `camera` sees, each in drawing order.
    void CollectDrawItems(const Camera& camera, const Mat4& view);
    // Binds the lit program with the camera's and the lights' uniforms and the 3D state.
    render_detail::LitUniforms SetLitFrameUniforms(const Mat4& viewProjection, const Vec3& eye);
    void DrawLit(const render_detail::DrawItem& item, const render_detail::LitUniforms& uniforms);
    void DrawUi();
    void Fail(const std::string& message);
};

} // namespace engine
