/*
 * Sends JSON requests through an HTTP client and returns their outcomes to callers on the frame
 * loop. SendPost files each callback under its request id; Update collects finished results,
 * matches them to those ids and runs one callback per frame. A background hook keeps transfers
 * moving without running callbacks. The identity getters read from the hub, its configuration and
 * the platform, falling back to an empty text or the build's version.
 */
#include "kit/analytics/request_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "kit/analytics/ab_testing_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

std::string RequestManager::URL_PROD;
std::string RequestManager::URL_DEV = "http://127.0.0.1:8080/v";
bool RequestManager::DEV_MODE = false;

namespace {
constexpr std::string_view kPrefix = "[Hubwork - Request]";
// Named in the error line as the kind of object that carried the request.
constexpr std::string_view kRequestType = "HttpClient";
} // namespace

std::string RequestManager::GetUrlEmptyStatic(std::string_view path, bool prod) {
    // Production is used unless DEV_MODE is on and the caller did not ask for `prod`.
    const std::string& base = DEV_MODE && !prod ? URL_DEV : URL_PROD;
    return engine::UrlJoin(base, VERSION, path);
}

// An empty base would come out as "/v", which no longer looks empty; Awake therefore tests apiBase
// before calling this.
std::string RequestManager::WithVersionPrefix(std::string_view base) {
    std::string out(base);
    if (out.ends_with("/v")) return out;
    if (!out.ends_with('/')) out += '/';
    out += 'v';
    return out;
}

void RequestManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetRequestManager(this);
    // URL_PROD is static, so an address set earlier wins over the template's field.
    if (URL_PROD.empty() && !apiBase.empty()) URL_PROD = WithVersionPrefix(apiBase);
    if (URL_PROD.empty())
        world().log().Warning(std::string(kPrefix) +
                              " no games API base address (--api-base or the RequestManager's apiBase): "
                              "requests to the games API will fail");
    Client();
    engine::Ref<RequestManager> self(this);
    // Only polls: finished results stay in the client until Update takes them after the return to
    // the foreground.
    _backgroundHook = world().AddPhaseHook(engine::FramePhase::Background, [self] {
        if (self && self->_client) self->_client->Poll();
    });
}

// Created on first use, so SendPost also works before Awake has run.
engine::HttpClient& RequestManager::Client() {
    // No log in the settings: the client's own failure lines would bypass the HWRequests switch.
    if (!_client) _client = std::make_unique<engine::HttpClient>(engine::HttpSettings{});
    return *_client;
}

void RequestManager::Start() {
    engine::Platform* platform = world().Service<engine::Platform>();
    if (!platform) return;
    engine::Ref<RequestManager> self(this);
    // The answer may come after this manager is gone, hence the reference test. An empty
    // identifier is ignored and leaves the stored one as it was.
    platform->RequestAdvertisingId([self](const engine::AdvertisingIdAnswer& answer) {
        if (!self || answer.id.empty()) return;
        PLManager* hub = self->plManager();
        if (PLDataManager* data = hub ? hub->dataManager() : nullptr) data->SetAdvertisingId(answer.id);
    });
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
    const engine::RequestId id = Client().Post(uri, data, {{"Content-Type", "application/json"}});
    // Without a callback no entry is made, and Update later discards the result as untracked.
    if (action) _requests.emplace_back(id, std::move(action));
    DebugLog("[POST] " + uri + " = " + data);
}

void RequestManager::Update() {
    if (!_client) return;
    _client->Poll();
    engine::HttpResult result;
    // Drains the client completely each frame, even though one callback at most runs; the
    // remaining results wait in _finished.
    while (_client->TakeFinished(result)) {
        const bool tracked = std::any_of(_requests.begin(), _requests.end(),
                                         [&](const auto& entry) { return entry.first == result.id; });
        if (tracked) _finished.push_back(std::move(result));
    }
    if (_finished.empty()) return;

    // Walks in sending order, not finishing order. With requests 1, 2 and 3 in flight and 3
    // finishing before 2, request 2 is handed over this frame and 3 on the next, while 1 holds up
    // neither.
    for (auto entry = _requests.begin(); entry != _requests.end(); ++entry) {
        auto done = std::find_if(_finished.begin(), _finished.end(),
                                 [&](const engine::HttpResult& r) { return r.id == entry->first; });
        if (done == _finished.end()) continue;
        // Moved to a local before the erase, because the callback and the error line below still
        // need the body, address and error text.
        engine::HttpResult finished = std::move(*done);
        _finished.erase(done);
        OnComplete action = std::move(entry->second);
        // Removed before the callback runs, so a callback that sends again cannot disturb the walk.
        _requests.erase(entry);
        // A failing callback is the caller's fault: it is logged and never thrown through the frame loop.
        try {
            if (finished.ok) action(finished.body);
            else action(std::nullopt);
        } catch (const std::exception& e) {
            world().log().Error(std::string(kPrefix) + " completion callback for " + finished.url + " failed: " +
                                e.what());
        }
        if (!finished.ok) {
            std::string line = "[";
            line += kRequestType;
            line += "][ERROR] ";
            line += finished.url;
            line += ' ';
            line += finished.error;
            DebugLog(line);
        }
        // Leaving here keeps the limit of one callback per frame and is also required: the erase
        // above invalidated `entry`, so the loop must not advance it.
        return;
    }
}

void RequestManager::OnDestroy() {
    BaseManager::OnDestroy();
    // Unhooked first, so no background poll reaches the client once it is shut down.
    world().RemovePhaseHook(_backgroundHook);
    if (!_client) return;
    // Only a quit grants waiting time: 2.0 waits up to two seconds, a negative setting counts as
    // 0, and destruction during play does not wait. Callbacks still pending afterwards are dropped
    // without being called.
    _client->Shutdown(isQuitting ? std::max(0.0, static_cast<double>(quitWaitSeconds)) : 0.0);
    _requests.clear();
    _finished.clear();
}

std::string RequestManager::GetDeviceKey() const {
    PLManager* hub = plManager();
    return hub && hub->plConfig ? hub->plConfig->deviceKey() : std::string();
}

std::string RequestManager::GetAdvertisingId() const {
    PLManager* hub = plManager();
    PLDataManager* data = hub ? hub->dataManager() : nullptr;
    return data ? data->GetAdvertisingId() : std::string();
}

std::string RequestManager::GetGameKey() const {
    PLManager* hub = plManager();
    return hub && hub->plConfig ? hub->plConfig->gamePlId : std::string();
}

std::string RequestManager::GetGameVersion() const {
    const engine::Platform* platform = world().Service<engine::Platform>();
    return platform ? platform->AppVersion() : engine::BuildAppVersion();
}

std::string RequestManager::GetGameAbTesting() const {
    PLManager* hub = plManager();
    ABTestingManager* ab = hub ? hub->abTestingManager() : nullptr;
    return ab ? ab->GetPlayerSample() : std::string();
}

void RequestManager::DebugLog(std::string_view message) const {
    PLManager* hub = plManager();
    // Checked before the line is built, so a switched-off category costs no text assembly here.
    if (!hub || !hub->plConfig || !hub->plConfig->HasLog(PLLogCategories::HWRequests)) return;
    std::string line(kPrefix);
    line += message;
    world().log().Info(line);
}

} // namespace Pellara::Hubwork
