#pragma once
// MenuLose: the lose screen. Retry goes back to Home (which replays the same map) through an interstitial opportunity.
#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
}

namespace Pellara {

class MenuLose : public AMenu {
public:
    engine::Ref<engine::Button> bRetry;

    // Wires bRetry.
    void Start() override;
};

} // namespace Pellara
