#include "engine/sdk/sdk_simulations.h"

#include <filesystem>

#include "engine/core/world.h"

namespace engine {

namespace {
std::string CallLogPath(const std::string& dataDir) {
    return dataDir.empty() ? std::string() : (std::filesystem::path(dataDir) / kSdkCallLogFileName).string();
}
} // namespace

SdkSimulations::SdkSimulations(World& world, const std::string& dataDir, const SdkSimulationSettings& settings,
                               std::unique_ptr<RumbleDevice> rumble)
    : world_(world),
      callLog_(CallLogPath(dataDir), &world.log()),
      attribution_(settings.attribution, callLog_),
      social_(settings.social, callLog_),
      analytics_(settings.analytics, callLog_),
      haptics_(settings.haptics, callLog_, &world.log(), std::move(rumble)) {
    world_.SetService<AttributionSdk>(&attribution_);
    world_.SetService<SocialSdk>(&social_);
    world_.SetService<AnalyticsSdk>(&analytics_);
    world_.SetService<Haptics>(&haptics_);
    hook_ = world_.AddPhaseHook(FramePhase::Input, [this] {
        const double now = world_.time().unscaledTime;
        attribution_.Poll(now);
        social_.Poll(now);
        analytics_.Poll(now);
    });
}

SdkSimulations::~SdkSimulations() {
    world_.RemovePhaseHook(hook_);
    if (world_.Service<AttributionSdk>() == &attribution_) world_.SetService<AttributionSdk>(nullptr);
    if (world_.Service<SocialSdk>() == &social_) world_.SetService<SocialSdk>(nullptr);
    if (world_.Service<AnalyticsSdk>() == &analytics_) world_.SetService<AnalyticsSdk>(nullptr);
    if (world_.Service<Haptics>() == &haptics_) world_.SetService<Haptics>(nullptr);
}

} // namespace engine
