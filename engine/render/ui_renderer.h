#pragma once
// The 2D overlay: textured, coloured triangles in screen pixels (origin at the bottom-left, y up), drawn after
// the 3D pass with alpha blending. Calls made at any time before a frame's rendering are drawn in that frame
// (overlays registered on the RenderSystem run just before the flush), then cleared.
//
// Batching: draws with the same texture and clip rectangle form one draw call. A draw joins the latest earlier
// batch of its texture and clip when its bounds overlap nothing drawn after that batch, so every pixel is
// blended in the same order as in submission order (non-overlapping draws do not blend into each other): the
// pixels are those of drawing each call in turn, in fewer draw calls. Otherwise it starts a new batch.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

struct UiVertex {
    Vec2 position; // pixels
    Vec2 uv;       // texture coordinates, v = 0 at the texture's bottom row
    Color color;   // multiplies the texture
};

// A clip rectangle in pixels (x, y of its bottom-left corner).
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The whole pixels a clip rectangle lets through (each value truncated, as the scissor test takes them).
struct UiScissor {
    int x = 0, y = 0, width = 0, height = 0;
};
UiScissor ScissorOf(const UiRect& clip);

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();

    // A quad with corners in order bottom-left, bottom-right, top-right, top-left (any convex quad works).
    // `texture` null draws white; `uvRect` = (uMin, vMin, uMax, vMax) mapped to those corners.
    void DrawQuad(const Vec2 corners[4], const std::shared_ptr<Texture>& texture, const Vec4& uvRect,
                  const Color& color);
    // An axis-aligned rectangle in pixels.
    void DrawRect(const UiRect& rect, const std::shared_ptr<Texture>& texture, const Vec4& uvRect,
                  const Color& color);
    // A triangle list: every three vertices make one triangle (radial fills, outlines). `count` a multiple of 3.
    void DrawTriangles(const UiVertex* vertices, size_t count, const std::shared_ptr<Texture>& texture);

    // Clips later draws to `rect` intersected with the current clip; Pop restores the previous one.
    void PushClipRect(const UiRect& rect);
    void PopClipRect();

    // Screen size in pixels of the frame being drawn.
    int width() const { return width_; }
    int height() const { return height_; }

    // --- used by the RenderSystem ----------------------------------------------------------------------------
    struct Batch {
        std::shared_ptr<Texture> texture;
        bool clipped = false;
        UiRect clip;
        size_t first = 0; // index in vertices()
        size_t count = 0;
    };
    // The frame's vertices grouped by batch, and the batches in drawing order.
    const std::vector<UiVertex>& vertices() const;
    const std::vector<Batch>& batches() const;
    void SetScreenSize(int width, int height);
    void Clear();

private:
    // Bounds in pixels, already clipped.
    struct Box {
        float x0, y0, x1, y1;
        bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        void Extend(const Box& o);
    };
    struct BatchBounds {
        Box box;             // of all its runs
        size_t lastRun = 0;  // its latest run; runs link back through Run::previousInBatch
    };
    // Consecutive submissions into one batch: their vertices (contiguous in submitted_) and their bounds.
    struct Run {
        size_t batch;
        size_t first;
        size_t count;
        Box box;
        size_t previousInBatch; // kNone for the batch's first run
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t BatchFor(const std::shared_ptr<Texture>& texture, const Box& box);
    bool SameKey(const Batch& batch, const std::shared_ptr<Texture>& texture) const;
    bool DrawnOver(size_t batch, const Box& box) const;
    void Group() const;

    std::vector<UiVertex> submitted_; // in submission order
    std::vector<Run> runs_;
    std::vector<BatchBounds> bounds_; // one per batch
    std::vector<UiRect> clipStack_;
    // Grouped on first read after a change (the order of batches is known only once the frame is complete).
    mutable std::vector<Batch> batches_;
    mutable std::vector<UiVertex> grouped_;
    mutable std::vector<size_t> fill_; // per batch: the next vertex to write while grouping
    mutable bool groupedValid_ = true;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
