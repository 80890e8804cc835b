#pragma once
// Graphic: the base of everything a canvas draws (Image, Text). Each Graphic draws its object's RectTransform
// (added on Awake when missing). The drawn colour is `color` x the selectable tint x (alpha: the widget alpha
// x every CanvasGroup alpha above). `raycastTarget` makes it catch touches over its rectangle.
//
// Image draws a sprite (or white) in its rectangle:
//   Simple  the whole sprite, stretched (or fitted with `preserveAspect`, placed by the pivot);
//   Sliced  nine slices from the sprite's border (pixels = canvas units), the centre stretched;
//   Filled  a part of it by `fillAmount` in [0, 1] (clamped when set):
//     Horizontal (origin 0 left, 1 right), Vertical (0 bottom, 1 top),
//     Radial90 around a corner (origin 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right),
//     Radial180 around an edge's middle (0 bottom, 1 left, 2 top, 3 right),
//     Radial360 around the centre (the sweep starts at 0 bottom, 1 right, 2 top, 3 left);
//     radial fills turn clockwise when `fillClockwise`.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;
class Sprite;
class Texture;
class UiRenderer;
class UiSystem;
struct UiAffine;
struct UiBox;

// What a Graphic draws with: the target, its placed rectangle and the inherited alpha.
struct UiDrawContext {
    UiRenderer& out;
    UiSystem& system;
    const UiBox& rect;          // local rectangle, canvas units, origin at the pivot
    const UiAffine& toScreen;   // local -> screen pixels
    float scaleFactor;          // screen pixels per canvas unit
    float alpha;                // CanvasGroup alphas multiplied
};

class Graphic : public Component {
public:
    bool raycastTarget = true;

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    void SetAlpha(float a);
    // The tint a Selectable applies (its colour transition); white by default.
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    // An extra alpha set by widget logic (a Toggle's check mark); 1 by default.
    float widgetAlpha() const { return widgetAlpha_; }
    void SetWidgetAlpha(float a) { widgetAlpha_ = a; }
    // colour x tint x widget alpha x `inheritedAlpha`.
    Color DrawColor(float inheritedAlpha) const;

    RectTransform* rectTransform() const;
    // True when `screen` lies in the rectangle (the layout's last placement).
    virtual bool HitTest(Vec2 screen) const;
    virtual void Draw(const UiDrawContext& ctx) = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Color color_{1, 1, 1, 1};
    Color tint_{1, 1, 1, 1};
    float widgetAlpha_ = 1;
    friend struct UiTypeRegistration; // registers the private fields
};

class Image final : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true; // Sliced: draw the centre slice

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);

    void Draw(const UiDrawContext& ctx) override;

private:
    float fillAmount_ = 1;
    friend struct UiTypeRegistration; // registers the private fields
};

// The filled polygon of a fill as a triangle list, in the rectangle's unit square ((0,0) lower-left): three
// points per triangle. Empty for a fill of 0. Exposed for tests.
void FillPolygon(Image::FillMethod method, int origin, bool clockwise, float amount, std::vector<Vec2>& triangles);

} // namespace engine
