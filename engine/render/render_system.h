#pragma once
// RenderSystem: the window, its OpenGL 3.3 core context and the renderer, as a World service.
//
// It registers itself (world.Service<RenderSystem>()) and a Render phase hook that draws each frame: every
// enabled camera in depth order (sky or clear, opaque meshes, then transparent ones back to front), then the
// 2D overlay (UiRenderer batches and the registered overlay callbacks) and, in debug builds, the developer
// overlay. Every frame is drawn into an offscreen target of the window's size, so the last frame can always be
// read back; with a window it is then copied to the screen and presented.
//
// Headless (asked for, or no DISPLAY / WAYLAND_DISPLAY): SDL's offscreen video driver with the same renderer.
// The window does not pump SDL events: the input module does and calls OnResize.
// When frames are drawn (`schedule`): every frame by the Render phase (a window, and tests that read pixels
// back), only on request (Render() called by the owner: a headless run that saves just its last frame), or
// never (a headless run with nothing to save: no SDL video, no window, no GL context; the system still keeps
// the screen size, the cameras and the lights, so everything that asks it behaves alike, and readbacks fail).
// When the window or context cannot be made, ok() is false, error() says why (also logged once) and every call
// does nothing (readbacks return false / null). Destroy it before its World.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Camera;
class DevOverlay;
class Light;
class Renderer;
class Texture;
class UiRenderer;
class World;

enum class RenderSchedule {
    EachFrame, // the Render phase hook draws every frame
    OnRequest, // only Render() calls draw; the hook only drops the frame's 2D submissions
    Never,     // no context at all (headless only; a window always draws each frame)
};

struct RenderSettings {
    int width = 585;   // pixels; portrait by default (9:19.5); offscreen, the target's size
    int height = 1266; // pixels
    // A window becomes the largest size of the same shape that fits the usable area of the display it opens on
    // (with room for its frame); offscreen targets keep width x height.
    bool fitToDisplay = true;
    bool resizable = true;
    std::string title = "Pellara";
    bool headless = false; // offscreen driver and target, no visible window
    bool vsync = true;     // windowed only
    RenderSchedule schedule = RenderSchedule::EachFrame; // headless only
};

// The largest width x height of the shape of `width` x `height` that fits a display of the given size with room
// for a window frame (the size itself when any size is not positive). Exposed for tests.
void FitToDisplay(int width, int height, int displayWidth, int displayHeight, int& outWidth, int& outHeight);

struct FogSettings {
    bool enabled = false;
    Color color{0.78f, 0.89f, 0.98f, 1};
    float start = 40;  // metres from the camera where fog begins
    float end = 160;   // metres where it is complete
};

struct RenderStats {
    int drawCalls = 0;
    int uiDrawCalls = 0; // of drawCalls, those of the 2D overlay
    int triangles = 0;
};

class RenderSystem {
public:
    RenderSystem(World& world, RenderSettings settings = {});
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // False when the window or context could not be made. True with RenderSchedule::Never (nothing failed).
    bool ok() const;
    const std::string& error() const;
    bool headless() const;

    // Size of the drawing surface in pixels.
    int width() const;
    int height() const;
    glm::ivec2 Size() const;
    // The window now has this size (pixels, each >= 1); the offscreen target follows.
    void OnResize(int width, int height);

    // Draws one frame of the world as it stands (the Render hook calls it on the EachFrame schedule). Does
    // nothing without a context.
    void Render();

    // Lighting of lit materials.
    Color ambientColor{0.50f, 0.53f, 0.60f, 1};       // from above (sky)
    Color ambientGroundColor{0.30f, 0.29f, 0.29f, 1}; // from below
    float lightWrap = 0.4f;                           // [0, 1]: softens the light's terminator
    Color rimColor{1, 1, 1, 1};
    float rimStrength = 0.22f;                        // [0, 1]
    FogSettings fog;

    // The 2D overlay of this frame.
    UiRenderer& ui();
    // `draw` runs every frame after the 3D pass, in registration order, to submit 2D draws. Returns an id.
    int RegisterOverlay(std::function<void()> draw);
    void UnregisterOverlay(int id);

    // The last frame's pixels, RGBA8, row 0 at the bottom. False when there is no frame yet or no context.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the last frame as a PNG (top row first). False, with one error line, when it cannot.
    bool SaveScreenshot(const std::string& path);
    // Draws `source` into a temporary target of its size and reads that back into a new, readable texture.
    // The framebuffer bound before the call is bound again. Null without a context.
    std::shared_ptr<Texture> RenderTextureToTexture(const Texture& source);

    // Counts of the last frame.
    const RenderStats& stats() const;
    // The developer overlay; null in release builds or without a context.
    DevOverlay* devOverlay();

    // Registration by the components (OnEnable / OnDisable).
    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    void Add(Camera* camera);
    void Remove(Camera* camera);
    void Add(Light* light);
    void Remove(Light* light);
    const std::vector<Camera*>& cameras() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
