// RenderSystem. Sections: start and shutdown; registration; the frame (cameras, 3D passes, 2D overlay,
// present); readback.
#include "engine/render/render_system.h"

#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_internal.h"
#include "engine/render/renderer.h"

namespace engine {

using namespace render_detail;

// --- start and shutdown ------------------------------------------------------------------------------------

void FitToDisplay(int width, int height, int displayWidth, int displayHeight, int& outWidth, int& outHeight) {
    // The outputs start as the requested size, so a zero or negative input returns it unchanged
    // and the divisions below never meet a zero.
    outWidth = width;
    outHeight = height;
    if (width <= 0 || height <= 0 || displayWidth <= 0 || displayHeight <= 0) return;
    // A margin for the window's frame and title bar, so the whole window shows.
    constexpr double kFrameShare = 0.94;
    // The smaller ratio fits both sides and keeps the aspect. It may exceed 1, so small requests
    // grow: 1280x720 on a usable 1920x1040 gives ratios 1.41 and 1.358, and the window becomes
    // 1737x977 after truncation.
    const double scale = std::min(displayWidth * kFrameShare / width, displayHeight * kFrameShare / height);
    outWidth = std::max(1, static_cast<int>(width * scale));
    outHeight = std::max(1, static_cast<int>(height * scale));
}

// Clearing ok is what stops later work: Render then only drops the queued UI and ReadPixels
// returns false. Nothing is freed here; GL objects stay until Shutdown.
void RenderSystem::Impl::Fail(const std::string& message) {
    error = message;
    ok = false;
    world.log().Error("render: " + message);
}

// Picks between a visible window, a hidden one and no context at all, then builds what drawing
// needs. With the Never schedule it succeeds with context still null, so callers must test context
// as well as ok. On failure it returns without undoing earlier steps; Shutdown releases them.
bool RenderSystem::Impl::Start() {
    width = std::max(settings.width, 1);
    height = std::max(settings.height, 1);
    uiRenderer.SetScreenSize(width, height);
    // With neither variable set there is no X11 or Wayland display to open a window on, so
    // headless is forced even when the settings ask for a window.
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    headless = settings.headless || noDisplay;
    // A visible window draws every frame whatever was requested; the other schedules take effect
    // only when headless.
    if (!headless) settings.schedule = RenderSchedule::EachFrame;
    if (settings.schedule == RenderSchedule::Never) {
        ok = true;
        return true;
    }
    if (!OpenWindowAndContext()) return false;
    std::string problem;
    if (!BuildProgram("lit.vert", "lit.frag", lit, problem) || !BuildProgram("sky.vert", "sky.frag", sky, problem) ||
        !BuildProgram("ui.vert", "ui.frag", ui, problem)) {
        Fail(problem);
        return false;
    }
    CreateSharedObjects();
    // This has to follow OpenWindowAndContext, which may replace width and height with the
    // window's drawable size.
    if (!CreateTarget(frame, width, height, true)) {
        Fail("cannot create the " + std::to_string(width) + "x" + std::to_string(height) + " frame target");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ok = true;
    return true;
}

// The order is fixed: the video subsystem, then the GL attributes, which SDL reads when it creates
// the window, then the window and its context.
bool RenderSystem::Impl::OpenWindowAndContext() {
    // SDL reads this hint when video starts, so it is set only if nobody has started video yet.
    // Override priority makes it win over an environment variable for the driver.
    if (headless && !SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Set as soon as the subsystem is up, so Shutdown balances the start even if the window or
    // context fails.
    sdlVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless) flags |= SDL_WINDOW_HIDDEN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int windowWidth = width, windowHeight = height;
    // The usable bounds leave out areas such as taskbars. If the query fails, the window keeps the
    // requested size.
    if (!headless && settings.fitToDisplay) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            FitToDisplay(width, height, usable.w, usable.h, windowWidth, windowHeight);
    }
    window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                              windowHeight, flags);
    if (!window) {
        Fail(std::string("cannot create the window (") + SDL_GetCurrentVideoDriver() + "): " + SDL_GetError());
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        Fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        return false;
    }
    // epoxy reports the version as ten times major plus minor, so 3.3 is 33, and a 32 is split
    // into "3.2" for the message. It needs a current context, which SDL_GL_CreateContext has just
    // provided.
    if (epoxy_gl_version() < 33) {
        Fail("OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
             std::to_string(epoxy_gl_version() % 10));
        return false;
    }
    // On a high DPI display the drawable has more pixels than the window has units: a 1280x720
    // window at scale 2 draws at 2560x1440. The frame target, viewports and UI all work in these
    // pixels. Headless keeps the size from the settings.
    if (!headless) {
        SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
        SDL_GL_GetDrawableSize(window, &width, &height);
        uiRenderer.SetScreenSize(width, height);
    }
    return true;
}

