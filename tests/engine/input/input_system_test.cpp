/*
 * Feeds touches and SDL events to the input system and checks what the game can read from them
 * frame by frame. An injected event waits until the next world.Frame(), which turns it into
 * touches, key and button states, text or window signals; the test reads these after the frame.
 * Pan gestures and on-screen keyboards build on that state and are held through handles that the
 * caller keeps. Positions come out in pixels from the bottom left, while SDL counts from the top
 * left.
 */
#include "engine/input/input_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/pan_gesture.h"
#include "engine/input/screen_keyboard.h"

using engine::GestureState;
using engine::InputSystem;
using engine::PanGesture;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// The input system is built on the world, so the world is declared first and destroyed last.
struct InputFixture : ::testing::Test {
    engine::World world;
    // A screen 100 wide and 200 high. Its rows run from 0 to 199, so an SDL y turns into 199 - y
    // in the tests below.
    InputSystem input{world, engine::InputSettings{100, 200}};
};

// Positions are in SDL's window coordinates, with y growing downwards. The event starts zeroed, so
// fields not set here hold 0.
SDL_Event MouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Key(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array; the copy is cut to fit and always ends with a
    // zero.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

// For a size change the two numbers are the new width and height; the other window events used
// here leave them at 0.
SDL_Event Window(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// A copy of the gesture's values at the moment of the callback. The gesture object changes with
// later frames, so reading it at the end would show just the last state.
struct PanRecord {
    GestureState state;
    float dx, dy;
};

} // namespace

// Distance is measured in a straight line: 6 across and 8 up make 10, and a threshold of 10 has to
// be exceeded, not just reached.
TEST_F(InputFixture, PanBelowThresholdNeverBegins) {
    auto pan = input.CreatePanGesture(10);
    std::vector<PanRecord> seen;
    pan->onStateChanged.Add([&](PanGesture& g) { seen.push_back({g.state(), g.DeltaX(), g.DeltaY()}); });

    input.InjectTouch(0, TouchPhase::Began, {50, 50});
    world.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {56, 58}); // 10 px away: not beyond the threshold
    world.Frame();
    input.InjectTouch(0, TouchPhase::Ended, {56, 58});
    world.Frame();
    world.Frame();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(pan->state(), GestureState::Possible);
}

// Movement on the way to the threshold isn't lost: the first callback reports the full 12 pixels.
// Later deltas count from the previous frame, so going from (50, 62) to (47, 162) gives (-3, 100).
TEST_F(InputFixture, PanBeginsExecutesWithPixelDeltasAndEnds) {
    auto pan = input.CreatePanGesture(10);
    std::vector<PanRecord> seen;
    pan->onStateChanged.Add([&](PanGesture& g) { seen.push_back({g.state(), g.DeltaX(), g.DeltaY()}); });

    input.InjectTouch(0, TouchPhase::Began, {50, 50});
    world.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {50, 62});
    world.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {47, 162});
    world.Frame();
    world.Frame(); // held still: no update
    input.InjectTouch(0, TouchPhase::Ended, {47, 162});
    world.Frame();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].state, GestureState::Began);
    EXPECT_FLOAT_EQ(seen[0].dy, 12);
    EXPECT_EQ(seen[1].state, GestureState::Executing);
    EXPECT_FLOAT_EQ(seen[1].dx, -3);
    EXPECT_FLOAT_EQ(seen[1].dy, 100);
    EXPECT_EQ(seen[2].state, GestureState::Ended);
    // The focus keeps the last touch position after the finger has left, so a handler for the end
    // can still read it.
    EXPECT_FLOAT_EQ(pan->FocusX(), 47);
    EXPECT_FLOAT_EQ(pan->FocusY(), 162);
    // The ended state lasts one frame; then the gesture is ready to begin again.
    world.Frame();
    EXPECT_EQ(pan->state(), GestureState::Possible);
}

