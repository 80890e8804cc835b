/*
 * Runs interstitial, rewarded and banner ads through the mediation SDK and gives control back to
 * the game when a full-screen ad ends. Awake joins the hub and starts the SDK, whose first
 * initialized event restores the small revenue sums and sets up the formats. An accepted show
 * request stores the caller's continuation and raises a pending flag; the hidden or display-failed
 * event lowers it, resumes the music and runs the continuation. Both full-screen formats share the
 * saved time scale, and a rewarded ad can restart the interstitial countdown.
 */
#include "kit/ads/ads_manager.h"

#include <exception>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/graphic.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/sound_manager.h"

namespace Pellara::Hubwork {

std::string AdsManager::DATA_PRIVACY_URL;

namespace {

constexpr const char* kNotInit = "[Ads] not init";

// The message of what a callback threw.
std::string FailureText(const std::exception_ptr& failure) {
    // The pointer must not be null, as rethrowing a null one is undefined; both callers pass
    // current_exception() from inside a catch block. A thrown int, for example, is no
    // std::exception and ends in the second handler.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

// --- configuration and helpers --------------------------------------------------------------------------------

const PLConfig* AdsManager::Config() const {
    // Null without a hub or without its configuration, so every caller needs a fallback, such as
    // an empty key or the default interval of 20.
    PLManager* hub = plManager();
    return hub ? hub->plConfig.get() : nullptr;
}

// An empty key switches its format off: the matching Initialize method returns before it raises
// the enable flag or subscribes to events.
std::string AdsManager::GetInterstitialKey() const { return Config() ? Config()->AndroidInterstitial : ""; }
std::string AdsManager::GetRewardedKey() const { return Config() ? Config()->AndroidRewarded : ""; }
std::string AdsManager::GetBannerKey() const { return Config() ? Config()->AndroidBanner : ""; }

engine::AdMediationSdk* AdsManager::Sdk() const {
    // The service may have gone (a test tears its simulation down first): then nothing reaches it.
    return _sdk && world().Service<engine::AdMediationSdk>() == _sdk ? _sdk : nullptr;
}

void AdsManager::SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (image) image->gameObject()->SetActive(shown);
}

void AdsManager::DebugLogError(const std::string& message) const { world().log().Error(LOG_PREFIX + message); }

// Uses _sdk without a check, so it may run only after InitMax has found the service. The id is
// kept because OnDestroy needs it to unsubscribe.
int AdsManager::SubscribeFormat(engine::AdFormat format, engine::AdFormatEvents events) {
    const int id = _sdk->Subscribe(format, std::move(events));
    _subscriptions.push_back(id);
    return id;
}

// --- start-up -------------------------------------------------------------------------------------------------

void AdsManager::Awake() {
    PLManager* hub = plManager();
    // Done before the early return below, so the hub knows this manager even when no ad key is
    // set.
    if (hub) hub->SetAdsManager(engine::Ref<AdsManager>(this));
    // The static address is set once: a later manager with another value leaves it as it is.
    if (DATA_PRIVACY_URL.empty()) DATA_PRIVACY_URL = dataPrivacyUrl;
    SetShown(iBanner, false);
    SetShown(iInterstitial, false);
    const PLConfig* config = Config();
    // With SkipFirstInterCall the first ShowInterstitial request shows nothing, runs its action at
    // once and sets this flag, so that later requests can show an ad.
    _canDisplayInterstitial = !(config && config->SkipFirstInterCall());
    if (hub && hub->analyticsManager()) {
        hub->analyticsManager()->SetFullscreenAdQuery(
            [self = engine::Ref<AdsManager>(this)] { return self && self->IsInterstitialOrRewardedVisible(); });
    }
    // One key is enough to start the SDK; the formats whose keys are missing drop out later, one
    // by one.
    if (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty()) {
        if (config) config->LogWarning(kNotInit);
        return;
    }
    InitMax();
}

void AdsManager::InitMax() {
    _sdk = world().Service<engine::AdMediationSdk>();
    if (!_sdk) {
        DebugLogError("no ad mediation SDK; ads are off for this run");
        return;
    }
    const PLConfig* config = Config();
    const bool verbose = config && config->HasLog(PLLogCategories::ApplovinMax);
    // The handler is set before Initialize so that the answer cannot arrive unheard. It tests its
    // reference because the callback may come after this component is gone.
    _sdk->SetSdkInitializedHandler([self = engine::Ref<AdsManager>(this)](const engine::AdSdkConfiguration& c) {
        if (self) self->OnSdkInitializedEvent(c);
    });
    _sdk->SetUserId(config ? config->deviceKey() : std::string());
    _sdk->SetVerboseLogging(verbose);
    _sdk->SetExtraParameter("disable_all_logs", verbose ? "false" : "true");
    _sdk->Initialize();
}

void AdsManager::OnSdkInitializedEvent(const engine::AdSdkConfiguration& configuration) {
    _sdkConfiguration = configuration;
    // A repeated event refreshes the configuration but must not run InitAds again: a second set of
    // subscriptions would count each payment twice.
    const bool first = !_sdkInitialized;
    _sdkInitialized = true;
    // The attribution layer starts here once per run, whatever the SDK answers later.
    if (PLManager* hub = plManager(); first && hub && hub->mmpManager()) hub->mmpManager()->Init();
    if (first) InitAds();
}

void AdsManager::InitAds() {
    // Must come before the formats subscribe. Each payment writes the whole map back, so one
    // arriving earlier would replace the stored sums with a nearly empty map.
    if (PLManager* hub = plManager(); hub && hub->dataManager()) _tooSmallRevenues = hub->dataManager()->GetBasaltRevenue();
    const PLConfig* config = Config();
    if (config && config->UseBanners) InitializeBannerAds();
    // A negative delay turns interstitials off for the whole run, since nothing else enables them;
    // zero keeps them on without a wait.
    if (GetInterstitialDelay() >= 0) InitializeInterstitialAds();
    InitializeRewardedAds();
}

// --- interstitials --------------------------------------------------------------------------------------------

void AdsManager::InitializeInterstitialAds() {
    if (GetInterstitialKey().empty()) return;
    _isEnableInterstitial = true;
    // The countdown starts here, so the first interstitial also waits for the delay unless the
    // request ignores it.
    _delayInterstitial = GetInterstitialDelay();
    const engine::Ref<AdsManager> self(this);
    engine::AdFormatEvents events;
    // A failed load is tried again after RELOAD_DELAY instead of at once, which would loop without
    // pause while offline. Invoke finds the method by its name, so the string has to follow a
    // rename.
    events.loadFailed = [self](const std::string&, const std::string&) {
        if (self) self->Invoke("LoadInterstitial", RELOAD_DELAY);
    };
    events.displayFailed = [self](const std::string&, const std::string&, const engine::AdInfo&) {
        if (self) self->OnInterstitialDisplayFailed();
    };
    events.displayed = [self](const std::string&, const engine::AdInfo&) {
        if (self) self->OnInterstitialDisplayed();
    };
    events.hidden = [self](const std::string&, const engine::AdInfo&) {
        if (self) self->OnInterstitialHidden();
    };
    events.clicked = [self](const std::string&, const engine::AdInfo&) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager()) hub->analyticsManager()->InterstitialClick();
    };
    events.revenuePaid = [self](const std::string& adUnitId, const engine::AdInfo& info) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager())
            hub->analyticsManager()->AddInterstitialAdData(self->RevenueRecord(adUnitId, info));
        self->OnAdRevenuePaidEventFirebase(adUnitId, info);
    };
    // Subscribing comes before the first load, so that a quick failure still reaches the retry
    // above.
    SubscribeFormat(engine::AdFormat::Interstitial, std::move(events));
    LoadInterstitial();
}

