/*
 * Loads two TrueType faces with stb_truetype and serves glyphs, metrics and kerning scaled to a
 * requested pixel size. GetGlyph looks in a cache keyed by face, rounded size and code point; on a
 * miss it rasterises the glyph, asks Pack for a free spot and copies the coverage into the shared
 * atlas. Clearing the atlas also empties the cache and raises the generation count, because
 * texture coordinates given out earlier no longer point at their glyphs. When one face fails to
 * load, the other stands in for it.
 */
#include "engine/ui/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/assets/asset.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// These bound the size glyphs are rasterised at, not the size callers may ask for.
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 160;
} // namespace

// `info` keeps a pointer into `data`, so the bytes must stay alive and unmoved as long as the face
// is used.
struct FontLibrary::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0; // font units
    float emScale = 0;                        // pixels per font unit at a 1-pixel em

    static std::unique_ptr<Face> Load(const std::string& path, std::string& error) {
        // Opened at the end so that tellg() gives the file size.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            error = "UI font '" + path + "' cannot be read (install fonts-dejavu-core or set the font path)";
            return nullptr;
        }
        auto face = std::make_unique<Face>();
        const std::streamoff size = in.tellg();
        face->data.resize(size > 0 ? static_cast<size_t>(size) : 0);
        in.seekg(0);
        if (!face->data.empty()) in.read(reinterpret_cast<char*>(face->data.data()), size);
        // A short or failed read is treated like an empty file and ends in the "not a TrueType
        // font" error below.
        if (!in) face->data.clear();
        const int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            error = "UI font '" + path + "' is not a TrueType font";
            return nullptr;
        }
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        // One over the font's units per em. With 2048 units, an advance of 1024 at 16 pixels
        // becomes 1024 / 2048 * 16 = 8 pixels.
        face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        return face;
    }
};

FontLibrary::FontLibrary(FontSettings settings, Log& log) : settings_(std::move(settings)), log_(log) {
    std::string err;
    regular_ = Face::Load(settings_.regularPath, err);
    if (!regular_) {
        error_ = err;
        log_.Error(err);
    }
    err.clear();
    bold_ = Face::Load(settings_.boldPath, err);
    if (!bold_) {
        // Both failures are logged, but error_ keeps the first one.
        if (error_.empty()) error_ = err;
        log_.Error(err);
    }
    const int n = std::max(64, settings_.atlasSize);
    atlas_ = std::make_shared<Texture>(n, n);
    atlas_->SetIdentity("UI/GlyphAtlas");
    ClearAtlas();
    // ClearAtlas has just counted the initial setup as a clear; the count starts again from zero.
    generation_ = 0;
}

FontLibrary::~FontLibrary() = default;

bool FontLibrary::ok() const { return regular_ && bold_; }

// Falls back in both directions and returns null only when neither face loaded.
const FontLibrary::Face* FontLibrary::FaceFor(bool bold) const {
    if (bold && bold_) return bold_.get();
    return regular_ ? regular_.get() : bold_.get();
}

FontMetrics FontLibrary::Metrics(bool bold, float pixelSize) const {
    const Face* f = FaceFor(bold);
    // With no face, fixed proportions keep text layout working: 20 pixels gives ascent 16, descent
    // 4 and line height 24.
    if (!f) return {pixelSize * 0.8f, pixelSize * 0.2f, pixelSize * 1.2f};
    const float s = f->emScale * pixelSize;
    // The font stores descent as a negative number below the baseline, hence the sign change here
    // and the subtraction in the line height.
    return {f->ascent * s, -f->descent * s, (f->ascent - f->descent + f->lineGap) * s};
}

float FontLibrary::Kerning(bool bold, uint32_t left, uint32_t right, float pixelSize) const {
    const Face* f = FaceFor(bold);
    if (!f) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           f->emScale * pixelSize;
}

