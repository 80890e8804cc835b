#pragma once
// SimulatedAnalyticsSdk: the desktop stand-in for the analytics SDK. Nothing leaves the machine: every call and
// event is written to the SDK call log; the dependency check is answered after the latency and with the status
// of AnalyticsSimulationSettings, from Poll on the main thread.
#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/sdk/simulation_internal.h"

namespace engine {

class SdkCallLog;

class SimulatedAnalyticsSdk final : public AnalyticsSdk {
public:
    // `log` must outlive the simulation.
    SimulatedAnalyticsSdk(const AnalyticsSimulationSettings& settings, SdkCallLog& log);

    void CheckAndFixDependencies(std::function<void(AnalyticsDependencyStatus status)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

    bool collectionEnabled() const { return collectionEnabled_; }

    // Once per frame on the main thread, with the real clock in seconds (non-decreasing).
    void Poll(double realSeconds);

private:
    AnalyticsSimulationSettings settings_;
    SdkCallLog& log_;
    double now_ = 0;
    bool collectionEnabled_ = false;
    sdk_internal::DueAnswers answers_;
};

} // namespace engine
