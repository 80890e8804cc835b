/*
 * Connects the home screen to the game: Play switches the state to Lab, and the level label is
 * refreshed on each enable. Display requests the rating popup, whose answer comes back through the
 * listener set in Start to OnRatePopupComplete.
 */
#include "game/ui/menu_home.h"

#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/level/map.h"
#include "game/player/player.h"
#include "game/ui/set_shown.h"

namespace Pellara {

void MenuHome::Display() {
    AMenu::Display();
    if (DATAMANAGER && DATAMANAGER->GetLevel() >= RATE_POPUP_LEVEL && ratePopup) ShowRatePopup(ratePopup.Get());
}

void MenuHome::OnRatePopupComplete(bool ok) {
    // The reward goes on top of the current balance, so 250 coins become 350; a false `ok` changes
    // nothing.
    if (ok && PLAYER) PLAYER->SetMoney(PLAYER->money() + RATE_REWARD);
}

void MenuHome::OnEnable() {
    if (DATAMANAGER) ShowPattern(tLevel.Get(), {std::to_string(DATAMANAGER->GetLevel())});
}

void MenuHome::Start() {
    if (GAME && GAME->map()) SetShown(GAME->map(), false);
    if (bPlay) bPlay->onClick.AddListener([] {
        if (GAME) GAME->SetState(States::Lab);
    });
    engine::Ref<MenuHome> self(this);
    if (bSetting) bSetting->onClick.AddListener([self] {
        if (self) self->ShowSettings();
    });
    OnRatePopupAnswer(ratePopup.Get(), [self](bool ok) {
        if (self) self->OnRatePopupComplete(ok);
    });
}

} // namespace Pellara
