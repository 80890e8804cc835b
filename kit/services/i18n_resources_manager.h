#pragma once
// I18nResourcesManager: loads the translation tables and the flag images and answers lookups. Rank -15, before
// the I18nManager that drives it.
//
// Files: the game's table of language XX is the text resource "I18n/XX", the kit's base table "I18nBase/XX",
// each one JSON object of key -> text (all texts). The game's file wins key by key; the base file may be absent.
// The flag of XX is the sprite "Sprites/I18n/XX".
//
// Errors (error level, prefix "[PLManager.i18nManager] "): "Translation file not found: <path>" (the game's
// file only), "Invalid translation file <path>: <message>", "Couldn't find the <XX> translation for "<key>"".
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/hub/base_manager.h"

namespace engine {
class GameObject;
class Sprite;
} // namespace engine

namespace Pellara::Hubwork {

class I18nCatalog;

// Translation key -> translated text.
using I18nStrings = std::unordered_map<std::string, std::string>;

class I18nResourcesManager : public BaseManager {
public:
    // The language list (field "catalog", {"asset": path}). When the template sets none, the creation step loads
    // I18nCatalog::DEFAULT_PATH (a warning when missing: no language is then available).
    std::shared_ptr<I18nCatalog> catalog;

    void Awake() override;

    // The catalog's codes in display order; empty without a catalog.
    const std::vector<std::string>& AvailableLanguages() const;
    // Code of the loaded language; empty until a language has loaded.
    const std::string& CurrentLanguage() const { return _currentLanguage; }
    // True when a catalog exists and lists `lang`.
    bool HasLanguage(const std::string& lang) const;
    // Makes `lang` the current language with its merged table; false (the current one stays) when the catalog
    // does not list it or its game file is missing or invalid. The language already loaded is not reloaded.
    bool LoadLanguage(const std::string& lang);
    // The table in the text resource `path`; none when it is missing (logged when `logMissing`) or is not a JSON
    // object of texts (always logged).
    std::optional<I18nStrings> LoadStrings(const std::string& path, bool logMissing = true);
    // The current table's text for `key`; `key` itself without a table, with an empty table, or when the key is
    // missing (logged, naming `debugObject` when given).
    std::string GetString(const std::string& key, const engine::GameObject* debugObject = nullptr) const;
    // The flag of `lang`; null when there is no such image.
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& lang) const;

private:
    std::optional<I18nStrings> _currentStrings;
    std::string _currentLanguage;
};

} // namespace Pellara::Hubwork
