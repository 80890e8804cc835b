/*
 * Describes the ads manager to the type registry, so that its template fields can be filled by
 * name and its load and show steps can run as delayed calls by name.
 */
#include "kit/ads/ads_registration.h"

#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "kit/ads/ads_manager.h"

namespace Pellara::Hubwork {

void RegisterAdsTypes(engine::TypeRegistry& registry) {
    registry.Register<AdsManager>("AdsManager")
        .Rank(-10)
        .Base(registry.Find(typeid(BaseManager)))
        .Field("iInterstitial", &AdsManager::iInterstitial)
        .Field("iBanner", &AdsManager::iBanner)
        .Field("dataPrivacyUrl", &AdsManager::dataPrivacyUrl)
        .Method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("_ShowInterstitial", &AdsManager::_ShowInterstitial);
}

} // namespace Pellara::Hubwork
