#pragma once
// LangSelector: the settings window's button for one language: shows its flag and, on a click, switches the
// kit to it through the hub's i18nManager.
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Button;
class Image;
} // namespace engine

namespace Pellara::Hubwork {

class LangSelector : public engine::Behaviour {
public:
    engine::Ref<engine::Button> bLang; // field "bLang"
    engine::Ref<engine::Image> icon;   // field "icon": shows the flag

    // Binds the button to `lang`: the flag goes on `icon`, every earlier click listener and binding of `bLang`
    // is dropped, and a click calls SetLanguage(lang) then `onChoose` (may be empty).
    void Init(const std::string& lang, std::function<void()> onChoose = {});

    const std::string& lang() const { return _lang; }

private:
    std::string _lang;
};

} // namespace Pellara::Hubwork
