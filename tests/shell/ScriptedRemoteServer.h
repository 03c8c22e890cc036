#pragma once

#include <QString>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/HttpTestServer.h"

namespace qlk::test {

// A stand-in for the remote shipping system: each script answers from its
// own list of replies, one per request, the last one again once the list runs
// out; a script without replies answers 404. The server records every request
// (HttpTestServer::seen) before its answer leaves.
class ScriptedRemoteServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    ScriptedRemoteServer() {
        server_.server().Post(R"(/.*)",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  const Reply reply = next(request.path);
                                  response.status = reply.status;
                                  response.set_content(reply.body, "text/plain");
                              });
        server_.start();
    }

    void script(const std::string& path, std::deque<Reply> replies) {
        const std::lock_guard lock(mutex_);
        scripts_[path] = std::move(replies);
    }

    QString url(const QString& path) const { return server_.url(path); }
    std::vector<HttpTestServer::Seen> requests() const { return server_.seen(); }
    std::vector<std::string> bodies() const {
        std::vector<std::string> all;
        for (const auto& request : requests()) {
            all.push_back(request.body);
        }
        return all;
    }

private:
    Reply next(const std::string& path) {
        const std::lock_guard lock(mutex_);
        const auto found = scripts_.find(path);
        if (found == scripts_.end() || found->second.empty()) {
            return {404, {}};
        }
        std::deque<Reply>& replies = found->second;
        const Reply reply = replies.front();
        if (replies.size() > 1) {
            replies.pop_front();
        }
        return reply;
    }

    HttpTestServer server_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Reply>> scripts_;
};

// An address where nothing listens: every request to it ends without an answer.
inline QString enderecoSemServidor() {
    return QStringLiteral("http://127.0.0.1:1/tolm/remoto/");
}

}  // namespace qlk::test
