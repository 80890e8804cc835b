#pragma once
// A games-API stand-in for tests: an HTTP receiver on 127.0.0.1 at a free port, serving on its own thread for
// its lifetime. It records what it receives when a handler asks it to; slow handlers wait for Release().
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct ReceivedRequest {
    std::string path;
    std::string contentType;
    std::string body;
};

class LocalHttpServer {
public:
    LocalHttpServer() {
        // One request per connection: a client's idle keep-alive connection would hold stop() for seconds.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Http() { return server_; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        received_.push_back({req.path, req.get_header_value("Content-Type"), req.body});
    }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    // Blocks a handler until Release() (or the server's end) or `limit`, whichever comes first.
    void WaitForRelease(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, limit, [this] { return release_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<ReceivedRequest> received_;
};

// A port that was free a moment ago and has nobody listening: bound to learn its number, then closed.
inline int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

} // namespace test_support
