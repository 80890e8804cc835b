#pragma once
// Enemy: one opponent of a step. It waits until the player lands on its step (Activate), then runs at the
// player's character on the navmesh; within `range` of the player while the game is Playing it stops and kills
// (the player loses 0.5 s later) unless the player is invincible. Reactions to contact tags come with the
// powers; the data model below already carries what they use.
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class GameObject;
class LoadContext;
class NavMeshAgent;
class Prefab;
class Rigidbody;
class Transform;
} // namespace engine

namespace Pellara {

enum class RunAnimation { NormalRun = 0, SpearRun = 1 };
enum class ElementEffectType { Fire = 0, Ice = 1 };

// The visuals of one element effect; they grow from zero while the enemy stays in the effect's zone.
struct EffectList {
    ElementEffectType type = ElementEffectType::Fire; // a label only: entry 0 is fire, entry 1 ice
    std::vector<engine::Ref<engine::Transform>> element;
};
// Reads {"type": 0, "element": [{"ref": "Body/Fire0"}, ...]}.
void ReadValue(const nlohmann::json& j, EffectList& out, engine::LoadContext& ctx);

class Enemy : public PLBehaviour {
public:
    static constexpr float GROW_RATIO = 0.0125f;
    static constexpr float BUMP_FORCE = 4000;
    static constexpr float PUSH_BACK_FORCE = 15;
    // Seconds between reaching the player and the player's defeat.
    static constexpr float KILL_DELAY = 0.5f;

    RunAnimation runAnim = RunAnimation::NormalRun;
    float range = 6;                                 // the enemy kills when the player is closer than this
    engine::Ref<engine::GameObject> krakenTrap;      // shown while held by a kraken arm
    engine::Ref<engine::GameObject> shield;          // optional armour, lost first
    engine::Ref<engine::GameObject> helmet;          // optional armour, lost second
    std::shared_ptr<engine::Prefab> magicBallEffect; // spawned when slowed
    std::shared_ptr<engine::Prefab> stunEffect;      // spawned when stunned
    engine::Ref<engine::Transform> neckSpot;         // where a zombie hand grabs
    std::vector<EffectList> effects;                 // 0: fire visuals, 1: ice visuals
    bool isMan = true;                               // male or female death voices
    engine::Ref<engine::Rigidbody> _rigidbody;       // set in data; the object's own when left empty

    bool isActive() const { return _isActive; }
    void SetIsActive(bool active) { _isActive = active; }
    bool canAttack() const { return _canAttack; }
    bool isSlow() const { return _isSlow; }
    engine::NavMeshAgent* agent() const { return _agent.Get(); }
    engine::Animator* animator() const { return _animator.Get(); }

    // Wiring; takes the agent, the character as target and the first animator below; hides the effect visuals.
    void Awake() override;
    // Animator float "RunAnim" = runAnim.
    void OnEnable() override;
    // Chase: while active, able to attack and Playing, head for the character and kill within range.
    void Update() override;

    // The player landed on this enemy's step: run ("Walk"), animation speed from the agent's speed.
    void Activate();
    // Stops the agent; in Playing with a vulnerable player: "Kill" and Kill() 0.5 s later, else "Idle".
    void StartKill();
    // The player loses.
    void Kill();

protected:
    engine::Transform* Target();

    bool _isActive = false;
    engine::Ref<engine::Transform> _target;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<engine::Animator> _animator;
    bool _canAttack = true;
    bool _isSlow = false;
};

void RegisterEnemyTypes(engine::TypeRegistry& registry);

} // namespace Pellara
