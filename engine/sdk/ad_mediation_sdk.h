#pragma once
// Port of the ad mediation SDK: start-up, the three ad formats (interstitial, rewarded, banner) with their
// per-format events, the SDK's configuration (country, consent region), its consent platform and its mediation
// debugger. Main thread only; every event and answer arrives on the main thread from the back end's per-frame
// poll, never inside the call that asked.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2 };
inline constexpr int kAdFormatCount = 3;

// The SDK's label of a format, as it reports it with every impression: "INTER", "REWARDED", "BANNER".
const char* AdFormatLabel(AdFormat format);

// Where the consent platform places the user.
enum class ConsentFlowUserGeography { Unknown = 0, Gdpr = 1, Other = 2 };

// What the SDK reports at initialisation and keeps up to date afterwards.
struct AdSdkConfiguration {
    std::string countryCode; // two letters, upper case ("FR"); empty when unknown
    ConsentFlowUserGeography consentFlowUserGeography = ConsentFlowUserGeography::Unknown;
};

// One impression, as reported by the SDK with its display and revenue events.
struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;      // the network that served the ad
    std::string networkPlacement; // the network's own placement text
    std::string placement;        // the placement set by the game ("" when none)
    std::string creativeId;
    double revenue = 0; // paid for this impression, in US dollars; 0 before it is known
};

// The events of one format. Any member may be empty. `rewardReceived` is only raised for rewarded ads; banners
// raise `loaded` again at every refresh.
struct AdFormatEvents {
    std::function<void(const std::string& adUnitId, const AdInfo& info)> loaded;
    std::function<void(const std::string& adUnitId, const std::string& error)> loadFailed;
    std::function<void(const std::string& adUnitId, const std::string& error, const AdInfo& info)> displayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo& info)> displayed;
    std::function<void(const std::string& adUnitId, const AdInfo& info)> hidden;
    std::function<void(const std::string& adUnitId, const AdInfo& info)> clicked;
    std::function<void(const std::string& adUnitId, const AdInfo& info)> revenuePaid;
    std::function<void(const std::string& adUnitId, const AdInfo& info)> rewardReceived;
};

enum class BannerPosition { TopCenter = 0, BottomCenter = 1 };

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    // --- start-up ------------------------------------------------------------------------------------------
    // `handler` runs once, when the SDK has finished its initialisation (a later Initialize answers again).
    virtual void SetSdkInitializedHandler(std::function<void(const AdSdkConfiguration&)> handler) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;
    virtual void SetExtraParameter(std::string_view key, std::string_view value) = 0;
    // Asynchronous: the initialised handler runs from a later poll.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // The configuration as it stands (empty before the initialisation).
    virtual AdSdkConfiguration GetConfiguration() const = 0;

    // --- formats -------------------------------------------------------------------------------------------
    // Subscribes `events` to the format's events; each subscription receives every event. Returns an id for
    // Unsubscribe.
    virtual int Subscribe(AdFormat format, AdFormatEvents events) = 0;
    virtual void Unsubscribe(int id) = 0;

    // Interstitials and rewarded ads: one ad loads at a time per ad unit; `loaded` or `loadFailed` answers.
    virtual void LoadAd(AdFormat format, std::string_view adUnitId) = 0;
    virtual bool IsAdReady(AdFormat format, std::string_view adUnitId) const = 0;
    // Shows the loaded ad full screen (no placement, no custom data): `displayed`, then `hidden` when the user
    // closes it; `displayFailed` when it cannot show. Showing consumes the loaded ad.
    virtual void ShowAd(AdFormat format, std::string_view adUnitId) = 0;

    // Banners: created once per ad unit, then loaded and refreshed by the SDK; hidden until shown.
    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position, bool adaptive) = 0;
    virtual void SetBannerPlacement(std::string_view adUnitId, std::string_view placement) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;

    // --- consent and tools ---------------------------------------------------------------------------------
    // Shows the consent flow to a user who has already answered it; `done` receives an error text, or nothing
    // when the flow ended normally.
    virtual void ShowConsentFlowForExistingUser(std::function<void(std::optional<std::string> error)> done) = 0;
    // Opens the SDK's mediation debugger over the game.
    virtual void ShowMediationDebugger() = 0;
};

} // namespace engine
