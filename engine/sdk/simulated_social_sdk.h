#pragma once
// SimulatedSocialSdk: the desktop stand-in for the social SDK. Nothing leaves the machine: every call is written
// to the SDK call log; start-up ends after the latency of SocialSimulationSettings, answered from Poll.
#include <functional>
#include <vector>

#include "engine/sdk/sdk_settings.h"
#include "engine/sdk/simulation_internal.h"
#include "engine/sdk/social_sdk.h"

namespace engine {

class SdkCallLog;

class SimulatedSocialSdk final : public SocialSdk {
public:
    // `log` must outlive the simulation.
    SimulatedSocialSdk(const SocialSimulationSettings& settings, SdkCallLog& log);

    bool IsInitialized() const override { return initialized_; }
    // A second Init while one is under way completes with it; after a success it completes at the next Poll.
    void Init(std::string_view appId, std::function<void()> onInitComplete,
              std::function<void(bool isGameShown)> onVisibilityChanged) override;
    void ActivateApp() override;

    // Stands in for the SDK's own screens covering the game (false) or leaving it (true): the visibility
    // callback of the last Init hears it at the next Poll.
    void SimulateGameVisibility(bool isGameShown);

    // Once per frame on the main thread, with the real clock in seconds (non-decreasing).
    void Poll(double realSeconds);

private:
    SocialSimulationSettings settings_;
    SdkCallLog& log_;
    double now_ = 0;
    bool initialized_ = false;
    bool initPending_ = false;
    double initDue_ = 0;
    std::vector<std::function<void()>> waiting_; // completion callbacks of the start-up under way
    std::function<void(bool)> onVisibilityChanged_;
    sdk_internal::DueAnswers answers_;
};

} // namespace engine
