/*
 * Covers rich text parsing, glyph drawing, line placement, best fit and the report of a missing
 * font. Parsing is tested on plain strings with no world. The drawing tests put one label on a
 * canvas whose scale is 1, draw the UI straight into a renderer, and judge the result by the
 * number of quads and their pixel bounds, so nothing else may be drawn on that canvas.
 */
#include <gtest/gtest.h>

#include "engine/render/ui_renderer.h"
#include "engine/ui/text.h"
#include "ui_test_fixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

const Color W{1, 1, 1, 1};
const Color Red{1, 0, 0, 1};

// The base style is not bold, white, size 20, and each closing tag returns to the style around it.
// Rejected tags stay in the surrounding run as literal text instead of splitting it, so
// "<b>x</color>" is a single bold run.
TEST(RichText, ParsesTheSupportedTags) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", false, W, 20}}},
        {"a<b>bold</b>c", {{"a", false, W, 20}, {"bold", true, W, 20}, {"c", false, W, 20}}},
        {"<color=#FF0000>r</color>", {{"r", false, Red, 20}}},
        {"<color=red>r</color>x", {{"r", false, Red, 20}, {"x", false, W, 20}}},
        {"<color=#00FF0080>g</color>", {{"g", false, Color{0, 1, 0, 128.0f / 255}, 20}}},
        {"<size=40>big</size>", {{"big", false, W, 40}}},
        {"<b><size=30>x</size>y</b>", {{"x", true, W, 30}, {"y", true, W, 20}}},
        // Shown as written: unknown tags, bad values, a closing tag that does not match.
        {"<i>x</i>", {{"<i>x</i>", false, W, 20}}},
        {"<color=nope>x", {{"<color=nope>x", false, W, 20}}},
        {"<size=-3>x", {{"<size=-3>x", false, W, 20}}},
        {"<b>x</color>", {{"x</color>", true, W, 20}}},
        {"1 < 2", {{"1 < 2", false, W, 20}}},
        {"<b>open", {{"open", true, W, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text, false, W, 20), c.runs) << c.text;
}

struct TextFixture : UiFixture {
    GameObject* canvas = nullptr;
    void SetUp() override {
        ui.SetScreenSize(1248, 2688);
        canvas = MakeCanvas();
    }
    Text* MakeText(const std::string& s, Vec2 size, float fontSize = 40) {
        // No Image is added, since its vertices would be counted among the glyph quads.
        GameObject* go = Make("Label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size, false);
        Text* t = go->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(fontSize);
        return t;
    }
    // Quads drawn (6 vertices each) and their pixel bounds.
    size_t Draw(UiBox* bounds = nullptr) {
        // Without this, vertices of an earlier draw would stay in the count and the bounds. When
        // nothing is drawn, the caller's bounds are left untouched.
        renderer.Clear();
        ui.Draw(renderer);
        const auto& v = renderer.vertices();
        if (bounds && !v.empty()) {
            Vec2 lo = v[0].position, hi = v[0].position;
            for (const UiVertex& x : v) {
                lo = glm::min(lo, x.position);
                hi = glm::max(hi, x.position);
            }
            *bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        }
        return v.size() / 6;
    }
    UiRenderer renderer;
};

TEST_F(TextFixture, DrawsOneGlyphQuadPerVisibleCharacterFromTheAtlas) {
    ASSERT_TRUE(ui.fonts().ok()) << ui.fonts().error();
    Text* t = MakeText("Hi there", {600, 100});
    t->alignment = TextAnchor::MiddleCenter;
    UiBox b;
    EXPECT_EQ(Draw(&b), 7u); // the space has no bitmap
    ASSERT_FALSE(renderer.batches().empty());
    EXPECT_EQ(renderer.batches()[0].texture, ui.fonts().atlas());
    // Centred in the 600 x 100 box around the screen centre.
    EXPECT_NEAR(b.center().x, 624, 4);
    // The bounds enclose the drawn glyphs rather than the line's full height, so the vertical
    // tolerance is wider than the horizontal one.
    EXPECT_NEAR(b.center().y, 1344, 12);
    EXPECT_GT(b.height, 20);
    EXPECT_LT(b.height, 50);

    // An outline draws the glyphs 8 more times under the text, a shadow once more.
    t->outlineWidth = 2;
    t->shadowOffset = {3, -3};
    // Each of the 7 glyphs is drawn once for the text, 8 times for the outline and once for the
    // shadow, 10 in all.
    EXPECT_EQ(Draw(), 7u * 10);
}

TEST_F(TextFixture, AlignmentAndWrappingPlaceTheLines) {
    Text* t = MakeText("word word word", {300, 400});
    t->alignment = TextAnchor::UpperRight;
    UiBox b;
    Draw(&b);
    const UiBox box = t->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(b.x + b.width, box.x + box.width, 4);
    EXPECT_NEAR(b.y + b.height, box.y + box.height - 5, 8);
    // This holds the height of the text as wrapped in the 300-unit box, two lines, so dividing by
    // the height of a single word gives 2. With overflow allowed, the same words take half of it.
    const float oneLine = t->PreferredSize(ui).y;
    t->SetText("word");
    EXPECT_NEAR(oneLine / t->PreferredSize(ui).y, 2, 0.01f); // wrapped into two lines

    t->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    t->SetText("word word word");
    EXPECT_NEAR(t->PreferredSize(ui).y, oneLine / 2, 0.01f);
}

TEST_F(TextFixture, BestFitShrinksUntilTheTextFits) {
    Text* t = MakeText("A long label that cannot fit", {300, 60}, 80);
    t->bestFit = true;
    t->minSize = 10;
    // The fitted size is read only after a draw. The label starts at size 80 and must end between
    // minSize and 80, with half a pixel of slack on the box limits below.
    Draw();
    EXPECT_LT(t->fittedSize(), 80);
    EXPECT_GE(t->fittedSize(), 10);
    const Vec2 s = t->PreferredSize(ui);
    EXPECT_LE(s.x, 300.5f);
    EXPECT_LE(s.y, 60.5f);
}

TEST(TextFonts, MissingFontFileIsAClearError) {
    World world;
    MemorySink sink;
    // The sink is attached before the UiSystem is built, so an error logged during construction is
    // caught.
    world.log().AddSink(&sink);
    UiSettings settings;
    settings.fonts.regularPath = "/nonexistent/Regular.ttf";
    UiSystem ui(world, settings);
    EXPECT_FALSE(ui.fonts().ok());
    EXPECT_NE(ui.fonts().error().find("/nonexistent/Regular.ttf"), std::string::npos);
    EXPECT_TRUE(sink.Contains("/nonexistent/Regular.ttf", LogLevel::Error));
    // The sink is declared after the world and so is destroyed before it; removing it keeps the
    // log from holding a dangling pointer.
    world.log().RemoveSink(&sink);
}

} // namespace
