#pragma once
// PowerGhost: the black hole. The arm's clip opens it; the hole's volume carries the tag of the lifting effect.
#include "game/powers/power.h"

namespace Pellara {

class PowerGhost : public Power {
public:
    // "BlackHole" (pitch in [0.9, 1.1]); "MutationIndex" 5, "InstantReset" true.
    void Action(bool mode) override;
};

} // namespace Pellara
