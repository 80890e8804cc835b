#pragma once
// HTTP POST in the background, polled once per frame. Post() starts a transfer and returns at once; Poll() drives
// every transfer a step without waiting and queues the finished ones; TakeFinished() hands them over one at a time.
// Main thread only: the client is not thread-safe, and nothing runs behind the caller's back between polls except
// the library's name-resolver threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

// Identifies one request for its whole life; 0 is never a valid id.
using RequestId = std::uint64_t;

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpSettings {
    // Seconds to establish the connection (name lookup and TLS handshake included); > 0.
    double connectTimeoutSeconds = 10.0;
    // Seconds for the whole transfer, connection included; > 0.
    double totalTimeoutSeconds = 30.0;
    // Largest response body kept, in bytes; a bigger answer fails the request instead of growing memory unbounded.
    std::size_t maxResponseBytes = 16u * 1024u * 1024u;
    std::string userAgent = "Pellara";
    // Receives one warning per request that failed to connect or transfer; may be null. Bodies are never logged.
    Log* log = nullptr;
};

struct HttpResult {
    RequestId id = 0;
    std::string url;
    // HTTP status of the answer; 0 when no answer arrived.
    int status = 0;
    // True when an answer arrived with a status below 400.
    bool ok = false;
    // The answer's bytes as they came (not checked as UTF-8 or JSON); empty when ok is false.
    std::string body;
    // Short reason when ok is false: the transfer error text, or "HTTP <status>".
    std::string error;
};

class HttpClient {
public:
    explicit HttpClient(const HttpSettings& settings = {});
    // Drops every transfer still in flight.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a POST of `body` as raw bytes with `headers` and returns at once. Only http and https URLs are
    // accepted; TLS peers are always verified. A request that cannot start (bad header, after Shutdown) still
    // gets an id and is handed over by TakeFinished as a failure.
    RequestId Post(std::string_view url, std::string_view body, const std::vector<HttpHeader>& headers);

    // Once per frame: advances the transfers without waiting and queues the finished ones.
    void Poll();

    // Moves the oldest finished request into `out`; false when none is waiting.
    bool TakeFinished(HttpResult& out);

    std::size_t InFlightCount() const;
    std::size_t FinishedCount() const;

    // At quit: polls the transfers still in flight for at most `maxWaitSeconds` (>= 0), then drops the rest
    // unreported. Requests that finished in the wait stay available to TakeFinished. Later Posts fail at once.
    void Shutdown(double maxWaitSeconds = 1.0);

    // True when the linked libcurl resolves host names off the calling thread, so a lookup never stalls a frame.
    bool HasAsyncNameResolver() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Address of an endpoint of a versioned API: `base` (which ends in the version prefix, such as ".../v"), the
// version in decimal, "/", then `path` (one leading "/" of `path` is dropped so the result has no "//").
// UrlJoin("https://api.example/v", 6, "analytics/session") == "https://api.example/v6/analytics/session".
std::string UrlJoin(std::string_view base, int version, std::string_view path);

} // namespace engine