void AdsManager::LoadInterstitial() {
    if (engine::AdMediationSdk* sdk = Sdk(); sdk && _isEnableInterstitial)
        sdk->LoadAd(engine::AdFormat::Interstitial, GetInterstitialKey());
}

// The first-launch delay wins, then the override, then the configuration. With an override of 30
// and a configured interval of 20 the result is 30; an override of 0 also counts, as only negative
// values mean unset.
float AdsManager::GetInterstitialDelay() const {
    const PLConfig* config = Config();
    if (ShouldUseFirstInterDelay())
        return customFirstInterDelayOverride >= 0 ? customFirstInterDelayOverride
                                                  : (config ? config->firstInterstitialDelay : 0.0f);
    if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
    constexpr float kDefaultInterval = 20; // PLConfig's default, for a hub without a configuration
    return config ? config->InterstitialInterval : kDefaultInterval;
}

// Holds only on the first launch and while no interstitial has been counted. With the custom flag
// on and a configured delay of 60, the first ad waits 60; once the count is above 0 the normal
// interval applies.
bool AdsManager::ShouldUseFirstInterDelay() const {
    PLManager* hub = plManager();
    const PLConfig* config = Config();
    if (!hub || !config || !hub->IsFirstTimeAppLaunched()) return false;
    if (hub->dataManager() && hub->dataManager()->GetInterstitialsNb() != 0) return false;
    if (!config->useCustomFirstInterDelay && useCustomFirstInterDelayOverride != BooleanOverride::True) return false;
    return config->firstInterstitialDelay > 0 || customFirstInterDelayOverride >= 0;
}