TEST_F(InputFixture, PanFocusIsTheTouchAverageAndASecondFingerMakesNoJump) {
    auto pan = input.CreatePanGesture(0);
    std::vector<PanRecord> seen;
    pan->onStateChanged.Add([&](PanGesture& g) { seen.push_back({g.state(), g.DeltaX(), g.DeltaY()}); });

    input.InjectTouch(0, TouchPhase::Began, {10, 10});
    world.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {10, 11}); // threshold 0: any movement begins
    world.Frame();
    input.InjectTouch(1, TouchPhase::Began, {30, 51});
    world.Frame();
    // The average of (10, 11) and (30, 51) is (20, 31). The focus has moved by (10, 20) though no
    // finger has, and this must not be reported as a pan.
    EXPECT_FLOAT_EQ(pan->FocusX(), 20);
    EXPECT_FLOAT_EQ(pan->FocusY(), 31);
    // Both fingers move 4 to the right in the same frame, which moves their average by 4 and not
    // by 8.
    input.InjectTouch(0, TouchPhase::Moved, {14, 11});
    input.InjectTouch(1, TouchPhase::Moved, {34, 51});
    world.Frame();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, GestureState::Began);
    EXPECT_EQ(seen[1].state, GestureState::Executing);
    EXPECT_FLOAT_EQ(seen[1].dx, 4);
    EXPECT_FLOAT_EQ(seen[1].dy, 0);
}

// At 254 dots per inch a centimetre is 100 pixels, so half of one is 50. The fixture's system gets
// no such density, hence a world and an input system of its own.
TEST_F(InputFixture, DefaultPanThresholdIsHalfACentimetre) {
    engine::World w;
    InputSystem in(w, engine::InputSettings{100, 200, 254});
    EXPECT_FLOAT_EQ(in.CreatePanGesture()->threshold, 50);
}

// The input system doesn't keep a gesture alive: once the caller's handle is gone, callbacks stop.
// With a threshold of 0, the 10 pixel move would otherwise have begun a pan.
TEST_F(InputFixture, DroppedGestureIsNoLongerUpdated) {
    int calls = 0;
    {
        auto pan = input.CreatePanGesture(0);
        pan->onStateChanged.Add([&](PanGesture&) { ++calls; });
    }
    input.InjectTouch(0, TouchPhase::Began, {10, 10});
    world.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {20, 10});
    world.Frame();
    EXPECT_EQ(calls, 0);
}

TEST_F(InputFixture, TouchPhasesAcrossFrames) {
    input.InjectTouch(3, TouchPhase::Began, {10, 20});
    world.Frame();
    ASSERT_EQ(input.touchCount(), 1);
    // GetTouch takes a place in the list, not a finger id: finger 3 is the sole touch and so sits
    // at 0.
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    world.Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectTouch(3, TouchPhase::Moved, {15, 18});
    // Two moves before one frame are merged. The delta runs from the last frame's (10, 20) to the
    // final (17, 30), which is (7, 10); the stop at (15, 18) isn't seen.
    input.InjectTouch(3, TouchPhase::Moved, {17, 30});
    world.Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(7, 10));
    input.InjectTouch(3, TouchPhase::Canceled, {17, 30});
    world.Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    // A touch that has ended or been cancelled stays readable for one frame and is removed in the
    // next.
    world.Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

// Both events arrive before one frame, but the end is held back to the following one. Otherwise
// code that looks for the began phase would miss quick taps.
TEST_F(InputFixture, TapWithinOneFrameReadsBeganThenEnded) {
    input.InjectTouch(0, TouchPhase::Began, {10, 20});
    input.InjectTouch(0, TouchPhase::Ended, {12, 20});
    world.Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    world.Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(12, 20));
    world.Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

namespace {
// Injects a touch from its Update and records what the input system shows in each Update.
struct InjectingProbe final : engine::Component {
    std::vector<int> counts;
    bool injected = false;
    void Update() override {
        InputSystem* in = world().Service<InputSystem>();
        // The count is taken before the injection, so it shows what this frame's input phase had
        // found.
        counts.push_back(in->touchCount());
        if (!injected) {
            in->InjectTouch(0, TouchPhase::Began, {1, 1});
            injected = true;
        }
    }
};
} // namespace

