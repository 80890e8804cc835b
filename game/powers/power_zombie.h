#pragma once
// PowerZombie: the thrown hand. The clip's event throws the "ZombieHand" template from `handSpot`, its x scale
// `scale` (-1 on the mirrored arm), along the arm from `baseHand` to `tipHand`; the hand then crawls to a random
// enemy of the running step and strangles it.
#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class Transform;
}

namespace Pellara {

class PowerZombie : public Power {
public:
    int scale = 1; // x scale of the thrown hand; -1 mirrors it
    engine::Ref<engine::Transform> handSpot;
    engine::Ref<engine::Transform> tipHand;
    engine::Ref<engine::Transform> baseHand;

    // "MutationIndex" 6, "InstantReset" true.
    void Action(bool mode) override;
    // "HandRelease"; the hand under the "Trash" holder, launched.
    void AnimZombieHand();
};

} // namespace Pellara
