/*
 * Tests the update check from the server's answer line up to the launch of the updater.
 * RespostaAtualizacao splits the first line at each bar and picks the first entry with a prefix,
 * and numeroArquivo reads an archive's number. BaixaTexto fetches that first line at a bounded
 * cost and turns a missing answer into kSemInternet. The user's check, the forced update and the
 * daily check run on closing are driven through test::UpdateFixture: each test sets the list
 * page's answer, calls the function, then inspects the boxes shown, the recorded launches,
 * endRequests and the pages the server saw.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/LabelDataSet.h"
#include "engine/Settings.h"
#include "platform/Http.h"
#include "shell/RespostaAtualizacao.h"
#include "shell/UpdateCheck.h"
#include "tests/shell/UpdateTestSupport.h"

namespace qlk::shell {
namespace {

using platform::MessageBox;
using test::UpdateServer;

// ---- the answer and the archive number, on their own ----

TEST(UpdateAnswerTest, FieldsAreSplitAtEveryBarEmptyOnesIncluded) {
    // Splits into "A", "", "qlk64_1.zip;x" and "". A trailing bar still yields an empty last
    // field, and campo past the last field gives an empty string.
    const RespostaAtualizacao resposta(QStringLiteral("A||qlk64_1.zip;x|"));
    EXPECT_EQ(resposta.status(), "A");
    EXPECT_EQ(resposta.campo(1), "");
    EXPECT_EQ(resposta.campo(2), "qlk64_1.zip;x");
    EXPECT_EQ(resposta.campo(3), "");
    EXPECT_EQ(resposta.campo(4), "");  // a field the answer lacks
    EXPECT_TRUE(resposta.listaSegue());
    // listaSegue goes by the status field exactly: "A" gives true, lower-case "a" gives false.
    EXPECT_FALSE(RespostaAtualizacao(QStringLiteral("a|x")).listaSegue());
}

TEST(UpdateAnswerTest, EntriesAreTheFirstFieldWithThePrefix) {
    struct Case {
        const char* answer;
        const char* prefix;
        const char* name;  // nullptr: no entry
        const char* address;
    };
    const Case cases[] = {
        {"A|http://s/d|qlk64_2659.zip;x;y", "qlk64_", "qlk64_2659.zip",
         "http://s/d/qlk64_2659.zip"},
        {"A|http://s/d|qlk_1.zip|qlk64_2.zip", "qlk", "qlk_1.zip", "http://s/d/qlk_1.zip"},
        {"A|http://s/d|qlk_1.zip|qlk64_2.zip", "qlk64_", "qlk64_2.zip", "http://s/d/qlk64_2.zip"},
        {"A|http://s/d|QLK64_2.zip", "qlk", nullptr, nullptr},  // case counts
        {"A|http://s/d", "qlk", nullptr, nullptr},
        {"qlk64_9.zip|b", "qlk64_", "qlk64_9.zip", "b/qlk64_9.zip"},  // field 0 counts too
        // An address that would not stay one argument is passed over.
        {"A|http://s/d|qlk64_1\".zip|qlk64_2.zip", "qlk64_", "qlk64_2.zip",
         "http://s/d/qlk64_2.zip"},
        {"A|http://s/\x01|qlk64_1.zip", "qlk64_", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto entry = RespostaAtualizacao(QString::fromUtf8(c.answer))
                               .primeiraEntrada(QString::fromUtf8(c.prefix));
        // nullptr marks an upper-case name, an answer with no field after the address, and a base
        // address holding a control character, which leaves no entry even though its name is fine.
        if (c.name == nullptr) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->nomeArquivo, c.name);
        EXPECT_EQ(entry->endereco, c.address);
    }
}

// A match needs lower-case "qlk64_", one or more digits and lower-case ".zip", anywhere in the
// name. Leading zeros are dropped, so "0042" reads as 42, and digits outside ASCII do not count.
TEST(UpdateAnswerTest, ArchiveNumbers) {
    EXPECT_EQ(numeroArquivo(QStringLiteral("qlk64_2659.zip")), 2659);
    EXPECT_EQ(numeroArquivo(QStringLiteral("v/qlk64_0042.zip.old")), 42);    // anywhere in the name
    EXPECT_EQ(numeroArquivo(QStringLiteral("qlk64_7.zip-qlk64_8.zip")), 7);  // the first match
    for (const char* none : {"qlk_2659.zip", "QLK64_2659.zip", "qlk64_.zip", "qlk64_26a.zip",
                             "qlk64_2659.ZIP", "qlk64_\u0663\u0664.zip"}) {
        EXPECT_EQ(numeroArquivo(QString::fromUtf8(none)), std::nullopt) << none;
    }
    // A run of digits too large to hold throws, unlike a name without a number, which gives
    // std::nullopt.
    EXPECT_THROW(numeroArquivo(QStringLiteral("qlk64_99999999999999999999.zip")),
                 InvalidFileNumber);
}

// ---- page reading ----

class BaixaTextoTest : public ::testing::Test {
protected:
    test::HttpTestServer server;
};

// The status code is ignored: a 500 page yields its first line like any other. Lines end at "\n",
// "\r\n" or a lone "\r". A blank first line gives an empty string, while an empty body gives the
// same text as no answer.
TEST_F(BaixaTextoTest, FirstLineWhateverTheStatusOrTheLineEnd) {
    struct Case {
        const char* path;
        int status;
        const char* body;
        const char* line;
    };
    const Case cases[] = {
        {"/lf", 200, "A|x|qlk64_1.zip\nsegunda", "A|x|qlk64_1.zip"},
        {"/crlf", 200, "A|x\r\nsegunda", "A|x"},
        {"/cr", 200, "A|y\rsegunda", "A|y"},
        {"/one", 200, "só uma linha", "só uma linha"},
        {"/blankfirst", 200, "\nA|x", ""},
        {"/error", 500, "<html><body>Falhou</body></html>\n", "<html><body>Falhou</body></html>"},
        {"/empty", 200, "", "B|Aparentemente Sem Internet"},
    };
    for (const Case& c : cases) {
        // c is captured by value, so each handler keeps its own case after the loop moves on; all
        // routes are registered before start().
        server.server().Get(c.path, [c](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_content(c.body, "text/plain");
        });
    }
    server.start();
    for (const Case& c : cases) {
        EXPECT_EQ(BaixaTexto(server.url(QString::fromUtf8(c.path))), QString::fromUtf8(c.line))
            << c.path;
    }
}

TEST_F(BaixaTextoTest, NoAnswerReadsAsNoInternet) {
    server.server().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        // Announces more than it sends: the body ends before it is whole.
        response.set_content_provider(100, "text/plain",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write("A|parte", 7);
                                          // Returning false after 7 of the 100 announced bytes
                                          // ends the response early.
                                          return false;
                                      });
    });
    server.start();
    EXPECT_EQ(BaixaTexto(server.url(QStringLiteral("/cut"))), kSemInternet);
    // The connection to port 1 is expected to fail outright; both this and a cut body read as
    // kSemInternet.
    EXPECT_EQ(BaixaTexto(QStringLiteral("http://127.0.0.1:1/index64.php")), kSemInternet);
}

TEST_F(BaixaTextoTest, AHugePageCostsNoMoreThanItsStart) {
    constexpr size_t twoGiB = size_t(2) << 30;
    // Shared with the server's thread, which may still be writing when the
    // test's own frame is gone: the server stops only with the fixture.
    const auto sent = std::make_shared<std::atomic<size_t>>(0);
    server.server().Get("/huge", [sent](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/plain", [sent](size_t offset, httplib::DataSink& sink) {
                // Built once for all calls. The first chunk carries the answer line and 64 KiB
                // more; each later chunk is 64 KiB, until 2 GiB have been offered.
                static const std::string first = "A|x|qlk64_1.zip\n" + std::string(1 << 16, 'x');
                static const std::string rest(1 << 16, 'x');
                if (offset >= twoGiB) {
                    sink.done();
                    return true;
                }
                const std::string& chunk = offset == 0 ? first : rest;
                // A failed write means the client stopped reading; returning false ends the
                // provider, so sent stops growing.
                if (!sink.write(chunk.data(), chunk.size())) {
                    return false;
                }
                *sent += chunk.size();
                return true;
            });
    });
    server.start();

    // Only the first line comes back, though 2 GiB follow with no further line end.
    EXPECT_EQ(BaixaTexto(server.url(QStringLiteral("/huge"))), "A|x|qlk64_1.zip");
    // The read stopped near the start, whatever the socket buffers took in.
    EXPECT_LT(sent->load(), size_t(64) << 20);
}

// ---- the user's check and the forced update ----

class UpdateCheckTest : public test::UpdateFixture {
protected:
    // Matches the address the answer lists: answerWith puts base + "/v" in field 1, so
    // qlk64_2659.zip resolves to base + "/v/qlk64_2659.zip".
    QString archive(const char* name) const { return updates.base() + "/v/" + name; }
    // entries starts with its own bar: answerWith("|qlk64_2659.zip;x") gives
    // "A|<base>/v|qlk64_2659.zip;x", and answerWith("") gives an answer with no entry.
    QString answerWith(const char* entries) const {
        return QStringLiteral("A|") + updates.base() + QStringLiteral("/v") +
               QString::fromUtf8(entries);
    }
    void list64(const QString& line, int status = 200) {
        // A second line follows the answer, so any use of more than the first line would show in
        // the results.
        updates.setList64({status, line.toStdString() + "\r\nresto da página"});
    }
    // programDir ends with a separator, so the program path is a plain concatenation.
    QStringList forcedArguments(const char* name) const {
        return {"--url=" + archive(name), "--diretorio=" + programDir(),
                "--executar=" + programDir() + "QLK", "--finaliza=1"};
    }
};

// Both list pages carry the same codsto query. enderecoLista joins the stored base and the page
// with one "/" whether or not the base ends with one.
TEST_F(UpdateCheckTest, PagesCarryTheProductCode) {
    EXPECT_EQ(enderecoLista64(), updates.base() + "/index64.php?codsto=12345678");
    EXPECT_EQ(enderecoLista(), updates.base() + "/index.php?codsto=12345678");
    // A base address written with a final "/" does not double the page's.
    engine::GravaIni("URLs", "UrlAtualizador", updates.base() + "/");
    EXPECT_EQ(enderecoLista(), updates.base() + "/index.php?codsto=12345678");
}

// The "same version" case below shows that the program's own number is 2658 here, so 2659 is
// newer.
TEST_F(UpdateCheckTest, NewerArchiveIsOfferedAndYesStartsTheForcedUpdate) {
    placeUpdater();
    list64(answerWith("|qlk64_2659.zip;x"));
    boxes.answer("Sim");

    EXPECT_EQ(VerificaAtualizacao(), CheckOutcome::NewVersionOffered);

    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageBox& question = boxes.shown().front();
    EXPECT_EQ(question.caption, "Informação:");
    EXPECT_EQ(question.text, "Existe uma nova versão deste Executável.\r\rDeseja Atualizar Agora?");
    EXPECT_EQ(question.icon, MessageBox::Icon::Question);
    EXPECT_EQ(question.buttons, QStringList({"Sim", "Não"}));
    // The question's default is its second button, "Não".
    EXPECT_EQ(question.defaultButton, 1);

    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, programDir() + "AtualizadorQLK");
    EXPECT_EQ(launches[0].arguments, forcedArguments("qlk64_2659.zip"));
    EXPECT_EQ(endRequests, 1);
    // Answering "Sim" launches AtualizadorQLK from programDir and requests the end once; by then
    // the 64 list page has been read twice.
    EXPECT_EQ(updates.pagesSeen(),
              (std::vector<std::string>{"/atualiza/index64.php", "/atualiza/index64.php"}));
}

TEST_F(UpdateCheckTest, NoToTheQuestionChangesNothing) {
    placeUpdater();
    list64(answerWith("|qlk64_2659.zip"));
    boxes.answer("Não");
    EXPECT_EQ(VerificaAtualizacao(), CheckOutcome::NewVersionOffered);
    EXPECT_EQ(boxes.shown().size(), 1);
    // Declining still returns NewVersionOffered but launches nothing and requests no end.
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(endRequests, 0);
}

TEST_F(UpdateCheckTest, AnswersWithoutANewerArchive) {
    struct Case {
        const char* label;
        QString line;
        int status;
        CheckOutcome result;
        QStringList boxTexts;
    };
    // A failed answer shows its field 1 after the prefix, so a page with no bar gives an empty
    // message and "<p>a|b</p>" gives "b</p>". A first "qlk" entry without a number counts as no
    // newer version even when a later entry has a higher number.
    const Case cases[] = {
        {"same version", answerWith("|qlk64_2658.zip"), 200, CheckOutcome::NoNewVersion, {}},
        {"older version", answerWith("|qlk64_900.zip"), 200, CheckOutcome::NoNewVersion, {}},
        {"no entry", answerWith(""), 200, CheckOutcome::NoNewVersion, {}},
        // Only the first "qlk" field counts, numbered or not.
        {"first entry has no number",
         answerWith("|qlk_2659.zip|qlk64_9999.zip"),
         200,
         CheckOutcome::NoNewVersion,
         {}},
        {"error answer",
         "B|Servidor em manutenção",
         200,
         CheckOutcome::Failed,
         {"Erro ao baixar atualização: Servidor em manutenção"}},
        {"html error page",
         "<html><head><title>404</title>",
         404,
         CheckOutcome::Failed,
         {"Erro ao baixar atualização: "}},
        {"html page with a bar",
         "<p>a|b</p>",
         500,
         CheckOutcome::Failed,
         {"Erro ao baixar atualização: b</p>"}},
        {"number too large",
         answerWith("|qlk64_99999999999999999999.zip"),
         200,
         CheckOutcome::Failed,
         {"Erro Na Verificação De Atualizações \"99999999999999999999\" não é um número inteiro "
          "válido"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so each case's expected texts are compared with its own boxes
        // alone.
        test::ScriptedDialogs caseBoxes;
        list64(c.line, c.status);
        EXPECT_EQ(VerificaAtualizacao(), c.result);
        EXPECT_EQ(caseBoxes.texts(), c.boxTexts);
        for (const MessageBox& box : caseBoxes.shown()) {
            EXPECT_EQ(box.caption, "Erro:");
            EXPECT_EQ(box.icon, MessageBox::Icon::Error);
        }
    }
    EXPECT_TRUE(launches.empty());
}

TEST_F(UpdateCheckTest, NoServerIsAnErrorNotAnUpToDateProgram) {
    // An address whose connection is expected to be refused.
    engine::GravaIni("URLs", "UrlAtualizador", "http://127.0.0.1:1");
    verificarAtualizacoesPeloMenu();
    // The error box, and no claim afterwards that the program is current.
    EXPECT_EQ(boxes.texts(), QStringList{"Erro ao baixar atualização: Aparentemente Sem Internet"});
}

// A page sent a byte at a time, each within the wait for data, ends at the
// read's deadline (two waits): the check reports no answer instead of
// holding the window. The whole page would take three seconds.
TEST_F(UpdateCheckTest, ATricklingServerEndsTheMenusCheckAtItsDeadline) {
    // Padded with spaces to 150 bytes, which the server sends one byte per 20 ms.
    std::string page = answerWith("|qlk64_2658.zip").toStdString() + "\r\n";
    page.resize(150, ' ');
    test::HttpTestServer slow;
    slow.server().Get(
        "/atualiza/index64.php", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                page.size(), "text/plain", [page](size_t offset, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return sink.write(page.data() + offset, 1);
                });
        });
    slow.start();
    engine::GravaIni("URLs", "UrlAtualizador", slow.url(QStringLiteral("/atualiza")));
    // With a 100 ms wait, the two-wait deadline is 200 ms, about ten bytes into the page and well
    // before its line end.
    platform::HttpClient::setDefaultWaitLimit(std::chrono::milliseconds(100));
    verificarAtualizacoesPeloMenu();
    // Put back before the checks, so later tests run with the standard limit.
    platform::HttpClient::setDefaultWaitLimit(platform::HttpClient::standardWaitLimit);
    EXPECT_EQ(boxes.texts(), QStringList{"Erro ao baixar atualização: Aparentemente Sem Internet"});
}

// 2658 equals the program's number, so the menu command shows the up-to-date box.
TEST_F(UpdateCheckTest, MenuCommandSaysWhenTheProgramIsCurrent) {
    list64(answerWith("|qlk64_2658.zip"));
    verificarAtualizacoesPeloMenu();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "A versão Do Seu Sistema Já Está Atualizada.");
    EXPECT_EQ(boxes.shown()[0].caption, "Informação:");
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Information);
}

TEST_F(UpdateCheckTest, UpdaterThatCannotStartIsReportedByTheCheck) {
    placeUpdater();
    list64(answerWith("|qlk64_2659.zip"));
    // Makes the updater launch fail with this text. The check then reports Failed, puts the text
    // after its own prefix, and requests no end.
    startFailure = "sem permissão";
    boxes.answer("Sim");
    EXPECT_EQ(VerificaAtualizacao(), CheckOutcome::Failed);
    EXPECT_EQ(boxes.texts().last(), "Erro Na Verificação De Atualizações sem permissão");
    EXPECT_EQ(endRequests, 0);
}

TEST_F(UpdateCheckTest, ForcedUpdateStartsTheListedArchiveWithoutComparing) {
    placeUpdater();
    // Older than the program: the forced update does not compare. Only the
    // first entry is started, so two updaters never unpack at once.
    list64(answerWith("|qlk_1.zip|qlk64_100.zip|qlk64_101.zip"));
    // No question is asked and nothing is compared. The forced update takes the first "qlk64_"
    // entry and passes over qlk_1.zip, whereas the user's check stops at the first "qlk" field.
    BaixarAtualizacao();
    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].arguments, forcedArguments("qlk64_100.zip"));
    EXPECT_EQ(endRequests, 1);
}

TEST_F(UpdateCheckTest, ForcedUpdateWithoutAnArchiveOrWithAnError) {
    placeUpdater();
    list64(answerWith(""));
    BaixarAtualizacao();
    // An answer with no entry ends quietly, with no box.
    EXPECT_TRUE(boxes.shown().isEmpty());

    list64("B|Produto desconhecido");
    BaixarAtualizacao();
    // An error answer is shown with the forced update's own prefix and field 1. An unreachable
    // server gives the same prefix with the no-internet text.
    EXPECT_EQ(boxes.texts(), QStringList{"Erro Ao Baixar A Atualizações Produto desconhecido"});

    engine::GravaIni("URLs", "UrlAtualizador", "http://127.0.0.1:1");
    BaixarAtualizacao();
    EXPECT_EQ(boxes.texts().last(), "Erro Ao Baixar A Atualizações Aparentemente Sem Internet");
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(endRequests, 0);
}

TEST_F(UpdateCheckTest, ForcedUpdateNeedsTheUpdaterInTheProgramFolder) {
    list64(answerWith("|qlk64_2659.zip"));
    // One in the folder the program was started from is not the installation's.
    QFile elsewhere(QDir::current().filePath("AtualizadorQLK"));
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write("#!/bin/sh\n");
    elsewhere.close();
    // Guards the premise: if the current folder were programDir, the file above would be the
    // installation's.
    ASSERT_NE(QDir::currentPath() + "/", programDir());
    BaixarAtualizacao();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, notFoundText());
    EXPECT_EQ(boxes.shown()[0].caption, "Erro:");
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Error);
    // The updater is looked for before any page is read.
    EXPECT_TRUE(updates.pagesSeen().empty());
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(endRequests, 0);
}

TEST_F(UpdateCheckTest, ForcedUpdateThatCannotStartRaisesToTheMenu) {
    placeUpdater();
    list64(answerWith("|qlk64_2659.zip"));
    startFailure = "Não foi possível executar";
    // Unlike the check, BaixarAtualizacao lets the start failure escape as ProcessStartError;
    // forcarAtualizacaoPeloMenu catches it and shows only its message.
    EXPECT_THROW(BaixarAtualizacao(), platform::ProcessStartError);
    EXPECT_EQ(endRequests, 0);

    forcarAtualizacaoPeloMenu();
    EXPECT_EQ(boxes.texts(), QStringList{"Não foi possível executar"});
    EXPECT_EQ(endRequests, 0);
}

// ---- the daily check and the close handling ----

class DailyCheckTest : public test::UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        // The default locale is process-wide, so it is saved here and restored in TearDown.
        install.fixClock(QDateTime(QDate(2020, 3, 14), QTime(18, 30)));
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // By default both list pages name archive 2659, newer than the program, with the plain
        // list's archives under /p.
        newer64 = "A|" + updates.base() + "/v|qlk64_2659.zip";
        updates.setList64({200, newer64.toStdString()});
        updates.setPlainList({200, "A|" + updates.base().toStdString() + "/p|qlk_2659.zip;z"});
    }
    // The silent launch passes the plain list's archive and no --executar argument, unlike the
    // forced update.
    QStringList silentArguments() const {
        return {"--url=" + updates.base() + "/p/qlk_2659.zip", "--diretorio=" + programDir(),
                "--finaliza=1"};
    }
    // "(nenhum)" comes back when no day has been stored.
    QString storedDay() const { return engine::LeIni("Atualizacoes", "DtaUltAtu", "(nenhum)"); }

    void TearDown() override {
        QLocale::setDefault(previousLocale_);
        UpdateFixture::TearDown();
    }

    QString newer64;

private:
    QLocale previousLocale_;
};

TEST_F(DailyCheckTest, NewerArchiveStartsTheUpdaterSilently) {
    placeUpdater();
    // The 64 page is read first, then the plain one; the plain list's archive is launched and
    // nothing is shown.
    VerificaAtualizacaoSilenciosa();
    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, programDir() + "AtualizadorQLK");
    EXPECT_EQ(launches[0].arguments, silentArguments());
    EXPECT_EQ(endRequests, 0);  // the closing window goes on closing
    EXPECT_EQ(updates.pagesSeen(),
              (std::vector<std::string>{"/atualiza/index64.php", "/atualiza/index.php"}));
}

TEST_F(DailyCheckTest, StaysSilentWithoutANewerArchive) {
    placeUpdater();
    // Same number, no entry, an error answer, an unnumbered first "qlk" entry and a number too
    // large, then no server. None of these shows a box or launches, though the user's check
    // reports some of them.
    const char* lists[] = {"A|x|qlk64_2658.zip", "A|x", "B|Erro do servidor",
                           "A|x|qlk_9999.zip|qlk64_9999.zip", "A|x|qlk64_99999999999999999999.zip"};
    for (const char* line : lists) {
        updates.setList64({200, line});
        VerificaAtualizacaoSilenciosa();
    }
    engine::GravaIni("URLs", "UrlAtualizador", "http://127.0.0.1:1");
    VerificaAtualizacaoSilenciosa();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(launches.empty());
}

TEST_F(DailyCheckTest, SilentLaunchThatCannotStartSaysSo) {
    placeUpdater();
    startFailure = "não executável";
    // The box has a fixed text that leaves out the failure's own message.
    VerificaAtualizacaoSilenciosa();
    EXPECT_EQ(boxes.texts(), QStringList{"Erro Na Atualização"});
}

TEST_F(DailyCheckTest, SilentLaunchWithAnErrorAnswerStartsNothing) {
    placeUpdater();
    updates.setPlainList({200, "B|Fora do ar"});
    ExecutaAtualizador();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(launches.empty());
}

TEST_F(DailyCheckTest, MissingUpdaterIsReportedByTheCheckAndByTheLaunch) {
    setUpdaterStarter({});  // the real start, by the full path that is not there
    VerificaAtualizacaoSilenciosa();
    // Three boxes in order: the missing updater twice, then the launch's fixed failure text.
    EXPECT_EQ(boxes.texts(), QStringList({notFoundText(), notFoundText(), "Erro Na Atualização"}));
}

TEST_F(DailyCheckTest, ClosingRemovesTheDataSetAndChecksOncePerDay) {
    placeUpdater();
    install.writeFile("ImpQlk.csv", "linha;\r\n");
    // An empty stored day differs from today, so the check runs. The data set is removed,
    // "14/03/2020" is stored and one launch follows.
    aoFecharJanelaPrincipal(QString(), false);
    EXPECT_FALSE(QFileInfo::exists(engine::dataSetPath()));
    EXPECT_EQ(storedDay(), "14/03/2020");
    EXPECT_EQ(launches.size(), 1u);

    // A later run of the same day shows the stored day on its printing page.
    aoFecharJanelaPrincipal(storedDay(), false);
    // The page argument matches today, so no page is read again and the count stays at the first
    // check's two.
    EXPECT_EQ(updates.pagesSeen().size(), 2u);  // no new page read
    EXPECT_EQ(launches.size(), 1u);

    // One minute into the next day, "14/03/2020" no longer matches, so the check runs again and
    // stores "15/03/2020".
    install.fixClock(QDateTime(QDate(2020, 3, 15), QTime(0, 1)));
    aoFecharJanelaPrincipal(QStringLiteral("14/03/2020"), false);
    EXPECT_EQ(storedDay(), "15/03/2020");
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DailyCheckTest, AFailedCheckStillCountsForTheDay) {
    engine::GravaIni("URLs", "UrlAtualizador", "http://127.0.0.1:1");
    placeUpdater();
    aoFecharJanelaPrincipal(QStringLiteral("13/03/2020"), false);
    // The day is stored even though the server gave no answer, so another close that day would not
    // check again.
    EXPECT_EQ(storedDay(), "14/03/2020");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DailyCheckTest, ASlowServerHoldsTheClosingWindowForAFewSecondsAtMost) {
    placeUpdater();
    // One byte at a time, never a whole line, for far longer than the bound.
    test::HttpTestServer slow;
    slow.server().Get("/atualiza/index64.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Stops after 600 bytes, which is 60 s at one byte per 100 ms, or as soon as the
            // client has gone.
            if (offset >= 600 || !sink.is_writable()) {
                sink.done();
                return true;
            }
            return sink.write("A", 1);
        });
    });
    slow.start();
    engine::GravaIni("URLs", "UrlAtualizador", slow.url(QStringLiteral("/atualiza")));
    QElapsedTimer clock;
    clock.start();

    aoFecharJanelaPrincipal(QStringLiteral("13/03/2020"), false);

    EXPECT_LT(clock.elapsed(), 30000);  // a guard: the server alone would take 60 s
    // A check cut short still stores the day, and it launches nothing.
    EXPECT_EQ(storedDay(), "14/03/2020");
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(launches.empty());
}

TEST_F(DailyCheckTest, SwitchedOffCheckOnlyRemovesTheDataSet) {
    placeUpdater();
    install.writeFile("ImpQlk.csv", "linha;\r\n");
    aoFecharJanelaPrincipal(QString(), true);  // chkNaoVerificarAtualizacoes on
    EXPECT_FALSE(QFileInfo::exists(engine::dataSetPath()));
    // No day is stored and no page is read; only the data set is removed.
    EXPECT_EQ(storedDay(), "(nenhum)");
    EXPECT_TRUE(updates.pagesSeen().empty());
    EXPECT_TRUE(launches.empty());
}

TEST_F(DailyCheckTest, DayIsWrittenWithTheUsersDateSeparator) {
    struct Case {
        QLocale locale;
        const char* day;
    };
    const Case cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "14/03/2020"},  // "dd/MM/y"
        {QLocale(QLocale::German, QLocale::Germany), "14.03.2020"},     // "dd.MM.yy"
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "14-03-2020"},  // "dd-MM-y"
        {QLocale::c(), "14/03/2020"},  // the month in words: no separator of numbers
    };
    for (const Case& c : cases) {
        // Each case writes dd, MM and a four-digit year joined by the separator of the locale's
        // short date format, even where that format has "yy". With no numeric separator, "/" is
        // used.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(dataDaVerificacao(), c.day) << c.locale.name().toStdString();
    }
}

}  // namespace
}  // namespace qlk::shell