// A touch that comes in during an update waits for the next frame, so the list doesn't change
// under code that is reading it, and its began phase isn't skipped.
TEST_F(InputFixture, TouchInjectedMidFrameAppearsAtTheNextInputPhase) {
    auto* probe = world.CreateGameObject("probe")->AddComponent<InjectingProbe>();
    world.Frame();
    world.Frame();
    ASSERT_EQ(probe->counts.size(), 2u);
    EXPECT_EQ(probe->counts[0], 0); // injected during this frame's Update
    EXPECT_EQ(probe->counts[1], 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
}

// Mouse and finger arrive in different units but end up in the same list. Mouse row 20 from the
// top becomes 199 - 20 = 179 from the bottom.
TEST_F(InputFixture, SdlTopLeftCoordinatesBecomeBottomLeftPixels) {
    SDL_Event down = MouseButton(true, 10, 20);
    input.InjectSdlEvent(down);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 7;
    finger.tfinger.fingerId = 42;
    // SDL gives finger positions as a share of the window. 0.25 across is 0.25 * 99 = 24.75; 0.25
    // down is 0.75 up, so 0.75 * 199 = 149.25.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    input.InjectSdlEvent(finger);
    world.Frame();

    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0); // the mouse's left button
    EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 179));
    EXPECT_EQ(input.mousePosition(), Vec2(10, 179));
    EXPECT_TRUE(input.GetMouseButtonDown(engine::MouseButton::Left));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1); // lowest id left free
    EXPECT_FLOAT_EQ(input.GetTouch(1).position.x, 0.25f * 99);
    EXPECT_FLOAT_EQ(input.GetTouch(1).position.y, 0.75f * 199);

    // A frame later the button still counts as held, but the press itself is reported for one
    // frame.
    world.Frame();
    EXPECT_TRUE(input.GetMouseButton(engine::MouseButton::Left));
    EXPECT_FALSE(input.GetMouseButtonDown(engine::MouseButton::Left));
    // The release lies on SDL's top row, 0, which is row 199 here; the ended touch takes the
    // position of the release.
    SDL_Event up = MouseButton(false, 10, 0);
    input.InjectSdlEvent(up);
    world.Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 199));
    EXPECT_TRUE(input.GetMouseButtonUp(engine::MouseButton::Left));
}

TEST_F(InputFixture, ConsumedRawEventMakesNoTouchButWindowSignalsStillApply) {
    int seen = 0;
    // Returning true consumes the event. This listener does so for the mouse press and returns
    // false for the quit, which goes on to the world.
    const int id = input.AddRawEventListener([&](const SDL_Event& e) {
        ++seen;
        return e.type == SDL_MOUSEBUTTONDOWN;
    });
    SDL_Event down = MouseButton(true, 1, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.InjectSdlEvent(down);
    input.InjectSdlEvent(quit);
    world.Frame();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(world.quitRequested());

    // With the listener gone, the same press makes a touch, which shows that it was the listener
    // that had held it back.
    input.RemoveListener(id);
    input.InjectSdlEvent(down);
    world.Frame();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(input.touchCount(), 1);
}

namespace {
// Notes each pause call in order, so a repeated call would show up as an extra entry.
struct PauseProbe final : engine::Component {
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};
} // namespace

TEST_F(InputFixture, WindowEventsPauseResumeAndResize) {
    auto* probe = world.CreateGameObject("probe")->AddComponent<PauseProbe>();
    std::vector<std::pair<int, int>> sizes;
    input.onResize.Add([&](int w, int h) { sizes.emplace_back(w, h); });

    const SDL_Event events[] = {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                                Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED),
                                Window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 600)};
    // All five go into one frame and are worked through in order: a pause and a resume in the same
    // frame are both reported, not cancelled out.
    for (const SDL_Event& e : events) input.InjectSdlEvent(e);
    world.Frame();

    // Paused once by minimising; restoring keeps it paused until the focus is back too.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{300, 600}}));
    EXPECT_EQ(input.screenHeight(), 600);

    SDL_Event down = MouseButton(true, 0, 0);
    input.InjectSdlEvent(down);
    world.Frame();
    EXPECT_EQ(input.GetTouch(0).position, Vec2(0, 599)); // the new height flips y
}

