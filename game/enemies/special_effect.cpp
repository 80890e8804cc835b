/*
 * Applies one effect, chosen by index from a list of callables, to an enemy handed in by its own
 * contact handling. Awake() has to fill the list before ApplyEffect() can find anything in it.
 */
#include "game/enemies/special_effect.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/core/resources_manager.h"
#include "game/enemies/enemy.h"

namespace Pellara {

void SpecialEffect::Awake() {
    _effects.clear();
    _effects.emplace_back([this](Enemy* target) { Lift(target); });
}

void SpecialEffect::ApplyEffect(Enemy* target) {
    if (!target) return;
    // With one entry, index 0 passes while -1 and 1 both end in the warning.
    if (indexEffect < 0 || static_cast<size_t>(indexEffect) >= _effects.size()) {
        world().log().Warning("[SpecialEffect] " + gameObject()->name() + ": no effect at index " +
                              std::to_string(indexEffect));
        return;
    }
    _effects[static_cast<size_t>(indexEffect)](target);
}

void SpecialEffect::Lift(Enemy* target) {
    // The timer -1 schedules no death in Attacked(), leaving it to the end of the rise.
    // LIFT_HEIGHT is absolute: an enemy at y 1 climbs 2 units, not 3.
    target->Attacked(-1);
    engine::Ref<Enemy> lifted = target;
    auto die = [lifted] {
        if (!lifted) return;
        lifted->Die(RESOURCESMANAGER ? RESOURCESMANAGER->GetTemplate("GhostPuff") : nullptr);
    };
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!tweens) {
        die();
        return;
    }
    // The tween belongs to the enemy's transform: an enemy destroyed meanwhile ends it without a death.
    tweens->MoveY(target->transform(), LIFT_HEIGHT, LIFT_DURATION).OnComplete(die);
}

} // namespace Pellara
