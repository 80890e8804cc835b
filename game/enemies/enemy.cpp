/*
 * Drives an enemy from its chase of the player's character to its end, and turns contacts with
 * tagged colliders into slowing, stunning, throwing, burning, freezing or death. Update steers
 * only while _isActive and _canAttack both hold; Activate raises the first, and the reactions that
 * take the enemy out of the fight lower the second. Die lets armour absorb a hit only under
 * _canAttack, so a death scheduled by such a reaction is final. Die destroys the object, while
 * freezing and burning leave a loose body behind. AgentSpecialMoves adds sideways swerves to the
 * chase.
 */
#include "game/enemies/enemy.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/enemies/projectile.h"
#include "game/enemies/special_effect.h"
#include "game/enemies/zombie_hand.h"
#include "game/level/map.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace Pellara {

void ReadValue(const nlohmann::json& j, EffectList& out, engine::LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.FieldError(j, "an effect list {\"type\": 0 or 1, \"element\": [{\"ref\": ...}, ...]}");
        return;
    }
    if (auto it = j.find("type"); it != j.end()) engine::ReadValue(*it, out.type, ctx);
    if (auto it = j.find("element"); it != j.end()) engine::ReadValue(*it, out.element, ctx);
}

void Enemy::Awake() {
    // Must come first: Target reads PLAYER, which this call fills.
    PLBehaviour::Awake();
    _agent = GetComponent<engine::NavMeshAgent>();
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    Target();
    _animator = GetComponentInChildren<engine::Animator>();
    // The element visuals exist from the start, invisible until a zone makes them grow: ice first, then fire.
    for (size_t index : {size_t{1}, size_t{0}}) {
        if (index >= effects.size()) continue;
        for (const engine::Ref<engine::Transform>& visual : effects[index].element) {
            if (!visual) continue;
            visual->SetLocalScale(engine::Vec3(0));
            visual->gameObject()->SetActive(true);
        }
    }
}

void Enemy::OnEnable() {
    if (_animator) _animator->SetFloat("RunAnim", static_cast<float>(static_cast<int>(runAnim)));
}

engine::Transform* Enemy::Target() {
    // Taken at creation; taken again when the player's character appeared later than this enemy.
    if (!_target && PLAYER && PLAYER->character()) _target = PLAYER->character()->transform();
    return _target.Get();
}

void Enemy::Update() {
    if (!_isActive || !_canAttack || !GAME) return;
    if (GAME->state() != States::Playing) {
        // The chase ends where the enemy stands: an agent left on its last destination would walk on into the
        // player and fill the lose screen with its body.
        if (_agent && (_agent->hasPath() || _agent->pathPending())) {
            _agent->ResetPath();
            _agent->SetVelocity(engine::Vec3(0));
        }
        return;
    }
    // The agent is sent to the character, while the reach below is measured to the player object's
    // own position.
    if (engine::Transform* target = Target(); target && _agent) _agent->SetDestination(target->position());
    if (PLAYER && glm::distance(transform()->position(), PLAYER->transform()->position()) < range) StartKill();
}

void Enemy::Activate() {
    _isActive = true;
    const float u = world().random().Range(-0.5f, 0.5f);
    if (!_animator) return;
    _animator->SetTrigger("Walk");
    const float agentSpeed = _agent ? _agent->speed : 0.0f;
    // Speed 3 with u = 0.2 gives 1.2; speed 0 with u = -0.5 is raised to 0.5; speed 6 with u = 0
    // gives 2, which the next line makes 3.
    float animSpeed = std::max(agentSpeed / 3.0f + u, 0.5f);
    if (agentSpeed > 4) animSpeed *= 1.5f;
    _animator->speed = animSpeed;
}

void Enemy::StartKill() {
    if (_agent) {
        _agent->speed = 0;
        _agent->SetVelocity(engine::Vec3(0));
    }
    const bool playing = GAME && GAME->state() == States::Playing;
    if (playing && PLAYER && !PLAYER->isInvincible) {
        if (_animator) _animator->SetTrigger("Kill");
        // One call per frame while in reach: the first ends the run, the later ones only replay its sounds.
        Invoke("Kill", KILL_DELAY);
    } else if (_animator) {
        _animator->SetTrigger("Idle");
    }
}

// The delayed call names this method by the string "Kill", so a rename must also change that
// string and the registered name. PLAYER is tested again because it may be gone after the delay.
void Enemy::Kill() {
    if (PLAYER) PLAYER->Lose();
}

