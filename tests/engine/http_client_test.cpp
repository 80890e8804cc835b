/*
 * Drives the HTTP client against a real HTTP server on this machine. A request starts with Post,
 * which returns an id at once; Poll then moves the transfers along on the calling thread, and
 * TakeFinished hands over one stored result per call. A failure arrives by the same path as a
 * success, as a result with `ok` false, so the tests read both alike. Shutdown ends the waiting
 * after a given time, and the last test covers the helper that builds the addresses.
 */
#include "engine/net/http_client.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The receiver, with a handler that answers only after `seconds` or when the server ends, whichever comes first.
class LocalServer : public test_support::LocalHttpServer {
public:
    // The wait holds a server thread, not the test's own, so the client can be polled meanwhile.
    // It has to be longer than the span a test measures, or the answer would arrive inside it.
    void AddSlow(const std::string& path, std::chrono::seconds seconds) {
        Http().Post(path, [this, seconds](const httplib::Request&, httplib::Response& res) {
            WaitForRelease(seconds);
            res.set_content("late", "text/plain");
        });
    }
};

// Polls until one result is ready or `limit` passes; the limit only keeps a broken client from hanging the test.
bool PollUntilFinished(engine::HttpClient& client, engine::HttpResult& out, std::chrono::seconds limit = 10s) {
    // A steady clock is used because a change of the system time would stretch or cut the limit.
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        // Poll comes first because results become available through it. One result is taken per
        // call; if two finish in the same poll, the second stays stored for the next call.
        client.Poll();
        if (client.TakeFinished(out)) return true;
        std::this_thread::sleep_for(2ms);
    }
    // False means `out` holds no answer, which is why the callers assert on this value before they
    // read the result.
    return false;
}

using test_support::ClosedPort;

// For tests in which the headers don't matter.
const std::vector<engine::HttpHeader> kJson = {{"Content-Type", "application/json"}};

// Follows one request all the way: what the server received, what the client reports, and that
// nothing stays in flight afterwards.
TEST(HttpClient, PostsBodyAndHeadersAndHandsTheAnswerOverOnPoll) {
    LocalServer server;
    std::string receivedBody, receivedType, receivedToken;
    // The handler fills these strings on a server thread. The test reads them after the result has
    // arrived, by which time the handler has run.
    server.Http().Post("/v6/analytics/session", [&](const httplib::Request& req, httplib::Response& res) {
        receivedBody = req.body;
        receivedType = req.get_header_value("Content-Type");
        receivedToken = req.get_header_value("X-Game");
        res.set_content("{\"saved\":true}", "application/json");
    });

    engine::HttpClient client;
    EXPECT_TRUE(client.HasAsyncNameResolver()) << "host lookups would block the frame with this libcurl";
    // The version number goes straight after the "/v", which gives ".../v6/analytics/session", the
    // route registered above.
    const std::string url = engine::UrlJoin(server.Url("/v"), 6, "analytics/session");
    // The é is two bytes in UTF-8, so the comparison below also shows that the body is sent by
    // bytes and not re-encoded.
    const std::string body = "{\"device_key\":\"abc\",\"text\":\"caf\xc3\xa9\"}";
    engine::RequestId id = client.Post(url, body, {{"Content-Type", "application/json"}, {"X-Game", "pellara"}});
    EXPECT_NE(id, 0u);

    engine::HttpResult result;
    // Even if the server has already answered, the result must not show up here: the caller
    // decides, by polling, when answers arrive.
    EXPECT_FALSE(client.TakeFinished(result)) << "nothing may finish before a poll";
    ASSERT_TRUE(PollUntilFinished(client, result));
    EXPECT_EQ(result.id, id);
    EXPECT_EQ(result.url, url);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "{\"saved\":true}");
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(receivedBody, body);
    EXPECT_EQ(receivedType, "application/json");
    EXPECT_EQ(receivedToken, "pellara");
    EXPECT_EQ(client.InFlightCount(), 0u);
}

