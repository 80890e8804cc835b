#pragma once
// Registration of AdsManager (rank -10; fields "iInterstitial", "iBanner", "dataPrivacyUrl"; named methods
// "LoadInterstitial", "LoadRewardedAd", "_ShowInterstitial"). Call after RegisterHubTypes, which registers its
// base BaseManager.
namespace engine {
class TypeRegistry;
}

namespace Pellara::Hubwork {

void RegisterAdsTypes(engine::TypeRegistry& registry);

} // namespace Pellara::Hubwork
