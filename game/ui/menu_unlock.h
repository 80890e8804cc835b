#pragma once
// MenuUnlock: the hand-unlock screen after a won level while some hand is still locked. The next hand's icon
// fills as a gauge from the progress stored at the previous win to the new one (3 s, then Next pops in); a full
// gauge unlocks the hand and the next win tracks the next one.
//
// Hand h is tracked between the unlock levels of the lab capsules at row positions h + 4 (prev) and h + 5
// (cur); its icon is ResourcesManager::icones[h]. The data keeps icons <= capsules - 5 and those unlock levels
// strictly increasing (pellara-validate checks it); a row that breaks this logs an error and the screen only
// offers Next.
#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
class Image;
class Text;
class Transform;
} // namespace engine

namespace Pellara {

class MenuUnlock : public AMenu {
public:
    static constexpr int PREV_CAPSULE_OFFSET = 4;
    static constexpr int CUR_CAPSULE_OFFSET = 5;
    // Seconds of the gauge animation.
    static constexpr float FILL_SECONDS = 3;

    engine::Ref<engine::Image> iFill;
    engine::Ref<engine::Text> tFill;
    engine::Ref<engine::Button> bNext;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> percent;

    // Shows the screen and runs the gauge from the stored progress to this win's progress.
    void Display() override;
    // Animates the gauge to `value` and stores it.
    void UnlockHand(float value);
    // To `scale` in 0.15 s (linear), then a punch of 0.25 for 0.15 s.
    void ScaleUp(engine::Transform* target, float scale);
    // Next invisible and not pressable (scale 0).
    void HideNextBt();

    // Wires Next.
    void Start() override;
    // The percentage label follows the gauge, except while a full-screen ad shows.
    void Update() override;
};

} // namespace Pellara
