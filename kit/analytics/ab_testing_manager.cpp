/*
 * Assigns the player to an A/B sample and answers questions about it for the rest of the run. The
 * first query draws a sample if none is stored, reads it back through the hub's data manager and
 * caches it; later queries use that cache. The hub must therefore have its configuration and data
 * manager before the first query, or the fallback result stays cached in this object.
 */
#include "kit/analytics/ab_testing_manager.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

namespace {

const PLConfig* Config() {
    const PLManager* hub = BaseManager::PLMANAGER.Get();
    return hub ? hub->plConfig.get() : nullptr;
}

PLDataManager* Data() {
    const PLManager* hub = BaseManager::PLMANAGER.Get();
    return hub ? hub->dataManager() : nullptr;
}

std::string Trim(const std::string& text) {
    constexpr const char* kSpace = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kSpace);
    // Blank text has no first character to keep, and passing npos to substr would throw.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::string GenerationPrefix() {
    const PLConfig* config = Config();
    return std::to_string(config ? config->ABVersion : 1u) + "-";
}

} // namespace

void ABTestingManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetABTestingManager(this);
}

void ABTestingManager::Start() {
    const PLConfig* config = Config();
    // Building this message calls GetPlayerSample, so with the debug log on the sample can already
    // be drawn and stored here.
    if (config && config->ABDebugLog) world().log().Info("[AB Testing] : " + GetPlayerSample());
}

std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) {
    return allVersion ? Trim(sample) : GenerationPrefix() + Trim(sample);
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
    const PLConfig* config = Config();
    std::vector<std::string> samples;
    if (!config || config->ABSamples.empty()) return samples;
    samples.reserve(config->ABSamples.size() + 1);
    samples.push_back(ConvertSample("control"));
    for (const std::string& name : config->ABSamples) samples.push_back(ConvertSample(name));
    return samples;
}

float ABTestingManager::GetABPercent() const {
    const size_t n = GetABSamples().size();
    return n == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(n);
}

// Splits 0 to 1 into equal slices in list order: with three samples the bounds are about 0.333,
// 0.667 and 1, so r = 0.5 passes over the first and picks the second.
std::string ABTestingManager::PickSample(const std::vector<std::string>& samples, float percent, float r) {
    for (size_t i = 0; i < samples.size(); ++i) {
        const float bound = percent * static_cast<float>(i + 1);
        if (r < bound) return samples[i];
    }
    return {};
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
    PLDataManager* data = Data();
    if (!data) return;
    if (sample) data->SetPlayerSample(*sample);
    else data->DeletePlayerSample();
}

std::string ABTestingManager::GetSample() const {
    const PLDataManager* data = Data();
    return data ? data->GetPlayerSample() : std::string();
}

bool ABTestingManager::IsSample() const {
    const PLDataManager* data = Data();
    return data && data->HasPlayerSample();
}

void ABTestingManager::GenerateSample() {
    // A stored sample is kept even when ABVersion has moved on, so a player holding "1-a" is not
    // drawn again in generation 2.
    if (IsSample()) return;
    const std::vector<std::string> samples = GetABSamples();
    const float r = world().random().value();
    SetSample(PickSample(samples, GetABPercent(), r));
}

std::string ABTestingManager::GetPlayerSample() {
    if (_sample) return *_sample;
    GenerateSample();
    _sample = GetSample();
    const PLConfig* config = Config();
    // Replaces only the cached name, after the draw, so the store keeps the drawn sample.
    if (PLManager::IsTestBuild() && config && !config->ABForcedSample.empty())
        _sample = ConvertSample(config->ABForcedSample);
    return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& name) {
    auto cached = _results.find(name);
    if (cached != _results.end()) return cached->second;
    const bool answer = GetPlayerSample() == ConvertSample(name);
    _results.emplace(name, answer);
    return answer;
}

bool ABTestingManager::IsPlayerSampleContains(const std::string& name) {
    const std::string sample = GetPlayerSample();
    // The dash is part of the prefix, so generation 1 does not accept "12-a".
    return sample.starts_with(GenerationPrefix()) && sample.find(name) != std::string::npos;
}

} // namespace Pellara::Hubwork