// Creates the GL objects that every frame shares. uiVao records the attribute layout and the
// buffer it reads, so UI draws need only bind it. emptyVao has no attributes, but a core profile
// refuses to draw with no vertex array bound, and the sky needs one.
void RenderSystem::Impl::CreateSharedObjects() {
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // The layout is position at byte 0, texture coordinates at byte 8 and colour at byte 16, with
    // a stride of 32. The assert catches a change of size but not a reordering of fields, which
    // would need new offsets below.
    static_assert(sizeof(UiVertex) == 8 * sizeof(float), "UiVertex is read as 8 packed floats");
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    UploadTexturePixels(whiteTexture, 1, 1, white);
    // A bound sampler overrides the texture's own wrap and filter state, so one texture can repeat
    // on a mesh and clamp in the UI. The linear minifying filter reads no mipmaps.
    glGenSamplers(1, &repeatSampler);
    glGenSamplers(1, &clampSampler);
    const std::pair<GLuint, GLint> samplers[] = {{repeatSampler, GL_REPEAT}, {clampSampler, GL_CLAMP_TO_EDGE}};
    for (const auto& [sampler, wrap] : samplers) {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

// Releases in reverse order of creation: GL objects while their context is current, then the
// context, the window and SDL video. Handles are reset on the way, so a second call finds nothing
// to release.
void RenderSystem::Impl::Shutdown() {
    if (context) {
        SDL_GL_MakeCurrent(window, context);
#ifdef PELLARA_DEBUG_BUILD
        // Destroyed first, while the context and the system's own GL objects still exist.
        devOverlay.reset();
#endif
        for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
        for (auto& [key, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        textures.clear();
        meshes.clear();
        DestroyTarget(frame);
        for (Program* p : {&lit, &sky, &ui})
            if (p->id) glDeleteProgram(p->id);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &uiVbo);
        glDeleteTextures(1, &whiteTexture);
        glDeleteSamplers(1, &repeatSampler);
        glDeleteSamplers(1, &clampSampler);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    // SDL counts subsystem starts, so this undoes only the one made here and other users of SDL
    // video keep theirs.
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo = false;
    ok = false;
}

// A failed start does not throw: the system still registers itself as a service and callers learn
// of the failure from ok() and error(). self is set because Impl reads public fields such as the
// ambient colours and fog through it.
RenderSystem::RenderSystem(World& world, RenderSettings settings)
    : impl_(std::make_unique<Impl>(world, std::move(settings))) {
    impl_->self = this;
    const bool started = impl_->Start();
    // Started without a context means the Never schedule, so there is no GL to ask for a renderer
    // name.
    if (started && !impl_->context) {
        world.log().Info("render: " + std::to_string(impl_->width) + "x" + std::to_string(impl_->height) +
                         ", nothing drawn (headless, no context)");
    } else if (started) {
        world.log().Info("render: " + std::to_string(impl_->width) + "x" + std::to_string(impl_->height) + " on " +
                         reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                         (impl_->headless ? " (offscreen)" : ""));
#ifdef PELLARA_DEBUG_BUILD
        impl_->devOverlay = std::make_unique<DevOverlay>(world, *this);
#endif
    }
    world.SetService<RenderSystem>(this);
    // With any schedule but EachFrame nothing is drawn in this phase, so UI queued up to here is
    // dropped instead of piling up from frame to frame.
    impl_->hookId = world.AddPhaseHook(FramePhase::Render, [this] {
        if (impl_->settings.schedule == RenderSchedule::EachFrame) Render();
        else impl_->uiRenderer.Clear();
    });
    // Components enabled before the system existed.
    for (GameObject* root : world.AllRoots()) {
        std::vector<Component*> found;
        root->FindComponentsInChildren(
            [](Component* c) {
                return c->isActiveAndEnabled() &&
                       (dynamic_cast<Renderer*>(c) || dynamic_cast<Camera*>(c) || dynamic_cast<Light*>(c));
            },
            false, found);
        // Add skips an item that is already listed, so a component that registered by another
        // route is not drawn twice.
        for (Component* c : found) {
            if (auto* r = dynamic_cast<Renderer*>(c)) Add(r);
            if (auto* cam = dynamic_cast<Camera*>(c)) Add(cam);
            if (auto* l = dynamic_cast<Light*>(c)) Add(l);
        }
    }
}

// The phase hook goes first because its lambda captures this. The service is cleared only if it
// still points here, which leaves a replacement system in place. Resetting each system_ keeps
// components that outlive the system from holding a dangling pointer.
RenderSystem::~RenderSystem() {
    World& world = impl_->world;
    world.RemovePhaseHook(impl_->hookId);
    if (world.Service<RenderSystem>() == this) world.SetService<RenderSystem>(nullptr);
    for (Renderer* r : impl_->renderers) r->system_ = nullptr;
    for (Camera* c : impl_->cameras) c->system_ = nullptr;
    for (Light* l : impl_->lights) l->system_ = nullptr;
    impl_->Shutdown();
}

bool RenderSystem::ok() const { return impl_->ok; }
const std::string& RenderSystem::error() const { return impl_->error; }
bool RenderSystem::headless() const { return impl_->headless; }
int RenderSystem::width() const { return impl_->width; }
int RenderSystem::height() const { return impl_->height; }
glm::ivec2 RenderSystem::Size() const { return {impl_->width, impl_->height}; }
UiRenderer& RenderSystem::ui() { return impl_->uiRenderer; }
const RenderStats& RenderSystem::stats() const { return impl_->stats; }
// Null without the debug build flag, and in debug builds when the start failed or made no context,
// so callers must check.
DevOverlay* RenderSystem::devOverlay() {
#ifdef PELLARA_DEBUG_BUILD
    return impl_->devOverlay.get();
#else
    return nullptr;
#endif
}
// In registration order; the depth-sorted copy that Render draws from is kept apart in
// cameraOrder.
const std::vector<Camera*>& RenderSystem::cameras() const { return impl_->cameras; }

// A working windowed system replaces the arguments with the real drawable size, since the caller's
// numbers may be window units. Otherwise the arguments stand, and any window that exists is
// resized to them.
void RenderSystem::OnResize(int width, int height) {
    Impl& m = *impl_;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m.ok && !m.headless) {
        SDL_GL_GetDrawableSize(m.window, &width, &height);
    } else if (m.window) {
        SDL_SetWindowSize(m.window, width, height);
    }
    // An unchanged size stops here, so repeated resize events neither rebuild the target nor lose
    // the last frame.
    if (width == m.width && height == m.height) return;
    m.width = width;
    m.height = height;
    m.uiRenderer.SetScreenSize(width, height);
    if (!m.ok || !m.context) return;
    SDL_GL_MakeCurrent(m.window, m.context);
    DestroyTarget(m.frame);
    // The old pixels went with the old target, so readback is refused until Render has filled the
    // new one.
    m.hasFrame = false;
    if (!CreateTarget(m.frame, width, height, true))
        m.Fail("cannot create the " + std::to_string(width) + "x" + std::to_string(height) + " frame target");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Ids count up and are not handed out again, so unregistering an old id cannot remove a newer
// overlay. Overlays run in the order they were registered.
int RenderSystem::RegisterOverlay(std::function<void()> draw) {
    const int id = impl_->nextOverlayId++;
    impl_->overlays.push_back({id, std::move(draw)});
    return id;
}

void RenderSystem::UnregisterOverlay(int id) {
    std::erase_if(impl_->overlays, [id](const Impl::Overlay& o) { return o.id == id; });
}

// --- registration ------------------------------------------------------------------------------------------

namespace {
// The linear search keeps entries unique, and appending keeps registration order, which decides
// the light that is used and the order of cameras of equal depth.
template <class T> void AddTo(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T> void RemoveFrom(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}
} // namespace

// The back pointer and the list entry change together in each Add and Remove pair. The destructor
// walks the lists to find the components whose system_ it must reset.
void RenderSystem::Add(Renderer* renderer) {
    renderer->system_ = this;
    AddTo(impl_->renderers, renderer);
}
void RenderSystem::Remove(Renderer* renderer) {
    renderer->system_ = nullptr;
    RemoveFrom(impl_->renderers, renderer);
}
void RenderSystem::Add(Camera* camera) {
    camera->system_ = this;
    AddTo(impl_->cameras, camera);
}
void RenderSystem::Remove(Camera* camera) {
    camera->system_ = nullptr;
    RemoveFrom(impl_->cameras, camera);
}
void RenderSystem::Add(Light* light) {
    light->system_ = this;
    AddTo(impl_->lights, light);
}
void RenderSystem::Remove(Light* light) {
    light->system_ = nullptr;
    RemoveFrom(impl_->lights, light);
}

// --- the frame ---------------------------------------------------------------------------------------------

namespace {

// Drops alpha, which the uniforms filled from this do not take.
Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Draw items keep raw pointers to the material and its texture member, so the fallback must be one
// lasting object and not a temporary.
const Material& DefaultMaterial() {
    static const Material material;
    return material;
}

} // namespace

// Draws the cameras and then the UI into the system's own frame target, and copies that to the
// window at the end. The separate target is what lets ReadPixels work afterwards, as a back
// buffer's contents are undefined after a swap.
void RenderSystem::Render() {
    Impl& m = *impl_;
    if (!m.ok || !m.context) {
        m.uiRenderer.Clear();
        return;
    }
    const uint64_t start = SDL_GetPerformanceCounter();
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    // Measures from one Render start to the next, so the first call has nothing to measure. At
    // 10,000,000 ticks a second there are 10,000 per millisecond, and a gap of 166,000 ticks gives
    // 16.6 ms.
    if (m.lastFrameCounter) m.frameMilliseconds = static_cast<double>(start - m.lastFrameCounter) / ticksPerMs;
    m.lastFrameCounter = start;

    SDL_GL_MakeCurrent(m.window, m.context);
    glBindFramebuffer(GL_FRAMEBUFFER, m.frame.fbo);
    glViewport(0, 0, m.width, m.height);
    // The scissor limits glClear as well as draws; a leftover rectangle would leave old pixels
    // outside it.
    glDisable(GL_SCISSOR_TEST);
    m.stats = RenderStats{};

    std::vector<Camera*>& order = m.cameraOrder;
    // Sorting a copy leaves the registration order intact, and keeping it as a member reuses its
    // storage. Lower depths draw first and end up underneath. The sort is stable, so cameras A, B,
    // C with depths 1, 0, 1 draw as B, A, C.
    order.assign(m.cameras.begin(), m.cameras.end());
    std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // With no camera registered nothing else would clear the target, and the UI would land on the
    // previous frame. The colour mask is reset because earlier passes leave alpha writes off.
    if (order.empty()) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : order)
        if (camera->isActiveAndEnabled()) m.DrawCamera(*camera);
    m.DrawUi();

    // This is time on the CPU, not the GPU, and it is taken before the swap so a wait for vertical
    // sync does not count.
    m.renderMilliseconds = static_cast<double>(SDL_GetPerformanceCounter() - start) / ticksPerMs;
#ifdef PELLARA_DEBUG_BUILD
    if (m.devOverlay) m.devOverlay->Draw(m.frameMilliseconds, m.renderMilliseconds);
#endif

    if (m.headless) {
        glFlush();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Both rectangles are the same size, so pixels are copied one for one without filtering.
        glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(m.window);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.hasFrame = true;
    // Runs when the world's frame count is a multiple of 60, and after drawing, when this frame's
    // draw items no longer need their mesh pointers.
    if (m.world.time().frameCount % 60 == 0) m.SweepCaches();
}

// Runs one camera's whole pass. Opaque items go first and write depth; transparent ones are then
// tested against that depth without writing it, so a near transparent surface does not block
// another behind it.
void RenderSystem::Impl::DrawCamera(Camera& camera) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 view = camera.ViewMatrix();
    const Mat4 viewProjection = camera.ProjectionMatrix(aspect) * view;
    Clear(camera);
    if (camera.clearFlags == CameraClear::Sky) DrawSky(camera, viewProjection);
    CollectDrawItems(camera, view);
    // Has to come after DrawSky, which switches programs and turns off depth testing and culling;
    // this call turns both back on.
    const LitUniforms uniforms = SetLitFrameUniforms(viewProjection, camera.transform()->position());
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : opaqueItems) DrawLit(item, uniforms);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparentItems) DrawLit(item, uniforms);
    // glClear obeys the depth mask, and the clear in Render for an empty camera list does not set
    // it, so it must not stay off.
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

// The flags decide how cameras stack: DepthOnly keeps the earlier picture but lets new geometry
// cover it whatever its depth, while Nothing keeps the earlier depth too. The clear covers the
// whole target.
void RenderSystem::Impl::Clear(const Camera& camera) {
    // Clears write alpha 1; draws leave alpha alone, so the frame reads back opaque.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case CameraClear::SolidColor:
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Sky:
        // The sky draw replaces this black, but it does not write alpha, so the clear is still
        // needed to set alpha to 1.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Nothing:
        break;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void RenderSystem::Impl::DrawSky(const Camera& camera, const Mat4& viewProjection) {
    // Turning off the depth test also stops depth writes, so the buffer keeps its cleared value
    // and scene geometry covers the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky.Uniform("uSkyTop"), 1, glm::value_ptr(Rgb(camera.skyTop)));
    glUniform3fv(sky.Uniform("uSkyHorizon"), 1, glm::value_ptr(Rgb(camera.skyHorizon)));
    glUniform3fv(sky.Uniform("uSkyGround"), 1, glm::value_ptr(Rgb(camera.skyGround)));
    // Fine enough that the interpolated gradient cannot be told from a per-pixel one on a phone screen.
    constexpr int kSkyColumns = 8, kSkyRows = 32;
    glUniform1i(sky.Uniform("uColumns"), kSkyColumns);
    glUniform1i(sky.Uniform("uRows"), kSkyRows);
    glBindVertexArray(emptyVao);
    // The grid has 8 x 32 = 256 cells of two triangles, or 1536 vertices. No vertex data is bound,
    // so this count must agree with the uColumns and uRows given to the shader.
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    ++stats.drawCalls;
}

// Rebuilds both lists for one camera, with one item per material slot. Items hold raw pointers to
// meshes and materials, so they must be drawn before renderers, materials or cached meshes change.
void RenderSystem::Impl::CollectDrawItems(const Camera& camera, const Mat4& view) {
    opaqueItems.clear();
    transparentItems.clear();
    for (Renderer* renderer : renderers) {
        if (!renderer->isActiveAndEnabled()) continue;
        const int layer = renderer->gameObject()->layer();
        // A mask of 5, binary 101, shows layers 0 and 2 and hides layer 1. Layers outside 0 to 31
        // have no bit and are kept; the range check also keeps the shift defined.
        if (layer >= 0 && layer < 32 && !((static_cast<uint32_t>(camera.cullingMask) >> layer) & 1u)) continue;
        GpuMesh* mesh = MeshFor(*renderer);
        if (!mesh) continue;
        const Mat4 model = renderer->transform()->localToWorldMatrix();
        // Column 3 of the model matrix is its translation, so sorting goes by the object's origin,
        // not by its nearest vertex. A larger value is farther away.
        const float depth = (view * model[3]).z;
        // A renderer with no materials still gets one slot, which falls back to the default
        // material.
        const size_t slots = std::max<size_t>(renderer->sharedMaterials.size(), 1);
        for (size_t i = 0; i < slots; ++i) {
            const Material* material = i < renderer->sharedMaterials.size() ? renderer->sharedMaterials[i].get() : nullptr;
            if (!material) material = &DefaultMaterial();
            // Surplus materials draw the last range again: 3 materials on 2 ranges use ranges 0,
            // 1, 1. With fewer materials than ranges, the later ranges are not drawn. The clamp
            // needs ranges to be non-empty.
            const SubMesh range = mesh->ranges[std::min(i, mesh->ranges.size() - 1)];
            DrawItem item{mesh, range, material, &material->mainTexture, model, depth};
            (material->transparent ? transparentItems : opaqueItems).push_back(item);
        }
    }
    // Opaque by texture then mesh (fewer binds); transparent back to front.
    std::sort(opaqueItems.begin(), opaqueItems.end(), [](const DrawItem& a, const DrawItem& b) {
        // Addresses are compared only to bring equal textures together. Which group goes first is
        // arbitrary, as the depth test sorts out overlap.
        if (a.texture->get() != b.texture->get()) return a.texture->get() < b.texture->get();
        return a.mesh < b.mesh;
    });
    // Depths 2, 9, 5 become 9, 5, 2. All slots of one renderer share a depth, and the stable sort
    // keeps them in slot order, so layered materials blend the same way each frame.
    std::stable_sort(transparentItems.begin(), transparentItems.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
}

// Sets what stays the same for all of a camera's lit draws, both uniforms and GL state. DrawLit
// relies on this program, sampler and depth state still being in place, and on the returned
// locations, which belong to this program alone.
LitUniforms RenderSystem::Impl::SetLitFrameUniforms(const Mat4& viewProjection, const Vec3& eye) {
    glUseProgram(lit.id);
    // Per-draw uniforms, looked up once per camera rather than once per draw.
    const LitUniforms uniforms{lit.Uniform("uModel"),   lit.Uniform("uNormalMatrix"), lit.Uniform("uMainTexST"),
                               lit.Uniform("uColor"),   lit.Uniform("uEmission"),     lit.Uniform("uUnlit")};
    glUniformMatrix4fv(lit.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(lit.Uniform("uMainTex"), 0);
    // One light is used: the first active one in registration order. Disabling it hands over to
    // the next.
    Light* light = nullptr;
    for (Light* l : lights)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    // The shader is given the direction towards the light, the reverse of where it points. Without
    // a light this is a plain up vector paired with black. A negative intensity counts as zero, so
    // a light cannot subtract.
    const Vec3 toLight = light ? -glm::normalize(light->transform()->forward()) : Vec3{0, 1, 0};
    const Vec3 lightColor = light ? Rgb(light->color) * std::max(light->intensity, 0.0f) : Vec3{0};
    const RenderSystem& owner = *self;
    glUniform3fv(lit.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(lit.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(lit.Uniform("uAmbientSky"), 1, glm::value_ptr(Rgb(owner.ambientColor)));
    glUniform3fv(lit.Uniform("uAmbientGround"), 1, glm::value_ptr(Rgb(owner.ambientGroundColor)));
    glUniform1f(lit.Uniform("uWrap"), glm::clamp(owner.lightWrap, 0.0f, 1.0f));
    glUniform3fv(lit.Uniform("uRimColor"), 1, glm::value_ptr(Rgb(owner.rimColor) * owner.rimStrength));
    glUniform3fv(lit.Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
    const FogSettings& sceneFog = owner.fog;
    // The fog colour's fourth component carries the on/off switch, not an alpha.
    glUniform4f(lit.Uniform("uFogColor"), sceneFog.color.r, sceneFog.color.g, sceneFog.color.b,
                sceneFog.enabled ? 1.0f : 0.0f);
    glUniform2f(lit.Uniform("uFogRange"), sceneFog.start, sceneFog.end);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a range drawn again at the same depth pass the test, as happens with
    // surplus material slots; a strict less would reject the second layer.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    return uniforms;
}

void RenderSystem::Impl::DrawLit(const DrawItem& item, const LitUniforms& uniforms) {
    const Material& mat = *item.material;
    glUniformMatrix4fv(uniforms.model, 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 linear(item.model);
    // The inverse transpose keeps normals perpendicular to a surface under uneven scale: scaling x
    // by 2 multiplies the normal's x by 0.5.
    glUniformMatrix3fv(uniforms.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::inverseTranspose(linear)));
    glUniform4f(uniforms.mainTexST, mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                mat.mainTextureOffset.y);
    glUniform4f(uniforms.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glUniform3fv(uniforms.emission, 1, glm::value_ptr(Rgb(mat.emission)));
    glUniform1i(uniforms.unlit, mat.unlit ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureId(mat.mainTexture));
    // Mirroring scales turn the winding round.
    glFrontFace(glm::determinant(linear) < 0 ? GL_CCW : GL_CW);
    glBindVertexArray(item.mesh->vao);
    // The range start counts indices, but GL wants a byte offset into the bound index buffer:
    // start 36 becomes 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.range.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(item.range.start) * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(item.range.count / 3);
}

// Overlay callbacks run first, so what they queue goes out in this same frame. Both ways out clear
// the queue, which keeps old vertices from being drawn again.
void RenderSystem::Impl::DrawUi() {
    const std::vector<Overlay> callbacks = overlays; // an overlay may unregister itself while running
    for (const Overlay& o : callbacks) o.draw();
    const std::vector<UiVertex>& vertices = uiRenderer.vertices();
    if (vertices.empty()) {
        uiRenderer.Clear();
        return;
    }
    // Target, viewport and masks are set again so the UI does not depend on the state that cameras
    // or overlay callbacks left behind.
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glViewport(0, 0, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui.id);
    glUniform2f(ui.Uniform("uScreenSize"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, clampSampler);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Capacity counts vertices and at least doubles when exceeded: from 1000, a need of 1200 gives
    // 2000 and a need of 2500 gives 2500. This limits how often the buffer changes size.
    if (vertices.size() > uiVboCapacity) uiVboCapacity = std::max(vertices.size(), uiVboCapacity * 2);
    // Passing null gives the buffer fresh storage, so the driver need not wait for earlier draws
    // that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboCapacity * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data());
    // Batches are drawn in list order with no depth test, so later ones cover earlier ones. Each
    // sets or disables the scissor itself, so one batch's clip does not reach the next.
    for (const UiRenderer::Batch& batch : uiRenderer.batches()) {
        if (batch.clipped) {
            const UiScissor scissor = ScissorOf(batch.clip);
            glEnable(GL_SCISSOR_TEST);
            glScissor(scissor.x, scissor.y, scissor.width, scissor.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureId(batch.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    uiRenderer.Clear();
}

// --- readback ----------------------------------------------------------------------------------------------

bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& m = *impl_;
    // hasFrame is set by Render and cleared when a resize rebuilds the target. On this early
    // return the output arguments are left untouched.
    if (!m.ok || !m.hasFrame) return false;
    SDL_GL_MakeCurrent(m.window, m.context);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame.fbo);
    width = m.width;
    height = m.height;
    // Four bytes a pixel, widened to size_t before multiplying so large frames do not overflow
    // int. A 1920x1080 frame takes 8,294,400 bytes.
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows must be packed without gaps to fit the buffer. With an alignment of 8 left by other
    // code, a 3 pixel row of 12 bytes would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        // Tells apart a failed system, one that has not rendered since its target was made, and
        // one that runs without a context.
        const std::string why = !impl_->ok        ? ": " + impl_->error
                                : impl_->context ? std::string(" (nothing rendered yet)")
                                                 : std::string(" (no context: nothing is drawn)");
        impl_->world.log().Error("render: no frame to save as " + path + why);
        return false;
    }
    // PNG rows run top to bottom; GL's run bottom to top.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(rgba.size());
    // For a height of 3, output rows 0, 1, 2 come from rows 2, 1, 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(&rgba[static_cast<size_t>(h - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        impl_->world.log().Error("render: cannot write the screenshot " + path);
        return false;
    }
    return true;
}

// Draws the source through the UI program into a temporary target and reads the result into a new
// texture, or returns null on failure. Framebuffer and viewport are put back; blend, depth, cull
// and mask state are not, because the camera and UI passes set their own.
std::shared_ptr<Texture> RenderSystem::RenderTextureToTexture(const Texture& source) {
    Impl& m = *impl_;
    if (!m.ok || !m.context) return nullptr;
    const int w = source.width, h = source.height;
    // The upload reads width x height x 4 bytes, so a shorter pixel array would be read past its
    // end; a 2x2 texture needs 16 bytes.
    if (w <= 0 || h <= 0 || source.pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        m.world.log().Error("render: texture " + source.path() + " has no pixels to draw");
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    GLint previousFbo = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLuint sourceId = 0;
    glGenTextures(1, &sourceId);
    UploadTexturePixels(sourceId, w, h, source.pixels.data());
    RenderTarget target;
    std::shared_ptr<Texture> copy;
    if (CreateTarget(target, w, h, false)) {
        glViewport(0, 0, w, h);
        // Unlike the frame passes, this one writes alpha, and blending is off so the source's
        // alpha is stored and not mixed with the target.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(m.ui.id);
        glUniform2f(m.ui.Uniform("uScreenSize"), static_cast<float>(w), static_cast<float>(h));
        glUniform1i(m.ui.Uniform("uTexture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sourceId);
        glBindSampler(0, m.clampSampler);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const Color white;
        // Two triangles in pixel units cover the whole target, since uScreenSize is the texture's
        // size here. Culling is off, so their winding does not matter.
        const UiVertex quad[6] = {{{0, 0}, {0, 0}, white},   {{fw, 0}, {1, 0}, white}, {{fw, fh}, {1, 1}, white},
                                  {{0, 0}, {0, 0}, white},   {{fw, fh}, {1, 1}, white}, {{0, fh}, {0, 1}, white}};
        glBindVertexArray(m.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
        // The quad borrows the UI's buffer. The minimum of 6 makes it fit even before any UI was
        // drawn, and keeping a larger capacity matches what DrawUi expects.
        m.uiVboCapacity = std::max<size_t>(m.uiVboCapacity, 6);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.uiVboCapacity * sizeof(UiVertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        copy = std::make_shared<Texture>(w, h);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL writes straight into the new texture, so its constructor must have sized pixels to
        // width x height x 4 bytes.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, copy->pixels.data());
        copy->SetIdentity(source.path());
    } else {
        m.world.log().Error("render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                            " render target for " + source.path());
    }
    // Reached whether or not the target was created, so the caller's binding is restored and both
    // temporary GL objects are released on either path.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    DestroyTarget(target);
    glDeleteTextures(1, &sourceId);
    return copy;
}

} // namespace engine
