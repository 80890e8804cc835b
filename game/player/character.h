#pragma once
// Character: the body that carries the two arms. In the lab it slides along the row of capsules, steps forward
// when a capsule is chosen while the other arm swings out of the way, and gives the arms their hands: the
// right arm first, then the left. Moves are tweens of the world position on the world's TweenSystem (default
// ease); the delayed ActionChoiceEnd is a call by name (game time), never cancelled by a later choice.
#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
}

namespace Pellara {

class Arm;

class Character : public PLBehaviour {
public:
    // Capsules stand this far apart along x.
    static constexpr float CAPSULE_SPACING = 12;

    engine::Ref<Arm> armR;
    engine::Ref<Arm> armL;
    // The body animator: trigger "Idle", bool "Walk" (and trigger "Lose", set by the player).
    engine::Ref<engine::Animator> animator;

    // The arm has received its hand for this run.
    bool armRReady() const { return _armRReady; }
    bool armLReady() const { return _armLReady; }
    void SetArmRReady(bool ready) { _armRReady = ready; }
    void SetArmLReady(bool ready) { _armLReady = ready; }

    // To (x ± 12, 0, 0) in 0.25 s, x the current world x.
    void ChoiceMoveRight();
    void ChoiceMoveLeft();
    // Capsule `ID` for the right arm: the body steps to (x, 0, z + 5), the left arm to the world point
    // (−1, 0, z − 5) in 0.5 s, the right arm plays its choice; ActionChoiceEnd 2 s later.
    void ActionChoiceArmR(int ID);
    // The mirror image for the left arm (the right arm goes to (1, 0, z − 5)).
    void ActionChoiceArmL(int ID);
    // Only while the game is in the lab: the body back to (x, 0, 0) and both arms to their local origin, 0.25 s.
    void ActionChoiceEnd();
    // Both hands at once (a quick reload): right arm `index1`, left arm `index2`; both flags set.
    void SetArms(int index1, int index2);
    // Back to the lab's start pose: world origin, zero rotation, flags cleared, bare hands, body idle.
    void Reset();

private:
    bool _armRReady = false;
    bool _armLReady = false;
};

} // namespace Pellara
