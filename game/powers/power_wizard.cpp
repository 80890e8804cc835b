/*
 * Swaps the arm's meshes out while the hand is shown and throws a slash for each clip event.
 */
#include "game/powers/power_wizard.h"

#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace Pellara {

void PowerWizard::OnEnable() {
    Power::OnEnable();
    ShowArm(false);
}

void PowerWizard::OnDisable() {
    ShowArm(true);
    Power::OnDisable();
}

void PowerWizard::ShowArm(bool shown) {
    // Only the first two renderers are toggled; further entries keep their state.
    for (size_t i = 0; i < arm.size() && i < 2; ++i)
        if (arm[i]) arm[i]->SetEnabled(shown);
}

void PowerWizard::Action(bool mode) {
    Power::Action(mode);
    PlayAttack(12, true);
}

void PowerWizard::AnimSlash(float angle) {
    PlayEffectRandomPitch("Woosh");
    if (!fireballPos) return;
    // An angle of 30 becomes -30 when the world x scale is negative.
    const float a = transform()->lossyScale().x < 0 ? -angle : angle;
    Spawn(fireball, fireballPos->position(), engine::EulerToQuat(engine::Vec3(a, 90, 0)), Trash());
}

} // namespace Pellara