void AdsManager::ResetInterstitialDelay() { _delayInterstitial = GetInterstitialDelay(); }

// ignoreDelay skips the countdown only: the enable flags and the SDK's own readiness still decide.
bool AdsManager::IsInterstitialAdReady(bool ignoreDelay) const {
    if (!_canDisplayInterstitial || !_isEnableInterstitial) return false;
    if (_delayInterstitial > 0 && !ignoreDelay) return false;
    engine::AdMediationSdk* sdk = Sdk();
    return sdk && sdk->IsAdReady(engine::AdFormat::Interstitial, GetInterstitialKey());
}

// True means the action will run when the ad ends or fails; false means it has already run.
// Callers therefore put their next step in the action and must not repeat it on false.
bool AdsManager::ShowInterstitial(std::function<void()> action, float delay, bool ignoreDelay) {
    // A request while an interstitial is already on its way would replace a continuation the game waits for.
    if (!_interstitialPending && IsInterstitialAdReady(ignoreDelay)) {
        // A delay of 0.5 shows the overlay and the ad later, 0 shows both at once, and -1 shows
        // the ad at once without the overlay.
        SetShown(iInterstitial, delay >= 0);
        if (PLManager* hub = plManager(); hub && hub->soundManager()) hub->soundManager()->PauseMusic();
        _aInterstitial = std::move(action);
        // Set before the ad is shown, because _ShowInterstitial can fail on the spot; without the
        // flag the failure path would return early and never run the action.
        _interstitialPending = true;
        if (delay > 0)
            Invoke("_ShowInterstitial", delay);
        else
            _ShowInterstitial();
        return true;
    }
    _canDisplayInterstitial = true;
    if (action) action();
    return false;
}

// The service is looked up again because it may have gone during the delay; the failure path then
// still releases the waiting game.
void AdsManager::_ShowInterstitial() {
    if (engine::AdMediationSdk* sdk = Sdk())
        sdk->ShowAd(engine::AdFormat::Interstitial, GetInterstitialKey());
    else
        OnInterstitialDisplayFailed();
}

