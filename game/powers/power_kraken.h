#pragma once
// PowerKraken: the tentacle. Its trigger volume (the first collider of the power's own object) takes part in the
// physics only during a strike, STRIKE_DURATION s from the press, while the arm's strike clip stretches the
// tentacle out; outside strikes it touches nothing. The first enemy it touches while empty is caught and
// carried at `catchPos`; while it holds one, the object is tagged "Destroyer", so every other enemy it touches
// dies. The next strike kills the prisoner 0.7 s later.
//   empty (tag "Untagged") -> holding (tag "Destroyer") -> empty after KillPrisoner or Reset
#include <vector>

#include "game/powers/power.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
} // namespace engine

namespace Pellara {

class Enemy;

class PowerKraken : public Power {
public:
    // Seconds of game time from a strike to "Launch" and to the prisoner's death.
    static constexpr float LAUNCH_DELAY = 0.7f;
    // Seconds of game time the trigger volume is live after a press (the strike clip's length).
    static constexpr float STRIKE_DURATION = 0.3f;

    engine::Ref<engine::Transform> catchPos;                 // where the prisoner is held
    std::vector<engine::Ref<engine::GameObject>> skinElements; // shown only with the alternative skin

    bool isHolding() const { return _cought; }
    Enemy* prisoner() const { return _prisoner.Get(); }

    // Strike: "Launch" 0.7 s later; a held prisoner dies then. "MutationIndex" 0, "InstantReset" false.
    void Action(bool mode) override;
    // The lab opens: the prisoner's object is destroyed, the tentacle is empty again.
    void Reset() override;
    void SetSkin(int index) override;

    // The volume is off until the next strike (also when the hand is hidden mid-strike).
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Carries the prisoner: after the navigation agents have moved, so its agent never pulls it back.
    void LateUpdate() override;

    // The prisoner dies with the default puff; the tentacle is empty again.
    void KillPrisoner();
    // Clip event of the strike: heavy camera shake.
    void Scratch();

private:
    void SetStrike(bool live);

    bool _cought = false;
    engine::Ref<Enemy> _prisoner;
};

} // namespace Pellara
