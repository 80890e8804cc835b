#pragma once
// TweenSystem: the World's tween engine (service). It plays every tween in the Tweens phase of the frame:
// game-time tweens with the frame's scaled delta (still at time scale 0), real-time ones with the unscaled delta.
//
// Behaviour the game relies on:
// - Defaults: ease OutQuad, one loop, game time, killed when complete.
// - Start values are read when a tween first updates (after its delay), not when it is created. A tween created
//   during the Tweens phase (inside a tween callback) first updates in the next frame; one created earlier in
//   the frame (Update, routines, animation events) updates in the same frame's phase.
// - A tween whose target (transform, component, object, material) is destroyed stops silently, without
//   OnComplete. Deactivating the target's object does not stop it.
// - Targets: a Transform and its GameObject are the same target. Kill/IsTweening with a Transform cover the
//   tweens whose target is it or its GameObject; with a GameObject, also those on any component of it (a UI
//   image's fill, a renderer set as a material tween's target); with another component, that component's. A
//   sequence counts as tweening a target when one of its tweens does, and is killed with it.
// - Transform tweens: Move/MoveX.. the world position, LocalMove.. the local position, Scale the local scale,
//   Rotate the world rotation, LocalRotate the local one. Shakes and punches of position work on the local
//   position; all of them start from the values read at the first update and end exactly there.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace engine {

class World;
class Transform;
class Material;

struct TweenSettings {
    size_t capacity = 512; // tweens reserved at start (the pool grows beyond, never shrinks)
    uint32_t seed = 1;     // random source of shakes; fixed so runs repeat
};

class TweenSystem {
public:
    // Registers itself as the world's TweenSystem service and hooks the Tweens phase.
    explicit TweenSystem(World& world, TweenSettings settings = {});
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // --- transforms (durations in seconds; angles in degrees) ---------------------------------------------
    Tween Move(Transform* transform, const Vec3& end, float duration);
    Tween MoveX(Transform* transform, float end, float duration);
    Tween MoveY(Transform* transform, float end, float duration);
    Tween MoveZ(Transform* transform, float end, float duration);
    Tween LocalMove(Transform* transform, const Vec3& end, float duration);
    Tween LocalMoveX(Transform* transform, float end, float duration);
    Tween LocalMoveY(Transform* transform, float end, float duration);
    Tween LocalMoveZ(Transform* transform, float end, float duration);
    // World position: x and z linear to the end, y an OutQuad move to the end y plus `numJumps` arcs of height
    // `power` (each half OutQuad); the whole under the tween's ease.
    Tween Jump(Transform* transform, const Vec3& end, float power, int numJumps, float duration);
    // Fast mode: each axis's change wrapped to at most 180 degrees the short way.
    Tween Rotate(Transform* transform, const Vec3& endEuler, float duration);
    Tween LocalRotate(Transform* transform, const Vec3& endEuler, float duration);
    Tween Scale(Transform* transform, const Vec3& end, float duration);
    Tween Scale(Transform* transform, float end, float duration);

    // Local position shake: floor(vibrato * duration) segments (at least 2), each a linear move to a random
    // offset turned about 180 +- `randomness` degrees from the last; strength per axis; ends at the start.
    Tween ShakePosition(Transform* transform, float duration, const Vec3& strength, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    Tween ShakePosition(Transform* transform, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    // Offsets alternate between `punch` and -punch * elasticity, shrinking to 0; OutQuad segments; ends at the
    // start. Elasticity in [0, 1].
    Tween PunchScale(Transform* transform, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1);
    Tween PunchPosition(Transform* transform, const Vec3& punch, float duration, int vibrato = 10,
                        float elasticity = 1);

    // --- materials (the tween stops when the material is freed; kill with Kill(material)) -----------------
    Tween Color(const std::shared_ptr<Material>& material, const engine::Color& end, float duration);
    // The colour's alpha alone.
    Tween Fade(const std::shared_ptr<Material>& material, float alpha, float duration);

    // --- values through a getter and a setter (UI fill amount, anchored position, image colour...) --------
    // `target`, when given, is the owner for kill-by-target and stops the tween when destroyed.
    Tween Float(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                Ref<Object> target = {});
    Tween Vector2(std::function<Vec2()> getter, std::function<void(const Vec2&)> setter, const Vec2& end,
                  float duration, Ref<Object> target = {});
    Tween Vector3(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end,
                  float duration, Ref<Object> target = {});
    Tween Color(std::function<engine::Color()> getter, std::function<void(const engine::Color&)> setter,
                const engine::Color& end, float duration, Ref<Object> target = {});

    Sequence CreateSequence();

    // --- control ------------------------------------------------------------------------------------------
    // Kills every tween on `target` (see the header note on targets); returns how many.
    int Kill(Ref<Object> target, bool complete = false);
    int Kill(const Material& material, bool complete = false);
    int KillById(const std::string& id, bool complete = false);
    // Kills every tween without completing it.
    int KillAll();
    bool IsTweening(Ref<Object> target) const;
    // Tweens alive at the top level (a sequence counts once).
    size_t ActiveCount() const;

    // Advances every tween; the phase hook calls it with the frame's deltas. Public for benchmarks.
    void Advance(float gameDelta, float realDelta);

private:
    World& world_;
    std::shared_ptr<TweenPool> pool_;
    int hook_ = 0;
};

} // namespace engine
