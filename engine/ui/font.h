#pragma once
// FontLibrary: the regular and bold faces (TrueType files) and one glyph atlas texture they share. Glyphs are
// rasterised on first use at the pixel size asked for (rounded, 4 to 160; larger sizes are scaled from 160) and
// packed into the atlas in shelves; a full atlas is cleared and refilled from the glyphs used next.
// The atlas is white with the coverage in alpha, row 0 at the bottom like every Texture.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Log;
class Texture;

struct FontSettings {
    std::string regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    int atlasSize = 1024; // pixels per side
};

struct Glyph {
    Vec2 offset{0};  // lower-left of the bitmap from the pen on the baseline, pixels, y up
    Vec2 size{0};    // bitmap size, pixels
    Vec4 uv{0};      // uMin, vMin, uMax, vMax in the atlas
    float advance = 0;
    bool hasBitmap = false;
};

struct FontMetrics {
    float ascent = 0;  // pixels above the baseline
    float descent = 0; // pixels below it (positive)
    float lineHeight = 0;
};

class FontLibrary {
public:
    // Reads both faces; a missing or broken file logs one error naming it, and that face draws nothing
    // (bold falls back to regular).
    FontLibrary(FontSettings settings, Log& log);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ok() const;
    const std::string& error() const { return error_; }

    // `pixelSize`: the em size in screen pixels.
    FontMetrics Metrics(bool bold, float pixelSize) const;
    // The glyph of a code point (the face's missing-glyph box when it has none). Glyph sizes and offsets are
    // for `pixelSize`; the reference stays valid until the next GetGlyph call.
    const Glyph& GetGlyph(bool bold, uint32_t codepoint, float pixelSize);
    float Kerning(bool bold, uint32_t left, uint32_t right, float pixelSize) const;

    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // Counts atlas clears (a text laid out before a clear must be laid out again).
    uint32_t atlasGeneration() const { return generation_; }

private:
    struct Face;
    const Face* FaceFor(bool bold) const;
    bool Pack(int w, int h, int& x, int& y);
    void ClearAtlas();

    FontSettings settings_;
    Log& log_;
    std::unique_ptr<Face> regular_;
    std::unique_ptr<Face> bold_;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    Glyph scaled_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    uint32_t generation_ = 0;
    std::string error_;
};

} // namespace engine
