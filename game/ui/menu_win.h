#pragma once
// MenuWin: the win screen. Next goes back to Home (the next level's map) through an interstitial opportunity.
#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
}

namespace Pellara {

class MenuWin : public AMenu {
public:
    engine::Ref<engine::Button> bNext;

    // Wires bNext.
    void Start() override;
};

} // namespace Pellara
