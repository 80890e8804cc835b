/*
 * Passes presses of the two power buttons on to the player's arms and keeps the in-game hints and
 * level label in step with the screen. Start registers the listeners, and each press goes through
 * UsePower, which drops it while lockButtons is set or when the arm or its power is missing.
 * LockAction and UnlockAction change only a button's visibility, so they work independently of
 * lockButtons.
 */
#include "game/ui/menu_game.h"

#include "engine/core/world.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/ui/set_shown.h"

namespace Pellara {

void MenuGame::UsePower(Arm* arm, bool mode) {
    if (lockButtons || !arm) return;
    if (ArmPower* power = arm->power()) power->Action(mode);
}

void MenuGame::LockAction(bool mode) { SetShown(mode ? BPowerRight.Get() : BPowerLeft.Get(), false); }

void MenuGame::UnlockAction(bool mode) { SetShown(mode ? BPowerRight.Get() : BPowerLeft.Get(), true); }

void MenuGame::CloseTuto() { SetShown(tuto.Get(), false); }

void MenuGame::OnEnable() {
    if (DATAMANAGER) ShowPattern(tLevel.Get(), {std::to_string(DATAMANAGER->GetLevel())});
}

void MenuGame::Start() {
    engine::Ref<MenuGame> self(this);
    if (bBack) bBack->onClick.AddListener([self] {
        if (self) self->GoHomeAfterInterstitial();
    });
    // Looked up at each press, so the character of that moment fires; a null result ends in
    // UsePower.
    auto arm = [](bool right) -> Arm* {
        Character* c = PLAYER ? PLAYER->character() : nullptr;
        if (!c) return nullptr;
        return right ? c->armR.Get() : c->armL.Get();
    };
    if (BPowerLeft) BPowerLeft->onClick.AddListener([self, arm] {
        if (self) self->UsePower(arm(false), false);
    });
    if (BPowerRight) BPowerRight->onClick.AddListener([self, arm] {
        if (self) self->UsePower(arm(true), true);
    });
    SetShown(tuto.Get(), true);
    Invoke("CloseTuto", TUTO_SECONDS);
    // Once the grid is off it no longer arranges the buttons, so LockAction can hide one without
    // the other being moved.
    InvokeCallback(0, [self] {
        if (!self) return;
        if (self->BPowerRight)
            if (auto* grid = self->BPowerRight->GetComponentInParent<engine::GridLayoutGroup>()) grid->SetEnabled(false);
        if (self->BPowerLeft) self->BPowerLeft->SetInteractable(true);
        if (self->BPowerRight) self->BPowerRight->SetInteractable(true);
    });
    SetShown(moveFaster.Get(), false);
}

} // namespace Pellara
