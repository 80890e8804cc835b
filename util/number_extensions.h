#pragma once
// Number texts for players: ordinals ("21st") and grouped thousands ("1,234,567").
#include <string>

namespace Pellara {

struct PlIntegerExtensions {
    // The decimal text followed by its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th..13th, 21st, 112th.
    static std::string ToStringWithSuffix(int that);
    // The "N0" en-us form: commas between thousands, no decimals, a leading "-" for negatives. The grouping is
    // done here, so neither the global C++ locale nor the C locale changes it.
    static std::string ToDisplay(int that);
};

struct PlFloatExtensions {
    // Seconds as "mm:ss" (minutes not capped: 6000 -> "100:00"), truncated toward zero. Each part has at least
    // two digits; negative parts carry their "-" ("-01:-15"). NaN counts as 0, values beyond int are clamped.
    static std::string ToStringTime(float that);
};

} // namespace Pellara
