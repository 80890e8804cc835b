#pragma once
// Port of the haptics library: nine preset feedbacks and a constant vibration. Main thread only; requests are
// fire-and-forget and never fail (a device without a motor plays nothing).
#include <string_view>

namespace engine {

// None is no preset: callers use it to mean "a constant vibration instead"; PlayPreset(None) plays nothing.
enum class HapticPreset {
    None = 0,
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};
constexpr int kHapticPresetCount = 10; // None included

// The enumerator's name ("LightImpact", ..., "None").
const char* HapticPresetName(HapticPreset preset);
// Reads a name above (exact case); false when `name` is none of them.
bool ParseHapticPreset(std::string_view name, HapticPreset& out);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void PlayPreset(HapticPreset preset) = 0;
    // `amplitude` and `frequency` in [0, 1] (values outside are clamped by the back end), `duration` in seconds
    // of real time (<= 0 plays nothing).
    virtual void PlayConstant(float amplitude, float frequency, float duration) = 0;
};

} // namespace engine
