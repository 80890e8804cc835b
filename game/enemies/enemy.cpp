#include "game/enemies/enemy.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game.h"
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
    if (!_isActive || !_canAttack || !GAME || GAME->state() != States::Playing) return;
    if (engine::Transform* target = Target(); target && _agent) _agent->SetDestination(target->position());
    if (PLAYER && glm::distance(transform()->position(), PLAYER->transform()->position()) < range) StartKill();
}

void Enemy::Activate() {
    _isActive = true;
    const float u = world().random().Range(-0.5f, 0.5f);
    if (!_animator) return;
    _animator->SetTrigger("Walk");
    const float agentSpeed = _agent ? _agent->speed : 0.0f;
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

void Enemy::Kill() {
    if (PLAYER) PLAYER->Lose();
}

void RegisterEnemyTypes(engine::TypeRegistry& registry) {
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
}

} // namespace Pellara
