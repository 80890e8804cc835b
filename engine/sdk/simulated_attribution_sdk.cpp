/*
 * Hands out one instance per API key and plays its session and deep link answers against a
 * simulated delay. GetInstance creates or finds the instance, Connect starts its session, and deep
 * link requests wait in a queue until that session is open. The owner's Poll advances the shared
 * clock now_ and then polls each instance, which reaches the clock, settings and log through
 * owner_. Keys and user ids go through SecretDigest before they are logged.
 */
#include "engine/sdk/simulated_attribution_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sdk/sdk_call_log.h"

namespace engine {

namespace {
constexpr const char* kSdk = "attribution";
} // namespace

class SimulatedAttributionSdk::Instance final : public AttributionInstance {
public:
    Instance(SimulatedAttributionSdk& owner, std::string apiKey) : owner_(owner), apiKey_(std::move(apiKey)) {}

    const std::string& apiKey() const { return apiKey_; }

    void SetCustomerUserId(std::string_view userId) override {
        Write("setCustomerUserId", {{"userId", SecretDigest(userId)}});
    }
    void Connect() override {
        Write("connect", nlohmann::json::object());
        if (state_ != State::Idle) return; // already open or opening: the real SDK keeps one session
        state_ = State::Opening;
        openAt_ = owner_.now_ + owner_.settings_.connectLatencySeconds;
    }
    void GetDeferredDeeplink(DeeplinkCallback callback) override {
        Write("getDeferredDeeplink", nlohmann::json::object());
        requests_.push_back({owner_.now_, std::move(callback)});
    }
    void SubscribeAdImpressionRevenue() override {
        Write("subscribeAdImpressionRevenue", nlohmann::json::object());
        revenueSubscribed_ = true;
    }
    // Called by the owner for each impression, not by the game. Impressions that come before the
    // subscription are dropped, not kept for later.
    void OnAdImpression(std::string_view network, std::string_view format, double revenue) {
        if (revenueSubscribed_)
            Write("adImpressionRevenue", {{"network", network}, {"format", format}, {"revenue", revenue}});
    }
    void SendEvent(std::string_view name) override { Write("sendEvent", {{"name", name}}); }
    void OptIn() override { Write("optIn", nlohmann::json::object()); }
    void OptOut() override { Write("optOut", nlohmann::json::object()); }

    void Poll(double now) {
        // The session is settled before the queue is looked at, so a request can be answered in
        // the same Poll that opens it.
        if (state_ == State::Opening && now >= openAt_) {
            if (owner_.settings_.connectSucceeds) {
                state_ = State::Open;
                Write("connected", nlohmann::json::object());
            } else {
                state_ = State::Failed;
                Write("connectFailed", nlohmann::json::object());
            }
        }
        if (state_ != State::Open) return;
        std::vector<DeeplinkCallback> due;
        const double latency = owner_.settings_.deeplinkLatencySeconds;
        for (size_t i = 0; i < requests_.size();) {
            // Latency counts from the later of the request and the planned opening. With openAt_ 5
            // and latency 1, a request made at 2 is due at 6 and one made at 8 is due at 9.
            if (std::max(requests_[i].askedAt, openAt_) + latency <= now) {
                // Due callbacks leave requests_ before any of them runs, because a callback may
                // call GetDeferredDeeplink and grow the vector.
                due.push_back(std::move(requests_[i].callback));
                requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        const DeeplinkData& data = owner_.settings_.deferredDeeplink;
        for (DeeplinkCallback& callback : due) {
            Write("deferredDeeplinkAnswer", nlohmann::json(data));
            if (callback) callback(data);
        }
    }

private:
    // The state goes from Idle to Opening, then to Open or Failed, and stays there. After a
    // failure Connect is only logged, and deep link requests stay queued.
    enum class State { Idle, Opening, Open, Failed };
    struct Request {
        double askedAt;
        DeeplinkCallback callback;
    };

    void Write(std::string_view call, nlohmann::json params) {
        params["apiKey"] = SecretDigest(apiKey_);
        owner_.log_.Write(kSdk, call, params);
    }

    SimulatedAttributionSdk& owner_;
    std::string apiKey_;
    State state_ = State::Idle;
    bool revenueSubscribed_ = false;
    double openAt_ = 0;
    std::vector<Request> requests_;
};

SimulatedAttributionSdk::SimulatedAttributionSdk(const AttributionSimulationSettings& settings, SdkCallLog& log)
    : settings_(settings), log_(log) {}

// Defined here because the header only declares Instance, and destroying the unique_ptrs needs the
// complete type.
SimulatedAttributionSdk::~SimulatedAttributionSdk() = default;

AttributionInstance* SimulatedAttributionSdk::GetInstance(std::string_view apiKey) {
    log_.Write(kSdk, "getInstance", {{"apiKey", SecretDigest(apiKey)}});
    for (const auto& instance : instances_)
        if (instance->apiKey() == apiKey) return instance.get();
    // Each instance is a separate heap object, so pointers already handed out stay valid when the
    // vector grows.
    instances_.push_back(std::make_unique<Instance>(*this, std::string(apiKey)));
    return instances_.back().get();
}

void SimulatedAttributionSdk::Poll(double realSeconds) {
    now_ = std::max(now_, realSeconds);
    // By index: an answer may ask for a new instance.
    for (size_t i = 0; i < instances_.size(); ++i) instances_[i]->Poll(now_);
}

void SimulatedAttributionSdk::OnAdImpression(std::string_view network, std::string_view format, double revenue) {
    for (const auto& instance : instances_) instance->OnAdImpression(network, format, revenue);
}

} // namespace engine
