/*
 * Turns a POSIX locale name into a language code and an English name. The text before the first
 * separator is the code, which is checked, modernised and looked up in a fixed table; for Chinese,
 * the text after it picks the variant. The caller joins the two public functions by passing the
 * environment's locale to the parser.
 */
#include "engine/platform/system_language.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

// Both views point at string literals, so they stay valid for the whole run.
struct KnownLanguage {
    std::string_view code;
    std::string_view name;
};

// Codes that name the same language share a name; the first spelling of each is the current ISO code.
constexpr std::array<KnownLanguage, 48> kLanguages = {{
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},    {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},   {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},     {"he", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"ms", "Malay"},
    {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"no", "Norwegian"},  {"fa", "Persian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sh", "Serbo-Croatian"}, {"sr", "Serbo-Croatian"}, {"hr", "Serbo-Croatian"}, {"bs", "Serbo-Croatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // bytes above 0x7f would be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view ChineseVariant(std::string_view rest) {
    // rest is what follows the language: "_TW.UTF-8", "-Hant-HK", "_CN"...
    std::string upper = Upper(rest);
    // The marks are searched anywhere in the upper-cased rest: "_TW.Big5" contains TW and gives
    // "Chinese Traditional". A bare "zh" matches nothing and stays "Chinese".
    for (std::string_view traditional : {"HANT", "TW", "HK", "MO"})
        if (upper.find(traditional) != std::string::npos) return "Chinese Traditional";
    for (std::string_view simplified : {"HANS", "CN", "SG"})
        if (upper.find(simplified) != std::string::npos) return "Chinese Simplified";
    return "Chinese";
}

} // namespace

SystemLanguage LanguageFromLocale(std::string_view locale) {
    const size_t end = locale.find_first_of("_-.@");
    std::string code = Lower(locale.substr(0, end));
    // Two or three letters are required, which rejects "C", "POSIX" and an empty locale; "C.UTF-8"
    // is cut to "c" and fails too.
    const bool letters = code.size() >= 2 && code.size() <= 3 &&
                         code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (!letters) return {"", "Unknown"};
    // Legacy codes are replaced before the search, since the table holds only the current ones.
    if (code == "iw") code = "he";
    if (code == "in") code = "id";
    for (const KnownLanguage& known : kLanguages) {
        if (known.code != code) continue;
        // Without a separator `end` is npos, and substr(npos) would throw, so an empty rest is
        // passed instead.
        if (code == "zh") return {code, std::string(ChineseVariant(end == std::string_view::npos ? "" : locale.substr(end)))};
        return {code, std::string(known.name)};
    }
    // A well-formed code outside the table is still returned: "ga_IE" gives "ga" with the name
    // "Unknown".
    return {code, "Unknown"};
}

std::string LocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string counts as unset, so the search goes on to the next
        // one.
        if (value && *value) return value;
    }
    return {};
}

} // namespace engine
