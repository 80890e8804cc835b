#pragma once
// AdsManager: the kit's advertising. Rank -10, on the hub's template.
//
// Start-up: the creation step starts the ad mediation SDK (the World's engine::AdMediationSdk service) when at
// least one ad unit key is configured; when the SDK reports itself initialised, the attribution layer starts
// (MmpManager::Init, from here and nowhere else), then banners, interstitials and rewarded ads.
//
// Interstitials: shown on the game's request when allowed (ShowInterstitial):
//   - the first request of every run is refused when SkipFirstInterCall is on;
//   - between two interstitials the interval timer must run out (InterstitialInterval seconds of real time,
//     or delayInterstitialOverride); on the first launch ever, with the first-interstitial delay configured,
//     the first wait is firstInterstitialDelay (or customFirstInterDelayOverride);
//   - the SDK must have one loaded.
// While a full-screen ad (interstitial or rewarded) shows, the music is paused and, with PauseGameDuringAd,
// the time scale is 0. Every displayed, clicked and paid impression goes to analytics, paid ones also to the
// analytics SDK as "ad_impression" (impressions below 0.0001 are summed per format, network and country,
// across runs, until they reach it), and displays count towards the attribution milestones.
//
// Continuations: the game's callback runs exactly once per accepted request — after the ad closes, or at once
// when the SDK fails to display it (a rewarded one with false); an exception it throws is logged, never
// passed on.
#include <functional>
#include <map>
#include <string>

#include "engine/sdk/ad_mediation_sdk.h"
#include "kit/analytics/analytics_records.h"
#include "kit/hub/base_manager.h"

namespace engine {
class Image;
} // namespace engine

namespace Pellara::Hubwork {

class PLConfig;

class AdsManager : public BaseManager {
public:
    enum class BooleanOverride { NoOverride = 0, True = 1, False = 2 };

    // The revenue threshold below which an impression waits for more of the same kind.
    static constexpr double MIN_REPORTED_REVENUE = 0.0001;
    static constexpr const char* BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
    static constexpr const char* LOG_PREFIX = "[Hubwork - Ads] ";
    static constexpr float RELOAD_DELAY = 2; // seconds of game time between a failed load and the next

    // The maker's privacy policy page, opened by DisplayGDPR. Set from the template field `dataPrivacyUrl`
    // when the program set none.
    static std::string DATA_PRIVACY_URL;
    std::string dataPrivacyUrl;

    // Set on the template: the full-screen cover of a delayed interstitial and the strip behind the banner.
    engine::Ref<engine::Image> iInterstitial;
    engine::Ref<engine::Image> iBanner;

    // Debug window overrides.
    float delayInterstitialOverride = -1; // >= 0 replaces the configured interval
    BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;
    BooleanOverride useCustomFirstInterDelayOverride = BooleanOverride::NoOverride; // True can switch it on
    float customFirstInterDelayOverride = -1; // >= 0 replaces the configured first delay

    // --- interstitials -------------------------------------------------------------------------------------
    // Shows an interstitial when one may show: the cover when `delay` >= 0, the ad after `delay` seconds of game
    // time (at once when <= 0). True when the ad is on its way; `action` then runs when it closes. Otherwise the
    // first-request gate opens, `action` runs at once and the result is false.
    bool ShowInterstitial(std::function<void()> action, float delay = -1, bool ignoreDelay = false);
    bool IsInterstitialAdReady(bool ignoreDelay = false) const;
    // Restarts the interval timer.
    void ResetInterstitialDelay();
    // Seconds of real time left before the next interstitial may show.
    float delayInterstitial() const { return _delayInterstitial; }
    bool IsInterstitialOrRewardedVisible() const { return _rewardedVisible || _interstitialVisible; }

