#pragma once
// Stand-ins for the device SDK ports that record every call, for tests to read back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/haptics.h"

namespace test_support {

// The analytics SDK's events with their parameters.
class RecordingAnalyticsSdk final : public engine::AnalyticsSdk {
public:
    struct Event {
        std::string name;
        std::vector<engine::AnalyticsParameter> parameters;
    };
    void CheckAndFixDependencies(std::function<void(engine::AnalyticsDependencyStatus)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name) override { events.push_back({std::string(name), {}}); }
    void LogEvent(std::string_view name, const std::vector<engine::AnalyticsParameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    // The events' names, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.name);
        return out;
    }
    std::vector<Event> Named(const std::string& name) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

// What reaches the haptics port: a preset, or a constant vibration (preset None).
struct RecordingHaptics final : engine::Haptics {
    struct Call {
        engine::HapticPreset preset;
        float amplitude, frequency, duration;
    };
    std::vector<Call> calls;
    void PlayPreset(engine::HapticPreset preset) override { calls.push_back({preset, 0, 0, 0}); }
    void PlayConstant(float amplitude, float frequency, float duration) override {
        calls.push_back({engine::HapticPreset::None, amplitude, frequency, duration});
    }
    std::vector<engine::HapticPreset> Presets() const {
        std::vector<engine::HapticPreset> out;
        for (const Call& c : calls) out.push_back(c.preset);
        return out;
    }
};

} // namespace test_support
