/*
 * Creates tweens in a shared pool and plays them once per frame from the world's Tweens phase. The
 * factory methods take a pool slot, fill in its TweenData (kind, end value, target or callbacks)
 * and hand back a handle to it; the values themselves change later, when Advance runs the pool.
 * Kill and IsTweening work the other way round: they turn a target, material or id into a
 * predicate and let the pool test its entries with it. The pool must exist before the phase hook
 * is added, since the hook calls straight into it.
 */
#include "engine/tween/tween_system.h"

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/tween/tween_internal.h"

namespace engine {

TweenSystem::TweenSystem(World& world, TweenSettings settings)
    : world_(world), pool_(std::make_shared<TweenPool>(world.log(), settings.capacity, settings.seed)) {
    // Done in the body because no shared_ptr to the pool exists until make_shared has returned.
    pool_->self = pool_;
    world_.SetService<TweenSystem>(this);
    // The lambda captures this, so the hook must not outlive the system; hook_ keeps the id that
    // the destructor needs to remove it. Both deltas are passed because game-time and real-time
    // tweens live in the same pool.
    hook_ = world_.AddPhaseHook(FramePhase::Tweens, [this] {
        const Time& time = world_.time();
        Advance(time.deltaTime, time.unscaledDeltaTime);
    });
}

TweenSystem::~TweenSystem() {
    // The hook must go while the object is still whole, or a later frame would call Advance
    // through a dangling this.
    world_.RemovePhaseHook(hook_);
    // Cleared only if the service still points here: when a second TweenSystem has registered
    // itself in the meantime, that one stays in place.
    if (world_.Service<TweenSystem>() == this) world_.SetService<TweenSystem>(nullptr);
}

void TweenSystem::Advance(float gameDelta, float realDelta) { pool_->Advance(gameDelta, realDelta); }

namespace {

// A fresh tween on `transform`, or kNoTween (with a warning) when there is none.
uint32_t NewTransformTween(TweenPool& pool, Transform* transform, TweenKind kind, const Vec4& end, float duration,
                           const char* what) {
    // Checked before Create, so a rejected call takes no slot from the pool.
    if (!IsAlive(transform)) {
        pool.log().Warning(std::string("TweenSystem: ") + what + " without a live transform; nothing to tween");
        return kNoTween;
    }
    const uint32_t index = pool.Create(kind, duration);
    // The reference is taken after Create, because Create may grow the pool.
    TweenData& t = pool.At(index);
    t.transform = transform;
    // The transform is also stored as the general target, which is what TargetIs compares. Without
    // it, Kill and IsTweening by target would not find transform tweens.
    t.target = Ref<Object>(transform);
    t.endValue = end;
    return index;
}

// Turns the kNoTween of a refused creation into an empty Tween, so the factories can pass their
// index through without a branch of their own.
Tween HandleOf(TweenPool& pool, uint32_t index) { return index == kNoTween ? Tween() : pool.Handle(index); }

// Shared by the six single-axis moves. `axis` is 0 for x, 1 for y and 2 for z, and `local` picks
// the kind: LocalMoveY(t, 5, 1) becomes a LocalPositionAxis tween with axis 1 and end 5.
Tween AxisTween(TweenPool& pool, Transform* transform, bool local, int axis, float end, float duration) {
    const uint32_t index = NewTransformTween(pool, transform, local ? TweenKind::LocalPositionAxis : TweenKind::PositionAxis,
                                             Vec4(end), duration, "an axis move");
    // kNoTween is not a slot, so it must not reach At; the axis is filled in before the caller
    // gets the handle.
    if (index != kNoTween) pool.At(index).axis = axis;
    return HandleOf(pool, index);
}

} // namespace

// A position needs three components; the fourth is padding, as end values of all kinds share one
// Vec4.
Tween TweenSystem::Move(Transform* transform, const Vec3& end, float duration) {
    return HandleOf(*pool_, NewTransformTween(*pool_, transform, TweenKind::Position, Vec4(end, 0), duration, "Move"));
}
Tween TweenSystem::MoveX(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, false, 0, end, duration);
}
Tween TweenSystem::MoveY(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, false, 1, end, duration);
}
Tween TweenSystem::MoveZ(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, false, 2, end, duration);
}
Tween TweenSystem::LocalMove(Transform* transform, const Vec3& end, float duration) {
    return HandleOf(*pool_,
                    NewTransformTween(*pool_, transform, TweenKind::LocalPosition, Vec4(end, 0), duration, "LocalMove"));
}
Tween TweenSystem::LocalMoveX(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, true, 0, end, duration);
}
Tween TweenSystem::LocalMoveY(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, true, 1, end, duration);
}
Tween TweenSystem::LocalMoveZ(Transform* transform, float end, float duration) {
    return AxisTween(*pool_, transform, true, 2, end, duration);
}

