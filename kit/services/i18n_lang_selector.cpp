/*
 * Sets up one language button: Init shows the flag and installs the click action, looking up the
 * manager through the hub each time.
 */
#include "kit/services/i18n_lang_selector.h"

#include <utility>

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "kit/hub/base_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_manager.h"

namespace Pellara::Hubwork {

namespace {

I18nManager* HubI18n() {
    PLManager* hub = BaseManager::PLMANAGER.Get();
    return hub ? hub->i18nManager() : nullptr;
}

} // namespace

void LangSelector::Init(const std::string& lang, std::function<void()> onChoose) {
    _lang = lang;
    if (engine::Image* image = icon.Get()) {
        const I18nManager* manager = HubI18n();
        image->sprite = manager ? manager->GetLangSprite(lang) : nullptr;
    }
    engine::Button* button = bLang.Get();
    if (!button) return;
    // Clearing both lists lets Init be called again without one click switching to several
    // languages.
    button->onClick.bindings.clear();
    button->onClick.RemoveAllListeners();
    // Captures copies and not the selector, so the action does not depend on its later state.
    button->onClick.AddListener([lang, onChoose = std::move(onChoose)] {
        if (I18nManager* manager = HubI18n()) manager->SetLanguage(lang);
        if (onChoose) onChoose();
    });
}

} // namespace Pellara::Hubwork
