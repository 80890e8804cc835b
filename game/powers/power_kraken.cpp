/*
 * Works over two presses: one strike catches an enemy, and the next press kills it after a delay.
 * The trigger volume is live only during a strike, while _prisoner, _cought and the object's tag
 * together record the hold and are set and cleared as a group.
 */
#include "game/powers/power_kraken.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/core/game.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"
#include "game/player/cam.h"

namespace Pellara {

void PowerKraken::Action(bool mode) {
    InvokeCallback(LAUNCH_DELAY, [this] { PlayEffectRandomPitch("Launch"); });
    Power::Action(mode);
    // Tested at the press, so an enemy caught by this very strike is kept for the next one.
    if (_prisoner) InvokeCallback(LAUNCH_DELAY, [this] { KillPrisoner(); });
    PlayAttack(0, false);
    SetStrike(true);
    InvokeCallback(STRIKE_DURATION, [this] { SetStrike(false); });
}

void PowerKraken::OnEnable() {
    Power::OnEnable();
    SetStrike(false);
}

void PowerKraken::OnDisable() {
    // A hand hidden in mid-strike must not leave its volume live.
    SetStrike(false);
    Power::OnDisable();
}

void PowerKraken::SetStrike(bool live) {
    if (auto* volume = GetComponent<engine::Collider>()) volume->SetEnabled(live);
}

void PowerKraken::OnTriggerEnter(engine::Collider* other) {
    // One prisoner at a time: both the flag and the tag refuse further catches.
    if (!other || _cought || gameObject()->tag() == "Destroyer") return;
    engine::GameObject* target = other->gameObject();
    if (target->tag() != "Enemy") return;
    Enemy* enemy = target->GetComponent<Enemy>();
    if (!enemy || enemy->isDead()) return;
    _cought = true;
    PlayEffectRandomPitch("CreakStrangle");
    other->SetEnabled(false);
    target->transform()->SetParent(catchPos.Get());
    enemy->KrakenTrap();
    // Off its stage, the prisoner is no target for the powers any more.
    if (GAME && GAME->map()) GAME->map()->RemoveEnemy(enemy);
    _prisoner = enemy;
    gameObject()->SetTag("Destroyer");
}

void PowerKraken::LateUpdate() {
    // Repeated each frame so the prisoner stays on the catch point as the hand moves.
    if (_prisoner && catchPos) _prisoner->transform()->SetPosition(catchPos->position());
}

void PowerKraken::KillPrisoner() {
    // Reset may have removed the prisoner during the delay.
    if (!_prisoner) return;
    _prisoner->Die();
    _prisoner = nullptr;
    gameObject()->SetTag("Untagged");
    _cought = false;
}

void PowerKraken::Reset() {
    gameObject()->SetTag("Untagged");
    // Between runs the prisoner is destroyed outright, without going through Die.
    if (_prisoner) world().Destroy(_prisoner->gameObject());
    _prisoner = nullptr;
    _cought = false;
}

void PowerKraken::SetSkin(int index) {
    for (const engine::Ref<engine::GameObject>& element : skinElements)
        if (element) element->SetActive(index == 1);
}

void PowerKraken::Scratch() {
    if (CAM) CAM->CamShakeHeavy();
}

} // namespace Pellara
