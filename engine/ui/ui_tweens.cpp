/*
 * Each function wraps a getter and a setter for one UI value and hands them to the world's
 * TweenSystem, with the widget as the tween's target. The closures hold a Ref instead of the raw
 * pointer, since they run long after the call returns and the widget may be gone by then.
 */
#include "engine/ui/ui_tweens.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Covers both early exits of the callers: a null widget and a world without a TweenSystem each
// give null, which they turn into an empty Tween.
TweenSystem* Tweens(Component* c) { return c ? c->world().Service<TweenSystem>() : nullptr; }

Tween ColorOf(Graphic* g, const Color& end, float duration) {
    TweenSystem* tweens = Tweens(g);
    if (!tweens) return {};
    Ref<Graphic> ref(g);
    // With the graphic gone, the getter yields a default Color and the setter does nothing.
    return tweens->Color([ref] { return ref ? ref->color() : Color{}; },
                         [ref](const Color& c) {
                             if (ref) ref->SetColor(c);
                         },
                         end, duration, Ref<Object>(g));
}

} // namespace

Tween FadeGraphic(Graphic* graphic, float alpha, float duration) {
    TweenSystem* tweens = Tweens(graphic);
    if (!tweens) return {};
    Ref<Graphic> ref(graphic);
    // Only the alpha is read and set, so no colour is captured when the fade is created.
    return tweens->Float([ref] { return ref ? ref->color().a : 0.0f; },
                         [ref](float a) {
                             if (ref) ref->SetAlpha(a);
                         },
                         alpha, duration, Ref<Object>(graphic));
}

// Passing an Image or a Text as a Graphic needs their complete types, hence the includes of their
// headers.
Tween FadeImage(Image* image, float alpha, float duration) { return FadeGraphic(image, alpha, duration); }
Tween FadeText(Text* text, float alpha, float duration) { return FadeGraphic(text, alpha, duration); }
Tween ColorImage(Image* image, const Color& color, float duration) { return ColorOf(image, color, duration); }
Tween ColorText(Text* text, const Color& color, float duration) { return ColorOf(text, color, duration); }

Tween FillAmount(Image* image, float end, float duration) {
    TweenSystem* tweens = Tweens(image);
    if (!tweens) return {};
    Ref<Image> ref(image);
    // The end value is clamped before the tween is made, so a request for 1.5 runs towards 1 over
    // the full duration.
    return tweens->Float([ref] { return ref ? ref->fillAmount() : 0.0f; },
                         [ref](float v) {
                             if (ref) ref->SetFillAmount(v);
                         },
                         std::clamp(end, 0.0f, 1.0f), duration, Ref<Object>(image));
}

Tween AnchorPos(RectTransform* rect, Vec2 position, float duration) {
    TweenSystem* tweens = Tweens(rect);
    if (!tweens) return {};
    Ref<RectTransform> ref(rect);
    // One tween drives both coordinates, so x and y share a duration and stop together.
    return tweens->Vector2([ref] { return ref ? ref->anchoredPosition() : Vec2(0); },
                           [ref](const Vec2& p) {
                               if (ref) ref->SetAnchoredPosition(p);
                           },
                           position, duration, Ref<Object>(rect));
}

Tween AnchorPosX(RectTransform* rect, float x, float duration) {
    TweenSystem* tweens = Tweens(rect);
    if (!tweens) return {};
    Ref<RectTransform> ref(rect);
    // Drives a single float, so no y value is captured or supplied here.
    return tweens->Float([ref] { return ref ? ref->anchoredPosition().x : 0.0f; },
                         [ref](float v) {
                             if (ref) ref->SetAnchoredPositionX(v);
                         },
                         x, duration, Ref<Object>(rect));
}

Tween AnchorPosY(RectTransform* rect, float y, float duration) {
    TweenSystem* tweens = Tweens(rect);
    if (!tweens) return {};
    Ref<RectTransform> ref(rect);
    return tweens->Float([ref] { return ref ? ref->anchoredPosition().y : 0.0f; },
                         [ref](float v) {
                             if (ref) ref->SetAnchoredPositionY(v);
                         },
                         y, duration, Ref<Object>(rect));
}

} // namespace engine
