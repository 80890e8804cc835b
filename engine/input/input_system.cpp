// InputSystem: the event pump and its translation.
//   setup, queries, listeners, gestures and keyboard, injection
//   touches           per-frame phases and deltas
//   the frame         injected events first, then SDL_PollEvent, then gestures; the background's pump
//   translation       window signals, raw listeners, mouse and fingers -> touches, keys, text
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/input/pan_gesture.h"
#include "engine/input/screen_keyboard.h"

namespace engine {

namespace {

// 0.5 cm at this density is 0.5 / 2.54 * 160, about 31.5 pixels, which is the default pan
// threshold when no display answers.
constexpr float kFallbackDpi = 160.0f;
constexpr float kPanThresholdCm = 0.5f;
// Touches that are ended or waiting to end still count towards this limit until BeginTouchFrame
// removes them.
constexpr int kMaxTouches = 16;

// Part of a touch's identity: an injected finger 0 and the mouse's finger 0 are two separate
// touches.
enum class TouchSource { Mouse, Finger, Injected };

// The private half of a touch. records[i] belongs to touches[i], so the two vectors must be pushed
// to and erased from together, at the same index.
struct TouchRecord {
    TouchSource source;
    int64_t sdlDevice = 0;
    int64_t sdlFinger = 0;
    Vec2 framePosition{0}; // where the touch was at the start of this frame
    // Set when the lift arrives in the frame the touch began. The three fields below hold that
    // lift until BeginTouchFrame applies it.
    bool endPending = false;
    TouchPhase endPhase = TouchPhase::Ended;
    Vec2 endPosition{0};
};

// isSdl selects the valid half: `sdl` when true, otherwise fingerId, phase and position.
struct QueuedEvent {
    bool isSdl;
    SDL_Event sdl;
    int fingerId;
    TouchPhase phase;
    Vec2 position;
};

// Presses and releases are stored as frame numbers and compared with the current frame, so nothing
// has to be cleared between frames. A key pressed and released within one frame answers true to
// both Down and Up in that frame.
struct KeyState {
    bool held = false;
    int64_t downFrame = -1;
    int64_t upFrame = -1;
};

// Listeners of one kind sharing the system's id counter; safe against removal while being called.
template <class Fn>
struct ListenerList {
    struct Entry {
        int id;
        Fn fn;
    };
    std::vector<Entry> entries;
    // How many ForEach calls are running, nested ones included. Entries are erased only at 0, so
    // indices stay valid during a walk.
    int depth = 0;

    // Empties the matching entry's function, so a walk in progress skips it, and leaves the
    // erasing to the outermost ForEach if there is one. An unknown id changes nothing.
    void Remove(int id) {
        for (Entry& e : entries)
            if (e.id == id) e.fn = nullptr;
        if (depth == 0) Compact();
    }
    void Compact() {
        std::erase_if(entries, [](const Entry& e) { return !e.fn; });
    }
    // Calls `call` with each listener in the order they were added, until one call returns true.
    template <class Call> void ForEach(Call&& call) {
        ++depth;
        // The count is taken up front, so a listener added during the walk first hears the next
        // event. The list cannot shrink below n meanwhile, because erasing waits for depth 0.
        const size_t n = entries.size();
        for (size_t i = 0; i < n; ++i)
            if (entries[i].fn && call(entries[i].fn)) break;
        if (--depth == 0) Compact();
    }
};

// Asked again at each use rather than remembered, so SDL video may start or stop during the
// system's lifetime.
bool VideoOn() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

} // namespace

struct InputSystem::Impl {
    World* world;
    InputSettings settings;
    int hookId = 0;
    int backgroundHookId = 0;
    int width;
    int height;
    float dpi = 0;
    // The window whose pixel size was last adopted; WindowToPixels measures again when an event
    // comes from a different one.
    uint32_t windowId = 0;

    // Events for the next Input phase are added to `queue`; ProcessQueued swaps it with
    // `processing` and walks that one, so the vector being walked does not grow.
    std::vector<QueuedEvent> queue;
    std::vector<QueuedEvent> processing;
    std::vector<Touch> touches;
    std::vector<TouchRecord> records;

