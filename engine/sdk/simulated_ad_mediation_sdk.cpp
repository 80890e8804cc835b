/*
 * Plays the ad SDK's side of loading, showing, paying and closing ads without a network. Calls
 * from the game are logged, change a little state and queue their answer in due_ with a due time;
 * Poll advances now_ and runs the answers that are due, which log the event and pass it to
 * subscribers through Raise. Full-screen ads live in units_ until ShowAd moves one to shown_, the
 * single slot for the ad on screen, while banners_ holds banners that reload themselves. Random
 * outcomes come from random_, so the order of draws is part of what a seeded run replays.
 */
#include "engine/sdk/simulated_ad_mediation_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/sdk/sdk_call_log.h"

namespace engine {

namespace {

constexpr const char* kSdk = "ads";

// The format label is part of the key, so one ad unit ID used for two formats keeps two separate
// states. DebuggerLines compares against the same key to find the ad on screen.
std::string UnitKey(AdFormat format, std::string_view adUnitId) {
    return std::string(AdFormatLabel(format)) + "/" + std::string(adUnitId);
}

nlohmann::json InfoJson(const AdInfo& info) {
    return {{"adUnitId", info.adUnitId},     {"format", AdFormatLabel(info.format)},
            {"network", info.networkName},   {"networkPlacement", info.networkPlacement},
            {"placement", info.placement},   {"creativeId", info.creativeId},
            {"revenue", info.revenue}};
}

} // namespace

SimulatedAdMediationSdk::SimulatedAdMediationSdk(const AdsSimulationSettings& settings, SdkCallLog& log,
                                                 uint32_t seed)
    : settings_(settings), log_(log), random_(seed) {}

void SimulatedAdMediationSdk::Write(const char* call, nlohmann::json params) { log_.Write(kSdk, call, params); }

// --- start-up -------------------------------------------------------------------------------------------------

void SimulatedAdMediationSdk::SetSdkInitializedHandler(std::function<void(const AdSdkConfiguration&)> handler) {
    initialized_handler_ = std::move(handler);
}

// The log receives SecretDigest of the user ID, not the ID as passed.
void SimulatedAdMediationSdk::SetUserId(std::string_view userId) {
    Write("setUserId", {{"userId", SecretDigest(userId)}});
}

void SimulatedAdMediationSdk::SetVerboseLogging(bool enabled) { Write("setVerboseLogging", {{"enabled", enabled}}); }

void SimulatedAdMediationSdk::SetExtraParameter(std::string_view key, std::string_view value) {
    Write("setExtraParameter", {{"key", key}, {"value", value}});
}

// Each call is logged, but initializing_ is never reset, so a second call queues no second answer
// and the handler runs at most once.
void SimulatedAdMediationSdk::Initialize() {
    Write("initialize", nlohmann::json::object());
    if (initializing_) return;
    initializing_ = true;
    due_.Add(now_ + settings_.initLatencySeconds, [this] {
        // Set before the handler runs: GetConfiguration returns defaults until then, and a handler
        // that calls LoadAd at once would have its request dropped.
        initialized_ = true;
        const AdSdkConfiguration configuration = GetConfiguration();
        Write("sdkInitialized", {{"countryCode", configuration.countryCode},
                                 {"consentRegion", settings_.inConsentRegion ? "GDPR" : "OTHER"}});
        // The handler is looked up when the answer fires, so one set after Initialize but before
        // the latency has passed is still called.
        if (initialized_handler_) initialized_handler_(configuration);
    });
}

AdSdkConfiguration SimulatedAdMediationSdk::GetConfiguration() const {
    AdSdkConfiguration c;
    if (!initialized_) return c;
    c.countryCode = settings_.countryCode;
    c.consentFlowUserGeography =
        settings_.inConsentRegion ? ConsentFlowUserGeography::Gdpr : ConsentFlowUserGeography::Other;
    return c;
}

// --- events ---------------------------------------------------------------------------------------------------

int SimulatedAdMediationSdk::Subscribe(AdFormat format, AdFormatEvents events) {
    // The subscription stores the current number and the return below hands out that same number
    // before raising it. IDs start at 1 and are not reused after Unsubscribe.
    subscriptions_.push_back({nextSubscription_, format, std::move(events)});
    return nextSubscription_++;
}

void SimulatedAdMediationSdk::Unsubscribe(int id) {
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

// Works on a copy of the matching handlers, since a handler may change subscriptions_ during the
// loop. One that is unsubscribed by an earlier handler is therefore still called in this round,
// and one added now first hears the next event.
void SimulatedAdMediationSdk::Raise(AdFormat format, const std::function<void(const AdFormatEvents&)>& pick) {
    std::vector<AdFormatEvents> targets;
    for (const Subscription& s : subscriptions_)
        if (s.format == format) targets.push_back(s.events);
    for (const AdFormatEvents& events : targets) pick(events);
}

// The tap comes after the subscribers and does not depend on there being any, so attribution hears
// of revenue even when the game listens to nothing.
void SimulatedAdMediationSdk::Paid(const AdInfo& info) {
    Write("revenuePaid", InfoJson(info));
    Raise(info.format, [&](const AdFormatEvents& e) {
        if (e.revenuePaid) e.revenuePaid(info.adUnitId, info);
    });
    if (impressionTap_) impressionTap_(info);
}

// --- draws ----------------------------------------------------------------------------------------------------

bool SimulatedAdMediationSdk::Draw(double chance) {
    // The number lies in [0, 1), so a chance of 0 never succeeds and a chance of 1 always does. A
    // draw is consumed in either case, which keeps the later sequence aligned.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

// Interstitial leaves the switch for the final return, which also covers a value outside the enum.
const AdFormatSimulationSettings& SimulatedAdMediationSdk::FormatSettings(AdFormat format) const {
    switch (format) {
    case AdFormat::Rewarded: return settings_.rewarded;
    case AdFormat::Banner: return settings_.banner;
    case AdFormat::Interstitial: break;
    }
    return settings_.interstitial;
}

// Draws the network, then the revenue, then the creative; changing that order changes what a given
// seed replays. Without configured networks the ad carries just its unit and format, and nothing
// is drawn.
AdInfo SimulatedAdMediationSdk::DrawAd(AdFormat format, const std::string& adUnitId) {
    AdInfo info;
    info.adUnitId = adUnitId;
    info.format = format;
    if (settings_.networks.empty()) return info;
    std::vector<double> weights;
    for (const AdNetworkSimulationSettings& n : settings_.networks) weights.push_back(n.weight);
    // Weights are relative and need not add up to 1: with weights 3 and 1 the first network is
    // picked three times out of four.
    const AdNetworkSimulationSettings& network =
        settings_.networks[std::discrete_distribution<size_t>(weights.begin(), weights.end())(random_)];
    info.networkName = network.name;
    info.revenue = std::uniform_real_distribution<double>(network.revenueMin, network.revenueMax)(random_);
    const uint32_t creative = random_();
    // Keeps the last five decimal digits without padding: a draw of 1200042 gives "sim-42".
    info.creativeId = "sim-" + std::to_string(creative % 100000);
    info.networkPlacement = network.name + " " + AdFormatLabel(format);
    return info;
}

// --- interstitials and rewarded ads ---------------------------------------------------------------------------

SimulatedAdMediationSdk::Unit& SimulatedAdMediationSdk::UnitFor(AdFormat format, std::string_view adUnitId) {
    // Creates an idle unit the first time a key is mentioned, so even a refused LoadAd or ShowAd
    // makes it appear in DebuggerLines. Map references survive later insertions, which lets
    // callers hold the result.
    Unit& unit = units_[UnitKey(format, adUnitId)];
    unit.format = format;
    return unit;
}

// Marks the unit as loading at once and decides the outcome only when the delay is over. The
// answer carries the generation it was queued with: if the first request raised it to 1 and the
// unit has since reached 2, that answer does nothing.
void SimulatedAdMediationSdk::ScheduleLoad(AdFormat format, const std::string& adUnitId, double delay) {
    Unit& unit = UnitFor(format, adUnitId);
    unit.state = UnitState::Loading;
    const uint64_t generation = ++unit.generation;
    due_.Add(now_ + delay, [this, format, adUnitId, generation] {
        Unit& u = UnitFor(format, adUnitId);
        if (u.generation != generation || u.state != UnitState::Loading) return;
        if (!Draw(FormatSettings(format).fillRate)) {
            // The state changes before the event is raised, so a loadFailed handler can call
            // LoadAd straight away and be accepted.
            u.state = UnitState::NoFill;
            Write("loadFailed", {{"format", AdFormatLabel(format)}, {"adUnitId", adUnitId}, {"error", "No fill"}});
            Raise(format, [&](const AdFormatEvents& e) {
                if (e.loadFailed) e.loadFailed(adUnitId, "No fill");
            });
            return;
        }
        u.state = UnitState::Ready;
        u.ad = DrawAd(format, adUnitId);
        // A copy, so that subscribers all receive the same ad whatever a handler does to the unit.
        const AdInfo info = u.ad;
        Write("loaded", InfoJson(info));
        Raise(format, [&](const AdFormatEvents& e) {
            if (e.loaded) e.loaded(adUnitId, info);
        });
    });
}

void SimulatedAdMediationSdk::LoadAd(AdFormat format, std::string_view adUnitId) {
    Write("loadAd", {{"format", AdFormatLabel(format)}, {"adUnitId", adUnitId}});
    if (format == AdFormat::Banner) return; // banners load themselves once created
    const Unit& unit = UnitFor(format, adUnitId);
    // A request before initialisation is logged and dropped, not kept for later; the caller has to
    // ask again. Idle and NoFill units go on to load, while a load under way or an ad in stock is
    // left alone.
    if (!initialized_ || unit.state == UnitState::Loading || unit.state == UnitState::Ready) return;
    ScheduleLoad(format, std::string(adUnitId), FormatSettings(format).loadLatencySeconds);
}

bool SimulatedAdMediationSdk::IsAdReady(AdFormat format, std::string_view adUnitId) const {
    // Uses find rather than UnitFor, so asking about an unknown unit does not create it.
    auto it = units_.find(UnitKey(format, adUnitId));
    return it != units_.end() && it->second.state == UnitState::Ready;
}

void SimulatedAdMediationSdk::ShowAd(AdFormat format, std::string_view adUnitId) {
    Write("showAd", {{"format", AdFormatLabel(format)}, {"adUnitId", adUnitId}});
    const std::string id(adUnitId);
    Unit& unit = UnitFor(format, id);
    // Failures are queued in due_, so displayFailed reaches the game from a poll and not from
    // inside its own ShowAd call.
    auto fail = [this, format, id](const std::string& error, const AdInfo& info) {
        due_.Add(now_, [this, format, id, error, info] {
            Write("displayFailed", {{"format", AdFormatLabel(format)}, {"adUnitId", id}, {"error", error}});
            Raise(format, [&](const AdFormatEvents& e) {
                if (e.displayFailed) e.displayFailed(id, error, info);
            });
        });
    };
    if (format == AdFormat::Banner || unit.state != UnitState::Ready) {
        fail("Ad not ready", AdInfo{id, format, "", "", "", "", 0});
        return;
    }
    // Returns before the unit is touched: its ad stays Ready and can be shown once the other one
    // has closed.
    if (shown_) {
        fail("Another ad is on screen", unit.ad);
        return;
    }
    const AdInfo info = unit.ad;
    // The ad is used up from here on, even if the display failure below is drawn, and the idle
    // unit can load its next ad while this one is still on screen.
    unit.state = UnitState::Idle;
    if (Draw(FormatSettings(format).displayFailureRate)) {
        fail("Simulated display failure", info);
        return;
    }
    const AdFormatSimulationSettings& f = FormatSettings(format);
    // Filled now and not when "displayed" fires, so a second ShowAd before the next poll already
    // finds the screen taken. The times are provisional until the queued answer corrects them.
    shown_ = ShownAd{info, now_, f.adSeconds, now_ + f.closableAfterSeconds, false, false};
    viewerTaps_.reset();
    due_.Add(now_, [this, info] {
        if (shown_) {
            // The ad's clock starts when it is really on screen.
            const double wait = shown_->closableAt - shown_->shownAt;
            // Shifts both times by the wait for the poll. With ShowAd at 10.0 and closable after 5
            // s, closableAt is 15.0; if the answer runs at 10.1, shownAt becomes 10.1 and
            // closableAt 15.1.
            shown_->shownAt = now_;
            shown_->closableAt = now_ + wait;
        }
        Write("displayed", InfoJson(info));
        Raise(info.format, [&](const AdFormatEvents& e) {
            if (e.displayed) e.displayed(info.adUnitId, info);
        });
        Paid(info);
    });
}

// Accepts one close per ad: closing makes a second call return false until Hide has run. For a
// rewarded ad it also ends the chance of a reward, so an ad of 30 s that is closed after 12 s ends
// with "hidden" alone.
bool SimulatedAdMediationSdk::CloseAd() {
    if (!shown_ || shown_->closing || now_ < shown_->closableAt) return false;
    shown_->closing = true;
    Write("closeTapped", {{"format", AdFormatLabel(shown_->info.format)}, {"adUnitId", shown_->info.adUnitId}});
    due_.Add(now_, [this] { Hide(); });
    return true;
}

void SimulatedAdMediationSdk::Hide() {
    if (!shown_) return;
    const AdInfo info = shown_->info;
    // The slot is emptied before the event is raised, so a hidden handler may show the next ad
    // immediately. The info is copied first because reset destroys it.
    shown_.reset();
    Write("hidden", InfoJson(info));
    Raise(info.format, [&](const AdFormatEvents& e) {
        if (e.hidden) e.hidden(info.adUnitId, info);
    });
}

// Takes a copy of the ad at the moment of the tap, so "clicked" names that ad even if it is closed
// or refreshed before the answer runs. With no matching ad on screen nothing is logged.
void SimulatedAdMediationSdk::ClickAd(bool banner) {
    std::optional<AdInfo> info;
    if (banner) {
        for (const auto& [id, b] : banners_)
            if (b.visible && b.ad) info = b.ad;
    } else if (shown_) {
        info = shown_->info;
    }
    if (!info) return;
    Write("adTapped", InfoJson(*info));
    due_.Add(now_, [this, ad = *info] {
        Write("clicked", InfoJson(ad));
        Raise(ad.format, [&](const AdFormatEvents& e) {
            if (e.clicked) e.clicked(ad.adUnitId, ad);
        });
    });
}

bool SimulatedAdMediationSdk::ViewerTaps() {
    if (!shown_) return false;
    // The decision is kept until ShowAd resets it. Drawing anew in each frame would make a tap
    // nearly certain: a chance of 0.1 asked 60 times succeeds at least once in about 99.8% of
    // cases.
    if (!viewerTaps_) viewerTaps_ = Draw(settings_.autoplayTapChance);
    return *viewerTaps_;
}

// --- banners --------------------------------------------------------------------------------------------------

void SimulatedAdMediationSdk::CreateBanner(std::string_view adUnitId, BannerPosition position, bool adaptive) {
    Write("createBanner", {{"adUnitId", adUnitId},
                           {"position", position == BannerPosition::BottomCenter ? "bottom_center" : "top_center"},
                           {"adaptive", adaptive}});
    Banner& banner = banners_[std::string(adUnitId)];
    // The flag decides, not the presence of the entry, since SetBannerPlacement or ShowBanner may
    // have made the entry earlier. Passing here twice would start a second refresh chain for the
    // same banner.
    if (banner.created) return;
    banner.created = true;
    const std::string id(adUnitId);
    due_.Add(now_ + settings_.banner.loadLatencySeconds, [this, id] { LoadBanner(id); });
}

// One banner load, then the next after the refresh time, for as long as the run lasts.
void SimulatedAdMediationSdk::LoadBanner(const std::string& adUnitId) {
    // Loading does not look at visible. When there is no fill, the ad from the previous load stays
    // in place and no impression is paid.
    Banner& banner = banners_[adUnitId];
    if (Draw(settings_.banner.fillRate)) {
        AdInfo info = DrawAd(AdFormat::Banner, adUnitId);
        // The placement is copied at load time, so a change made through SetBannerPlacement shows
        // up in the events from the next load on.
        info.placement = banner.placement;
        banner.ad = info;
        Write("loaded", InfoJson(info));
        Raise(AdFormat::Banner, [&](const AdFormatEvents& e) {
            if (e.loaded) e.loaded(adUnitId, info);
        });
        Paid(info);
    } else {
        Write("loadFailed", {{"format", "BANNER"}, {"adUnitId", adUnitId}, {"error", "No fill"}});
        Raise(AdFormat::Banner, [&](const AdFormatEvents& e) {
            if (e.loadFailed) e.loadFailed(adUnitId, "No fill");
        });
    }
    // Counted from the poll that ran this load, not from its due time: a load due at 32.00 but run
    // at 32.01 with a refresh of 30 s is followed by one due at 62.01.
    due_.Add(now_ + settings_.banner.refreshSeconds, [this, adUnitId] { LoadBanner(adUnitId); });
}

void SimulatedAdMediationSdk::SetBannerPlacement(std::string_view adUnitId, std::string_view placement) {
    Write("setBannerPlacement", {{"adUnitId", adUnitId}, {"placement", placement}});
    banners_[std::string(adUnitId)].placement = std::string(placement);
}

void SimulatedAdMediationSdk::ShowBanner(std::string_view adUnitId) {
    Write("showBanner", {{"adUnitId", adUnitId}});
    banners_[std::string(adUnitId)].visible = true;
}

void SimulatedAdMediationSdk::HideBanner(std::string_view adUnitId) {
    Write("hideBanner", {{"adUnitId", adUnitId}});
    banners_[std::string(adUnitId)].visible = false;
}

const std::string* SimulatedAdMediationSdk::shownBannerNetwork() const {
    // Banners are checked in order of ad unit ID and the first match wins. The pointer leads into
    // the stored ad, which the next successful load overwrites.
    for (const auto& [id, b] : banners_)
        if (b.created && b.visible && b.ad) return &b.ad->networkName;
    return nullptr;
}

// --- consent and tools ----------------------------------------------------------------------------------------

void SimulatedAdMediationSdk::ShowConsentFlowForExistingUser(
    std::function<void(std::optional<std::string> error)> done) {
    Write("showConsentFlow", nlohmann::json::object());
    due_.Add(now_, [this, done = std::move(done)] {
        std::optional<std::string> error;
        // A configured error text makes the flow fail with that text; otherwise done receives no
        // value and the log shows null.
        if (!settings_.consentFlowError.empty()) error = settings_.consentFlowError;
        Write("consentFlowEnded", {{"error", error ? nlohmann::json(*error) : nlohmann::json(nullptr)}});
        if (done) done(error);
    });
}

void SimulatedAdMediationSdk::ShowMediationDebugger() {
    Write("showMediationDebugger", nlohmann::json::object());
    debuggerOpen_ = true;
}

void SimulatedAdMediationSdk::CloseMediationDebugger() {
    if (!debuggerOpen_) return;
    debuggerOpen_ = false;
    Write("mediationDebuggerClosed", nlohmann::json::object());
}

std::vector<std::string> SimulatedAdMediationSdk::DebuggerLines() const {
    std::vector<std::string> lines;
    lines.push_back(std::string("SDK: ") + (initialized_ ? "initialised" : "not initialised") +
                    ", country " + (initialized_ ? settings_.countryCode : "-"));
    for (const auto& [key, unit] : units_) {
        const char* state = "idle";
        if (unit.state == UnitState::Loading) state = "loading";
        if (unit.state == UnitState::Ready) state = "ready";
        if (unit.state == UnitState::NoFill) state = "no fill";
        // Comes last so that it overrides the stored state, which is already idle, or loading the
        // next ad, while this unit's ad is on screen.
        if (shown_ && UnitKey(shown_->info.format, shown_->info.adUnitId) == key) state = "showing";
        lines.push_back(key + ": " + state);
    }
    for (const auto& [id, b] : banners_)
        lines.push_back("BANNER/" + id + ": " + (b.visible ? "shown" : "hidden") +
                        (b.ad ? ", " + b.ad->networkName : std::string(", no ad")));
    return lines;
}

// --- frame ----------------------------------------------------------------------------------------------------

void SimulatedAdMediationSdk::Poll(double realSeconds) {
    // Keeps the clock from running backwards: after 12.0 a value of 11.9 leaves now_ at 12.0.
    now_ = std::max(now_, realSeconds);
    // Due answers run before the reward check, so an ad hidden in this poll earns nothing and one
    // displayed in this poll is measured from its corrected start. An ad of 30 s displayed at 10.1
    // earns its reward at the first poll from 40.1 on.
    due_.RunDue(now_);
    if (shown_ && shown_->info.format == AdFormat::Rewarded && !shown_->rewardEarned &&
        now_ >= shown_->shownAt + shown_->length && !shown_->closing) {
        // Set before the event is raised, which limits the reward to one per ad.
        shown_->rewardEarned = true;
        const AdInfo info = shown_->info;
        Write("rewardReceived", InfoJson(info));
        Raise(AdFormat::Rewarded, [&](const AdFormatEvents& e) {
            if (e.rewardReceived) e.rewardReceived(info.adUnitId, info);
        });
    }
}

} // namespace engine