void AdsManager::OnInterstitialDisplayed() {
    _interstitialVisible = true;
    TimeScaleOff();
    PLManager* hub = plManager();
    if (hub && hub->analyticsManager()) hub->analyticsManager()->InterstitialShow();
    // Counting the display also ends the first-launch delay, since ShouldUseFirstInterDelay
    // requires a count of 0.
    if (hub && hub->dataManager()) hub->dataManager()->IncrementInterstitialsNb();
}

void AdsManager::OnInterstitialHidden() {
    _interstitialVisible = false;
    PLManager* hub = plManager();
    if (hub && hub->analyticsManager()) hub->analyticsManager()->FullscreenAdClosed();
    // The time scale comes back before the continuation runs, so game code started there does not
    // begin in a stopped world. The next ad is requested even for a late event.
    TimeScaleOn();
    LoadInterstitial();
    if (!_interstitialPending) return; // a late event after a display failure: its continuation already ran
    if (hub && hub->soundManager()) hub->soundManager()->UnPauseMusic();
    SetShown(iInterstitial, false);
    RunInterstitialCallback();
    _delayInterstitial = GetInterstitialDelay();
}

// The game waits for its continuation: a failed display ends the request as a closed ad would, without the
// interval restart (no ad was seen).
void AdsManager::OnInterstitialDisplayFailed() {
    const bool wasVisible = _interstitialVisible;
    _interstitialVisible = false;
    if (wasVisible) TimeScaleOn();
    LoadInterstitial();
    if (!_interstitialPending) return;
    if (PLManager* hub = plManager(); hub && hub->soundManager()) hub->soundManager()->UnPauseMusic();
    SetShown(iInterstitial, false);
    RunInterstitialCallback();
}

// The flag and the stored action are cleared before the call, so the action may request another
// interstitial. Clearing afterwards would wipe the continuation of that new request.
void AdsManager::RunInterstitialCallback() {
    _interstitialPending = false;
    std::function<void()> action = std::move(_aInterstitial);
    _aInterstitial = nullptr;
    if (!action) return;
    // An exception stops here and is logged, so the caller can finish its own steps, such as
    // restarting the countdown after a hidden ad.
    try {
        action();
    } catch (...) {
        DebugLogError("Error during interstitial end callback: " + FailureText(std::current_exception()));
    }
}

// --- rewarded -------------------------------------------------------------------------------------------------

void AdsManager::InitializeRewardedAds() {
    if (GetRewardedKey().empty()) return;
    _isEnableRewarded = true;
    const engine::Ref<AdsManager> self(this);
    engine::AdFormatEvents events;
    // The reward is only noted here; the game hears of it when the ad closes, as OnRewardedHidden
    // passes this flag to the callback.
    events.rewardReceived = [self](const std::string&, const engine::AdInfo&) {
        if (self) self->_finishRewarded = true;
    };
    events.hidden = [self](const std::string&, const engine::AdInfo&) {
        if (self) self->OnRewardedHidden();
    };
    events.loadFailed = [self](const std::string&, const std::string&) {
        if (self) self->Invoke("LoadRewardedAd", RELOAD_DELAY);
    };
    events.displayFailed = [self](const std::string&, const std::string&, const engine::AdInfo&) {
        if (self) self->OnRewardedDisplayFailed();
    };
    events.displayed = [self](const std::string&, const engine::AdInfo&) {
        if (self) self->OnRewardedDisplayed();
    };
    events.clicked = [self](const std::string&, const engine::AdInfo&) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager()) hub->analyticsManager()->RewardedClick();
    };
    events.revenuePaid = [self](const std::string& adUnitId, const engine::AdInfo& info) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager())
            hub->analyticsManager()->AddRewardedAdData(self->RevenueRecord(adUnitId, info));
        self->OnAdRevenuePaidEventFirebase(adUnitId, info);
    };
    SubscribeFormat(engine::AdFormat::Rewarded, std::move(events));
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    if (engine::AdMediationSdk* sdk = Sdk(); sdk && _isEnableRewarded)
        sdk->LoadAd(engine::AdFormat::Rewarded, GetRewardedKey());
}

