/*
 * Turns catalog text into an ordered list of language codes. Parse rejects the whole text when its
 * outer shape is wrong, but drops just the entry when a single code is bad. Contains serves both
 * callers and Parse's own duplicate check.
 */
#include "kit/services/i18n_catalog.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace Pellara::Hubwork {

bool I18nCatalog::Contains(const std::string& language) const {
    // The comparison is exact, so "EN" and "en" count as two languages.
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

std::shared_ptr<I18nCatalog> I18nCatalog::Parse(std::string_view text, const std::string& file, engine::Log& log) {
    const auto fail = [&](std::string_view pointer, const std::string& message) {
        log.Error(file + ": " + std::string(pointer) + ": " + message);
        return std::shared_ptr<I18nCatalog>();
    };
    nlohmann::json j;
    if (engine::JsonTextError error; !engine::ReadJsonText(text, j, error))
        return fail(error.pointer.empty() ? "/" : error.pointer, error.message);
    if (!j.is_object()) return fail("", "a catalog must be a JSON object");
    const auto list = j.find("languages");
    if (list == j.end() || !list->is_array()) return fail("/languages", "a list of language codes is required");

    auto catalog = std::make_shared<I18nCatalog>();
    // For ["EN", "", "EN", "FR"] this logs errors at /languages/1 and /languages/2 and keeps EN,
    // FR.
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string pointer = "/languages/" + std::to_string(i);
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
            log.Error(file + ": " + pointer + ": a language code must be a non-empty text");
            continue;
        }
        const std::string& code = entry.get_ref<const std::string&>();
        if (catalog->Contains(code)) {
            log.Error(file + ": " + pointer + ": language \"" + code + "\" is listed twice");
            continue;
        }
        catalog->languages.push_back(code);
    }
    // The list can be empty here, from [] or from entries that were all skipped; callers get a
    // catalog, not null.
    return catalog;
}

} // namespace Pellara::Hubwork
