#pragma once
// AnimatorController: parameters, states and transitions, shared by every Animator that uses it.
// File format (".controller", JSON):
//   { "parameters": [ {"name": "Walk", "type": "bool", "default": false},     types: float, int, bool, trigger
//                     {"name": "Attack", "type": "trigger"} ],
//     "defaultState": "Idle",                        default: the first state
//     "states": [ { "name": "Idle",
//                   "clip": "Animations/Arm/Idle",   an ".anim" asset path, an inline clip object, or absent
//                   "speed": 1,                      playback multiplier of the state (>= 0)
//                   "transitions": [ <transition>... ] } ],
//     "anyState": [ <transition>... ] }              checked before the current state's own, every frame
//   <transition>: { "to": "Attack",
//                   "conditions": [ {"parameter": "Attack", "mode": "If"},
//                                   {"parameter": "Speed", "mode": "Greater", "threshold": 0.5} ],
//                   "hasExitTime": false, "exitTime": 0.9,   normalized time of the source state
//                   "duration": 0.1,                         seconds of crossfade (0: a cut)
//                   "canTransitionToSelf": true }            any-state transitions only
// Modes: Greater, Less, Equals, NotEqual (float and int), If, IfNot (bool and trigger; If on a trigger).
// Every condition must hold; a transition with an exit time also waits for it (exitTime < 1 on a looping
// clip: reached once per loop; otherwise once the normalized time is at or past it). A transition with neither
// conditions nor exit time never fires (the loader rejects it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/assets/asset.h"

namespace engine {

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0; // bool and trigger: 0 or 1
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

struct AnimCondition {
    int parameter = 0; // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = 0; // state index
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized
    float duration = 0;  // seconds
    bool canTransitionToSelf = true;
};

struct AnimState {
    std::string name;
    std::shared_ptr<AnimationClip> clip; // may be null: the state holds the pose, lasting 1 second per loop
    float speed = 1;
    std::vector<AnimTransition> transitions;
};

class AnimatorController final : public Asset {
public:
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int defaultState = 0;

    // Index of the parameter or state with that name, -1 when there is none.
    int FindParameter(const std::string& name) const;
    int FindState(const std::string& name) const;
};

// Resolves a clip path of a controller file (null when missing: the load fails naming the path).
using ClipResolver = std::function<std::shared_ptr<AnimationClip>(const std::string& path)>;

// Parses a controller from the text of a ".controller" file; null with `error` set when it is malformed.
std::shared_ptr<AnimatorController> ReadAnimatorController(const std::string& text, const ClipResolver& clips,
                                                           AnimLoadError& error);

class AssetDatabase;
// Registers the ".controller" and ".anim" loaders.
void RegisterAnimLoaders(AssetDatabase& db);

} // namespace engine
