/*
 * Moves the body and arms through the lab's choice of hands and passes the hand indices on to the
 * arms. A choice steps the body forward, sends the other arm away and schedules ActionChoiceEnd,
 * which brings everything back if the game is still in the lab. The move helpers tween when the
 * world has a TweenSystem and place the object at once when it has none.
 */
#include "game/player/character.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/core/game.h"
#include "game/player/arm.h"

namespace Pellara {

namespace {
// Tweens the world position (default ease), or places it at once in a world without a tween engine.
void MoveTo(engine::Transform* t, const engine::Vec3& end, float duration) {
    if (auto* tweens = t->world().Service<engine::TweenSystem>()) tweens->Move(t, end, duration);
    else t->SetPosition(end);
}

void LocalMoveTo(engine::Transform* t, const engine::Vec3& end, float duration) {
    if (auto* tweens = t->world().Service<engine::TweenSystem>()) tweens->LocalMove(t, end, duration);
    else t->SetLocalPosition(end);
}
} // namespace

void Character::ChoiceMoveRight() {
    const engine::Vec3 p = transform()->position();
    // The end is measured from the current x, so from 12 the body goes to 24. A slide has to
    // finish before the next one starts for the body to stay on the capsule spacing.
    MoveTo(transform(), {p.x + CAPSULE_SPACING, 0, 0}, 0.25f);
}

void Character::ChoiceMoveLeft() {
    const engine::Vec3 p = transform()->position();
    MoveTo(transform(), {p.x - CAPSULE_SPACING, 0, 0}, 0.25f);
}

void Character::ActionChoiceArmR(int ID) {
    const engine::Vec3 p = transform()->position();
    // Both targets use the position read before the move: from z 0 the body goes to 5 and the
    // other arm to -5.
    MoveTo(transform(), {p.x, 0, p.z + 5}, 0.25f);
    // An absolute x: the other arm leaves the view whatever capsule the body stands at.
    if (armL) MoveTo(armL->transform(), {-1, 0, p.z - 5}, 0.5f);
    if (armR) armR->Choice(ID);
    // The flag is set at once, before the delayed Mutation has shown the hand.
    _armRReady = true;
    Invoke("ActionChoiceEnd", 2);
}

void Character::ActionChoiceArmL(int ID) {
    const engine::Vec3 p = transform()->position();
    MoveTo(transform(), {p.x, 0, p.z + 5}, 0.25f);
    if (armR) MoveTo(armR->transform(), {1, 0, p.z - 5}, 0.5f);
    if (armL) armL->Choice(ID);
    _armLReady = true;
    Invoke("ActionChoiceEnd", 2);
}

void Character::ActionChoiceEnd() {
    // The game may have left the lab during the 2 s; moving the body to z 0 would then disturb its
    // place in the run.
    if (!GAME || GAME->state() != States::Lab) return;
    const engine::Vec3 p = transform()->position();
    MoveTo(transform(), {p.x, 0, 0}, 0.25f);
    // The arms return in local space, so they end at their rest place even while the body is
    // moving.
    if (armR) LocalMoveTo(armR->transform(), engine::Vec3(0), 0.25f);
    if (armL) LocalMoveTo(armL->transform(), engine::Vec3(0), 0.25f);
}

void Character::SetArms(int index1, int index2) {
    if (animator) animator->speed = 3;
    if (armL) armL->SetHand(index2);
    if (armR) armR->SetHand(index1);
    _armRReady = true;
    _armLReady = true;
}

void Character::Reset() {
    transform()->SetPosition(engine::Vec3(0));
    transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    _armRReady = false;
    _armLReady = false;
    if (armR) armR->Reset();
    if (armL) armL->Reset();
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("Walk", false);
        a->SetTrigger("Idle");
    }
}

} // namespace Pellara
