#pragma once
// InputSystem: the frame's input. In the Input phase it takes the queued injected events, then (when SDL video
// is initialised) polls SDL's event queue, and turns them into touches, mouse and key state, text input,
// window signals and gesture updates. Without SDL video (headless tests) only injected events exist.
//
// Coordinates: pixels with the origin at the bottom-left pixel, y up; (0, 0) to (width-1, height-1). SDL's
// top-left origin is converted here and nowhere else; high-DPI window points are scaled to pixels.
//
// Window signals: quit -> World::RequestQuit; minimised (or focus lost, when `pauseOnFocusLoss`) ->
// World::SetApplicationPaused(true), restored / focus back -> (false); a size change -> onResize(w, h). In the
// background only these are handled; other events, injected ones included, wait for the first frame back.
// Raw listeners see every SDL event before the system; one that returns true consumes it, so it makes no touch,
// key or text (window signals are always handled).
//
// Touches: the mouse's left button is finger 0; SDL fingers take the lowest free id. A touch reads Began in
// the frame it went down, Moved or Stationary while held, Ended (or Canceled) in the frame it was lifted and is
// gone the frame after. A touch that went down and up within one frame reads Began, then Ended next frame.
// deltaPosition is the movement since the previous frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/listeners.h"

union SDL_Event; // SDL's own header stays out of the engine's headers

namespace engine {

class World;
class PanGesture;
class ScreenKeyboard;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};      // pixels, bottom-left origin
    Vec2 deltaPosition{0}; // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Mouse buttons for GetMouseButton*.
enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

struct InputSettings {
    int screenWidth = 1080;        // pixels; used until a window reports its size
    int screenHeight = 1920;
    float dpi = 0;                 // dots per inch; 0 = ask the display (160 when it cannot tell)
    bool pauseOnFocusLoss = true;  // focus loss pauses the application like minimising does
    int eventCapacity = 256;       // injected events reserved at start
};

class InputSystem {
public:
    // Registers itself as the world's InputSystem service and its Input phase hook.
    InputSystem(World& world, InputSettings settings = {});
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // --- touches and mouse -----------------------------------------------------------------------------
    int touchCount() const;
    // The i-th touch of this frame, 0 <= i < touchCount().
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const;
    // Last known pointer position, pixels, bottom-left origin.
    Vec2 mousePosition() const;
    bool GetMouseButton(MouseButton button) const;     // held
    bool GetMouseButtonDown(MouseButton button) const; // pressed this frame
    bool GetMouseButtonUp(MouseButton button) const;   // released this frame

    // --- keys: SDL keycodes (as int), or key names as SDL spells them ("Escape", "Return", "A") -------------
    static int KeyFromName(std::string_view name); // 0 for an unknown name
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    bool GetKey(std::string_view name) const { return GetKey(KeyFromName(name)); }
    bool GetKeyDown(std::string_view name) const { return GetKeyDown(KeyFromName(name)); }
    bool GetKeyUp(std::string_view name) const { return GetKeyUp(KeyFromName(name)); }

    // --- screen ------------------------------------------------------------------------------------------
    int screenWidth() const;
    int screenHeight() const;
    // Dots per inch of the display (the setting, SDL's answer, or 160).
    float dpi() const;
    float CentimetresToPixels(float cm) const;
    // Sets the pointer space size (the window does this through its events); fires onResize when it changes.
    void SetScreenSize(int width, int height);

    // --- listeners (ids for RemoveListener) -----------------------------------------------------------------
    Listeners<void(int width, int height)> onResize;
    // `fn` sees every event first; true consumes it.
    int AddRawEventListener(std::function<bool(const SDL_Event& event)> fn);
    // Typed text while text input is on (UTF-8).
    int AddTextListener(std::function<void(const std::string& utf8)> fn);
    // Key presses (repeats included) and releases, for text fields' Backspace and Enter.
    int AddKeyListener(std::function<void(int key, bool down)> fn);
    void RemoveListener(int id);

    // Text input for UI fields and the on-screen keyboard (SDL_StartTextInput when SDL video is on).
    void StartTextInput();
    void StopTextInput();
    bool textInputActive() const;

    // --- gestures ------------------------------------------------------------------------------------------
    // A pan recognizer updated every Input phase while the caller holds it. `thresholdPixels` < 0 takes the
    // default, 0.5 cm at the screen's DPI.
    std::shared_ptr<PanGesture> CreatePanGesture(float thresholdPixels = -1);

    // --- injection (tests, the autoplay player) ---------------------------------------------------------------
    // Queued and processed at the next Input phase, in order, exactly like real events. `pixelPos` is already
    // in bottom-left pixels. Stationary is ignored (a held touch needs no event).
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 pixelPos);
    // Queues a copy of an SDL event (top-left SDL coordinates), translated like a polled one.
    void InjectSdlEvent(const SDL_Event& event);

    // The keyboard that receives text and keys (used by ScreenKeyboard).
    void SetActiveKeyboard(const std::shared_ptr<ScreenKeyboard>& keyboard);
    void ReleaseKeyboard(const ScreenKeyboard* keyboard);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
