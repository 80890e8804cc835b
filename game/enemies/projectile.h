#pragma once
// Projectile: a ball conjured in a hand (demon, witch). Held, it rides with the hand and creeps ahead along the
// character's facing; `throwTime` seconds after it starts it is detached under the map and flies straight
// ahead; it explodes on the first "Enemy" or "Block" collider it touches (unless `passThrough`) and, if still
// alive FAIL_TIME seconds after it started, shrinks away. What it does to an enemy is the enemy's reaction to
// the projectile's own tag. Moves are per frame but sized by the fixed physics step.
#include <memory>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Collider;
class Prefab;
} // namespace engine

namespace Pellara {

class Projectile : public PLBehaviour {
public:
    static constexpr float FAIL_TIME = 6;          // seconds of game time from the start to the fizzle
    static constexpr float FAIL_DURATION = 0.25f;  // seconds of the shrink to FAIL_SCALE
    static constexpr float FAIL_SCALE = 0.1f;
    static constexpr float HELD_SPEED_RATIO = 1.5f; // held speed over the player's speed

    std::shared_ptr<engine::Prefab> fxImpact; // explosion visual created on impact, under the map
    float speed = 20;                         // units per fixed step length once thrown
    bool passThrough = false;                 // true: contacts do not stop it
    bool controlable = false;                 // true: once thrown it follows the character's current facing
    float throwTime = 1.5f;                   // seconds of game time in the hand

    bool isThrown() const { return _throw; }

    // Schedules Fail() and Throw(); takes the character's facing.
    void Start() override;
    // One move of the fixed step's length: held along the current facing at the player's speed x 1.5; thrown
    // at `speed` along the first facing (the current one when `controlable`).
    void Update() override;
    // Detached under the map (world pose kept), then flies.
    void Throw();
    // "FireExplode", `fxImpact` and the end of the projectile at its first "Enemy" or "Block" contact.
    void OnTriggerEnter(engine::Collider* other) override;
    // Shrinks to FAIL_SCALE, then is destroyed.
    void Fail();

private:
    engine::Vec3 Facing() const;

    bool _throw = false;
    engine::Vec3 _direction{0, 0, 1};
    bool _exploded = false; // several colliders can be touched in one step: one explosion only
};

} // namespace Pellara
