#pragma once
// The 2D overlay: textured, coloured triangles in screen pixels (origin at the bottom-left, y up), drawn after
// the 3D pass in submission order with alpha blending. Calls made at any time before a frame's rendering are
// drawn in that frame (overlays registered on the RenderSystem run just before the flush), then cleared.
// Consecutive calls with the same texture and clip rectangle form one draw call.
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
        size_t first = 0; // vertex index
        size_t count = 0;
    };
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    void SetScreenSize(int width, int height);
    void Clear();

private:
    Batch& BatchFor(const std::shared_ptr<Texture>& texture);

    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<UiRect> clipStack_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
