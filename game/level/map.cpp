/*
 * Runs a level as a chain of steps: a cleared Step calls NextStep, which raises the step index
 * and, after a delay, has the new running step play its jump. Update watches for the index to
 * reach the step count and then requests the win by name. The enemy queries and RemoveEnemy work
 * on the running step's own list, so they switch to the next step as soon as NextStep runs, before
 * the player has jumped. The coin part compares crate positions with the player's and plays tween
 * sequences on the matching screen indicators.
 */
#include "game/level/map.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/box.h"
#include "game/level/step.h"
#include "game/player/player.h"
#include "game/ui/menu_game.h"

namespace Pellara {

void Map::Awake() {
    PLBehaviour::Awake();
    // This counts direct children, whereas NextStep indexes the Step components found below the
    // map, so each child should carry exactly one Step for the two numbers to agree.
    engine::Transform* container = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
    _nbOfSteps = container ? container->childCount() : 0;
    if (_nbOfSteps == 0) world().log().Error("Map " + gameObject()->name() + ": no steps under its first child");
    _runningStep = GetComponentInChildren<Step>();
    if (boxes) boxes->SetActive(true);
}

// The index equals the count only after the last step has called NextStep: with 3 steps it runs 0,
// 1, 2, and clearing step 2 makes it 3.
void Map::Update() {
    // Repeated every frame until the state changes; the state machine ignores the repeats.
    if (_actualStep == _nbOfSteps && GAME && GAME->state() == States::Playing) Invoke("Win", 1.0f);
}

void Map::LaunchGame() {
    if (Step* step = _runningStep.Get()) step->ActivateEnemies();
    DetectCoins();
}

void Map::NextStep() {
    ++_actualStep;
    const std::vector<Step*> steps = GetComponentsInChildren<Step>();
    // With 3 steps, index 3 returns here. The running step then stays the last one, so the enemy
    // queries keep reading a valid list.
    if (_actualStep >= static_cast<int>(steps.size())) return; // the per-frame check requests the win
    _runningStep = steps[static_cast<size_t>(_actualStep)];
    // The delayed call holds a reference instead of a raw pointer, so a step destroyed during the
    // 1.5 s is skipped.
    engine::Ref<Step> next = _runningStep;
    InvokeCallback(1.5f, [next] {
        if (next) next->PlayStep();
    });
}

void Map::Win() {
    // The call was requested a second earlier, and the player may have lost since; without this
    // check the win would replace the loss.
    if (!GAME || GAME->state() == States::Lose) return;
    const int handIndex = DATAMANAGER ? DATAMANAGER->GetHandIndex() : 0;
    const size_t hands = RESOURCESMANAGER ? RESOURCESMANAGER->icones.size() : 0;
    // The hand index must fall inside the icon list to unlock: with 5 icons, 0 to 4 give Unlock,
    // while 5 or a negative index gives Win. Without a RESOURCESMANAGER the list counts as empty
    // and the result is Win.
    GAME->SetState(handIndex >= 0 && static_cast<size_t>(handIndex) < hands ? States::Unlock : States::Win);
}

namespace {
// The running step's enemies that still exist (a destroyed one reads as null until it is removed).
std::vector<Enemy*> LiveEnemies(const Step* step) {
    std::vector<Enemy*> out;
    if (!step) return out;
    for (const engine::Ref<Enemy>& e : step->enemies)
        if (Enemy* enemy = e.Get()) out.push_back(enemy);
    return out;
}
} // namespace

Enemy* Map::GetRandomEnemy() {
    // Destroyed enemies are filtered out before the draw, so it cannot land on a null entry while
    // live ones remain.
    const std::vector<Enemy*> live = LiveEnemies(_runningStep.Get());
    if (live.empty()) return nullptr;
    return live[static_cast<size_t>(world().random().Range(0, static_cast<int>(live.size())))];
}

Enemy* Map::GetClosestEnemy(const engine::Vec3& position) {
    Enemy* best = nullptr;
    float bestDistance = 0;
    const Step* step = _runningStep.Get();
    if (!step) return nullptr;
    // Asked every frame (the robot hand): walks the list in place instead of copying it.
    for (const engine::Ref<Enemy>& ref : step->enemies) {
        Enemy* enemy = ref.Get();
        if (!enemy) continue;
        const float d = glm::distance(enemy->transform()->position(), position);
        // The first live enemy is taken whatever its distance, so the initial bestDistance of 0 is
        // never compared with anything.
        if (!best || d < bestDistance) {
            best = enemy;
            bestDistance = d;
        }
    }
    return best;
}

void Map::RemoveEnemy(Enemy* enemy) {
    Step* step = _runningStep.Get();
    // A null enemy has to be refused here, because it would compare equal to a list entry whose
    // enemy has been destroyed and erase that one.
    if (!step || !enemy) return;
    auto& list = step->enemies;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->Get() == enemy) {
            // Erasing invalidates the iterator, so the method must return at once instead of going
            // on with the loop.
            list.erase(it);
            return;
        }
    }
}

