/*
 * Swaps the hand an arm shows and passes attacks to that hand's power. SetHand and Choice only
 * store the index and start an animation; the delayed Mutation makes the swap, finds the power and
 * gives it the animator. Until then Attack still fires the earlier power.
 */
#include "game/player/arm.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace Pellara {

void Arm::SetHand(int ID) {
    if (animator) animator->SetTrigger("Reload");
    _id = ID;
    Invoke("Mutation", 0.25f);
}

void Arm::Choice(int ID) {
    if (animator) animator->SetTrigger("Choice");
    _id = ID;
    Invoke("Mutation", 1);
}

void Arm::Mutation() {
    if (_id < 0 || static_cast<size_t>(_id) >= hands.size() || !hands[static_cast<size_t>(_id)]) {
        world().log().Error("Arm " + gameObject()->name() + ": no hand " + std::to_string(_id) + " (" +
                            std::to_string(hands.size()) + " hands)");
        return;
    }
    // The bare hand is hidden before the chosen one is shown, so that choosing index 0 leaves it
    // visible.
    if (!hands.empty() && hands[0]) hands[0]->SetActive(false);
    engine::GameObject* hand = hands[static_cast<size_t>(_id)].Get();
    hand->SetActive(true);
    // ArmPower is not itself an engine component, so the search goes by cast. The component
    // reference is what gets stored, and power() casts it back on each use.
    _power = hand->FindComponent([](engine::Component* c) { return dynamic_cast<ArmPower*>(c) != nullptr; });
    if (ArmPower* p = power()) p->Init(animator.Get());
}

void Arm::Reset() {
    for (const engine::Ref<engine::GameObject>& hand : hands)
        if (hand) hand->SetActive(false);
    if (!hands.empty() && hands[0]) hands[0]->SetActive(true);
    _power = nullptr;
    if (animator) animator->SetTrigger("Idle");
}

void Arm::Attack(bool mode) {
    if (ArmPower* p = power()) p->Action(mode);
}

ArmPower* Arm::power() const { return dynamic_cast<ArmPower*>(_power.Get()); }

} // namespace Pellara
