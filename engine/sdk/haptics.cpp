/*
 * Translates haptic presets to their names and back through one table indexed by enumerator value.
 */
#include "engine/sdk/haptics.h"

#include <iterator>

namespace engine {

namespace {
// Must keep the enumerator order; the assertion below checks only the count.
constexpr const char* kPresetNames[] = {"None",        "Selection",    "Success",     "Warning",     "Failure",
                                        "LightImpact", "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact"};
static_assert(std::size(kPresetNames) == kHapticPresetCount);
} // namespace

const char* HapticPresetName(HapticPreset preset) {
    const auto i = static_cast<size_t>(preset);
    // A negative value becomes a huge size_t and fails this test too.
    return i < std::size(kPresetNames) ? kPresetNames[i] : "None";
}

bool ParseHapticPreset(std::string_view name, HapticPreset& out) {
    for (size_t i = 0; i < std::size(kPresetNames); ++i) {
        if (name == kPresetNames[i]) {
            out = static_cast<HapticPreset>(i);
            return true;
        }
    }
    // `out` is left untouched here.
    return false;
}

} // namespace engine
