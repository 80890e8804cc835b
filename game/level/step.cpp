/*
 * Detects that a stage is cleared and carries out the player's jump into the next one. Update
 * reports the clear to the map, which later calls PlayStep on the following step; the end of that
 * jump runs Landed, which wakes the enemies and starts the coin indicators. The map's first step
 * has no jump, and Map::LaunchGame wakes its enemies directly.
 */
#include "game/level/step.h"

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/core/game.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace Pellara {

void Step::Awake() {
    PLBehaviour::Awake();
    for (Enemy* enemy : GetComponentsInChildren<Enemy>()) enemies.emplace_back(enemy);
}

void Step::Update() {
    // The child count stays at 1 after the clear, so _stepEnd keeps the step from advancing the
    // map again every frame.
    if (_stepEnd || transform()->childCount() != 1) return;
    Map* map = GAME ? GAME->map() : nullptr;
    // A step that is down to one child before its turn returns here without setting _stepEnd, and
    // is cleared once the map reaches it.
    if (!map || map->actualStep() != transform()->GetSiblingIndex()) return;
    _stepEnd = true;
    map->NextStep();
}

void Step::ActivateEnemies() {
    // Walk a copy: an enemy woken here may leave the list before the loop ends.
    const std::vector<engine::Ref<Enemy>> list = enemies;
    for (const engine::Ref<Enemy>& e : list)
        if (e && !e->isActive()) e->Activate();
}

void Step::PlayStep() {
    PlayEffectRandomPitch("Jump", 1.0f, 1.2f);
    Player* player = PLAYER.Get();
    engine::Transform* start = startPos.Get();
    if (!player || !start) {
        world().log().Error("Step " + gameObject()->name() + ": no player or no start point to jump to");
        // Landing still runs, so the step's enemies wake even though no jump took place.
        Landed();
        return;
    }
    // The second argument gives steering back after the same time as the jump takes.
    player->SetControl(false, jumpDuration);
    engine::Transform* body = player->character() ? player->character()->transform() : nullptr;
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!tweens) {
        // No tween engine (a bare test world): land at once.
        player->transform()->SetPosition(start->position());
        if (body) body->SetEulerAngles(start->localEulerAngles());
        Landed();
        return;
    }
    engine::Ref<Step> self(this);
    auto landed = [self] {
        if (self) self->Landed();
    };
    engine::Tween jump = tweens->Jump(player->transform(), start->position(), jumpPower, 1, jumpDuration);
    // Only one of the two equally long tweens may carry the callback, or Landed would run twice.
    if (body) tweens->Rotate(body, start->localEulerAngles(), jumpDuration).OnComplete(landed);
    else jump.OnComplete(landed);
}

void Step::Landed() {
    ActivateEnemies();
    if (GAME && GAME->map()) GAME->map()->DetectCoins();
}

} // namespace Pellara