bool AdsManager::IsRewardedAdReady() const {
    engine::AdMediationSdk* sdk = Sdk();
    return _isEnableRewarded && sdk && sdk->IsAdReady(engine::AdFormat::Rewarded, GetRewardedKey());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    if (_rewardedPending) {
        // One rewarded ad at a time: the one on its way keeps its continuation.
        if (action) action(false);
        return false;
    }
    // Stored before the readiness test because the refusal below also goes through
    // RunRewardedCallback, which takes the action from this member.
    _aRewarded = std::move(action);
    if (IsRewardedAdReady()) {
        if (PLManager* hub = plManager(); hub && hub->soundManager()) hub->soundManager()->PauseMusic();
        // Clears the reward of the previous ad; otherwise closing this one early would still grant
        // it. The Sdk() call below is not null, as IsRewardedAdReady has just checked it.
        _finishRewarded = false;
        _rewardedPending = true;
        Sdk()->ShowAd(engine::AdFormat::Rewarded, GetRewardedKey());
        return true;
    }
    RunRewardedCallback(false);
    return false;
}

void AdsManager::OnRewardedDisplayed() {
    _rewardedVisible = true;
    TimeScaleOff();
    PLManager* hub = plManager();
    if (hub && hub->analyticsManager()) hub->analyticsManager()->RewardedShow();
    if (hub && hub->dataManager()) hub->dataManager()->IncrementRewardedsNb();
}

void AdsManager::OnRewardedHidden() {
    _rewardedVisible = false;
    PLManager* hub = plManager();
    if (hub && hub->analyticsManager()) hub->analyticsManager()->FullscreenAdClosed();
    TimeScaleOn();
    LoadRewardedAd();
    if (!_rewardedPending) return; // a late event after a display failure
    if (hub && hub->soundManager()) hub->soundManager()->UnPauseMusic();
    const PLConfig* config = Config();
    // The override beats the configuration in both directions: configured on with False gives no
    // restart, configured off with True gives one, and an unset override follows the
    // configuration.
    const bool configured = config && config->rewardedResetDelay;
    const bool resetRule = (configured && rewardedResetDelayOverride != BooleanOverride::False) ||
                           (!configured && rewardedResetDelayOverride == BooleanOverride::True);
    // While the first-launch delay applies, a rewarded ad leaves the countdown alone, so watching
    // one does not push the first interstitial further away.
    if (resetRule && !ShouldUseFirstInterDelay()) _delayInterstitial = GetInterstitialDelay();
    RunRewardedCallback(_finishRewarded);
}

void AdsManager::OnRewardedDisplayFailed() {
    // A failure can come before or after the ad was displayed; only in the second case has the
    // time scale been touched.
    const bool wasVisible = _rewardedVisible;
    _rewardedVisible = false;
    if (wasVisible) TimeScaleOn();
    LoadRewardedAd();
    if (!_rewardedPending) return;
    if (PLManager* hub = plManager(); hub && hub->soundManager()) hub->soundManager()->UnPauseMusic();
    RunRewardedCallback(false);
}

// As with interstitials, the state is cleared first so that the callback can ask for another ad. A
// missing callback is logged as an error even when no ad was ready.
void AdsManager::RunRewardedCallback(bool granted) {
    _rewardedPending = false;
    std::function<void(bool)> action = std::move(_aRewarded);
    _aRewarded = nullptr;
    if (!action) {
        DebugLogError("Error during rewarded end callback: no callback was given");
        return;
    }
    try {
        action(granted);
    } catch (...) {
        DebugLogError("Error during rewarded end callback: " + FailureText(std::current_exception()));
    }
}

// --- banner ---------------------------------------------------------------------------------------------------

