/*
 * Writes each analytics call to the SDK call log and answers dependency checks later.
 * CheckAndFixDependencies puts its answer in answers_ with a due time based on now_; Poll moves
 * now_ forward and runs what is due, so an answer needs a Poll to arrive.
 */
#include "engine/sdk/simulated_analytics_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/sdk/sdk_call_log.h"

namespace engine {

namespace {
constexpr const char* kSdk = "analytics";
} // namespace

SimulatedAnalyticsSdk::SimulatedAnalyticsSdk(const AnalyticsSimulationSettings& settings, SdkCallLog& log)
    : settings_(settings), log_(log) {}

void SimulatedAnalyticsSdk::CheckAndFixDependencies(std::function<void(AnalyticsDependencyStatus status)> done) {
    log_.Write(kSdk, "checkAndFixDependencies", nlohmann::json::object());
    // Latency counts from the clock of the last Poll: with now_ at 10 and a latency of 0.5, the
    // answer runs in the first Poll at 10.5 or later.
    answers_.Add(now_ + settings_.dependencyCheckLatencySeconds, [this, cb = std::move(done)] {
        const AnalyticsDependencyStatus status = settings_.dependencyStatus;
        log_.Write(kSdk, "dependencyStatus", {{"status", AnalyticsDependencyStatusName(status)}});
        if (cb) cb(status);
    });
}

void SimulatedAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    log_.Write(kSdk, "setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void SimulatedAnalyticsSdk::LogEvent(std::string_view name) { LogEvent(name, {}); }

void SimulatedAnalyticsSdk::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    // A list keeps the parameters in the order they were given.
    nlohmann::json list = nlohmann::json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::json value;
        if (const auto* text = std::get_if<std::string>(&p.value))
            value = *text;
        else
            value = std::get<double>(p.value);
        list.push_back({{"name", p.name}, {"value", value}});
    }
    // Events are logged even while collection is off; the flag in the entry tells the two cases
    // apart.
    log_.Write(kSdk, "logEvent", {{"name", name}, {"parameters", list}, {"collectionEnabled", collectionEnabled_}});
}

void SimulatedAnalyticsSdk::Poll(double realSeconds) {
    // A clock value below now_ is ignored, so time never runs backwards.
    now_ = std::max(now_, realSeconds);
    answers_.RunDue(now_);
}

} // namespace engine
