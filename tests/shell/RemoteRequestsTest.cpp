/*
 * Tests the shell's requests to the remote shipping system: form encoding, addresses read from
 * ini/QLK.ini, the login check, the invoice number taken from a DANFE key, the existence check,
 * the queue fetch into a job file and the automatic fetch. RemoteSystem runs a local HTTP server
 * that answers each script path with a canned Reply and logs every request. RemoteRequestsTest
 * points UrlRemoto at that server and sets the clock, so each test sets replies, calls a request
 * function and compares the logged bodies and the returned RemoteAnswer. RawHttpServer covers
 * status lines the HTTP library would not write, and the wait-limit tests change a process-wide
 * default and set it back after their calls.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/TextHelpers.h"
#include "platform/Http.h"
#include "shell/FormBody.h"
#include "shell/RemoteRequests.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/shell/RawHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempInstall.h"

namespace qlk::shell {
namespace {

using namespace std::chrono_literals;

// A stand-in for the remote shipping system: answers each script with a
// canned reply and records every request it receives, in the handler itself
// so that a request is on record before its answer leaves.
class RemoteSystem {
public:
    // Delay before each byte of a Trickle reply; the 150-byte bodies used below take 150 × 20 ms =
    // 3 s each to arrive.
    static constexpr std::chrono::milliseconds kTrickleGap{20};

    // Kind picks how the body goes out: Whole in one piece, CutMidBody as a short body under a
    // longer declared length, Silent only after the test server's waitForRelease returns, Trickle
    // byte by byte.
    struct Reply {
        // Trickle: the whole answer, one byte every kTrickleGap.
        enum class Kind { Whole, CutMidBody, Silent, Trickle };
        int status = 200;
        std::string body;
        Kind kind = Kind::Whole;
    };
    // One received request as logged, with the header values the tests check: the HTTP version,
    // User-Agent and Content-Type.
    struct Request {
        std::string path;
        std::string version;
        std::string userAgent;
        std::string contentType;
        std::string body;
    };

    // Routes a POST to any path to answer, and only then starts the server, so no request can
    // arrive before the handler is set.
    RemoteSystem() {
        server_.server().Post(R"(/.*)",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  answer(request, response);
                              });
        server_.start();
    }

    // Sets or replaces the reply for an exact request path; a later call for the same path wins,
    // which tests use to change the answer between calls.
    void reply(const std::string& path, Reply reply) {
        const std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    // Returns a copy taken under the lock, so a test can read the log while server threads keep
    // appending to it.
    std::vector<Request> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string lastBody() const {
        const auto all = requests();
        return all.empty() ? std::string("<none>") : all.back().body;
    }
    QString url(const QString& path) const { return server_.url(path); }

private:
    // Logs the request and picks its reply in one locked step, so the request is on record even if
    // its reply is never sent; a path with no reply gets a 404 with an empty body.
    void answer(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back({request.path, request.version,
                                 request.get_header_value("User-Agent"),
                                 request.get_header_value("Content-Type"), request.body});
            const auto found = replies_.find(request.path);
            reply = found != replies_.end() ? found->second : Reply{404, {}};
        }
        // The lock is already released here, so a Silent reply waiting on the server does not
        // block the test thread's calls to reply or requests.
        if (reply.kind == Reply::Kind::Silent) {
            server_.waitForRelease();
        }
        response.status = reply.status;
        if (reply.kind == Reply::Kind::CutMidBody) {
            // Promises more than it sends, then hangs up.
            const std::string part = reply.body;
            // Declares 1000 bytes more than the body holds; the provider writes the body at offset
            // 0 and returns false on the next call, which ends the response short. Example:
            // "<qlk><reg" is 9 bytes under a declared length of 1009.
            response.set_content_provider(part.size() + 1000, "text/xml",
                                          [part](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  sink.write(part.data(), part.size());
                                                  return true;
                                              }
                                              return false;
                                          });
            return;
        }
        if (reply.kind == Reply::Kind::Trickle) {
            const std::string whole = reply.body;
            // The provider is called at each new offset until the declared length is written; each
            // call sleeps kTrickleGap and writes one byte, and a failed write, as when the client
            // has hung up, ends the response.
            response.set_content_provider(whole.size(), "text/plain",
                                          [whole](size_t offset, size_t, httplib::DataSink& sink) {
                                              std::this_thread::sleep_for(kTrickleGap);
                                              return sink.write(whole.data() + offset, 1);
                                          });
            return;
        }
        // Whole: status and body go out in one response, typed text/plain whatever the body holds.
        response.set_content(reply.body, "text/plain");
    }

    test::HttpTestServer server_;
    // Guards replies_ and requests_, which the test thread and the server's handler threads both
    // reach.
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Request> requests_;
};

using Reply = RemoteSystem::Reply;

// The bytes of a literal, zero bytes included.
template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
    // N counts the terminating zero, so N - 1 keeps every byte of the literal, embedded zeros
    // included: a literal of a, a zero byte and b has N = 4 and gives 3 bytes.
    return std::string(literal, N - 1);
}
QByteArray qbytes(const std::string& bytes) {
    // The length is passed explicitly so that zero bytes inside are kept, as bytesOf keeps them.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Script paths as the request functions build them from the UrlRemoto base "/tolm/remoto/";
// kAutomaticNewModels is used only for outputs 1 and 2 with new models asked for.
const std::string kLogin = "/tolm/remoto/LoginRemoto.php";
const std::string kQueue = "/tolm/remoto/ImpressaoRemota.php";
const std::string kAutomatic = "/tolm/remoto/NovaImpressaoRemota.php";
const std::string kAutomaticNewModels = "/tolm/remoto/NovaImpressaoRemotaNovosModelos.php";

// An installation whose remote system is the local stand-in.
class RemoteRequestsTest : public ::testing::Test {
protected:
    // UrlRemoto points at the local server's base path, so every script address lands on
    // RemoteSystem; the clock set here gives the automatic fetch a known date for DataInicio and
    // DataFim.
    void SetUp() override {
        install.writeFile("ini/QLK.ini",
                          "[URLs]\nUrlRemoto=" + remote.url("/tolm/remoto/").toUtf8() + "\n");
        install.fixClock(QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    }

    // The spaces around user and the @ in password show trimming and percent-encoding in the
    // bodies: Usr=cliente and Pwd=s3nh%40.
    static RemoteSearch search() {
        RemoteSearch s;
        s.user = " cliente ";
        s.password = "s3nh@";
        s.searchField = 1;
        s.searchFieldText = "Etiqueta ECT";
        return s;
    }
    // A field text of exactly "DANFE" turns on DANFE mode, in which bodies send Filtro=3 and the
    // invoice number instead of field 5 and the raw key.
    static RemoteSearch danfeSearch() {
        RemoteSearch s = search();
        s.searchField = 5;
        s.searchFieldText = "DANFE";
        return s;
    }

    RemoteSystem remote;
    test::TempInstall install;
};

// --- encoding -------------------------------------------------------------------

TEST(FormEncodingTest, ValuesAreEncodedAsWebFormsDo) {
    // Letters, digits and *-._ pass through, a space becomes +, every other byte, tilde included,
    // becomes %XX in capitals, and non-ASCII text is encoded as its UTF-8 bytes, so ação gives
    // a%C3%A7%C3%A3o.
    const std::pair<const char*, const char*> cases[] = {
        {"AB 12&3", "AB+12%263"}, {"a=b+c", "a%3Db%2Bc"},       {"ação", "a%C3%A7%C3%A3o"},
        {"*-._", "*-._"},         {"~!'()", "%7E%21%27%28%29"}, {"1,2", "1%2C2"},
        {"/?#%", "%2F%3F%23%25"}, {"\t\r\n", "%09%0D%0A"},      {"", ""},
        {"Zz09", "Zz09"},
    };
    for (const auto& [value, encoded] : cases) {
        EXPECT_EQ(formEncoded(QString::fromUtf8(value)), QByteArray(encoded)) << value;
    }
}

TEST(FormEncodingTest, TrimmingCutsOnlyCodesBelow33) {
    // Leading and trailing characters with codes below 33 are removed, tabs and control bytes
    // included; inner spaces stay, and an all-blank string becomes empty.
    EXPECT_EQ(engine::trimControls(" \t\x01 a b \r\n"), "a b");
    EXPECT_EQ(engine::trimControls("   "), "");
    // A no-break space is no blank here.
    EXPECT_EQ(engine::trimControls(QString::fromUtf8("\u00A0x\u00A0")),
              QString::fromUtf8("\u00A0x\u00A0"));
}

// --- addresses ------------------------------------------------------------------

TEST_F(RemoteRequestsTest, AddressesComeFromTheSettingsAtEveryRequest) {
    // Each script address is the UrlRemoto base followed by the script name.
    EXPECT_EQ(loginUrl(), remote.url(QString::fromStdString(kLogin)));
    EXPECT_EQ(remotePrintUrl(), remote.url(QString::fromStdString(kQueue)));
    // A LoginRemoto key overrides base plus script name for the login only; the single logged
    // request shows that the new address was taken without restarting anything.
    install.writeFile("ini/QLK.ini",
                      "[URLs]\nUrlRemoto=" + remote.url("/tolm/remoto/").toUtf8() +
                          "\nLoginRemoto=" + remote.url("/outro/entrar.php").toUtf8() + "\n");
    remote.reply("/outro/entrar.php", {200, "{\"Status\":true}"});
    EXPECT_TRUE(ValidaLoginRemoto("a", "b"));
    ASSERT_EQ(remote.requests().size(), 1u);
    EXPECT_EQ(remote.requests()[0].path, "/outro/entrar.php");
}

TEST_F(RemoteRequestsTest, AnEmptyOrUnusableAddressIsNoAnswer) {
    // Each value is written as the only key, so no UrlRemoto is present; an empty value, text that
    // is no URL and a file: URL each give NoAnswer.
    for (const QByteArray& value :
         {QByteArray(""), QByteArray("não é endereço"), QByteArray("file:///etc/passwd")}) {
        install.writeFile("ini/QLK.ini", "[URLs]\nImpressaoRemota=" + value + "\n");
        const RemoteAnswer answer = checkExistence(search(), "X");
        EXPECT_EQ(answer.outcome, Outcome::NoAnswer) << value.toStdString();
    }
}

TEST(AutomaticAddressTest, NewModelsScriptOnlyForEctSheetsWithTheFlag) {
    struct Case {
        int saida;
        bool newModels;
        const char* script;
    };
    // Only outputs 1 and 2 with the flag set take the new-models script; outputs 0, 4, 5 and 6
    // take the plain script even with the flag set.
    const Case cases[] = {
        {1, true, "NovaImpressaoRemotaNovosModelos.php"},
        {2, true, "NovaImpressaoRemotaNovosModelos.php"},
        {1, false, "NovaImpressaoRemota.php"},
        {2, false, "NovaImpressaoRemota.php"},
        {0, true, "NovaImpressaoRemota.php"},
        {4, true, "NovaImpressaoRemota.php"},
        {5, true, "NovaImpressaoRemota.php"},
        {6, true, "NovaImpressaoRemota.php"},
    };
    // Only addresses are built here, so no server is needed.
    test::TempInstall install;
    for (const Case& c : cases) {
        EXPECT_EQ(automaticFetchUrl(c.saida, c.newModels),
                  "http://www.qlk.example/tolm/remoto/" + QLatin1String(c.script))
            << c.saida << " " << c.newModels;
    }
}

// --- login check ----------------------------------------------------------------

TEST_F(RemoteRequestsTest, LoginSendsTrimmedFieldsAsAFormPost) {
    remote.reply(kLogin, {200, "{\"Status\":true}"});
    // Both fields are trimmed before encoding: the tab and spaces around the user go, the inner
    // spaces of the name become +, and & in the password becomes %26.
    EXPECT_TRUE(ValidaLoginRemoto("  joão da silva\t", " AB 12&3 "));
    EXPECT_TRUE(ValidaLoginRemoto("joao", ""));
    const auto requests = remote.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, kLogin);
    EXPECT_EQ(requests[0].body, "Login=jo%C3%A3o+da+silva&Senha=AB+12%263");
    EXPECT_EQ(requests[1].body, "Login=joao&Senha=");  // an empty password keeps its field
    // The request goes out as HTTP/1.0 with a constant User-Agent and a form Content-Type, all
    // pinned down exactly.
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].userAgent, "Mozilla/4.0 (compatible; Synapse)");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
}

TEST(LoginAnswerTest, OnlyAFirstLineObjectWithStatusTrueIsAccepted) {
    // Only the text up to the first CR or LF is parsed, and it must be a JSON object whose Status
    // member is the boolean true. A number 1, the string "true", a lower-case key, null, an array,
    // or a first line left empty by a leading line break are refused; later lines never change the
    // verdict.
    const std::pair<const char*, bool> cases[] = {
        {"{\"Status\":true}", true},
        {"{\"Status\": true, \"Nome\": \"João\"}", true},
        {"{\"Status\":true}\r\nqualquer coisa", true},
        {"{\"Status\":true}\n{\"Status\":false}", true},
        {"{\"Status\":true}\rlixo", true},
        {"{\n\"Status\":true\n}", false},  // the object stands over several lines
        {"{\"Status\":false}", false},
        {"{\"Status\":null}", false},
        {"{\"status\":true}", false},
        {"{\"Status\":1}", false},
        {"{\"Status\":\"true\"}", false},
        {"{}", false},
        {"[true]", false},
        {"true", false},
        {"", false},
        {"\r\n{\"Status\":true}", false},
        {"OK", false},
    };
    for (const auto& [body, accepted] : cases) {
        EXPECT_EQ(loginAccepted(QByteArray(body)), accepted) << body;
    }
}

TEST_F(RemoteRequestsTest, LoginFailsOnAnyStatusButTwoHundred) {
    // Only 200 gives true, even though 404 and 500 carry a body that would be accepted; the path
    // check after the loop shows that each call made one request, to the login script alone.
    for (const int status : {200, 301, 302, 404, 500}) {
        Reply reply{status, "{\"Status\":true}"};
        if (status == 301 || status == 302) {
            reply.body.clear();
        }
        remote.reply(kLogin, reply);
        remote.reply("/tolm/remoto/elsewhere", {200, "{\"Status\":true}"});
        EXPECT_EQ(ValidaLoginRemoto("a", "b"), status == 200) << status;
    }
    remote.reply(kLogin, {200, "{\"Status\":false}"});
    EXPECT_FALSE(ValidaLoginRemoto("a", "b"));
    for (const auto& request : remote.requests()) {
        EXPECT_EQ(request.path, kLogin);  // no redirection was followed
    }
}

// --- DANFE ----------------------------------------------------------------------

TEST(DanfeTest, InvoiceNumberFromAnAccessKey) {
    // The number is the nine characters after the first 25, once spaces are removed, with leading
    // zeros dropped: 000012345 gives 12345. A key cut inside those nine gives what is there
    // (000012 gives 12); 25 characters or fewer, or a non-digit among the nine, gives 0.
    const std::pair<const char*, const char*> cases[] = {
        {"35240312345678000190550010000123451234567890", "12345"},
        {"3524 0312 3456 7800 0190 5500 1000 0123 4512 3456 7890", "12345"},
        {"35240312345678000190550019876543211234567890", "987654321"},
        {"3524031234567800019055001000012", "12"},  // shorter: what there is
        {"3524031234567800019055001", "0"},         // 25 characters: nothing
        {"", "0"},
        {"35240312345678000190550010000A23451234567890", "0"},  // a letter in the number
        {"352403123456780001905500100001234-1234567890", "0"},
        {"3524031234567800019055001+00012345", "0"},
    };
    for (const auto& [key, number] : cases) {
        EXPECT_EQ(ExtraiNFdaDANFE(QString::fromLatin1(key)), QString::fromLatin1(number)) << key;
    }
}

TEST(DanfeTest, PositionsCountCharactersNotBytes) {
    // One multibyte character in place of the first digit keeps the number at the same positions;
    // in the second key the space after the character is removed, so that character alone takes
    // the first position.
    const std::pair<const char*, const char*> cases[] = {
        // two bytes in UTF-8, one character
        {"\xc3\x8d"
         "5240312345678000190550010000123451234567890",
         "12345"},
        // outside the basic plane: two UTF-16 units, four bytes, one character
        {"\xf0\x9f\x93\xa6 5240312345678000190550010000123451234567890", "12345"},
        // an accented letter inside the number is no digit
        {"352403123456780001905500100001\xc3\xa9"
         "2345",
         "0"},
    };
    for (const auto& [key, number] : cases) {
        EXPECT_EQ(ExtraiNFdaDANFE(QString::fromUtf8(key)), QString::fromLatin1(number)) << key;
    }
}

// --- existence check ------------------------------------------------------------

TEST_F(RemoteRequestsTest, ExistenceCheckBodies) {
    // An empty 200 reply is enough, since only the logged bodies are compared.
    remote.reply(kQueue, {200, ""});
    RemoteSearch s = search();
    checkExistence(s, "AB 12&3");
    // The constant fields sit between Pwd and Filtro; Filtro carries searchField and Lista the
    // encoded value.
    EXPECT_EQ(remote.lastBody(),
              "Usr=cliente&Pwd=s3nh%40&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=1"
              "&Lista=AB+12%263");

    // A password of one space trims to empty and still sends Pwd=; the two flags are appended
    // after Lista as =1.
    s.password = " ";
    s.searchField = 6;
    s.searchFieldText = "Observação 2";
    s.releaseRecord = true;
    s.createPosting = true;
    checkExistence(s, "ação");
    EXPECT_EQ(remote.lastBody(),
              "Usr=cliente&Pwd=&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=6"
              "&Lista=a%C3%A7%C3%A3o&LiberarRegistro=1&CriarPostagem=1");

    s.releaseRecord = false;
    // DANFE mode sends Filtro=3 and reduces the spaced key to its invoice number, 12345.
    checkExistence(danfeSearch(), "3524 0312 3456 7800 0190 5500 1000 0123 4512 3456 7890");
    EXPECT_EQ(remote.lastBody(),
              "Usr=cliente&Pwd=s3nh%40&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=3"
              "&Lista=12345");
}

TEST_F(RemoteRequestsTest, DanfeModeNeedsTheExactFieldText) {
    RemoteSearch s = danfeSearch();
    // The comparison is case-sensitive: "Danfe" leaves the search at field 5, and the value is
    // sent as it is.
    s.searchFieldText = "Danfe";
    EXPECT_FALSE(s.danfeMode());
    EXPECT_EQ(existenceCheckBody(s, "1 2"),
              "Usr=cliente&Pwd=s3nh%40&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=5"
              "&Lista=1+2");
}

TEST_F(RemoteRequestsTest, ExistenceCheckOutcomes) {
    struct Case {
        Reply reply;
        Outcome outcome;
        const char* reason;
    };
    // Only 200 is Success; redirects are not followed and report their own status, and reason
    // holds the phrase from the server's status line.
    const Case cases[] = {
        {{200, ""}, Outcome::Success, "OK"},
        {{404, ""}, Outcome::OtherStatus, "Not Found"},
        {{500, ""}, Outcome::OtherStatus, "Internal Server Error"},
        {{301, ""}, Outcome::OtherStatus, "Moved Permanently"},
        {{302, ""}, Outcome::OtherStatus, "Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.status);
        remote.reply(kQueue, c.reply);
        const RemoteAnswer answer = checkExistence(search(), "X1");
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.status, c.reply.status);
        EXPECT_EQ(answer.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(answer.succeeded(), c.outcome == Outcome::Success);
    }
}

// The remote system words its own reason phrases; the page shows them as
// they arrive.
TEST(ReasonPhraseTest, TheServersOwnMessageIsTaken) {
    struct Case {
        const char* statusLine;
        Outcome outcome;
        const char* reason;
    };
    // The raw status line lets the server word its phrase freely: non-ASCII text comes back read
    // as UTF-8, a line with no phrase gives an empty reason, and 201 shows that a 2xx other than
    // 200 is OtherStatus.
    const Case cases[] = {
        {"HTTP/1.1 200 Registro OK - aguardando impressão", Outcome::Success,
         "Registro OK - aguardando impressão"},
        {"HTTP/1.0 404 Registro não encontrado", Outcome::OtherStatus, "Registro não encontrado"},
        {"HTTP/1.1 200", Outcome::Success, ""},
        {"HTTP/1.1 201 Created", Outcome::OtherStatus, "Created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusLine);
        // The server answers every request with this text: the status line and an empty body
        // declared by Content-Length: 0.
        test::RawHttpServer raw(std::string(c.statusLine) + "\r\nContent-Length: 0\r\n\r\n");
        test::TempInstall install;
        // Only ImpressaoRemota is set here, and the existence check goes to that address.
        install.writeFile("ini/QLK.ini",
                          "[URLs]\nImpressaoRemota=" + raw.url("/x.php").toUtf8() + "\n");
        // A search with only the user set shows the defaults: an empty Pwd and Filtro=0.
        RemoteSearch s;
        s.user = "u";
        const RemoteAnswer answer = checkExistence(s, "AB 12&3");
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.reason, QString::fromUtf8(c.reason));
        ASSERT_EQ(raw.requests().size(), 1u);
        // The raw bytes show the request line as HTTP/1.0 and the body right after the blank line
        // that ends the headers.
        EXPECT_TRUE(raw.requests()[0].starts_with("POST /x.php HTTP/1.0\r\n"));
        EXPECT_TRUE(raw.requests()[0].ends_with(
            "\r\n\r\nUsr=u&Pwd=&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=0"
            "&Lista=AB+12%263"));
    }
}

// --- queue fetch ----------------------------------------------------------------

TEST_F(RemoteRequestsTest, QueueFetchBodies) {
    remote.reply(kQueue, {200, "<xml/>"});
    const QString target = install.path("TempImp.qlk");
    RemoteSearch s = search();
    s.searchField = 0;
    s.searchFieldText = "Observação";
    s.createPosting = true;
    // Lista joins the values with commas, sent as %2C, each value encoded on its own; beside the
    // existence check there is Impresso=1 and no VerificaExistencia, and Filtro comes after Lista.
    fetchQueue(s, {"A1", "B 2", "ç"}, target);
    EXPECT_EQ(remote.lastBody(),
              "Usr=cliente&Pwd=s3nh%40&Ordem=1&Saida=0&Impresso=1&NosDois=1"
              "&Lista=A1%2CB+2%2C%C3%A7&Filtro=0&CriarPostagem=1");

    // Each DANFE key becomes its invoice number before joining: the spaced key gives 12345, and
    // the second key, whose nine characters are 000000678, gives 678.
    fetchQueue(danfeSearch(),
               {"3524 0312 3456 7800 0190 5500 1000 0123 4512 3456 7890",
                "35240312345678000190550010000006781234567890"},
               target);
    EXPECT_EQ(remote.lastBody(),
              "Usr=cliente&Pwd=s3nh%40&Ordem=1&Saida=0&Impresso=1&NosDois=1"
              "&Lista=12345%2C678&Filtro=3");
}

TEST_F(RemoteRequestsTest, QueueFetchSavesTheJobFileByteForByte) {
    // A carriage return, a zero byte and bytes that are not valid UTF-8 must all reach the file
    // unchanged.
    const std::string job = bytesOf("<?xml version=\"1.0\"?>\r\n<qlk>\xE7\x00\xFF</qlk>\n");
    remote.reply(kQueue, {200, job});
    const QString target = install.path("TempImp.qlk");
    // An older job file is in place first, and the answer replaces it whole.
    install.writeFile("TempImp.qlk", "older job");
    const RemoteAnswer answer = fetchQueue(search(), {"A1"}, target);
    EXPECT_EQ(answer.outcome, Outcome::Success);
    EXPECT_EQ(install.readFile("TempImp.qlk"), qbytes(job));
}

TEST_F(RemoteRequestsTest, QueueFetchThatFailsSavesNothing) {
    struct Case {
        Reply reply;
        Outcome outcome;
    };
    // A 500 with a body, a redirect and a body cut short each keep the older job file, the first
    // two as OtherStatus and the last as NoAnswer.
    const Case cases[] = {
        {{500, "<qlk/>"}, Outcome::OtherStatus},
        {{302, ""}, Outcome::OtherStatus},
        {{200, "<qlk><registro>", Reply::Kind::CutMidBody}, Outcome::NoAnswer},
    };
    install.writeFile("TempImp.qlk", "older job");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.status);
        remote.reply(kQueue, c.reply);
        const RemoteAnswer answer = fetchQueue(search(), {"A1"}, install.path("TempImp.qlk"));
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(install.readFile("TempImp.qlk"), "older job");
    }
    // After all three failures the folder holds only the job file, so no partial or temporary file
    // was left beside it.
    EXPECT_EQ(QDir(install.folder()).entryList(QDir::Files), QStringList{"TempImp.qlk"});
}

// Each answer has a bound fit for what it carries: a one-line answer a
// megabyte, a job file or PDF 32 megabytes. Past it the answer is refused as
// it arrives, the failure names the address, and nothing is saved.
TEST_F(RemoteRequestsTest, AnswersPastTheirBoundAreRefusedAndSaveNothing) {
    // Each body is just past its bound: 15 characters plus 1024 × 1024 spaces is 1,048,591 bytes
    // for a one-line answer, and 32 × 1024 × 1024 bytes plus 11 tag bytes for a file.
    const std::string line = "{\"Status\":true}" + std::string(1024 * 1024, ' ');
    const std::string file = "<qlk>" + std::string(32 * 1024 * 1024, 'x') + "</qlk>";
    remote.reply(kLogin, {200, line});
    // The existence check answers with one line, so the oversized body the login refuses is
    // refused there as well.
    remote.reply(kQueue, {200, line});
    EXPECT_FALSE(ValidaLoginRemoto("a", "b"));
    const RemoteAnswer existence = checkExistence(search(), "X");
    EXPECT_EQ(existence.outcome, Outcome::NoAnswer);
    EXPECT_TRUE(existence.failure.contains(remote.url(QString::fromStdString(kQueue))))
        << existence.failure.toStdString();

    remote.reply(kQueue, {200, file});
    install.writeFile("TempImp.qlk", "older job");
    const RemoteAnswer queue = fetchQueue(search(), {"A1"}, install.path("TempImp.qlk"));
    EXPECT_EQ(queue.outcome, Outcome::NoAnswer);
    EXPECT_TRUE(queue.failure.contains(remote.url(QString::fromStdString(kQueue))))
        << queue.failure.toStdString();
    EXPECT_EQ(install.readFile("TempImp.qlk"), "older job");
    // Hidden files are listed too, so no hidden temporary file of the refused download remains.
    EXPECT_EQ(QDir(install.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"TempImp.qlk"});

    remote.reply(kAutomatic, {200, file});
    // A default AutomaticFetch with output 0 goes to the plain automatic script.
    const RemoteAnswer automatic = fetchAutomatic(AutomaticFetch{}, 0);
    EXPECT_EQ(automatic.outcome, Outcome::NoAnswer);
    EXPECT_TRUE(automatic.body.isEmpty());
    EXPECT_TRUE(automatic.failure.contains(remote.url(QString::fromStdString(kAutomatic))))
        << automatic.failure.toStdString();

    // Within the bound, the same answers are taken whole.
    remote.reply(kLogin, {200, "{\"Status\":true}" + std::string(1000 * 1000, ' ')});
    // This login body is 1,000,015 bytes and is accepted, so the bound lies between that and the
    // 1,048,591 bytes refused above.
    EXPECT_TRUE(ValidaLoginRemoto("a", "b"));
    // 30 × 1024 × 1024 bytes stay under the file bound and replace the older job file whole; the
    // size check shows nothing was cut.
    remote.reply(kQueue, {200, file.substr(0, 30 * 1024 * 1024)});
    EXPECT_EQ(fetchQueue(search(), {"A1"}, install.path("TempImp.qlk")).outcome, Outcome::Success);
    EXPECT_EQ(install.readFile("TempImp.qlk").size(), 30 * 1024 * 1024);
}

TEST_F(RemoteRequestsTest, QueueFetchThatCannotBeSavedIsNoAnswer) {
    remote.reply(kQueue, {200, "<qlk/>"});
    // The target's folder does not exist: the fetch gives NoAnswer with a failure text and does
    // not create the folder.
    const RemoteAnswer answer = fetchQueue(search(), {"A1"}, install.path("sem-pasta/TempImp.qlk"));
    EXPECT_EQ(answer.outcome, Outcome::NoAnswer);
    EXPECT_FALSE(answer.failure.isEmpty());
    EXPECT_FALSE(install.exists("sem-pasta"));
}

// --- automatic fetch ------------------------------------------------------------

TEST_F(RemoteRequestsTest, AutomaticFetchBodies) {
    AutomaticFetch fetch;
    // The tab and space around the user are trimmed, the inner space of the password becomes +,
    // and order goes out as Ordem.
    fetch.user = "\tauto ";
    fetch.password = "p w";
    fetch.order = 8;
    const QDate march1(2024, 3, 1);
    // DataFim is the given date and DataInicio five days earlier, both as yyyyMMdd; Impresso=1 and
    // StImpresso=0 are constant, and NovosModelos carries the flag as 0 or 1.
    EXPECT_EQ(automaticFetchBody(fetch, 6, march1),
              "Usr=auto&Pwd=p+w&Ordem=8&Saida=6&DataInicio=20240225&DataFim=20240301"
              "&Impresso=1&StImpresso=0&NovosModelos=0");
    fetch.newModels = true;
    fetch.printDate = true;
    fetch.password.clear();
    // With printDate set, ImpData=1 is appended last; the five days back cross into the previous
    // year, and a negative output is sent as it is.
    EXPECT_EQ(automaticFetchBody(fetch, -1, QDate(2024, 1, 3)),
              "Usr=auto&Pwd=&Ordem=8&Saida=-1&DataInicio=20231229&DataFim=20240103"
              "&Impresso=1&StImpresso=0&NovosModelos=1&ImpData=1");
}

TEST_F(RemoteRequestsTest, AutomaticFetchTakesTheCountAndTheFile) {
    const std::string pdf = bytesOf("%PDF-1.4\n\x00\xFF binary");
    // Output 2 with newModels set goes to the new-models script; the body holds a zero byte and a
    // 0xFF byte, which answer.body must keep.
    remote.reply(kAutomaticNewModels, {200, pdf});
    AutomaticFetch fetch;
    fetch.user = "auto";
    fetch.newModels = true;
    const RemoteAnswer answer = fetchAutomatic(fetch, 2);
    EXPECT_EQ(answer.outcome, Outcome::Success);
    EXPECT_EQ(answer.body, qbytes(pdf));
    ASSERT_EQ(remote.requests().size(), 1u);
    EXPECT_EQ(remote.requests()[0].path, kAutomaticNewModels);
    // Both dates come from the clock set in SetUp.
    EXPECT_EQ(remote.requests()[0].body,
              "Usr=auto&Pwd=&Ordem=0&Saida=2&DataInicio=20240225&DataFim=20240301"
              "&Impresso=1&StImpresso=0&NovosModelos=1");

    // Output 5 takes the plain script even with newModels set, and its 404 is OtherStatus.
    remote.reply(kAutomatic, {404, ""});
    EXPECT_EQ(fetchAutomatic(fetch, 5).outcome, Outcome::OtherStatus);
    EXPECT_EQ(remote.requests().back().path, kAutomatic);
}

TEST(AutomaticCountTest, TheReasonPhraseIsTheNumberOfRecords) {
    const std::string pdf = bytesOf("%PDF-1.4\n\x00\xFF");
    // A status line whose phrase is a number, which ends up in reason, followed by a binary body
    // of the declared length.
    test::RawHttpServer raw("HTTP/1.1 200 7\r\nContent-Length: " + std::to_string(pdf.size()) +
                            "\r\n\r\n" + pdf);
    test::TempInstall install;
    install.writeFile("ini/QLK.ini",
                      "[URLs]\nUrlRemoto=" + raw.url("/tolm/remoto/").toUtf8() + "\n");
    // A default AutomaticFetch with output 1 goes to the raw server, whose base is set as
    // UrlRemoto.
    const RemoteAnswer answer = fetchAutomatic(AutomaticFetch{}, 1);
    EXPECT_EQ(answer.outcome, Outcome::Success);
    EXPECT_EQ(answer.reason, "7");
    EXPECT_EQ(answer.body, qbytes(pdf));
}

TEST_F(RemoteRequestsTest, AConnectionClosedMidBodyIsNoAnswer) {
    // Both bodies stop 1000 bytes short of their declared length; the login part alone would be
    // accepted, so a false result shows that a short body counts as no answer.
    remote.reply(kAutomatic, {200, "<qlk><reg", Reply::Kind::CutMidBody});
    remote.reply(kLogin, {200, "{\"Status\":true}", Reply::Kind::CutMidBody});
    EXPECT_EQ(fetchAutomatic(AutomaticFetch{}, 0).outcome, Outcome::NoAnswer);
    EXPECT_FALSE(ValidaLoginRemoto("a", "b"));
}

TEST_F(RemoteRequestsTest, ASilentServerEndsAsNoAnswerAfterTheWaitLimit) {
    // The default wait limit is process-wide; a short one keeps the test quick, and it is set back
    // right after the calls so later tests run with the standard limit.
    platform::HttpClient::setDefaultWaitLimit(300ms);
    // Silent replies wait in waitForRelease before anything is sent, so both calls can end only
    // through the wait limit.
    remote.reply(kQueue, {200, "", Reply::Kind::Silent});
    remote.reply(kLogin, {200, "{\"Status\":true}", Reply::Kind::Silent});
    const RemoteAnswer answer = checkExistence(search(), "X1");
    const bool login = ValidaLoginRemoto("a", "b");
    platform::HttpClient::setDefaultWaitLimit(platform::HttpClient::standardWaitLimit);
    EXPECT_EQ(answer.outcome, Outcome::NoAnswer);
    // A NoAnswer carries no reason phrase, since no status line arrived.
    EXPECT_TRUE(answer.reason.isEmpty());
    EXPECT_FALSE(login);
}

// A server that sends its whole answer a byte at a time, each within the
// wait for data, is ended by the request's deadline: two waits for an answer
// of a line, ten for a job file or a PDF. Each answer would take three
// seconds; the wait is a tenth of a second here.
TEST_F(RemoteRequestsTest, ATricklingServerEndsAsNoAnswerAtTheRequestsDeadline) {
    const auto slowly = [](std::string body) {
        // Each body is padded to 150 bytes, so each answer takes 3 s while every byte arrives
        // within the 100 ms wait; the deadlines end them at 200 ms for the login and existence
        // check and 1 s for the two fetches.
        body.resize(150, ' ');
        return Reply{200, body, Reply::Kind::Trickle};
    };
    remote.reply(kLogin, slowly("{\"Status\":true}"));
    remote.reply(kQueue, slowly("<RECORDS></RECORDS>"));
    remote.reply(kAutomatic, slowly("<RECORDS></RECORDS>"));
    install.writeFile("TempImp.qlk", "older job");
    platform::HttpClient::setDefaultWaitLimit(100ms);
    const bool login = ValidaLoginRemoto("a", "b");
    const RemoteAnswer existence = checkExistence(search(), "X1");
    const RemoteAnswer queue = fetchQueue(search(), {"X1"}, install.path("TempImp.qlk"));
    const RemoteAnswer automatic = fetchAutomatic(AutomaticFetch{}, 0);
    platform::HttpClient::setDefaultWaitLimit(platform::HttpClient::standardWaitLimit);
    EXPECT_FALSE(login);
    EXPECT_EQ(existence.outcome, Outcome::NoAnswer);
    EXPECT_EQ(queue.outcome, Outcome::NoAnswer);
    EXPECT_EQ(automatic.outcome, Outcome::NoAnswer);
    // The older job file survives the queue fetch that was cut off.
    EXPECT_EQ(install.readFile("TempImp.qlk"), "older job");
    // Four calls made four requests, so no call retried after its deadline.
    EXPECT_EQ(remote.requests().size(), 4u);
}

TEST(NoServerTest, ARefusedConnectionIsNoAnswer) {
    test::TempInstall install;
    // Port 9 on loopback: nothing listens there on the test machines.
    install.writeFile("ini/QLK.ini", "[URLs]\nUrlRemoto=http://127.0.0.1:9/tolm/remoto/\n");
    // With nothing listening, the login gives false and the automatic fetch gives NoAnswer rather
    // than throwing.
    EXPECT_FALSE(ValidaLoginRemoto("a", "b"));
    EXPECT_EQ(fetchAutomatic(AutomaticFetch{}, 0).outcome, Outcome::NoAnswer);
}

}  // namespace
}  // namespace qlk::shell
