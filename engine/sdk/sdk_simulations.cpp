/*
 * Builds the simulated SDKs for one World, publishes them as its services and drives them once per
 * frame. The constructor creates them on a shared call log, links paid ad impressions to
 * attribution, registers raw pointers to its own members and last adds the phase hook that polls
 * them. The destructor undoes the registration, so the World must outlive this object.
 */
#include "engine/sdk/sdk_simulations.h"

#include <filesystem>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
std::string CallLogPath(const std::string& dataDir) {
    return dataDir.empty() ? std::string() : (std::filesystem::path(dataDir) / kSdkCallLogFileName).string();
}
} // namespace

// Members are built in the order the header declares them: callLog_ has to stay ahead of the SDKs
// that take a reference to it. Seeding ads_ advances the World's generator by one draw.
SdkSimulations::SdkSimulations(World& world, const std::string& dataDir, const SdkSimulationSettings& settings,
                               std::unique_ptr<RumbleDevice> rumble)
    : world_(world),
      callLog_(CallLogPath(dataDir), &world.log()),
      attribution_(settings.attribution, callLog_),
      social_(settings.social, callLog_),
      analytics_(settings.analytics, callLog_),
      haptics_(settings.haptics, callLog_, &world.log(), std::move(rumble)),
      ads_(settings.ads, callLog_, static_cast<uint32_t>(world.random().engine()())) {
    if (world_.Service<UiSystem>()) adView_ = std::make_unique<SimulatedAdView>(world_, ads_);
    ads_.SetImpressionTap([this](const AdInfo& info) {
        attribution_.OnAdImpression(info.networkName, AdFormatLabel(info.format), info.revenue);
    });
    world_.SetService<AttributionSdk>(&attribution_);
    world_.SetService<SocialSdk>(&social_);
    world_.SetService<AnalyticsSdk>(&analytics_);
    world_.SetService<Haptics>(&haptics_);
    world_.SetService<AdMediationSdk>(&ads_);
    world_.SetService<SimulatedAdMediationSdk>(&ads_);
    if (adView_) world_.SetService<SimulatedAdView>(adView_.get());
    hook_ = world_.AddPhaseHook(FramePhase::Input, [this] {
        const double now = world_.time().unscaledTime;
        attribution_.Poll(now);
        social_.Poll(now);
        analytics_.Poll(now);
        ads_.Poll(now);
        // Runs after ads_.Poll so that the overlay shows this frame's ad state.
        if (adView_) adView_->Refresh();
    });
}

// The hook goes first, as it captures this. A service slot is cleared only while it still points
// at our own object, so a replacement registered later stays.
SdkSimulations::~SdkSimulations() {
    world_.RemovePhaseHook(hook_);
    if (world_.Service<AttributionSdk>() == &attribution_) world_.SetService<AttributionSdk>(nullptr);
    if (world_.Service<SocialSdk>() == &social_) world_.SetService<SocialSdk>(nullptr);
    if (world_.Service<AnalyticsSdk>() == &analytics_) world_.SetService<AnalyticsSdk>(nullptr);
    if (world_.Service<Haptics>() == &haptics_) world_.SetService<Haptics>(nullptr);
    if (world_.Service<AdMediationSdk>() == &ads_) world_.SetService<AdMediationSdk>(nullptr);
    if (world_.Service<SimulatedAdMediationSdk>() == &ads_) world_.SetService<SimulatedAdMediationSdk>(nullptr);
    if (adView_ && world_.Service<SimulatedAdView>() == adView_.get()) world_.SetService<SimulatedAdView>(nullptr);
}

} // namespace engine
