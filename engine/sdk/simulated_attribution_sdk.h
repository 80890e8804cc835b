#pragma once
// SimulatedAttributionSdk: the desktop stand-in for the attribution SDK. Nothing leaves the machine: every call is
// written to the SDK call log, and the session and the deferred deep link are answered after the latencies of
// AttributionSimulationSettings, from Poll on the main thread.
#include <memory>
#include <vector>

#include "engine/sdk/attribution_sdk.h"
#include "engine/sdk/sdk_settings.h"

namespace engine {

class SdkCallLog;

class SimulatedAttributionSdk final : public AttributionSdk {
public:
    // `log` must outlive the simulation.
    SimulatedAttributionSdk(const AttributionSimulationSettings& settings, SdkCallLog& log);
    ~SimulatedAttributionSdk() override;

    AttributionInstance* GetInstance(std::string_view apiKey) override;

    // Once per frame on the main thread, with the real clock in seconds (non-decreasing): opens sessions and
    // answers deep link requests that are due. Requests made later than the last Poll count from its time.
    void Poll(double realSeconds);

    // A paid impression of the ad mediation SDK: instances subscribed to ad revenue receive it.
    void OnAdImpression(std::string_view network, std::string_view format, double revenue);

private:
    class Instance;
    AttributionSimulationSettings settings_;
    SdkCallLog& log_;
    double now_ = 0;
    std::vector<std::unique_ptr<Instance>> instances_;
};

} // namespace engine
