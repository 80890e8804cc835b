#pragma once
// Step: one stage of a map. Its direct children are its start point and its enemies; once only the start
// point is left (and the map is playing this step) the step is cleared and the map moves on. PlayStep is the
// jump of the player into this step; the enemies wake when the character has landed and turned.
#include <vector>

#include "game/core/pl_behaviour.h"

namespace engine {
class Transform;
}

namespace Pellara {

class Enemy;

class Step : public PLBehaviour {
public:
    // The player lands at its position; the character turns to the rotation of its local Euler angles.
    engine::Ref<engine::Transform> startPos;
    float jumpDuration = 2; // seconds of game time
    float jumpPower = 4;    // height of the jump arc, units
    // The step's enemies still in play, in discovery order.
    std::vector<engine::Ref<Enemy>> enemies;

    // Wiring, then every active Enemy of this step's subtree (depth first) into `enemies`.
    void Awake() override;
    // Clear check: one direct child left while the map plays this step.
    void Update() override;

    // Activate() on every listed enemy not active yet, in list order.
    virtual void ActivateEnemies();
    bool IsDone() const { return _stepEnd; }
    // The jump into this step: sound, steering off for the jump, arc to the start point, turn of the character;
    // on landing the enemies wake and the coin indicators run.
    void PlayStep();

private:
    void Landed();
    bool _stepEnd = false;
};

} // namespace Pellara
