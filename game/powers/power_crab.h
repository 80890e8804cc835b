#pragma once
// PowerCancer: the crab claw. `scalerArm` is the power's own object (its trigger volume stretches with it): a
// press grows its y scale towards `_timeAction` x 3 over `_timeAction` - 0.25 s, and the first enemy it touches,
// or the end of the growth, sends it back to its start scale in 0.25 s. The claw's tag decides the harm.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/powers/power.h"

namespace engine {
class Collider;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class PowerCancer : public Power {
public:
    static constexpr int CLAW_SOUNDS = 8;
    static constexpr float CLAW_SOUND_INTERVAL = 0.33f; // seconds of game time
    static constexpr float COME_BACK_DURATION = 0.25f;  // seconds of game time

    engine::Ref<engine::Transform> scalerArm;
    std::vector<engine::Ref<engine::Renderer>> hands; // the normal skin
    std::vector<engine::Ref<engine::Renderer>> skins; // the alternative skin, same length

    const engine::Vec3& baseScale() const { return _baseScale; }

    void Start() override;
    // Stretch out; "MutationIndex" 3, "InstantReset" false (true once the claw comes back).
    void Action(bool mode) override;
    void SetSkin(int index) override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Stops the growth and shrinks `scalerArm` back to its start scale.
    void ComeBack();

private:
    engine::Routine ClawSounds();
    engine::Vec3 _baseScale{1};
};

} // namespace Pellara
