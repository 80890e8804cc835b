/*
 * Turns a string into glyph quads and draws them. Markup is split into styled runs, the runs
 * become code points with advances, and these are broken into lines, measured and, unless only a
 * size is wanted, placed as glyphs. Text::Layout caches the result with a key of its inputs and
 * redoes it when the dirty flag is set or the key differs. The layout is computed in pixels but
 * stored in canvas units. Final colours are settled only in Draw, which emits the cached glyphs
 * for the shadow, then the outline, then the text itself.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

// --- rich text -------------------------------------------------------------------------------------------------

namespace {

enum class TagKind { Bold, Color, Size };

struct OpenTag {
    TagKind kind;
    bool bold;
    Color color;
    float size;
};

// Strips a single pair of matching quotes, double or single; a lone or mismatched quote is left in
// the value.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

// Extends the last run while the style stays equal, so a tag that changes nothing does not split
// the text.
void Append(std::vector<TextRun>& runs, char c, bool bold, const Color& color, float size) {
    if (!runs.empty() && runs.back().bold == bold && runs.back().color == color && runs.back().size == size) {
        runs.back().text += c;
        return;
    }
    runs.push_back({std::string(1, c), bold, color, size});
}

} // namespace

std::vector<TextRun> ParseRichText(const std::string& text, bool bold, const Color& color, float size) {
    std::vector<TextRun> runs;
    std::vector<OpenTag> stack;
    // The style in force. Its kind is not read, since each push sets the kind on the stacked copy.
    OpenTag cur{TagKind::Bold, bold, color, size};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool taken = false;
                if (tag == "b") {
                    stack.push_back(cur);
                    // The stacked entry keeps the style from before the tag, marked with the tag's
                    // kind, so the closing tag can check the match and restore the style in one
                    // step.
                    stack.back().kind = TagKind::Bold;
                    cur.bold = true;
                    taken = true;
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (ParseHtmlColor(Unquote(tag.substr(6)).c_str(), c)) {
                        stack.push_back(cur);
                        stack.back().kind = TagKind::Color;
                        cur.color = c;
                        taken = true;
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    const std::string v = Unquote(tag.substr(5));
                    char* end = nullptr;
                    const float s = std::strtof(v.c_str(), &end);
                    // The whole value must be a positive number: 12px stops strtof at the p, so
                    // the tag stays in the text.
                    if (!v.empty() && end && *end == '\0' && s > 0) {
                        stack.push_back(cur);
                        stack.back().kind = TagKind::Size;
                        cur.size = s;
                        taken = true;
                    }
                } else if (!stack.empty()) {
                    // Only the innermost tag can be closed: a /b that arrives while a size tag is
                    // open inside the bold one finds Size on top and is printed.
                    const TagKind top = stack.back().kind;
                    if ((tag == "/b" && top == TagKind::Bold) || (tag == "/color" && top == TagKind::Color) ||
                        (tag == "/size" && top == TagKind::Size)) {
                        const OpenTag saved = stack.back();
                        stack.pop_back();
                        cur.bold = saved.bold;
                        cur.color = saved.color;
                        cur.size = saved.size;
                        taken = true;
                    }
                }
                if (taken) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // A rejected tag gives up only its '<' here and scanning resumes at the next character, so
        // a real tag behind a stray '<' is still recognised. Copying byte by byte keeps UTF-8
        // sequences whole, as their bytes share one style and none of them equals '<'.
        Append(runs, text[i], cur.bold, cur.color, cur.size);
        ++i;
    }
    return runs;
}

// --- layout ----------------------------------------------------------------------------------------------------

namespace {

// Reads one code point at i and moves i by at least one byte, so a caller's loop ends even on
// malformed input. The bytes E2 82 AC give 2, then 0x82, then 0x20AC.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int n = 0;
    uint32_t cp = 0;
    if ((b >> 5) == 6) n = 1, cp = b & 0x1Fu;
    else if ((b >> 4) == 14) n = 2, cp = b & 0x0Fu;
    else if ((b >> 3) == 30) n = 3, cp = b & 0x07u;
    else return 0xFFFD;
    for (int k = 0; k < n; ++k) {
        // The byte that breaks a sequence is not consumed; the next call decodes it as a start of
        // its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

struct Char {
    uint32_t cp;
    // Points into the runs given to ShapeChars, which must outlive the chars and not be resized
    // meanwhile.
    const TextRun* run;
    float advance = 0; // pixels, kerning with the previous char included
};

struct Line {
    size_t begin, end; // chars [begin, end)
    float width = 0;
    float ascent = 0, lineHeight = 0;
};

struct LayoutResult {
    std::vector<Text::LaidGlyph> glyphs;
    Vec2 size{0}; // pixels
    float widest = 0;
};

// The scale of one layout: runs' sizes times `sizeScale` (best fit), in pixels at `pixelScale` per unit.
struct LayoutScale {
    float sizeScale;
    float pixelScale;
    float Pixels(const TextRun& r) const { return r.size * sizeScale * pixelScale; }
};

// Every code point of the runs with its advance, kerned against the one before when they share a style.
std::vector<Char> ShapeChars(FontLibrary& fonts, const std::vector<TextRun>& runs, const LayoutScale& scale) {
    std::vector<Char> chars;
    for (const TextRun& r : runs)
        for (size_t i = 0; i < r.text.size();) chars.push_back({DecodeUtf8(r.text, i), &r});
    for (size_t i = 0; i < chars.size(); ++i) {
        Char& c = chars[i];
        // A newline keeps advance 0 and asks for no glyph; BreakLines uses it only as a line end.
        if (c.cp == '\n') continue;
        c.advance = fonts.GetGlyph(c.run->bold, c.cp, scale.Pixels(*c.run)).advance;
        if (i > 0 && chars[i - 1].run->bold == c.run->bold && chars[i - 1].run->size == c.run->size)
            c.advance += fonts.Kerning(c.run->bold, chars[i - 1].cp, c.cp, scale.Pixels(*c.run));
    }
    return chars;
}

// Lines at each newline and, past `limit` pixels, at the last space (or mid-word when a word fills the line).
std::vector<Line> BreakLines(const std::vector<Char>& chars, float limit) {
    std::vector<Line> lines;
    size_t start = 0;
    float x = 0;
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i <= chars.size(); ++i) {
        // The extra pass at i == size closes the last line, so empty text still gives one empty
        // line, and so does a trailing newline.
        if (i == chars.size() || chars[i].cp == '\n') {
            lines.push_back({start, i});
            start = i + 1;
            x = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        const Char& c = chars[i];
        // A space may hang past the limit without forcing a break. The i > start test puts at
        // least one character on a line broken mid-word, so a tiny limit cannot stall the loop.
        if (c.cp != ' ' && x + c.advance > limit && i > start) {
            const size_t cut = lastSpace != SIZE_MAX ? lastSpace : i;
            lines.push_back({start, cut});
            // The space at the break belongs to neither line, and x is summed again for the
            // characters carried over. With advances of 10 and a limit of 50, "aaa bbb" overflows
            // at the second b: the line ends before the space, the next starts at the first b, and
            // x restarts at 10.
            start = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
            x = 0;
            for (size_t k = start; k < i; ++k) x += chars[k].advance;
            lastSpace = SIZE_MAX;
        }
        if (c.cp == ' ') lastSpace = i;
        x += c.advance;
    }
    return lines;
}

// Each line's width (trailing spaces left out), ascent and height (an empty line takes the base style's); the
// block's size.
void MeasureLines(FontLibrary& fonts, const std::vector<Char>& chars, std::vector<Line>& lines,
                  const LayoutScale& scale, float lineSpacing, const TextRun& baseStyle, LayoutResult& out) {
    float total = 0;
    for (Line& l : lines) {
        // Trailing spaces would push centred and right-aligned lines to the left, so they do not
        // count towards the width.
        size_t e = l.end;
        while (e > l.begin && chars[e - 1].cp == ' ') --e;
        for (size_t k = l.begin; k < e; ++k) l.width += chars[k].advance;
        float asc = 0, height = 0;
        if (l.begin == l.end) {
            const FontMetrics m = fonts.Metrics(baseStyle.bold, scale.Pixels(baseStyle));
            asc = m.ascent;
            height = m.lineHeight;
        }
        for (size_t k = l.begin; k < l.end; ++k) {
            const FontMetrics m = fonts.Metrics(chars[k].run->bold, scale.Pixels(*chars[k].run));
            asc = std::max(asc, m.ascent);
            height = std::max(height, m.lineHeight);
        }
        l.ascent = asc;
        // Spacing scales the line height but not the ascent, so the extra room falls below the
        // line: height 20 at spacing 1.5 moves the next line down by 30.
        l.lineHeight = height * lineSpacing;
        total += l.lineHeight;
        out.widest = std::max(out.widest, l.width);
    }
    out.size = {out.widest, total};
}

// The glyph quads of every line, aligned in the box.
void PlaceGlyphs(FontLibrary& fonts, const std::vector<Char>& chars, const std::vector<Line>& lines,
                 const LayoutScale& scale, const Color& base, Vec2 box, TextAnchor alignment, LayoutResult& out) {
    const float total = out.size.y;
    const int a = static_cast<int>(alignment);
    // Relies on TextAnchor listing three columns per row from the top: MiddleRight is 5, giving
    // row 1 and column 2. Reordering the enum would break this.
    const int row = a / 3, col = a % 3;
    // Y grows upwards, so this is the block's upper edge. A block of 40 in a box of 100, centred,
    // starts at 70 and leaves 30 above and below.
    float top = row == 0 ? box.y : row == 1 ? (box.y + total) * 0.5f : total;
    const float invScale = 1.0f / scale.pixelScale;
    for (const Line& l : lines) {
        const float baseline = top - l.ascent;
        float pen = col == 0 ? 0 : col == 1 ? (box.x - l.width) * 0.5f : box.x - l.width;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Char& c = chars[k];
            pen += c.advance;
            const Glyph& g = fonts.GetGlyph(c.run->bold, c.cp, scale.Pixels(*c.run));
            // A glyph without a bitmap still moved the pen above, but gives no quad.
            if (!g.hasBitmap) continue;
            // The kerning moved the pen before this glyph, the advance after it.
            const float gx = pen - g.advance + g.offset.x;
            const float gy = baseline + g.offset.y;
            Text::LaidGlyph lg;
            lg.min = Vec2(gx, gy) * invScale;
            lg.max = Vec2(gx + g.size.x, gy + g.size.y) * invScale;
            lg.uv = g.uv;
            lg.color = c.run->color;
            // Colour is compared rather than tracked by tag, so a run tagged with exactly the base
            // white also counts as untagged.
            lg.baseColor = c.run->color == base;
            out.glyphs.push_back(lg);
        }
        top -= l.lineHeight;
    }
}

// Lays out `runs` at `sizeScale` x their sizes into a box of `box` pixels.
LayoutResult LayoutRuns(FontLibrary& fonts, const std::vector<TextRun>& runs, const Color& base, float sizeScale,
                        float pixelScale, Vec2 box, bool wrap, TextAnchor alignment, float lineSpacing,
                        const TextRun& baseStyle, bool measureOnly) {
    const LayoutScale scale{sizeScale, pixelScale};
    const std::vector<Char> chars = ShapeChars(fonts, runs, scale);
    // The small slack absorbs float rounding, so text exactly as wide as the box does not wrap.
    std::vector<Line> lines = BreakLines(chars, wrap ? box.x + 0.01f : std::numeric_limits<float>::max());
    LayoutResult out;
    MeasureLines(fonts, chars, lines, scale, lineSpacing, baseStyle, out);
    if (!measureOnly) PlaceGlyphs(fonts, chars, lines, scale, base, box, alignment, out);
    return out;
}

} // namespace

void Text::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void Text::SetFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    dirty_ = true;
}

// The layout settings are public members that can change without a setter call, so Layout finds
// changes by comparing a snapshot of them.
Text::LayoutKey Text::KeyFor(const UiBox& rect, float scaleFactor, uint32_t generation) const {
    LayoutKey k;
    k.rect = rect.size();
    k.scale = scaleFactor;
    k.atlasGeneration = generation;
    k.alignment = alignment;
    k.bold = bold;
    k.richText = richText;
    k.bestFit = bestFit;
    k.minSize = minSize;
    k.maxSize = maxSize;
    k.lineSpacing = lineSpacing;
    k.overflow = horizontalOverflow;
    return k;
}

void Text::Layout(UiSystem& system, const UiBox& rect, float scaleFactor) {
    FontLibrary& fonts = system.fonts();
    const LayoutKey key = KeyFor(rect, scaleFactor, fonts.atlasGeneration());
    if (!dirty_ && key == laid_) return;
    // Runs are laid out in plain white and the component's own colour is put in by Draw, so a
    // colour change needs no new layout.
    const Color base{1, 1, 1, 1};
    const std::vector<TextRun> runs =
        richText ? ParseRichText(text_, bold, base, fontSize_) : std::vector<TextRun>{{text_, bold, base, fontSize_}};
    const TextRun baseStyle{"", bold, base, fontSize_};
    // Placing glyphs divides by the scale, hence the fallback to 1 for zero or less.
    const float scale = scaleFactor > 0 ? scaleFactor : 1;
    const Vec2 box = rect.size() * scale;
    const bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;

    float sizeScale = 1;
    fitted_ = fontSize_;
    if (bestFit && fontSize_ > 0) {
        const float hi = maxSize > 0 ? maxSize : fontSize_;
        // At least 1 unless the upper limit is smaller still, so that lo does not exceed hi.
        const float lo = std::min(std::max(1.0f, minSize), hi);
        auto fits = [&](float s) {
            const LayoutResult r = LayoutRuns(fonts, runs, base, s / fontSize_, scale, box, wrap, alignment,
                                              lineSpacing, baseStyle, true);
            return r.size.y <= box.y + 0.01f && r.widest <= box.x + 0.01f;
        };
        int a = static_cast<int>(std::floor(lo)), b = static_cast<int>(std::floor(hi));
        // Tries the largest size first, then searches whole sizes by halving. From 10 to 20 with
        // 13 the largest that fits: 15 fails, 12 fits, 13 fits, 14 fails, leaving 13. If no tested
        // size fits, the lower limit is used although the text overflows.
        if (!fits(static_cast<float>(b))) {
            while (a < b) {
                // Rounds up; with b = a + 1, rounding down would pick a again and the loop would
                // not end.
                const int m = (a + b + 1) / 2;
                if (fits(static_cast<float>(m))) a = m;
                else b = m - 1;
            }
            fitted_ = static_cast<float>(a);
        } else {
            fitted_ = hi;
        }
        // Sizes set by tags shrink by the same ratio: font size 14 fitted to 7 turns a run of 28
        // into 14.
        sizeScale = fitted_ / fontSize_;
    }
    // Fetching glyphs can move the atlas to a new generation, which outdates the UVs collected
    // earlier in the pass, so the layout is then run a second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t before = fonts.atlasGeneration();
        LayoutResult r = LayoutRuns(fonts, runs, base, sizeScale, scale, box, wrap, alignment, lineSpacing,
                                    baseStyle, false);
        glyphs_ = std::move(r.glyphs);
        laidSize_ = r.size / scale;
        if (fonts.atlasGeneration() == before) break;
    }
    // The key is rebuilt because the generation may have advanced since the top; keeping the old
    // one would force another layout on the next call.
    laid_ = KeyFor(rect, scaleFactor, fonts.atlasGeneration());
    dirty_ = false;
}

Vec2 Text::PreferredSize(UiSystem& system) {
    const RectTransform* rt = rectTransform();
    const Canvas* c = rt ? rt->canvas() : nullptr;
    // Goes through the same cache as Draw, so the next draw with an unchanged rectangle and scale
    // reuses this layout.
    Layout(system, rt ? rt->rect() : UiBox{}, c ? c->scaleFactor() : 1);
    return laidSize_;
}

void Text::Draw(const UiDrawContext& ctx) {
    if (text_.empty()) return;
    Layout(ctx.system, ctx.rect, ctx.scaleFactor);
    const Color main = DrawColor(ctx.alpha);
    if (main.a <= 0 && (outlineWidth <= 0 || outlineColor.a <= 0)) return;
    const std::shared_ptr<Texture>& atlas = ctx.system.fonts().atlas();
    const Vec2 origin = ctx.rect.min();
    // Draws the whole text once, shifted by offset; a null colour means each glyph takes its own.
    auto emit = [&](Vec2 offset, const Color* fixed) {
        for (const LaidGlyph& g : glyphs_) {
            Color c;
            if (fixed) {
                c = *fixed;
            } else if (g.baseColor) {
                c = main;
            } else {
                // Tag colours are multiplied by the tint and use the same alpha as the plain text,
                // so the whole label fades together.
                c = {g.color.r * tint_.r, g.color.g * tint_.g, g.color.b * tint_.b, g.color.a * main.a};
            }
            const Vec2 lo = origin + g.min + offset, hi = origin + g.max + offset;
            // Corners run around the quad from the lower left and are transformed one by one, so a
            // rotated label keeps its shape.
            const Vec2 corners[4] = {ctx.toScreen.Apply(lo), ctx.toScreen.Apply({hi.x, lo.y}),
                                     ctx.toScreen.Apply(hi), ctx.toScreen.Apply({lo.x, hi.y})};
            ctx.out.DrawQuad(corners, atlas, g.uv, c);
        }
    };
    if (shadowOffset != Vec2(0)) {
        const Color s{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * main.a};
        emit(shadowOffset, &s);
    }
    if (outlineWidth > 0) {
        const Color o{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * main.a};
        const float w = outlineWidth;
        // Diagonal copies move by w on both axes, so a width of 2 reaches about 2.8 units at the
        // corners.
        const Vec2 dirs[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {w, w}, {-w, w}, {w, -w}, {-w, -w}};
        for (const Vec2& d : dirs) emit(d, &o);
    }
    emit({0, 0}, nullptr);
}

} // namespace engine
