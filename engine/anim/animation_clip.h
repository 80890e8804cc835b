#pragma once
// AnimationClip: keyframed local position, rotation and scale of the animator's object and its descendants,
// plus events that call named methods at given times. File format (".anim", JSON):
//   { "length": 1.0,                      seconds; default: the last key or event time
//     "loop": true,                       default false
//     "curves": [ { "path": "Arm/Hand",   child path from the animator's object ("" for the object itself)
//                   "position": [ {"time": 0, "value": [x, y, z]}, ... ],
//                   "rotation": [ {"time": 0, "euler": [x, y, z]} or {"time": 0, "quaternion": [x, y, z, w]} ],
//                   "scale":    [ {"time": 0, "value": [x, y, z]}, ... ] } ],
//     "events": [ {"time": 0.5, "function": "AnimSlash", "float": 30} ] }   argument: "float", "int" or "text",
//                                                                          or none
// Keys are sorted by time on load; values between keys are linear (rotations spherical-linear), held before the
// first key and after the last.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace engine {

struct VectorKey {
    float time = 0;
    Vec3 value{0};
};

struct RotationKey {
    float time = 0;
    Quat value{1, 0, 0, 0};
};

struct ClipCurve {
    std::string path;
    std::vector<VectorKey> position; // empty: not animated
    std::vector<RotationKey> rotation;
    std::vector<VectorKey> scale;
};

struct ClipEvent {
    float time = 0; // seconds in the clip, [0, length]
    std::string function;
    MethodArg argument;
};

class AnimationClip final : public Asset {
public:
    float length = 0; // seconds (> 0 for a clip that plays)
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events; // by time

    // Samples a curve at clip time `time` (seconds, already wrapped or clamped into [0, length]).
    static Vec3 Sample(const std::vector<VectorKey>& keys, float time);
    static Quat Sample(const std::vector<RotationKey>& keys, float time);
};

// Error of a data file: the JSON pointer of the fault and what is wrong there.
struct AnimLoadError {
    std::string pointer;
    std::string message;
};

// Parses a clip from the text of an ".anim" file; null with `error` set when it is malformed.
std::shared_ptr<AnimationClip> ReadAnimationClip(const std::string& text, AnimLoadError& error);

} // namespace engine
