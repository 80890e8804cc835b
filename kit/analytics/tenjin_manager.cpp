/*
 * Links the kit to the attribution SDK. Init finds the SDK service, sets up one instance and then
 * sends the events stored while there was none; SendEvent passes an event on at once or appends it
 * to that stored list. These paths and consent go through Instance(), which answers null once the
 * service has changed. The deep link answer arrives by callback and fills tenjinData, while the
 * bucket functions turn display counters into small codes.
 */
#include "kit/analytics/tenjin_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/world.h"
#include "engine/sdk/attribution_sdk.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"

namespace Pellara::Hubwork {

std::string TenjinManager::API_KEY;

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold. "TRUE" and "True" count as true, "1" as false.
bool IsTrueText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true";
}

} // namespace

// When the World's service is no longer the one recorded in _sdk, the old pointer is not handed
// out, so the next Init makes a fresh instance from the new service.
engine::AttributionInstance* TenjinManager::Instance() const {
    return _tenjin && world().Service<engine::AttributionSdk>() == _sdk ? _tenjin : nullptr;
}

void TenjinManager::Init() {
    if (Instance()) return;
    engine::AttributionSdk* sdk = world().Service<engine::AttributionSdk>();
    if (!sdk) {
        if (!_reportedNoSdk) world().log().Warning("[Hubwork - Tenjin] no attribution SDK; attribution is off");
        _reportedNoSdk = true;
        return;
    }
    PLManager* hub = plManager();
    if (API_KEY.empty()) API_KEY = apiKey;
    if (API_KEY.empty()) world().log().Warning("[Hubwork][CONFIG][Tenjin] API key not set");
    // _sdk and _tenjin must be set together and before SendPendingEvents: Instance() compares _sdk
    // with the service, and a mismatch would leave the stored events unsent.
    _sdk = sdk;
    _tenjin = sdk->GetInstance(API_KEY);
    // The request client's device key is the configuration's.
    _tenjin->SetCustomerUserId(hub && hub->plConfig ? hub->plConfig->deviceKey() : std::string());
    _tenjin->Connect();
    _tenjin->GetDeferredDeeplink([self = engine::Ref<TenjinManager>(this)](const engine::DeeplinkData& data) {
        if (self) self->DeferredDeeplinkCallback(data);
    });
    _tenjin->SubscribeAdImpressionRevenue();
    SendPendingEvents();
}

void TenjinManager::SendEvent(const std::string& eventName) {
    if (engine::AttributionInstance* tenjin = Instance()) {
        tenjin->SendEvent(eventName);
        return;
    }
    // The whole list is read, extended at the end and written back, which keeps the order of the
    // calls; a name given twice is stored twice.
    std::vector<std::string> pending = ADataManager::GetObject<std::vector<std::string>>(PLDataManager::MMP_PENDING_EVENTS, "[]");
    pending.push_back(eventName);
    ADataManager::SetObject(PLDataManager::MMP_PENDING_EVENTS, pending);
}

void TenjinManager::SendPendingEvents() {
    engine::AttributionInstance* tenjin = Instance();
    if (!tenjin || !ADataManager::HasKey(PLDataManager::MMP_PENDING_EVENTS)) return;
    const auto pending = ADataManager::GetObject<std::vector<std::string>>(PLDataManager::MMP_PENDING_EVENTS, "[]");
    for (const std::string& name : pending) tenjin->SendEvent(name);
    // Without this removal the next Init that makes an instance would send the same events again.
    ADataManager::DeleteKey(PLDataManager::MMP_PENDING_EVENTS);
}

void TenjinManager::SetConsent(bool consent) {
    engine::AttributionInstance* tenjin = Instance();
    if (!tenjin) return;
    if (consent)
        tenjin->OptIn();
    else
        tenjin->OptOut();
}

void TenjinManager::DeferredDeeplinkCallback(const std::map<std::string, std::string>& data) {
    tenjinData.is_init = true;
    const std::pair<const char*, OptionalText TenjinData::*> texts[] = {
        {"advertising_id", &TenjinData::advertising_id}, {"ad_network", &TenjinData::ad_network},
        {"campaign_id", &TenjinData::campaign_id},       {"campaign_name", &TenjinData::campaign_name},
        {"site_id", &TenjinData::site_id},               {"referrer", &TenjinData::referrer},
        {"deferred_deeplink_url", &TenjinData::deferred_deeplink_url},
    };
    // A key absent from the answer leaves its field as it was, so a later, shorter answer does not
    // clear earlier texts.
    for (const auto& [key, field] : texts)
        if (auto it = data.find(key); it != data.end()) tenjinData.*field = it->second;
    if (auto it = data.find("clicked_tenjin_link"); it != data.end())
        tenjinData.clicked_tenjin_link = IsTrueText(it->second);
    if (auto it = data.find("is_first_session"); it != data.end())
        tenjinData.is_first_session = IsTrueText(it->second);
}

int TenjinManager::InterstitialsBucket(int n) {
    if (n <= 0) return 0;
    if (n < 5) return 1;
    if (n < 10) return 2;
    if (n < 15) return 3;
    if (n < 20) return 4;
    if (n < 25) return 5;
    if (n < 50) return 6;
    return 7;
}

// The codes are multiples of 8 while InterstitialsBucket stays within 0 to 7, so a sum of the two
// can be split again: 3 rewardeds give 24, 12 interstitials give 3, and 27 holds both.
int TenjinManager::RewardedsBucket(int n) {
    if (n <= 0) return 0;
    if (n == 1) return 8;
    if (n == 2) return 16;
    if (n < 5) return 24;
    if (n < 10) return 32;
    if (n < 15) return 40;
    if (n < 20) return 48;
    return 56;
}

int TenjinManager::GetInters() const {
    PLManager* hub = plManager();
    return InterstitialsBucket(hub && hub->dataManager() ? hub->dataManager()->GetInterstitialsNb() : 0);
}

int TenjinManager::GetRewards() const {
    PLManager* hub = plManager();
    return RewardedsBucket(hub && hub->dataManager() ? hub->dataManager()->GetRewardedsNb() : 0);
}

void TenjinManager::OnApplicationPause(bool paused) {
    // Each return is another chance to start when the SDK service was absent earlier or has since
    // been replaced.
    if (!paused) Init();
}

} // namespace Pellara::Hubwork
