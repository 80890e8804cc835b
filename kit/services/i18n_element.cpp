/*
 * Keeps one text label showing the translation of a key. Awake finds the label, settles the key
 * and subscribes to language changes; SetKey, SetArguments and that subscription all end in
 * UpdateText, which translates first and fills the numbered places afterwards.
 */
#include "kit/services/i18n_element.h"

#include <utility>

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
    // A key given before the element woke (its screen was hidden) stands.
    if (_key.empty()) _key = label->text();
    usingRichText = label->richText;
    (usingRichText ? _richText : _text) = engine::Ref<engine::Text>(label);

    // Runs before the manager check, so the label is filled even when there is nothing to
    // subscribe to.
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
    if (!label) return;
    PLManager* hub = plManager();
    I18nManager* manager = hub ? hub->i18nManager() : nullptr;
    label->SetText(Format(manager ? manager->GetString(_key, gameObject()) : _key, _arguments));
}

void I18nElement::SetKey(std::string key) {
    // Before Awake there is no label, so the key is just stored and Awake picks it up.
    _key = std::move(key);
    UpdateText();
}

void I18nElement::SetArguments(std::vector<std::string> arguments) {
    _arguments = std::move(arguments);
    UpdateText();
}

std::string I18nElement::Format(const std::string& pattern, const std::vector<std::string>& arguments) {
    if (arguments.empty()) return pattern;
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const size_t close = pattern[i] == '{' ? pattern.find('}', i + 1) : std::string::npos;
        // Accepts one to three characters between the braces, so "{}" stays as written and the
        // index cannot exceed 999 or overflow the conversion. In "Level {0}" the braces are at 6
        // and 8, leaving "0".
        if (close != std::string::npos && close > i + 1 && close - i <= 4) {
            const std::string digits = pattern.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const size_t index = std::stoul(digits);
                if (index < arguments.size()) {
                    out += arguments[index];
                    // The loop's own increment then steps past the brace; inserted text is not
                    // scanned again for places.
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

void I18nElement::OnDestroyNotQuitting() {
    // Uses the manager remembered at subscription, because the listener id belongs to that one's
    // list.
    if (I18nManager* manager = _subscribedTo.Get()) manager->onChange.Remove(_listenerId);
    _subscribedTo = {};
}

} // namespace Pellara::Hubwork
