#pragma once
// MenuGame: the in-game screen. Back leaves the level (through an interstitial opportunity); the two power
// buttons fire the left and the right arm's power; a tutorial hint shows for TUTO_SECONDS on the screen's first
// showing of the run; the coin-crate indicators on the screen edges are read by the map.
#include <vector>

#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace Pellara {

class Arm;

class MenuGame : public AMenu {
public:
    // Seconds of game time the tutorial hint stays.
    static constexpr float TUTO_SECONDS = 8;

    engine::Ref<engine::Button> bBack;
    engine::Ref<engine::Button> BPowerLeft;
    engine::Ref<engine::Button> BPowerRight;
    // When true the power buttons do nothing.
    bool lockButtons = false;
    engine::Ref<engine::GameObject> tuto;
    engine::Ref<engine::GameObject> CTA;
    // Hidden when the screen starts.
    engine::Ref<engine::GameObject> moveFaster;
    // Screen-edge indicators (x in screen pixels), animated by the map towards nearby coin crates.
    std::vector<engine::Ref<engine::Transform>> coinIndicatorTransforms;
    // "Level N" at the top centre, from the translated pattern of the label ("Level {0}"); optional.
    engine::Ref<engine::Text> tLevel;

    // Fires the arm's current power with `mode` (false left, true right) unless lockButtons; nothing without one.
    void UsePower(Arm* arm, bool mode);
    // Hides the right power button when `mode` is true, the left one when false; UnlockAction shows it again.
    void LockAction(bool mode);
    void UnlockAction(bool mode);
    void CloseTuto();

    void OnEnable() override;
    // Wires the buttons and shows the tutorial (once per run); a frame later freezes the power buttons' layout
    // and makes them interactable.
    void Start() override;
};

} // namespace Pellara