    Vec2 mouse{0};
    // Indexed by MouseButton: 0 left, 1 right, 2 middle. MouseButtonEvent maps SDL's button
    // numbers to the same order.
    KeyState mouseButtons[3];
    // A key gets its entry at its first event. The queries use find, so asking about an unseen key
    // adds nothing.
    std::unordered_map<int, KeyState> keys;

    // One counter for all three lists, so an id names one listener across them and RemoveListener
    // needs no kind.
    int nextListenerId = 1;
    ListenerList<std::function<bool(const SDL_Event&)>> raw;
    ListenerList<std::function<void(const std::string&)>> text;
    ListenerList<std::function<void(int, bool)>> key;

    // What callers asked for, kept even without SDL video; TextEvent checks it before passing text
    // on.
    bool textInput = false;
    // The reasons to pause are kept apart and combined in UpdatePaused, so clearing one does not
    // resume while another still holds. `paused` is the last combined state reported to the world.
    bool minimized = false;
    bool focusLost = false;
    bool background = false;
    bool paused = false;

    // Weak, so a gesture lives as long as its caller holds it; UpdateGestures drops the expired
    // ones.
    std::vector<std::weak_ptr<PanGesture>> gestures;
    std::weak_ptr<ScreenKeyboard> keyboard;
    // Needed to reach SetScreenSize, which also fires onResize, from the event handlers.
    InputSystem* system = nullptr;

    int64_t Frame() const { return world->time().frameCount; }

    // The frame's steps (see "the frame" below).
    void ProcessFrame();
    void ProcessBackground();
    void ProcessQueued();
    void PollSdl();
    void UpdateGestures();
    void Translate(const SDL_Event& e);
    bool WindowSignal(const SDL_Event& e);
    void WindowEvent(const SDL_WindowEvent& e);
    void UpdatePaused();
    void MouseMotion(const SDL_MouseMotionEvent& e);
    void MouseButtonEvent(const SDL_MouseButtonEvent& e, bool down);
    void FingerEvent(const SDL_TouchFingerEvent& e, TouchPhase phase);
    void KeyEvent(const SDL_KeyboardEvent& e, bool down);
    void TextEvent(const SDL_TextInputEvent& e);
    void RouteTouch(TouchSource source, int64_t device, int64_t finger, int fingerId, TouchPhase phase, Vec2 pos);
    Vec2 WindowToPixels(float x, float y, uint32_t windowId);
};

// --- setup --------------------------------------------------------------------------------------------------

InputSystem::InputSystem(World& world, InputSettings settings) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world = &world;
    m.system = this;
    m.settings = settings;
    // At least 1, so that width - 1 and height - 1, used in the coordinate conversions, do not go
    // negative.
    m.width = std::max(1, settings.screenWidth);
    m.height = std::max(1, settings.screenHeight);
    const size_t capacity = static_cast<size_t>(std::max(16, settings.eventCapacity));
    m.queue.reserve(capacity);
    m.processing.reserve(capacity);
    m.touches.reserve(kMaxTouches);
    m.records.reserve(kMaxTouches);
    m.keys.reserve(128);
    world.SetService<InputSystem>(this);
    // The hooks capture the Impl by reference. It is heap-allocated and its address stays fixed,
    // and the destructor must remove both hooks before it goes.
    m.hookId = world.AddPhaseHook(FramePhase::Input, [&m] { m.ProcessFrame(); });
    // In the background too: the window event that brings the application back is one of these.
    m.backgroundHookId = world.AddPhaseHook(FramePhase::Background, [&m] { m.ProcessBackground(); });
}

InputSystem::~InputSystem() {
    Impl& m = *impl_;
    m.world->RemovePhaseHook(m.hookId);
    m.world->RemovePhaseHook(m.backgroundHookId);
    // Another InputSystem may have registered since; its registration is left in place.
    if (m.world->Service<InputSystem>() == this) m.world->SetService<InputSystem>(nullptr);
    // The keyboard is owned elsewhere and can outlive this system, so its back pointer is cleared.
    if (auto kb = m.keyboard.lock()) kb->input_ = nullptr;
    if (m.textInput && VideoOn()) SDL_StopTextInput();
}

