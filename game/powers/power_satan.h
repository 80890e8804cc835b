#pragma once
// PowerSatan: the fire pillar. A press makes the player invincible for PROTECTION_TIME seconds (each press its
// own timer: the first to end clears the flag); the clip's event raises the "FirePillar" template 15 units ahead
// of the player, where its "Fire" zone burns the enemies running through it, for PILLAR_LIFE seconds.
// A hand hidden while its timer runs clears the flag it set, so no protection outlives the run.
#include <vector>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace Pellara {

class MaterialStream;

class PowerSatan : public Power {
public:
    static constexpr float PROTECTION_TIME = 2.6f; // seconds of game time from the press
    static constexpr float PILLAR_DISTANCE = 15;   // units ahead of the player
    static constexpr float PILLAR_HEIGHT = 1.5f;   // units above the player's position
    static constexpr float PILLAR_LIFE = 2.5f;     // seconds of game time

    std::vector<engine::Ref<MaterialStream>> materialStreams; // at least two; they flow with the alternative skin

    void OnDisable() override;
    // Invincible for PROTECTION_TIME s; "MutationIndex" 11, "InstantReset" true.
    void Action(bool mode) override;
    // "VolcanoExplosion"; the pillar ahead of the player under the "Trash" holder; light camera shake.
    void AnimSatan();
    void SetSkin(int index) override;

private:
    int _protections = 0; // this power's protection timers still running
};

} // namespace Pellara
