/*
 * Plays a sound and an attack animation beside the shared cooldown.
 */
#include "game/powers/power_ghost.h"

namespace Pellara {

void PowerGhost::Action(bool mode) {
    Power::Action(mode);
    PlayEffectRandomPitch("BlackHole", 0.9f, 1.1f);
    PlayAttack(5, true);
}

} // namespace Pellara
