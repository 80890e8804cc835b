#pragma once
// Animator: plays an AnimatorController on its object; AnimationSystem: the World's service that updates every
// enabled animator of an active object in the Animation phase of the frame.
//
// Per frame and animator (game time, times `speed` and the state's speed):
//   1 transitions: the any-state ones, then the current state's, in file order; the first that holds fires,
//     consuming the triggers of its conditions (a trigger stays set until a transition consumes it or it is
//     reset). A transition with a duration crossfades the pose from the old state to the new one.
//   2 the state's time advances and its pose is written to the bound transforms.
//   3 once every animator has done 1 and 2, the clip events crossed this frame fire in time order (several per
//     frame and at loop wraps included). An event calls its method, through the type registry, on every
//     component of the animator's object that has it (disabled ones too), never while that object is inactive.
//     Events of a state being crossfaded out do not fire; a state entered this frame fires its events at 0.
// Create the AnimationSystem before the animators: an animator enabled while there is none is not updated.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class World;
class TypeRegistry;
class AnimationSystem;

class Animator final : public Component {
public:
    // Playback multiplier (1 normal, 0 frozen; negative counts as 0).
    float speed = 1;

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Swaps the controller: parameters back to their defaults, the default state from its start.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    // Parameters by name; an unknown name or a wrong type logs one warning per name and does nothing.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    // Jumps to the state at once, no crossfade, at `normalizedTime` (0 the start); its events from there fire.
    void Play(const std::string& stateName, float normalizedTime = 0);
    std::string GetCurrentStateName() const;
    bool IsInState(const std::string& stateName) const;
    bool IsInTransition() const { return blend_.active; }
    // Time in the current state over its clip length (grows past 1 for loops and held ends).
    float normalizedTime() const;
    // Re-resolves the child paths of the clips (after the hierarchy under the animator changed).
    void Rebind() { bindings_.clear(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    friend void RegisterAnimTypes(TypeRegistry& registry);

    struct Binding {
        const AnimationClip* clip;
        std::vector<Ref<Transform>> targets; // per curve; empty Ref when the path names nothing
    };
    struct PendingEvent {
        float time; // unwrapped state time, for ordering
        const ClipEvent* event;
    };
    struct Blend {
        bool active = false;
        int from = -1;
        float fromTime = 0;
        float elapsed = 0;
        float duration = 0;
    };

    void EnsureRuntime();
    int ParameterIndex(const std::string& name, AnimParamType type, bool readOnly) const;
    bool ConditionsHold(const AnimTransition& tr) const;
    bool ExitTimeReached(const AnimTransition& tr) const;
    void StartState(int state, float time, float blendDuration);
    float StateLength(int state) const;
    void Tick(float dt);
    void CollectEvents(float from, float to, bool includeFrom);
    void ApplyPose();
    const Binding& BindingFor(const AnimationClip& clip);
    void FireEvents();
    void Warn(const std::string& name, const char* what) const;

    std::shared_ptr<AnimatorController> controller_;
    const AnimatorController* runtimeFor_ = nullptr; // the controller the runtime state was built for
    std::vector<float> values_;                      // one per parameter
    int state_ = -1;
    float time_ = 0;          // seconds in the current state (unwrapped)
    float lastTime_ = 0;      // its value before this frame's advance
    bool freshState_ = true;  // events at the state's entry time still to fire
    Blend blend_;
    std::vector<Binding> bindings_;
    std::vector<PendingEvent> pending_;
    mutable std::vector<std::string> warned_;
    AnimationSystem* system_ = nullptr;
};

class AnimationSystem {
public:
    // Registers itself as the world's AnimationSystem service and hooks the Animation phase.
    explicit AnimationSystem(World& world);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Advances every registered animator by `deltaTime` seconds; the phase hook passes the frame's game delta.
    void Step(float deltaTime);
    size_t AnimatorCount() const;

    World& world() { return world_; }

private:
    friend class Animator;
    void Add(Animator* animator);
    void Remove(Animator* animator);

    World& world_;
    int hook_ = 0;
    std::vector<Animator*> animators_; // null where one left during a step
    bool stepping_ = false;
};

// Registers Animator ("controller": {"asset": ...}, "speed").
void RegisterAnimTypes(TypeRegistry& registry);

} // namespace engine
