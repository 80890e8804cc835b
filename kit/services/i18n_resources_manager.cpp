/*
 * Reads the language catalog, merges a language's game and base tables, and looks up texts in the
 * result. Awake supplies the catalog, LoadLanguage checks a code against it and fills the current
 * table, and GetString reads that table. The table and its code are replaced together, only after
 * a successful load, so they describe the same language. Until the first load, lookups return the
 * key.
 */
#include "kit/services/i18n_resources_manager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/services/i18n_catalog.h"
#include "shared/store/a_resources_manager.h"

namespace Pellara::Hubwork {

namespace {

constexpr std::string_view kPrefix = "[PLManager.i18nManager] ";

std::string Line(std::string_view text) {
    std::string line(kPrefix);
    line += text;
    return line;
}

} // namespace

void I18nResourcesManager::Awake() {
    if (catalog) return;
    const std::string path(I18nCatalog::DEFAULT_PATH);
    auto text = AResourcesManager::Load<engine::TextAsset>(path);
    if (!text) {
        world().log().Warning(Line("Language catalog not found: " + path));
        return;
    }
    catalog = I18nCatalog::Parse(text->text, path, world().log());
}

const std::vector<std::string>& I18nResourcesManager::AvailableLanguages() const {
    static const std::vector<std::string> none;
    return catalog ? catalog->Languages() : none;
}

bool I18nResourcesManager::HasLanguage(const std::string& lang) const { return catalog && catalog->Contains(lang); }

bool I18nResourcesManager::LoadLanguage(const std::string& lang) {
    if (!HasLanguage(lang)) return false;
    if (lang == _currentLanguage && _currentStrings) return true;

    std::optional<I18nStrings> table = LoadStrings("I18n/" + lang, true);
    if (!table) return false;
    // Example: with {"play": "Go"} in the game's file and {"play": "Start", "ok": "OK"} in the
    // base, the merged texts are "Go" and "OK". An invalid base file is logged and counted but
    // does not fail the load.
    if (std::optional<I18nStrings> base = LoadStrings("I18nBase/" + lang, false)) {
        // insert keeps the entries already there: the game's file wins over the kit's base file.
        table->insert(base->begin(), base->end());
    }
    // The members are untouched up to here, so each failed return above keeps the previous
    // language usable.
    _currentStrings = std::move(table);
    _currentLanguage = lang;
    return true;
}

std::optional<I18nStrings> I18nResourcesManager::LoadStrings(const std::string& path, bool logMissing) {
    std::shared_ptr<engine::TextAsset> text = AResourcesManager::Load<engine::TextAsset>(path);
    if (!text) {
        if (logMissing) world().log().Error(Line("Translation file not found: " + path));
        return std::nullopt;
    }
    // Reports a bad file in one place: logs it, adds it to the asset database's count when that
    // service exists, and yields the empty result for the caller to return.
    const auto invalid = [&](const std::string& message) {
        const std::string line = Line("Invalid translation file " + path + ": " + message);
        world().log().Error(line);
        if (auto* assets = world().Service<engine::AssetDatabase>()) assets->CountBrokenFile(line);
        return std::nullopt;
    };
    nlohmann::json j;
    if (engine::JsonTextError error; !engine::ReadJsonText(text->text, j, error)) return invalid(error.Describe());
    if (!j.is_object()) return invalid("not a JSON object of key -> text");
    I18nStrings table;
    table.reserve(j.size());
    // One value that is not a text rejects the whole file, so a partly filled table is never
    // returned. An empty object passes and gives an empty table, which is not the same as no
    // table.
    for (auto& [key, value] : j.items()) {
        if (!value.is_string()) return invalid("the value of \"" + key + "\" is not a text");
        table.emplace(key, value.get<std::string>());
    }
    return table;
}

std::string I18nResourcesManager::GetString(const std::string& key, const engine::GameObject* debugObject) const {
    if (!_currentStrings) return key;
    if (const auto it = _currentStrings->find(key); it != _currentStrings->end()) return it->second;
    // An empty table answers with the key quietly; without this test each lookup in it would log
    // an error.
    if (_currentStrings->empty()) return key;
    std::string line = Line("Couldn't find the " + _currentLanguage + " translation for \"" + key + "\"");
    if (debugObject) line += " (object '" + debugObject->name() + "')";
    world().log().Error(line);
    return key;
}

std::shared_ptr<engine::Sprite> I18nResourcesManager::GetSprite(const std::string& lang) const {
    return AResourcesManager::Load<engine::Sprite>("Sprites/I18n/" + lang);
}

} // namespace Pellara::Hubwork
