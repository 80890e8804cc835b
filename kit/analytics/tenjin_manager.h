#pragma once
// TenjinManager: the kit's attribution provider. Drives the attribution SDK (the World's engine::AttributionSdk
// service): identifies the device, fills the install's attribution record from the deferred deep link, lets the
// SDK take the ad mediation SDK's paid impressions and sends the kit's milestone events. Rank -10.
#include <map>
#include <string>

#include "kit/analytics/analytics_records.h"
#include "kit/analytics/mmp_manager.h"

namespace engine {
class AttributionInstance;
class AttributionSdk;
} // namespace engine

namespace Pellara::Hubwork {

class TenjinManager : public MmpBaseManager {
public:
    // The attribution SDK's API key for the game (32 uppercase letters and digits); a setting of the game, set by
    // the program before the attribution layer starts. Never logged in the clear.
    static std::string API_KEY;
    // The key as a template field: it becomes API_KEY at the creation step when the program set none.
    std::string apiKey;

    // The install's attribution record, attached to every analytics session; empty and false until the deep
    // link answer arrives.
    TenjinData tenjinData;

    // Gets the SDK instance, sets the customer user id to the device key, connects, asks for the deferred deep
    // link, subscribes the SDK to paid impressions and sends the events kept while it was not started. Does
    // nothing once the instance exists. Without an
    // attribution SDK service, logs once and does nothing.
    void Init() override;
    // Sends `eventName` when the instance exists. Before that the event is kept in the store
    // (PLDataManager::MMP_PENDING_EVENTS) and sent, in order, right after Init connects, in this run or a later
    // one: a milestone is offered only once, so dropping it would lose it for good.
    void SendEvent(const std::string& eventName) override;
    // Opt in when `consent`, opt out otherwise; nothing before the instance exists.
    void SetConsent(bool consent) override;

    // The SDK's deep link answer: copies the known campaign texts into tenjinData and marks it initialised.
    void DeferredDeeplinkCallback(const std::map<std::string, std::string>& data);

    // Buckets of the stored interstitial and rewarded display counters.
    int GetInters() const;
    int GetRewards() const;
    static int InterstitialsBucket(int displayed);
    static int RewardedsBucket(int displayed);

    // Back from the background: Init again (a no-op once the instance exists).
    void OnApplicationPause(bool paused) override;
    // The destroy hook does nothing for the attribution provider.
    void OnDestroy() override {}

private:
    // The instance, while the SDK that made it is still the World's service.
    engine::AttributionInstance* Instance() const;
    void SendPendingEvents();

    engine::AttributionInstance* _tenjin = nullptr;
    engine::AttributionSdk* _sdk = nullptr; // the service _tenjin came from
    bool _reportedNoSdk = false;
};

} // namespace Pellara::Hubwork