namespace {
constexpr float kNearlyZero = 0.00001f;

// Dividing a vector of length zero would give NaN, which would then spread into velocities and
// forces. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
engine::Vec3 UnitOrZero(const engine::Vec3& v) {
    const float length = glm::length(v);
    return length < kNearlyZero ? engine::Vec3(0) : v / length;
}
} // namespace

void Enemy::OnTriggerEnter(engine::Collider* other) {
    if (_isDead || !other) return;
    const std::string& tag = other->tag();
    if (tag == "Destroyer") {
        if (!_heldByKraken) Die();
    } else if (tag == "Slower") {
        // Block sets _isSlow too, and none of these methods clears it, so a slowing contact after
        // a stun is lethal as well.
        if (_isSlow) Die();
        else Slow();
    } else if (tag == "SpecialEffect") {
        // The zone's behaviour may sit above the tagged collider's object, on the zone's root.
        if (auto* effect = other->gameObject()->GetComponentInParent<SpecialEffect>()) effect->ApplyEffect(this);
    } else if (tag == "Block") {
        Block();
    } else if (tag == "Bump") {
        Bump(UnitOrZero(transform()->position() - other->transform()->position()) * BUMP_FORCE);
    }
}

void Enemy::OnTriggerStay(engine::Collider* other) {
    if (_isDead || !other) return;
    if (other->CompareTag("Ice")) IceSlow();
    else if (other->CompareTag("Fire")) FireBurn();
}

// Shield, helmet and body are used up in that order, so an enemy wearing both survives two lethal
// hits and dies at the third. Once _canAttack is cleared the armour no longer counts and the first
// hit kills.
void Enemy::Die(std::shared_ptr<engine::Prefab> specialPuff) {
    // Several lethal contacts can reach the enemy within the step that kills it; only the first counts.
    if (_isDead) return;
    PlayEffectRandomPitch("Punch" + std::to_string(world().random().Range(1, 4)));
    if (shield && _canAttack && shield->activeInHierarchy()) {
        LoseShield();
        return;
    }
    if (helmet && _canAttack && helmet->activeInHierarchy()) {
        LoseHelmet();
        return;
    }
    _isDead = true;
    VoiceDeath();
    if (CAM) CAM->CamShakeHeavy();
    if (!specialPuff && RESOURCESMANAGER) specialPuff = RESOURCESMANAGER->GetTemplate("FxPuff");
    SpawnPuff(specialPuff, transform()->position() + engine::axis::Up * 2.0f);
    if (GAME && GAME->map()) GAME->map()->RemoveEnemy(this);
    world().Destroy(gameObject());
}

// The puff is placed under the map and not under the enemy, which may be destroyed in the same
// call. Without a prefab the result is null, so a caller that uses it must test it.
engine::GameObject* Enemy::SpawnPuff(const std::shared_ptr<engine::Prefab>& prefab, const engine::Vec3& position) {
    if (!prefab) return nullptr;
    engine::InstantiateOptions opt;
    opt.parent = GAME && GAME->map() ? GAME->map()->transform() : nullptr;
    opt.hasPose = true;
    opt.position = position;
    opt.rotation = transform()->rotation();
    return engine::Instantiate(world(), *prefab, opt);
}

void Enemy::LoseShield() {
    DropArmour(shield.Get());
}

void Enemy::LoseHelmet() {
    DropArmour(helmet.Get());
    if (CAM) CAM->CamShakeMini();
    Stop();
}

// `piece` must not be null; Die checks that before it gets here.
void Enemy::DropArmour(engine::GameObject* piece) {
    if (engine::GameObject* puff = SpawnPuff(RESOURCESMANAGER ? RESOURCESMANAGER->GetTemplate("FxPuff") : nullptr,
                                             piece->transform()->position()))
        puff->transform()->SetLocalScale(engine::Vec3(2));
    // Hidden at once: a second lethal contact in the same step goes to the next piece, not this one again.
    piece->SetActive(false);
    world().Destroy(piece);
}

void Enemy::Stop() {
    // Only the momentary velocity is cleared: speed and destination remain, so the chase resumes.
    if (_agent) _agent->SetVelocity(engine::Vec3(0));
}

void Enemy::VoiceDeath() {
    PlayEffectRandomPitch((isMan ? "DeathMan" : "DeathWoman") + std::to_string(world().random().Range(1, 11)));
}

void Enemy::Attacked(float timer) {
    _isActive = false;
    _canAttack = false;
    if (_agent) _agent->SetEnabled(false);
    if (_rigidbody) _rigidbody->SetKinematic(true);
    if (_animator) {
        _animator->speed = 1;
        _animator->SetTrigger("Attacked");
    }
    // A timer of exactly -1 schedules no death, which leaves the end to the caller. Otherwise the
    // pending call is dropped if the object is destroyed first, so the captured `this` is not used
    // after that.
    if (timer != -1.0f) InvokeCallback(timer, [this] { Die(); });
}

