/*
 * Describes the power components to the type registry, binding strings to members so that hand
 * templates can fill fields and clip events can call methods by name. The shared base types go in
 * first, then the concrete powers, which link to the Power entry through the pointer passed along.
 * The strings are the contract with that data: a C++ member can be renamed freely as long as its
 * string stays. Runtime state, such as timers and caught enemies, is left out.
 */
#include "game/powers/powers_registration.h"

#include "engine/anim/animator.h"
#include "engine/assets/prefab.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "game/powers/power.h"
#include "game/level/material_stream.h"
#include "game/powers/power_crab.h"
#include "game/powers/power_demon.h"
#include "game/powers/power_ghost.h"
#include "game/powers/power_gold.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_robot.h"
#include "game/powers/power_satan.h"
#include "game/powers/power_werewolf.h"
#include "game/powers/power_witch.h"
#include "game/powers/power_wizard.h"
#include "game/powers/power_yeti.h"
#include "game/powers/power_zombie.h"
#include "game/powers/rest_scale.h"

namespace Pellara {

namespace {
// The power base, the relay of the arm's clip events to the powers, and the rest-scale helper.
void RegisterPowerBase(engine::TypeRegistry& registry) {
    // PLBehaviour is looked up here rather than registered, so its own registration has to run
    // earlier.
    registry.Register<Power>("Power")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("timeAction", &Power::_timeAction)
        .Method("Reset", &Power::Reset)
        .Method("ChangeSkin", &Power::ChangeSkin);
    // The fields point the relay at particular powers, and the methods are the entry points for
    // clip events. The robot has two events because its attack is either a shot or a punch.
    registry.Register<AnimationEvent>("AnimationEvent")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("zombie", &AnimationEvent::zombie)
        .Field("gold", &AnimationEvent::gold)
        .Field("robot", &AnimationEvent::robot)
        .Field("satan", &AnimationEvent::satan)
        .Field("wizard", &AnimationEvent::wizard)
        .Method("AnimEventZombie", &AnimationEvent::AnimEventZombie)
        .Method("AnimEventGold", &AnimationEvent::AnimEventGold)
        .Method("AnimEventRobot", &AnimationEvent::AnimEventRobot)
        .Method("AnimEventRobotPunch", &AnimationEvent::AnimEventRobotPunch)
        .Method("AnimEventSatanFire", &AnimationEvent::AnimEventSatanFire)
        .Method("AnimEventWizardSlash", &AnimationEvent::AnimEventWizardSlash)
        .Method("Scratch", &AnimationEvent::Scratch)
        .Method("Ice", &AnimationEvent::Ice);
    // Exposes no fields: the scale to restore is read from the transform in Awake, so there is
    // nothing to set in a template.
    registry.Register<RestScale>("RestScale").Base(registry.Find(typeid(PLBehaviour)));
}

// The twelve powers, one per hand.
void RegisterEachPower(engine::TypeRegistry& registry, const engine::TypeInfo* power) {
    // Only the wiring is exposed; whether an enemy is held is decided during play.
    registry.Register<PowerKraken>("PowerKraken")
        .Base(power)
        .Field("catchPos", &PowerKraken::catchPos)
        .Field("skinElements", &PowerKraken::skinElements)
        .Method("KillPrisoner", &PowerKraken::KillPrisoner)
        .Method("Scratch", &PowerKraken::Scratch);
    registry.Register<PowerCancer>("PowerCancer")
        .Base(power)
        .Field("scalerArm", &PowerCancer::scalerArm)
        .Field("hands", &PowerCancer::hands)
        .Field("skins", &PowerCancer::skins)
        .Method("ComeBack", &PowerCancer::ComeBack);
    // The lunge distance is published as "dashValue", without the member's leading underscore, so
    // data must use that spelling. The duration is a compile-time constant and can't be set from a
    // template.
    registry.Register<PowerWerewolf>("PowerWerewolf")
        .Base(power)
        .Field("skins", &PowerWerewolf::skins)
        .Field("skinElements", &PowerWerewolf::skinElements)
        .Field("dashValue", &PowerWerewolf::_dashValue)
        .Method("Scratch", &PowerWerewolf::Scratch);
    // Adds no fields or methods of its own to the base entry.
    registry.Register<PowerGhost>("PowerGhost").Base(power);
    registry.Register<PowerYeti>("PowerYeti").Base(power).Method("Ice", &PowerYeti::Ice);
    registry.Register<PowerDemon>("PowerDemon")
        .Base(power)
        .Field("fireball", &PowerDemon::fireball)
        .Field("fireballPos", &PowerDemon::fireballPos)
        .Field("skin", &PowerDemon::skin)
        .Field("hand", &PowerDemon::hand)
        .Field("materialStream", &PowerDemon::materialStream)
        .Method("InvokeFire", &PowerDemon::InvokeFire);
    // InvokeFire is callable by name as well as from Action; each call conjures another ball and
    // replaces the remembered one.
    registry.Register<PowerWitch>("PowerWitch")
        .Base(power)
        .Field("magicBall", &PowerWitch::magicBall)
        .Field("magicBallPos", &PowerWitch::magicBallPos)
        .Field("skinElements", &PowerWitch::skinElements)
        .Method("InvokeFire", &PowerWitch::InvokeFire);
    // The order of "arm" matters, as only its first two renderers are hidden and shown again.
    registry.Register<PowerWizard>("PowerWizard")
        .Base(power)
        .Field("arm", &PowerWizard::arm)
        .Field("fireball", &PowerWizard::fireball)
        .Field("fireballPos", &PowerWizard::fireballPos)
        .Method("AnimSlash", &PowerWizard::AnimSlash);
    registry.Register<PowerGold>("PowerGold")
        .Base(power)
        .Field("fireball", &PowerGold::fireball)
        .Field("fireballPos", &PowerGold::fireballPos)
        .Field("skin", &PowerGold::skin)
        .Field("hand", &PowerGold::hand)
        .Method("AnimSnap", &PowerGold::AnimSnap);
    // "renderer" and "material" feed the look that Start builds. With no renderer set, Start
    // returns early and the signal never changes, but punches and shots still work.
    registry.Register<PowerRobot>("PowerRobot")
        .Base(power)
        .Field("fireball", &PowerRobot::fireball)
        .Field("punchEffect", &PowerRobot::punchEffect)
        .Field("fireballPos", &PowerRobot::fireballPos)
        .Field("renderer", &PowerRobot::renderer)
        .Field("material", &PowerRobot::material)
        .Method("AnimShoot", &PowerRobot::AnimShoot)
        .Method("AnimPunchEffect", &PowerRobot::AnimPunchEffect);
    // Invincibility time and pillar placement are constants of the class, so the streams are the
    // only thing a template sets here.
    registry.Register<PowerSatan>("PowerSatan")
        .Base(power)
        .Field("materialStreams", &PowerSatan::materialStreams)
        .Method("AnimSatan", &PowerSatan::AnimSatan);
    // "scale" is an integer used as the x factor of the thrown hand, so a mirrored arm's template
    // carries -1. Without "handSpot" the event plays its sound and throws nothing.
    registry.Register<PowerZombie>("PowerZombie")
        .Base(power)
        .Field("scale", &PowerZombie::scale)
        .Field("handSpot", &PowerZombie::handSpot)
        .Field("tipHand", &PowerZombie::tipHand)
        .Field("baseHand", &PowerZombie::baseHand)
        .Method("AnimZombieHand", &PowerZombie::AnimZombieHand);
}
} // namespace

void RegisterPowerTypes(engine::TypeRegistry& registry) {
    // Has to come first: the lookup on the next statement can find Power only after this call has
    // registered it.
    RegisterPowerBase(registry);
    RegisterEachPower(registry, registry.Find(typeid(Power)));
}

} // namespace Pellara
