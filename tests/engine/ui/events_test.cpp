/*
 * Drives the UI with simulated fingers and checks which object is hit, which handlers run and how
 * buttons react. Tests build rectangles under a canvas with the fixture's helpers, then press,
 * move and lift at screen points; a component that counts events, or a click listener, shows what
 * arrived. The last tests go from the data side: click bindings that name a target and a method
 * are loaded from JSON or added by hand, then run, with failures looked up in the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "engine/ui/selectable.h"
#include "ui_test_fixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

// Records the pointer events it gets.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IDragHandler {
    // The counters are never reset, so the tests compare running totals over several gestures.
    // lastDrag holds the position from the latest OnDrag.
    int downs = 0, ups = 0, clicks = 0, begins = 0, drags = 0, ends = 0;
    Vec2 lastDrag{0};
    void OnPointerDown(PointerEventData&) override { ++downs; }
    void OnPointerUp(PointerEventData&) override { ++ups; }
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData& d) override {
        ++drags;
        lastDrag = d.position;
    }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

struct EventsFixture : UiFixture {
    GameObject* canvas = nullptr;
    void SetUp() override {
        // The literal points in the tests depend on this size: the middle of the screen, where
        // most objects are centred, is (624, 1344).
        ui.SetScreenSize(1248, 2688);
        canvas = MakeCanvas();
    }
};

TEST_F(EventsFixture, LaterSiblingIsHitFirst) {
    GameObject* back = Make("Back", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    GameObject* front = Make("Front", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400});
    // With one unit per pixel, back covers x from 424 to 824 and front from 524 to 924. So 674
    // lies in both, while 624 - 180 = 444 lies in back alone.
    const Vec2 overlap{624 + 50, 1344};
    EXPECT_EQ(ui.Raycast(overlap), front);
    EXPECT_EQ(ui.Raycast({624 - 180, 1344}), back);
    EXPECT_EQ(ui.Raycast({10, 10}), nullptr);

    // A child draws over its parent and its parent's earlier siblings.
    GameObject* child = Make("Child", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // Being nested deeper does not lift the child above front, because front comes after the
    // child's parent among the siblings.
    EXPECT_EQ(ui.Raycast({624, 1344}), front);
    // Index 0 puts front beneath back and so beneath everything inside back, which leaves the
    // child on top.
    front->transform()->SetSiblingIndex(0);
    EXPECT_EQ(ui.Raycast({624, 1344}), child);
}

TEST_F(EventsFixture, TransparentToTouchesFallsThrough) {
    GameObject* back = Make("Back", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    GameObject* front = Make("Front", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    const Vec2 p{624, 1344};
    // Each block turns on again what the one before turned off, so every check rests on a single
    // switch: the raycast flag, the active state, the enabled state or the group.
    front->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ui.Raycast(p), back);

    front->GetComponent<Image>()->raycastTarget = true;
    front->SetActive(false); // an inactive panel does not block
    EXPECT_EQ(ui.Raycast(p), back);

    front->SetActive(true);
    front->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(ui.Raycast(p), back);

    front->GetComponent<Image>()->SetEnabled(true);
    front->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(ui.Raycast(p), back);
}

TEST_F(EventsFixture, HigherCanvasIsOnTop) {
    GameObject* overlay = MakeCanvas(0, 5);
    GameObject* top = Make("Top", overlay, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // Created last, but on the lower canvas: the sort order of the canvases decides before the
    // order of creation does.
    Make("Later", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    EXPECT_EQ(ui.Raycast({624, 1344}), top);
    overlay->GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_NE(ui.Raycast({624, 1344}), top);
}

TEST_F(EventsFixture, ClickNeedsReleaseOverThePressedObject) {
    GameObject* target = Make("Target", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    Recorder* rec = target->AddComponent<Recorder>();
    const Vec2 c = Centre(target);

    Tap(c);
    EXPECT_EQ(rec->downs, 1);
    EXPECT_EQ(rec->ups, 1);
    EXPECT_EQ(rec->clicks, 1);

    // Slid off and lifted elsewhere: up, but no click.
    Down(c);
    // The target reaches 200 to each side of its centre, so 600 is well outside.
    MoveTo({c.x + 600, c.y});
    Up({c.x + 600, c.y});
    EXPECT_EQ(rec->ups, 2);
    EXPECT_EQ(rec->clicks, 1);

    // Off and back on before lifting still clicks.
    Down(c);
    MoveTo({c.x + 600, c.y});
    MoveTo(c);
    Up(c);
    EXPECT_EQ(rec->clicks, 2);

    // A press that started outside and is lifted over it is not a click either.
    Down({10, 10});
    // The press landed outside the target, so moving onto it adds no OnPointerDown. The total
    // stays at three, one from the tap and two from the presses at c.
    MoveTo(c);
    Up(c);
    EXPECT_EQ(rec->clicks, 2);
    EXPECT_EQ(rec->downs, 3);
}

TEST_F(EventsFixture, TextOnAButtonRoutesToTheButton) {
    GameObject* target = Make("Target", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    Recorder* rec = target->AddComponent<Recorder>();
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the label over its whole parent, so
    // the tap hits the label. It has no click handler of its own, and the event has to go up to
    // the parent's.
    Make("Label", target, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Tap(Centre(target));
    EXPECT_EQ(rec->clicks, 1);
}

TEST_F(EventsFixture, DragStartsPastTheThresholdAndEndsOnRelease) {
    GameObject* target = Make("Target", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    Recorder* rec = target->AddComponent<Recorder>();
    const Vec2 c = Centre(target);
    Down(c);
    MoveTo({c.x + 4, c.y}); // under the 10-pixel threshold
    EXPECT_EQ(rec->begins, 0);
    // The move that crosses the threshold delivers both OnBeginDrag and OnDrag, which is why two
    // moves give one begin and two drags.
    MoveTo({c.x + 30, c.y});
    MoveTo({c.x + 60, c.y + 5});
    EXPECT_EQ(rec->begins, 1);
    EXPECT_EQ(rec->drags, 2);
    EXPECT_EQ(rec->lastDrag, Vec2(c.x + 60, c.y + 5));
    Up({c.x + 60, c.y + 5});
    EXPECT_EQ(rec->ends, 1);
}

TEST_F(EventsFixture, PointerOverUiIsReportedPerFinger) {
    GameObject* button = Make("Button", canvas, {0.5f, 0}, {0.5f, 0}, {0, 200}, {600, 200});
    button->AddComponent<Button>();
    Down(Centre(button), 0);
    // A second finger on an empty spot. Asked without an index, the event system answers for all
    // fingers together, so the one on the button makes it true; index 7 was never pressed and
    // gives false.
    Down({600, 2000}, 1);
    EXPECT_TRUE(ui.events().IsPointerOverUI(0));
    EXPECT_FALSE(ui.events().IsPointerOverUI(1));
    EXPECT_TRUE(ui.events().IsPointerOverUI());
    EXPECT_FALSE(ui.events().IsPointerOverUI(7));
    Up(Centre(button), 0);
    world.Frame();
    EXPECT_FALSE(ui.events().IsPointerOverUI(0));
    EXPECT_EQ(world.Service<EventSystem>(), &ui.events());
}

struct ButtonFixture : EventsFixture {
    GameObject* go = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    void SetUp() override {
        // The base has to run first, because it makes the canvas that the button is placed on.
        EventsFixture::SetUp();
        go = Make("Button", canvas, {0.5f, 0}, {0.5f, 0}, {0, 200}, {600, 200});
        button = go->AddComponent<Button>();
        // Captures the fixture itself, so every click that gets through to the button shows up in
        // the clicks member.
        button->onClick.AddListener([this] { ++clicks; });
    }
};

TEST_F(ButtonFixture, DisabledButtonGetsNoClickAndShowsDisabledTint) {
    button->SetInteractable(false);
    Tap(Centre(go));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(go->GetComponent<Image>()->tint(), button->colors.disabledColor);

    button->SetInteractable(true);
    EXPECT_EQ(go->GetComponent<Image>()->tint(), button->colors.normalColor);
    Tap(Centre(go));
    EXPECT_EQ(clicks, 1);

    // A CanvasGroup above can switch interaction off as well.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap(Centre(go));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(go->GetComponent<Image>()->tint(), button->colors.disabledColor);
}

TEST_F(ButtonFixture, PressedTintWhileHeldOverIt) {
    Down(Centre(go));
    EXPECT_EQ(button->state(), Selectable::State::Pressed);
    EXPECT_EQ(go->GetComponent<Image>()->tint(), button->colors.pressedColor);
    // Sliding off ends the pressed look while the finger is still down, and lifting it out there
    // makes no click.
    MoveTo({10, 2000});
    EXPECT_EQ(button->state(), Selectable::State::Normal);
    Up({10, 2000});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, ListenersCanBeRemoved) {
    int other = 0;
    const int id = button->onClick.AddListener([&] { ++other; });
    button->Press();
    // The id returned by AddListener removes just that listener, so the second Press reaches only
    // the fixture's own, giving 1 and 2.
    button->onClick.RemoveListener(id);
    button->Press();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(clicks, 2);
    button->onClick.RemoveAllListeners();
    button->Press();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
}

// A screen component with named methods for data-bound buttons.
struct Menu : Component {
    int plays = 0;
    int level = 0;
    void Play() { ++plays; }
    void SetLevel(int l) { level = l; }
};

TEST_F(UiFixture, ScreenFromPrefabJsonBindsButtonClicks) {
    // Has to come before the prefab is instantiated, because the JSON names the component type and
    // its methods by these strings.
    world.registry().Register<Menu>("Menu").Method("Play", &Menu::Play).Method("SetLevel", &Menu::SetLevel);
    ui.SetScreenSize(1248, 2688);
    const nlohmann::json screen = nlohmann::json::parse(R"({
      "name": "Home",
      "components": [ {"type": "RectTransform"}, {"type": "CanvasScaler", "matchWidthOrHeight": 0.5},
                      {"type": "Canvas", "sortOrder": 2}, {"type": "Menu"} ],
      "children": [
        { "name": "Play",
          "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 200],
             "sizeDelta": [600, 200]},
            {"type": "Image", "color": [0.2, 0.6, 1, 1], "imageType": 2, "fillMethod": 0, "fillAmount": 3},
            {"type": "Button", "disabledColor": [1, 0, 0, 1],
             "onClick": [ {"target": {"ref": "", "component": "Menu"}, "method": "Play"},
                          {"target": {"ref": ""}, "method": "SetLevel", "arg": 4} ]} ] } ] })");
    Prefab prefab;
    prefab.SetRoot(screen);
    GameObject* home = Instantiate(world, prefab);
    ASSERT_NE(home, nullptr);
    GameObject* play = home->transform()->Find("Play")->gameObject();
    EXPECT_FLOAT_EQ(play->GetComponent<Image>()->fillAmount(), 1); // clamped on load
    EXPECT_EQ(play->GetComponent<Button>()->colors.disabledColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(home->GetComponent<Canvas>()->sortOrder, 2);
    // One tap runs both bindings in the list. The second names no component, yet its method is
    // found on Menu and gets the argument 4.
    Tap(Centre(play));
    EXPECT_EQ(home->GetComponent<Menu>()->plays, 1);
    EXPECT_EQ(home->GetComponent<Menu>()->level, 4);
}

TEST_F(UiFixture, ABindingArgumentBeyondTheIntOrFloatRangeIsAnError) {
    // 1e40 is beyond the largest float, about 3.4e38, and 4294967296 is 2 to the power of 32,
    // beyond a 32-bit int. A float could hold the latter, so a whole number that is too big must
    // not slip through as one.
    for (const char* arg : {"1e40", "-1e40", "4294967296"}) {
        SCOPED_TRACE(arg);
        // A new sink for each pass, so an error logged for an earlier value cannot satisfy the
        // check for this one.
        MemorySink sink;
        world.log().AddSink(&sink);
        Prefab prefab;
        prefab.SetRoot(nlohmann::json::parse(std::string(R"({"name": "B", "components": [{"type": "RectTransform"},
            {"type": "Button", "onClick": [{"target": {"ref": ""}, "method": "SetLevel", "arg": )") + arg + "}]}]}"));
        Instantiate(world, prefab);
        // The path counts from 0, so /components/1 is the Button, the second entry. If the check
        // fails, the first logged line is printed to help.
        EXPECT_TRUE(sink.Contains("/components/1/onClick: expected a number (within the int or float range)",
                                  LogLevel::Error))
            << (sink.Entries().empty() ? std::string("nothing logged") : sink.Entries().front().line);
        world.log().RemoveSink(&sink);
    }
}

TEST_F(UiFixture, BindingToAMissingMethodWarns) {
    MemorySink sink;
    world.log().AddSink(&sink);
    GameObject* canvas = MakeCanvas();
    GameObject* go = Make("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Button* b = go->AddComponent<Button>();
    b->onClick.bindings.push_back({Ref<Object>(go), "Nope", {}});
    // The method name is looked up when the binding runs, so the sink has to be listening before
    // this call. A missing method gives a warning and the press carries on.
    b->Press();
    EXPECT_TRUE(sink.Contains("no method 'Nope'", LogLevel::Warning));
    world.log().RemoveSink(&sink);
}

} // namespace
