#pragma once
// MenuHome: the home screen in front of the lab room. Play leads to the lab; the settings button opens the kit's
// settings window; from level 4 on (three levels won) every display asks the rating popup to show.
#include <functional>

#include "game/core/pl_behaviour.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Pellara {

class MenuHome : public AMenu {
public:
    static constexpr int RATE_POPUP_LEVEL = 4;
    static constexpr int RATE_REWARD = 100;

    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bSetting;
    // "Level N" at the top centre; optional.
    engine::Ref<engine::Text> tLevel;
    // The rating popup's Show(-1) (the popup decides itself whether it really opens). Empty while the scene has
    // no rating popup.
    std::function<void(int)> ratePopupShow;

    // Shows the screen, then asks the rating popup from level RATE_POPUP_LEVEL on.
    void Display() override;
    // The rating popup's completion: a submitted rating (`ok`) adds RATE_REWARD coins.
    void OnRatePopupComplete(bool ok);

    void OnEnable() override;
    // Hides the current map and wires the buttons.
    void Start() override;
};

} // namespace Pellara
