#pragma once
// ZombieHand: a severed hand thrown by the zombie power. Launched, it flies as a dynamic body until it lands on a
// "Floor" object; then it turns kinematic and walks on the navmesh to a random enemy of the running step (a new
// one whenever its target is gone; it destroys itself when the step has none left). Within DISTANCE_TO_ATTACK
// of its target it leaps onto the enemy's neck and strangles it: the enemy dies STRANGLE_TIME seconds later
// and the hand goes at the same time.
// The template carries the collider, the rigid body, the animator (triggers "Walk" and "Strangle") and a
// disabled navigation agent.
#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class Rigidbody;
class Transform;
struct Collision;
} // namespace engine

namespace Pellara {

class Enemy;

class ZombieHand : public PLBehaviour {
public:
    static constexpr float DISTANCE_TO_ATTACK = 5.5f; // units from the target at which the hand leaps
    static constexpr float FORCE = 400;               // newtons of the launch, applied for one physics step
    static constexpr float STRANGLE_TIME = 1.5f;      // seconds of game time from the leap to both deaths
    static constexpr float JUMP_POWER = 1;            // height of the leap, units
    static constexpr float JUMP_DURATION = 0.25f;     // seconds
    static constexpr float TURN_DURATION = 0.5f;      // seconds to take the neck's rotation

    Enemy* target() const { return _target.Get(); }

    // Takes the collider, body, animator and agent of the template.
    void Awake() override;
    // Walks on while the agent is on and bound to the navmesh.
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Pushes the hand along `direction` (FORCE for one step) and picks a random enemy of the running step.
    void Launch(const engine::Vec3& direction);
    // Heads for the target (picking another when it is gone, destroying the hand when there is none) and
    // strangles it once within DISTANCE_TO_ATTACK.
    void SetDestination();
    // `newParent` becomes the parent; the local position and rotation are reset.
    void SetParent(engine::Transform* newParent);

private:
    void Strangle(Enemy* target);

    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<Enemy> _target;
};

} // namespace Pellara