namespace {
// The indicators of the shipped game screen are UI rectangles, whose Transform position means nothing; a plain
// Transform (a world-space indicator) is placed by its position. Both are read and moved in screen pixels.
float IndicatorScreenX(engine::Transform& indicator) {
    if (auto* rect = indicator.GetComponent<engine::RectTransform>()) {
        const engine::UiBox box = rect->ScreenRect();
        return box.x + box.width / 2;
    }
    return indicator.position().x;
}

// Moves the indicator's centre to screen x `x` (pixels) over `duration` seconds; a UI rectangle through its
// anchored position, which its canvas scales from canvas units to pixels.
engine::Tween MoveIndicatorX(engine::TweenSystem& tweens, engine::Transform& indicator, float x, float duration) {
    auto* rect = indicator.GetComponent<engine::RectTransform>();
    if (!rect) return tweens.MoveX(&indicator, x, duration);
    const engine::Canvas* canvas = rect->canvas();
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    // The gap is measured in pixels and divided by the scale to get canvas units: from x 400 to x
    // 150 at scale 2 the anchored position changes by -125. The end is fixed when the tween is
    // built, not when it starts playing.
    const float end = rect->anchoredPosition().x + (x - IndicatorScreenX(indicator)) / scale;
    // The tween's functions may outlive the rectangle, so they hold a reference: once it is gone,
    // the getter gives 0 and the setter does nothing.
    engine::Ref<engine::RectTransform> target(rect);
    return tweens.Float([target] { return target ? target->anchoredPosition().x : 0.0f; },
                        [target](float v) {
                            if (target) target->SetAnchoredPositionX(v);
                        },
                        end, duration, engine::Ref<engine::Object>(indicator.gameObject()));
}
} // namespace

void Map::DetectCoins() {
    std::vector<engine::Transform*> indicators;
    if (GAME && GAME->menuGame)
        for (const engine::Ref<engine::Transform>& t : GAME->menuGame->coinIndicatorTransforms)
            if (t) indicators.push_back(t.Get());
    DetectCoins(indicators);
}

void Map::DetectCoins(const std::vector<engine::Transform*>& indicators) {
    if (!PLAYER) return;
    const engine::Vec3 playerPos = PLAYER->transform()->position();
    // The product is rounded before the integer division: at a ScreenScaleW of 1 this is 1248 / 2
    // = 624.
    const int halfWidth = static_cast<int>(std::lround(ScreenScaleW() * 1248.0f)) / 2;
    for (Box* box : GetComponentsInChildren<Box>()) {
        if (!box->isCoinBox()) continue;
        const engine::Vec3 boxPos = box->transform()->position();
        if (glm::distance(boxPos, playerPos) > COIN_DETECT_DISTANCE) continue;
        // Sides are decided by world x alone, whichever way the player faces. A crate at exactly
        // the player's x counts as right.
        const bool boxIsLeft = boxPos.x - playerPos.x < 0;
        for (engine::Transform* indicator : indicators) {
            const bool indicatorIsLeft = IndicatorScreenX(*indicator) < static_cast<float>(halfWidth);
            if (indicatorIsLeft == boxIsLeft) DisplayCoinsIndicator(indicator, indicatorIsLeft);
        }
    }
}

void Map::DisplayCoinsIndicator(engine::Transform* indicator, bool coinIndicatorIsLeft) {
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!tweens || !indicator) return;
    const float width = static_cast<float>(std::lround(ScreenScaleW() * 1248.0f));
    // For a width of 1248 the right indicator goes to 1098 and then 1198, the left one to 150 and
    // then 50.
    const float first = coinIndicatorIsLeft ? 150.0f : width - 150.0f;
    const float last = coinIndicatorIsLeft ? 50.0f : width - 50.0f;
    engine::Sequence seq = tweens->CreateSequence();
    seq.SetTarget(indicator->gameObject());
    // Appended parts play one after another: the 1 s wait and four tweens of 0.5 s make 3 s in
    // all.
    seq.AppendInterval(1.0f)
        .Append(tweens->Scale(indicator, coinIndicatorIsLeft ? -1.5f : 1.5f, 0.5f))
        .Append(MoveIndicatorX(*tweens, *indicator, first, 0.5f))
        .Append(MoveIndicatorX(*tweens, *indicator, last, 0.5f))
        .Append(tweens->Scale(indicator, 0.0f, 0.5f));
}

} // namespace Pellara