// --- queries ------------------------------------------------------------------------------------------------

int InputSystem::touchCount() const { return static_cast<int>(impl_->touches.size()); }
// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// too.
const Touch& InputSystem::GetTouch(int index) const { return impl_->touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& InputSystem::touches() const { return impl_->touches; }
Vec2 InputSystem::mousePosition() const { return impl_->mouse; }

bool InputSystem::GetMouseButton(MouseButton button) const { return impl_->mouseButtons[static_cast<int>(button)].held; }
bool InputSystem::GetMouseButtonDown(MouseButton button) const {
    return impl_->mouseButtons[static_cast<int>(button)].downFrame == impl_->Frame();
}
bool InputSystem::GetMouseButtonUp(MouseButton button) const {
    return impl_->mouseButtons[static_cast<int>(button)].upFrame == impl_->Frame();
}

int InputSystem::KeyFromName(std::string_view name) {
    // SDL needs a null-terminated string, which a string_view does not promise.
    const std::string n(name);
    const SDL_Keycode k = SDL_GetKeyFromName(n.c_str());
    return k == SDLK_UNKNOWN ? 0 : static_cast<int>(k);
}

bool InputSystem::GetKey(int key) const {
    auto it = impl_->keys.find(key);
    return it != impl_->keys.end() && it->second.held;
}
bool InputSystem::GetKeyDown(int key) const {
    auto it = impl_->keys.find(key);
    return it != impl_->keys.end() && it->second.downFrame == impl_->Frame();
}
bool InputSystem::GetKeyUp(int key) const {
    auto it = impl_->keys.find(key);
    return it != impl_->keys.end() && it->second.upFrame == impl_->Frame();
}

int InputSystem::screenWidth() const { return impl_->width; }
int InputSystem::screenHeight() const { return impl_->height; }

// Tries the setting, then the remembered display answer, then SDL's first display. The fallback is
// not remembered, so a call made before video starts does not stop a later one from getting the
// real value.
float InputSystem::dpi() const {
    Impl& m = *impl_;
    if (m.settings.dpi > 0) return m.settings.dpi;
    if (m.dpi > 0) return m.dpi;
    float ddpi = 0;
    if (VideoOn() && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        m.dpi = ddpi; // the display is known from now on
        return ddpi;
    }
    return kFallbackDpi;
}

float InputSystem::CentimetresToPixels(float cm) const { return cm / 2.54f * dpi(); }

void InputSystem::SetScreenSize(int width, int height) {
    Impl& m = *impl_;
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size stops here, so repeated reports from the window do not fire onResize.
    if (width == m.width && height == m.height) return;
    m.width = width;
    m.height = height;
    // Fired after the new size is stored, so a listener that reads screenWidth() or screenHeight()
    // gets the new values.
    onResize.Invoke(width, height);
}

// --- listeners ----------------------------------------------------------------------------------------------

int InputSystem::AddRawEventListener(std::function<bool(const SDL_Event&)> fn) {
    impl_->raw.entries.push_back({impl_->nextListenerId, std::move(fn)});
    return impl_->nextListenerId++;
}
int InputSystem::AddTextListener(std::function<void(const std::string&)> fn) {
    impl_->text.entries.push_back({impl_->nextListenerId, std::move(fn)});
    return impl_->nextListenerId++;
}
int InputSystem::AddKeyListener(std::function<void(int, bool)> fn) {
    impl_->key.entries.push_back({impl_->nextListenerId, std::move(fn)});
    return impl_->nextListenerId++;
}
void InputSystem::RemoveListener(int id) {
    impl_->raw.Remove(id);
    impl_->text.Remove(id);
    impl_->key.Remove(id);
}

void InputSystem::StartTextInput() {
    // Starts are not counted: after two starts, a single stop turns text input off.
    if (impl_->textInput) return;
    impl_->textInput = true;
    if (VideoOn()) SDL_StartTextInput();
}
void InputSystem::StopTextInput() {
    if (!impl_->textInput) return;
    impl_->textInput = false;
    if (VideoOn()) SDL_StopTextInput();
}
bool InputSystem::textInputActive() const { return impl_->textInput; }

// --- gestures and keyboard ------------------------------------------------------------------------------------

std::shared_ptr<PanGesture> InputSystem::CreatePanGesture(float thresholdPixels) {
    // Zero is kept as a real threshold; only a negative value selects the default. The conversion
    // uses the DPI known at this moment.
    auto gesture = std::make_shared<PanGesture>(thresholdPixels < 0 ? CentimetresToPixels(kPanThresholdCm)
                                                                    : thresholdPixels);
    impl_->gestures.push_back(gesture);
    return gesture;
}

void InputSystem::SetActiveKeyboard(const std::shared_ptr<ScreenKeyboard>& keyboard) {
    std::shared_ptr<ScreenKeyboard> previous = impl_->keyboard.lock();
    // Replaced before the old keyboard loses focus: if LoseFocus leads to ReleaseKeyboard, the old
    // one is no longer active, so the new keyboard and text input are left alone.
    impl_->keyboard = keyboard;
    if (previous && previous != keyboard) previous->LoseFocus();
    if (keyboard) StartTextInput();
}

void InputSystem::ReleaseKeyboard(const ScreenKeyboard* keyboard) {
    // A keyboard that has already been replaced must not switch off text input for its successor.
    if (impl_->keyboard.lock().get() != keyboard) return;
    impl_->keyboard.reset();
    StopTextInput();
}

// --- injection ----------------------------------------------------------------------------------------------

void InputSystem::InjectTouch(int fingerId, TouchPhase phase, Vec2 pixelPos) {
    // RouteTouch treats any phase other than Began and Moved as a lift, so a Stationary event let
    // through would end the touch.
    if (phase == TouchPhase::Stationary) return;
    QueuedEvent e{};
    e.isSdl = false;
    e.fingerId = fingerId;
    e.phase = phase;
    e.position = pixelPos;
    impl_->queue.push_back(e);
}

void InputSystem::InjectSdlEvent(const SDL_Event& sdlEvent) {
    QueuedEvent e{};
    e.isSdl = true;
    e.sdl = sdlEvent;
    impl_->queue.push_back(e);
}

// --- touches ------------------------------------------------------------------------------------------------

namespace {

// Ages last frame's touches: ended ones go, held ones become Stationary, a touch lifted in the frame it went
// down now reads its end.
void BeginTouchFrame(std::vector<Touch>& touches, std::vector<TouchRecord>& records) {
    // Walks backwards so that erasing an element does not shift those still to be visited.
    for (size_t i = touches.size(); i-- > 0;) {
        if (touches[i].phase == TouchPhase::Ended || touches[i].phase == TouchPhase::Canceled) {
            touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = 0; i < touches.size(); ++i) {
        Touch& t = touches[i];
        TouchRecord& r = records[i];
        // Taken before a waiting end is applied: the last frame's final position is this frame's
        // start.
        r.framePosition = t.position;
        // Example: down at (100, 100) and lifted at (130, 100) in frame 1. Frame 1 shows Began at
        // (100, 100); frame 2 shows Ended at (130, 100) with delta (30, 0); frame 3 removes the
        // touch.
        if (r.endPending) {
            r.endPending = false;
            t.phase = r.endPhase;
            t.deltaPosition = r.endPosition - t.position;
            t.position = r.endPosition;
        } else {
            // Provisional: a move or lift translated later in this frame overwrites it.
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = Vec2(0);
        }
    }
}

// Index of the live touch (not ended, not waiting to end) matching `pred`, or -1.
template <class Pred>
int FindLive(const std::vector<Touch>& touches, const std::vector<TouchRecord>& records, Pred pred) {
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        // Skipping a waiting end lets a second press of the same pointer in one frame start a new
        // touch instead of being taken for one still held.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled || records[i].endPending) continue;
        if (pred(t, records[i])) return static_cast<int>(i);
    }
    return -1;
}

void BeginTouch(std::vector<Touch>& touches, std::vector<TouchRecord>& records, int fingerId, TouchRecord record,
                Vec2 position) {
    // A touch over the limit is dropped whole: its later moves and lift find no live touch and
    // RouteTouch ignores them.
    if (touches.size() >= static_cast<size_t>(kMaxTouches)) return;
    record.framePosition = position;
    touches.push_back(Touch{fingerId, position, Vec2(0), TouchPhase::Began});
    records.push_back(record);
}

// Measures from the frame's start, so several moves in one frame add up: from x = 10, moves to 15
// and then 22 give a delta of 12, not 7.
void MoveTouch(Touch& t, const TouchRecord& r, Vec2 position) {
    t.position = position;
    t.deltaPosition = position - r.framePosition;
    // Began stays visible for its whole frame, even when the touch also moves in it.
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
}

// A touch from an earlier frame ends at once; one that began this frame has its end stored for
// BeginTouchFrame.
void EndTouch(Touch& t, TouchRecord& r, TouchPhase phase, Vec2 position) {
    if (t.phase == TouchPhase::Began) {
        // Keep Began visible for this frame; the end shows next frame.
        r.endPending = true;
        r.endPhase = phase;
        r.endPosition = position;
        return;
    }
    t.phase = phase;
    t.position = position;
    t.deltaPosition = position - r.framePosition;
}

// With ids 0 and 2 in use it returns 1. Touches of every source count, and so do those that ended
// this frame, because they are still listed; the ids in one frame's list therefore do not clash
// with the new one.
int LowestFreeFingerId(const std::vector<Touch>& touches) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const Touch& t : touches) used = used || t.fingerId == id;
        if (!used) return id;
    }
}

} // namespace

