#pragma once
// MenuHome: the home screen in front of the lab room. Play leads to the lab; the settings button opens the kit's
// settings window; from level 4 on (three levels won) every display asks the rating popup to show.
#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Pellara {

namespace Hubwork {
class PLRatePopup;
}

class MenuHome : public AMenu {
public:
    static constexpr int RATE_POPUP_LEVEL = 4;
    static constexpr int RATE_REWARD = 100;

    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bSetting;
    // "Level N" at the top centre, from the translated pattern of the label ("Level {0}"); optional.
    engine::Ref<engine::Text> tLevel;
    // The kit's rating popup placed in this screen; optional.
    engine::Ref<Hubwork::PLRatePopup> ratePopup;

    // Shows the screen, then asks the rating popup from level RATE_POPUP_LEVEL on.
    void Display() override;
    // The rating popup's completion: a submitted rating (`ok`) adds RATE_REWARD coins.
    void OnRatePopupComplete(bool ok);

    void OnEnable() override;
    // Hides the current map, wires the buttons and rewards a submitted rating.
    void Start() override;
};

} // namespace Pellara