// Names are matched without regard to case, and a key can be asked for by name or by SDL code. The
// down and up answers hold for one frame, while GetKey stays true in between.
TEST_F(InputFixture, KeyStateByCodeAndName) {
    SDL_Event down = Key(true, SDLK_SPACE);
    input.InjectSdlEvent(down);
    world.Frame();
    EXPECT_TRUE(input.GetKeyDown("Space"));
    EXPECT_TRUE(input.GetKey(SDLK_SPACE));
    world.Frame();
    EXPECT_FALSE(input.GetKeyDown(SDLK_SPACE));
    EXPECT_TRUE(input.GetKey("space"));
    SDL_Event up = Key(false, SDLK_SPACE);
    input.InjectSdlEvent(up);
    world.Frame();
    EXPECT_TRUE(input.GetKeyUp(SDLK_SPACE));
    EXPECT_FALSE(input.GetKey(SDLK_SPACE));
    // An unknown name gives 0, which is SDL's code for no key, instead of an error.
    EXPECT_EQ(InputSystem::KeyFromName("no such key"), 0);
}

TEST_F(InputFixture, TextReachesListenersOnlyWhileTextInputIsOn) {
    std::string typed;
    std::vector<int> keys;
    input.AddTextListener([&](const std::string& s) { typed += s; });
    // The listener is told of presses and releases; keeping the presses gives one entry per
    // stroke.
    input.AddKeyListener([&](int k, bool down) {
        if (down) keys.push_back(k);
    });
    SDL_Event a = Text("a");
    input.InjectSdlEvent(a);
    world.Frame();
    // The "a" was handled in a frame with text input off, so it is dropped and not kept for later.
    // Backspace makes no text and reaches the listeners as a key.
    input.StartTextInput();
    SDL_Event b = Text("\xC3\xA9"); // é
    SDL_Event back = Key(true, SDLK_BACKSPACE);
    input.InjectSdlEvent(b);
    input.InjectSdlEvent(back);
    world.Frame();
    EXPECT_EQ(typed, "\xC3\xA9");
    EXPECT_EQ(keys, std::vector<int>{SDLK_BACKSPACE});
}

// The limit counts characters, not bytes: "abcé" is 4 code points though it takes 5 bytes, so it
// still fits. Backspace then takes both bytes of the é, which leaves room for the "!".
TEST_F(InputFixture, KeyboardTypesWithinLimitAndEndsOnEnterOrEscape) {
    auto kb = engine::ScreenKeyboard::Open(world, "ab", engine::KeyboardType::Default, false, false, false, false,
                                           "name", 4);
    ASSERT_TRUE(kb);
    EXPECT_TRUE(kb->active());
    EXPECT_TRUE(input.textInputActive());
    // Text and keys share one frame, so they must be applied in the order they came. Sorted by
    // kind, Backspace would remove another character, and "late" could get in before Enter closes
    // the keyboard.
    const SDL_Event events[] = {Text("c\xC3\xA9z"), Key(true, SDLK_BACKSPACE), Text("!"), Key(true, SDLK_RETURN),
                                Text("late")};
    for (const SDL_Event& e : events) input.InjectSdlEvent(e);
    world.Frame();
    EXPECT_EQ(kb->text(), "abc!"); // "z" was past the limit of 4 code points; Backspace took the é
    EXPECT_EQ(kb->status(), engine::KeyboardStatus::Done);
    EXPECT_FALSE(kb->active());
    // Closing the keyboard also turns text input off, which opening it had turned on.
    EXPECT_FALSE(input.textInputActive());

    auto cancelled = engine::ScreenKeyboard::Open(world, "");
    SDL_Event esc = Key(true, SDLK_ESCAPE);
    input.InjectSdlEvent(esc);
    world.Frame();
    EXPECT_EQ(cancelled->status(), engine::KeyboardStatus::Canceled);
}

