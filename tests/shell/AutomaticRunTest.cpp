/*
 * Runs executaImpressaoAutomatica against a scripted remote server on a fixed clock. The settings
 * hold only UrlRemoto pointing at that server. The four callbacks in AutomaticRunActions (print,
 * open on the desktop, pause and end) each append to eventos, so the tests can check the order of
 * steps as well as the files under TmpArqs, the global ArquivoAutomatico, the request bodies and
 * any question shown. Type 12 makes two fetches with a pause between them, and the print recorder
 * captures what each print received.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <chrono>
#include <string>

#include "platform/Paths.h"
#include "shell/AutomaticRun.h"
#include "tests/shell/PrintRecorder.h"
#include "tests/shell/RawHttpServer.h"
#include "tests/shell/ScriptedRemoteServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::shell {
namespace {

using namespace std::chrono_literals;
using Reply = test::ScriptedRemoteServer::Reply;

// Remote script paths, matched against the path of each request the server receives.
const std::string kAutomatic = "/tolm/remoto/NovaImpressaoRemota.php";
const std::string kAutomaticNewModels = "/tolm/remoto/NovaImpressaoRemotaNovosModelos.php";

// Throws instead of returning empty bytes, so a missing fixture fails loudly instead of passing as
// an empty answer.
std::string fixture(const char* nome) {
    QFile file(QStringLiteral(QLK_TEST_DATA_DIR "/shell/") + nome);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(std::string("missing fixture ") + nome);
    }
    const QByteArray bytes = file.readAll();
    // Builds the string with an explicit length, so the bytes of the PDF fixture survive intact.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QByteArray qbytes(const std::string& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// An installation on 8 March 2024 whose remote system is the local stand-in;
// the run's print, desktop open, pause and end are recorded in one list.
class AutomaticRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        apontaRemoto(remote.url("/tolm/remoto/"));
        install.fixClock(QDateTime(QDate(2024, 3, 8), QTime(7, 0)));
        // ArquivoAutomatico is a global that outlives each test, so it is cleared before every
        // test.
        ArquivoAutomatico.clear();
        entrada.busca.user = "auto";
        entrada.busca.password = "pw";
        entrada.busca.order = 2;
        entrada.confirmar = false;
    }

    void apontaRemoto(const QString& base) {
        // Rewrites the whole settings file with only the URLs section, replacing anything written
        // before.
        install.writeFile("ini/QLK.ini", "[URLs]\nUrlRemoto=" + base.toUtf8() + "\n");
    }

    AutomaticRunActions acoes() {
        return {[this](const QString& arquivo, int tipo, bool encerrar) {
                    // The real print recorder runs first, so impressora.calls sees the file before
                    // the event is logged.
                    imprimir(arquivo, tipo, encerrar);
                    eventos.push_back("imprimir " + std::to_string(tipo) +
                                      (encerrar ? " e encerrar" : ""));
                },
                [this](const QString& arquivo) {
                    abertos.append(arquivo);
                    eventos.push_back("abrir");
                    // Reports every desktop open as successful.
                    return true;
                },
                [this](std::chrono::milliseconds pausa) {
                    // Records how many requests had been made when the pause came, showing it
                    // falls between the two fetches of type 12.
                    eventos.push_back("pausa " + std::to_string(pausa.count()) + " após " +
                                      std::to_string(remote.requests().size()));
                },
                [this] { eventos.push_back("fim"); }};
    }
    void executa() { executaImpressaoAutomatica(entrada, acoes()); }

    test::ScriptedRemoteServer remote;
    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    test::PrintRecorder impressora;
    shell::PrintJobFile imprimir = impressora.funcao();
    AutomaticRunInput entrada;
    QStringList abertos;
    std::vector<std::string> eventos;
};

TEST_F(AutomaticRunTest, EachTypeSavesItsFileAndHandsItToTheDesktop) {
    const std::string job = fixture("automatico.qlk");
    const std::string pdf = fixture("automatico.pdf");
    for (int tipo = 0; tipo <= 11; ++tipo) {
        // Types 0, 3 and 6 to 11 save .qlk job files; 1, 2, 4 and 5 save PDFs.
        const bool ehJob = tipo == 0 || tipo == 3 || tipo >= 6;
        remote.script(kAutomatic, {{200, ehJob ? job : pdf}});
        entrada.tipoImpressao = tipo;
        // abertos and eventos are cleared for each type, so every pass checks only its own run.
        abertos.clear();
        eventos.clear();
        executa();
        const QString nome = QString("TmpArqs/TempImp_%1.%2").arg(tipo).arg(ehJob ? "qlk" : "pdf");
        EXPECT_EQ(ArquivoAutomatico, install.path(nome)) << tipo;
        EXPECT_EQ(install.readFile(nome), qbytes(ehJob ? job : pdf)) << tipo;
        EXPECT_EQ(abertos, QStringList({install.path(nome)})) << tipo;
        EXPECT_EQ(eventos, (std::vector<std::string>{"abrir", "fim"})) << tipo;
        // The requested type travels as the Saida field of the body.
        EXPECT_TRUE(remote.bodies().back().find("&Saida=" + std::to_string(tipo) + "&") !=
                    std::string::npos)
            << tipo;
    }
    EXPECT_TRUE(impressora.calls.empty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The run creates the day's log folder from the fixed clock, but writes nothing into it when
    // every run succeeds.
    EXPECT_EQ(QDir(install.path("Logs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"08032024"}));
    EXPECT_TRUE(QDir(install.path("Logs/08032024")).isEmpty());
    // DataInicio is five days before the fixed date (20240303 to 20240308), and newModels false
    // sends NovosModelos=0.
    EXPECT_EQ(remote.bodies().front(),
              "Usr=auto&Pwd=pw&Ordem=2&Saida=0&DataInicio=20240303&DataFim=20240308&Impresso=1"
              "&StImpresso=0&NovosModelos=0");
}

TEST_F(AutomaticRunTest, SheetPdfsOfNewModelsComeFromTheirOwnScript) {
    remote.script(kAutomaticNewModels, {{200, fixture("automatico.pdf")}});
    // newModels sends the fetch to the NovosModelos script instead of kAutomatic.
    entrada.busca.newModels = true;
    entrada.tipoImpressao = 2;
    executa();
    EXPECT_EQ(abertos, QStringList({install.path("TmpArqs/TempImp_2.pdf")}));
    ASSERT_EQ(remote.requests().size(), 1u);
    EXPECT_EQ(remote.requests()[0].path, kAutomaticNewModels);
}

TEST_F(AutomaticRunTest, TheQuestionCarriesTheServersCountAndNoSavesNothing) {
    // The remote system's reason phrase is the count: a status line no server
    // library writes, so a raw server answers.
    test::RawHttpServer raw(
        "HTTP/1.0 200 7\r\nContent-Length: 9\r\nConnection: close\r\n\r\n<RECORDS>");
    apontaRemoto(raw.url("/tolm/remoto/"));
    entrada.confirmar = true;
    entrada.tipoImpressao = 6;
    // The scripted answer "Não" to the question means nothing is saved and only the end step runs.
    dialogs.answer(QString::fromUtf8("Não"));
    executa();
    ASSERT_EQ(dialogs.shown().size(), 1);
    const platform::MessageBox& box = dialogs.shown()[0];
    EXPECT_EQ(box.text,
              QString::fromUtf8(
                  "Foram Encontrados 7 Registros.\rAtenção, caso não os imprima, será "
                  "necessário acessar o Tolm e imprimir manualmente.\rDeseja Imprimi-los?"));
    EXPECT_EQ(box.caption, QString::fromUtf8("Informação:"));
    EXPECT_EQ(box.icon, platform::MessageBox::Icon::Question);
    EXPECT_EQ(box.buttons, QStringList({"Sim", QString::fromUtf8("Não")}));
    EXPECT_EQ(box.buttons[box.defaultButton], QString::fromUtf8("Não"));
    EXPECT_TRUE(QDir(install.path("TmpArqs")).isEmpty());
    EXPECT_TRUE(ArquivoAutomatico.isEmpty());
    EXPECT_EQ(eventos, (std::vector<std::string>{"fim"}));

    // Answering "Sim" on a second run saves the raw server's 9-byte body and opens it.
    dialogs.answer("Sim");
    executa();
    EXPECT_EQ(install.readFile("TmpArqs/TempImp_6.qlk"), "<RECORDS>");
    EXPECT_EQ(abertos, QStringList({install.path("TmpArqs/TempImp_6.qlk")}));
}

TEST_F(AutomaticRunTest, AFailedFetchOpensNothingAndStillEndsTheProgram) {
    struct Case {
        const char* descricao;
        std::deque<Reply> replies;
        bool semServidor;
    };
    // A 302 counts as a failure, the same as a 500 or an unreachable server.
    const Case cases[] = {
        {"another status", {{500, "erro"}}, false},
        {"a redirection", {{302, ""}}, false},
        {"no answer", {}, true},
    };
    for (const Case& c : cases) {
        remote.script(kAutomatic, c.replies);
        apontaRemoto(c.semServidor ? test::enderecoSemServidor() : remote.url("/tolm/remoto/"));
        eventos.clear();
        executa();
        EXPECT_EQ(eventos, (std::vector<std::string>{"fim"})) << c.descricao;
        EXPECT_TRUE(QDir(install.path("TmpArqs")).isEmpty()) << c.descricao;
        // The day's log folder is still created even though the fetch failed.
        EXPECT_TRUE(QDir(install.path("Logs/08032024")).exists()) << c.descricao;
    }
}

TEST_F(AutomaticRunTest, AnAnswerThatCannotBeSavedIsAFailure) {
    // A file named TmpArqs blocks the save, so the fetched answer cannot be written.
    install.writeFile("TmpArqs", "a file where the folder should be");
    remote.script(kAutomatic, {{200, fixture("automatico.pdf")}});
    entrada.tipoImpressao = 1;
    executa();
    EXPECT_TRUE(abertos.isEmpty());
    // ArquivoAutomatico is set only after a successful save.
    EXPECT_TRUE(ArquivoAutomatico.isEmpty());
    EXPECT_EQ(eventos, (std::vector<std::string>{"fim"}));
}

TEST_F(AutomaticRunTest, TheCombinedTypePrintsLabelsPausesThenPrintsReceipts) {
    const std::string job = fixture("automatico.qlk");
    // Type 12 fetches twice: first Saida=0 saved as TempImp_0.qlk and printed as type 1, then,
    // after a 3000 ms pause, Saida=6 saved as TempImp_6.qlk and printed as type 5 with the program
    // ending.
    remote.script(kAutomatic, {{200, job}, {200, "<RECORDS><AR/></RECORDS>"}});
    entrada.tipoImpressao = 12;
    executa();
    EXPECT_EQ(eventos, (std::vector<std::string>{"imprimir 1", "pausa 3000 após 1",
                                                 "imprimir 5 e encerrar", "fim"}));
    ASSERT_EQ(impressora.calls.size(), 2u);
    EXPECT_EQ(impressora.calls[0].arquivo, install.path("TmpArqs/TempImp_0.qlk"));
    EXPECT_EQ(impressora.calls[0].conteudo, qbytes(job));
    EXPECT_EQ(impressora.calls[1].arquivo, install.path("TmpArqs/TempImp_6.qlk"));
    EXPECT_EQ(impressora.calls[1].conteudo, "<RECORDS><AR/></RECORDS>");
    // Type 12 prints its files and never hands them to the desktop.
    EXPECT_TRUE(abertos.isEmpty());
    const auto bodies = remote.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[0].find("&Saida=0&"), std::string::npos);
    EXPECT_NE(bodies[1].find("&Saida=6&"), std::string::npos);
}

TEST_F(AutomaticRunTest, TheCombinedTypeGoesOnAfterAFailedFirstFetch) {
    remote.script(kAutomatic, {{500, ""}, {200, "<RECORDS/>"}});
    entrada.tipoImpressao = 12;
    executa();
    // A failed first fetch drops only the first print; the pause and the second print still
    // follow.
    EXPECT_EQ(eventos,
              (std::vector<std::string>{"pausa 3000 após 1", "imprimir 5 e encerrar", "fim"}));
    ASSERT_EQ(impressora.calls.size(), 1u);
    EXPECT_EQ(impressora.calls[0].tipo, 5);
}

TEST_F(AutomaticRunTest, TheCombinedTypeAsksOncePerFetch) {
    remote.script(kAutomatic, {{200, "<RECORDS/>"}});
    entrada.tipoImpressao = 12;
    entrada.confirmar = true;
    dialogs.answer(QString::fromUtf8("Não"));
    dialogs.answer("Sim");
    executa();
    // One question for each of the two fetches: "Não" skips the labels, "Sim" prints the receipts.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(eventos,
              (std::vector<std::string>{"pausa 3000 após 1", "imprimir 5 e encerrar", "fim"}));
    EXPECT_FALSE(install.exists("TmpArqs/TempImp_0.qlk"));
}

TEST(AutomaticFileTest, JobFilesOrPdfsByOutputKind) {
    const test::TempInstall install;
    struct Case {
        int saida;
        const char* nome;
    };
    // .qlk for outputs 0, 3, 6, 11 and 12; .pdf for 1, 2, 4, 5, 13 and the negative -2.
    const Case cases[] = {
        {0, "TempImp_0.qlk"},   {1, "TempImp_1.pdf"},   {2, "TempImp_2.pdf"},
        {3, "TempImp_3.qlk"},   {4, "TempImp_4.pdf"},   {5, "TempImp_5.pdf"},
        {6, "TempImp_6.qlk"},   {11, "TempImp_11.qlk"}, {12, "TempImp_12.qlk"},
        {13, "TempImp_13.pdf"}, {-2, "TempImp_-2.pdf"},
    };
    for (const Case& c : cases) {
        // The file name embeds the output number as given, including the minus sign of -2.
        EXPECT_EQ(arquivoDaSaida(c.saida), install.path(QStringLiteral("TmpArqs/") + c.nome))
            << c.saida;
    }
}

}  // namespace
}  // namespace qlk::shell
