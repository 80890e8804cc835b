#include "game/ui/menu_lab.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/ui/capsule.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_services.h"

namespace Pellara {

namespace {

// A visible button that takes presses (opaque) or not (half transparent).
void SetUsable(engine::Button* button, bool usable) {
    if (!button) return;
    engine::Graphic* image = button->targetGraphic ? button->targetGraphic.Get() : button->GetComponent<engine::Graphic>();
    if (image) image->SetColor({1, 1, 1, usable ? 1.0f : 0.5f});
    button->SetEnabled(usable);
}

Character* TheCharacter() { return PLBehaviour::PLAYER ? PLBehaviour::PLAYER->character() : nullptr; }

int CompletedLevels() {
    return (PLBehaviour::DATAMANAGER ? PLBehaviour::DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL) - 1;
}

} // namespace

void MenuLab::Init() {
    _previousHands[0] = _previousHands[1] = -1;
    SetShown(bPlay.Get(), false);
    ShowCapsuleRoom();
    _capsuleSelected = GetCapsule(_posValue);
    _posValueMax = capsuleCount() - 1;
    if (capsuleCount() < 2)
        world().log().Error("MenuLab: the lab needs at least two capsules under capsulesParent, found " +
                            std::to_string(capsuleCount()));

    engine::Ref<MenuLab> self(this);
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
    ShowPreviousHandsIfSet();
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
    _posValue = 0;
    _capsuleSelected = GetCapsule(0);
    if (GAME && GAME->menuGame) {
        GAME->menuGame->UnlockAction(true);
        GAME->menuGame->UnlockAction(false);
    }
    if (PLAYER) PLAYER->Reset();
}

void MenuLab::ResetPowers() {
    Character* character = TheCharacter();
    if (!character) return;
    // Hidden hands too: the way back from a level hides every hand before the lab opens, and a kraken that still
    // holds last run's prisoner must let it go.
    std::vector<engine::Component*> powers;
    character->gameObject()->FindComponentsInChildren(
        [](engine::Component* c) { return dynamic_cast<ArmPower*>(c) != nullptr; }, true, powers);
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
    PlayMenuSound(world(), "SelectCapsule");
    if (Character* c = TheCharacter()) c->ChoiceMoveRight();
    _capsuleSelected = GetCapsule(++_posValue);
    LockButtons(0.275f);
}

void MenuLab::PreviousCapsule() {
    if (_posValue <= 0) return;
    PlayMenuSound(world(), "SelectCapsule");
    if (Character* c = TheCharacter()) c->ChoiceMoveLeft();
    _capsuleSelected = GetCapsule(--_posValue);
    LockButtons(0.275f);
}

void MenuLab::LockButtons(float timeLock) {
    SetUsable(bNext.Get(), false);
    SetUsable(bPrevious.Get(), false);
    SetShown(bReset.Get(), false);
    SetShown(bChoice.Get(), false);
    SetShown(bUnlock.Get(), false);
    SetShown(bUnlockMoney.Get(), false);
    Character* c = TheCharacter();
    if (c && c->armRReady() && c->armLReady()) Invoke("LabEnd", timeLock + 0.25f);
    else Invoke("UsableButtons", timeLock);
}

void MenuLab::UsableButtons() {
    if (_posValue != _posValueMax) SetUsable(bNext.Get(), true);
    if (_posValue != 0) SetUsable(bPrevious.Get(), true);
    Character* character = TheCharacter();
    if (character && character->armRReady()) SetShown(bReset.Get(), true);
    Capsule* c = GetCapsule(_posValue);
    if (!c || c->isFake || CompletedLevels() < c->unlockLevel) return;
    if (!c->isReward) {
        SetShown(bChoice.Get(), true);
        return;
    }
    if (tPrice) tPrice->SetText(std::to_string(c->price));
    if (tPriceAd) tPriceAd->SetText(std::to_string(c->price) + "$");
    const bool coinsCover = PLAYER && PLAYER->money() >= c->price;
    SetShown(bUnlock.Get(), !coinsCover);
    SetShown(bUnlockMoney.Get(), coinsCover);
}

void MenuLab::Choice(Capsule* capsule) {
    Character* c = TheCharacter();
    if (!capsule || !c || !_capsuleSelected) return;
    capsule->Invoke("Chosen", 0.6f);
    PlayMenuSound(world(), "SelectChoose");
    const int id = _capsuleSelected->ID;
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
    LockButtons(2);
    SetShown(bPreviousHands.Get(), false);
}

void MenuLab::LabEnd() {
    SetShown(bPlay.Get(), true);
    SetShown(bNext.Get(), false);
    SetShown(bPrevious.Get(), false);
    SetShown(bReset.Get(), true);
}

void MenuLab::UnlockWithAd() {
    engine::Ref<MenuLab> self(this);
    engine::Ref<Capsule> capsule(GetCapsule(_posValue));
    RewardedOpportunity([self, capsule](bool rewarded) {
        if (!rewarded || !self || !capsule) return;
        SetShown(capsule->iAd.Get(), false);
        self->Choice(capsule.Get());
    });
}

void MenuLab::UnlockWithMoney() {
    Capsule* c = GetCapsule(_posValue);
    if (!c || !PLAYER) return;
    PLAYER->SetMoney(PLAYER->money() - c->price);
    SetShown(c->iAd.Get(), false);
    Choice(c);
}

void MenuLab::PreviousHands() {
    Character* c = TheCharacter();
    if (!c || _previousHands[0] == -1 || _previousHands[1] == -1) return;
    c->SetArms(_previousHands[0], _previousHands[1]);
    SetShown(bPreviousHands.Get(), false);
    SetShown(bChoice.Get(), false);
    SetShown(bUnlock.Get(), false);
    LockButtons(0.2f);
}

void MenuLab::ResetChoices() {
    PlayMenuSound(world(), "SelectResetHand");
    Reset();
}

void MenuLab::PlayPressed() {
    engine::Ref<MenuLab> self(this);
    InterstitialOpportunity([self] {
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
        if (tweens) tweens->Kill(c->transform());
        c->transform()->SetLocalPosition(engine::Vec3(0));
    }
    if (PLAYER) {
        if (tweens) tweens->Kill(PLAYER->transform());
        Step* step = map ? map->runningStep() : nullptr;
        if (step && step->startPos) {
            PLAYER->transform()->SetPosition(step->startPos->position());
            PLAYER->transform()->SetRotation(step->startPos->rotation());
        } else {
            world().log().Error("MenuLab: the map has no first step with a start point");
        }
    }
    if (map) map->LaunchGame();
}

void MenuLab::OnEnable() { ShowPreviousHandsIfSet(); }

void MenuLab::ShowPreviousHandsIfSet() {
    SetShown(bPreviousHands.Get(), _previousHands[0] != -1 && _previousHands[1] != -1);
}

} // namespace Pellara