void Enemy::Bump(const engine::Vec3& force) {
    // The agent goes first, as it would otherwise keep steering the body against the push.
    if (_agent) _agent->SetEnabled(false);
    _isActive = false;
    _canAttack = false;
    if (_rigidbody) {
        _rigidbody->useGravity = false;
        // A kinematic body ignores forces, so this has to precede AddForce.
        _rigidbody->SetKinematic(false);
        _rigidbody->AddForce(force);
    }
    if (_animator) {
        _animator->speed = 1;
        _animator->SetTrigger("Bump");
    }
    InvokeCallback(BUMP_DEATH_DELAY, [this] { Die(); });
}

void Enemy::Block() {
    _isSlow = true;
    SpawnOnSelf(stunEffect);
    if (_agent) {
        // A second stun, or the stun of an enemy already stopped, is lethal (armour still absorbs it).
        if (_agent->speed > 0) _agent->speed = 0;
        else if (_agent->speed == 0) Die();
    }
    if (_animator) _animator->speed = 0;
    // Both speeds return to one fixed value, not to what they were before the stun.
    InvokeCallback(STUN_DURATION, [this] {
        if (_agent) _agent->speed = STUN_RECOVERY_SPEED;
        if (_animator) _animator->speed = STUN_RECOVERY_SPEED;
    });
}

// Parented to the enemy, so the effect moves and ends with it; the offset is one unit along each
// world axis.
void Enemy::SpawnOnSelf(const std::shared_ptr<engine::Prefab>& prefab) {
    if (!prefab) return;
    engine::InstantiateOptions opt;
    opt.parent = transform();
    opt.hasPose = true;
    opt.position = transform()->position() + engine::Vec3(1);
    opt.rotation = transform()->rotation();
    engine::Instantiate(world(), *prefab, opt);
}

void Enemy::Slow() {
    _isSlow = true;
    SpawnOnSelf(magicBallEffect);
    // A speed of 5 becomes 1. OnTriggerEnter calls this only while _isSlow is false, so a second
    // slowing contact does not divide again.
    if (_agent) _agent->speed /= 5;
    if (_animator) _animator->speed /= 5;
}

engine::Vec3 Enemy::AwayFromCharacter() {
    engine::Transform* target = Target();
    return target ? UnitOrZero(transform()->position() - target->position()) : engine::Vec3(0);
}

// Adds `growth` to the scale of the visuals, up to 1, and reports completion by the first visual's
// x alone. From 0 with a growth of 0.25, the fourth call returns true. An enemy with no visuals
// for the index never completes, so that element neither freezes nor burns it.
bool Enemy::GrowEffect(size_t index, float growth) {
    if (index >= effects.size()) return false;
    const std::vector<engine::Ref<engine::Transform>>& visuals = effects[index].element;
    for (const engine::Ref<engine::Transform>& visual : visuals) {
        if (!visual) continue;
        visual->SetLocalScale(glm::clamp(visual->localScale() + engine::Vec3(growth), engine::Vec3(0), engine::Vec3(1)));
    }
    return !visuals.empty() && visuals.front() && visuals.front()->localScale().x >= 1;
}

void Enemy::IceSlow() {
    if (_agent) {
        // Compounds with each step of contact: after 24 steps the speed is about half.
        _agent->speed /= 1.03f;
        _agent->SetVelocity(_agent->velocity() + AwayFromCharacter() * (PUSH_BACK_FORCE / 100));
    }
    if (_animator) _animator->speed /= 1.03f;
    if (GrowEffect(1, GROW_RATIO * 1.25f)) Freeze();
}

void Enemy::FireBurn() {
    if (_agent) {
        // The speed limit creeps up while the present velocity is damped, so the two lines work in
        // opposite directions.
        _agent->speed *= 1.003f;
        _agent->SetVelocity(_agent->velocity() / 1.05f);
    }
    if (_animator) _animator->speed *= 1.01f;
    if (GrowEffect(0, GROW_RATIO)) Burn();
}

void Enemy::Freeze() {
    TurnToDebris();
}

void Enemy::Burn() {
    TurnToDebris();
    // A body left in the fire burns again every step; the blackening starts once.
    if (_blackened) return;
    // Set before the tween service is looked up, so a world without one is not asked again at the
    // next step.
    _blackened = true;
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!tweens) return;
    for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>()) {
        if (!renderer->enabled()) continue;
        for (const std::shared_ptr<engine::Material>& material : renderer->materials())
            tweens->Color(material, engine::Color{0, 0, 0, 1}, 0.5f).SetTarget(gameObject());
    }
}

