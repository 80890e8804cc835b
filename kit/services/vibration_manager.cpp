/*
 * Turns haptic requests into calls on the haptics service once the settings and the throttle let
 * them through. Named presets pass through Preset, which composes their throttle key, while
 * CustomVibration goes straight to the check with the caller's key. _VibrationCheck decides and
 * _Vibration acts, noting when the key is free again before it plays.
 */
#include "kit/services/vibration_manager.h"

#include "engine/core/world.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

void VibrationManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetVibrationManager(this);
}

void VibrationManager::SoftImpact(float delta, const std::string& key) {
    Preset(engine::HapticPreset::SoftImpact, delta, key);
}
void VibrationManager::LightImpact(float delta, const std::string& key) {
    Preset(engine::HapticPreset::LightImpact, delta, key);
}
void VibrationManager::MediumImpact(float delta, const std::string& key) {
    Preset(engine::HapticPreset::MediumImpact, delta, key);
}
void VibrationManager::HeavyImpact(float delta, const std::string& key) {
    Preset(engine::HapticPreset::HeavyImpact, delta, key);
}
void VibrationManager::RigidImpact(float delta, const std::string& key) {
    Preset(engine::HapticPreset::RigidImpact, delta, key);
}
void VibrationManager::Failure(float delta, const std::string& key) {
    Preset(engine::HapticPreset::Failure, delta, key);
}
void VibrationManager::Selection(float delta, const std::string& key) {
    Preset(engine::HapticPreset::Selection, delta, key);
}
void VibrationManager::Success(float delta, const std::string& key) {
    Preset(engine::HapticPreset::Success, delta, key);
}
void VibrationManager::Warning(float delta, const std::string& key) {
    Preset(engine::HapticPreset::Warning, delta, key);
}

void VibrationManager::CustomVibration(float amplitude, float frequency, float duration, float delta,
                                       const std::string& key) {
    // None marks a custom request, the one case in which _Vibration uses the three values. A key
    // spelled like a composed one, such as LightImpact-, would share that preset's throttle.
    _VibrationCheck(engine::HapticPreset::None, delta, key, amplitude, frequency, duration);
}

void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
    // An impact of 0.5 fails the first test and passes the second, so it is medium. Negative
    // values and NaN fail both and come out light.
    if (impact > 0.66f) HeavyImpact(delta, key);
    else if (impact > 0.33f) MediumImpact(delta, key);
    else LightImpact(delta, key);
}

void VibrationManager::Preset(engine::HapticPreset type, float delta, const std::string& key) {
    _throttleKey.assign(engine::HapticPresetName(type));
    _throttleKey += '-';
    _throttleKey += key;
    _VibrationCheck(type, delta, _throttleKey);
}

void VibrationManager::_VibrationCheck(engine::HapticPreset type, float delta, const std::string& key,
                                       float amplitude, float frequency, float duration) {
    PLManager* hub = plManager();
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    // Closed settings return before the throttle is consulted, so a request refused here leaves no
    // entry behind.
    if (!config || !config->Vibration) return;
    const PLDataManager* data = hub->dataManager();
    if (!data || !data->GetVibration()) return;
    const auto it = _vibrations.find(key);
    // The stored time comes from the last accepted request, so this call's own delta plays no
    // part. Accepted at 10 s with delta 0.5, a key stores 10.5: a call at 10.4 is dropped without
    // extending the wait, one at 10.5 passes.
    if (it != _vibrations.end() && world().time().time < it->second) return;
    _Vibration(type, delta, key, amplitude, frequency, duration);
}

void VibrationManager::_Vibration(engine::HapticPreset type, float delta, const std::string& key, float amplitude,
                                  float frequency, float duration) {
    _vibrations[key] = world().time().time + delta;
    engine::Haptics* haptics = world().Service<engine::Haptics>();
    if (!haptics) return;
    if (type == engine::HapticPreset::None) haptics->PlayConstant(amplitude, frequency, duration);
    else haptics->PlayPreset(type);
}

} // namespace Pellara::Hubwork