// --- the frame ------------------------------------------------------------------------------------------------
// One Input phase: age last frame's touches, translate the injected events and then SDL's, update gestures.

void InputSystem::Impl::ProcessFrame() {
    // Must come before the events: run after them, it would turn this frame's Began and Moved into
    // Stationary and remove its Ended touches unseen.
    BeginTouchFrame(touches, records);
    ProcessQueued();
    if (VideoOn()) PollSdl();
    // Last, so gestures see the touch list with all of this frame's events applied.
    UpdateGestures();
}

// Injected events first, in order; listeners may inject more, which wait for the next frame.
void InputSystem::Impl::ProcessQueued() {
    // `processing` was emptied at the end of the previous run, so `queue` is empty after the swap
    // and collects what listeners inject. Both vectors keep their capacity.
    processing.swap(queue);
    for (const QueuedEvent& q : processing) {
        if (q.isSdl) {
            Translate(q.sdl);
            continue;
        }
        RouteTouch(TouchSource::Injected, 0, 0, q.fingerId, q.phase, q.position);
        // Injected touches also move the pointer position but leave the mouse buttons alone. A
        // lift keeps the last down or move position.
        if (q.phase != TouchPhase::Ended && q.phase != TouchPhase::Canceled) mouse = q.position;
    }
    processing.clear();
}

