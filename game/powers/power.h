#pragma once
// Power: the behaviour of one mutated hand. An arm showing the hand hands its animator over (Init); a press of
// the arm's button runs Action, which hides that button for `_timeAction` seconds of game time and plays the
// attack through the arm animator's "MutationIndex" (float), "InstantReset" (bool) and "Attack" (trigger).
// The cooldown runs as a routine on the power's object: hiding the hand first leaves the button hidden until
// the menus show it again.
//
// AnimationEvent: the relay on the arm's animated object (set on the arm template). The arm's attack clips
// raise their events on that object; the relay hands each to its power, only while that power's hand is shown.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"
#include "game/player/arm.h"

namespace engine {
class Animator;
class GameObject;
class LoadContext;
class Material;
class Prefab;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class Projectile;

// One skin: a complete material set, or one material per skin element.
struct Skin {
    std::vector<std::shared_ptr<engine::Material>> materials;
};
// Parts of a hand whose materials change with the skin: renderer elements[j] has slot index[j] replaced.
struct SkinElement {
    std::vector<engine::Ref<engine::Renderer>> elements;
    std::vector<int> index;
};
// Read {"materials": [{"asset": ...}, ...]} and {"elements": [{"ref": ...}], "index": [0, ...]}.
void ReadValue(const nlohmann::json& j, Skin& out, engine::LoadContext& ctx);
void ReadValue(const nlohmann::json& j, SkinElement& out, engine::LoadContext& ctx);

class Power : public PLBehaviour, public ArmPower {
public:
    float _timeAction = 3; // seconds of game time the button stays hidden after an attack
    engine::Ref<engine::Animator> _animator;
    bool _isSkinActive = false;

    // Called by the lab when it opens. The base does nothing.
    void Reset() override {}
    // Shows skin `index` (0 normal, 1 alternative). The base does nothing.
    virtual void SetSkin(int index);
    // Hides this side's power button (`mode` true: right) and shows it again `_timeAction` s later.
    void Action(bool mode) override;
    // Stores the arm's animator.
    void Init(engine::Animator* animator) override;

    // Flips `_isSkinActive` and shows skin 1 when it became true, skin 0 otherwise.
    void ChangeSkin();
    // Shows this side's power button again.
    void UnlockActionButtons(bool mode);

protected:
    // Sets the arm animator's "MutationIndex" and "InstantReset", then the trigger "Attack".
    void PlayAttack(float mutationIndex, bool instantReset);
    // A copy of `prefab` at a world pose under `parent`; null (logged) without a template.
    engine::GameObject* Spawn(const std::shared_ptr<engine::Prefab>& prefab, const engine::Vec3& position,
                              const engine::Quat& rotation, engine::Transform* parent);
    // A ball of `prefab` conjured at `at` and carried by it until its Projectile throws it (demon, witch).
    Projectile* Conjure(const std::shared_ptr<engine::Prefab>& prefab, engine::Transform* at);
    // The game's "Trash" holder and the map's transform (null outside a level).
    static engine::Transform* Trash();
    static engine::Transform* MapTransform();
};

class PowerGold;
class PowerRobot;
class PowerSatan;
class PowerWizard;
class PowerZombie;

class AnimationEvent : public PLBehaviour {
public:
    engine::Ref<PowerZombie> zombie;
    engine::Ref<PowerGold> gold;
    engine::Ref<PowerRobot> robot;
    engine::Ref<PowerSatan> satan;
    engine::Ref<PowerWizard> wizard;

    void AnimEventZombie();
    void AnimEventGold();
    void AnimEventRobot();
    void AnimEventRobotPunch();
    void AnimEventSatanFire();
    // `angle`: the slash's tilt in degrees, from the clip.
    void AnimEventWizardSlash(float angle);
    // Clip events of the kraken and werewolf strikes and of the yeti wind, for the power the arm shows.
    void Scratch();
    void Ice();
};

} // namespace Pellara
