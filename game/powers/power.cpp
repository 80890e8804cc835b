/*
 * Supplies what the individual hands share: skin loading, the button cooldown, the attack trigger
 * and spawning, plus the relay for clip events. A derived Action calls Power::Action for the
 * cooldown and PlayAttack for the animation; some powers then wait for the clip to raise an event,
 * which AnimationEvent passes back to them. Game, menu and map are looked up at each use, so a
 * power holds no pointer to them and tolerates their absence.
 */
#include "game/powers/power.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/core/game.h"
#include "game/enemies/projectile.h"
#include "game/level/map.h"
#include "game/powers/power_gold.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_robot.h"
#include "game/powers/power_satan.h"
#include "game/powers/power_werewolf.h"
#include "game/powers/power_wizard.h"
#include "game/powers/power_yeti.h"
#include "game/powers/power_zombie.h"
#include "game/ui/menu_game.h"

namespace Pellara {

void ReadValue(const nlohmann::json& j, Skin& out, engine::LoadContext& ctx) {
    // A value of the wrong shape is reported and leaves `out` untouched; a missing key is no error
    // and keeps the value already there.
    if (!j.is_object()) {
        ctx.FieldError(j, "a skin {\"materials\": [{\"asset\": ...}, ...]}");
        return;
    }
    if (auto it = j.find("materials"); it != j.end()) engine::ReadValue(*it, out.materials, ctx);
}

void ReadValue(const nlohmann::json& j, SkinElement& out, engine::LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.FieldError(j, "a skin element {\"elements\": [{\"ref\": ...}, ...], \"index\": [0, ...]}");
        return;
    }
    if (auto it = j.find("elements"); it != j.end()) engine::ReadValue(*it, out.elements, ctx);
    if (auto it = j.find("index"); it != j.end()) engine::ReadValue(*it, out.index, ctx);
}

void Power::SetSkin(int) {}

void Power::Action(bool mode) {
    if (GAME && GAME->menuGame) GAME->menuGame->LockAction(mode);
    // The callback runs after this call has returned, so `mode` is captured by value to bring back
    // the same side's button.
    InvokeCallback(_timeAction, [this, mode] { UnlockActionButtons(mode); });
}

void Power::Init(engine::Animator* animator) { _animator = animator; }

void Power::ChangeSkin() {
    _isSkinActive = !_isSkinActive;
    SetSkin(_isSkinActive ? 1 : 0);
}

void Power::UnlockActionButtons(bool mode) {
    // Checked again because the game or its menu may have gone during the cooldown.
    if (GAME && GAME->menuGame) GAME->menuGame->UnlockAction(mode);
}

void Power::PlayAttack(float mutationIndex, bool instantReset) {
    if (!_animator) return;
    // Both parameters go in before the trigger, so the transition it starts already sees them. The
    // index differs by power: 0 kraken, 1 demon, 3 crab, 5 ghost, 7 gold.
    _animator->SetFloat("MutationIndex", mutationIndex);
    _animator->SetBool("InstantReset", instantReset);
    _animator->SetTrigger("Attack");
}

engine::Transform* Power::Trash() { return GAME ? GAME->trash() : nullptr; }

engine::Transform* Power::MapTransform() { return GAME && GAME->map() ? GAME->map()->transform() : nullptr; }

engine::GameObject* Power::Spawn(const std::shared_ptr<engine::Prefab>& prefab, const engine::Vec3& position,
                                 const engine::Quat& rotation, engine::Transform* parent) {
    // Callers must accept null: a missing template costs the effect and a warning, not the attack.
    if (!prefab) {
        world().log().Warning("[Power] " + gameObject()->name() + ": no template to spawn");
        return nullptr;
    }
    engine::InstantiateOptions opt;
    opt.parent = parent;
    opt.hasPose = true;
    opt.position = position;
    opt.rotation = rotation;
    return engine::Instantiate(world(), *prefab, opt);
}

Projectile* Power::Conjure(const std::shared_ptr<engine::Prefab>& prefab, engine::Transform* at) {
    if (!at) return nullptr;
    engine::GameObject* ball = Spawn(prefab, at->position(), at->rotation(), MapTransform());
    if (!ball) return nullptr;
    engine::Transform* t = ball->transform();
    // The local pose is set after the parent changes, because it is relative to `at`. Scale 1, the
    // identity rotation and a zero offset put the ball exactly on `at`, whatever pose it was
    // spawned with.
    t->SetParent(at);
    t->SetLocalScale(engine::Vec3(1));
    t->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    t->SetLocalPosition(engine::Vec3(0));
    return ball->GetComponent<Projectile>();
}

namespace {

ArmPower* ShownPower(const engine::GameObject* armObject) {
    // Asks the arm for its current power at the time of the event, so the result follows hand
    // changes without a stored reference.
    const Arm* arm = armObject->GetComponent<Arm>();
    return arm ? arm->power() : nullptr;
}

// The relay's target, only while its hand is shown: a clip cut short by a hand change fires nothing.
template <class P> P* Shown(const engine::Ref<P>& power) {
    // An unset reference counts as a hidden hand, so the relays below need a single null test.
    return power && power->gameObject()->activeInHierarchy() ? power.Get() : nullptr;
}

} // namespace

void AnimationEvent::AnimEventZombie() {
    if (PowerZombie* p = Shown(zombie)) p->AnimZombieHand();
}

void AnimationEvent::AnimEventGold() {
    if (PowerGold* p = Shown(gold)) p->AnimSnap();
}

void AnimationEvent::AnimEventRobot() {
    if (PowerRobot* p = Shown(robot)) p->AnimShoot();
}

void AnimationEvent::AnimEventRobotPunch() {
    if (PowerRobot* p = Shown(robot)) p->AnimPunchEffect();
}

void AnimationEvent::AnimEventSatanFire() {
    if (PowerSatan* p = Shown(satan)) p->AnimSatan();
}

void AnimationEvent::AnimEventWizardSlash(float angle) {
    if (PowerWizard* p = Shown(wizard)) p->AnimSlash(angle);
}

void AnimationEvent::Scratch() {
    // Two powers share this event, so the target is chosen by the type of the arm's current power.
    // Any other type, or no power, fails both casts and the event is dropped.
    ArmPower* power = ShownPower(gameObject());
    if (auto* kraken = dynamic_cast<PowerKraken*>(power)) kraken->Scratch();
    else if (auto* werewolf = dynamic_cast<PowerWerewolf*>(power)) werewolf->Scratch();
}

void AnimationEvent::Ice() {
    if (auto* yeti = dynamic_cast<PowerYeti*>(ShownPower(gameObject()))) yeti->Ice();
}

} // namespace Pellara
