#pragma once
// VibrationManager: the kit's haptic feedback. One call per preset of the haptics port, a proportional
// SmartImpact and a custom constant vibration, all behind one gate: the configuration's Vibration switch, the
// stored vibration setting (on by default) and a re-trigger throttle by key in game time (the scaled clock, so
// while the time scale is 0 a key stays throttled). A gated or throttled request plays nothing, silently.
//
// Throttle keys: a preset call uses its own name, a hyphen and the caller's key ("LightImpact-" with the default
// empty key); CustomVibration uses the caller's key as it stands, so custom vibrations with the empty key share
// one throttle. The haptics port is the world's engine::Haptics service; without one nothing plays (the
// throttle still records the request).
#include <string>
#include <unordered_map>

#include "engine/sdk/haptics.h"
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class VibrationManager : public BaseManager {
public:
    // Creation step (rank -15): registers in the hub.
    void Awake() override;

    // `delta`: seconds of game time before the same key may vibrate again, >= 0.
    void SoftImpact(float delta = 0.03f, const std::string& key = "");
    void LightImpact(float delta = 0.03f, const std::string& key = "");
    void MediumImpact(float delta = 0.03f, const std::string& key = "");
    void HeavyImpact(float delta = 0.03f, const std::string& key = "");
    void RigidImpact(float delta = 0.03f, const std::string& key = "");
    void Failure(float delta = 0.03f, const std::string& key = "");
    void Selection(float delta = 0.03f, const std::string& key = "");
    void Success(float delta = 0.03f, const std::string& key = "");
    void Warning(float delta = 0.03f, const std::string& key = "");
    // A constant vibration; amplitude and frequency in [0, 1], duration in seconds, passed on unchanged.
    void CustomVibration(float amplitude, float frequency, float duration, float delta = 0.03f,
                         const std::string& key = "");
    // Heavy above 0.66, medium above 0.33, else light (strict thresholds), with the same delta and key.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

private:
    void Preset(engine::HapticPreset type, float delta, const std::string& key);
    void _VibrationCheck(engine::HapticPreset type, float delta, const std::string& key, float amplitude = 0,
                         float frequency = 0, float duration = 0);
    void _Vibration(engine::HapticPreset type, float delta, const std::string& key, float amplitude,
                    float frequency, float duration);

    // Throttle key -> earliest game time (seconds) it may vibrate again. Only grows.
    std::unordered_map<std::string, double> _vibrations;
    std::string _throttleKey; // reused by every preset call, so a dropped request allocates nothing
};

} // namespace Pellara::Hubwork
