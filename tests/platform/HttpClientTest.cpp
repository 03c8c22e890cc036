/*
 * Tests HttpClient and HttpResponse against a loopback HttpTestServer. The server's routes are
 * registered in SetUp and cover normal answers, error statuses, a redirect, a body cut short, an
 * answer held back, a slow trickle and a form echo. Each test sends requests and then checks
 * completed(), status, reason, body, timedOut, tooLarge and transferError, or the requests the
 * server recorded through seen(). Other tests cover the wait and deadline settings, addresses that
 * give no answer, certificate checking against a TLS server with a throwaway identity, and
 * saveBody and writeFileAtomically writing into a temporary folder.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <thread>

#include "platform/Http.h"
#include "tests/platform/CodeSignatureTestKeys.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/FileSizeLimit.h"

namespace qlk::platform {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

// A loopback port that was free a moment ago and that nothing listens on.
int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The value-initialised address leaves sin_port at 0, which asks bind for any free port on the
    // loopback interface.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reports the port the system chose. Closing the socket then frees that port, so a
    // connection to it is refused until something else takes it.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order, hence ntohs.
    return ntohs(address.sin_port);
}

// Each test gets a server of its own. Routes go on server() in SetUp before start(), because
// start() binds and begins accepting at once.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server.server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello body", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok", 301);
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        // Promises 1000 bytes, sends 100 and hangs up.
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // The announced length of 1000 becomes the Content-Length. The provider writes 100
            // bytes for offset 0 and returns false on the next call, which ends the response
            // early, so the client sees a short body under a full-length header.
            res.set_content_provider(1000, "application/zip",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             const std::string part(100, 'x');
                                             sink.write(part.data(), part.size());
                                             return true;
                                         }
                                         return false;
                                     });
        });
        // The handler blocks its server thread in waitForRelease() until the test, or the server's
        // destructor, calls release(). Until then no status line is sent.
        s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            server.waitForRelease();
            res.set_content("late", "text/plain");
        });
        // Sends a byte every 100 ms: far longer in total than the wait limit
        // used with it, but never a single wait as long.
        s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // The content is chunked, so no length is announced. Each call sleeps 100 ms and then
            // writes one byte, so offset rises by one per call; at offset 15 the provider calls
            // done(). That gives fifteen bytes over about 1.5 s.
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 15) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(100ms);
                                                 sink.write("t", 1);
                                                 return true;
                                             });
        });
        // The reply repeats the posted body after "got ", so a test can see what the client sent.
        s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got " + req.body, "text/plain");
        });
        server.start();
    }

    HttpTestServer server;
};

TEST_F(HttpClientTest, StatusReasonAndBodyOfCompletedAnswers) {
    struct Case {
        const char* path;
        int status;
        const char* reason;
        QByteArray body;
    };
    const Case cases[] = {
        {"/ok", 200, "OK", "hello body"},
        {"/missing", 404, "Not Found", "not here"},
        // Redirections come back as they are; nobody follows them.
        {"/moved", 301, "Moved Permanently", ""},
        {"/broken", 500, "Internal Server Error", "oops"},
    };
    // A new HttpClient is built for each case, so no setting carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse r = HttpClient().get(server.url(QString::fromLatin1(c.path)));
        EXPECT_TRUE(r.completed()) << r.errorText.toStdString();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(r.body, c.body);
        // isStatus() holds only for a completed answer with that status; the /cut test shows it
        // false for a 200 whose body broke off.
        EXPECT_TRUE(r.isStatus(c.status));
    }
    // The redirect target was never asked for.
    int okRequests = 0;
    // seen() returns a copy taken under the server's lock. Only the /ok case itself asked for /ok,
    // so a single request there shows the 301 was not followed.
    for (const auto& seen : server.seen()) {
        okRequests += seen.path == "/ok" ? 1 : 0;
    }
    EXPECT_EQ(okRequests, 1);
}

TEST_F(HttpClientTest, RequestsAreHttp10WithTheClientsUserAgent) {
    HttpClient client;
    client.get(server.url("/ok"));
    client.postForm(server.url("/form"), "Login=a%26b&Senha=");
    client.postEmpty(server.url("/form"));

    // Three calls on one client give three recorded requests in call order. Each request is
    // recorded before its answer is written, so all three are on the list by now.
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& request : seen) {
        EXPECT_EQ(request.version, "HTTP/1.0");
        EXPECT_EQ(request.userAgent, "Mozilla/4.0 (compatible; Synapse)");
        EXPECT_EQ(request.connection, "keep-alive");
    }
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[1].method, "POST");
    // The form body is handed over already encoded and must arrive byte for byte, with the form
    // content type set by postForm.
    EXPECT_EQ(seen[1].body, "Login=a%26b&Senha=");
    EXPECT_EQ(seen[1].contentType, "application/x-www-form-urlencoded");
    // postEmpty still sends a POST, only with an empty body.
    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].body, "");
}

TEST_F(HttpClientTest, BodyCutOffMidwayIsNotACompletedAnswer) {
    const HttpResponse r = HttpClient().get(server.url("/cut"));
    // The status is taken from the header even though the body then failed. completed() and
    // isStatus() both need the transfer to end without error.
    EXPECT_FALSE(r.completed());
    EXPECT_EQ(r.transferError, 18);  // CURLE_PARTIAL_FILE
    EXPECT_EQ(r.status, 200);        // the status line had arrived
    EXPECT_FALSE(r.isStatus(200));
    EXPECT_FALSE(r.timedOut);
}

TEST_F(HttpClientTest, SilentServerEndsTheWaitAtTheLimit) {
    HttpClient client;
    // With a 300 ms wait the client gives up while the handler is still blocked. timedOut is set,
    // and status stays 0 because no status line ever arrived.
    client.setWaitLimit(300ms);
    const HttpResponse r = client.get(server.url("/silent"));
    // Released only after get() has returned, so the blocked handler thread can finish and the
    // server can stop.
    server.release();
    EXPECT_FALSE(r.completed());
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, EveryByteStartsTheWaitAnew) {
    HttpClient client;
    // A byte arrives every 100 ms, well inside 700 ms, so each byte restarts the wait. With the
    // default two waits the deadline would be 1.4 s, shorter than the trickle's 1.5 s.
    client.setWaitLimit(700ms);
    client.setTotalWaits(0);  // the wait alone here: the trickle lasts more than two
    const HttpResponse r = client.get(server.url("/trickle"));
    EXPECT_TRUE(r.completed()) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray(15, 't'));
}

// getPrefix stops once limit bytes have arrived, and a stop at the limit counts as completed. /cut
// with a limit of 500 ends after its 100 bytes and reports the short transfer as not completed.
// tooLarge is never set on this path.
TEST_F(HttpClientTest, APrefixReadKeepsTheStartAndCountsAsCompleted) {
    struct Case {
        const char* path;
        qsizetype limit;
        bool completed;
        QByteArray body;
    };
    const Case cases[] = {
        {"/ok", 5, true, "hello"},
        {"/ok", 100, true, "hello body"},
        {"/cut", 50, true, QByteArray(50, 'x')},  // the part asked for came whole
        {"/cut", 500, false, QByteArray(100, 'x')},
        {"/trickle", 3, true, "ttt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.path).arg(c.limit).toStdString());
        const HttpResponse r =
            HttpClient().getPrefix(server.url(QString::fromLatin1(c.path)), c.limit);
        EXPECT_EQ(r.completed(), c.completed) << r.errorText.toStdString();
        EXPECT_EQ(r.body, c.body);
        EXPECT_FALSE(r.tooLarge);
    }
}

// download writes the body to the open device and leaves r.body empty. A Content-Length above the
// limit is refused before anything is written. A body with no length is written up to the limit
// and then refused. A 404 body is still written and counts as completed.
TEST_F(HttpClientTest, ADownloadGoesToTheDeviceWithinItsLimit) {
    QTemporaryDir dir;
    struct Case {
        const char* path;
        qint64 limit;
        bool completed;
        bool tooLarge;
        QByteArray written;
    };
    const Case cases[] = {
        {"/ok", 100, true, false, "hello body"},
        {"/ok", 10, true, false, "hello body"},  // exactly the limit
        {"/cut", 10, false, true, ""},           // a length beyond the limit, announced
        {"/trickle", 5, false, true, "ttttt"},   // no length: refused once past it
        {"/missing", 100, true, false, "not here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.path).arg(c.limit).toStdString());
        // The same path is reopened with Truncate for every case, so only this case's bytes are
        // read back.
        QFile file(dir.filePath("body"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const HttpResponse r =
            HttpClient().download(server.url(QString::fromLatin1(c.path)), file, c.limit);
        // Closing flushes what was written before the file is reopened for reading.
        file.close();
        EXPECT_EQ(r.completed(), c.completed) << r.errorText.toStdString();
        EXPECT_EQ(r.tooLarge, c.tooLarge);
        EXPECT_TRUE(r.body.isEmpty());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.written);
    }
}

TEST_F(HttpClientTest, ADeviceThatCannotBeWrittenEndsTheDownloadWithItsReason) {
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full opens, but every write to it fails with ENOSPC. Unbuffered makes the failure
    // surface on the client's own write rather than at a later flush, so errorText carries the
    // system's message.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const HttpResponse r = HttpClient().download(server.url("/ok"), full, 100);
    EXPECT_FALSE(r.completed());
    EXPECT_FALSE(r.tooLarge);
    EXPECT_TRUE(r.errorText.contains("No space left on device")) << r.errorText.toStdString();
}

// Both clients ask for the same 1.5 s trickle. The first has a 300 ms total deadline. The second
// has a floor of 1000 bytes a second measured over 1 s, which ten bytes a second never reach. Both
// end as timeouts.
TEST_F(HttpClientTest, TotalAndLowSpeedLimitsEndATricklingAnswer) {
    // The trickle never waits 700 ms for a byte, but lasts 1.5 s.
    HttpClient total;
    total.setWaitLimit(700ms);
    total.setTotalLimit(300ms);
    const HttpResponse cut = total.get(server.url("/trickle"));
    EXPECT_FALSE(cut.completed());
    EXPECT_TRUE(cut.timedOut);

    HttpClient slow;
    slow.setWaitLimit(700ms);
    slow.setLowSpeedLimit(1000, 1s);  // it brings 10 bytes a second
    const HttpResponse dropped = slow.get(server.url("/trickle"));
    EXPECT_FALSE(dropped.completed());
    EXPECT_TRUE(dropped.timedOut);
}

// Every exchange has a deadline counted in waits: three minutes for an
// answer, fifteen for a file; a deadline of its own only shortens it.
TEST_F(HttpClientTest, EveryExchangeHasADeadlineOfItsWaits) {
    HttpClient client;
    // By default a 90 s wait times two waits gives 180000 ms.
    EXPECT_EQ(client.totalLimit(), 180000ms);
    client.setTotalWaits(HttpClient::kFileWaits);
    // 900000 ms is ten waits of 90 s.
    EXPECT_EQ(client.totalLimit(), 900000ms);
    // An own limit below the waits' deadline replaces it. 1 h is above 900000 ms, so the waits'
    // deadline stays.
    client.setTotalLimit(5000ms);
    EXPECT_EQ(client.totalLimit(), 5000ms);
    client.setTotalLimit(1h);
    EXPECT_EQ(client.totalLimit(), 900000ms);
    // With zero waits the own limit applies alone, and an own limit of 0 ms is kept as 0 ms.
    client.setTotalWaits(0);
    EXPECT_EQ(client.totalLimit(), 1h);
    client.setTotalLimit(0ms);
    EXPECT_EQ(client.totalLimit(), 0ms);
    // The default wait is shared by every new client: 250 ms times two waits gives 500 ms. It is
    // put back straight away so later tests see the standard value.
    HttpClient::setDefaultWaitLimit(250ms);
    EXPECT_EQ(HttpClient().totalLimit(), 500ms);
    HttpClient::setDefaultWaitLimit(HttpClient::standardWaitLimit);
}

TEST_F(HttpClientTest, DefaultWaitLimitIsNinetySecondsAndSettable) {
    EXPECT_EQ(HttpClient().waitLimit(), 90000ms);
    HttpClient::setDefaultWaitLimit(250ms);
    EXPECT_EQ(HttpClient().waitLimit(), 250ms);
    HttpClient::setDefaultWaitLimit(HttpClient::standardWaitLimit);
    EXPECT_EQ(HttpClient().waitLimit(), 90000ms);
}

TEST_F(HttpClientTest, NoServerAndForeignSchemesGiveNoAnswer) {
    // A port that was just free: nothing listens there.
    const int freePort = unusedPort();
    QTemporaryDir dir;
    QFile local(dir.filePath("secret"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("local data");
    local.close();

    // The three URLs cover nothing listening on the port, a local file URL and unparsable text.
    // Each must end with an error text, no timeout, and none of the file's content in the body.
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/ok").arg(freePort),
        QUrl::fromLocalFile(local.fileName()).toString(),
        QStringLiteral("not a url at all"),
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        HttpClient client;
        // A short wait keeps each case quick.
        client.setWaitLimit(2s);
        const HttpResponse r = client.get(url);
        EXPECT_FALSE(r.completed());
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.errorText.isEmpty());
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST(HttpsClientTest, CertificatesAreChecked) {
    const auto identity = test::TestIdentity::make("127.0.0.1");
    QTemporaryDir dir;
    const QString certPath = dir.filePath("cert.pem");
    const QString keyPath = dir.filePath("key.pem");
    QFile cert(certPath);
    QFile key(keyPath);
    ASSERT_TRUE(cert.open(QIODevice::WriteOnly) && key.open(QIODevice::WriteOnly));
    cert.write(identity.certificatePem);
    key.write(identity.privateKeyPem);
    cert.close();
    key.close();

    httplib::SSLServer tls(certPath.toLocal8Bit().constData(), keyPath.toLocal8Bit().constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    // bind_to_any_port returns the chosen port, and the thread then serves on it. The request
    // below can be sent at once because the bound socket already queues connections.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });

    // The server's certificate is signed by nobody the system trusts.
    const HttpResponse r = HttpClient().get(QStringLiteral("https://127.0.0.1:%1/ok").arg(port));

    // stop() has no effect before the accept loop runs, so the test waits for is_running() before
    // stopping and joining.
    while (!tls.is_running()) {
        std::this_thread::yield();
    }
    tls.stop();
    thread.join();
    EXPECT_FALSE(r.completed());
    // CURLE_PEER_FAILED_VERIFICATION, or CURLE_SSL_CACERT_BADFILE on a machine
    // without a CA bundle: refused either way, never accepted unchecked.
    EXPECT_TRUE(r.transferError == 60 || r.transferError == 77) << r.transferError;
    EXPECT_TRUE(r.body.isEmpty());
}

// The helpers work in a fresh temporary folder. entries() lists every name, hidden ones included,
// so a leftover temporary file would show up.
class SaveBodyTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        // A missing file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(SaveBodyTest, CompletedBodyReplacesTheFile) {
    write("a.zip", "old and longer content");

    HttpResponse r;
    r.status = 200;
    // The body holds a zero byte. It is given with an explicit length of 9 so it is not cut at the
    // NUL.
    r.body = QByteArray("new\0bytes", 9);
    // The old file is longer than the new body; what must remain is exactly the new bytes, with no
    // tail of the old content.
    ASSERT_TRUE(saveBody(r, path("a.zip")).succeeded());
    EXPECT_EQ(read("a.zip"), r.body);
    EXPECT_EQ(entries(), QStringList{"a.zip"});
}

TEST_F(SaveBodyTest, BrokenTransferLeavesTheOldFileAndNoTemporary) {
    write("a.zip", "old");

    HttpResponse r;
    r.transferError = 18;
    r.errorText = QStringLiteral("transfer closed");
    r.status = 200;
    r.body = "partial";
    // With a transfer error set, saveBody returns the response's errorText and writes nothing.
    const Result<> saved = saveBody(r, path("a.zip"));
    EXPECT_FALSE(saved.succeeded());
    EXPECT_EQ(saved.error(), QStringLiteral("transfer closed"));
    EXPECT_EQ(read("a.zip"), "old");
    EXPECT_EQ(entries(), QStringList{"a.zip"});
}

TEST_F(SaveBodyTest, AFullDiskGivesTheSystemsReasonAndKeepsTheOldFile) {
    write("a.zip", "old");
    Result<> written;
    {
        // Files of this process may grow to 1 MiB: a full disk, seen from here.
        const test::FileSizeLimit fullDisk(1 << 20);
        ASSERT_TRUE(fullDisk.ok());
        // 2 << 20 is 2 MiB against a 1 MiB limit. The write fails with the system's message, the
        // old file stays, and no temporary file is left.
        written = writeFileAtomically(path("a.zip"), QByteArray(2 << 20, 'z'));
    }
    EXPECT_FALSE(written.succeeded());
    EXPECT_EQ(written.error(), "File too large");
    EXPECT_EQ(read("a.zip"), "old");
    EXPECT_EQ(entries(), QStringList{"a.zip"});
}

TEST_F(SaveBodyTest, UnwritableFolderIsReported) {
    HttpResponse r;
    r.body = "x";
    // The folder does not exist. The error text must not be empty, and the temporary folder must
    // stay empty.
    const Result<> saved = saveBody(r, path("no/such/folder/a.zip"));
    EXPECT_FALSE(saved.succeeded());
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

}  // namespace
}  // namespace qlk::platform
