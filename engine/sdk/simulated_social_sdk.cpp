/*
 * Plays the start-up of the social SDK and its visibility changes, with callbacks run from Poll.
 * An Init before success waits in waiting_ for the shared start-up; an Init after success and the
 * visibility changes go through answers_.
 */
#include "engine/sdk/simulated_social_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/sdk/sdk_call_log.h"

namespace engine {

namespace {
constexpr const char* kSdk = "social";
} // namespace

SimulatedSocialSdk::SimulatedSocialSdk(const SocialSimulationSettings& settings, SdkCallLog& log)
    : settings_(settings), log_(log) {}

void SimulatedSocialSdk::Init(std::string_view appId, std::function<void()> onInitComplete,
                              std::function<void(bool isGameShown)> onVisibilityChanged) {
    log_.Write(kSdk, "init", {{"appId", SecretDigest(appId)}});
    onVisibilityChanged_ = std::move(onVisibilityChanged);
    if (initialized_) {
        answers_.Add(now_, [this, cb = std::move(onInitComplete)] {
            log_.Write(kSdk, "initComplete", {{"initialized", true}});
            if (cb) cb();
        });
        return;
    }
    waiting_.push_back(std::move(onInitComplete));
    // Further Init calls join the start-up under way and do not push its due time back.
    if (initPending_) return;
    initPending_ = true;
    initDue_ = now_ + settings_.initLatencySeconds;
}

void SimulatedSocialSdk::ActivateApp() { log_.Write(kSdk, "activateApp", {{"initialized", initialized_}}); }

void SimulatedSocialSdk::SimulateGameVisibility(bool isGameShown) {
    answers_.Add(now_, [this, isGameShown] {
        log_.Write(kSdk, "visibilityChanged", {{"isGameShown", isGameShown}});
        if (onVisibilityChanged_) onVisibilityChanged_(isGameShown);
    });
}

void SimulatedSocialSdk::Poll(double realSeconds) {
    now_ = std::max(now_, realSeconds);
    if (initPending_ && now_ >= initDue_) {
        initPending_ = false;
        // After a failure both flags are false, so the next Init starts a new attempt.
        initialized_ = settings_.initSucceeds;
        log_.Write(kSdk, initialized_ ? "initComplete" : "initFailed", {{"initialized", initialized_}});
        // The list is emptied before the callbacks run, since one of them may call Init again and
        // add to waiting_. The clear is needed because a moved-from vector has no guaranteed
        // content.
        std::vector<std::function<void()>> callbacks = std::move(waiting_);
        waiting_.clear();
        for (auto& cb : callbacks)
            if (cb) cb();
    }
    answers_.RunDue(now_);
}

} // namespace engine
