#pragma once
// MenuLab: the lab screen over the room of capsules. The player walks the row (Next / Previous), takes one
// capsule for the right arm, then one for the left (the same capsule may serve both), or re-applies the last
// pair; then Play starts the level through an interstitial opportunity. A capsule still to be paid for is
// offered with coins when the balance covers its price, else with a rewarded ad.
//
// Row layout (scene data): the children of `capsulesParent` are the capsules in row order, 12 units apart
// along x; the parent of `capsulesParent` is the room, shown in Home and Lab and hidden during play.
// Pending UsableButtons / LabEnd calls are delayed calls by name (game time); several may be pending, each
// runs in full.
//
// Skins: the skin button waits parked at the right edge (SKIN_ANCHOR_CLOSE); for an open capsule with a skin
// not yet bought, the first press slides it out showing the price (SKIN_ANCHOR_OPEN_MONEY), the second buys
// (coins when they cover it, else a rewarded ad), parks it and puts the skin on. A bought skin ("SKIN" + ID)
// is toggled on and off on both arms by each press.
//
// The screen names the capsule in front (its hand's name) and, while it is locked, shows "Level" and its
// unlock level and says what opens it in the place of the Choose button.
#include <vector>

#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace Pellara {

class Capsule;

class MenuLab : public AMenu {
public:
    // Anchored x of the skin button, canvas units: parked, and slid out with its price showing.
    static constexpr float SKIN_ANCHOR_CLOSE = 770;
    static constexpr float SKIN_ANCHOR_OPEN_MONEY = 355;
    // Seconds of the skin button's slides.
    static constexpr float SKIN_SLIDE_SECONDS = 0.25f;

    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bChoice;
    engine::Ref<engine::Button> bUnlock;
    engine::Ref<engine::Button> bUnlockMoney;
    engine::Ref<engine::Button> bNext;
    engine::Ref<engine::Button> bPrevious;
    engine::Ref<engine::Button> bReset;
    engine::Ref<engine::Button> bPreviousHands;
    engine::Ref<engine::Text> tPrice;
    engine::Ref<engine::Text> tPriceAd;
    // The coin balance, written by Player::SetMoney.
    engine::Ref<engine::Text> tMoney;
    engine::Ref<engine::Transform> capsulesParent;
    engine::Ref<engine::Button> bSkin;
    engine::Ref<engine::Text> tSkinPrice;
    // Over the skin button while the skin is not bought.
    engine::Ref<engine::GameObject> iLock;
    // The hand's name of the capsule in front; its lock ("Level\n{0}"); why it cannot be taken ("{0}").
    engine::Ref<engine::Text> tCapsuleName;
    engine::Ref<engine::Text> tCapsuleLock;
    engine::Ref<engine::Text> tLockReason;

    // Once, from the game's start: previous hands cleared, Play hidden, room shown, buttons wired.
    void Init();
    // Entry into Lab (and the reset button): every power under the character reset, back to the first capsule
    // with plain hands.
    void Reset();
    // Activates the room (the parent of capsulesParent).
    void ShowCapsuleRoom();
    // The capsule at row position `index`, or null.
    Capsule* GetCapsule(int index) const;
    int capsuleCount() const;
    void NextCapsule();
    void PreviousCapsule();
    // Takes the capsule in front of the character: the right arm first, then the left.
    void Choice(Capsule* capsule);
    // Browsing and choosing off; UsableButtons after `timeLock` s, or LabEnd after `timeLock` + 0.25 s once both
    // arms are ready.
    void LockButtons(float timeLock);
    void UsableButtons();
    void LabEnd();
    // Pays for the capsule in front with a rewarded ad / with coins, then takes it.
    void UnlockWithAd();
    void UnlockWithMoney();
    // Gives both arms the hands chosen last (no capsule is charged or marked chosen).
    void PreviousHands();
    // The reset button: a sound, then Reset().
    void ResetChoices();
    // The skin button (see the header).
    void SkinPressed();
    // The capsule in front takes its skin material, the skin is stored as bought and put on.
    void UnlockSkin();
    // Toggles the skin of hand `index` on the right arm, then on the left arm.
    void SetSkins(int index);
    // After each move: the skin button's state, price and place for the capsule in front.
    void SetSkinButton();
    // The Play button: an interstitial opportunity, then Play().
    void PlayPressed();
    // State Playing, room hidden, map shown, the player at the first step's start point, the map launched.
    void Play();

    int posValue() const { return _posValue; }
    bool skinActivated() const { return _bSkinActivated; }
    bool isSkinUnlocked(int position) const;
    // Hand IDs chosen last for the right (0) and the left (1) arm; -1 when unset.
    int previousHand(int arm) const { return _previousHands[arm]; }

    // Shows the previous-hands button exactly when both previous hands are set.
    void OnEnable() override;

private:
    void ResetPowers();
    void ShowPreviousHandsIfSet();
    void LoadSkins();
    // Name, lock label and lock reason of the capsule in front.
    void ShowCapsuleInfo();
    void SlideSkinButton(float x, bool bounce, bool activateOnArrival);
    void SetSkinButtonTouchable(bool touchable);
    bool _bSkinActivated = false;
    std::vector<bool> _isSkinUnlocked;
    int _posValue = 0;
    int _posValueMax = 0;
    int _previousHands[2] = {-1, -1};
    engine::Ref<Capsule> _capsuleSelected;
};

} // namespace Pellara
