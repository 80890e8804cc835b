#pragma once
// Text: a label drawn with the UI fonts. `fontSize` is in canvas units (the em size); lines wrap at word
// boundaries inside the rectangle (horizontalOverflow Wrap) and are placed by `alignment`. With `bestFit` the
// size shrinks (down to `minSize`) until the text fits the rectangle.
//
// Rich text (when `richText`): <b>..</b>, <color=#RRGGBB[AA]> or a colour name ..</color>, <size=N>..</size>.
// Tags nest; a malformed tag, or a closing tag that does not match the innermost open one, is shown as
// written; a tag left open runs to the end.
// Effects for bold white text on bright screens: an outline (`outlineWidth` canvas units, 8 directions) and a
// drop shadow (`shadowOffset` canvas units), each in its own colour, drawn under the text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// One run of text with a single style.
struct TextRun {
    std::string text;
    bool bold = false;
    Color color;
    float size = 0;
    bool operator==(const TextRun&) const = default;
};

// Splits rich text into styled runs starting from the base style (adjacent runs of equal style are merged).
std::vector<TextRun> ParseRichText(const std::string& text, bool bold, const Color& color, float size);

class Text final : public Graphic {
public:
    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);

    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool richText = true;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 0;      // bestFit's largest size; 0 = fontSize
    float lineSpacing = 1;  // multiplies the line height
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    float outlineWidth = 0; // canvas units; 0 = no outline
    Color outlineColor{0, 0, 0, 0.5f};
    Vec2 shadowOffset{0, 0}; // canvas units; (0, 0) = no shadow
    Color shadowColor{0, 0, 0, 0.5f};

    void Draw(const UiDrawContext& ctx) override;

    // The laid-out size in canvas units at the current rectangle (for tests and fitting code).
    Vec2 PreferredSize(UiSystem& system);
    // The size bestFit chose at the last draw (fontSize without bestFit).
    float fittedSize() const { return fitted_; }

    struct LaidGlyph {
        Vec2 min, max; // canvas units, relative to the rectangle's lower-left
        Vec4 uv;
        Color color;    // a rich-text colour
        bool baseColor; // drawn in the Text's colour instead
    };

private:
    void Layout(UiSystem& system, const UiBox& rect, float scaleFactor);

    std::string text_;
    float fontSize_ = 14;
    float fitted_ = 14;
    // Everything the laid-out glyphs depend on besides the text and colour (which clear `dirty_`).
    struct LayoutKey {
        Vec2 rect{-1, -1};
        float scale = 0;
        uint32_t atlasGeneration = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool bold = false, richText = true, bestFit = false;
        float minSize = 0, maxSize = 0, lineSpacing = 0;
        HorizontalOverflow overflow = HorizontalOverflow::Wrap;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey KeyFor(const UiBox& rect, float scaleFactor, uint32_t generation) const;

    std::vector<LaidGlyph> glyphs_;
    Vec2 laidSize_{0};
    bool dirty_ = true;
    LayoutKey laid_;
    friend struct UiTypeRegistration; // registers the private fields
};

} // namespace engine