// One keyboard has the focus at a time. Opening the second closes the first, and that must leave
// text input on, since the second now needs it.
TEST_F(InputFixture, KeyboardLosesFocusToAnotherKeyboardOrTheWindow) {
    auto first = engine::ScreenKeyboard::Open(world, "x");
    auto second = engine::ScreenKeyboard::Open(world, "y");
    EXPECT_EQ(first->status(), engine::KeyboardStatus::LostFocus);
    EXPECT_TRUE(second->active());
    EXPECT_TRUE(input.textInputActive());
    // Type puts text in directly, without an event or a frame.
    second->Type("z");
    EXPECT_EQ(second->text(), "yz");
    SDL_Event lost = Window(SDL_WINDOWEVENT_FOCUS_LOST);
    input.InjectSdlEvent(lost);
    world.Frame();
    EXPECT_EQ(second->status(), engine::KeyboardStatus::LostFocus);
}

// The keyboard needs an input system in the world. Without one Open returns null, so callers must
// check the handle.
TEST(ScreenKeyboard, OpenWithoutInputSystemGivesNoHandle) {
    engine::World world;
    EXPECT_EQ(engine::ScreenKeyboard::Open(world, "x"), nullptr);
}

// The inner block destroys the input system while the keyboard is still open. Submitting
// afterwards must set the status without reaching for the system that is gone.
TEST(ScreenKeyboard, HandleOutlivingTheInputSystemStaysUsable) {
    engine::World world;
    std::shared_ptr<engine::ScreenKeyboard> kb;
    {
        InputSystem input(world);
        kb = engine::ScreenKeyboard::Open(world, "x");
    }
    kb->Submit();
    EXPECT_EQ(kb->status(), engine::KeyboardStatus::Done);
}

// The real pump: SDL's offscreen video driver, an event posted to SDL's own queue.
TEST(InputSdlPump, PolledMouseEventUsesTheWindowHeight) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 120, 240, 0);
    if (!window) {
        // Skipping returns from the test, so what was started has to be shut down first.
        SDL_Quit();
        GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    {
        engine::World world;
        // The size given here is wrong for the window on purpose. With the window's 240 rows the
        // press at 40 becomes 239 - 40 = 199; with 10 rows it would be -31.
        InputSystem input(world, engine::InputSettings{10, 10});
        world.Frame(); // drains the window's own start-up events
        SDL_Event down = MouseButton(true, 5, 40);
        // Ties the event to this window, as SDL does for real mouse events.
        down.button.windowID = SDL_GetWindowID(window);
        // SDL copies the event into its queue, and the next frame fetches it from there, without
        // any of the inject calls.
        SDL_PushEvent(&down);
        world.Frame();
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.screenHeight(), 240);
        EXPECT_EQ(input.GetTouch(0).position, Vec2(5, 199));
        EXPECT_GT(input.dpi(), 0);
    }
    // The block above has ended, so the input system and the world are gone before the window and
    // SDL are.
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// Frames still run while the application is paused, but they leave the input queue alone. The
// touch is neither dropped nor aged by those five frames, so the game sees it from its beginning.
TEST_F(InputFixture, InputWaitsInTheBackgroundForTheFirstFrameBack) {
    world.Frame();
    input.InjectTouch(0, TouchPhase::Began, {50, 50});
    world.SetApplicationPaused(true);
    for (int i = 0; i < 5; ++i) world.Frame();
    EXPECT_EQ(input.touchCount(), 0) << "nothing is read while away";
    world.SetApplicationPaused(false);
    world.Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began) << "the touch starts in the first frame back";
}
