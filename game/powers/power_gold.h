#pragma once
// PowerGold: the golden snap. The snap event of the attack clip throws three bursts of `fireball`: one exactly
// at `fireballPos`, two within a cube of half-size RANGE around it, all with its rotation.
#include <vector>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class Prefab;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class PowerGold : public Power {
public:
    static constexpr float RANGE = 1; // half-size of the cube the second and third bursts are drawn in, units
    static constexpr int BURSTS = 3;

    std::shared_ptr<engine::Prefab> fireball; // the burst
    engine::Ref<engine::Transform> fireballPos;
    std::vector<Skin> skin;                   // indexed by skin index: the hand's whole material set
    engine::Ref<engine::Renderer> hand;

    // "MutationIndex" 7, "InstantReset" true.
    void Action(bool mode) override;
    // "SnapTheFinger"; the three bursts under the "Trash" holder.
    void AnimSnap();
    void SetSkin(int index) override;
};

} // namespace Pellara