Tween TweenSystem::Jump(Transform* transform, const Vec3& end, float power, int numJumps, float duration) {
    const uint32_t index = NewTransformTween(*pool_, transform, TweenKind::Jump, Vec4(end, 0), duration, "Jump");
    if (index != kNoTween) {
        pool_->At(index).power = power;
        // At least one arc is kept: numJumps of 0 or -2 is stored as 1, while 3 stays 3.
        pool_->At(index).jumps = std::max(1, numJumps);
    }
    return HandleOf(*pool_, index);
}

// The Euler angles are stored as given, in degrees. No start rotation is known yet at this point,
// so the short way round cannot be worked out here.
Tween TweenSystem::Rotate(Transform* transform, const Vec3& endEuler, float duration) {
    return HandleOf(*pool_,
                    NewTransformTween(*pool_, transform, TweenKind::Rotation, Vec4(endEuler, 0), duration, "Rotate"));
}
Tween TweenSystem::LocalRotate(Transform* transform, const Vec3& endEuler, float duration) {
    return HandleOf(*pool_, NewTransformTween(*pool_, transform, TweenKind::LocalRotation, Vec4(endEuler, 0), duration,
                                              "LocalRotate"));
}

Tween TweenSystem::Scale(Transform* transform, const Vec3& end, float duration) {
    return HandleOf(*pool_, NewTransformTween(*pool_, transform, TweenKind::Scale, Vec4(end, 0), duration, "Scale"));
}
Tween TweenSystem::Scale(Transform* transform, float end, float duration) {
    return Scale(transform, Vec3(end), duration);
}

