/*
 * Conjures its ball directly on the press, without waiting for a clip event, and swaps the hand's
 * materials by skin index.
 */
#include "game/powers/power_demon.h"

#include "engine/render/renderer.h"
#include "game/enemies/projectile.h"
#include "game/level/material_stream.h"

namespace Pellara {

void PowerDemon::Action(bool mode) {
    Power::Action(mode);
    PlayAttack(1, true);
    InvokeFire();
}

void PowerDemon::InvokeFire() {
    PlayEffectRandomPitch("Fireball");
    _actualProjectile = Conjure(fireball, fireballPos.Get());
}

void PowerDemon::SetSkin(int index) {
    if (index < 0 || static_cast<size_t>(index) >= skin.size()) return;
    if (hand) hand->SetMaterials(skin[static_cast<size_t>(index)].materials);
    // Runs after SetMaterials so that the stream picks up the new material.
    if (materialStream) materialStream->Init();
}

} // namespace Pellara
