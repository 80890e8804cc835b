/*
 * Splits the attack in two: Action only starts the cooldown and animation, and AnimSnap, called
 * later through the clip's event relay, creates the bursts.
 */
#include "game/powers/power_gold.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace Pellara {

void PowerGold::Action(bool mode) {
    Power::Action(mode);
    PlayAttack(7, true);
}

void PowerGold::AnimSnap() {
    PlayEffectRandomPitch("SnapTheFinger");
    if (!fireballPos) return;
    const engine::Vec3 at = fireballPos->position();
    const engine::Quat rotation = fireballPos->rotation();
    Spawn(fireball, at, rotation, Trash());
    engine::Random& random = world().random();
    // Starts at 1 because the exact burst above is the first of BURSTS, leaving two scattered
    // ones.
    for (int i = 1; i < BURSTS; ++i) {
        // Drawn one statement each: x, then y, then z.
        const float rx = random.Range(-RANGE, RANGE);
        const float ry = random.Range(-RANGE, RANGE);
        const float rz = random.Range(-RANGE, RANGE);
        Spawn(fireball, at + engine::Vec3(rx, ry, rz), rotation, Trash());
    }
}

void PowerGold::SetSkin(int index) {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= skin.size()) return;
    if (hand) hand->SetMaterials(skin[static_cast<size_t>(index)].materials);
}

} // namespace Pellara
