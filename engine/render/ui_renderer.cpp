#include "engine/render/ui_renderer.h"

#include <algorithm>

#include "engine/assets/asset.h"

namespace engine {

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

UiRenderer::Batch& UiRenderer::BatchFor(const std::shared_ptr<Texture>& texture) {
    const bool clipped = !clipStack_.empty();
    const UiRect clip = clipped ? clipStack_.back() : UiRect{};
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        const bool sameClip = last.clipped == clipped &&
                              (!clipped || (last.clip.x == clip.x && last.clip.y == clip.y &&
                                            last.clip.width == clip.width && last.clip.height == clip.height));
        if (last.texture == texture && sameClip) return last;
    }
    batches_.push_back(Batch{texture, clipped, clip, vertices_.size(), 0});
    return batches_.back();
}

void UiRenderer::DrawQuad(const Vec2 corners[4], const std::shared_ptr<Texture>& texture, const Vec4& uvRect,
                          const Color& color) {
    const Vec2 uv[4] = {{uvRect.x, uvRect.y}, {uvRect.z, uvRect.y}, {uvRect.z, uvRect.w}, {uvRect.x, uvRect.w}};
    const UiVertex v[6] = {{corners[0], uv[0], color}, {corners[1], uv[1], color}, {corners[2], uv[2], color},
                           {corners[0], uv[0], color}, {corners[2], uv[2], color}, {corners[3], uv[3], color}};
    DrawTriangles(v, 6, texture);
}

void UiRenderer::DrawRect(const UiRect& rect, const std::shared_ptr<Texture>& texture, const Vec4& uvRect,
                          const Color& color) {
    const Vec2 corners[4] = {{rect.x, rect.y},
                             {rect.x + rect.width, rect.y},
                             {rect.x + rect.width, rect.y + rect.height},
                             {rect.x, rect.y + rect.height}};
    DrawQuad(corners, texture, uvRect, color);
}

void UiRenderer::DrawTriangles(const UiVertex* vertices, size_t count, const std::shared_ptr<Texture>& texture) {
    count -= count % 3;
    if (!vertices || count == 0) return;
    Batch& batch = BatchFor(texture);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    batch.count += count;
}

void UiRenderer::PushClipRect(const UiRect& rect) {
    UiRect r = rect;
    if (!clipStack_.empty()) {
        const UiRect& outer = clipStack_.back();
        const float x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
        const float x1 = std::min(r.x + r.width, outer.x + outer.width);
        const float y1 = std::min(r.y + r.height, outer.y + outer.height);
        r = UiRect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
    }
    clipStack_.push_back(r);
}

void UiRenderer::PopClipRect() {
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void UiRenderer::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void UiRenderer::Clear() {
    vertices_.clear();
    batches_.clear();
    clipStack_.clear();
}

} // namespace engine
