/*
 * Sends Next through GoHomeAfterInterstitial; the click handler rechecks its reference, since the
 * screen may be gone by then.
 */
#include "game/ui/menu_win.h"

#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "game/ui/set_shown.h"

namespace Pellara {

void MenuWin::Start() {
    engine::Ref<MenuWin> self(this);
    if (bNext) bNext->onClick.AddListener([self] {
        if (self) self->GoHomeAfterInterstitial();
    });
}

} // namespace Pellara
