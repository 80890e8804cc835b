/*
 * Plays haptic requests as rumbles through SDL and writes each request to the SDK call log, played
 * or not. A preset is looked up in the settings and a constant vibration is turned into two motor
 * levels; both then go through Play, whose answer, a device name or an empty text, decides the
 * logged "played" value. While no device is open, the SDL side searches on each call, so hardware
 * attached mid-session can still be found.
 */
#include "engine/sdk/desktop_haptics.h"

#include <SDL.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/sdk/sdk_call_log.h"

namespace engine {

namespace {

constexpr const char* kSdk = "haptics";

// Clamping before the cast keeps a negative or huge time out of the unsigned conversion; 0.25 s
// becomes 250.
Uint32 Milliseconds(float seconds) { return static_cast<Uint32>(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f); }
Uint16 MotorLevel(float level) { return static_cast<Uint16>(std::clamp(level, 0.0f, 1.0f) * 65535.0f); }

class SdlRumbleDevice final : public RumbleDevice {
public:
    // The two subsystems start separately and each result is kept, so one can serve without the
    // other and the destructor quits only what was started.
    explicit SdlRumbleDevice(Log* log) : log_(log) {
        controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        haptics_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (!controllers_ && !haptics_ && log_)
            log_->Info(std::string("[SDK] haptics: no rumble support (") + SDL_GetError() +
                       "); vibrations are only written to the SDK log");
    }
    // Handles are closed first, while the subsystems behind them still run.
    ~SdlRumbleDevice() override {
        Close();
        if (haptics_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    std::string Name() override {
        Find();
        if (controller_) {
            const char* n = SDL_GameControllerName(controller_);
            // A nameless controller still gets a text, because DesktopHaptics reads an empty name
            // as "nothing played".
            return n && *n ? n : "game controller";
        }
        if (haptic_) {
            const char* n = SDL_HapticName(hapticIndex_);
            return n && *n ? n : "haptic device";
        }
        return "";
    }

    bool Rumble(float low, float high, float seconds) override {
        Find();
        if (controller_)
            return SDL_GameControllerRumble(controller_, MotorLevel(low), MotorLevel(high), Milliseconds(seconds)) == 0;
        // This SDL call takes one strength instead of two motor levels, so the stronger of the two
        // is used.
        if (haptic_) return SDL_HapticRumblePlay(haptic_, std::max(low, high), Milliseconds(seconds)) == 0;
        return false;
    }

private:
    void Close() {
        if (controller_) SDL_GameControllerClose(controller_);
        if (haptic_) SDL_HapticClose(haptic_);
        // Cleared handles let Find search again and keep a second Close from closing them twice.
        controller_ = nullptr;
        haptic_ = nullptr;
    }

    // Keeps the open device while it stays attached; otherwise looks for one (devices come and go).
    void Find() {
        if (controller_ && !SDL_GameControllerGetAttached(controller_)) Close();
        if (controller_ || haptic_) return;
        if (controllers_) {
            for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
                if (!SDL_IsGameController(i)) continue;
                controller_ = SDL_GameControllerOpen(i);
                // A controller without rumble is closed and cleared, so the loop condition lets
                // the scan go on to the next one.
                if (controller_ && !SDL_GameControllerHasRumble(controller_)) {
                    SDL_GameControllerClose(controller_);
                    controller_ = nullptr;
                }
            }
        }
        if (haptics_ && !controller_) {
            for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
                haptic_ = SDL_HapticOpen(i);
                // SDL_HapticRumblePlay needs a successful SDL_HapticRumbleInit first, so a device
                // that fails it is passed over.
                if (haptic_ && (!SDL_HapticRumbleSupported(haptic_) || SDL_HapticRumbleInit(haptic_) != 0)) {
                    SDL_HapticClose(haptic_);
                    haptic_ = nullptr;
                } else if (haptic_) {
                    // Kept because SDL_HapticName takes the device index, not the open handle.
                    hapticIndex_ = i;
                }
            }
        }
        // Logged once per object, and not when both subsystems failed to start, which the
        // constructor has already reported.
        if (!controller_ && !haptic_ && !reportedNone_ && log_ && (controllers_ || haptics_)) {
            reportedNone_ = true;
            log_->Info("[SDK] haptics: no rumble device attached; vibrations are only written to the SDK log");
        }
    }

    Log* log_;
    bool controllers_ = false;
    bool haptics_ = false;
    bool reportedNone_ = false;
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    int hapticIndex_ = 0;
};

} // namespace

std::unique_ptr<RumbleDevice> CreateSdlRumbleDevice(Log* log) { return std::make_unique<SdlRumbleDevice>(log); }

DesktopHaptics::DesktopHaptics(const HapticsSettings& settings, SdkCallLog& callLog, Log* log,
                               std::unique_ptr<RumbleDevice> device)
    : settings_(settings), callLog_(callLog), device_(std::move(device)) {
    // With rumble off and no device passed in, SDL is never started from here.
    if (!device_ && settings_.rumble) device_ = CreateSdlRumbleDevice(log);
}

DesktopHaptics::~DesktopHaptics() = default;

std::string DesktopHaptics::Play(float low, float high, float seconds) {
    if (!settings_.rumble || !device_ || seconds <= 0 || (low <= 0 && high <= 0)) return "";
    return device_->Rumble(low, high, seconds) ? device_->Name() : "";
}

void DesktopHaptics::PlayPreset(HapticPreset preset) {
    std::string device;
    if (preset != HapticPreset::None) {
        // None is kept away from the lookup and reaches the log as not played.
        const RumbleShape& shape = settings_.presets[static_cast<size_t>(preset)];
        device = Play(shape.low, shape.high, shape.seconds);
    }
    callLog_.Write(kSdk, "playPreset",
                   {{"preset", HapticPresetName(preset)}, {"played", !device.empty()}, {"device", device}});
}

void DesktopHaptics::PlayConstant(float amplitude, float frequency, float duration) {
    // Frequency shifts the weight from the heavy motor (0) to the light one (1); both run fully at 0.5.
    const float a = std::clamp(amplitude, 0.0f, 1.0f);
    const float f = std::clamp(frequency, 0.0f, 1.0f);
    // Amplitude 0.8 at frequency 0.75 gives low = 0.8 * 0.5 = 0.4 and high = 0.8 * 1 = 0.8.
    const std::string device = Play(a * std::min(1.0f, 2.0f * (1.0f - f)), a * std::min(1.0f, 2.0f * f), duration);
    // The log gets the values as requested, before clamping.
    callLog_.Write(kSdk, "playConstant",
                   {{"amplitude", amplitude},
                    {"frequency", frequency},
                    {"duration", duration},
                    {"played", !device.empty()},
                    {"device", device}});
}

} // namespace engine
