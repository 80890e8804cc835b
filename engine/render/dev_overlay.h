#pragma once
// The developer overlay of debug builds (PELLARA_DEBUG_BUILD): the scene hierarchy (objects, active flags,
// components by registered type name), frame times and a time scale slider. F1 or the backquote key toggles it.
// The input module forwards each SDL event to HandleSdlEvent; the RenderSystem draws it last in the frame.
#include <memory>

union SDL_Event;

namespace engine {

class RenderSystem;
class World;

class DevOverlay {
public:
    DevOverlay(World& world, RenderSystem& render);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // True when the overlay used the event (the toggle key, or pointer and keys while the overlay has focus):
    // the caller should then not pass it to the game.
    bool HandleSdlEvent(const SDL_Event& event);

    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Called by the RenderSystem at the end of its frame with the current GL framebuffer bound.
    void Draw(double frameMilliseconds, double renderMilliseconds);

private:
    struct State;
    bool EnsureStarted();

    World& world_;
    RenderSystem& render_;
    std::unique_ptr<State> state_;
    bool visible_ = false;
    bool failed_ = false;
};

} // namespace engine
