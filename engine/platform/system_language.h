#pragma once
// The system language, read from the POSIX locale variables.
#include <string>
#include <string_view>

namespace engine {

struct SystemLanguage {
    // ISO 639-1 code in lower case ("fr"); legacy codes are brought up to date ("iw" -> "he", "in" -> "id").
    // Empty when the locale names no language ("C", "POSIX", nothing set).
    std::string code;
    // English name ("French"); "Chinese Simplified" / "Chinese Traditional" when the region or script says which;
    // "Unknown" for a language outside the known table.
    std::string name;
};

// Parses a locale name such as "fr_FR.UTF-8", "pt_BR", "zh_TW.Big5", "sr_RS@latin" or "en-US".
SystemLanguage LanguageFromLocale(std::string_view locale);

// The locale that decides the language of messages: LC_ALL, else LC_MESSAGES, else LANG (first non-empty).
std::string LocaleFromEnvironment();

} // namespace engine