// Two requests run together, and the server may answer them in either order, so the test must not
// expect the first posted to finish first.
TEST(HttpClient, FinishedRequestsAreHandedOverOneAtATime) {
    LocalServer server;
    server.Http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    engine::HttpClient client;
    engine::RequestId first = client.Post(server.Url("/echo"), "one", kJson);
    engine::RequestId second = client.Post(server.Url("/echo"), "two", kJson);
    const auto end = Clock::now() + 10s;
    // PollUntilFinished would take the first result as soon as it came. This loop leaves both
    // stored, so that the count can be seen going from 2 to 1.
    while (client.InFlightCount() > 0 && Clock::now() < end) {
        client.Poll();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(client.FinishedCount(), 2u);
    engine::HttpResult a, b, none;
    ASSERT_TRUE(client.TakeFinished(a));
    EXPECT_EQ(client.FinishedCount(), 1u);
    ASSERT_TRUE(client.TakeFinished(b));
    EXPECT_FALSE(client.TakeFinished(none));
    // Picks the id by the echoed body. If "two" came back first, `a` holds "two", so this line
    // compares b.id with `first` and the next one a.id with `second`.
    EXPECT_EQ(a.body == "one" ? a.id : b.id, first);
    EXPECT_EQ(a.body == "two" ? a.id : b.id, second);
}

// An answer with an error status keeps its status code but loses its body, so text meant for the
// server's own staff can't reach a caller who shows it.
TEST(HttpClient, ServerErrorStatusIsAFailureWithEmptyBody) {
    LocalServer server;
    server.Http().Post("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"error\":\"internal stack trace\"}", "application/json");
    });
    // The sink and the log are declared before the client, which holds a pointer to the log, so
    // they are destroyed after it.
    engine::MemorySink sink;
    engine::Log log;
    log.AddSink(&sink);
    engine::HttpClient client({.log = &log});
    client.Post(server.Url("/broken"), "{}", kJson);
    engine::HttpResult result;
    ASSERT_TRUE(PollUntilFinished(client, result));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 500);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(result.error, "HTTP 500");
    EXPECT_TRUE(sink.Entries().empty()) << "an answered request is the caller's to report";
}

// With no answer at all the status is 0, which tells this case from an HTTP error such as 500.
// Here the client does log, unlike for an answered request.
TEST(HttpClient, ClosedPortFailsFastAndLogsOneWarningWithoutTheBody) {
    const int port = ClosedPort();
    engine::MemorySink sink;
    engine::Log log;
    log.AddSink(&sink);
    engine::HttpClient client({.log = &log});
    // The query string carries a token on purpose: the warning has to name the path but leave out
    // both the query and the body.
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v6/analytics/session?token=secret";
    client.Post(url, "{\"device_key\":\"private\"}", kJson);
    engine::HttpResult result;
    // Well below the 10 s connect timeout: a refused connection must not wait for it.
    ASSERT_NE(port, 0);
    ASSERT_TRUE(PollUntilFinished(client, result, 5s));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.body.empty());
    EXPECT_FALSE(result.error.empty());
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].level, engine::LogLevel::Warning);
    EXPECT_TRUE(sink.Contains("/v6/analytics/session"));
    EXPECT_FALSE(sink.Contains("private"));
    EXPECT_FALSE(sink.Contains("secret"));
}

TEST(HttpClient, SlowServerNeverBlocksPollAndShutdownDropsIt) {
    LocalServer server;
    server.AddSlow("/slow", 3s);
    engine::HttpClient client;
    client.Post(server.Url("/slow"), "{}", kJson);

    // Many polls over half a second: each must come back at once, none may wait for the answer.
    auto longest = Clock::duration::zero();
    int polls = 0;
    // Half a second lies well inside the server's 3 s delay, so the request must still be in
    // flight when the loop ends.
    const auto end = Clock::now() + 500ms;
    while (Clock::now() < end) {
        auto start = Clock::now();
        client.Poll();
        longest = std::max(longest, Clock::now() - start);
        ++polls;
        std::this_thread::sleep_for(5ms);
    }
    // Sleeping 5 ms a round allows about 100 polls in 500 ms; asking for more than 20 leaves room
    // for a busy machine.
    EXPECT_GT(polls, 20);
    EXPECT_LT(longest, 250ms);
    EXPECT_EQ(client.InFlightCount(), 1u);
    EXPECT_EQ(client.FinishedCount(), 0u);

    auto start = Clock::now();
    // The request gets 0.2 s more and is then dropped. The 2 s bound below is shorter than the
    // handler's 3 s, so a shutdown that waited for the answer would fail it.
    client.Shutdown(0.2);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(client.InFlightCount(), 0u);
    engine::HttpResult result;
    client.Poll();
    EXPECT_FALSE(client.TakeFinished(result)) << "a dropped request is not reported";

    // After the shutdown a post still returns an id, and its failure is ready without a poll, so a
    // caller waiting for that id isn't left hanging.
    engine::RequestId late = client.Post(server.Url("/slow"), "{}", kJson);
    ASSERT_TRUE(client.TakeFinished(result));
    EXPECT_EQ(result.id, late);
    EXPECT_FALSE(result.ok);
}

