#pragma once
// Capsule: one glass capsule of the lab's row, holding one mutation. The capsule at row position p carries
// ID p + 1, which is also the index of its hand on each arm. It opens once GetLevel() - 1 reaches unlockLevel;
// a paid one (isReward) must be bought once, with coins or a rewarded ad, and then stays free ("CapsuleLocked" +
// ID in the store). A bought skin ("SKIN" + ID) gives its hole the resources' capsule skin material.
//
// The lab room is 3D: the symbol and the hole are renderers (the symbol's material instance is tinted), the ad
// badge is an object shown or hidden, and the lock label is a UI text that a room may leave unset (the lab
// screen then shows the lock of the capsule in front).
#include <string>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class GameObject;
class Renderer;
class Text;
} // namespace engine

namespace Pellara {

class Capsule : public PLBehaviour {
public:
    static constexpr engine::Color COLOR_ALPHA{1, 1, 1, 0.12f};
    static constexpr engine::Color COLOR_NORMAL{1, 1, 1, 1};
    static constexpr const char* LOCKED_KEY = "CapsuleLocked";
    static constexpr const char* SKIN_KEY = "SKIN";

    int ID = 0;
    // Coins that pay for the capsule.
    int price = 0;
    // Coins of the mutation's alternative skin; -1: no skin.
    int skinPrice = -1;
    // Completed levels needed to open the capsule.
    int unlockLevel = 0;
    // Must be paid for before it can be chosen; replaced by the stored value on the first frame.
    bool isReward = false;
    // Can never be chosen.
    bool isFake = false;
    // Translation key of the hand's name ("KRAKEN"), shown by the lab screen.
    std::string handName;
    engine::Ref<engine::GameObject> iAd;
    engine::Ref<engine::Text> tLock;
    engine::Ref<engine::Renderer> iSymbol;
    engine::Ref<engine::Renderer> hole;

    bool isLocked() const { return _isLocked; }

    // No wiring here: a bought skin is put on.
    void Awake() override;
    // The lock is evaluated again every time the room shows.
    void OnEnable() override;
    // The lock label's text (the translated pattern "Level\n{0}"); the stored paid flag (first sight stores the scene's value) and the badge.
    void Start() override;
    // Taken: free for good from now on; animator trigger "Chosen".
    void Chosen();
    void SetSkinColor();

private:
    bool _isLocked = false;
    engine::Ref<engine::Animator> _animator;
};

} // namespace Pellara
