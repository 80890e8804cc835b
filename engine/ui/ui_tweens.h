#pragma once
// Tweens of UI values, run by the world's TweenSystem with the widget as the tween's target (killing by target
// or destroying the widget stops them). Each returns an inactive handle when the world has no TweenSystem or
// the widget is null.
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class Graphic;
class Image;
class RectTransform;
class Text;

// The graphic colour's alpha to `alpha` ([0, 1]).
Tween FadeImage(Image* image, float alpha, float duration);
Tween FadeText(Text* text, float alpha, float duration);
Tween FadeGraphic(Graphic* graphic, float alpha, float duration);
// The fill amount to `end`, clamped to [0, 1].
Tween FillAmount(Image* image, float end, float duration);
// The anchored position's x (canvas units) to `x`.
Tween AnchorPosX(RectTransform* rect, float x, float duration);
Tween AnchorPosY(RectTransform* rect, float y, float duration);
Tween AnchorPos(RectTransform* rect, Vec2 position, float duration);
// The colour to `color`.
Tween ColorImage(Image* image, const Color& color, float duration);
Tween ColorText(Text* text, const Color& color, float duration);

} // namespace engine
