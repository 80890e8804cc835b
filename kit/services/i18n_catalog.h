#pragma once
// I18nCatalog: the languages the game offers, in display order, as a packaged JSON asset:
//   { "languages": ["EN", "FR", "DE"] }
// Codes are texts as the translation files are named ("I18n/FR"); the kit derives two upper-case letters.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {
class Log;
} // namespace engine

namespace Pellara::Hubwork {

class I18nCatalog final : public engine::Asset {
public:
    // Resource path of the catalog the kit loads when its template names none.
    static constexpr std::string_view DEFAULT_PATH = "I18n/I18nCatalog";

    std::vector<std::string> languages;

    const std::vector<std::string>& Languages() const { return languages; }
    bool Contains(const std::string& language) const;

    // Reads a catalog from JSON text. A text that is not a JSON object with a "languages" list of codes is one
    // error "<file>: <pointer>: <message>" and null; an entry that is not a non-empty text, or a repeated code,
    // is an error naming its index and is skipped.
    static std::shared_ptr<I18nCatalog> Parse(std::string_view text, const std::string& file, engine::Log& log);
};

} // namespace Pellara::Hubwork
