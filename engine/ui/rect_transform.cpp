/*
 * Turns anchors, pivot, position and size into a rectangle and a mapping to screen pixels. Place
 * and PlaceAsCanvas store a result for the layout pass from a frame handed to them. Compute
 * instead climbs the parents on each call and stores nothing, so rect() and the screen queries
 * reflect values set since the last pass, at the cost of that climb. Both ways share Placement and
 * CanvasFrame, which keeps their results consistent. Setters end in Changed, which marks the UI
 * system dirty.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool UiAffine::Invert(Vec2 screen, Vec2& local) const {
    const float det = glm::determinant(m);
    // A zero scale on either axis makes the determinant zero; `local` is then left untouched.
    if (std::abs(det) < 1e-12f) return false;
    local = glm::inverse(m) * (screen - t);
    return true;
}

namespace {

// Scale and z rotation of the Transform, applied about the pivot.
glm::mat2 LocalMatrix(const Transform& t) {
    const Vec3 s = t.localScale();
    const Quat& q = t.localRotation();
    glm::mat2 m{s.x, 0, 0, s.y};
    if (q.x != 0 || q.y != 0 || q.z != 0) {
        // The angle is that of the rotated x axis as seen in the screen plane, which reduces a 3D
        // rotation to its turn about z.
        const Vec3 right = q * axis::Right;
        const float angle = std::atan2(right.y, right.x);
        const float c = std::cos(angle), sn = std::sin(angle);
        // glm matrices are given by columns. The scale is on the right, so it applies first, along
        // the rectangle's own axes.
        m = glm::mat2{c, sn, -sn, c} * m;
    }
    return m;
}

// Looks at the direct parent only: an object without a RectTransform in between cuts the chain.
RectTransform* ParentRect(const RectTransform& rt) {
    Transform* parent = rt.transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// The frame of a root canvas: the whole screen.
void CanvasFrame(const Canvas& canvas, UiBox& rect, UiAffine& toScreen) {
    const float scale = canvas.scaleFactor();
    const Vec2 size = canvas.size();
    rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    toScreen.m = glm::mat2(scale);
    // The local origin is the centre of the screen. With size 800 x 600 and scale 2, the corner
    // (-400, -300) maps to (-800, -600) + (800, 600) = (0, 0).
    toScreen.t = size * 0.5f * scale;
}

} // namespace

void RectTransform::Changed() {
    if (UiSystem* ui = world().Service<UiSystem>()) ui->MarkDirty();
}

void RectTransform::SetAnchorMin(Vec2 v) { anchorMin_ = v; Changed(); }
void RectTransform::SetAnchorMax(Vec2 v) { anchorMax_ = v; Changed(); }
void RectTransform::SetPivot(Vec2 v) { pivot_ = v; Changed(); }
void RectTransform::SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; Changed(); }
void RectTransform::SetSizeDelta(Vec2 v) { sizeDelta_ = v; Changed(); }

void RectTransform::SetOffsetMin(Vec2 v) {
    // Read before sizeDelta_ changes, since it is derived from it. On one axis with pivot 0.5,
    // corners 0 and 100 and v = 20: size 80, position 20 + 40 = 60, and the upper corner is still
    // 60 + 40 = 100.
    const Vec2 max = offsetMax();
    sizeDelta_ = max - v;
    anchoredPosition_ = v + sizeDelta_ * pivot_;
    Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 min = offsetMin();
    sizeDelta_ = v - min;
    anchoredPosition_ = min + sizeDelta_ * pivot_;
    Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const int a = axis == 0 ? 0 : 1;
    // With neither a parent rectangle nor a canvas on this object this stays 0, and sizeDelta
    // becomes the size itself.
    float parentSize = 0;
    if (RectTransform* parent = ParentRect(*this)) parentSize = parent->rect().size()[a];
    else if (Canvas* c = gameObject()->GetComponent<Canvas>()) parentSize = c->size()[a];
    // Parent 400, anchors 0.25 and 0.75, size 300: the anchors span 200, so sizeDelta is 100.
    sizeDelta_[a] = size - parentSize * (anchorMax_[a] - anchorMin_[a]);
    Changed();
}

// Writes the five values directly, so the UI is marked dirty once rather than per value.
void RectTransform::Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta) {
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    anchoredPosition_ = anchoredPosition;
    sizeDelta_ = sizeDelta;
    Changed();
}

void RectTransform::Placement(const UiBox& parentRect, const UiAffine& parentToScreen, UiBox& rect,
                              UiAffine& toScreen) const {
    // Parent from -200 to 200, anchors 0 and 1, sizeDelta -20, pivot 0.5: the span is 400, the
    // size 380, the pivot point 0, and the local box runs from -190 to 190.
    const Vec2 lo = parentRect.min() + parentRect.size() * anchorMin_;
    const Vec2 hi = parentRect.min() + parentRect.size() * anchorMax_;
    const Vec2 size = (hi - lo) + sizeDelta_;
    const Vec2 pivotPoint = lo + (hi - lo) * pivot_ + anchoredPosition_;
    rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    toScreen.m = parentToScreen.m * LocalMatrix(*transform());
    // The pivot point lies in the parent's space, so the parent's mapping carries it; this
    // object's own scale and rotation leave it in place.
    toScreen.t = parentToScreen.Apply(pivotPoint);
}

void RectTransform::Place(const UiBox& parentRect, const UiAffine& parentToScreen) {
    Placement(parentRect, parentToScreen, placedRect_, placedToScreen_);
}

void RectTransform::PlaceAsCanvas(const Canvas& canvas) { CanvasFrame(canvas, placedRect_, placedToScreen_); }

void RectTransform::Compute(UiBox& rect, UiAffine& toScreen) const {
    Canvas* canvas = gameObject()->GetComponent<Canvas>();
    // A root canvas ends the climb, and its own anchors and size are ignored.
    if (canvas && canvas->isRootCanvas()) {
        CanvasFrame(*canvas, rect, toScreen);
        return;
    }
    // Without a parent rectangle these defaults serve: an empty box at the origin and the identity
    // mapping.
    UiBox parentRect;
    UiAffine parentToScreen;
    if (RectTransform* parent = ParentRect(*this)) parent->Compute(parentRect, parentToScreen);
    Placement(parentRect, parentToScreen, rect, toScreen);
}

UiBox RectTransform::rect() const {
    UiBox r;
    UiAffine m;
    Compute(r, m);
    return r;
}

void RectTransform::GetScreenCorners(Vec2 corners[4]) const {
    UiBox r;
    UiAffine m;
    Compute(r, m);
    corners[0] = m.Apply({r.x, r.y});
    corners[1] = m.Apply({r.x, r.y + r.height});
    corners[2] = m.Apply({r.x + r.width, r.y + r.height});
    corners[3] = m.Apply({r.x + r.width, r.y});
}

UiBox RectTransform::ScreenRect() const {
    Vec2 c[4];
    GetScreenCorners(c);
    // Starts from a real corner, not zero, so the box doesn't stretch to the screen origin. Under
    // rotation it is larger than the rectangle.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenPointToNormalized(Vec2 screen, Vec2& normalized) const {
    UiBox r;
    UiAffine m;
    Compute(r, m);
    Vec2 local;
    // The size test comes before the division below.
    if (r.width == 0 || r.height == 0 || !m.Invert(screen, local)) return false;
    normalized = (local - r.min()) / r.size();
    return true;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

void RectTransform::OnEnable() { Changed(); }
void RectTransform::OnDisable() { Changed(); }

} // namespace engine
