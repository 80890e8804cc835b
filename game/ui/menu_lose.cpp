/*
 * Sends a press on bRetry to GoHomeAfterInterstitial, as long as the screen's Ref is still valid.
 */
#include "game/ui/menu_lose.h"

#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "game/ui/set_shown.h"

namespace Pellara {

void MenuLose::Start() {
    engine::Ref<MenuLose> self(this);
    if (bRetry) bRetry->onClick.AddListener([self] {
        if (self) self->GoHomeAfterInterstitial();
    });
}

} // namespace Pellara
