#pragma once
// SdkSimulations: the desktop SDK back ends of one program run, wired into its World. It owns the SDK call log
// (<dataDir>/sdk-calls.jsonl), the simulated attribution, social and analytics SDKs and the desktop haptics;
// registers them as the World's AttributionSdk, SocialSdk, AnalyticsSdk and Haptics services; and polls the
// simulations at the start of every frame (Input phase) with the real clock, so their answers reach the game on
// the main thread. The simulated ad mediation SDK (service AdMediationSdk, and SimulatedAdMediationSdk for its
// viewers; SimulatedAdView for its overlay) passes its paid impressions to the attribution SDK and, where the World has a UI, is drawn by a
// SimulatedAdView. Its destructor removes the services and the hook.
#include <memory>
#include <string>

#include "engine/sdk/desktop_haptics.h"
#include "engine/sdk/sdk_call_log.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/sdk/simulated_ad_mediation_sdk.h"
#include "engine/sdk/simulated_ad_view.h"
#include "engine/sdk/simulated_analytics_sdk.h"
#include "engine/sdk/simulated_attribution_sdk.h"
#include "engine/sdk/simulated_social_sdk.h"

namespace engine {

class World;

class SdkSimulations {
public:
    // `dataDir` receives the call log (empty: no log file). `rumble` replaces the SDL rumble devices (tests).
    // The ad simulation draws from a generator seeded with one draw of the World's random generator, so a
    // seeded run replays its ads too.
    SdkSimulations(World& world, const std::string& dataDir, const SdkSimulationSettings& settings,
                   std::unique_ptr<RumbleDevice> rumble = nullptr);
    ~SdkSimulations();
    SdkSimulations(const SdkSimulations&) = delete;
    SdkSimulations& operator=(const SdkSimulations&) = delete;

    SdkCallLog& callLog() { return callLog_; }
    SimulatedAttributionSdk& attribution() { return attribution_; }
    SimulatedSocialSdk& social() { return social_; }
    SimulatedAnalyticsSdk& analytics() { return analytics_; }
    DesktopHaptics& haptics() { return haptics_; }
    SimulatedAdMediationSdk& ads() { return ads_; }
    // Null where the World had no UiSystem when the simulations were made.
    SimulatedAdView* adView() { return adView_.get(); }

private:
    World& world_;
    SdkCallLog callLog_;
    SimulatedAttributionSdk attribution_;
    SimulatedSocialSdk social_;
    SimulatedAnalyticsSdk analytics_;
    DesktopHaptics haptics_;
    SimulatedAdMediationSdk ads_;
    std::unique_ptr<SimulatedAdView> adView_;
    int hook_ = 0;
};

} // namespace engine
