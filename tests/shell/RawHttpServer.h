/*
 * Runs a loopback HTTP server on a background thread that answers every request with the same
 * fixed bytes and keeps a copy of each request it reads. The constructor binds, listens and starts
 * the thread. serve() handles one connection at a time: it reads the request, records it under the
 * mutex, sends the answer and closes the connection. url() builds addresses that tests pass to the
 * code under test, and requests() hands back a copy of what was received. The destructor sets the
 * stop flag and joins the thread before closing the listening socket.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qlk::test {

// An HTTP server on 127.0.0.1 and an ephemeral port that answers every
// request with the same bytes, written as given: for status lines that a
// server library would not send, such as a reason phrase of the remote
// system's own ("HTTP/1.1 200 7"). Records each request (head and body).
class RawHttpServer {
public:
    // The zero-filled address leaves the port at 0, so bind lets the kernel choose a free port,
    // and getsockname reads it back. The thread starts last, after port_ is set, so url() is
    // already valid when the constructor returns.
    explicit RawHttpServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The loop checks stopping_ at least every 20 ms because of the poll timeout, so join returns
    // soon after the flag is set even if no client connects.
    ~RawHttpServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    std::vector<std::string> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Connections are served one after another with no keep-alive: every request gets its own
    // connection, and the answer is sent in full before the socket is closed.
    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            const std::string request = readRequest(connection);
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    // The head and, by its Content-Length, the body.
    static std::string readRequest(int connection) {
        std::string data;
        char buffer[4096];
        size_t expected = std::string::npos;
        // The loop reads until the head and the body declared by Content-Length have arrived, or
        // until the peer closes the connection or fails. For example, if the blank line starts at
        // offset 100 and Content-Length is 5, expected becomes 100 + 4 + 5 = 109.
        while (expected == std::string::npos || data.size() < expected) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            data.append(buffer, size_t(got));
            const size_t headEnd = data.find("\r\n\r\n");
            if (expected == std::string::npos && headEnd != std::string::npos) {
                // The header counts only if it appears before the end of the head and is written
                // exactly like this, with that case and one space. The offset of 16 is the length
                // of "Content-Length: ". If the header is missing, the body length is taken as 0.
                const size_t field = data.find("Content-Length: ");
                const size_t length = field < headEnd ? std::stoul(data.substr(field + 16)) : 0;
                expected = headEnd + 4 + length;
            }
        }
        return data;
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // The mutex guards requests_, which the server thread writes and requests() reads from the
    // test thread. requests() returns a copy, so callers never see the vector change while they
    // use it.
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace qlk::test