void AdsManager::InitializeBannerAds() {
    const PLConfig* config = Config();
    const float a = config && config->TransparentBannerBackground() ? 0.0f : 1.0f;
    if (iBanner) iBanner->SetColor({a, a, a, a});
    if (GetBannerKey().empty()) return;
    _isEnableBanner = true;
    CreateMaxBanner();
    const engine::Ref<AdsManager> self(this);
    engine::AdFormatEvents events;
    events.clicked = [self](const std::string&, const engine::AdInfo&) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager()) hub->analyticsManager()->BannerClick();
    };
    events.loaded = [self](const std::string&, const engine::AdInfo&) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager()) hub->analyticsManager()->BannerShow();
    };
    events.revenuePaid = [self](const std::string& adUnitId, const engine::AdInfo& info) {
        if (!self) return;
        if (PLManager* hub = self->plManager(); hub && hub->analyticsManager())
            hub->analyticsManager()->AddBannerAdData(self->RevenueRecord(adUnitId, info));
        self->OnAdRevenuePaidEventFirebase(adUnitId, info);
    };
    SubscribeFormat(engine::AdFormat::Banner, std::move(events));
    // Sets the starting state explicitly: without a configuration the banner stays hidden until
    // someone calls HideBanner(false).
    HideBanner(!(config && config->displayBannerOnStart()));
}

void AdsManager::CreateMaxBanner() {
    engine::AdMediationSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->CreateBanner(GetBannerKey(), engine::BannerPosition::BottomCenter, false);
    sdk->SetBannerPlacement(GetBannerKey(), BANNER_PLACEMENT);
}

// The background image follows the SDK's banner, so both change together. While banners are off
// this only logs a warning and leaves the image as it was.
void AdsManager::HideBanner(bool hide) {
    engine::AdMediationSdk* sdk = Sdk();
    if (!_isEnableBanner || !sdk) {
        if (const PLConfig* config = Config()) config->LogWarning(kNotInit);
        return;
    }
    if (hide)
        sdk->HideBanner(GetBannerKey());
    else
        sdk->ShowBanner(GetBannerKey());
    SetShown(iBanner, !hide);
}

void AdsManager::SetBannerTransparencyOverride(BooleanOverride value) {
    _bannerTransparencyOverride = value;
    SetBannerTransparency();
}

// The override wins over the configuration: a transparent setting with False gives a = 1, an
// opaque one with True gives a = 0, and any other value keeps the configured look.
void AdsManager::SetBannerTransparency() {
    const PLConfig* config = Config();
    float a = 1;
    if (config && config->TransparentBannerBackground())
        a = _bannerTransparencyOverride == BooleanOverride::False ? 1.0f : 0.0f;
    else
        a = _bannerTransparencyOverride == BooleanOverride::True ? 0.0f : 1.0f;
    if (iBanner) iBanner->SetColor({a, a, a, a});
}

// --- shared ---------------------------------------------------------------------------------------------------

void AdsManager::TimeScaleOff() {
    const PLConfig* config = Config();
    // The flag guards against a second display event. With a scale of 1, the first call saves 1
    // and sets 0; a second would save 0, and the game would stay frozen after the ad.
    if (!config || !config->PauseGameDuringAd() || _timeScaleSaved) return;
    _onDisplayTimeScale = world().time().timeScale;
    _timeScaleSaved = true;
    world().time().SetTimeScale(0);
}

void AdsManager::TimeScaleOn() {
    const PLConfig* config = Config();
    // Only a scale this manager saved is restored: an unmatched "hidden" must not stop the game.
    if (!config || !config->PauseGameDuringAd() || !_timeScaleSaved) return;
    _timeScaleSaved = false;
    world().time().SetTimeScale(_onDisplayTimeScale);
}

