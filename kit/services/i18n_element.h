#pragma once
// I18nElement: translates the label on its object. At creation the label's authored text becomes the key; the
// label is rewritten now and on every language change (the hub's i18nManager onChange). Destroyed during play,
// it unsubscribes; while the application quits it leaves the manager alone.
//
// A Text with rich text switched off is the plain label; one with rich text on is the rich-text label.
// An object without a Text logs "Text component not found for translation" and the element does nothing.
#include <string>

#include "kit/hub/base_manager.h"

namespace engine {
class Text;
} // namespace engine

namespace Pellara::Hubwork {

class I18nManager;

class I18nElement : public BaseManager {
public:
    // True when the label is a rich-text label.
    bool usingRichText = false;

    void Awake() override;
    // Sets the label to the translation of the key; nothing without a label or an i18nManager.
    void UpdateText();

    const std::string& key() const { return _key; }

protected:
    void OnDestroyNotQuitting() override;

private:
    std::string _key;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Text> _richText;
    engine::Ref<I18nManager> _subscribedTo;
    int _listenerId = 0;
};

} // namespace Pellara::Hubwork
