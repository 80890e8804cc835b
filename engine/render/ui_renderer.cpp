/*
 * Collects 2D triangles in submission order and sorts them into few draw calls when they are read.
 * Each draw passes through DrawTriangles, which computes clipped bounds, lets BatchFor choose a
 * batch and records a run of vertices. Group later copies the runs batch by batch into grouped_,
 * and the accessors trigger it whenever a draw has cleared groupedValid_. The clip stack at the
 * time of a draw is part of its batch's key.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>

#include "engine/assets/asset.h"

namespace engine {

namespace {

// How many batches back a draw may move. Bounds the search on screens with many alternating textures.
constexpr size_t kMaxLookBack = 32;

} // namespace

UiScissor ScissorOf(const UiRect& clip) {
    return {static_cast<int>(clip.x), static_cast<int>(clip.y), static_cast<int>(clip.width),
            static_cast<int>(clip.height)};
}

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

void UiRenderer::Box::Extend(const Box& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

// Clip rectangles are compared as exact floats, so clips that truncate to the same scissor still
// make separate batches.
bool UiRenderer::SameKey(const Batch& batch, const std::shared_ptr<Texture>& texture) const {
    if (batch.texture != texture || batch.clipped != !clipStack_.empty()) return false;
    if (!batch.clipped) return true;
    const UiRect& clip = clipStack_.back();
    return batch.clip.x == clip.x && batch.clip.y == clip.y && batch.clip.width == clip.width &&
           batch.clip.height == clip.height;
}

// Whether something already in `batch` covers pixels of `box`.
bool UiRenderer::DrawnOver(size_t batch, const Box& box) const {
    // The batch's total box is a cheap first reject. It also spans gaps between distant draws, so
    // a hit is checked against the single runs, newest first.
    if (!bounds_[batch].box.Overlaps(box)) return false;
    for (size_t r = bounds_[batch].lastRun; r != kNone; r = runs_[r].previousInBatch)
        if (runs_[r].box.Overlaps(box)) return true;
    return false;
}

// Example: texture A is drawn at x 0 to 10, then B at 20 to 30. Another A at 12 to 18 misses B and
// joins the first batch; at 25 to 35 it overlaps B and starts a third.
size_t UiRenderer::BatchFor(const std::shared_ptr<Texture>& texture, const Box& box) {
    const size_t n = batches_.size();
    for (size_t back = 0; back < std::min(n, kMaxLookBack); ++back) {
        const size_t b = n - 1 - back;
        // The key is tested before the overlap: covering pixels of its own batch is harmless,
        // since the new vertices are appended after the old ones.
        if (SameKey(batches_[b], texture)) return b;
        if (DrawnOver(b, box)) break; // it must be drawn after that batch
    }
    Batch batch;
    batch.texture = texture;
    batch.clipped = !clipStack_.empty();
    if (batch.clipped) batch.clip = clipStack_.back();
    batches_.push_back(std::move(batch));
    // No run exists yet; DrawTriangles links the first one.
    bounds_.push_back({box, kNone});
    return n;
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
    // An incomplete last triangle is dropped: 7 vertices become 6.
    count -= count % 3;
    if (!vertices || count == 0) return;
    Box box{vertices[0].position.x, vertices[0].position.y, vertices[0].position.x, vertices[0].position.y};
    for (size_t i = 1; i < count; ++i) {
        const Vec2& p = vertices[i].position;
        box.Extend({p.x, p.y, p.x, p.y});
    }
    if (!clipStack_.empty()) {
        // Bounds use the truncated scissor, not the float clip: x 10.6 with width 5.2 covers
        // pixels 10 to 15.
        const UiScissor c = ScissorOf(clipStack_.back());
        const Box scissor{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.x + c.width),
                          static_cast<float>(c.y + c.height)};
        box = {std::max(box.x0, scissor.x0), std::max(box.y0, scissor.y0), std::min(box.x1, scissor.x1),
               std::min(box.y1, scissor.y1)};
    }
    const size_t batch = BatchFor(texture, box);
    if (!runs_.empty() && runs_.back().batch == batch) {
        // The previous run went to the same batch, so its vertices end where these begin and the
        // run can simply grow.
        runs_.back().count += count;
        runs_.back().box.Extend(box);
    } else {
        // The old lastRun is stored before the next line replaces it. The other way round the run
        // would link to itself and DrawnOver would never end.
        runs_.push_back({batch, submitted_.size(), count, box, bounds_[batch].lastRun});
        bounds_[batch].lastRun = runs_.size() - 1;
    }
    bounds_[batch].box.Extend(box);
    batches_[batch].count += count;
    submitted_.insert(submitted_.end(), vertices, vertices + count);
    groupedValid_ = false;
}

// A counting sort: the first loop turns counts into start offsets, the second copies runs in
// submission order, which keeps the order inside each batch. Runs A3, B6, A3 give A first 0 and B
// first 6; the second A run lands at 3, where fill_ stood after the first.
void UiRenderer::Group() const {
    if (groupedValid_) return;
    fill_.resize(batches_.size());
    size_t at = 0;
    for (size_t b = 0; b < batches_.size(); ++b) {
        batches_[b].first = at;
        fill_[b] = at;
        at += batches_[b].count;
    }
    grouped_.resize(submitted_.size());
    for (const Run& run : runs_) {
        std::copy_n(submitted_.begin() + static_cast<std::ptrdiff_t>(run.first), run.count,
                    grouped_.begin() + static_cast<std::ptrdiff_t>(fill_[run.batch]));
        fill_[run.batch] += run.count;
    }
    groupedValid_ = true;
}

const std::vector<UiVertex>& UiRenderer::vertices() const {
    Group();
    return grouped_;
}

const std::vector<UiRenderer::Batch>& UiRenderer::batches() const {
    // Batch::first is only set by Group, so the batches need it as much as the vertices do.
    Group();
    return batches_;
}

void UiRenderer::PushClipRect(const UiRect& rect) {
    UiRect r = rect;
    if (!clipStack_.empty()) {
        const UiRect& outer = clipStack_.back();
        const float x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
        const float x1 = std::min(r.x + r.width, outer.x + outer.width);
        const float y1 = std::min(r.y + r.height, outer.y + outer.height);
        // Disjoint rectangles give zero size, not a negative one: x 120 to 150 inside 0 to 100
        // becomes x 120, width 0. It is still pushed, so every push has its pop.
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
    submitted_.clear();
    runs_.clear();
    bounds_.clear();
    batches_.clear();
    grouped_.clear();
    // A clip left on the stack does not reach the next frame.
    clipStack_.clear();
    // Empty batches and empty grouped_ already agree.
    groupedValid_ = true;
}

} // namespace engine