void InputSystem::Impl::PollSdl() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

void InputSystem::Impl::UpdateGestures() {
    std::erase_if(gestures, [](const std::weak_ptr<PanGesture>& g) { return g.expired(); });
    // Goes by index and rereads the size because an Update may lead to CreatePanGesture, which can
    // reallocate the vector. The locked pointer keeps the gesture alive through its Update.
    for (size_t i = 0; i < gestures.size(); ++i)
        if (auto g = gestures[i].lock()) g->Update(touches);
}

// In the background: only the application's state changes. Every other event (and every injected one) waits,
// in order, for the first frame back, so no touch, key or gesture moves on unseen.
void InputSystem::Impl::ProcessBackground() {
    // Injected events need no work here: they simply stay in `queue`.
    if (!VideoOn()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Not queued once handled, or the first frame back would apply the same signal a second
        // time.
        if (WindowSignal(e)) continue;
        QueuedEvent q{};
        q.isSdl = true;
        q.sdl = e;
        queue.push_back(q);
    }
}

// --- translation ----------------------------------------------------------------------------------------------

void InputSystem::Impl::Translate(const SDL_Event& e) {
    // The result is ignored: in the foreground a window signal still goes on to the raw listeners,
    // and the switch below has no case for it.
    WindowSignal(e);

    bool consumed = false;
    // The first listener that returns true ends the walk, so those added after it do not see the
    // event.
    raw.ForEach([&](auto& fn) { return consumed = fn(e); });
    if (consumed) return;

    switch (e.type) {
    case SDL_MOUSEMOTION: MouseMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: MouseButtonEvent(e.button, e.type == SDL_MOUSEBUTTONDOWN); break;
    case SDL_FINGERDOWN: FingerEvent(e.tfinger, TouchPhase::Began); break;
    case SDL_FINGERMOTION: FingerEvent(e.tfinger, TouchPhase::Moved); break;
    case SDL_FINGERUP: FingerEvent(e.tfinger, TouchPhase::Ended); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: KeyEvent(e.key, e.type == SDL_KEYDOWN); break;
    case SDL_TEXTINPUT: TextEvent(e.text); break;
    default: break;
    }
}

