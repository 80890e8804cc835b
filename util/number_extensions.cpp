/*
 * Builds number texts by editing the digits of std::to_string, with stateless functions that lean
 * on two file-local helpers for tail matching and zero padding.
 */
#include "util/number_extensions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellara {
namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The "00" custom format: at least two digits, "-" before them for negatives.
std::string TwoDigits(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

std::string PlIntegerExtensions::ToStringWithSuffix(int that) {
    const std::string s = std::to_string(that);
    const char* suffix = "th";
    // The teens are tested before the single last digit, since 112 also ends in 2 but reads 112th.
    if (EndsWith(s, "11") || EndsWith(s, "12") || EndsWith(s, "13"))
        suffix = "th";
    else if (EndsWith(s, "1"))
        suffix = "st";
    else if (EndsWith(s, "2"))
        suffix = "nd";
    else if (EndsWith(s, "3"))
        suffix = "rd";
    return s + suffix;
}

std::string PlIntegerExtensions::ToDisplay(int that) {
    // Widened first, so the magnitude of INT_MIN fits.
    const int64_t value = that;
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to write are a multiple of three: 1234567 has 6
        // left at i = 1 and 3 left at i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string PlFloatExtensions::ToStringTime(float that) {
    int64_t s = 0;
    if (!std::isnan(that)) {
        constexpr double lo = std::numeric_limits<int>::min();
        constexpr double hi = std::numeric_limits<int>::max();
        // Clamped in double, which holds both int limits exactly; float would round the upper one.
        const double clamped = std::fmax(lo, std::fmin(hi, static_cast<double>(that)));
        s = static_cast<int64_t>(clamped); // truncates toward zero
    }
    // For example, 125.9 is cut to 125, which splits into 2 and 5 and reads "02:05".
    return TwoDigits(s / 60) + ":" + TwoDigits(s % 60);
}

} // namespace Pellara
