/*
 * Picks between punch and shot from a distance refreshed in Update, and swaps the hand's materials
 * to announce the choice. Start captures the two looks, Update measures and calls ShowLook, and
 * Action asks the same NextIsPunch, so the signal and the attack follow one rule. The clip events
 * only spawn effects; they don't decide anything.
 */
#include "game/powers/power_robot.h"

#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "game/core/game.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"
#include "game/player/cam.h"

namespace Pellara {

void PowerRobot::OnEnable() {
    Power::OnEnable();
    _firstPunch = false;
}

void PowerRobot::Start() {
    if (!renderer) return;
    const std::vector<std::shared_ptr<engine::Material>>& slots = renderer->sharedMaterials;
    // Missing slots become null, so both looks hold three entries however few the renderer has.
    for (size_t i = 0; i < 3; ++i) _activeMats[i] = i < slots.size() ? slots[i] : nullptr;
    _inactiveMats = {_activeMats[0], material, _activeMats[2]};
    _started = true;
    // Assumes the renderer starts out wearing the lit materials just captured, so the first swap
    // is towards the idle look.
    _showsPunch = true;
}

void PowerRobot::Update() {
    Map* map = GAME ? GAME->map() : nullptr;
    Enemy* closest = map ? map->GetClosestEnemy(transform()->position()) : nullptr;
    _distance = closest ? glm::distance(transform()->position(), closest->transform()->position()) : PUNCH_RANGE;
    ShowLook(NextIsPunch());
}

// The comparison is strict: once a punch has been thrown, 16.9 units gives a punch and exactly 17
// a shot.
bool PowerRobot::NextIsPunch() const { return _distance < PUNCH_RANGE || !_firstPunch; }

void PowerRobot::ShowLook(bool punch) {
    // The slots change only when the look does: an idle frame allocates nothing.
    if (!_started || !renderer || punch == _showsPunch) return;
    const auto& mats = punch ? _activeMats : _inactiveMats;
    renderer->SetMaterials({mats.begin(), mats.end()});
    _showsPunch = punch;
}

void PowerRobot::Action(bool mode) {
    Power::Action(mode);
    float index = 8;
    // Must be asked before _firstPunch is set, since setting it can change the answer.
    if (NextIsPunch()) {
        index = 9;
        _firstPunch = true;
    }
    PlayAttack(index, true);
}

void PowerRobot::AnimShoot() {
    if (fireballPos) Spawn(fireball, fireballPos->position(), fireballPos->rotation(), Trash());
    PlayEffectRandomPitch("ShootingBalls");
}

void PowerRobot::AnimPunchEffect() {
    PlayEffectRandomPitch("FirePunch");
    if (fireballPos) Spawn(punchEffect, fireballPos->position(), fireballPos->rotation(), Trash());
    if (CAM) CAM->CamShakeHeavy();
}

} // namespace Pellara
