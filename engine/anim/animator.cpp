// Animator and AnimationSystem.
//   1 clip sampling   2 parameters   3 state machine   4 pose   5 events   6 system and registration
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

// --- 1 clip sampling -------------------------------------------------------------------------------------

Vec3 AnimationClip::Sample(const std::vector<VectorKey>& keys, float time) {
    if (keys.empty()) return Vec3(0);
    // Finds the first key later than time, so a time exactly on a key starts from that key. With
    // the values 0 at time 0 and 10 at time 2, sampling at 0.5 mixes by 0.5 / 2 = 0.25 and gives
    // 2.5. The keys must be sorted.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const VectorKey& k) { return t < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const VectorKey& b = *it;
    const VectorKey& a = *(it - 1);
    const float span = b.time - a.time;
    return span > 0 ? glm::mix(a.value, b.value, (time - a.time) / span) : b.value;
}

Quat AnimationClip::Sample(const std::vector<RotationKey>& keys, float time) {
    if (keys.empty()) return Quat(1, 0, 0, 0);
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const RotationKey& k) { return t < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const RotationKey& b = *it;
    const RotationKey& a = *(it - 1);
    const float span = b.time - a.time;
    return span > 0 ? glm::slerp(a.value, b.value, (time - a.time) / span) : b.value;
}

namespace {

// Maps a state's running time, which grows past the clip's end, into the clip. With length 1, time
// 2.5 becomes 0.5 when looping and 1 otherwise; in a looping clip exactly 1 wraps to 0. The early
// return keeps fmod away from a zero length.
float ClipTime(const AnimationClip& clip, float time) {
    if (clip.length <= 0) return 0;
    if (clip.loop) return std::fmod(std::max(0.0f, time), clip.length);
    return std::clamp(time, 0.0f, clip.length);
}

const char* TypeName(AnimParamType t) {
    switch (t) {
    case AnimParamType::Float: return "float";
    case AnimParamType::Int: return "int";
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Trigger: return "trigger";
    }
    return "?";
}

} // namespace

// --- 2 parameters ----------------------------------------------------------------------------------------

void Animator::Warn(const std::string& name, const char* what) const {
    // One warning per name, since callers may run every frame. The text in what is not part of the
    // key, so a second kind of complaint about the same name stays silent.
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.push_back(name);
    world().log().Warning("Animator on \"" + gameObject()->name() + "\": " + name + " " + what);
}

// Rebuilds the runtime data when controller_ is not the one it was built for. Tick, Play and the
// setters call it first, so a controller written straight into the field is picked up too. Setting
// the same controller again keeps the values and the current state.
void Animator::EnsureRuntime() {
    if (controller_.get() == runtimeFor_) return;
    runtimeFor_ = controller_.get();
    values_.clear();
    bindings_.clear();
    blend_ = {};
    state_ = -1;
    if (!controller_) return;
    for (const AnimParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
    if (!controller_->states.empty()) StartState(controller_->defaultState, 0, 0);
}

// Returns the index into values_, or -1 after a warning. Setters need the exact type; a reader may
// treat bool and trigger alike, so GetBool works on a trigger while SetBool on it is refused.
// Float and int do not stand in for each other.
int Animator::ParameterIndex(const std::string& name, AnimParamType type, bool readOnly) const {
    const int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        Warn("parameter \"" + name + "\"", "does not exist");
        return -1;
    }
    const AnimParamType actual = controller_->parameters[static_cast<size_t>(index)].type;
    const bool boolish = (actual == AnimParamType::Bool || actual == AnimParamType::Trigger) &&
                         (type == AnimParamType::Bool || type == AnimParamType::Trigger);
    if (actual != type && !(readOnly && boolish)) {
        Warn("parameter \"" + name + "\"", (std::string("is a ") + TypeName(actual) + ", not a " + TypeName(type)).c_str());
        return -1;
    }
    return index;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    EnsureRuntime();
}

