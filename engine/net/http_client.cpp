/*
 * Sends HTTP POST requests through one libcurl multi handle, which moves data only while Poll or
 * Shutdown runs. Post copies the request into a heap-allocated Transfer, gives libcurl pointers
 * into it and stores it in inFlight under its id; a request that fails before that goes straight
 * to finished. Step advances the transfers, and for each completed one detaches the handle, turns
 * the outcome into an HttpResult and destroys the Transfer. TakeFinished hands results over in the
 * order they ended, which may differ from the order of the ids.
 */
#include "engine/net/http_client.h"

#include "engine/core/log.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

namespace engine {

namespace {

void InitCurlOnce() {
    // The library's global state is process-wide by its own design; set it up once, never tear it down, so two
    // clients (or a client and a test) never race on it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds up, so a tiny wait stays positive: 0.0004 s becomes 1 ms, not 0, which libcurl reads as
// "use the default". The negated test also sends NaN to 0.
long Milliseconds(double seconds) {
    if (!(seconds > 0.0)) return 0;
    return static_cast<long>(std::ceil(seconds * 1000.0));
}

// NUL is refused too because header lines reach libcurl as C strings and would be cut off there.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Setting bit 0x20 folds ASCII case: 'E' (0x45) and 'e' (0x65) both give 0x65. The sizes are
// compared first because std::equal reads as many characters from b as a has.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// The URL without its query or fragment, for log lines: a query may carry tokens.
std::string_view WithoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// libcurl keeps raw pointers to the body, header list, error buffer and the Transfer itself, so a
// Transfer must stay at one address until its easy handle is gone.
struct Transfer {
    RequestId id = 0;
    std::string url;
    std::string body;
    std::string response;
    std::size_t maxResponseBytes = 0;
    bool tooLarge = false;
    curl_slist* headers = nullptr;
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because it still refers to the header list. By then it must have
    // been removed from the multi handle.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// libcurl calls this once per received chunk, from inside curl_multi_perform. A return value other
// than the chunk's size counts as failure.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // The limit itself is allowed: with a maximum of 10 and 8 bytes held, a chunk of 2 is kept and
    // one of 3 aborts.
    if (transfer->response.size() + bytes > transfer->maxResponseBytes) {
        transfer->tooLarge = true;
        return 0; // makes the library abort the transfer with a write error
    }
    transfer->response.append(data, bytes);
    return bytes;
}

} // namespace

struct HttpClient::Impl {
    HttpSettings settings;
    CURLM* multi = nullptr;
    std::map<RequestId, std::unique_ptr<Transfer>> inFlight;
    std::deque<HttpResult> finished;
    RequestId nextId = 1;
    bool shutDown = false;
    bool asyncResolver = false;

    // Queues a failure for a request that never reached libcurl; status stays 0 and nothing is
    // logged.
    void Fail(RequestId id, std::string_view url, std::string error) {
        HttpResult result;
        result.id = id;
        result.url = std::string(url);
        result.error = std::move(error);
        finished.push_back(std::move(result));
    }

    // Must run before the Transfer is erased, since it reads the status from the easy handle and
    // moves the response out.
    void Complete(Transfer& transfer, CURLcode code) {
        HttpResult result;
        result.id = transfer.id;
        result.url = transfer.url;
        // libcurl writes a long here, so the variable can't be an int. A failed transfer may still
        // have a status, such as 200 when the body outgrew the limit.
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        if (code != CURLE_OK) {
            if (transfer.tooLarge)
                result.error = "response larger than " + std::to_string(transfer.maxResponseBytes) + " bytes";
            else
                result.error = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
            if (settings.log)
                settings.log->Warning("HTTP POST " + std::string(WithoutQuery(transfer.url)) + " failed: " + result.error);
        } else if (status >= 400) {
            // The body of an error answer is discarded; only the status is reported.
            result.error = "HTTP " + std::to_string(status);
        } else {
            // Redirects are not followed, so a 302 also ends here as a success with its own body.
            result.ok = true;
            result.body = std::move(transfer.response);
        }
        finished.push_back(std::move(result));
    }

    void Step() {
        // Also keeps a null multi handle away from libcurl, as Post adds nothing to inFlight
        // without one.
        if (inFlight.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Copied now because removing the handle invalidates the message.
            CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, message->easy_handle);
            // Copied so that the key passed to erase does not live inside the Transfer being
            // destroyed.
            RequestId id = transfer->id;
            Complete(*transfer, code);
            inFlight.erase(id);
        }
    }