// Quit, background and window events: the application's state, handled at once (also in the background). True
// when `e` was one of them.
bool InputSystem::Impl::WindowSignal(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        world->RequestQuit();
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        background = true;
        UpdatePaused();
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        background = false;
        UpdatePaused();
        return true;
    case SDL_WINDOWEVENT:
        WindowEvent(e.window);
        // Called for any window event; UpdatePaused returns early when the combined state is
        // unchanged.
        UpdatePaused();
        return true;
    default: return false;
    }
}

void InputSystem::Impl::WindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Recorded whatever pauseOnFocusLoss says; the setting is applied in UpdatePaused. The
        // active keyboard loses focus either way.
        focusLost = true;
        if (auto kb = keyboard.lock()) kb->LoseFocus();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The event's own size is used when the window cannot be looked up; otherwise it is
        // replaced by the size in pixels.
        int w = e.data1, h = e.data2;
        if (SDL_Window* win = VideoOn() ? SDL_GetWindowFromID(e.windowID) : nullptr) {
            windowId = e.windowID;
            SDL_GetWindowSizeInPixels(win, &w, &h);
        }
        system->SetScreenSize(w, h);
        break;
    }
    default: break;
    }
}

void InputSystem::Impl::UpdatePaused() {
    // Example: a window minimised and out of focus is restored. With pauseOnFocusLoss the
    // application stays paused until focus returns; without it, it resumes at once.
    const bool p = minimized || background || (settings.pauseOnFocusLoss && focusLost);
    if (p == paused) return;
    paused = p;
    world->SetApplicationPaused(p);
}

void InputSystem::Impl::MouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return; // SDL's copy of a finger
    mouse = WindowToPixels(static_cast<float>(e.x), static_cast<float>(e.y), e.windowID);
    // Without the left button held, motion updates the pointer position but makes no touch.
    if (mouseButtons[0].held) RouteTouch(TouchSource::Mouse, 0, 0, 0, TouchPhase::Moved, mouse);
}

void InputSystem::Impl::MouseButtonEvent(const SDL_MouseButtonEvent& e, bool down) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    mouse = WindowToPixels(static_cast<float>(e.x), static_cast<float>(e.y), e.windowID);
    // Other buttons give -1 and stop below, after the pointer position has been updated.
    const int b = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2 : -1;
    if (b < 0) return;
    KeyState& s = mouseButtons[b];
    // Drops a second press while held and a release with no recorded press, so frame numbers and
    // touches change only on real transitions.
    if (s.held == down) return;
    s.held = down;
    (down ? s.downFrame : s.upFrame) = Frame();
    if (b == 0) RouteTouch(TouchSource::Mouse, 0, 0, 0, down ? TouchPhase::Began : TouchPhase::Ended, mouse);
}

// SDL fingers come normalised to the window, top-left origin.
void InputSystem::Impl::FingerEvent(const SDL_TouchFingerEvent& e, TouchPhase phase) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return; // SDL's copy of the mouse
    // Scaled by size - 1 so that 1.0 lands on the last pixel, with y flipped. On a 1080 x 1920
    // screen, (0.5, 0.25) becomes (539.5, 1439.25), and y = 0 becomes the top row, 1919.
    const Vec2 pos(e.x * static_cast<float>(width - 1), (1.0f - e.y) * static_cast<float>(height - 1));
    // The 0 is not used for fingers: RouteTouch matches them by device and finger and assigns the
    // lowest free id at the press.
    RouteTouch(TouchSource::Finger, e.touchId, e.fingerId, 0, phase, pos);
}

