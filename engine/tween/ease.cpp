/*
 * Turns a progress into an eased value, without any state. Evaluate clamps the progress and picks
 * the curve: polynomials come from the easing namespace, the sine forms and InExpo are mostly
 * written in place, and the other families are built from one Out curve through InFromOut and
 * InOut.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A sine around 1 that fades as 2^(-10t). The quarter-period shift s makes the sine -1 at the
// start, so the curve leaves from 0. A small remainder is left at t = 1, so the ends are returned
// exactly.
float OutElastic(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// Builds In and InOut forms from an Out curve, so each family is written once.
float InFromOut(float (*out)(float), float t) { return 1 - out(1 - t); }

float OutSineF(float t) { return std::sin(t * kPi / 2); }
// At t = 1 the formula gives 1 - 1/1024, so the end is set to 1 by hand.
float OutExpoF(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
// The max keeps a rounding error from giving sqrt a negative number, which would yield NaN.
float OutCircF(float t) { return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1))); }
// Rises to about 1.1 near t = 0.58 and then settles back to 1.
float OutBackF(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float OutElasticF(float t) { return OutElastic(t, 0.3f); }
float OutElasticInOut(float t) { return OutElastic(t, 0.45f); }

// Each half runs at double speed and half height. With OutBounce, t = 0.75 gives 0.5 * 0.765625 +
// 0.5 = 0.8828125, and t = 0.25 gives the mirrored 0.1171875.
float InOut(float (*out)(float), float t) {
    return t < 0.5f ? 0.5f * InFromOut(out, 2 * t) : 0.5f * out(2 * t - 1) + 0.5f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return OutSineF(t);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return easing::InQuad(t);
    case Ease::OutQuad: return easing::OutQuad(t);
    case Ease::InOutQuad: return easing::InOutQuad(t);
    case Ease::InCubic: return easing::InCubic(t);
    case Ease::OutCubic: return easing::OutCubic(t);
    case Ease::InOutCubic: return easing::InOutCubic(t);
    case Ease::InQuart: return easing::InQuart(t);
    case Ease::OutQuart: return easing::OutQuart(t);
    case Ease::InOutQuart: return easing::InOutQuart(t);
    case Ease::InQuint: return easing::InQuint(t);
    case Ease::OutQuint: return easing::OutQuint(t);
    case Ease::InOutQuint: return easing::InOutQuint(t);
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo: return OutExpoF(t);
    case Ease::InOutExpo:
        if (t <= 0 || t >= 1) return t;
        return InOut(OutExpoF, t);
    case Ease::InCirc: return InFromOut(OutCircF, t);
    case Ease::OutCirc: return OutCircF(t);
    case Ease::InOutCirc: return InOut(OutCircF, t);
    case Ease::InBack: return InFromOut(OutBackF, t);
    case Ease::OutBack: return OutBackF(t);
    case Ease::InOutBack: return InOut(OutBackF, t);
    case Ease::InElastic: return InFromOut(OutElasticF, t);
    case Ease::OutElastic: return OutElasticF(t);
    case Ease::InOutElastic: return InOut(OutElasticInOut, t);
    case Ease::InBounce: return InFromOut(OutBounce, t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(OutBounce, t);
    }
    // Reached only for a value outside the enum, which then eases linearly.
    return t;
}

} // namespace engine
