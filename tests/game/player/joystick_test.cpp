/*
 * Tests UiJoystick with injected touches, one frame per touch event. The widget places a base and
 * a knob image and reports each move through onMove, which the fixture collects in a list.
 * Positions are compared in screen pixels and the reported vector in units of the reach, which is
 * 200 pixels on the fixture's screen. The images sit in a scaled, off-centre container, so a
 * widget that mixed up local and screen coordinates would miss.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/player/ui_joystick.h"
#include "player_fixture.h"

using namespace engine;
using namespace Pellara;
using player_test::LevelWorld;

namespace {

struct JoystickTest : LevelWorld {
    UiJoystick* joystick = nullptr;
    Image* base = nullptr;
    Image* knob = nullptr;
    struct Move {
        Vec2 v;
        UiJoystick::e_Action action;
    };
    // Filled by the onMove listener in order of arrival; back() is the report of the latest touch.
    std::vector<Move> moves;

    void SetUp() override {
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        // An off-centre, scaled container, so placing by screen point has to go through its rectangle.
        GameObject* area = world.CreateGameObject("Area", canvas->transform());
        area->AddComponent<RectTransform>()->Set({0.1f, 0.05f}, {0.9f, 0.6f}, {0.5f, 0.5f}, {30, -20}, {0, 0});
        area->transform()->SetLocalScale({0.8f, 0.8f, 1});
        base = MakeImage("Base", area);
        knob = MakeImage("Knob", area);
        // The widget is created last, as in a loaded scene where its fields are set before its creation hook.
        GameObject* go = world.CreateGameObject("Joystick", canvas->transform());
        // Holds the creation hook back until EndCreateBatch, by when both images are assigned.
        world.BeginCreateBatch();
        joystick = go->AddComponent<UiJoystick>();
        joystick->iBg = base;
        joystick->iPoint = knob;
        world.EndCreateBatch();
        joystick->onMove.Add([this](Vec2 v, UiJoystick::e_Action a) { moves.push_back({v, a}); });
        world.Frame();
    }
    Image* MakeImage(const char* name, GameObject* parent) {
        GameObject* go = world.CreateGameObject(name, parent->transform());
        go->AddComponent<RectTransform>()->Set({0.3f, 0.7f}, {0.3f, 0.7f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
        return go->AddComponent<Image>();
    }
    // Taken from the screen rectangle, so it can be compared with touch points although the parent
    // is scaled.
    static Vec2 Centre(Image* image) { return image->GetComponent<RectTransform>()->ScreenRect().center(); }
    // The frame is needed for the injected touch to reach the widget; two touches without one
    // between them would not be seen apart.
    void Touch(TouchPhase phase, Vec2 p) {
        input->InjectTouch(0, phase, p);
        world.Frame();
    }
};

// Within a twentieth of a pixel, which leaves room for rounding on the way through the scaled
// parent.
void ExpectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(glm::distance(a, b), 0, 0.05f) << what << ": (" << a.x << ", " << a.y << ")";
}

} // namespace

TEST_F(JoystickTest, BaseFollowsTheFingerToStayWithinReachAndReportsUnitLength) {
    EXPECT_FALSE(base->gameObject()->activeSelf()) << "hidden until a touch";
    EXPECT_FLOAT_EQ(joystick->GetMaxDistance(), 200);
    Touch(TouchPhase::Began, {400, 800});
    // Touching down reports nothing by itself: after this one-pixel move there is a single entry,
    // BEGAN.
    Touch(TouchPhase::Moved, {400, 801});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].action, UiJoystick::e_Action::BEGAN);
    EXPECT_TRUE(base->gameObject()->activeSelf());
    // Read back from the widget, so the distances below are measured from where the base really
    // is.
    const Vec2 start = joystick->startPos();
    // The finger is 300 pixels away and the reach is 200, so the base follows by 300 - 200 = 100.
    // The remaining 200 over a reach of 200 gives length 1.
    Touch(TouchPhase::Moved, start + Vec2(300, 0));
    ExpectNear(joystick->startPos(), start + Vec2(100, 0), "base pulled 100 pixels along");
    EXPECT_NEAR(glm::length(moves.back().v), 1, 1e-4);
    EXPECT_EQ(moves.back().action, UiJoystick::e_Action::EXECUTING);
    ExpectNear(Centre(base), joystick->startPos(), "base image");
    ExpectNear(Centre(knob), start + Vec2(300, 0), "knob under the finger");
    Touch(TouchPhase::Ended, start + Vec2(300, 0));
    EXPECT_EQ(moves.back().action, UiJoystick::e_Action::ENDED);
    EXPECT_FALSE(base->gameObject()->activeSelf());
}

TEST_F(JoystickTest, StaticBaseStaysAndTheKnobStopsAtTheReach) {
    joystick->isStatic = true;
    Touch(TouchPhase::Began, {400, 800});
    Touch(TouchPhase::Moved, {400, 799});
    const Vec2 start = joystick->startPos();
    Touch(TouchPhase::Moved, start + Vec2(0, -300));
    ExpectNear(joystick->startPos(), start, "base");
    ExpectNear(Centre(knob), start + Vec2(0, -200), "knob at the reach");
    // The knob stops at 200 pixels but the vector is -300 / 200 = -1.5, so a listener has to
    // expect lengths above 1 from a static base.
    EXPECT_NEAR(moves.back().v.y, -1.5f, 1e-4) << "the reported vector is not clamped";
}

TEST_F(JoystickTest, ReachScalesWithTheScreenHeight) {
    // Half of the fixture's 2688 pixels halves the reach from 200 to 100, and a drag of 50 pixels
    // reports 50 / 100 = 0.5.
    SetScreenHeight(1344);
    EXPECT_FLOAT_EQ(joystick->GetMaxDistance(), 100);
    Touch(TouchPhase::Began, {300, 500});
    Touch(TouchPhase::Moved, {301, 500});
    const Vec2 start = joystick->startPos();
    Touch(TouchPhase::Moved, start + Vec2(50, 0));
    EXPECT_NEAR(moves.back().v.x, 0.5f, 1e-4) << "in reference units";
}

TEST_F(JoystickTest, InactiveWidgetIgnoresTheGesture) {
    // Switched off before the finger goes down, so the whole gesture, from start to end, has to
    // pass without a report.
    joystick->gameObject()->SetActive(false);
    Touch(TouchPhase::Began, {400, 800});
    Touch(TouchPhase::Moved, {450, 800});
    Touch(TouchPhase::Ended, {450, 800});
    EXPECT_TRUE(moves.empty());
}