Tween TweenSystem::ShakePosition(Transform* transform, float duration, const Vec3& strength, int vibrato,
                                 float randomness, bool snapping, bool fadeOut) {
    const uint32_t index =
        NewTransformTween(*pool_, transform, TweenKind::ShakeLocalPosition, Vec4(0), duration, "ShakePosition");
    // The end value passed above is zero because a shake has no destination of its own; strength,
    // vibrato and the other settings reach the tween through MakeShake. It needs a real slot,
    // hence the check.
    if (index != kNoTween) pool_->MakeShake(pool_->At(index), strength, vibrato, randomness, snapping, fadeOut);
    return HandleOf(*pool_, index);
}
Tween TweenSystem::ShakePosition(Transform* transform, float duration, float strength, int vibrato, float randomness,
                                 bool snapping, bool fadeOut) {
    return ShakePosition(transform, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}

Tween TweenSystem::PunchScale(Transform* transform, const Vec3& punch, float duration, int vibrato, float elasticity) {
    const uint32_t index = NewTransformTween(*pool_, transform, TweenKind::PunchScale, Vec4(0), duration, "PunchScale");
    // As with shakes, the motion is described by MakePunch and not by the end value. PunchPosition
    // differs from this method only in the tween kind and the name used in the warning.
    if (index != kNoTween) pool_->MakePunch(pool_->At(index), punch, vibrato, elasticity);
    return HandleOf(*pool_, index);
}
Tween TweenSystem::PunchPosition(Transform* transform, const Vec3& punch, float duration, int vibrato,
                                 float elasticity) {
    const uint32_t index =
        NewTransformTween(*pool_, transform, TweenKind::PunchLocalPosition, Vec4(0), duration, "PunchPosition");
    if (index != kNoTween) pool_->MakePunch(pool_->At(index), punch, vibrato, elasticity);
    return HandleOf(*pool_, index);
}

namespace {

uint32_t NewMaterialTween(TweenPool& pool, const std::shared_ptr<Material>& material, TweenKind kind, const Vec4& end,
                          float duration) {
    if (!material) {
        pool.log().Warning("TweenSystem: a colour tween without a material; nothing to tween");
        return kNoTween;
    }
    const uint32_t index = pool.Create(kind, duration);
    TweenData& t = pool.At(index);
    t.material = material;
    // The plain address is kept beside the material so that Kill(const Material&), which has no
    // shared_ptr to offer, can match by identity. It is only compared there, not dereferenced.
    t.materialKey = material.get();
    t.endValue = end;
    return index;
}

} // namespace

Tween TweenSystem::Color(const std::shared_ptr<Material>& material, const engine::Color& end, float duration) {
    return HandleOf(*pool_, NewMaterialTween(*pool_, material, TweenKind::MaterialColor,
                                             Vec4(end.r, end.g, end.b, end.a), duration));
}

Tween TweenSystem::Fade(const std::shared_ptr<Material>& material, float alpha, float duration) {
    // Alpha travels in the fourth component, the same place Color uses for end.a. The zeros are
    // fillers, as the MaterialAlpha kind leaves the other channels alone.
    return HandleOf(*pool_, NewMaterialTween(*pool_, material, TweenKind::MaterialAlpha, Vec4(0, 0, 0, alpha), duration));
}

namespace {

// Common path of the getter/setter tweens: each public overload adapts its own type to Vec4, so
// the pool handles a single Value kind. The callbacks must be non-empty, which the callers check.
// With a default `target` the tween has no owner and target-based kills pass it by.
Tween ValueTween(TweenPool& pool, std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& end,
                 float duration, Ref<Object> target) {
    const uint32_t index = pool.Create(TweenKind::Value, duration);
    TweenData& t = pool.At(index);
    t.get = std::move(get);
    t.set = std::move(set);
    t.endValue = end;
    t.target = std::move(target);
    return pool.Handle(index);
}

} // namespace

Tween TweenSystem::Float(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                         Ref<Object> target) {
    // This has to be tested before wrapping: a lambda around an empty std::function makes a
    // non-empty one, so the mistake would surface only as std::bad_function_call when the tween is
    // played.
    if (!getter || !setter) {
        pool_->log().Warning("TweenSystem: a float tween needs a getter and a setter");
        return {};
    }
    // Packs the float into x and unpacks it from there: a getter result of 0.25 is seen by the
    // pool as (0.25, 0, 0, 0), and the setter receives v.x alone.
    return ValueTween(
        *pool_, [g = std::move(getter)] { return Vec4(g(), 0, 0, 0); },
        [s = std::move(setter)](const Vec4& v) { s(v.x); }, Vec4(end, 0, 0, 0), duration, std::move(target));
}

Tween TweenSystem::Vector2(std::function<Vec2()> getter, std::function<void(const Vec2&)> setter, const Vec2& end,
                           float duration, Ref<Object> target) {
    if (!getter || !setter) {
        pool_->log().Warning("TweenSystem: a vector tween needs a getter and a setter");
        return {};
    }
    // Two components are used, so the setter drops z and w, which are zero at both ends.
    return ValueTween(
        *pool_, [g = std::move(getter)] { return Vec4(g(), 0, 0); },
        [s = std::move(setter)](const Vec4& v) { s(Vec2(v.x, v.y)); }, Vec4(end, 0, 0), duration, std::move(target));
}

Tween TweenSystem::Vector3(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end,
                           float duration, Ref<Object> target) {
    if (!getter || !setter) {
        pool_->log().Warning("TweenSystem: a vector tween needs a getter and a setter");
        return {};
    }
    return ValueTween(
        *pool_, [g = std::move(getter)] { return Vec4(g(), 0); },
        [s = std::move(setter)](const Vec4& v) { s(Vec3(v.x, v.y, v.z)); }, Vec4(end, 0), duration, std::move(target));
}

// The type is written engine::Color because inside this class plain Color names the member
// functions.
Tween TweenSystem::Color(std::function<engine::Color()> getter, std::function<void(const engine::Color&)> setter,
                         const engine::Color& end, float duration, Ref<Object> target) {
    if (!getter || !setter) {
        pool_->log().Warning("TweenSystem: a colour tween needs a getter and a setter");
        return {};
    }
    return ValueTween(
        *pool_,
        [g = std::move(getter)] {
            const engine::Color c = g();
            return Vec4(c.r, c.g, c.b, c.a);
        },
        [s = std::move(setter)](const Vec4& v) { s(engine::Color{v.x, v.y, v.z, v.w}); },
        Vec4(end.r, end.g, end.b, end.a), duration, std::move(target));
}

// A sequence takes a pool slot like any tween but begins with duration 0, as it has no contents
// yet.
Sequence TweenSystem::CreateSequence() { return pool_->SequenceHandle(pool_->Create(TweenKind::Sequence, 0)); }

// --- control ---------------------------------------------------------------------------------------------

namespace {

// Whether a tween's own target is `key` in the sense of the header: a Transform stands for its GameObject,
// and a GameObject also covers every component of it.
bool TargetIs(const TweenData& t, Object* key, GameObject* keyObject, bool keyIsObject) {
    Object* o = t.target.Get();
    // An unset or destroyed target belongs to no key.
    if (!o) return false;
    if (o == key) return true;
    if (!keyObject) return false;
    if (o == keyObject) return true;
    auto* c = dynamic_cast<Component*>(o);
    if (!c || c->gameObject() != keyObject) return false;
    return keyIsObject || dynamic_cast<Transform*>(c) != nullptr;
}

// The key resolved once per query, so the casts are not repeated for each tween tested. It holds
// raw pointers and must not be kept beyond the call.
struct TargetKey {
    Object* key = nullptr;
    GameObject* object = nullptr; // set when the key is a GameObject or a Transform
    bool isObject = false;        // the key is the GameObject itself
};

TargetKey KeyOf(const Ref<Object>& target) {
    TargetKey k;
    k.key = target.Get();
    // dynamic_cast of a null pointer gives null, so an empty target falls through both branches.
    // For a component other than a Transform `object` also stays null, which limits TargetIs to
    // the exact match.
    if (auto* go = dynamic_cast<GameObject*>(k.key)) {
        k.object = go;
        k.isObject = true;
    } else if (auto* tr = dynamic_cast<Transform*>(k.key)) {
        k.object = tr->gameObject();
    }
    return k;
}

} // namespace

int TweenSystem::Kill(Ref<Object> target, bool complete) {
    const TargetKey k = KeyOf(target);
    if (!k.key) return 0;
    TweenPool& pool = *pool_;
    return pool.KillMatching(
        [&](uint32_t index) {
            // TreeMatches applies the test to the tweens inside a sequence too, so one matching
            // child is enough to select the whole sequence.
            return pool.TreeMatches(index, [&](const TweenData& t) { return TargetIs(t, k.key, k.object, k.isObject); });
        },
        complete);
}

int TweenSystem::Kill(const Material& material, bool complete) {
    TweenPool& pool = *pool_;
    return pool.KillMatching(
        [&](uint32_t index) {
            return pool.TreeMatches(index, [&](const TweenData& t) { return t.materialKey == &material; });
        },
        complete);
}

int TweenSystem::KillById(const std::string& id, bool complete) {
    TweenPool& pool = *pool_;
    // Looks at the id of the entry itself and not through TreeMatches, so a sequence is not
    // selected by the ids of the tweens inside it.
    return pool.KillMatching([&](uint32_t index) { return pool.At(index).id == id; }, complete);
}

int TweenSystem::KillAll() {
    return pool_->KillMatching([](uint32_t) { return true; }, false);
}

bool TweenSystem::IsTweening(Ref<Object> target) const {
    const TargetKey k = KeyOf(target);
    if (!k.key) return false;
    const TweenPool& pool = *pool_;
    // Uses the same key and test as Kill, so both agree on what belongs to a target; keep the two
    // in step.
    return pool.AnyMatching([&](uint32_t index) {
        return pool.TreeMatches(index, [&](const TweenData& t) { return TargetIs(t, k.key, k.object, k.isObject); });
    });
}

size_t TweenSystem::ActiveCount() const { return pool_->ActiveCount(); }

} // namespace engine
