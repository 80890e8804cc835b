/*
 * Runs the request client against small servers on the loopback address and checks what is sent,
 * what callbacks receive and what is logged. Network work goes on beside the frames, and a
 * finished answer reaches its callback only when a frame runs, so most tests alternate frames with
 * short waits. Failures of every tested kind arrive as an empty optional. The later tests cover
 * handover order, the limited wait at quit and managers created from a template.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "hub_fixture.h"

namespace {

using namespace Pellara::Hubwork;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Received = test_support::ReceivedRequest;

// The games API stand-in with the answers these tests need. Handlers on "/hold" wait until Release().
class Receiver : public test_support::LocalHttpServer {
public:
    // Each handler records the request before it answers, so a test can see that a request has
    // arrived while its answer is still held back.
    Receiver() {
        Http().Post(R"(/v6/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("{\"saved\":true}", "application/json");
        });
        Http().Post("/fail", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        Http().Post("/text", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("not json {", "text/plain");
        });
        Http().Post(R"(/hold/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            WaitForRelease(30s);
            // The answer is the last word of the path, which lets a test tell from the text alone
            // which request a callback belongs to.
            res.set_content(req.matches[1].str(), "text/plain");
        });
    }
};

// Accepts connections and answers bytes that are no HTTP at all, then hangs up.
class GarbageServer {
public:
    // The port is left at 0 so the system picks a free one, and it is read back after binding.
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns, even if the thread has not reached accept yet.
    GarbageServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            while (!stop_) {
                int client = accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                char buffer[4096];
                // The request is read before answering, because closing a socket with unread data
                // can reset the connection and the client might then never see the garbage bytes.
                [[maybe_unused]] ssize_t got = recv(client, buffer, sizeof buffer, 0);
                const char garbage[] = "\x01\x02garbage\xff\r\n\r\n";
                // The length leaves out the terminating zero of the literal. The flag keeps a
                // client that has already hung up from killing the test process with SIGPIPE.
                [[maybe_unused]] ssize_t sent = send(client, garbage, sizeof garbage - 1, MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    // The thread is normally blocked in accept, so setting the flag is not enough: shutting the
    // socket down wakes it with an error and the loop returns. The join must come last and must
    // happen, as destroying a running thread object ends the program.
    ~GarbageServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v6/x"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Requests : public kit_test::HubFixture {
protected:
    // Runs frames (with short sleeps, so the network can answer) until `done` or 10 s of wall time.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto end = Clock::now() + 10s;
        while (!done()) {
            if (Clock::now() > end) return false;
            world->Frame();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
};

// The version digit is appended straight to the base, so "/v" becomes "/v6". Development mode
// switches to the other base unless the second argument asks for production. These are static
// settings and this test has no fixture, so it resets the two that later tests rely on.
TEST(RequestAddress, VersionAndPathFollowTheBaseAndDevelopmentModeNeverReachesProduction) {
    RequestManager::URL_PROD = "https://games.example/v";
    RequestManager::URL_DEV = "http://127.0.0.1:8080/v";
    RequestManager::DEV_MODE = false;
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session"), "https://games.example/v6/analytics/session");
    RequestManager::DEV_MODE = true;
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session"), "http://127.0.0.1:8080/v6/analytics/session");
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session", true),
              "https://games.example/v6/analytics/session");
    RequestManager::DEV_MODE = false;
    RequestManager::URL_PROD.clear();

    // A base that already ends in "/v" is left alone, and a trailing slash does not lead to a
    // double one.
    EXPECT_EQ(RequestManager::WithVersionPrefix("https://h/v"), "https://h/v");
    EXPECT_EQ(RequestManager::WithVersionPrefix("https://h"), "https://h/v");
    EXPECT_EQ(RequestManager::WithVersionPrefix("https://h/"), "https://h/v");
}

TEST_F(Requests, MissingBaseAddressIsReportedAndPostsFailWithoutHarm) {
    RequestManager::URL_PROD.clear();
    Launch();
    EXPECT_TRUE(sink().Contains("no games API base address", engine::LogLevel::Warning));
    bool called = false;
    // Starting from a text makes the last check meaningful: the value can be empty only if the
    // callback really received no text.
    std::optional<std::string> answer = "unset";
    request->SendPost(request->GetUrlEmpty("analytics/session"), "{}", [&](const std::optional<std::string>& text) {
        called = true;
        answer = text;
    });
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_FALSE(answer.has_value());
}

TEST_F(Requests, SessionDocumentReachesTheReceiverWithItsHeader) {
    Receiver receiver;
    RequestManager::URL_PROD = receiver.Url("/v");
    Launch();
    Frames(3);
    // The pause ends the session and posts its document, but the post is still on its way when
    // this call returns. That is why the session is checked at once and the receiver is waited
    // for.
    world->SetApplicationPaused(true);
    ASSERT_FALSE(analytics->HasSession());
    ASSERT_TRUE(FramesUntil([&] { return receiver.Count() == 1; }));
    const Received r = receiver.Requests()[0];
    EXPECT_EQ(r.path, "/v6/analytics/session");
    EXPECT_EQ(r.contentType, "application/json");
    const auto doc = nlohmann::ordered_json::parse(r.body);
    EXPECT_EQ(doc["game_key"], "pellara-test");
    EXPECT_EQ(doc["session"]["mediation"], "APPLOVIN");
    // The log line must carry the exact body that was sent, because the analytics tests read
    // documents from the log instead of from a server.
    EXPECT_TRUE(sink().Contains("[Hubwork - Request][POST] " + receiver.Url("/v6/analytics/session") + " = " + r.body));
}

TEST_F(Requests, CallbackGetsTheAnswerTextEvenWhenItIsNotJson) {
    Receiver receiver;
    Launch();
    std::optional<std::string> answer;
    bool called = false;
    request->SendPost(receiver.Url("/text"), "{\"a\":1}", [&](const std::optional<std::string>& text) {
        called = true;
        answer = text;
    });
    // Sending only queues the work. The callback has not run yet, and the request counts as
    // pending until a frame hands its answer over.
    EXPECT_EQ(request->PendingCount(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_EQ(answer, std::optional<std::string>("not json {"));
    EXPECT_EQ(receiver.Requests()[0].body, "{\"a\":1}");
    EXPECT_EQ(request->PendingCount(), 0u);
}

// The exception comes out of a callback that runs inside a frame. It is caught and logged with the
// address and message, so it does not end the frame loop.
TEST_F(Requests, ThrowingCallbackIsLoggedAndFramesGoOn) {
    Receiver receiver;
    Launch();
    bool called = false;
    request->SendPost(receiver.Url("/text"), "{}", [&](const std::optional<std::string>&) {
        called = true;
        throw std::runtime_error("bad answer");
    });
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_TRUE(sink().Contains("completion callback for " + receiver.Url("/text") + " failed: bad answer",
                              engine::LogLevel::Error));
    Frames(2);
}

TEST_F(Requests, FailuresReachTheCallbackAsNoTextWithOneErrorLine) {
    Receiver receiver;
    GarbageServer garbage;
    const std::string closed = "http://127.0.0.1:" + std::to_string(test_support::ClosedPort()) + "/v6/x";
    // Three different ways to fail: an HTTP error status, an answer that is not HTTP, and a port
    // where nobody listens. The callback cannot tell them apart.
    const std::string urls[] = {receiver.Url("/fail"), garbage.Url(), closed};
    for (bool logsOn : {true, false}) {
        config->activeLogs = logsOn ? PLLogCategories::HWRequests : PLLogCategories::None;
        for (const std::string& url : urls) {
            // A new launch for each address gives an empty log, so the counts below concern a
            // single request. It also takes up the log setting changed above, which silences the
            // lines but must not affect the callback.
            Launch();
            bool called = false;
            std::optional<std::string> answer = "unset";
            request->SendPost(url, "{}", [&](const std::optional<std::string>& text) {
                called = true;
                answer = text;
            });
            ASSERT_TRUE(FramesUntil([&] { return called; })) << url;
            EXPECT_FALSE(answer.has_value()) << url;
            const std::string errorLine = "[Hubwork - Request][HttpClient][ERROR] " + url + " ";
            EXPECT_EQ(sink().Count(errorLine), logsOn ? 1u : 0u) << url;
            EXPECT_EQ(sink().Count("[Hubwork - Request]"), logsOn ? 2u : 0u) << "the post and the error, nothing else";
        }
    }
}

TEST_F(Requests, FailedPostWithoutCallbackLogsNothingButThePost) {
    Receiver receiver;
    Launch();
    request->SendPost(receiver.Url("/fail"), "{}");
    // A post without a callback is not tracked as pending, as there is nobody to hand an answer
    // to.
    EXPECT_EQ(request->PendingCount(), 0u);
    ASSERT_TRUE(FramesUntil([&] { return receiver.Count() == 1; }));
    // The receiver counts the request on arrival, before the failure gets back to the client. The
    // extra frames give an unwanted error line a chance to appear.
    Frames(20);
    EXPECT_EQ(sink().Count("[Hubwork - Request]"), 1u);
}

TEST_F(Requests, AtMostOneFinishedRequestIsHandedOverPerFrameInSendingOrder) {
    Receiver receiver;
    Launch();
    std::vector<std::string> order;
    for (const char* name : {"first", "second", "third"}) {
        request->SendPost(receiver.Url(std::string("/hold/") + name), "{}",
                          [&order](const std::optional<std::string>& text) { order.push_back(text.value_or("none")); });
    }
    // All three requests must be held at the server before the release. Otherwise an early answer
    // could be handed over by one of these waiting frames and spoil the count per frame.
    ASSERT_TRUE(FramesUntil([&] { return receiver.Count() == 3; }));
    // No frame runs while the answers come back, so the next frame finds all three finished together.
    receiver.Release();
    std::this_thread::sleep_for(300ms);
    // Three answers are ready, yet this frame delivers just the first; two more frames are needed
    // for the rest. This spreads the cost of callbacks over frames and keeps the sending order,
    // whichever answer came back first.
    world->Frame();
    ASSERT_EQ(order, std::vector<std::string>{"first"});
    world->Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    world->Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(Requests, SlowServerNeverHoldsAFrame) {
    Receiver receiver;
    Launch();
    bool called = false;
    request->SendPost(receiver.Url("/hold/late"), "{}", [&](const std::optional<std::string>&) { called = true; });
    ASSERT_TRUE(FramesUntil([&] { return receiver.Count() == 1; }));
    // If a frame waited for the network, this call could not return before the answer is released,
    // which happens further down.
    Frames(30); // the server still holds the answer: frames go on regardless
    EXPECT_FALSE(called);
    EXPECT_EQ(request->PendingCount(), 1u);
    receiver.Release();
    ASSERT_TRUE(FramesUntil([&] { return called; }));
}

TEST_F(Requests, QuitPostsTheLastSessionAndDropsWhatOutlastsTheWait) {
    Receiver receiver;
    RequestManager::URL_PROD = receiver.Url("/v");
    // The wait has to be set before the launch, which copies it into the request manager.
    quitWaitSeconds = 0.5f;
    Launch();
    bool called = false;
    request->SendPost(receiver.Url("/hold/never"), "{}", [&](const std::optional<std::string>&) { called = true; });
    ASSERT_TRUE(FramesUntil([&] { return receiver.Count() == 1; }));
    // Quitting ends the session and posts it as a second request, then waits for at most half a
    // second. The held request is given up without calling its callback, while the session
    // document still gets through.
    world->Quit(); // the held request outlasts the wait; the session document does not need it
    EXPECT_FALSE(called);
    const auto requests = receiver.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/v6/analytics/session");
    EXPECT_TRUE(nlohmann::json::accept(requests[1].body));
}

// The hub template as a program loads it: the managers register themselves in the hub, with their ranks, and the
// template's base address carries the session document at quit.
TEST_F(Requests, ManagersFromTheHubTemplatePostTheSessionAtQuit) {
    Receiver receiver;
    // With the static base cleared, the address can come only from the template. The fixture's
    // pointers to managers are not filled here, so the test finds them through the hub instance.
    RequestManager::URL_PROD.clear();
    NewWorld();
    engine::Prefab prefab;
    prefab.SetRoot(nlohmann::json::parse(R"({
        "name": "PLManager",
        "components": [
            {"type": "PLManager"},
            {"type": "PLDataManager"},
            {"type": "RequestManager", "apiBase": ")" + receiver.Url("") + R"(", "quitWaitSeconds": 1.5},
            {"type": "AnalyticsManager"},
            {"type": "ABTestingManager"},
            {"type": "MmpManager", "tenjinManager": {"ref": "", "component": "TenjinManager"}},
            {"type": "TenjinManager"}
        ]})"));
    ASSERT_NE(engine::Instantiate(*world, prefab), nullptr);
    PLManager* fromTemplate = PLManager::instance.Get();
    ASSERT_NE(fromTemplate, nullptr);
    const RequestManager* requests = fromTemplate->requestManager();
    const AnalyticsManager* analyticsFromTemplate = fromTemplate->analyticsManager();
    const ABTestingManager* abFromTemplate = fromTemplate->abTestingManager();
    ASSERT_TRUE(requests && analyticsFromTemplate && abFromTemplate) << "each manager registers itself in the hub";
    EXPECT_EQ(requests->Rank(), -15);
    EXPECT_EQ(analyticsFromTemplate->Rank(), -15);
    EXPECT_EQ(abFromTemplate->Rank(), -15);
    EXPECT_EQ(requests->quitWaitSeconds, 1.5f);
    // The template names the bare server address, and the manager adds "/v" to it before storing
    // it as the production base.
    EXPECT_EQ(RequestManager::URL_PROD, receiver.Url("/v"));

    // The session must be open before the level starts, so that the game is recorded in it and the
    // win reaches the document.
    for (int i = 0; i < 5; ++i) world->Frame();
    fromTemplate->OnGameStarted(1);
    world->Frame();
    fromTemplate->OnGameFinished(true);
    world->Quit();
    const auto received = receiver.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/v6/analytics/session");
    const auto doc = nlohmann::json::parse(received[0].body);
    EXPECT_EQ(doc["session"]["nb_win"], 1);
    EXPECT_EQ(doc["session"]["games"][0]["status"], "WIN");
    // The template links the attribution manager by an empty reference and a component name. The
    // missing error shows that this link was resolved within the hub object.
    EXPECT_FALSE(sink().Contains("no TenjinManager"));
}

TEST_F(Requests, AdvertisingIdentifierAnswerIsStored) {
    Launch();
    Frames(1);
    EXPECT_EQ(request->GetAdvertisingId(), "");
    // The platform delivers the identifier when polled, so it is still empty after the first
    // frame. Once it arrives it is stored at once, with no further frame; 36 characters is the
    // length of a UUID with its four hyphens.
    platform().Poll();
    EXPECT_EQ(request->GetAdvertisingId().size(), 36u);
    EXPECT_EQ(request->GetDeviceAdvertisingId(), request->GetAdvertisingId());
    EXPECT_EQ(request->GetDeviceKey(), platform().DeviceUniqueId());
    EXPECT_EQ(request->GetGameKey(), "pellara-test");
    EXPECT_EQ(request->GetDevicePlatform(), 2);
}

} // namespace
