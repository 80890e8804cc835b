#pragma once
// I18nElement: translates the label on its object. At creation the label's authored text becomes the key; the
// label is rewritten now and on every language change (the hub's i18nManager onChange). Destroyed during play,
// it unsubscribes; while the application quits it leaves the manager alone.
//
// A key may be a pattern with numbered places ("Level {0}"): SetArguments fills them, now and after every
// language change. Without the hub's i18nManager the key itself (with its places filled) is shown.
//
// A Text with rich text switched off is the plain label; one with rich text on is the rich-text label.
// An object without a Text logs "Text component not found for translation" and the element does nothing.
#include <string>
#include <vector>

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
    // Sets the label to the translation of the key with its places filled; nothing without a label.
    void UpdateText();
    // Another key (a label that names what changes, such as the capsule in front); the label is rewritten at once.
    void SetKey(std::string key);
    // The texts for the key's places {0}, {1}...; the label is rewritten at once.
    void SetArguments(std::vector<std::string> arguments);

    const std::string& key() const { return _key; }

    // `pattern` with every "{i}" replaced by arguments[i]; places without an argument stay as written.
    static std::string Format(const std::string& pattern, const std::vector<std::string>& arguments);

protected:
    void OnDestroyNotQuitting() override;

private:
    std::string _key;
    std::vector<std::string> _arguments;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Text> _richText;
    engine::Ref<I18nManager> _subscribedTo;
    int _listenerId = 0;
};

} // namespace Pellara::Hubwork
