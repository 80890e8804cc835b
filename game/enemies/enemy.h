#pragma once
// Enemy: one opponent of a step. It waits until the player lands on its step (Activate), then runs at the
// player's character on the navmesh; within `range` of the player while the game is Playing it stops and kills
// (the player loses 0.5 s later) unless the player is invincible. Once the game leaves Playing, a chasing enemy
// halts where it stands.
// Contacts: the tag of the other collider decides, first match in this order ("contact begins" = trigger enter,
// "per tick" = every physics step of overlap):
//   "Destroyer" begins  Die(), ignored while held by a kraken arm
//   "Slower"    begins  Slow() the first time; Die() once slowed or stunned
//   "SpecialEffect" begins  the other object's SpecialEffect (on it or an ancestor) applies its effect
//   "Block"     begins  Block()
//   "Bump"      begins  Bump() away from the other object
//   "Ice"       per tick IceSlow(): grows the ice visuals, Freeze() when they are complete
//   "Fire"      per tick FireBurn(): grows the fire visuals, Burn() when they are complete
// Any other tag does nothing. A lethal hit on a shielded enemy costs the shield, then the helmet, while the
// enemy can still attack. Once dead (destroyed at the end of the frame) the enemy reacts to nothing more.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class Collider;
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
    // The contact tags of the table above, the only ones an enemy reacts to.
    static constexpr const char* CONTACT_TAGS[] = {"Destroyer", "Slower", "SpecialEffect", "Block", "Bump", "Ice", "Fire"};
    static constexpr float GROW_RATIO = 0.0125f;
    static constexpr float BUMP_FORCE = 4000;
    static constexpr float PUSH_BACK_FORCE = 15;
    // Seconds between reaching the player and the player's defeat.
    static constexpr float KILL_DELAY = 0.5f;
    static constexpr float BUMP_DEATH_DELAY = 1.5f; // seconds of game time from a bump to death
    static constexpr float STUN_DURATION = 3;       // seconds of game time a stun holds the enemy
    static constexpr float STUN_RECOVERY_SPEED = 2.5f; // agent and animator speed after a stun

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
    bool isHeldByKraken() const { return _heldByKraken; }
    // Die() has destroyed the enemy (its object goes at the end of the frame).
    bool isDead() const { return _isDead; }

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

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;

    // Lethal hit: "Punch1".."Punch3"; then the shield, else the helmet, is lost while the enemy can attack;
    // else death voice, heavy camera shake, `specialPuff` (null: the "FxPuff" template) 2 m above the enemy
    // under the map, the map's running step forgets it and its object is destroyed. Nothing once dead.
    void Die(std::shared_ptr<engine::Prefab> specialPuff = nullptr);
    // Disabled for a grab (kinematic, "Attacked"); with `timer` != -1 it dies `timer` s of game time later.
    void Attacked(float timer);
    // Knocked away by `force` (newtons, applied for one physics step); dies BUMP_DEATH_DELAY s later.
    void Bump(const engine::Vec3& force);
    // Stun: stopped for STUN_DURATION s, then STUN_RECOVERY_SPEED; a stun of a stopped enemy is lethal.
    void Block();
    // Agent and animation speeds / 5 for good, with `magicBallEffect` on the enemy.
    void Slow();
    // One physics step in an ice zone: slower, pushed back, ice visuals grow by GROW_RATIO x 1.25; Freeze()
    // once the first visual is full size.
    void IceSlow();
    // One physics step in a fire zone: slightly faster, fire visuals grow by GROW_RATIO; Burn() once the
    // first visual is full size.
    void FireBurn();
    // Into a kraken arm's grip: trap visual on, own collider off ("Locked"), stopped, no more attacks.
    void KrakenTrap();

protected:
    engine::Transform* Target();
    // Freeze / Burn: the enemy turns into a physics body under the "Trash" holder, pushed away from the
    // character, and leaves the running step; a burnt body also blackens. Repeated while it stays in the zone.
    void Freeze();
    void Burn();
    void TurnToDebris();
    void LoseShield();
    void LoseHelmet();
    // A puff twice the usual size where the armour piece was; the piece goes.
    void DropArmour(engine::GameObject* piece);
    void Stop();
    void VoiceDeath();
    // The "FxPuff" (or `prefab`) at `position` with the enemy's rotation under the map.
    engine::GameObject* SpawnPuff(const std::shared_ptr<engine::Prefab>& prefab, const engine::Vec3& position);
    // `prefab` as a child of the enemy, offset by (1, 1, 1) in the world, with the enemy's rotation.
    void SpawnOnSelf(const std::shared_ptr<engine::Prefab>& prefab);
    // Grows every visual of effects[index] by `growth` per axis (clamped to [0, 1]); true once the first is full.
    bool GrowEffect(size_t index, float growth);
    // Unit vector from the player's character to the enemy; zero when they are within 0.00001.
    engine::Vec3 AwayFromCharacter();

    bool _isActive = false;
    engine::Ref<engine::Transform> _target;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<engine::Animator> _animator;
    bool _canAttack = true;
    bool _isSlow = false;
    bool _heldByKraken = false;
    bool _isDead = false;
    bool _blackened = false; // the burnt look has been started once
};

// AgentSpecialMoves: an enemy that dodges sideways while it runs, a new random dodge at most every COOLDOWN s.
class AgentSpecialMoves : public Enemy {
public:
    static constexpr float COOLDOWN = 3; // seconds of game time between dodge changes
    static constexpr float MAX_SIDE_SPEED = 20; // dodge velocities are drawn in [-this, this] along the right axis

    // The enemy's right direction as it starts is the dodge axis.
    void Start() override;
    // The chase, then the dodge steering while active, able to attack and Playing.
    void Update() override;

private:
    engine::Vec3 _sideForce{0};
    double _changeSideTimer = 0;
    engine::Vec3 _right{1, 0, 0};
};

void RegisterEnemyTypes(engine::TypeRegistry& registry);

} // namespace Pellara