void InputSystem::Impl::KeyEvent(const SDL_KeyboardEvent& e, bool down) {
    const int k = static_cast<int>(e.keysym.sym);
    KeyState& s = keys[k];
    // Auto-repeat sends further downs while the key is held. They do not renew downFrame, so
    // GetKeyDown is true in the first frame alone, though key listeners hear each repeat.
    if (down && !s.held) s.downFrame = Frame();
    if (!down && s.held) s.upFrame = Frame();
    s.held = down;
    key.ForEach([&](auto& fn) {
        fn(k, down);
        return false;
    });
    if (!down) return;
    // Looked up after the listeners have run, so if one of them changed the active keyboard, the
    // new one gets this key.
    if (auto kb = keyboard.lock()) {
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) kb->Submit();
        else if (k == SDLK_ESCAPE) kb->Cancel();
        else if (k == SDLK_BACKSPACE) kb->Backspace();
    }
}

void InputSystem::Impl::TextEvent(const SDL_TextInputEvent& e) {
    if (!textInput) return;
    const std::string typed(e.text);
    text.ForEach([&](auto& fn) {
        fn(typed);
        return false;
    });
    if (auto kb = keyboard.lock()) kb->Type(typed);
}

// A down, move or lift of one pointer: the mouse, an SDL finger (device and finger ids) or an injected finger.
void InputSystem::Impl::RouteTouch(TouchSource source, int64_t device, int64_t finger, int fingerId, TouchPhase phase,
                                   Vec2 pos) {
    auto match = [&](const Touch& t, const TouchRecord& r) {
        // Fingers need both ids because two touch devices may use the same finger number; mouse
        // and injected touches are told apart by fingerId within their source.
        if (r.source != source) return false;
        if (source == TouchSource::Finger) return r.sdlDevice == device && r.sdlFinger == finger;
        return t.fingerId == fingerId;
    };
    const int i = FindLive(touches, records, match);
    if (phase == TouchPhase::Began) {
        if (i >= 0) return; // already down (a missed release); keep the live touch
        TouchRecord r;
        r.source = source;
        r.sdlDevice = device;
        r.sdlFinger = finger;
        BeginTouch(touches, records, source == TouchSource::Finger ? LowestFreeFingerId(touches) : fingerId, r, pos);
        return;
    }
    // A move or lift with no live touch is ignored, for instance when a raw listener consumed the
    // press or the touch limit dropped it.
    if (i < 0) return;
    const size_t k = static_cast<size_t>(i);
    if (phase == TouchPhase::Moved) MoveTouch(touches[k], records[k], pos);
    else EndTouch(touches[k], records[k], phase, pos);
}

// SDL window points -> bottom-left pixels of the pointer space (high-DPI windows scale points to pixels).
Vec2 InputSystem::Impl::WindowToPixels(float x, float y, uint32_t id) {
    // Stays 1 when the window is unknown or reports no size, so points are then taken as pixels.
    float sx = 1, sy = 1;
    if (SDL_Window* w = id && VideoOn() ? SDL_GetWindowFromID(id) : nullptr) {
        int pw = 0, ph = 0, lw = 0, lh = 0;
        SDL_GetWindowSizeInPixels(w, &pw, &ph);
        SDL_GetWindowSize(w, &lw, &lh);
        if (lw > 0 && lh > 0) {
            sx = static_cast<float>(pw) / static_cast<float>(lw);
            sy = static_cast<float>(ph) / static_cast<float>(lh);
        }
        // A window not yet measured sets the screen size here, before `height` is used for the
        // flip below; otherwise its first event would be flipped with the old height.
        if (id != windowId) {
            windowId = id;
            system->SetScreenSize(pw, ph);
        }
    }
    // Example: a window 800 points high with 1600 pixels has sy = 2, so y = 100 becomes 1599 - 200
    // = 1399.
    return Vec2(x * sx, static_cast<float>(height - 1) - y * sy);
}

} // namespace engine