void Enemy::TurnToDebris() {
    // Has to be read before it is cleared below: this cry is then not repeated, although a fully
    // grown fire or ice effect calls the method again at each step of contact.
    if (_isActive) VoiceDeath();
    if (_agent) _agent->SetEnabled(false);
    if (_animator) _animator->SetEnabled(false);
    _isActive = false;
    _canAttack = false;
    if (_rigidbody) {
        _rigidbody->SetKinematic(false);
        _rigidbody->useGravity = true;
        _rigidbody->constraints = engine::RigidbodyConstraints::None;
        _rigidbody->AddForce(AwayFromCharacter() * PUSH_BACK_FORCE);
    }
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->radius = 0.25f;
    if (GAME && GAME->trash()) transform()->SetParent(GAME->trash(), true);
    // Repeated calls reach this line with the same enemy, and so does a later Die, so RemoveEnemy
    // has to accept one it has already removed.
    if (GAME && GAME->map()) GAME->map()->RemoveEnemy(this);
}

void Enemy::KrakenTrap() {
    _heldByKraken = true;
    if (krakenTrap) krakenTrap->SetActive(true);
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (_animator) _animator->SetTrigger("Locked");
    if (_agent) {
        _agent->speed = 0;
        _agent->SetVelocity(engine::Vec3(0));
    }
    // _isActive is left alone, since this flag is enough to stop Update; clearing it also means
    // armour no longer absorbs a hit.
    _canAttack = false;
}

void AgentSpecialMoves::Start() {
    // Taken once, so the swerves keep to one world axis however the enemy turns later.
    _right = transform()->right();
}

void AgentSpecialMoves::Update() {
    Enemy::Update();
    // The base Update may have returned early without telling this method, so its conditions are
    // tested again before the velocity is overwritten.
    if (!_isActive || !_canAttack || !GAME || GAME->state() != States::Playing || !_agent) return;
    const engine::Vec3 d = UnitOrZero(_agent->destination() - transform()->position());
    _agent->SetVelocity(d * _agent->speed + _sideForce);
    // Fades with each frame: a push of 3 falls below 0.1 after 70 frames. A new push needs both
    // that and the end of the cooldown.
    _sideForce /= 1.05f;
    if (glm::length(_sideForce) < 0.1f && world().time().time >= _changeSideTimer) {
        _sideForce = _right * world().random().Range(-MAX_SIDE_SPEED, MAX_SIDE_SPEED);
        _changeSideTimer = world().time().time + COOLDOWN;
    }
}

void RegisterEnemyTypes(engine::TypeRegistry& registry) {
    // Order matters: bases are looked up in the registry, so PLBehaviour must be registered before
    // this function runs, and Enemy before AgentSpecialMoves.
    registry.Register<Enemy>("Enemy")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("runAnim", &Enemy::runAnim)
        .Field("range", &Enemy::range)
        .Field("krakenTrap", &Enemy::krakenTrap)
        .Field("shield", &Enemy::shield)
        .Field("helmet", &Enemy::helmet)
        .Field("magicBallEffect", &Enemy::magicBallEffect)
        .Field("stunEffect", &Enemy::stunEffect)
        .Field("neckSpot", &Enemy::neckSpot)
        .Field("effects", &Enemy::effects)
        .Field("isMan", &Enemy::isMan)
        .Field("_rigidbody", &Enemy::_rigidbody)
        .Method("Activate", &Enemy::Activate)
        .Method("StartKill", &Enemy::StartKill)
        .Method("Kill", &Enemy::Kill);
    registry.Register<AgentSpecialMoves>("AgentSpecialMoves").Base(registry.Find(typeid(Enemy)));
    registry.Register<Projectile>("Projectile")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("fxImpact", &Projectile::fxImpact)
        .Field("speed", &Projectile::speed)
        .Field("passThrough", &Projectile::passThrough)
        .Field("controlable", &Projectile::controlable)
        .Field("throwTime", &Projectile::throwTime)
        .Method("Throw", &Projectile::Throw)
        .Method("Fail", &Projectile::Fail);
    registry.Register<ZombieHand>("ZombieHand").Base(registry.Find(typeid(PLBehaviour)));
    registry.Register<SpecialEffect>("SpecialEffect")
        .Base(registry.Find(typeid(PLBehaviour)))
        .Field("indexEffect", &SpecialEffect::indexEffect);
}

} // namespace Pellara
