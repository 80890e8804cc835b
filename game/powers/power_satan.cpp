/*
 * Grants invincibility on the press and raises the pillar later, when the clip event reaches
 * AnimSatan. The flag lives on the shared PLAYER, while the number of running timers is kept here.
 * OnDisable uses that number to clear the flag only when a timer of this power was still pending.
 */
#include "game/powers/power_satan.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/core/resources_manager.h"
#include "game/level/material_stream.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace Pellara {

void PowerSatan::Action(bool mode) {
    Power::Action(mode);
    if (PLAYER) PLAYER->isInvincible = true;
    ++_protections;
    InvokeCallback(PROTECTION_TIME, [this] {
        --_protections;
        if (PLAYER) PLAYER->isInvincible = false;
    });
    PlayAttack(11, true);
}

void PowerSatan::OnDisable() {
    // The timers die with the hidden hand; the flag they would have cleared goes now.
    if (_protections > 0 && PLAYER) PLAYER->isInvincible = false;
    // Dropped callbacks can't decrement the count, so it is zeroed by hand for the next time the
    // hand shows.
    _protections = 0;
    Power::OnDisable();
}

void PowerSatan::AnimSatan() {
    PlayEffectRandomPitch("VolcanoExplosion");
    if (PLAYER) {
        Character* character = PLAYER->character();
        const engine::Vec3 forward = character ? character->transform()->forward() : PLAYER->transform()->forward();
        // A player at the origin facing (0, 0, 1) gets the pillar at (0, 1.5, 15).
        const engine::Vec3 at = PLAYER->transform()->position() + forward * PILLAR_DISTANCE +
                                engine::axis::Up * PILLAR_HEIGHT;
        engine::GameObject* pillar = Spawn(RESOURCESMANAGER ? RESOURCESMANAGER->GetTemplate("FirePillar") : nullptr,
                                           at, engine::EulerToQuat(engine::Vec3(-90, 0, 0)), Trash());
        if (pillar) world().Destroy(pillar, PILLAR_LIFE);
    }
    if (CAM) CAM->CamShakeLight();
}

void PowerSatan::SetSkin(int index) {
    // Index 1 is the alternative skin; any other index stops the streams.
    for (const engine::Ref<MaterialStream>& stream : materialStreams)
        if (stream) stream->SetEnabled(index == 1);
}

} // namespace Pellara
