#pragma once
// PowerWerewolf: the lunge. A press completes whatever tween still moves the character (a previous lunge, a
// stage jump's turn) and moves the whole character `_dashValue` units along its facing and back (0.4 s each
// way, OutQuint). The harm is done by the hand's "Destroyer" volumes, carried along by the lunge.
#include <vector>

#include "game/powers/power.h"

namespace Pellara {

class PowerWerewolf : public Power {
public:
    static constexpr float DASH_DURATION = 0.4f; // seconds of game time each way

    std::vector<Skin> skins;               // indexed by skin index; materials[i] for skin element i
    std::vector<SkinElement> skinElements;
    float _dashValue = 10;                 // lunge distance, units

    // Lunge; "MutationIndex" 4, "InstantReset" true.
    void Action(bool mode) override;
    // Each renderer of skin element i gets skins[index].materials[i] in its listed slot.
    void SetSkin(int index) override;
    // Clip event of the strike: heavy camera shake.
    void Scratch();
};

} // namespace Pellara