    // --- rewarded ------------------------------------------------------------------------------------------
    // Shows a rewarded ad when one is ready (true); `action` receives true when the reward was earned. With none
    // ready `action` receives false at once and the result is false.
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsRewardedAdReady() const;
    [[deprecated("This will be removed in future releases, please use IsRewardedAdReady instead.")]]
    bool IsRewardBasedVideo() const { return IsRewardedAdReady(); }

    // --- banner --------------------------------------------------------------------------------------------
    // Hides or shows the banner and its strip; "[Ads] not init" without a banner.
    void HideBanner(bool hide);
    BooleanOverride bannerTransparencyOverride() const { return _bannerTransparencyOverride; }
    void SetBannerTransparencyOverride(BooleanOverride value);

    // --- privacy and tracking ------------------------------------------------------------------------------
    // In the consent region, the SDK's consent flow (the privacy page when it ends in an error); elsewhere the
    // privacy page.
    void DisplayGDPR();
    // Always "" on this platform.
    std::string GetAppTrackingStatus() const { return ""; }
    // The SDK's mediation debugger (debug window).
    void ShowMediationDebugger();

    // True once the SDK reported its initialisation.
    bool IsSdkInitialized() const { return _sdkInitialized; }
    bool isEnableInterstitial() const { return _isEnableInterstitial; }
    bool isEnableRewarded() const { return _isEnableRewarded; }
    bool isEnableBanner() const { return _isEnableBanner; }
    // Pending small revenues by format, network and country.
    const std::map<std::string, double>& tooSmallRevenues() const { return _tooSmallRevenues; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Named methods (delayed calls by name).
    void LoadInterstitial();
    void LoadRewardedAd();
    void _ShowInterstitial();

private:
    void InitMax();
    void OnSdkInitializedEvent(const engine::AdSdkConfiguration& configuration);
    void InitAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void CreateMaxBanner();
    void SetBannerTransparency();
    float GetInterstitialDelay() const;
    bool ShouldUseFirstInterDelay() const;
    void TimeScaleOff();
    void TimeScaleOn();
    void OnAdRevenuePaidEventFirebase(const std::string& adUnitId, const engine::AdInfo& info);
    AdData RevenueRecord(const std::string& adUnitId, const engine::AdInfo& info) const;
    void DebugLogError(const std::string& message) const;

    // Interstitial events.
    void OnInterstitialDisplayFailed();
    void OnInterstitialDisplayed();
    void OnInterstitialHidden();
    // Rewarded events.
    void OnRewardedDisplayFailed();
    void OnRewardedDisplayed();
    void OnRewardedHidden();
    // Runs the pending continuation of a format, at most once, catching what it throws.
    void RunInterstitialCallback();
    void RunRewardedCallback(bool granted);

    const PLConfig* Config() const;
    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;
    engine::AdMediationSdk* Sdk() const;
    void SetShown(const engine::Ref<engine::Image>& image, bool shown);
    int SubscribeFormat(engine::AdFormat format, engine::AdFormatEvents events);

    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    std::function<void(bool)> _aRewarded;
    std::function<void()> _aInterstitial;
    bool _finishRewarded = false;
    float _delayInterstitial = 0;
    BooleanOverride _bannerTransparencyOverride = BooleanOverride::NoOverride;
    bool _isEnableRewarded = false;
    bool _isEnableInterstitial = false;
    bool _isEnableBanner = false;
    bool _canDisplayInterstitial = false;
    engine::AdSdkConfiguration _sdkConfiguration;
    float _onDisplayTimeScale = 0;
    std::map<std::string, double> _tooSmallRevenues;

    // An accepted interstitial request waits for its ad (shown, failed or closed).
    bool _interstitialPending = false;
    // A rewarded request waits for its ad.
    bool _rewardedPending = false;
    // TimeScaleOff saved the time scale and TimeScaleOn has not restored it yet.
    bool _timeScaleSaved = false;
    bool _sdkInitialized = false;
    engine::AdMediationSdk* _sdk = nullptr;
    std::vector<int> _subscriptions;
};

} // namespace Pellara::Hubwork