    void DropAll() {
        // Each handle has to leave the multi handle before clear() destroys its Transfer.
        for (auto& [id, transfer] : inFlight) curl_multi_remove_handle(multi, transfer->easy);
        inFlight.clear();
    }
};

HttpClient::HttpClient(const HttpSettings& settings) : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->settings = settings;
    // A null result is not reported here; each later Post then fails with its own result.
    impl_->multi = curl_multi_init();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    impl_->asyncResolver = info && (info->features & CURL_VERSION_ASYNCHDNS) != 0;
    if (!impl_->asyncResolver && settings.log)
        settings.log->Warning("HTTP: libcurl has no asynchronous name resolver; a host lookup may stall a frame");
}

HttpClient::~HttpClient() {
    impl_->DropAll();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

RequestId HttpClient::Post(std::string_view url, std::string_view body, const std::vector<HttpHeader>& headers) {
    Impl& m = *impl_;
    // Taken before any check, so even a refused request has an id of its own.
    RequestId id = m.nextId++;
    if (m.shutDown) {
        m.Fail(id, url, "client is shut down");
        return id;
    }
    if (!m.multi) {
        m.Fail(id, url, "HTTP client could not start");
        return id;
    }

    // From here on, each early return frees the header list and easy handle through this pointer.
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = std::string(url);
    transfer->body = std::string(body);
    transfer->maxResponseBytes = m.settings.maxResponseBytes;

    bool callerSetExpect = false;
    for (const HttpHeader& header : headers) {
        // A line break in a header would let a value smuggle further header lines into the request.
        if (header.name.empty() || HasLineBreak(header.name) || HasLineBreak(header.value) ||
            header.name.find(':') != std::string::npos) {
            m.Fail(id, url, "bad header \"" + header.name + "\"");
            return id;
        }
        callerSetExpect = callerSetExpect || SameNameIgnoringCase(header.name, "Expect");
        // "Name;" is how the library sends a header with an empty value.
        std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        // libcurl copies the text, so the temporary line may go away.
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    // Without this, bodies over 1 KiB wait for a "100 Continue" that some servers never send.
    if (!callerSetExpect) transfer->headers = curl_slist_append(transfer->headers, "Expect:");

    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        m.Fail(id, url, "HTTP client could not start a request");
        return id;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The body is not copied by libcurl, and its size is given explicitly because it may contain
    // NUL bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m.settings.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(m.settings.totalTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m.settings.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    if (curl_multi_add_handle(m.multi, easy) != CURLM_OK) {
        m.Fail(id, url, "HTTP client could not queue the request");
        return id;
    }
    // Moving the unique_ptr leaves the Transfer where it is, so the pointers set above stay valid.
    m.inFlight.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::Poll() { impl_->Step(); }

// When nothing is waiting, `out` is left unchanged.
bool HttpClient::TakeFinished(HttpResult& out) {
    if (impl_->finished.empty()) return false;
    out = std::move(impl_->finished.front());
    impl_->finished.pop_front();
    return true;
}

std::size_t HttpClient::InFlightCount() const { return impl_->inFlight.size(); }

std::size_t HttpClient::FinishedCount() const { return impl_->finished.size(); }

void HttpClient::Shutdown(double maxWaitSeconds) {
    Impl& m = *impl_;
    if (m.shutDown) return;
    m.shutDown = true;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(Milliseconds(maxWaitSeconds));
    for (;;) {
        // Steps before looking at the clock, so even a wait of 0 collects transfers that can
        // finish now.
        m.Step();
        if (m.inFlight.empty()) break;
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) break;
        // Sleeps until a socket is ready or the slice ends; short slices keep the deadline tight.
        curl_multi_poll(m.multi, nullptr, 0, static_cast<int>(std::min<long long>(remaining, 20)), nullptr);
    }
    m.DropAll();
}

bool HttpClient::HasAsyncNameResolver() const { return impl_->asyncResolver; }

// An empty path leaves a trailing slash: base ".../v" and version 6 give ".../v6/".
std::string UrlJoin(std::string_view base, int version, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string url(base);
    url += std::to_string(version);
    url += '/';
    url += path;
    return url;
}

} // namespace engine
