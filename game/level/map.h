#pragma once
// Map: one level, a chain of steps played in order. Layout of a map template: the map object's first child
// holds the steps (sibling index = step number); each step holds its start point (first child) and one direct
// child per enemy; crates sit under `boxes`. The map advances the steps, requests the win one second after the
// last one is cleared, answers the powers' enemy queries and points the player at nearby coin crates.
#include <vector>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Pellara {

class Enemy;
class Step;

class Map : public PLBehaviour {
public:
    // Coin crates within this distance of the player (units) get a screen-edge indicator.
    static constexpr float COIN_DETECT_DISTANCE = 24.0f;

    // The object grouping the crates; may be absent.
    engine::Ref<engine::GameObject> boxes;

    // Number of the step being played; after the last step, the number of steps.
    int actualStep() const { return _actualStep; }
    Step* runningStep() const { return _runningStep.Get(); }
    // Children of the step container; 999 until Awake.
    int nbOfSteps() const { return _nbOfSteps; }

    // Wiring; counts the steps, takes the first active step as the running one, activates `boxes`.
    void Awake() override;
    // While the last step is cleared and the game is Playing: Win() one second (game time) later.
    void Update() override;

    // Play starts: the first step's enemies wake, the coin indicators run.
    void LaunchGame();
    // Advances to the next step; its jump starts 1.5 s (game time) later unless the map goes inactive first.
    void NextStep();
    // Unlock (a hand is still to unlock) or Win, unless the level is already lost.
    void Win();

    // A uniformly drawn enemy of the running step; null when it has none.
    Enemy* GetRandomEnemy();
    // The running step's enemy nearest `position` (straight line); the earlier one on a tie; null when none.
    Enemy* GetClosestEnemy(const engine::Vec3& position);
    // Takes the first occurrence of `enemy` out of the running step's list; nothing when it is not there.
    void RemoveEnemy(Enemy* enemy);

    // Starts an indicator sequence for every coin crate near the player, on each indicator of the game screen
    // on the crate's side.
    void DetectCoins();
    // The same against a given list of indicators: UI rectangles (as on the game screen) or plain transforms, both
    // read and moved in screen pixels.
    void DetectCoins(const std::vector<engine::Transform*>& indicators);
    // Wait 1 s, scale to 1.5 (-1.5 mirrored on the left), move to 150 then 50 px from its edge, scale to 0;
    // 0.5 s per move.
    void DisplayCoinsIndicator(engine::Transform* indicator, bool coinIndicatorIsLeft);

private:
    int _actualStep = 0;
    int _nbOfSteps = 999;
    engine::Ref<Step> _runningStep;
};

} // namespace Pellara
