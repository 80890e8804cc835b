#pragma once
// Easing curves: progress t in [0, 1] to eased progress (0 at 0, 1 at 1; Back and Elastic overshoot).
namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,       // overshoot 1.70158
    InElastic, OutElastic, InOutElastic, // period 0.3 (0.45 for InOut), amplitude 1
    InBounce, OutBounce, InOutBounce,
};

// The eased value of `t`; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

// The polynomial curves on their own, for code that eases a progress by hand. Each is 0 at 0 and 1 at 1, the
// in-out forms 0.5 at 0.5; t is not clamped, so values outside [0, 1] follow the polynomial.
namespace easing {
inline float InQuad(float t) { return t * t; }
inline float OutQuad(float t) { return t * (2 - t); }
inline float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }
inline float InCubic(float t) { return t * t * t; }
inline float OutCubic(float t) { return (t - 1) * (t - 1) * (t - 1) + 1; }
inline float InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
inline float InQuart(float t) { return t * t * t * t; }
inline float OutQuart(float t) {
    const float u = t - 1;
    return 1 - u * u * u * u;
}
inline float InOutQuart(float t) {
    const float u = t - 1;
    return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
}
inline float InQuint(float t) { return t * t * t * t * t; }
inline float OutQuint(float t) {
    const float u = t - 1;
    return 1 + u * u * u * u * u;
}
inline float InOutQuint(float t) {
    const float u = t - 1;
    return t < 0.5f ? 16 * t * t * t * t * t : 1 + 16 * u * u * u * u * u;
}
} // namespace easing

} // namespace engine
