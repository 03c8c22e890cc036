#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace qlk::platform {

// What came back from one HTTP exchange. Check completed() before the status:
// a body cut off mid-way still carries the status line that arrived first.
struct HttpResponse {
    int transferError = 0;  // libcurl's result code, 0 when the exchange completed
    bool timedOut = false;  // a wait for the server's data passed the limit
    QString errorText;      // why the exchange did not complete (empty when it did)
    int status = 0;         // status code of the last status line, 0 when none arrived
    QString reason;         // the text of that status line after the code
    QByteArray body;        // the body as received

    bool completed() const { return transferError == 0; }
    // The server answered in full with this status.
    bool isStatus(int code) const { return completed() && status == code; }
};

// The one HTTP client of the programs: plain HTTP/1.0 straight to the host
// (never through a proxy), redirections handed back as they are, and each wait
// for the server's data limited to waitLimit() (90 s unless changed).
// https works with the system's certificate checks in force.
// One client per request is the rule; a client holds no connection between calls.
class HttpClient {
public:
    using Milliseconds = std::chrono::milliseconds;

    HttpClient();

    // The limit of each wait for data; any progress starts the wait anew.
    void setWaitLimit(Milliseconds limit) { waitLimit_ = limit; }
    Milliseconds waitLimit() const { return waitLimit_; }

    HttpResponse get(const QString& url) const;
    // POST of an application/x-www-form-urlencoded body, sent as given.
    HttpResponse postForm(const QString& url, const QByteArray& body) const;
    // POST with an empty body.
    HttpResponse postEmpty(const QString& url) const;

    // The wait limit that new clients start with. Tests of the callers shorten
    // it so that a silent server costs them a moment, not 90 s.
    static void setDefaultWaitLimit(Milliseconds limit);
    static Milliseconds defaultWaitLimit();
    static constexpr Milliseconds standardWaitLimit{90000};

    static const char* userAgent() { return "Mozilla/4.0 (compatible; Synapse)"; }

private:
    enum class Method { Get, Post };
    HttpResponse perform(Method method, const QString& url, const QByteArray* body) const;

    Milliseconds waitLimit_;
};

// Writes a completed response's body to `path` through a temporary file in
// the same folder that replaces `path` only once every byte is on disk, so a
// broken transfer or a full disk never leaves half a file. Returns false and
// writes nothing when the exchange did not complete or the file cannot be
// written; `error` (optional) then says why.
bool saveBody(const HttpResponse& response, const QString& path, QString* error = nullptr);

// Writes `content` to `path` the same all-or-nothing way.
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

}  // namespace qlk::platform
