/*
 * Runs the rating dialog from opening to result and records through ADataManager whether it was
 * shown and answered. Show resets the pages and lights the stars; a star click goes through
 * SelectStar, which either turns to the feedback page or submits and opens the store. Both ways of
 * rating end in Submit, which reports the result and sets the done flag that blocks later shows.
 * The close button bypasses Submit, so that flag stays as it was.
 */
#include "kit/services/pl_rate_popup.h"

#include <nlohmann/json.hpp>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "shared/store/a_data_manager.h"

namespace Pellara::Hubwork {

namespace {
void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
} // namespace

// Anything but an object is reported and leaves `out` as it was; an absent key leaves its own
// reference unchanged.
void ReadValue(const nlohmann::json& j, PLRatePopup::StarButton& out, engine::LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.FieldError(j, "a star {\"image\": {\"ref\": ...}, \"button\": {\"ref\": ...}}");
        return;
    }
    if (auto it = j.find("image"); it != j.end()) engine::ReadValue(*it, out.image, ctx);
    if (auto it = j.find("button"); it != j.end()) engine::ReadValue(*it, out.button, ctx);
}

void PLRatePopup::Awake() {
    InitPopup(-1);
    InitButtons();
}

// Call this once, since each call adds another set of listeners. They hold a Ref and test it
// before use, so a click that arrives after the popup is gone does nothing.
void PLRatePopup::InitButtons() {
    engine::Ref<PLRatePopup> self(this);
    if (_bStarClose) _bStarClose->onClick.AddListener([self] {
        if (!self) return;
        self->Hide();
        self->onComplete.Invoke(false);
    });
    if (_bImprovementSubmit) _bImprovementSubmit->onClick.AddListener([self] {
        if (!self) return;
        self->Hide();
        self->Submit();
    });
    for (size_t i = 0; i < _bStars.size(); ++i)
        if (engine::Button* button = _bStars[i].button.Get())
            button->onClick.AddListener([self, index = static_cast<int>(i)] {
                if (self) self->SelectStar(index, true);
            });
}

void PLRatePopup::Show(int value) {
    if (GetRatePopupDone()) return;
    if (showOnce && GetRatePopupShown()) return;
    gameObject()->SetActive(true);
    InitPopup(value);
    SetRatePopupShown(true);
}

// Brings back the star page, which Submit or a low rating may have hidden during an earlier show.
// A negative value stands for initialValue: with the default, -1 gives index 4 and lights five
// stars.
void PLRatePopup::InitPopup(int value) {
    SetShown(_starsWindow.Get(), true);
    SetShown(_improvementWindow.Get(), false);
    SelectStar(value < 0 ? initialValue : value, false);
}

void PLRatePopup::SelectStar(int index, bool submit) {
    for (size_t j = 0; j < _bStars.size(); ++j)
        if (engine::Image* image = _bStars[j].image.Get()) image->sprite = static_cast<int>(j) > index ? _iEmptyStar : _iStar;
    if (!submit) return;
    // The index starts at 0 while the limit counts stars: with the default 4, index 2 (three
    // stars) is below 3 and leads to feedback, and index 3 (four stars) goes on to the store.
    if (index < minValueForRedirect - 1) {
        SetShown(_improvementWindow.Get(), true);
        SetShown(_starsWindow.Get(), false);
        return;
    }
    Submit();
    Hide();
    OpenStorePage();
}

void PLRatePopup::Submit() {
    SetShown(_starsWindow.Get(), false);
    onComplete.Invoke(true);
    SetRatePopupDone(true);
}

void PLRatePopup::OpenStorePage() {
    engine::Platform* platform = world().Service<engine::Platform>();
    if (!platform) {
        world().log().Warning("[Hubwork] PLRatePopup : no platform to open the store page");
        return;
    }
    platform->OpenUrl(STORE_ADDRESS + platform->PackageId());
}

void PLRatePopup::Hide() { gameObject()->SetActive(false); }

bool PLRatePopup::GetRatePopupShown() const { return ADataManager::GetBool(RATE_POPUP_SHOWN); }
void PLRatePopup::SetRatePopupShown(bool shown) { ADataManager::SetBool(RATE_POPUP_SHOWN, shown); }
bool PLRatePopup::GetRatePopupDone() const { return ADataManager::GetBool(RATE_POPUP_DONE); }
void PLRatePopup::SetRatePopupDone(bool done) { ADataManager::SetBool(RATE_POPUP_DONE, done); }

} // namespace Pellara::Hubwork
