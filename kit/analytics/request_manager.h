#pragma once
// RequestManager: the kit's HTTP client for the maker's games API. Builds endpoint addresses from one base
// address and the API version, POSTs JSON bodies without waiting, polls the requests in flight once per frame and
// hands at most one finished response per frame to its caller's callback. Transfers go on while the application
// is in the background (the session document is sent on the way there); their callbacks wait for the return. Also supplies the device and game
// identity of the analytics document and asks the platform for the advertising identifier at start.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class RequestManager : public BaseManager {
public:
    // Production base address, ending in "/v". The program sets it from --api-base before the hub is created;
    // when it is empty at the creation step, the template's `apiBase` field supplies it.
    static std::string URL_PROD;
    // Local development base, ending in "/v"; used only when DEV_MODE is on.
    static std::string URL_DEV;
    static constexpr int VERSION = 6;
    static bool DEV_MODE;

    enum class e_Platforms { None = 0, Ios = 1, Android = 2 };

    // The response body, or none when the connection failed or the server answered an HTTP error status.
    using OnComplete = std::function<void(const std::optional<std::string>& response)>;

    // Template fields. `apiBase`: the games API base used when URL_PROD is not set ("/v" is appended when the
    // text does not end in it). `quitWaitSeconds`: how long requests still in flight at quit may take to
    // finish, in real seconds (>= 0), before they are dropped.
    std::string apiBase;
    float quitWaitSeconds = 2.0f;

    // URL_PROD (URL_DEV in development mode unless `prod`), VERSION in decimal, "/", then `path`.
    static std::string GetUrlEmptyStatic(std::string_view path, bool prod = false);
    std::string GetUrlEmpty(std::string_view path) const { return GetUrlEmptyStatic(path, false); }
    // `base` with "/v" appended unless it already ends in it ("https://h" and "https://h/" give "https://h/v").
    static std::string WithVersionPrefix(std::string_view base);

    // POSTs `data` raw with "Content-Type: application/json" and returns at once. With `action`, the outcome is
    // handed to it on a later frame; without, the outcome is never observed.
    void SendPost(const std::string& uri, const std::string& data, OnComplete action = {});

    e_Platforms GetPlatform() const { return e_Platforms::Android; }
    int GetDevicePlatform() const { return static_cast<int>(GetPlatform()); }
    // The configuration's device key; "" without a configuration.
    std::string GetDeviceKey() const;
    // The stored advertising identifier; "" until one was received.
    std::string GetAdvertisingId() const;
    std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
    // The configuration's game identifier.
    std::string GetGameKey() const;
    // The application's version text as the platform reports it (the build's version without a platform).
    std::string GetGameVersion() const;
    // The player's A/B sample; "" without an A/B testing manager.
    std::string GetGameAbTesting() const;

    // "[Hubwork - Request]" followed by `message` at information level, only when the configuration's
    // activeLogs holds HWRequests.
    void DebugLog(std::string_view message) const;

    // Requests sent with a callback and not yet handed over.
    std::size_t PendingCount() const { return _requests.size(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    // Gives the requests still in flight up to quitWaitSeconds when the application quits, then drops them.
    void OnDestroy() override;

private:
    engine::HttpClient& Client();

    std::unique_ptr<engine::HttpClient> _client;
    int _backgroundHook = 0;
    // Requests in flight with their callbacks, in sending order.
    std::vector<std::pair<engine::RequestId, OnComplete>> _requests;
    // Finished requests of _requests not yet handed over (at most one is handed over per frame).
    std::vector<engine::HttpResult> _finished;
};

} // namespace Pellara::Hubwork
