#pragma once
// Arm: one of the character's two arms and its row of interchangeable hands. Hand 0 is the bare hand; hand n
// (n >= 1) is the hand of capsule ID n and carries the power that the arm fires. Showing a hand hands the
// arm's animator to that power.
//
// The arm animator offers the triggers "Choice", "Reload", "Idle" and "Attack", the float "MutationIndex" and
// the bool "InstantReset" (the last three are set by the powers). Mutation runs as a delayed call by name
// (game time); a later SetHand or Choice does not cancel an earlier one, and each Mutation shows the hand
// stored last.
#include <vector>

#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class Component;
class GameObject;
} // namespace engine

namespace Pellara {

// What an arm needs of the power on the hand it shows. The powers' base class implements it; the arm looks
// for it among the components of the hand object when the hand is shown.
class ArmPower {
public:
    virtual ~ArmPower() = default;
    // The animator of the arm that now shows this hand.
    virtual void Init(engine::Animator* animator) = 0;
    // One attack; `mode` false for the left arm and its button, true for the right.
    virtual void Action(bool mode) = 0;
    // The lab opens: the power lets go of whatever it still holds from the last run.
    virtual void Reset() = 0;
};

class Arm : public PLBehaviour {
public:
    // Index 0 the bare hand, index n the hand of capsule ID n.
    std::vector<engine::Ref<engine::GameObject>> hands;
    engine::Ref<engine::Animator> animator;

    // Trigger "Reload"; hand `ID` shows 0.25 s later.
    void SetHand(int ID);
    // Trigger "Choice"; hand `ID` shows 1 s later.
    void Choice(int ID);
    // Hides the bare hand, shows hand `_id` and initialises its power with the arm's animator. Other mutation
    // hands are left as they are. An index outside `hands` logs an error and changes nothing.
    void Mutation();
    // Only the bare hand shown, no power, trigger "Idle".
    void Reset();
    // Fires the power of the hand shown last; nothing with the bare hand.
    void Attack(bool mode);

    // The index stored by the last SetHand or Choice.
    int id() const { return _id; }
    // The power of the hand shown last, or null.
    ArmPower* power() const;

private:
    int _id = 0;
    engine::Ref<engine::Component> _power;
};

} // namespace Pellara
