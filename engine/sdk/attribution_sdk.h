#pragma once
// Port of the attribution SDK: identifies the install, answers the deferred deep link with its campaign data,
// takes the paid ad impressions of the ad mediation SDK and the kit's milestone events. Main thread only; every
// answer arrives on the main thread from the back end's per-frame poll, never inside the call that asked.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Campaign data of the deferred deep link, text keys to text values, as the SDK sends them.
using DeeplinkData = std::map<std::string, std::string>;
using DeeplinkCallback = std::function<void(const DeeplinkData& data)>;

// One SDK instance, bound to an API key. Owned by the AttributionSdk that made it; valid as long as that lives.
class AttributionInstance {
public:
    virtual ~AttributionInstance() = default;
    // The game's own user id for this device, attached to everything the instance reports.
    virtual void SetCustomerUserId(std::string_view userId) = 0;
    // Opens the session with the attribution service; asynchronous, nothing is answered.
    virtual void Connect() = 0;
    // Asks for the install's campaign data; `callback` runs at most once, from a later poll.
    virtual void GetDeferredDeeplink(DeeplinkCallback callback) = 0;
    // From now on the ad mediation SDK's paid impressions reach the attribution SDK directly.
    virtual void SubscribeAdImpressionRevenue() = 0;
    // A named event (no parameters).
    virtual void SendEvent(std::string_view name) = 0;
    // Consent to tracking given or withdrawn.
    virtual void OptIn() = 0;
    virtual void OptOut() = 0;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    // The instance for `apiKey`: made on the first request, the same object for the same key afterwards.
    virtual AttributionInstance* GetInstance(std::string_view apiKey) = 0;
};

} // namespace engine
