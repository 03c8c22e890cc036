#pragma once

#include <httplib.h>

#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qlk::test {

// An HTTP server on 127.0.0.1 and an ephemeral port, running in its own
// thread for the life of the object. Routes are added to server() before
// start(); every request is recorded.
class HttpTestServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string version;
        std::string userAgent;
        std::string contentType;
        std::string connection;
        std::string body;
    };

    HttpTestServer() {
        // Recorded before the answer is written, so a request is on the list
        // by the time its answer reaches the client.
        server_.set_post_routing_handler(
            [this](const httplib::Request& request, const httplib::Response&) {
                const std::lock_guard lock(mutex_);
                seen_.push_back({request.method, request.path, request.version,
                                 request.get_header_value("User-Agent"),
                                 request.get_header_value("Content-Type"),
                                 request.get_header_value("Connection"), request.body});
            });
    }
    ~HttpTestServer() {
        release();
        // stop() does nothing until the accept loop runs.
        while (thread_.joinable() && !server_.is_running()) {
            std::this_thread::yield();
        }
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& server() { return server_; }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // listen_after_bind() accepts connections queued before it runs, so
        // requests may be sent at once; the socket is already listening.
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

    std::vector<Seen> seen() const {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

    // For handlers that must hold their answer back: they block here until
    // release() (called at the latest when the server goes away).
    void waitForRelease() {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return releasedFlag_; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            releasedFlag_ = true;
        }
        released_.notify_all();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
};

}  // namespace qlk::test
