/*
 * Starts the throw on the press; the clip event later spawns the hand, mirrors it and launches it.
 */
#include "game/powers/power_zombie.h"

#include "engine/core/transform.h"
#include "game/core/resources_manager.h"
#include "game/enemies/zombie_hand.h"

namespace Pellara {

void PowerZombie::Action(bool mode) {
    Power::Action(mode);
    PlayAttack(6, true);
}

void PowerZombie::AnimZombieHand() {
    PlayEffectRandomPitch("HandRelease");
    if (!handSpot) return;
    engine::GameObject* thrown = Spawn(RESOURCESMANAGER ? RESOURCESMANAGER->GetTemplate("ZombieHand") : nullptr,
                                       handSpot->position(), handSpot->rotation(), Trash());
    if (!thrown) return;
    thrown->transform()->SetLocalScale(engine::Vec3(static_cast<float>(scale), 1, 1));
    // Stays zero if either end is unset or the two nearly coincide, because normalizing a
    // zero-length vector would divide by zero. A tip 3 along x and 4 along z from the base gives
    // (0.6, 0, 0.8).
    engine::Vec3 direction(0);
    if (tipHand && baseHand) {
        const engine::Vec3 d = tipHand->position() - baseHand->position();
        if (glm::length(d) > 0.00001f) direction = glm::normalize(d);
    }
    if (auto* hand = thrown->GetComponent<ZombieHand>()) hand->Launch(direction);
}

} // namespace Pellara
