#pragma once
// PowerYeti: the ice wind. The arm's wind clip grows the hand's "Ice" zone in front of the arm; enemies inside
// it slow down, grow ice and freeze (their own per-tick reaction).
#include "game/powers/power.h"

namespace Pellara {

class PowerYeti : public Power {
public:
    static constexpr float WIND_DELAY = 1.5f; // seconds of game time from "ChargeIce" to "IceWind"

    // "ChargeIce" now, "IceWind" 1.5 s later; "MutationIndex" 10, "InstantReset" true.
    void Action(bool mode) override;
    // Clip event of the wind: light camera shake.
    void Ice();
};

} // namespace Pellara