// Shutdown itself drives the transfer: nothing polls here, yet the answer, due after 50 ms of the
// 5 s allowed, can be taken afterwards.
TEST(HttpClient, ShutdownWaitsForARequestThatFinishesInTime) {
    LocalServer server;
    server.Http().Post("/quick", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(50ms);
        res.set_content("done", "text/plain");
    });
    engine::HttpClient client;
    client.Post(server.Url("/quick"), "{}", kJson);
    client.Shutdown(5.0);
    engine::HttpResult result;
    ASSERT_TRUE(client.TakeFinished(result));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, "done");
}

TEST(HttpClient, TotalTimeoutEndsATransferAsAFailure) {
    LocalServer server;
    server.AddSlow("/slow", 3s);
    // Connecting to a local server is quick, so the total limit of 0.3 s is the one that ends this
    // transfer, long before the 3 s answer.
    engine::HttpClient client({.connectTimeoutSeconds = 1.0, .totalTimeoutSeconds = 0.3});
    client.Post(server.Url("/slow"), "{}", kJson);
    engine::HttpResult result;
    ASSERT_TRUE(PollUntilFinished(client, result, 3s));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

TEST(HttpClient, GarbageBodiesPassThroughByteForByte) {
    LocalServer server;
    // The length is given because the text holds a zero byte: without it the string would stop
    // after 21 bytes. The 33 also counts the literal's closing zero.
    const std::string garbage("{\"unclosed\": [1, 2,\xff\xfe\x00\x01 not json", 33);
    server.Http().Post("/garbage", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(garbage, "application/json");
    });
    engine::HttpClient client;
    client.Post(server.Url("/garbage"), "{}", kJson);
    engine::HttpResult result;
    ASSERT_TRUE(PollUntilFinished(client, result));
    // Success depends on the transfer and the status, not on the content: the client doesn't parse
    // the body, though its type claims JSON.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, garbage);
}

// The answer is 65536 bytes against a limit of 1024. The caller gets no cut-off body, and the
// error names the limit.
TEST(HttpClient, OversizedAnswerFailsInsteadOfGrowingWithoutBound) {
    LocalServer server;
    server.Http().Post("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(64 * 1024, 'x'), "text/plain");
    });
    engine::HttpClient client({.maxResponseBytes = 1024});
    client.Post(server.Url("/big"), "{}", kJson);
    engine::HttpResult result;
    ASSERT_TRUE(PollUntilFinished(client, result));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("1024"), std::string::npos) << result.error;
}

// A line break inside a header value would begin a second header on the wire, and a file address
// would read from the disk. Both are refused with an ordinary failed result.
TEST(HttpClient, RefusesHeaderLineBreaksAndNonHttpSchemes) {
    LocalServer server;
    int hits = 0;
    server.Http().Post("/count", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("ok", "text/plain");
    });
    engine::HttpClient client;
    client.Post(server.Url("/count"), "{}", {{"X-Value", "a\r\nX-Injected: 1"}});
    client.Post("file:///etc/passwd", "{}", kJson);
    engine::HttpResult result;
    // Two posts give two results, and the checks hold for either, so their order doesn't matter.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PollUntilFinished(client, result));
        EXPECT_FALSE(result.ok) << result.url;
        EXPECT_FALSE(result.error.empty());
    }
    // Zero hits show that the request with the bad header was stopped before it was sent, not
    // failed afterwards.
    EXPECT_EQ(hits, 0);
}

TEST(UrlJoin, BuildsVersionedAddresses) {
    struct Case {
        const char* base;
        int version;
        const char* path;
        const char* expected;
    };
    // The base ends just before the number. A slash is put between the version and the path unless
    // the path brings its own, and an empty path leaves the slash at the end.
    const Case cases[] = {
        {"https://api.example/v", 6, "analytics/session", "https://api.example/v6/analytics/session"},
        {"http://localhost:8080/v", 12, "/a", "http://localhost:8080/v12/a"},
        {"https://api.example/v", 0, "", "https://api.example/v0/"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::UrlJoin(c.base, c.version, c.path), c.expected);
}

} // namespace