AdData AdsManager::RevenueRecord(const std::string& adUnitId, const engine::AdInfo& info) const {
    AdData ad;
    ad.revenue = static_cast<float>(info.revenue);
    const engine::AdMediationSdk* sdk = Sdk();
    // Falls back to the configuration kept from the initialized event when the service has gone.
    ad.country_code = sdk ? sdk->GetConfiguration().countryCode : _sdkConfiguration.countryCode;
    ad.network_name = info.networkName;
    ad.ad_unit_id = adUnitId;
    ad.network_placement = info.networkPlacement;
    ad.placement = info.placement;
    ad.creative_id = info.creativeId;
    return ad;
}

// Payments below the minimum are summed per key and reported once the sum reaches it. Two payments
// of 0.6 times the minimum: the first is stored, the second makes 1.2, is reported as one event
// and removes the entry.
void AdsManager::OnAdRevenuePaidEventFirebase(const std::string& adUnitId, const engine::AdInfo& info) {
    const engine::AdMediationSdk* sdk = Sdk();
    const std::string country = sdk ? sdk->GetConfiguration().countryCode : _sdkConfiguration.countryCode;
    const std::string format = engine::AdFormatLabel(info.format);
    // The ad unit is not part of the key, so a summed event carries the unit of the payment that
    // completed it.
    const std::string key = format + info.networkName + country;
    double r = info.revenue;
    bool report = false;
    if (auto it = _tooSmallRevenues.find(key); it != _tooSmallRevenues.end()) {
        r += it->second;
        if (r >= MIN_REPORTED_REVENUE) {
            _tooSmallRevenues.erase(it);
            report = true;
        } else {
            it->second = r;
        }
    } else if (r < MIN_REPORTED_REVENUE) {
        _tooSmallRevenues[key] = r;
    } else {
        report = true;
    }
    if (report) {
        if (auto* analytics = world().Service<engine::AnalyticsSdk>()) {
            analytics->LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                                  {"ad_source", info.networkName},
                                                  {"ad_unit_name", adUnitId},
                                                  {"ad_format", format},
                                                  {"value", r},
                                                  {"currency", std::string("USD")}});
        }
    }
    // Saved after every payment, reported or not, so that InitAds can carry on with the open sums
    // in the next run.
    if (PLManager* hub = plManager(); hub && hub->dataManager()) hub->dataManager()->SetBasaltRevenue(_tooSmallRevenues);
}

void AdsManager::DisplayGDPR() {
    engine::AdMediationSdk* sdk = Sdk();
    const engine::AdSdkConfiguration configuration = sdk ? sdk->GetConfiguration() : _sdkConfiguration;
    auto openPrivacyPage = [self = engine::Ref<AdsManager>(this)] {
        if (!self) return;
        if (auto* platform = self->world().Service<engine::Platform>()) platform->OpenUrl(DATA_PRIVACY_URL);
    };
    // The consent form is offered only where the SDK reports the GDPR region; elsewhere, without
    // an SDK, or when the form returns an error, the privacy page opens instead.
    if (sdk && configuration.consentFlowUserGeography == engine::ConsentFlowUserGeography::Gdpr) {
        sdk->ShowConsentFlowForExistingUser([openPrivacyPage](std::optional<std::string> error) {
            if (error) openPrivacyPage();
        });
        return;
    }
    openPrivacyPage();
}

void AdsManager::ShowMediationDebugger() {
    if (engine::AdMediationSdk* sdk = Sdk()) sdk->ShowMediationDebugger();
}

void AdsManager::Update() {
    // Unscaled time keeps the countdown running while the game's time scale is 0. It may end
    // slightly below zero, which is why readiness tests for greater than 0.
    if (_delayInterstitial > 0) _delayInterstitial -= world().time().unscaledDeltaTime;
}

void AdsManager::OnDestroy() {
    // If the service has gone there is nothing left to unsubscribe from, and just the ids are
    // dropped.
    if (engine::AdMediationSdk* sdk = Sdk())
        for (const int id : _subscriptions) sdk->Unsubscribe(id);
    _subscriptions.clear();
    BaseManager::OnDestroy();
}

} // namespace Pellara::Hubwork
