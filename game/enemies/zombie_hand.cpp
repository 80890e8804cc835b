/*
 * Drives a thrown hand from flight to walk to strangling, with the navigation agent's enabled
 * state as the switch between phases. Launch() picks the target while the agent is still off, the
 * floor contact turns the agent on, and from then on Update() steers towards the target.
 * Strangle() turns the agent off again, which ends the steering.
 */
#include "game/enemies/zombie_hand.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_system.h"
#include "game/core/game.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"

namespace Pellara {

namespace {
Enemy* RandomEnemy() {
    return PLBehaviour::GAME && PLBehaviour::GAME->map() ? PLBehaviour::GAME->map()->GetRandomEnemy() : nullptr;
}
} // namespace

void ZombieHand::Awake() {
    PLBehaviour::Awake();
    _collider = GetComponent<engine::Collider>();
    _rigidbody = GetComponent<engine::Rigidbody>();
    _animator = GetComponentInChildren<engine::Animator>();
    _agent = GetComponent<engine::NavMeshAgent>();
}

void ZombieHand::Launch(const engine::Vec3& direction) {
    if (_rigidbody) _rigidbody->AddForce(direction * FORCE);
    _target = RandomEnemy();
}

void ZombieHand::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag() != "Floor") return;
    // Kinematic first, so that physics no longer moves the body once the agent takes over.
    if (_rigidbody) _rigidbody->SetKinematic(true);
    if (_agent) _agent->SetEnabled(true);
    if (_animator) _animator->SetTrigger("Walk");
}

void ZombieHand::Update() {
    if (_agent && _agent->enabled() && _agent->gameObject()->activeInHierarchy() && _agent->isOnNavMesh())
        SetDestination();
}

void ZombieHand::SetDestination() {
    // An enemy killed this frame is still there until the frame ends; it counts as gone already.
    if (!_target || _target->isDead()) _target = RandomEnemy();
    // Still empty after the new pick means that the step has no enemy to offer, so the hand ends
    // here.
    if (!_target) {
        world().Destroy(gameObject());
        return;
    }
    const engine::Vec3 at = _target->transform()->position();
    if (_agent) _agent->SetDestination(at);
    if (glm::distance(transform()->position(), at) < DISTANCE_TO_ATTACK) Strangle(_target.Get());
}

void ZombieHand::Strangle(Enemy* target) {
    if (_animator) _animator->SetTrigger("Strangle");
    // The enemy's death and the hand's own removal below share STRANGLE_TIME, so both fall due 1.5
    // s from now.
    target->Attacked(STRANGLE_TIME);
    if (_agent) _agent->SetEnabled(false);
    // With the collider off, no later floor contact can switch the agent back on and restart the
    // chase.
    if (_collider) _collider->SetEnabled(false);
    world().Destroy(gameObject(), STRANGLE_TIME);
    auto* tweens = world().Service<engine::TweenSystem>();
    engine::Transform* neck = target->neckSpot ? target->neckSpot.Get() : target->transform();
    if (!tweens) {
        SetParent(neck);
        return;
    }
    engine::Ref<engine::Transform> neckRef = neck;
    // The leap aims at the neck's position as read at its start; parenting afterwards puts the
    // hand on the neck even if the enemy has moved. The leap takes 0.25 s of the 1.5 s, so the
    // hand is still there to be parented.
    tweens->Jump(transform(), neck->position(), JUMP_POWER, 1, JUMP_DURATION).OnComplete([this, neckRef] {
        // The enemy may have died from another power during the leap; the hand then stays where it landed.
        if (neckRef) SetParent(neckRef.Get());
    });
    tweens->Rotate(transform(), neck->eulerAngles(), TURN_DURATION).SetEase(engine::Ease::Linear);
}

// A zero local position and the identity rotation (w comes first in the Quat) give the hand
// exactly the parent's pose.
void ZombieHand::SetParent(engine::Transform* newParent) {
    transform()->SetParent(newParent);
    transform()->SetLocalPosition(engine::Vec3(0));
    transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

} // namespace Pellara
