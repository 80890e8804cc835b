/*
 * Starts the attack and conjures the ball in the same press, keeping a reference to the latest
 * ball only.
 */
#include "game/powers/power_witch.h"

#include "engine/core/game_object.h"
#include "game/enemies/projectile.h"

namespace Pellara {

void PowerWitch::Action(bool mode) {
    Power::Action(mode);
    PlayEffectRandomPitch("MagicWitch");
    PlayAttack(2, true);
    InvokeFire();
}

void PowerWitch::InvokeFire() { _actualProjectile = Conjure(magicBall, magicBallPos.Get()); }

void PowerWitch::SetSkin(int index) {
    // Index 1 shows the elements; any other index hides them.
    for (const engine::Ref<engine::GameObject>& element : skinElements)
        if (element) element->SetActive(index == 1);
}

} // namespace Pellara
