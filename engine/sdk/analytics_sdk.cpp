/*
 * Converts dependency statuses to names and back through one shared table, so both directions
 * agree.
 */
#include "engine/sdk/analytics_sdk.h"

#include <iterator>

namespace engine {

namespace {
// Indexed by enum value, so the order must follow AnalyticsDependencyStatus: index 2 is
// UpdateRequired in both.
constexpr const char* kStatusNames[] = {"Available", "Missing", "UpdateRequired", "Disabled", "Error"};
} // namespace

const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status) {
    const auto i = static_cast<size_t>(status);
    return i < std::size(kStatusNames) ? kStatusNames[i] : "Error";
}

bool ParseAnalyticsDependencyStatus(std::string_view name, AnalyticsDependencyStatus& out) {
    for (size_t i = 0; i < std::size(kStatusNames); ++i) {
        if (name == kStatusNames[i]) {
            out = static_cast<AnalyticsDependencyStatus>(i);
            return true;
        }
    }
    // `out` keeps its previous value when no name matches.
    return false;
}

} // namespace engine