void Animator::SetFloat(const std::string& name, float value) {
    EnsureRuntime();
    if (int i = ParameterIndex(name, AnimParamType::Float, false); i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::SetInteger(const std::string& name, int value) {
    EnsureRuntime();
    if (int i = ParameterIndex(name, AnimParamType::Int, false); i >= 0)
        values_[static_cast<size_t>(i)] = static_cast<float>(value);
}

void Animator::SetBool(const std::string& name, bool value) {
    EnsureRuntime();
    if (int i = ParameterIndex(name, AnimParamType::Bool, false); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

void Animator::SetTrigger(const std::string& name) {
    EnsureRuntime();
    if (int i = ParameterIndex(name, AnimParamType::Trigger, false); i >= 0) values_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    EnsureRuntime();
    if (int i = ParameterIndex(name, AnimParamType::Trigger, false); i >= 0) values_[static_cast<size_t>(i)] = 0;
}

float Animator::GetFloat(const std::string& name) const {
    // A const getter cannot rebuild the runtime data. Until EnsureRuntime has run for a new
    // controller, values_ still belongs to the old one, so 0 is returned.
    if (controller_.get() != runtimeFor_) return 0;
    const int i = ParameterIndex(name, AnimParamType::Float, true);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

int Animator::GetInteger(const std::string& name) const {
    if (controller_.get() != runtimeFor_) return 0;
    const int i = ParameterIndex(name, AnimParamType::Int, true);
    return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}

bool Animator::GetBool(const std::string& name) const {
    if (controller_.get() != runtimeFor_) return false;
    const int i = ParameterIndex(name, AnimParamType::Bool, true);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

// --- 3 state machine -------------------------------------------------------------------------------------

float Animator::StateLength(int state) const {
    const AnimationClip* clip = controller_->states[static_cast<size_t>(state)].clip.get();
    // A state without a clip, or with one of zero length, counts as one second. Its normalized and
    // exit times are then in seconds, and divisions by this length stay valid.
    return clip && clip->length > 0 ? clip->length : 1.0f;
}

void Animator::StartState(int state, float time, float blendDuration) {
    // The state being left becomes the blend's source and goes on from its current time. Only one
    // source is kept: a switch during a blend drops the older one. With a duration of 0 the switch
    // is immediate.
    if (blendDuration > 0 && state_ >= 0) blend_ = {true, state_, time_, 0, blendDuration};
    else blend_ = {};
    state_ = state;
    time_ = lastTime_ = std::max(0.0f, time);
    // Lets the next CollectEvents include the start time itself; otherwise an event at time 0
    // would not fire on entering the state.
    freshState_ = true;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    EnsureRuntime();
    const int state = controller_ ? controller_->FindState(stateName) : -1;
    if (state < 0) {
        Warn("state \"" + stateName + "\"", "does not exist");
        return;
    }
    // normalizedTime is a fraction of the state's length: 0.5 on a clip of 2 seconds starts at 1
    // second.
    StartState(state, normalizedTime * StateLength(state), 0);
}

std::string Animator::GetCurrentStateName() const {
    if (!controller_ || controller_.get() != runtimeFor_ || state_ < 0) return {};
    return controller_->states[static_cast<size_t>(state_)].name;
}

bool Animator::IsInState(const std::string& stateName) const { return state_ >= 0 && GetCurrentStateName() == stateName; }

float Animator::normalizedTime() const {
    if (!controller_ || controller_.get() != runtimeFor_ || state_ < 0) return 0;
    // Not wrapped: 2.25 means a quarter of the way through the third loop.
    return time_ / StateLength(state_);
}

// An empty list holds, which leaves such a transition to its exit time alone. Triggers are only
// read here; Tick resets them once the transition is chosen.
bool Animator::ConditionsHold(const AnimTransition& tr) const {
    for (const AnimCondition& c : tr.conditions) {
        const float v = values_[static_cast<size_t>(c.parameter)];
        const bool isInt = controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Int;
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::Greater: holds = v > c.threshold; break;
        case ConditionMode::Less: holds = v < c.threshold; break;
        case ConditionMode::Equals:
            // Both sides are cut to int, so an int parameter at 2 equals a threshold of 2.5, while
            // Greater and Less compare with 2.5 itself.
            holds = isInt ? static_cast<int>(v) == static_cast<int>(c.threshold) : v == c.threshold;
            break;
        case ConditionMode::NotEqual:
            holds = isInt ? static_cast<int>(v) != static_cast<int>(c.threshold) : v != c.threshold;
            break;
        case ConditionMode::If: holds = v != 0; break;
        case ConditionMode::IfNot: holds = v == 0; break;
        }
        if (!holds) return false;
    }
    return true;
}

// Uses the advance of the last frame: a looping state passes an exit time below 1 once per loop.
bool Animator::ExitTimeReached(const AnimTransition& tr) const {
    const AnimationClip* clip = controller_->states[static_cast<size_t>(state_)].clip.get();
    const float length = StateLength(state_);
    const float before = lastTime_ / length;
    const float now = time_ / length;
    if (clip && clip->loop && tr.exitTime < 1) {
        if (now <= before) return false;
        // With exitTime 0.75, before 1.7 and now 1.8, this is 0.75 + floor(0.95) + 1 = 1.75, which
        // lies in the span, so the exit time is reached. With before at exactly 0.75 it is also
        // 1.75, so a pass already seen is not counted twice.
        const float next = tr.exitTime + std::floor(before - tr.exitTime) + 1; // first pass strictly after `before`
        return next <= now;
    }
    // Here the exit time stays reached once passed, so a condition that becomes true later can
    // still fire. An exitTime of 2 on a looping clip means after two loops.
    return now >= tr.exitTime;
}

// Transitions are judged on the time reached in the previous frame; then the state advances, its
// events are queued and the pose is written. Events are not fired here: AnimationSystem::Step does
// that once the animators have ticked.
void Animator::Tick(float dt) {
    EnsureRuntime();
    pending_.clear();
    if (state_ < 0) return;
    const float rate = std::max(0.0f, speed);

    const AnimTransition* fired = nullptr;
    // These come before the state's own transitions. In either list the first that qualifies wins,
    // and at most one fires per frame. Skipping the current state keeps a condition that stays
    // true from restarting it each frame.
    for (const AnimTransition& tr : controller_->anyState) {
        if (!tr.canTransitionToSelf && tr.to == state_) continue;
        if ((!tr.hasExitTime || ExitTimeReached(tr)) && ConditionsHold(tr)) {
            fired = &tr;
            break;
        }
    }
    if (!fired)
        for (const AnimTransition& tr : controller_->states[static_cast<size_t>(state_)].transitions)
            if ((!tr.hasExitTime || ExitTimeReached(tr)) && ConditionsHold(tr)) {
                fired = &tr;
                break;
            }
    if (fired) {
        // Only the triggers tested by the fired transition are consumed. Others stay set until a
        // transition uses them or ResetTrigger clears them.
        for (const AnimCondition& c : fired->conditions)
            if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
                values_[static_cast<size_t>(c.parameter)] = 0;
        StartState(fired->to, 0, fired->duration);
    }

    const AnimState& state = controller_->states[static_cast<size_t>(state_)];
    lastTime_ = time_;
    time_ += dt * rate * state.speed;
    // The state being left keeps moving at its own speed, but the blend follows the animator's
    // speed alone: a duration of 0.2 at speed 2 is over after 0.1 seconds.
    if (blend_.active) {
        blend_.fromTime += dt * rate * controller_->states[static_cast<size_t>(blend_.from)].speed;
        blend_.elapsed += dt * rate;
        if (blend_.elapsed >= blend_.duration) blend_ = {};
    }
    if (state.clip) CollectEvents(lastTime_, time_, freshState_);
    freshState_ = false;
    ApplyPose();
}

// --- 4 pose ----------------------------------------------------------------------------------------------

const Animator::Binding& Animator::BindingFor(const AnimationClip& clip) {
    // Child paths are resolved once per clip and kept until the controller changes. targets[i]
    // belongs to clip.curves[i]. The returned reference holds only until the next call, which may
    // grow bindings_.
    for (const Binding& b : bindings_)
        if (b.clip == &clip) return b;
    Binding b{&clip, {}};
    for (const ClipCurve& curve : clip.curves)
        b.targets.emplace_back(curve.path.empty() ? transform() : transform()->Find(curve.path));
    bindings_.push_back(std::move(b));
    return bindings_.back();
}

void Animator::ApplyPose() {
    // The new clip decides what is written. A channel that only the old clip animates keeps its
    // last value, and one that only the new clip animates takes its value at once, without a
    // blend.
    const AnimationClip* clip = controller_->states[static_cast<size_t>(state_)].clip.get();
    if (!clip || clip->curves.empty()) return;
    const AnimationClip* from = blend_.active ? controller_->states[static_cast<size_t>(blend_.from)].clip.get() : nullptr;
    // Share of the new pose: 0.05 seconds into a blend of 0.2 gives 0.25. An active blend has a
    // duration above 0, as StartState creates no other.
    const float weight = blend_.active ? blend_.elapsed / blend_.duration : 1.0f;
    const float t = ClipTime(*clip, time_);
    const float ft = from ? ClipTime(*from, blend_.fromTime) : 0.0f;
    const Binding& binding = BindingFor(*clip);
    for (size_t i = 0; i < clip->curves.size(); ++i) {
        Transform* target = binding.targets[i].Get();
        if (!target) continue;
        const ClipCurve& curve = clip->curves[i];
        const ClipCurve* old = nullptr;
        // Matched by path because the two clips may list their curves in different orders; if a
        // path occurs twice, the last one counts.
        if (from)
            for (const ClipCurve& c : from->curves)
                if (c.path == curve.path) old = &c;
        if (!curve.position.empty()) {
            Vec3 p = AnimationClip::Sample(curve.position, t);
            if (old && !old->position.empty()) p = glm::mix(AnimationClip::Sample(old->position, ft), p, weight);
            target->SetLocalPosition(p);
        }
        if (!curve.rotation.empty()) {
            Quat q = AnimationClip::Sample(curve.rotation, t);
            if (old && !old->rotation.empty()) q = glm::slerp(AnimationClip::Sample(old->rotation, ft), q, weight);
            target->SetLocalRotation(q);
        }
        if (!curve.scale.empty()) {
            Vec3 s = AnimationClip::Sample(curve.scale, t);
            if (old && !old->scale.empty()) s = glm::mix(AnimationClip::Sample(old->scale, ft), s, weight);
            target->SetLocalScale(s);
        }
    }
}

// --- 5 events --------------------------------------------------------------------------------------------

// Queues the events whose time lies in (from, to] of the unwrapped state time ([from, to] on entering a state).
void Animator::CollectEvents(float from, float to, bool includeFrom) {
    const AnimationClip& clip = *controller_->states[static_cast<size_t>(state_)].clip;
    if (clip.events.empty()) return;
    // The end is included and the start is not, so consecutive frames do not share an event: one
    // at 0.5 fires for the span 0.4 to 0.5 and not for 0.5 to 0.6.
    auto crossed = [&](float t) { return (t > from || (includeFrom && t >= from)) && t <= to; };
    if (!clip.loop || clip.length <= 0) {
        for (const ClipEvent& e : clip.events)
            if (crossed(e.time)) pending_.push_back({e.time, &e});
        return;
    }
    constexpr int kMaxLoopsPerFrame = 64; // a runaway speed cannot flood the frame
    // Each loop the span touches is tried, with event times shifted by whole lengths. At length 1,
    // a span from 0.9 to 2.1 covers k = 0 to 2, and an event at time 0 is queued twice, for 1 and
    // 2.
    const int first = static_cast<int>(std::floor(from / clip.length));
    const int last = std::min(static_cast<int>(std::floor(to / clip.length)), first + kMaxLoopsPerFrame);
    for (int k = first; k <= last; ++k)
        for (const ClipEvent& e : clip.events) {
            const float t = static_cast<float>(k) * clip.length + e.time;
            if (crossed(t)) pending_.push_back({t, &e});
        }
}

void Animator::FireEvents() {
    const Ref<Animator> self(this);
    const std::shared_ptr<AnimatorController> keep = controller_; // the events live in its clips
    std::vector<PendingEvent> events;
    // Moved to a local list, so that the one being walked is not the member a receiver could reach
    // through this animator.
    events.swap(pending_);
    for (const PendingEvent& pe : events) {
        GameObject* go = gameObject();
        if (!self || !enabled() || !go->activeInHierarchy()) break;
        bool received = false;
        // The size and the element are read anew on each pass, because a called method may add or
        // remove components and an iterator could go stale.
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (world().registry().Call(*c, pe.event->function, pe.event->argument)) received = true;
            if (!self || !go->activeInHierarchy()) break;
        }
        if (self && !received) Warn("event \"" + pe.event->function + "\"", "has no receiver on the object");
    }
    if (self) {
        events.clear();
        pending_.swap(events); // keep the capacity
    }
}

void Animator::OnEnable() {
    system_ = world().Service<AnimationSystem>();
    if (system_) system_->Add(this);
}

void Animator::OnDisable() {
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

// --- 6 system and registration ---------------------------------------------------------------------------

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    world_.SetService<AnimationSystem>(this);
    hook_ = world_.AddPhaseHook(FramePhase::Animation, [this] { Step(world_.time().deltaTime); });
}

AnimationSystem::~AnimationSystem() {
    world_.RemovePhaseHook(hook_);
    if (world_.Service<AnimationSystem>() == this) world_.SetService<AnimationSystem>(nullptr);
    // Clears the back pointers, so that an animator disabled later does not call Remove on a
    // destroyed system.
    for (Animator* a : animators_)
        if (a) a->system_ = nullptr;
}

void AnimationSystem::Add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
}

void AnimationSystem::Remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    // During Step a slot is only emptied: erasing it would shift the later ones and the loop would
    // skip an animator. Step drops the empty slots at its end, and AnimatorCount leaves them out
    // until then.
    if (stepping_) *it = nullptr;
    else animators_.erase(it);
}

size_t AnimationSystem::AnimatorCount() const {
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::Step(float deltaTime) {
    stepping_ = true;
    // Animators that appear during the events below start in the next frame.
    const size_t count = animators_.size();
    // Two passes, so that the animators have all advanced and posed before the first event fires
    // and receivers see this frame's poses. Indices are used because Add may reallocate the list
    // meanwhile.
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i]) a->Tick(deltaTime);
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i]; a && !a->pending_.empty()) a->FireEvents();
    stepping_ = false;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

// The "controller" field is bound to controller_ itself, so writing it does not pass through
// SetRuntimeAnimatorController; EnsureRuntime notices the change on the next Tick.
void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Register<Animator>("Animator").Field("controller", &Animator::controller_).Field("speed", &Animator::speed);
}

} // namespace engine
