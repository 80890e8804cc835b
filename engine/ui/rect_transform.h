#pragma once
// RectTransform: the rectangle of a UI object, a component next to its Transform.
//
// Units are canvas units (screen pixels divided by the canvas scale factor); y is up, origin bottom-left, as on
// the screen. The rectangle is placed relative to the parent's rectangle: the anchors are fractions of the
// parent's rectangle (anchorMin = anchorMax: a point; different: a stretch), `anchoredPosition` is the offset of
// the pivot from the anchor reference point, and `sizeDelta` is the size minus the anchor span. offsetMin /
// offsetMax (the lower-left and upper-right corners relative to the anchors) are another view of the same
// values and can be set instead. The Transform's local scale (x, y) and z rotation apply about the pivot; its
// position is not used.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class UiSystem;

// An axis-aligned rectangle: x, y of its lower-left corner, width, height.
struct UiBox {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// Maps a rectangle's local space (origin at its pivot, canvas units) to screen pixels: p' = m * p + t.
struct UiAffine {
    glm::mat2 m{1.0f};
    Vec2 t{0};
    Vec2 Apply(Vec2 p) const { return m * p + t; }
    // The local point of a screen point; false when the mapping is degenerate (a zero scale).
    bool Invert(Vec2 screen, Vec2& local) const;
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    // Lower-left corner relative to the lower-left anchor; upper-right corner relative to the upper-right one.
    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    // The rectangle moves so that the new pivot sits at the anchored position.
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, anchoredPosition_.y}); }
    void SetAnchoredPositionY(float y) { SetAnchoredPosition({anchoredPosition_.x, y}); }
    void SetSizeDelta(Vec2 v);
    // Each keeps the other corner in place.
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis for the current anchors (sizeDelta = size - anchor span of the parent).
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Anchors, pivot, position and size in one call.
    void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

    // --- computed, always from the current values of this object and its ancestors ---------------------------
    // The rectangle in its own local space (origin at the pivot), canvas units.
    UiBox rect() const;
    // Corners in screen pixels: lower-left, upper-left, upper-right, lower-right (the world-corners order).
    void GetScreenCorners(Vec2 corners[4]) const;
    // The screen-pixel bounding box of the corners.
    UiBox ScreenRect() const;
    // The screen point as a fraction of the rectangle ((0,0) lower-left, (1,1) upper-right; may lie outside);
    // false when the rectangle is degenerate.
    bool ScreenPointToNormalized(Vec2 screen, Vec2& normalized) const;
    // The canvas this rectangle belongs to (the nearest Canvas on it or an ancestor), or null.
    Canvas* canvas() const;

    // --- the layout pass ---------------------------------------------------------------------------------------
    // The rectangle in `parentRect` (the parent's local rectangle) with `parentToScreen` the parent's mapping.
    void Place(const UiBox& parentRect, const UiAffine& parentToScreen);
    // The rectangle of a root canvas: the whole screen.
    void PlaceAsCanvas(const Canvas& canvas);
    // Results of the last Place.
    const UiBox& placedRect() const { return placedRect_; }
    const UiAffine& placedToScreen() const { return placedToScreen_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed();
    void Compute(UiBox& rect, UiAffine& toScreen) const;
    void Placement(const UiBox& parentRect, const UiAffine& parentToScreen, UiBox& rect, UiAffine& toScreen) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};

    UiBox placedRect_;
    UiAffine placedToScreen_;

    friend struct UiTypeRegistration; // registers the private fields
};

} // namespace engine
