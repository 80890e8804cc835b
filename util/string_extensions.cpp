/*
 * Turns code names into display text or keys, and colour text into a colour. AddSpacesToSentence
 * finds the word boundaries for both ToCamelCase and EnumToString, so a change to its pattern
 * changes the results of both. No call changes its input or leaves state behind for the next.
 */
#include "util/string_extensions.h"

#include <regex>

namespace Pellara {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

engine::Color PlStringExtensions::ToColor(const std::string& that) {
    engine::Color color{0, 0, 0, 0};
    engine::ParseHtmlColor(that.c_str(), color);
    return color;
}

std::string PlStringExtensions::ToCapitalize(const std::string& that) {
    std::string out = that;
    if (!out.empty()) out[0] = AsciiUpper(out[0]);
    return out;
}

std::string PlStringExtensions::AddSpacesToSentence(const std::string& that) {
    // A run of capitals holds no lower-to-upper pair, so "HTTPServer" stays one word.
    static const std::regex boundary("([a-z])([A-Z])");
    return std::regex_replace(that, boundary, "$1 $2");
}

std::string PlStringExtensions::ToCamelCase(const std::string& that) {
    if (that.empty()) return {};
    const std::string spaced = AddSpacesToSentence(that);
    std::string out;
    out.reserve(spaced.size());
    size_t start = 0;
    while (start <= spaced.size()) {
        size_t end = spaced.find(' ', start);
        if (end == std::string::npos) end = spaced.size();
        // Skips the empty pieces that leading, trailing or doubled spaces produce.
        if (end > start) {
            out += AsciiUpper(spaced[start]);
            out.append(spaced, start + 1, end - start - 1);
        }
        // Steps past the space. For "Heavy Impact" (12 characters) start goes 0, 6, 13, and 13
        // ends the loop.
        start = end + 1;
    }
    if (!out.empty()) out[0] = AsciiLower(out[0]);
    return out;
}

std::string PlStringExtensions::EnumToString(const std::string& that) {
    if (that.empty()) return {};
    std::string out = AddSpacesToSentence(that);
    for (char& c : out) c = AsciiLower(c);
    // The string has a first character here: empty input returned earlier and adding spaces never
    // shortens it.
    out[0] = AsciiUpper(out[0]);
    return out;
}

} // namespace Pellara
