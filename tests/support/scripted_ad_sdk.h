/*
 * Splits an ad SDK in two: the overridden port methods record calls into public fields, and the
 * script methods after them play the SDK's answers. Code under test subscribes per format and asks
 * for loads and shows; the test then raises the outcome, and Raise hands it to that format's
 * subscribers before returning. Nothing answers by itself, so a test follows a load with Loaded or
 * LoadFailed, and a show with Displayed, Hidden or DisplayFailed.
 */
#pragma once
// A scripted ad mediation SDK for tests: it records every call and answers only when the test says so (the
// initialisation, which ads are loaded, every format event).
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/ad_mediation_sdk.h"

namespace test_support {

using engine::AdFormat;

class ScriptedAdSdk final : public engine::AdMediationSdk {
public:
    std::function<void(const engine::AdSdkConfiguration&)> initializedHandler;
    int initializeCalls = 0;
    std::string userId;
    // Empty until SetVerboseLogging is called, so a test can tell "not set" from "set to false".
    std::optional<bool> verbose;
    std::map<std::string, std::string> extras;
    bool initialized = false;
    engine::AdSdkConfiguration configuration{"FR", engine::ConsentFlowUserGeography::Other};
    std::map<AdFormat, bool> ready;
    std::vector<AdFormat> loads;
    std::vector<AdFormat> shows;
    std::vector<std::string> bannerCalls; // "create <key> bottom adaptive=0", "placement ...", "show", "hide"
    // Callbacks are kept uncalled; the test invokes an entry itself to end that consent flow.
    std::vector<std::function<void(std::optional<std::string>)>> consentFlows;
    int debuggerCalls = 0;

    void SetSdkInitializedHandler(std::function<void(const engine::AdSdkConfiguration&)> handler) override {
        initializedHandler = std::move(handler);
    }
    void SetUserId(std::string_view id) override { userId = id; }
    void SetVerboseLogging(bool enabled) override { verbose = enabled; }
    void SetExtraParameter(std::string_view key, std::string_view value) override {
        extras[std::string(key)] = std::string(value);
    }
    // Only counts: `initialized` stays false until FinishInitialization, so a test can look at the
    // time in between.
    void Initialize() override { ++initializeCalls; }
    bool IsInitialized() const override { return initialized; }
    engine::AdSdkConfiguration GetConfiguration() const override {
        // Before initialisation the caller gets a default configuration, not the scripted one.
        return initialized ? configuration : engine::AdSdkConfiguration{};
    }
    int Subscribe(AdFormat format, engine::AdFormatEvents events) override {
        subscriptions.push_back({next, format, std::move(events)});
        // Ids start at 1 and are not reused after Unsubscribe, so an old id cannot remove a newer
        // subscription.
        return next++;
    }
    void Unsubscribe(int id) override {
        std::erase_if(subscriptions, [id](const Subscription& s) { return s.id == id; });
    }
    void LoadAd(AdFormat format, std::string_view) override { loads.push_back(format); }
    bool IsAdReady(AdFormat format, std::string_view) const override {
        // A format without an entry counts as not ready; find keeps this const method from adding
        // one.
        auto it = ready.find(format);
        return it != ready.end() && it->second;
    }
    void ShowAd(AdFormat format, std::string_view) override {
        shows.push_back(format);
        // Showing uses the ad up: the format is ready again only after another Loaded. No display
        // event is raised here.
        ready[format] = false;
    }
    void CreateBanner(std::string_view key, engine::BannerPosition position, bool adaptive) override {
        bannerCalls.push_back("create " + std::string(key) +
                              (position == engine::BannerPosition::BottomCenter ? " bottom" : " top") +
                              " adaptive=" + (adaptive ? "1" : "0"));
    }
    void SetBannerPlacement(std::string_view, std::string_view placement) override {
        bannerCalls.push_back("placement " + std::string(placement));
    }
    void ShowBanner(std::string_view) override { bannerCalls.push_back("show"); }
    void HideBanner(std::string_view) override { bannerCalls.push_back("hide"); }
    void ShowConsentFlowForExistingUser(std::function<void(std::optional<std::string>)> done) override {
        consentFlows.push_back(std::move(done));
    }
    void ShowMediationDebugger() override { ++debuggerCalls; }

    // --- the script ---
    void FinishInitialization() {
        // Set before the handler runs, so IsInitialized and GetConfiguration already give their
        // final answers inside it.
        initialized = true;
        if (initializedHandler) initializedHandler(configuration);
    }
    // Takes `loads` or `shows`: after two LoadAd calls for Rewarded, Count(loads, Rewarded) is 2,
    // whichever ad unit each call named.
    size_t Count(const std::vector<AdFormat>& calls, AdFormat format) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), format));
    }
    static engine::AdInfo Info(AdFormat format, const std::string& network = "Net", double revenue = 0.01) {
        engine::AdInfo info;
        info.adUnitId = "unit";
        info.format = format;
        info.networkName = network;
        info.networkPlacement = "np";
        info.placement = "";
        info.creativeId = "c1";
        info.revenue = revenue;
        return info;
    }
    // Leaves `ready` alone, so a format made ready by an earlier Loaded stays ready.
    void LoadFailed(AdFormat f) {
        Raise(f, [](const engine::AdFormatEvents& e) { if (e.loadFailed) e.loadFailed("unit", "No fill"); });
    }
    void DisplayFailed(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) {
            if (e.displayFailed) e.displayFailed("unit", "failed", Info(f));
        });
    }
    void Displayed(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.displayed) e.displayed("unit", Info(f)); });
    }
    void Hidden(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.hidden) e.hidden("unit", Info(f)); });
    }
    void Clicked(AdFormat f) {
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.clicked) e.clicked("unit", Info(f)); });
    }
    void Rewarded() {
        Raise(AdFormat::Rewarded, [](const engine::AdFormatEvents& e) {
            if (e.rewardReceived) e.rewardReceived("unit", Info(AdFormat::Rewarded));
        });
    }
    void Loaded(AdFormat f) {
        // Set before the event, so a handler that checks IsAdReady or shows the ad at once finds
        // it ready.
        ready[f] = true;
        Raise(f, [f](const engine::AdFormatEvents& e) { if (e.loaded) e.loaded("unit", Info(f)); });
    }
    void Paid(AdFormat f, const std::string& network, double revenue) {
        Raise(f, [&](const engine::AdFormatEvents& e) {
            if (e.revenuePaid) e.revenuePaid("unit", Info(f, network, revenue));
        });
    }

private:
    struct Subscription {
        int id;
        AdFormat format;
        engine::AdFormatEvents events;
    };
    void Raise(AdFormat f, const std::function<void(const engine::AdFormatEvents&)>& pick) {
        // A handler may subscribe or unsubscribe while the event runs, which would invalidate a
        // loop over `subscriptions` itself. With the copy, a subscription removed midway still
        // gets this event, and one added midway waits for the next.
        const std::vector<Subscription> copy = subscriptions;
        for (const Subscription& s : copy)
            if (s.format == f) pick(s.events);
    }
    std::vector<Subscription> subscriptions;
    int next = 1;
};

} // namespace test_support
