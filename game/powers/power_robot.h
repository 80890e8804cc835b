#pragma once
// PowerRobot: punches near, shoots far. Every frame it measures the running step's enemy closest to the hand;
// the next attack is a punch ("MutationIndex" 9) when that enemy is nearer than PUNCH_RANGE, or when no punch
// has been thrown since the hand was shown, and a shot (8) otherwise (also with no enemy left: the distance
// then reads PUNCH_RANGE). The middle material of `renderer` shows which: lit for a punch, `material` for a
// shot. The clip's events throw the punch effect or the shot from `fireballPos`.
#include <array>
#include <memory>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class Material;
class Prefab;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class PowerRobot : public Power {
public:
    static constexpr float PUNCH_RANGE = 17; // units

    std::shared_ptr<engine::Prefab> fireball;    // the shot
    std::shared_ptr<engine::Prefab> punchEffect;
    engine::Ref<engine::Transform> fireballPos;
    engine::Ref<engine::Renderer> renderer;      // three material slots; the middle one is the signal
    std::shared_ptr<engine::Material> material;  // the signal's idle look (the next attack is a shot)

    bool firstPunch() const { return _firstPunch; }
    float distance() const { return _distance; }
    // The punch look is shown.
    bool showsPunch() const { return _showsPunch; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    // A punch or a shot; "InstantReset" true.
    void Action(bool mode) override;
    // The shot under the "Trash" holder; "ShootingBalls".
    void AnimShoot();
    // "FirePunch"; the punch effect under the "Trash" holder; heavy camera shake.
    void AnimPunchEffect();

private:
    bool NextIsPunch() const;
    void ShowLook(bool punch);

    bool _firstPunch = false;
    float _distance = PUNCH_RANGE;
    std::array<std::shared_ptr<engine::Material>, 3> _activeMats;
    std::array<std::shared_ptr<engine::Material>, 3> _inactiveMats;
    bool _started = false;
    bool _showsPunch = true;
};

} // namespace Pellara
