#pragma once
// Text helpers for names shown to players and keys built from code names ("HeavyImpact").
// Letter case changes touch ASCII letters only, so results do not depend on the global locale.
#include <string>

#include "engine/core/math.h"

namespace Pellara {

struct PlStringExtensions {
    // The text read by engine::ParseHtmlColor; all-zero RGBA when it is not a colour.
    static engine::Color ToColor(const std::string& that);
    // The first character upper-cased, the rest unchanged; "" for "".
    static std::string ToCapitalize(const std::string& that);
    // A space between every lower-case letter and the capital that follows it: "HeavyImpact" -> "Heavy Impact".
    static std::string AddSpacesToSentence(const std::string& that);
    // "HeavyImpact" -> "heavyImpact": words of AddSpacesToSentence capitalised, joined, first letter lowered.
    static std::string ToCamelCase(const std::string& that);
    // "HeavyImpact" -> "Heavy impact": AddSpacesToSentence, lower-cased, first letter upper-cased.
    static std::string EnumToString(const std::string& that);
};

} // namespace Pellara
