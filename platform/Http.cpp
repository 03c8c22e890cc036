/*
 * Runs one blocking libcurl transfer per call. Each request method of HttpClient fills a
 * BodyTarget and passes it to perform(), which builds a fresh easy handle, points the three
 * callbacks at an Exchange on its stack, runs the transfer and turns the Exchange's flags and
 * libcurl's result code into an HttpResponse. onBody applies the body limit and routes bytes to
 * memory or a device, onHeader keeps the reason phrase and onProgress drives the Watchdog. Across
 * clients, only the default wait limit and libcurl's global setup are shared.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace qlk::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Atomic so that one thread can change the default while others construct clients; each client
// copies it once, in its constructor.
std::atomic<long long>& defaultLimitMs() {
    static std::atomic<long long> limit{HttpClient::standardWaitLimit.count()};
    return limit;
}

// libcurl's own low-speed limit checks only every few seconds; this watchdog
// ends the transfer as soon as one wait for data passes the limit, counting
// any byte sent or received as progress.
struct Watchdog {
    Clock::duration limit;
    Clock::time_point lastProgress = Clock::now();
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool fired = false;

    // Fed the running byte totals by onProgress, and any change in either total resets the wait.
    // With a 90000 ms limit and no change for 90001 ms, it sets fired and returns nonzero, which
    // libcurl reports as CURLE_ABORTED_BY_CALLBACK. The wait counts from when the Exchange was
    // built and is checked only when libcurl calls back.
    int check(curl_off_t downNow, curl_off_t upNow) {
        const Clock::time_point now = Clock::now();
        if (downNow != lastDown || upNow != lastUp) {
            lastDown = downNow;
            lastUp = upNow;
            lastProgress = now;
            return 0;
        }
        if (now - lastProgress > limit) {
            fired = true;
            return 1;  // aborts the transfer
        }
        return 0;
    }
};

struct Exchange {
    Watchdog watchdog;
    HttpResponse response;
    QIODevice* sink = nullptr;  // the body goes here instead of into memory
    qint64 bodyLimit = -1;      // -1: none
    bool keepPrefix = false;    // at the limit: keep what fits and end as completed
    qint64 received = 0;
    bool prefixFull = false;
    bool overLimit = false;
    QString sinkError;
};

int onProgress(void* data, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    return static_cast<Exchange*>(data)->watchdog.check(downNow, upNow);
}

// Any return other than `length` makes libcurl stop with CURLE_WRITE_ERROR, which is how the limit
// and a failed device write end the transfer. With bodyLimit 100 and received 90, a 30-byte chunk
// sets overLimit and stores nothing; with keepPrefix it stores 10 bytes, sets prefixFull and
// returns 0. A chunk that lands exactly on 100 is taken whole and the transfer goes on.
size_t onBody(char* bytes, size_t size, size_t count, void* data) {
    auto& exchange = *static_cast<Exchange*>(data);
    const size_t length = size * count;
    qint64 taken = qint64(length);
    if (exchange.bodyLimit >= 0 && exchange.received + taken > exchange.bodyLimit) {
        if (!exchange.keepPrefix) {
            exchange.overLimit = true;
            return 0;  // aborts the transfer
        }
        taken = exchange.bodyLimit - exchange.received;
        exchange.prefixFull = true;
    }
    if (exchange.sink != nullptr) {
        if (exchange.sink->write(bytes, taken) != taken) {
            exchange.sinkError = exchange.sink->errorString();
            return 0;
        }
    } else {
        exchange.response.body.append(bytes, qsizetype(taken));
    }
    exchange.received += taken;
    return exchange.prefixFull ? 0 : length;
}

// Keeps the reason phrase of the last status line ("HTTP/1.0 404 Not Found").
size_t onHeader(char* bytes, size_t size, size_t count, void* data) {
    const size_t length = size * count;
    const QByteArray line = QByteArray(bytes, qsizetype(length)).trimmed();
    // libcurl passes one header line at a time with its line ending, which trimmed() drops. In
    // "HTTP/1.0 404 Not Found" the spaces sit at 8 and 12, leaving "Not Found"; "HTTP/1.1 200" has
    // no second space and gives an empty reason. A later status line, as after 100 Continue,
    // overwrites the earlier one.
    if (line.startsWith("HTTP/")) {
        const qsizetype afterVersion = line.indexOf(' ');
        const qsizetype afterCode = afterVersion < 0 ? -1 : line.indexOf(' ', afterVersion + 1);
        static_cast<Exchange*>(data)->response.reason =
            afterCode < 0 ? QString() : QString::fromUtf8(line.mid(afterCode + 1));
    }
    return length;
}

// curl_global_init must run once per process and must not race itself, so call_once lets whichever
// client is built first do it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpClient::HttpClient() : waitLimit_(defaultWaitLimit()) {
    initialiseCurlOnce();
}

void HttpClient::setDefaultWaitLimit(Milliseconds limit) {
    defaultLimitMs() = limit.count();
}

HttpClient::Milliseconds HttpClient::defaultWaitLimit() {
    return Milliseconds(defaultLimitMs());
}

// With a 90 s wait and kAnswerWaits (2), waits is 180 s: a totalLimit_ of 60 s wins, and one of
// 300 s does not. With totalWaits_ 0, a positive totalLimit_ is used as is; when neither is
// positive, the result is 0, meaning no deadline.
HttpClient::Milliseconds HttpClient::totalLimit() const {
    const Milliseconds waits = waitLimit_ * std::max(totalWaits_, 0);
    if (totalLimit_.count() > 0 && (waits.count() == 0 || totalLimit_ < waits)) {
        return totalLimit_;
    }
    return waits;
}

// A null sink keeps the body in memory, a negative limit means no bound, and keepPrefix turns the
// limit into a cut point instead of a failure.
struct HttpClient::BodyTarget {
    QIODevice* sink = nullptr;
    qint64 limit = -1;
    bool keepPrefix = false;
};

HttpResponse HttpClient::get(const QString& url) const {
    BodyTarget target{nullptr, bodyLimit_, false};
    return perform(Method::Get, url, nullptr, &target);
}

HttpResponse HttpClient::getPrefix(const QString& url, qsizetype maxBytes) const {
    BodyTarget target{nullptr, qint64(maxBytes), true};
    return perform(Method::Get, url, nullptr, &target);
}

HttpResponse HttpClient::download(const QString& url, QIODevice& sink, qint64 maxBytes) const {
    BodyTarget target{&sink, maxBytes, false};
    return perform(Method::Get, url, nullptr, &target);
}

HttpResponse HttpClient::postTo(const QString& url, const QByteArray& body, QIODevice& sink,
                                qint64 maxBytes) const {
    BodyTarget target{&sink, maxBytes, false};
    return perform(Method::Post, url, &body, &target);
}

HttpResponse HttpClient::postForm(const QString& url, const QByteArray& body) const {
    BodyTarget target{nullptr, bodyLimit_, false};
    return perform(Method::Post, url, &body, &target);
}

HttpResponse HttpClient::postEmpty(const QString& url) const {
    const QByteArray empty;
    BodyTarget target{nullptr, bodyLimit_, false};
    return perform(Method::Post, url, &empty, &target);
}

HttpResponse HttpClient::perform(Method method, const QString& url, const QByteArray* body,
                                 BodyTarget* target) const {
    Exchange exchange;
    exchange.watchdog.limit = waitLimit_;
    if (target != nullptr) {
        exchange.sink = target->sink;
        exchange.bodyLimit = target->limit;
        exchange.keepPrefix = target->keepPrefix;
    }

    const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        exchange.response.transferError = CURLE_FAILED_INIT;
        exchange.response.errorText = QStringLiteral("HTTP client could not be created");
        return exchange.response;
    }
    CURL* handle = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();

    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    // Only the web protocols: an address from a setting or a command line
    // must not make the client read local files or speak other protocols.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(waitLimit_.count()));
    const Milliseconds deadline = totalLimit();
    if (deadline.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(deadline.count()));
    }
    // Used only when both parts are positive. libcurl reports a low-speed stop as
    // CURLE_OPERATION_TIMEDOUT, so it also sets timedOut.
    if (lowSpeedBytes_ > 0 && lowSpeedPeriod_.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes_);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(lowSpeedPeriod_.count()));
    }
    if (exchange.bodyLimit >= 0 && !exchange.keepPrefix) {
        // A length announced beyond the limit is refused before any byte.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(exchange.bodyLimit));
    }
    // Without this, libcurl never calls onProgress and the watchdog never runs.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);

    // HTTP/1.0 asking for keep-alive, as the servers of this system have
    // always been spoken to; the connection still ends with the client.
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, "Connection: keep-alive"));
    // Each append returns the list's new head, so ownership leaves the unique_ptr and comes back.
    // The list must live until curl_easy_perform returns.
    headers.reset(curl_slist_append(headers.release(), "Keep-Alive: 300"));
    if (method == Method::Post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl reads this data in place, so the body must outlive the transfer. The explicit
        // size sends an empty body, or one holding zero bytes, as given.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        headers.reset(curl_slist_append(headers.release(),
                                        "Content-Type: application/x-www-form-urlencoded"));
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    CURLcode result = curl_easy_perform(handle);
    HttpResponse& response = exchange.response;
    long status = 0;
    // Read even on failure, so a transfer cut after its status line still reports that status.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The cut that getPrefix() asked for shows up as the write error caused by onBody's 0; only
    // with prefixFull set is that error taken as success.
    if (exchange.prefixFull && result == CURLE_WRITE_ERROR) {
        result = CURLE_OK;  // the part asked for arrived whole
    }
    response.status = int(status);
    response.transferError = int(result);
    // CURLE_OPERATION_TIMEDOUT covers the connect limit, the deadline and the low-speed limit. A
    // watchdog stop ends as a callback abort instead, so its flag is checked too.
    response.timedOut = exchange.watchdog.fired || result == CURLE_OPERATION_TIMEDOUT;
    response.tooLarge = exchange.overLimit || result == CURLE_FILESIZE_EXCEEDED;
    if (result != CURLE_OK) {
        if (exchange.watchdog.fired) {
            response.errorText =
                QStringLiteral("no data from the server within %1 ms").arg(waitLimit_.count());

        } else if (response.tooLarge) {
            response.errorText = QStringLiteral("a resposta de %1 passa de %2 bytes")
                                     .arg(url)
                                     .arg(exchange.bodyLimit);
        } else if (!exchange.sinkError.isEmpty()) {
            response.errorText = exchange.sinkError;
        } else {
            response.errorText = QString::fromUtf8(
                errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result));
        }
    }
    return response;
}

// Only transfer failure is checked: a completed answer with any status, an error page included, is
// written like any other body.
Result<> saveBody(const HttpResponse& response, const QString& path) {
    if (!response.completed()) {
        return Result<>::failure(response.errorText);
    }
    return writeFileAtomically(path, response.body);
}

// The new file is opened before the request, the body streams into its device, and commit() runs
// only after a complete 200 answer; every earlier return skips it. Disk failures are prefixed with
// the path, and transfer failures with the address, except a too-large one, whose text already
// names it. A 404 reads as the address followed by ": 404 Not Found".
Result<> downloadFile(const HttpClient& client, const QString& url, const QString& path,
                      qint64 maxBytes, bool emptyPost) {
    NewFile file(path);
    const auto onDisk = [&path](const Result<>& result) {
        return Result<>::failure(path + QStringLiteral(": ") + result.error());
    };
    if (Result<> opened = file.open(); !opened) {
        return onDisk(opened);
    }
    const HttpResponse response = emptyPost
                                      ? client.postTo(url, QByteArray(), file.device(), maxBytes)
                                      : client.download(url, file.device(), maxBytes);
    if (!response.completed()) {
        return Result<>::failure(response.tooLarge
                                     ? response.errorText
                                     : url + QStringLiteral(": ") + response.errorText);
    }
    if (response.status != 200) {
        return Result<>::failure(
            QStringLiteral("%1: %2 %3").arg(url).arg(response.status).arg(response.reason));
    }
    if (Result<> committed = file.commit(); !committed) {
        return onDisk(committed);
    }
    return Result<>::success();
}

}  // namespace qlk::platform
