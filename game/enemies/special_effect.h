#pragma once
// SpecialEffect: an effect zone. An enemy whose contact begins with a "SpecialEffect"-tagged collider of this zone
// has `_effects[indexEffect]` applied to it, anew on every contact. The one effect defined (index 0) lifts the
// enemy: it is disabled at once, rises to a world y of LIFT_HEIGHT over LIFT_DURATION seconds and then dies in a
// "GhostPuff" (a shield no longer protects it, as it can no longer attack).
#include <functional>
#include <vector>

#include "game/core/pl_behaviour.h"

namespace Pellara {

class Enemy;

class SpecialEffect : public PLBehaviour {
public:
    static constexpr float LIFT_HEIGHT = 3;     // world y the lifted enemy reaches, units
    static constexpr float LIFT_DURATION = 1.5f; // seconds of game time of the rise

    int indexEffect = 0; // which entry of the effect list this zone applies

    // Fills the effect list. The zone needs none of the shared references, so the wiring scan is skipped.
    void Awake() override;
    // Runs the zone's effect on `target`; an index outside the list logs a warning and does nothing.
    void ApplyEffect(Enemy* target);

private:
    void Lift(Enemy* target);

    std::vector<std::function<void(Enemy*)>> _effects;
};

} // namespace Pellara
