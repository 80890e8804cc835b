#include "kit/services/i18n_element.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_manager.h"

namespace Pellara::Hubwork {

void I18nElement::Awake() {
    engine::Text* label = GetComponent<engine::Text>();
    if (!label) {
        world().log().Error("Text component not found for translation");
        return;
    }
    _key = label->text();
    usingRichText = label->richText;
    (usingRichText ? _richText : _text) = engine::Ref<engine::Text>(label);

    UpdateText();
    PLManager* hub = plManager();
    I18nManager* manager = hub ? hub->i18nManager() : nullptr;
    if (!manager) return;
    _subscribedTo = engine::Ref<I18nManager>(manager);
    // A Ref, so an element that died unsubscribed (destroyed while quitting) is skipped, not dereferenced.
    _listenerId = manager->onChange.Add([self = engine::Ref<I18nElement>(this)] {
        if (self) self->UpdateText();
    });
}

void I18nElement::UpdateText() {
    engine::Text* label = usingRichText ? _richText.Get() : _text.Get();
    PLManager* hub = plManager();
    I18nManager* manager = hub ? hub->i18nManager() : nullptr;
    if (!label || !manager) return;
    label->SetText(manager->GetString(_key, gameObject()));
}

void I18nElement::OnDestroyNotQuitting() {
    if (I18nManager* manager = _subscribedTo.Get()) manager->onChange.Remove(_listenerId);
    _subscribedTo = {};
}

} // namespace Pellara::Hubwork
