#pragma once
// FxPuff: a short-lived effect. Each direct child swells by `grow` (and fades out when `fade`) over `duration`
// seconds; with `spread` > 0 each child also jumps out to a random point up to that far away, arcing `jumpPower`
// high (the coin burst). The object destroys itself at the end.
#include "game/core/pl_behaviour.h"

namespace Pellara {

class FxPuff : public PLBehaviour {
public:
    float duration = 0.5f; // seconds of game time
    float grow = 2.5f;     // end scale of each child over its start scale
    bool fade = true;      // children's material alpha to 0
    float spread = 0;      // horizontal reach of the children's jumps, units
    float jumpPower = 0;   // height of those jumps, units

    void Start() override;
};

} // namespace Pellara
