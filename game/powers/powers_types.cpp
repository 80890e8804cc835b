/*
 * Registers the power base, the clip-event relay and five concrete powers with the type registry.
 * Each entry ties a string to a member, so templates and clips can reach it by name. The base is
 * registered first and its entry then serves as the parent of the five powers.
 */
#include "game/powers/powers_types.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "game/powers/power.h"
#include "game/powers/power_crab.h"
#include "game/powers/power_ghost.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_werewolf.h"
#include "game/powers/power_yeti.h"

namespace Pellara {

void RegisterPowerTypes(engine::TypeRegistry& registry) {
    registry.Register<Power>("Power")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("timeAction", &Power::_timeAction)
        .Method("Reset", &Power::Reset)
        .Method("ChangeSkin", &Power::ChangeSkin);
    // Looked up once, after Power is registered, and reused as the base of each power below.
    const engine::TypeInfo* power = registry.Find(typeid(Power));
    // The relay derives from PLBehaviour, not Power, and exposes two clip events here: the scratch
    // and the ice.
    registry.Register<AnimationEvent>("AnimationEvent")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Method("Scratch", &AnimationEvent::Scratch)
        .Method("Ice", &AnimationEvent::Ice);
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
    // The string "dashValue" maps to the member _dashValue; data has to use the string.
    registry.Register<PowerWerewolf>("PowerWerewolf")
        .Base(power)
        .Field("skins", &PowerWerewolf::skins)
        .Field("skinElements", &PowerWerewolf::skinElements)
        .Field("dashValue", &PowerWerewolf::_dashValue)
        .Method("Scratch", &PowerWerewolf::Scratch);
    registry.Register<PowerGhost>("PowerGhost").Base(power);
    registry.Register<PowerYeti>("PowerYeti").Base(power).Method("Ice", &PowerYeti::Ice);
}

} // namespace Pellara
