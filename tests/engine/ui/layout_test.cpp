/*
 * Checks the pixel rectangles that anchors, pivots, offsets, scale and grids produce, and the
 * triangles of partly filled images, against values worked out by hand. The layout tests build a
 * canvas and children through the fixture and then read ScreenRect(), which answers on demand; the
 * grid test runs a world frame first so that the group can place its cells. Coordinates grow
 * upward from the lower-left corner. Where the screen is set to 1248 x 2688, the canvas reference,
 * one canvas unit is one pixel, so expected numbers follow directly from the inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/grid_layout_group.h"
#include "ui_test_fixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

// The expected scale is (width / 1248)^(1 - match) * (height / 2688)^match: match 0 follows the
// width alone, 1 the height alone, and 0.5 gives the geometric mean. For 2688 x 1248 at 0.5 that
// is sqrt(2.153846 * 0.464286) = 1.
struct ScalerCase {
    int width, height;
    float match;
    float scale; // expected pixels per canvas unit
};

// A 600 x 200 button anchored bottom-centre, its pivot 200 units above the bottom edge.
class ButtonLayout : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(ButtonLayout, BottomCentreButtonHasExactPixelRect) {
    const ScalerCase c = GetParam();
    ui.SetScreenSize(c.width, c.height);
    GameObject* canvas = MakeCanvas(c.match);
    GameObject* button = Make("Play", canvas, {0.5f, 0}, {0.5f, 0}, {0, 200}, {600, 200});
    // ScreenRect() needs no layout pass, but placedToScreen() below reads what this pass stored,
    // so the call has to come before it.
    ui.UpdateLayout();

    const float s = c.scale;
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-5f);
    const UiBox r = button->GetComponent<RectTransform>()->ScreenRect();
    // Half the button's 600 units lie left of the screen's middle, and its lower edge is at 200 -
    // 100 = 100 units; both are then multiplied by the scale.
    EXPECT_NEAR(r.x, c.width * 0.5f - 300 * s, 1e-3f);
    EXPECT_NEAR(r.y, 100 * s, 1e-3f);
    EXPECT_NEAR(r.width, 600 * s, 1e-3f);
    EXPECT_NEAR(r.height, 200 * s, 1e-3f);
    // The layout pass places it at the same pixels as the on-demand query.
    const RectTransform* rt = button->GetComponent<RectTransform>();
    // The local origin is the pivot, not a corner, so it maps to 200 units above the bottom rather
    // than to the lower edge at 100.
    EXPECT_NEAR(rt->placedToScreen().Apply({0, 0}).y, 200 * s, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Scaler, ButtonLayout,
    ::testing::Values(ScalerCase{1248, 2688, 0, 1}, ScalerCase{1248, 2688, 0.5f, 1}, ScalerCase{1248, 2688, 1, 1},
                      ScalerCase{1080, 2340, 0, 1080.0f / 1248},   // 0.865385
                      ScalerCase{1080, 2340, 1, 2340.0f / 2688},   // 0.870536
                      ScalerCase{1080, 2340, 0.5f, 0.867956f},     // sqrt(0.865385 * 0.870536)
                      ScalerCase{2688, 1248, 0.5f, 1},             // landscape: the log-average of 2.154 and 0.464
                      ScalerCase{2688, 1248, 0, 2.153846f}));

// Uses the fixture's default 1080 x 2340 screen, so the scale is 1080 / 1248 = 0.865385. The left
// edge is 540 - 300 * 0.865385 = 280.3846 and the lower edge 100 * 0.865385 = 86.5385.
TEST_F(UiFixture, ButtonPixelsAtPhoneResolutionWithMatchWidth) {
    GameObject* canvas = MakeCanvas(0);
    GameObject* button = Make("Play", canvas, {0.5f, 0}, {0.5f, 0}, {0, 200}, {600, 200});
    const UiBox r = button->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.x, 280.3846f, 1e-3f);
    EXPECT_NEAR(r.y, 86.5385f, 1e-3f);
    EXPECT_NEAR(r.x + r.width, 799.6154f, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 259.6154f, 1e-3f);
    // The canvas is as wide as the reference and as tall as the screen allows.
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->size().x, 1248, 1e-3f);
    // The height in canvas units is 2340 / 0.865385 = 2704, more than the reference 2688 because
    // only the width is matched.
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->size().y, 2704, 1e-3f);
}

TEST_F(UiFixture, StretchAnchorsWithOffsetsFollowTheParent) {
    ui.SetScreenSize(1248, 2688);
    GameObject* canvas = MakeCanvas();
    GameObject* panel = Make("Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* rt = panel->GetComponent<RectTransform>();
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    EXPECT_EQ(rt->offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vec2(-30, -40));
    // The size delta is offsetMax - offsetMin: -30 - 10 = -40 and -40 - 20 = -60. With the pivot
    // at 0.5, the anchored position is offsetMin plus half of that: 10 - 20 = -10 and 20 - 30 =
    // -10.
    EXPECT_EQ(rt->sizeDelta(), Vec2(-40, -60));
    EXPECT_EQ(rt->anchoredPosition(), Vec2(-10, -10));
    UiBox r = rt->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.y, 20);
    EXPECT_FLOAT_EQ(r.width, 1248 - 40);
    EXPECT_FLOAT_EQ(r.height, 2688 - 60);

    // A child stretched over the right half of the panel, with the panel's size changing under it.
    GameObject* half = Make("Half", panel, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    // The panel shrinks to 1248 - 10 - 230 = 1008 wide after its child was made, so the child must
    // come out at x = 10 + 504 = 514 with width 504.
    rt->SetOffsetMax({-30 - 200, -40});
    r = half->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 10 + (1248 - 240) * 0.5f);
    EXPECT_FLOAT_EQ(r.width, (1248 - 240) * 0.5f);

    // Moving the pivot keeps the anchored position as the pivot's place, so the rectangle moves.
    GameObject* box = Make("Box", canvas, {0, 0}, {0, 0}, {100, 100}, {50, 50});
    box->GetComponent<RectTransform>()->SetPivot({0, 0});
    r = box->GetComponent<RectTransform>()->ScreenRect();
    // With the centre pivot the 50 x 50 box started at 75; now its lower-left corner sits on the
    // anchored point (100, 100).
    EXPECT_FLOAT_EQ(r.x, 100);
    EXPECT_FLOAT_EQ(r.y, 100);
}

TEST_F(UiFixture, LocalScaleAppliesAboutThePivot) {
    ui.SetScreenSize(1248, 2688);
    GameObject* canvas = MakeCanvas();
    GameObject* box = Make("Box", canvas, {0, 0}, {0, 0}, {200, 300}, {100, 40});
    box->transform()->SetLocalScale({2, 0.5f, 1});
    GameObject* child = Make("Child", box, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    const UiBox r = box->GetComponent<RectTransform>()->ScreenRect();
    // The pivot stays at (200, 300) while the 100 x 40 box becomes 200 x 20 around it, so the
    // lower-left corner is (200 - 100, 300 - 10).
    EXPECT_FLOAT_EQ(r.x, 100);
    EXPECT_FLOAT_EQ(r.y, 290);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_FLOAT_EQ(r.height, 20);
    // Children are scaled with their parent: the upper-right corner anchor, a 20 x 5 pixel box.
    const UiBox c = child->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(c.center().x, 300);
    EXPECT_FLOAT_EQ(c.center().y, 310);
    EXPECT_FLOAT_EQ(c.width, 20);
    EXPECT_FLOAT_EQ(c.height, 5);
}

TEST_F(UiFixture, GridPlacesCellsInRowsFromTheUpperLeft) {
    ui.SetScreenSize(1248, 2688);
    GameObject* canvas = MakeCanvas();
    GameObject* grid = Make("Grid", canvas, {0, 0}, {0, 0}, {0, 0}, {500, 400}, false);
    // Puts the grid's lower-left corner at the screen origin, so its upper edge is at y = 400 and
    // the cell positions below need no further offset.
    grid->GetComponent<RectTransform>()->SetPivot({0, 0});
    GridLayoutGroup* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 20};
    // As the expected positions show, the first value is the left padding and the third the top
    // padding.
    g->padding = {5, 0, 7, 0};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<GameObject*> cells;
    // The cells' own anchors and 1 x 1 size are placeholders that the group has to override with
    // its 100 x 50 cells.
    for (int i = 0; i < 5; ++i) cells.push_back(Make("Cell", grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1}));
    GameObject* hidden = Make("Hidden", grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    hidden->SetActive(false);
    world.Frame();

    // Columns step by 100 + 10 from x = 5. The first row's lower edge is one cell height below the
    // padded top, 343; the second is 50 + 20 + 50 = 120 below it, 273.
    struct Expect { float x, y; } expected[5] = {
        {5, 400 - 7 - 50}, {115, 400 - 7 - 50}, {225, 400 - 7 - 50}, {5, 400 - 7 - 120}, {115, 400 - 7 - 120}};
    for (int i = 0; i < 5; ++i) {
        const UiBox r = cells[static_cast<size_t>(i)]->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_FLOAT_EQ(r.x, expected[i].x) << "cell " << i;
        EXPECT_FLOAT_EQ(r.y, expected[i].y) << "cell " << i;
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.height, 50);
    }

    // Centred: the 320 x 120 block sits in the middle of the padded 495 x 393 area.
    g->childAlignment = TextAnchor::MiddleCenter;
    world.Frame();
    const UiBox first = cells[0]->GetComponent<RectTransform>()->ScreenRect();
    // Three columns take 3 * 100 + 2 * 10 = 320 and two rows 2 * 50 + 20 = 120, so the first cell
    // starts at x = 92.5 and its upper edge is at 256.5.
    EXPECT_FLOAT_EQ(first.x, 5 + (495 - 320) * 0.5f);
    EXPECT_FLOAT_EQ(first.y + first.height, 400 - 7 - (393 - 120) * 0.5f);

    // Flexible: as many columns as fit the width (4 of 100 + 10 in 495).
    g->constraint = GridLayoutGroup::Constraint::Flexible;
    g->childAlignment = TextAnchor::UpperLeft;
    world.Frame();
    // The fourth cell still fits the first row, at 5 + 3 * 110 = 335, and the fifth wraps back to
    // the left padding. A fifth column would need 540 units of the 495.
    EXPECT_FLOAT_EQ(cells[3]->GetComponent<RectTransform>()->ScreenRect().x, 335);
    EXPECT_FLOAT_EQ(cells[4]->GetComponent<RectTransform>()->ScreenRect().x, 5);
}

TEST(ImageFill, FillAmountIsClamped) {
    World world;
    GameObject* go = world.CreateGameObject("Fill");
    Image* image = go->AddComponent<Image>();
    EXPECT_NE(go->GetComponent<RectTransform>(), nullptr); // added with the graphic
    // Out-of-range amounts clamp to the nearer end, and NaN, which fails ordinary range
    // comparisons, must come out as 0.
    const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {1.5f, 1}, {-0.2f, 0}, {NAN, 0}, {1, 1}, {0, 0}};
    for (auto [in, out] : cases) {
        image->SetFillAmount(in);
        EXPECT_FLOAT_EQ(image->fillAmount(), out) << in;
    }
}

// Sums half the absolute cross product of each triangle's edges, so winding does not matter.
// Overlapping triangles count twice, and an empty list gives 0.
float Area(const std::vector<Vec2>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Weights each triangle's centre by its area, so the result does not depend on how the shape is
// cut up. Zero total area returns the origin instead of dividing by zero.
Vec2 Centroid(const std::vector<Vec2>& tris) {
    Vec2 sum{0};
    float total = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        const float a = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        sum += (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f * a;
        total += a;
    }
    return total > 0 ? sum / total : Vec2(0);
}

TEST(ImageFill, FilledPolygonCoversTheFilledShare) {
    using M = Image::FillMethod;
    // Area alone cannot tell which side was filled, so the centroid pins the origin and direction.
    // For the three-quarter case, removing the lower-right quarter, centred at (0.75, 0.25), gives
    // x = (0.5 - 0.25 * 0.75) / 0.75 = 0.41667, which is 0.5 - 1/12.
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 centroid; // where the filled part lies
    } cases[] = {
        {M::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}},
        {M::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}},
        {M::Vertical, 0, true, 0.25f, {0.5f, 0.125f}},
        {M::Vertical, 1, true, 0.25f, {0.5f, 0.875f}},
        // From the top, clockwise a quarter: the upper-right quarter of the square.
        {M::Radial360, 2, true, 0.25f, {0.75f, 0.75f}},
        {M::Radial360, 2, false, 0.25f, {0.25f, 0.75f}},
        {M::Radial360, 0, true, 0.5f, {0.25f, 0.5f}},
        {M::Radial360, 0, true, 0.75f, {0.5f - 1.0f / 12, 0.5f + 1.0f / 12}}, // all but lower-right
        // Around the bottom edge's middle, clockwise from the left: the left half.
        {M::Radial180, 0, true, 0.5f, {0.25f, 0.5f}},
        // Around the lower-left corner, clockwise from straight up: the upper-left triangle.
        {M::Radial90, 0, true, 0.5f, {1.0f / 3, 2.0f / 3}},
        {M::Radial90, 0, false, 0.5f, {2.0f / 3, 1.0f / 3}},
    };
    std::vector<Vec2> tris;
    for (const Case& c : cases) {
        FillPolygon(c.method, c.origin, c.clockwise, c.amount, tris);
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                                 std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") + std::to_string(c.amount);
        EXPECT_NEAR(Area(tris), c.amount, 1e-4f) << what;
        const Vec2 centre = Centroid(tris);
        EXPECT_NEAR(centre.x, c.centroid.x, 1e-3f) << what;
        EXPECT_NEAR(centre.y, c.centroid.y, 1e-3f) << what;
    }
    FillPolygon(M::Radial360, 0, true, 1, tris);
    EXPECT_NEAR(Area(tris), 1, 1e-4f);
    // The vector still holds the full square from the previous call, so this also proves that an
    // amount of zero clears old triangles.
    FillPolygon(M::Radial360, 0, true, 0, tris);
    EXPECT_TRUE(tris.empty());
}

} // namespace