void FontLibrary::ClearAtlas() {
    std::fill(atlas_->pixels.begin(), atlas_->pixels.end(), uint8_t{0});
    // One white pixel at (0, 0) lets untextured quads share the atlas batch when wanted.
    atlas_->SetPixel(0, 0, Color{1, 1, 1, 1});
    atlas_->Apply();
    glyphs_.clear();
    // Shelves begin at column and row 1, so no glyph overwrites the white pixel.
    shelfX_ = 1;
    shelfY_ = 1;
    shelfHeight_ = 0;
    ++generation_;
}

// Fills the current shelf left to right and opens a new one above it when the row is full, leaving
// one empty pixel between neighbours. In a 64-pixel atlas with shelfX_ 50, a width of 14 needs 65
// and wraps; a shelf at row 1 of height 12 puts the next at row 14. Returns false when there is no
// room.
bool FontLibrary::Pack(int w, int h, int& x, int& y) {
    const int n = atlas_->width;
    if (w + 2 > n || h + 2 > n) return false;
    if (shelfX_ + w + 1 > n) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > n) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const Glyph& FontLibrary::GetGlyph(bool bold, uint32_t codepoint, float pixelSize) {
    const Face* f = FaceFor(bold);
    static const Glyph none{};
    if (!f) return none;
    const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), kMinPixels, kMaxPixels);
    // Taken from the face really used, so bold text that fell back to regular shares the regular
    // entries.
    const bool useBold = f == bold_.get();
    // Bit 63 holds the face, the bits from 32 up the pixel size, and the low 32 bits the code
    // point, so the parts cannot overlap.
    const uint64_t key = (uint64_t{useBold} << 63) | (uint64_t(px) << 32) | codepoint;
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        Glyph g;
        const float scale = f->emScale * static_cast<float>(px);
        const int index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(codepoint));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f->info, index, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&f->info, index, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // A glyph without an outline, such as a space, takes no atlas room but is still cached
        // with its advance.
        if (w > 0 && h > 0) {
            int ax = 0, ay = 0;
            if (!Pack(w, h, ax, ay)) {
                log_.Info("UI glyph atlas full: cleared");
                ClearAtlas();
                Pack(w, h, ax, ay);
            }
            std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
            stbtt_MakeGlyphBitmap(&f->info, bitmap.data(), w, h, w, scale, scale, index);
            const int n = atlas_->width;
            // Bitmap rows run top-down; texture rows bottom-up.
            for (int row = 0; row < h; ++row) {
                const int ty = ay + (h - 1 - row);
                for (int col = 0; col < w; ++col) {
                    uint8_t* p = &atlas_->pixels[(static_cast<size_t>(ty) * n + static_cast<size_t>(ax + col)) * 4];
                    // Colour is plain white and only alpha carries the shape, which leaves the
                    // text colour to whoever draws it.
                    p[0] = p[1] = p[2] = 255;
                    p[3] = bitmap[static_cast<size_t>(row) * w + col];
                }
            }
            atlas_->Apply();
            const float inv = 1.0f / static_cast<float>(n);
            g.uv = {ax * inv, ay * inv, (ax + w) * inv, (ay + h) * inv};
            g.size = {w, h};
            // stb_truetype boxes have y pointing down. A box from y0 = -12 to y1 = 3 reaches 3
            // pixels below the baseline, so the offset is -3 with y up.
            g.offset = {x0, -y1};
            g.hasBitmap = true;
        }
        it = glyphs_.emplace(key, g).first;
    }
    // Other sizes (between whole pixels, or above the largest) scale the rounded bitmap.
    const float k = pixelSize / static_cast<float>(px);
    if (k == 1.0f) return it->second;
    // Scaling works on a copy so the cached entry keeps its rasterised size. The texture
    // coordinates stay as they are: a request for 200 pixels stretches the 160-pixel bitmap by
    // 1.25.
    scaled_ = it->second;
    scaled_.offset *= k;
    scaled_.size *= k;
    scaled_.advance *= k;
    return scaled_;
}

} // namespace engine
