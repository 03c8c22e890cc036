#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

#include "platform/Error.h"
#include "platform/FileWrite.h"

class QIODevice;

namespace qlk::platform {

// What came back from one HTTP exchange. Check completed() before the status:
// a body cut off mid-way still carries the status line that arrived first.
struct HttpResponse {
    int transferError = 0;  // libcurl's result code, 0 when the exchange completed
    bool timedOut = false;  // a wait for the server's data, or the whole exchange, passed its limit
    bool tooLarge = false;  // the body was larger than the client's body limit and was refused
    QString errorText;      // why the exchange did not complete (empty when it did)
    int status = 0;         // status code of the last status line, 0 when none arrived
    QString reason;         // the text of that status line after the code
    QByteArray body;        // the body as received (empty when it went to a device)

    bool completed() const { return transferError == 0; }
    // The server answered in full with this status.
    bool isStatus(int code) const { return completed() && status == code; }
};

// The one HTTP client of the programs: plain HTTP/1.0 straight to the host
// (never through a proxy), redirections handed back as they are, and each wait
// for the server's data limited to waitLimit() (90 s unless changed). The
// whole exchange has a deadline as well, counted in those waits, so that a
// server that sends a byte just within each wait cannot hold a request open
// without end: kAnswerWaits of them (three minutes) unless set otherwise.
// https works with the system's certificate checks in force.
// One client per request is the rule; a client holds no connection between calls.
class HttpClient {
public:
    using Milliseconds = std::chrono::milliseconds;

    HttpClient();

    // The limit of each wait for data; any progress starts the wait anew.
    void setWaitLimit(Milliseconds limit) { waitLimit_ = limit; }
    Milliseconds waitLimit() const { return waitLimit_; }

    // The whole exchange's deadline in waits for data: kAnswerWaits for an
    // answer of a line or a page (the default), kFileWaits for a file of up
    // to a few tens of megabytes; 0 leaves only the other limits (a download
    // bounded by a low-speed limit instead).
    static constexpr int kAnswerWaits = 2;
    static constexpr int kFileWaits = 10;
    void setTotalWaits(int waits) { totalWaits_ = waits; }
    // A deadline of its own instead, when shorter than the waits' (zero:
    // back to the waits).
    void setTotalLimit(Milliseconds limit) { totalLimit_ = limit; }
    // The deadline in force: the shorter of the two, zero when none.
    Milliseconds totalLimit() const;

    // Limits beyond the wait for data and the deadline, none by default.
    // The exchange ends when fewer than `bytesPerSecond` arrive on average
    // over `period` (a server that trickles data never passes the wait limit).
    void setLowSpeedLimit(long bytesPerSecond, std::chrono::seconds period) {
        lowSpeedBytes_ = bytesPerSecond;
        lowSpeedPeriod_ = period;
    }

    // The largest body held in memory by get(), postForm() and postEmpty();
    // a larger one (announced or received) ends the exchange with tooLarge
    // set. No bound unless set.
    void setBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }

    HttpResponse get(const QString& url) const;
    // GET that keeps only the first `maxBytes` of the body and then ends the
    // transfer; an answer that reached that many bytes counts as completed.
    HttpResponse getPrefix(const QString& url, qsizetype maxBytes) const;
    // GET whose body is written to `sink` as it arrives and never held in
    // memory. A body larger than `maxBytes` (announced or received) ends the
    // transfer with tooLarge set; a write that fails ends it with the
    // device's reason in errorText.
    HttpResponse download(const QString& url, QIODevice& sink, qint64 maxBytes) const;
    // POST of a form body whose answer goes to `sink` as download() does.
    HttpResponse postTo(const QString& url, const QByteArray& body, QIODevice& sink,
                        qint64 maxBytes) const;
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
    struct BodyTarget;
    HttpResponse perform(Method method, const QString& url, const QByteArray* body,
                         BodyTarget* target = nullptr) const;

    Milliseconds waitLimit_;
    int totalWaits_ = kAnswerWaits;
    Milliseconds totalLimit_{0};
    qint64 bodyLimit_ = -1;
    long lowSpeedBytes_ = 0;
    std::chrono::seconds lowSpeedPeriod_{0};
};

// Writes a completed response's body to `path` through a temporary file in
// the same folder that replaces `path` only once every byte is on disk, so a
// broken transfer or a full disk never leaves half a file. Fails, writing
// nothing, when the exchange did not complete or the file cannot be written.
Result<> saveBody(const HttpResponse& response, const QString& path);

// Fetches `url` (a GET, or with `emptyPost` a POST with an empty body) into
// `path`: the body streams into a new file in the folder (never held in
// memory) that takes the name only when the answer completed with status 200
// and no more than `maxBytes`. Anything else leaves what was at `path` and no
// other file; the failure names the address.
Result<> downloadFile(const HttpClient& client, const QString& url, const QString& path,
                      qint64 maxBytes, bool emptyPost = false);

}  // namespace qlk::platform
