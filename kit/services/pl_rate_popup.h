#pragma once
// PLRatePopup: asks the player to rate the game. A row of stars, a close button and, after a low rating, a
// feedback page with a submit button. A rating of at least minValueForRedirect stars is submitted at once and
// opens the game's store page; a lower one shows the feedback page, whose submit ends the rating. Once a rating
// was submitted (RATE_POPUP_DONE) the popup never shows again; with showOnce it shows at most once per device.
// onComplete(true) follows a submitted rating, onComplete(false) a close without rating.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/listeners.h"
#include "kit/hub/base_manager.h"

namespace engine {
class Button;
class LoadContext;
class GameObject;
class Image;
class Sprite;
} // namespace engine

namespace Pellara::Hubwork {

class PLRatePopup : public BaseManager {
public:
    static constexpr const char* RATE_POPUP_SHOWN = "RATE_POPUP_SHOWN";
    static constexpr const char* RATE_POPUP_DONE = "RATE_POPUP_DONE";
    // The store address of the application: this prefix and its package identifier.
    static constexpr const char* STORE_ADDRESS = "market://details?id=";

    struct StarButton {
        engine::Ref<engine::Image> image;
        engine::Ref<engine::Button> button;
    };

    engine::Ref<engine::GameObject> _starsWindow;
    std::vector<StarButton> _bStars; // left to right; index 0 is one star
    engine::Ref<engine::Button> _bStarClose;
    engine::Ref<engine::GameObject> _improvementWindow;
    engine::Ref<engine::Button> _bImprovementSubmit;
    // Pictures of an unlit and a lit star.
    std::shared_ptr<engine::Sprite> _iEmptyStar;
    std::shared_ptr<engine::Sprite> _iStar;
    // Star index lit when the popup opens without an explicit value.
    int initialValue = 4;
    // Lowest number of stars (1-based) that leads to the store.
    int minValueForRedirect = 4;
    bool showOnce = false;
    engine::Listeners<void(bool)> onComplete;

    // Creation step: InitPopup(-1), then InitButtons().
    void Awake() override;
    virtual void InitPopup(int value = -1);
    virtual void InitButtons();
    // Opens the popup unless a rating was submitted (or, with showOnce, it was shown once already).
    virtual void Show(int value = -1);
    // Lights stars 0..index; with `submit`, a high rating submits and opens the store, a low one asks feedback.
    virtual void SelectStar(int index, bool submit = true);
    virtual void Submit();
    virtual void OpenStorePage();

    bool GetRatePopupShown() const;
    void SetRatePopupShown(bool shown);
    bool GetRatePopupDone() const;
    void SetRatePopupDone(bool done);

private:
    void Hide();
};

// Reads {"image": {"ref": ...}, "button": {"ref": ...}}.
void ReadValue(const nlohmann::json& j, PLRatePopup::StarButton& out, engine::LoadContext& ctx);

} // namespace Pellara::Hubwork
