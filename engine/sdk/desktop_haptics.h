#pragma once
// DesktopHaptics: the haptics back end of the desktop. A preset or constant vibration plays as a rumble on an
// attached game controller (or other rumble device) when there is one, and every request is written to the SDK
// call log either way, with whether a device played it. No device is never an error.
#include <memory>
#include <string>

#include "engine/sdk/haptics.h"
#include "engine/sdk/sdk_settings.h"

namespace engine {

class Log;
class SdkCallLog;

// A two-motor rumble output.
class RumbleDevice {
public:
    virtual ~RumbleDevice() = default;
    // Name of the attached device; empty when there is none.
    virtual std::string Name() = 0;
    // Rumbles the heavy (`low`) and light (`high`) motors, each in [0, 1], for `seconds`; false when no device
    // played it.
    virtual bool Rumble(float low, float high, float seconds) = 0;
};

// The SDL game controllers and haptic devices. Opens the SDL subsystems it needs for its own lifetime; when
// they cannot start, or no device is attached, it plays nothing. `log` (may be null) hears one line about that.
std::unique_ptr<RumbleDevice> CreateSdlRumbleDevice(Log* log);

class DesktopHaptics final : public Haptics {
public:
    // `callLog` must outlive the back end. A null `device` means CreateSdlRumbleDevice when settings.rumble is on.
    DesktopHaptics(const HapticsSettings& settings, SdkCallLog& callLog, Log* log,
                   std::unique_ptr<RumbleDevice> device = nullptr);
    ~DesktopHaptics() override;

    void PlayPreset(HapticPreset preset) override;
    void PlayConstant(float amplitude, float frequency, float duration) override;

private:
    // Plays on the device when there is one; the device name, or "" when nothing played.
    std::string Play(float low, float high, float seconds);

    HapticsSettings settings_;
    SdkCallLog& callLog_;
    std::unique_ptr<RumbleDevice> device_;
};

} // namespace engine
