#pragma once
// I18nManager: the hub's localization manager (PLManager::i18nManager()). Rank -14, after the data manager and
// the I18nResourcesManager.
//
// Start-up choice: the stored language (LANGUAGE, "EN" by default); while none is stored, the device's system
// language when it has a code; then, when the catalog does not list it, "EN" if listed, else the first catalog
// language, else nothing. A successful change stores the code and raises onChange; a failed one logs
// "[PLManager.i18nManager] Language is not available: <code>" and keeps the previous language.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/listeners.h"
#include "kit/hub/base_manager.h"

namespace engine {
class GameObject;
class Sprite;
} // namespace engine

namespace Pellara::Hubwork {

class I18nResourcesManager;
class PLDataManager;

class I18nManager : public BaseManager {
public:
    // Field "i18NResourcesManager" ({"ref": object}); when unset, the first one on this object or its children.
    engine::Ref<I18nResourcesManager> i18NResourcesManager;
    // Raised after every successful SetLanguage (also when the language was already loaded).
    engine::Listeners<void()> onChange;

    // Creation step: registers as the hub's i18nManager, then picks and loads the start-up language.
    void Awake() override;

    // The catalog's codes; empty without a resources manager or catalog.
    const std::vector<std::string>& AvailableLanguages() const;
    // The translation of `key`; `key` itself when there is none or it is empty.
    std::string GetString(const std::string& key, const engine::GameObject* debugObject = nullptr) const;
    std::shared_ptr<engine::Sprite> GetLangSprite(const std::string& lang) const;
    std::shared_ptr<engine::Sprite> GetCurrentSprite() const;
    // The loaded language's code; empty before one has loaded.
    std::string GetLanguage() const;
    void SetLanguage(const std::string& lang);

    // The kit's code for a system language by its English name ("French" -> "FR", "Catalan" -> "ES",
    // "Unknown" -> "EN"); empty for a language without one ("Hindi").
    static std::string_view CodeForSystemLanguage(std::string_view languageName);

private:
    void InitLanguage();
    I18nResourcesManager* Resources() const;
    PLDataManager* Data() const;
    // English name of the device's language: the platform service's, else the process locale's.
    std::string SystemLanguageName() const;
};

} // namespace Pellara::Hubwork
