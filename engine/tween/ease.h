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

} // namespace engine
