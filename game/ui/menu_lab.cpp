/*
 * Runs the lab as a cursor over the capsule row: _posValue is the position and _capsuleSelected
 * the capsule there, and both must change together. Init comes first, as it loads the skin flags,
 * finds the row's end and registers the listeners; Reset prepares each new round of choosing.
 * Moves and choices end in LockButtons, which hides the actions and schedules UsableButtons, or
 * LabEnd when both arms are ready. The skin button runs beside this, with _bSkinActivated telling
 * the press that slides it out from the press that pays.
 */
#include "game/ui/menu_lab.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/arm.h"
#include "game/player/player.h"
#include "game/powers/power.h"
#include "game/ui/capsule.h"
#include "game/ui/menu_game.h"
#include "game/ui/set_shown.h"
#include "shared/store/a_data_manager.h"

namespace Pellara {

namespace {

// A visible button that takes presses (opaque) or not (half transparent).
void SetUsable(engine::Button* button, bool usable) {
    if (!button) return;
    // The button's own target graphic is dimmed if it has one, else a graphic on the same object.
    engine::Graphic* image = button->targetGraphic ? button->targetGraphic.Get() : button->GetComponent<engine::Graphic>();
    if (image) image->SetColor({1, 1, 1, usable ? 1.0f : 0.5f});
    button->SetEnabled(usable);
}

Character* TheCharacter() { return PLBehaviour::PLAYER ? PLBehaviour::PLAYER->character() : nullptr; }

// The stored level is the one still to be won, so level 4 counts as three completed. A capsule
// with unlockLevel 3 is then open, because the tests here lock it only while the count is below
// unlockLevel.
int CompletedLevels() {
    return (PLBehaviour::DATAMANAGER ? PLBehaviour::DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL) - 1;
}

} // namespace

void MenuLab::Init() {
    LoadSkins();
    _previousHands[0] = _previousHands[1] = -1;
    SetShown(bPlay.Get(), false);
    ShowCapsuleRoom();
    _capsuleSelected = GetCapsule(_posValue);
    // Five capsules give positions 0 to 4. An empty row gives -1, and NextCapsule then refuses to
    // move from 0.
    _posValueMax = capsuleCount() - 1;
    if (capsuleCount() < 2)
        world().log().Error("MenuLab: the lab needs at least two capsules under capsulesParent, found " +
                            std::to_string(capsuleCount()));

    engine::Ref<MenuLab> self(this);
    // Binds a button to a member function and skips a button that is not set. The helper borrows
    // the local `self`, but each listener takes its own copy, since it runs after Init has
    // returned.
    auto wire = [&self](const engine::Ref<engine::Button>& button, void (MenuLab::*fn)()) {
        if (button) button->onClick.AddListener([self, fn] {
            if (self) (self.Get()->*fn)();
        });
    };
    wire(bNext, &MenuLab::NextCapsule);
    wire(bPrevious, &MenuLab::PreviousCapsule);
    if (bChoice) bChoice->onClick.AddListener([self] {
        if (self) self->Choice(self->GetCapsule(self->_posValue));
    });
    wire(bUnlock, &MenuLab::UnlockWithAd);
    wire(bUnlockMoney, &MenuLab::UnlockWithMoney);
    wire(bReset, &MenuLab::ResetChoices);
    wire(bPlay, &MenuLab::PlayPressed);
    wire(bPreviousHands, &MenuLab::PreviousHands);
    wire(bSkin, &MenuLab::SkinPressed);
    ShowPreviousHandsIfSet();
}

void MenuLab::LoadSkins() {
    if (tSkinPrice && tSkinPrice->transform()->parent()) SetShown(tSkinPrice->transform()->parent()->gameObject(), true);
    _isSkinUnlocked.assign(static_cast<size_t>(capsuleCount()), false);
    // Position p reads the key ending in p + 1, while UnlockSkin stores under the capsule's ID.
    // The row order therefore has to keep ID equal to position + 1 for a bought skin to be found
    // at the next load.
    for (int p = 0; p < capsuleCount(); ++p)
        _isSkinUnlocked[static_cast<size_t>(p)] = ADataManager::GetBool(Capsule::SKIN_KEY + std::to_string(p + 1));
}

bool MenuLab::isSkinUnlocked(int position) const {
    return position >= 0 && position < static_cast<int>(_isSkinUnlocked.size()) && _isSkinUnlocked[static_cast<size_t>(position)];
}

void MenuLab::Reset() {
    ResetPowers();
    if (GAME && GAME->map()) SetShown(GAME->map(), false);
    ShowCapsuleRoom();
    SetShown(bPrevious.Get(), true);
    SetShown(bNext.Get(), true);
    SetShown(bChoice.Get(), true);
    SetShown(bPlay.Get(), false);
    SetShown(bReset.Get(), false);
    ShowPreviousHandsIfSet();
    SetUsable(bNext.Get(), true);
    SetUsable(bPrevious.Get(), false);
    // The cursor goes back to 0 before the skin button and capsule texts are refreshed below,
    // because they read _posValue and _capsuleSelected.
    _posValue = 0;
    _capsuleSelected = GetCapsule(0);
    if (GAME && GAME->menuGame) {
        GAME->menuGame->UnlockAction(true);
        GAME->menuGame->UnlockAction(false);
    }
    if (PLAYER) PLAYER->Reset();
    SetSkinButtonTouchable(true);
    // Clearing this before SetSkinButton keeps the button parked, and the next press slides it out
    // instead of paying.
    _bSkinActivated = false;
    if (tSkinPrice && _capsuleSelected) tSkinPrice->SetText(std::to_string(_capsuleSelected->skinPrice));
    if (bSkin)
        if (auto* rect = bSkin->GetComponent<engine::RectTransform>()) rect->SetAnchoredPositionX(SKIN_ANCHOR_CLOSE);
    SetShown(iLock.Get(), !isSkinUnlocked(_posValue));
    SetSkinButton();
    ShowCapsuleInfo();
}

void MenuLab::ResetPowers() {
    Character* character = TheCharacter();
    if (!character) return;
    // Hidden hands too: the way back from a level hides every hand before the lab opens, and a kraken that still
    // holds last run's prisoner must let it go.
    std::vector<engine::Component*> powers;
    character->gameObject()->FindComponentsInChildren(
        [](engine::Component* c) { return dynamic_cast<ArmPower*>(c) != nullptr; }, true, powers);
    // The cast cannot give null here, because the search kept only components that are an
    // ArmPower.
    for (engine::Component* power : powers) dynamic_cast<ArmPower*>(power)->Reset();
}

void MenuLab::ShowCapsuleRoom() {
    if (capsulesParent && capsulesParent->parent()) SetShown(capsulesParent->parent()->gameObject(), true);
}

Capsule* MenuLab::GetCapsule(int index) const {
    if (!capsulesParent || index < 0 || index >= capsulesParent->childCount()) return nullptr;
    return capsulesParent->GetChild(index)->gameObject()->GetComponent<Capsule>();
}

int MenuLab::capsuleCount() const { return capsulesParent ? capsulesParent->childCount() : 0; }

void MenuLab::NextCapsule() {
    if (_posValue >= _posValueMax) return;
    PlayEffectRandomPitch("SelectCapsule");
    if (Character* c = TheCharacter()) c->ChoiceMoveRight();
    // The position is raised before the lookup: from 2 the cursor goes to 3 and child 3 is
    // selected, so the refreshes below already see the new capsule.
    _capsuleSelected = GetCapsule(++_posValue);
    LockButtons(0.275f);
    SetSkinButton();
    ShowCapsuleInfo();
}

void MenuLab::PreviousCapsule() {
    if (_posValue <= 0) return;
    PlayEffectRandomPitch("SelectCapsule");
    if (Character* c = TheCharacter()) c->ChoiceMoveLeft();
    _capsuleSelected = GetCapsule(--_posValue);
    LockButtons(0.275f);
    SetSkinButton();
    ShowCapsuleInfo();
}

// Must be called after the arms have been given their hands, since the ready flags are read now
// and not when the delay ends. A lock of 2 s with both arms ready leads to LabEnd after 2.25 s; a
// browsing step with an arm still free leads to UsableButtons after 0.275 s.
void MenuLab::LockButtons(float timeLock) {
    SetUsable(bNext.Get(), false);
    SetUsable(bPrevious.Get(), false);
    SetShown(bReset.Get(), false);
    SetShown(bChoice.Get(), false);
    SetShown(bUnlock.Get(), false);
    SetShown(bUnlockMoney.Get(), false);
    SetShown(tLockReason.Get(), false);
    Character* c = TheCharacter();
    if (c && c->armRReady() && c->armLReady()) Invoke("LabEnd", timeLock + 0.25f);
    else Invoke("UsableButtons", timeLock);
}

// Works from the position at the time it fires. The ends of the row keep their outward button off,
// and a fake capsule can be passed but offers no action. For the others the order of tests
// matters: the level lock comes before any price, so a locked reward capsule shows its reason and
// no way to pay.
void MenuLab::UsableButtons() {
    if (_posValue != _posValueMax) SetUsable(bNext.Get(), true);
    if (_posValue != 0) SetUsable(bPrevious.Get(), true);
    Character* character = TheCharacter();
    // There is something to undo only once the right arm has its hand.
    if (character && character->armRReady()) SetShown(bReset.Get(), true);
    Capsule* c = GetCapsule(_posValue);
    if (!c || c->isFake) return;
    if (CompletedLevels() < c->unlockLevel) {
        // The Choose button's place says what opens the capsule.
        SetShown(tLockReason.Get(), true);
        ShowPattern(tLockReason.Get(), {std::to_string(c->unlockLevel)});
        return;
    }
    if (!c->isReward) {
        SetShown(bChoice.Get(), true);
        return;
    }
    if (tPrice) tPrice->SetText(std::to_string(c->price));
    if (tPriceAd) tPriceAd->SetText(std::to_string(c->price) + "$");
    // Exactly one of the two unlock buttons is shown. At a price of 300, a balance of 300 offers
    // coins and 299 offers the ad; without a player it is the ad.
    const bool coinsCover = PLAYER && PLAYER->money() >= c->price;
    SetShown(bUnlock.Get(), !coinsCover);
    SetShown(bUnlockMoney.Get(), coinsCover);
}

// The passed capsule gets the delayed Chosen call, while the hand ID comes from _capsuleSelected,
// so both need to be the same capsule.
void MenuLab::Choice(Capsule* capsule) {
    Character* c = TheCharacter();
    if (!capsule || !c || !_capsuleSelected) return;
    capsule->Invoke("Chosen", 0.6f);
    PlayEffectRandomPitch("SelectChoose");
    const int id = _capsuleSelected->ID;
    // A ready right arm means the first choice is made, so this one goes to the left. Choosing ID
    // 3 and then ID 5 leaves _previousHands as {3, 5}.
    if (c->armRReady()) {
        c->ActionChoiceArmL(id);
        SetShown(bChoice.Get(), false);
        SetShown(bUnlock.Get(), false);
        SetShown(bUnlockMoney.Get(), false);
        _previousHands[1] = id;
    } else {
        c->ActionChoiceArmR(id);
        _previousHands[0] = id;
    }
    // Comes after the arm call so that the second choice can lead to LabEnd.
    LockButtons(2);
    SetShown(bPreviousHands.Get(), false);
}

void MenuLab::LabEnd() {
    SetShown(bPlay.Get(), true);
    // Browsing is hidden here, not just dimmed as in LockButtons; Reset shows both buttons again.
    SetShown(bNext.Get(), false);
    SetShown(bPrevious.Get(), false);
    SetShown(bReset.Get(), true);
}

void MenuLab::UnlockWithAd() {
    engine::Ref<MenuLab> self(this);
    // The answer comes later, so the capsule on offer is fixed before the ad. Without a reward
    // nothing changes and the offer stays.
    engine::Ref<Capsule> capsule(GetCapsule(_posValue));
    ShowRewarded([self, capsule](bool rewarded) {
        if (!rewarded || !self || !capsule) return;
        SetShown(capsule->iAd.Get(), false);
        self->Choice(capsule.Get());
    });
}

void MenuLab::UnlockWithMoney() {
    Capsule* c = GetCapsule(_posValue);
    if (!c || !PLAYER) return;
    // The balance was compared with the price in UsableButtons, which shows this button only when
    // coins cover it. With 500 coins and a price of 300, 200 remain.
    PLAYER->SetMoney(PLAYER->money() - c->price);
    SetShown(c->iAd.Get(), false);
    Choice(c);
}

void MenuLab::PreviousHands() {
    Character* c = TheCharacter();
    // One unset hand is enough to refuse, so SetArms is not given -1 from here.
    if (!c || _previousHands[0] == -1 || _previousHands[1] == -1) return;
    c->SetArms(_previousHands[0], _previousHands[1]);
    SetShown(bPreviousHands.Get(), false);
    SetShown(bChoice.Get(), false);
    SetShown(bUnlock.Get(), false);
    LockButtons(0.2f);
}

void MenuLab::ResetChoices() {
    PlayEffectRandomPitch("SelectResetHand");
    Reset();
}

void MenuLab::PlayPressed() {
    engine::Ref<MenuLab> self(this);
    ShowInterstitial([self] {
        if (self) self->Play();
    });
}

void MenuLab::Play() {
    if (GAME) GAME->SetState(States::Playing);
    if (capsulesParent && capsulesParent->parent()) SetShown(capsulesParent->parent()->gameObject(), false);
    Map* map = GAME ? GAME->map() : nullptr;
    SetShown(map, true);
    auto* tweens = world().Service<engine::TweenSystem>();
    if (Character* c = TheCharacter()) {
        // A move from browsing may still be running and would pull the character away from the
        // zero position set next, so it is stopped first.
        if (tweens) tweens->Kill(c->transform());
        c->transform()->SetLocalPosition(engine::Vec3(0));
    }
    if (PLAYER) {
        if (tweens) tweens->Kill(PLAYER->transform());
        // The start point comes from the map's running step. Without one the error is logged, the
        // player stays in place and the map is still launched.
        Step* step = map ? map->runningStep() : nullptr;
        if (step && step->startPos) {
            PLAYER->transform()->SetPosition(step->startPos->position());
            PLAYER->transform()->SetRotation(step->startPos->rotation());
        } else {
            world().log().Error("MenuLab: the map has no first step with a start point");
        }
    }
    // Last, so that the map is visible and the player placed before the level begins.
    if (map) map->LaunchGame();
}

void MenuLab::SetSkinButton() {
    if (!bSkin) return;
    const Capsule* c = _capsuleSelected.Get();
    // A locked capsule or a skinPrice of -1 makes the button unusable and parks it below.
    const bool usable = c && !c->isLocked() && c->skinPrice != -1;
    bSkin->SetInteractable(usable);
    if (tSkinPrice && c) tSkinPrice->SetText(std::to_string(c->skinPrice));
    SetShown(iLock.Get(), !isSkinUnlocked(_posValue));
    auto* rect = bSkin->GetComponent<engine::RectTransform>();
    // A bought skin parks the button too, but leaves it interactable so that presses can toggle
    // the skin.
    if (isSkinUnlocked(_posValue) || !usable) {
        if (rect) rect->SetAnchoredPositionX(SKIN_ANCHOR_CLOSE);
        return;
    }
    // The opened state survives a move: after passing a bought skin, the button slides out again
    // at the next capsule that has one for sale, and a press there pays directly.
    if (_bSkinActivated) SlideSkinButton(SKIN_ANCHOR_OPEN_MONEY, true, true);
}

void MenuLab::SkinPressed() {
    PlayEffectRandomPitch("SelectSkin");
    Capsule* c = GetCapsule(_posValue);
    if (!c) return;
    if (isSkinUnlocked(_posValue)) {
        SetSkins(c->ID);
        return;
    }
    if (_bSkinActivated) {
        if (!PLAYER) return;
        if (PLAYER->money() < c->skinPrice) {
            engine::Ref<MenuLab> self(this);
            const int position = _posValue;
            ShowRewarded([self, position](bool rewarded) {
                // UnlockSkin acts on the capsule in front, so the reward is used only if the
                // cursor has not moved since the press.
                if (rewarded && self && self->_posValue == position) self->UnlockSkin();
            });
        } else {
            PLAYER->SetMoney(PLAYER->money() - c->skinPrice);
            UnlockSkin();
        }
        return;
    }
    // Touches stay off during the slide, so a quick second press cannot pay before the price is in
    // view. The arrival callback turns them on again and sets _bSkinActivated.
    SetSkinButtonTouchable(false);
    SlideSkinButton(SKIN_ANCHOR_OPEN_MONEY, true, true);
}

// Payment is the caller's part: SkinPressed takes the coins or waits for the reward before calling
// this.
void MenuLab::UnlockSkin() {
    Capsule* c = GetCapsule(_posValue);
    if (!c) return;
    c->SetSkinColor();
    SetSkinButtonTouchable(true);
    _bSkinActivated = false;
    // The flag in memory serves this session, and the stored value is what LoadSkins reads next
    // time.
    if (_posValue >= 0 && _posValue < static_cast<int>(_isSkinUnlocked.size()))
        _isSkinUnlocked[static_cast<size_t>(_posValue)] = true;
    ADataManager::SetBool(Capsule::SKIN_KEY + std::to_string(c->ID), true);
    // The last argument is false so that arriving at the parked place does not mark the button as
    // opened.
    SlideSkinButton(SKIN_ANCHOR_CLOSE, false, false);
    SetSkins(c->ID);
    SetShown(iLock.Get(), false);
}

void MenuLab::SetSkins(int index) {
    Character* c = TheCharacter();
    if (!c) return;
    // Each arm is handled on its own: a missing arm, an index outside its hands, an empty slot or
    // a hand without a Power is skipped, and the other arm still changes.
    for (Arm* arm : {c->armR.Get(), c->armL.Get()}) {
        if (!arm || index < 0 || index >= static_cast<int>(arm->hands.size()) || !arm->hands[static_cast<size_t>(index)])
            continue;
        if (auto* power = arm->hands[static_cast<size_t>(index)]->GetComponent<Power>()) power->ChangeSkin();
    }
}

void MenuLab::SlideSkinButton(float x, bool bounce, bool activateOnArrival) {
    auto* rect = bSkin ? bSkin->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    engine::Ref<MenuLab> self(this);
    auto arrived = [self, activateOnArrival] {
        if (!self || !activateOnArrival) return;
        self->SetSkinButtonTouchable(true);
        self->_bSkinActivated = true;
    };
    engine::Tween slide = engine::AnchorPosX(rect, x, SKIN_SLIDE_SECONDS);
    // Without a running tween the button jumps to its place and the arrival step runs at once;
    // otherwise the button would stay untouchable after SkinPressed.
    if (!slide.IsActive()) {
        rect->SetAnchoredPositionX(x);
        arrived();
        return;
    }
    slide.SetEase(bounce ? engine::Ease::OutBounce : engine::Ease::Linear).OnComplete(arrived);
}

// Changes only whether the image receives pointer hits, so it does not disturb the interactable
// state set by SetSkinButton.
void MenuLab::SetSkinButtonTouchable(bool touchable) {
    if (!bSkin) return;
    engine::Graphic* image = bSkin->targetGraphic ? bSkin->targetGraphic.Get() : bSkin->GetComponent<engine::Graphic>();
    if (image) image->raycastTarget = touchable;
}

void MenuLab::ShowCapsuleInfo() {
    const Capsule* c = _capsuleSelected.Get();
    if (tCapsuleName && c) {
        ShowTranslation(tCapsuleName.Get(), c->handName);
    }
    // No selected capsule counts as not locked, which hides the label and keeps the null pointer
    // from being read below.
    const bool locked = c && CompletedLevels() < c->unlockLevel;
    SetShown(tCapsuleLock.Get(), locked);
    if (locked) ShowPattern(tCapsuleLock.Get(), {std::to_string(c->unlockLevel)});
}

void MenuLab::OnEnable() { ShowPreviousHandsIfSet(); }

void MenuLab::ShowPreviousHandsIfSet() {
    SetShown(bPreviousHands.Get(), _previousHands[0] != -1 && _previousHands[1] != -1);
}

} // namespace Pellara
