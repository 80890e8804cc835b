#pragma once
// SimulatedAdMediationSdk: the desktop stand-in for the ad mediation SDK. Nothing leaves the machine and no real
// ad is fetched: every call and every event is written to the SDK call log under "ads", and loads, displays,
// rewards and paid impressions follow AdsSimulationSettings (fill rates, latencies, display failures, networks
// with their revenue ranges), drawn from its own generator so a seeded run replays exactly.
//
// A full-screen ad stays on screen until its viewer closes it (CloseAd: the window's close button, or the
// autoplay viewer); SimulatedAdView draws it. The clock is the real one given to Poll: in headless runs, the
// simulated clock, so an ad never waits on wall time there.
//
// Full-screen ad, from ShowAd:  displayed + revenuePaid (next poll) -> rewardReceived (rewarded, after adSeconds)
//                               -> hidden (the poll after CloseAd)
// Banner, from CreateBanner:    loaded + revenuePaid (after loadLatencySeconds, then every refreshSeconds)
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/sdk/ad_mediation_sdk.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/sdk/simulation_internal.h"

namespace engine {

class SdkCallLog;

class SimulatedAdMediationSdk final : public AdMediationSdk {
public:
    // `log` must outlive the simulation. `seed` fixes every draw.
    SimulatedAdMediationSdk(const AdsSimulationSettings& settings, SdkCallLog& log, uint32_t seed);

    void SetSdkInitializedHandler(std::function<void(const AdSdkConfiguration&)> handler) override;
    void SetUserId(std::string_view userId) override;
    void SetVerboseLogging(bool enabled) override;
    void SetExtraParameter(std::string_view key, std::string_view value) override;
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    AdSdkConfiguration GetConfiguration() const override;

    int Subscribe(AdFormat format, AdFormatEvents events) override;
    void Unsubscribe(int id) override;
    void LoadAd(AdFormat format, std::string_view adUnitId) override;
    bool IsAdReady(AdFormat format, std::string_view adUnitId) const override;
    void ShowAd(AdFormat format, std::string_view adUnitId) override;

    void CreateBanner(std::string_view adUnitId, BannerPosition position, bool adaptive) override;
    void SetBannerPlacement(std::string_view adUnitId, std::string_view placement) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;

    void ShowConsentFlowForExistingUser(std::function<void(std::optional<std::string> error)> done) override;
    void ShowMediationDebugger() override;

    // Once per frame on the main thread, with the real clock in seconds (non-decreasing).
    void Poll(double realSeconds);

    // --- the viewer's side ----------------------------------------------------------------------------------
    // The full-screen ad on screen, from its display to its close.
    struct ShownAd {
        AdInfo info;
        double shownAt = 0;       // real seconds
        double length = 0;        // seconds of the ad itself
        double closableAt = 0;    // real seconds from which it may close
        bool rewardEarned = false; // rewarded ads: the reward was granted
        bool closing = false;     // CloseAd accepted; "hidden" follows at the next poll
    };
    const std::optional<ShownAd>& shownAd() const { return shown_; }
    // Seconds of the current real clock (the last Poll).
    double now() const { return now_; }
    // Closes the ad on screen; false (nothing happens) while it may not close yet.
    bool CloseAd();
    // A tap on the ad on screen (or on the banner when `banner`): "clicked" at the next poll.
    void ClickAd(bool banner = false);
    // The autoplay viewer's decision for the ad on screen: true with the configured chance, once per ad.
    bool ViewerTaps();

    // The banner on screen: its network's name (valid until the banners change), or null while none is shown
    // or loaded.
    const std::string* shownBannerNetwork() const;
    bool mediationDebuggerOpen() const { return debuggerOpen_; }
    void CloseMediationDebugger();
    // One line per ad unit: format, ad unit and its state ("loading", "ready", "no fill", "idle", "showing").
    std::vector<std::string> DebuggerLines() const;
    const AdsSimulationSettings& settings() const { return settings_; }

    // Paid impressions are passed on here as they happen (the attribution SDK's ad revenue subscription).
    void SetImpressionTap(std::function<void(const AdInfo& info)> tap) { impressionTap_ = std::move(tap); }

private:
    enum class UnitState { Idle, Loading, Ready, NoFill };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        AdInfo ad;
        uint64_t generation = 0; // a load answer for an older request is dropped
    };
    struct Banner {
        bool created = false;
        bool visible = false;
        std::string placement;
        std::optional<AdInfo> ad; // the banner ad currently loaded
    };
    struct Subscription {
        int id;
        AdFormat format;
        AdFormatEvents events;
    };

    void Write(const char* call, nlohmann::json params);
    Unit& UnitFor(AdFormat format, std::string_view adUnitId);
    const AdFormatSimulationSettings& FormatSettings(AdFormat format) const;
    bool Draw(double chance);
    AdInfo DrawAd(AdFormat format, const std::string& adUnitId);
    void ScheduleLoad(AdFormat format, const std::string& adUnitId, double delay);
    void LoadBanner(const std::string& adUnitId);
    void Paid(const AdInfo& info);
    // Calls `pick` on the events of every subscription of `format` (copied: a handler may subscribe).
    void Raise(AdFormat format, const std::function<void(const AdFormatEvents&)>& pick);
    void Hide();

    AdsSimulationSettings settings_;
    SdkCallLog& log_;
    std::mt19937 random_;
    double now_ = 0;
    sdk_internal::DueAnswers due_;
    std::function<void(const AdSdkConfiguration&)> initialized_handler_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::map<std::string, Unit> units_; // by format label and ad unit
    std::map<std::string, Banner> banners_;
    std::vector<Subscription> subscriptions_;
    int nextSubscription_ = 1;
    std::optional<ShownAd> shown_;
    std::optional<bool> viewerTaps_; // the autoplay viewer's draw for the ad on screen
    bool debuggerOpen_ = false;
    std::function<void(const AdInfo&)> impressionTap_;
};

} // namespace engine
