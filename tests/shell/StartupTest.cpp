// Start-up: the command line, the symbol images, the command-line print.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <QTabWidget>

#include <httplib.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/TestJobs.h"
#include "platform/Paths.h"
#include "shell/FolderPoll.h"
#include "shell/Startup.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/ScriptedRemoteServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace qlk::test {
namespace {

using shell::CommandLine;
using shell::StartOutcome;

// Only exact, case-sensitive matches count. Lower-case "offline", "QLKEMMASSA " with a trailing
// space, or OFFLINE as the only argument leave every switch off. The first argument is returned as
// given, even when it is a switch word.
TEST(CommandLineTest, ArgumentsAreComparedExactly) {
    struct Case {
        QStringList argumentos;
        bool offline;
        bool emMassa;
        bool automatica;
        const char* primeiro;
    };
    const Case cases[] = {
        {{}, false, false, false, ""},
        {{"/tmp/job.qlk"}, false, false, false, "/tmp/job.qlk"},
        {{"/tmp/job.qlk", "OFFLINE"}, true, false, false, "/tmp/job.qlk"},
        {{"/tmp/job.qlk", "offline"}, false, false, false, "/tmp/job.qlk"},
        {{"OFFLINE"}, false, false, false, "OFFLINE"},
        {{"ImpressaoAutomatica", "QLKEMMASSA"}, false, true, true, "ImpressaoAutomatica"},
        {{"impressaoautomatica"}, false, false, false, "impressaoautomatica"},
        {{"/tmp/ação.qlk", "QLKEMMASSA "}, false, false, false, "/tmp/ação.qlk"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since every row shares the same assertions.
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const CommandLine linha = CommandLine::parse(c.argumentos);
        EXPECT_EQ(linha.first, QString::fromUtf8(c.primeiro));
        EXPECT_EQ(linha.isAutomaticRun(), c.automatica);
        // The offline and bulk switches are both read from `second`, so one command line can set
        // at most one of them.
        EXPECT_EQ(linha.second == "OFFLINE", c.offline);
        EXPECT_EQ(linha.second == "QLKEMMASSA", c.emMassa);
    }
}

// A download server on 127.0.0.1 that serves every symbol image and notes
// the paths asked for, in order.
class StartupTest : public AppTest {
protected:
    // The server binds to a free loopback port before the settings are written, because UrlSite
    // needs that port. The loop waits until listen runs, so the first fetch cannot be refused.
    void SetUp() override {
        AppTest::SetUp();
        // The handler runs on the server's thread, so the request list is guarded by the mutex.
        // GET and POST both record the part of the path after imgQLK/.
        const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard<std::mutex> guarda(mutex);
            pedidos.append(QString::fromStdString(req.matches[1]));
            res.set_content("imagem", "image/png");
        };
        servidor.Get(R"(/downloads/imgQLK/(.+))", serve);
        servidor.Post(R"(/downloads/imgQLK/(.+))", serve);
        const int porta = servidor.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { servidor.listen_after_bind(); });
        while (!servidor.is_running()) {
            std::this_thread::yield();
        }
        // Besides the download site, the printers and the authentication constant are set, since
        // start-up and job checks read them.
        ini("[URLs]\nUrlSite=http://127.0.0.1:" + QByteArray::number(porta) +
            "\n"
            "[Impressora]\nPrtZebra=Zebra_10x15\nPrtLaser=Laser_A4\n"
            "[Autenticacao]\nConstante=QLKTESTE1234\n");
    }
    // stop must come before join: listen_after_bind returns only once the server stops.
    void TearDown() override {
        servidor.stop();
        thread.join();
        AppTest::TearDown();
    }

    // Start-up runs on the fixture's window with the fixed printer list kImpressorasTeste, so no
    // printer system is asked.
    StartOutcome parte(const QStringList& argumentos) {
        return shell::executaPartida(janela(), CommandLine::parse(argumentos),
                                     [] { return kImpressorasTeste; });
    }
    // Returns a copy taken under the lock, so the caller never reads while the server thread
    // appends.
    QStringList pedidosFeitos() {
        const std::lock_guard<std::mutex> guarda(mutex);
        return pedidos;
    }

    // A job of kind 27, which prints nothing and completes.
    QString trabalhoCompleto(const QByteArray& ajuste = {}) {
        // When `ajuste` is given, the job's first whole aut_key element is replaced by it. The
        // tests use this to give the job a wrong key.
        QByteArray job = engine::montaXmlTeste("27", 0);
        if (!ajuste.isEmpty()) {
            job.replace(QRegularExpression("<aut_key>[^<]*</aut_key>")
                            .match(QString::fromLatin1(job))
                            .captured(0)
                            .toLatin1(),
                        ajuste);
        }
        install.writeFile("trabalho.qlk", job);
        return install.path("trabalho.qlk");
    }

    httplib::Server servidor;
    std::thread thread;
    std::mutex mutex;
    QStringList pedidos;
};

// Only Carta.jpg, already present, is left out of the fetch, and the requests follow the order of
// imagensServico. The existing file keeps its bytes, and the window opens on its first tab with
// the Zebra printer chosen from the settings.
TEST_F(StartupTest, NoArgumentsOpensTheSearchPageFetchingMissingSymbols) {
    install.writeFile("img/Carta.jpg", "ja existe");
    EXPECT_EQ(parte({}), StartOutcome::Interactive);
    QStringList esperadas = shell::imagensServico();
    esperadas.removeAll("Carta.jpg");
    EXPECT_EQ(pedidosFeitos(), esperadas);
    EXPECT_TRUE(install.exists("img/Premium.png"));
    EXPECT_EQ(install.readFile("img/Carta.jpg"), "ja existe");

    shell::FrmPrincipal& j = janela();
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 0);
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->isTabVisible(1), false);
    EXPECT_TRUE(control<QAction>(j, "mnuConfiguracoesTravik")->isVisible());
    EXPECT_EQ(control<QComboBox>(j.printingPage(), "lst_impzebra")->currentText(), "Zebra_10x15");
    EXPECT_EQ(platform::programFolder(), install.folder());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(fins, 0);
    EXPECT_FALSE(janela().configuracao().print.offline);
}

TEST_F(StartupTest, OfflineFetchesNoSymbolEvenWithAnEmptyImageFolder) {
    // Offline mode still makes the image folder, but it fetches nothing into it.
    EXPECT_EQ(parte({"", "OFFLINE"}), StartOutcome::Interactive);
    EXPECT_TRUE(janela().configuracao().print.offline);
    EXPECT_TRUE(pedidosFeitos().isEmpty());
    EXPECT_TRUE(install.exists("img"));
}

TEST_F(StartupTest, AFirstArgumentOfflineIsAJobPathNotTheSwitch) {
    // Closes the single warning about the missing job file.
    dialogs.answer("OK");
    parte({"OFFLINE"});
    EXPECT_FALSE(janela().configuracao().print.offline);
    // A lone OFFLINE is taken as the job path, so the online fetch of every image still happens.
    EXPECT_EQ(pedidosFeitos().size(), shell::imagensServico().size());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Atenção:");  // no such job file
    EXPECT_EQ(fins, 0);
}

TEST_F(StartupTest, ACompletedCommandLinePrintEndsTheProgram) {
    // Kind 27 prints nothing, so a valid job completes: the program ends once and the job file is
    // removed.
    const QString job = trabalhoCompleto();
    EXPECT_EQ(parte({job, "OFFLINE"}), StartOutcome::Interactive);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(install.exists("trabalho.qlk"));
}

TEST_F(StartupTest, ARefusedCommandLinePrintKeepsTheWindow) {
    // The wrong key is refused with a warning; the job file stays and the window stays on its
    // first tab.
    const QString job = trabalhoCompleto("<aut_key>chave errada</aut_key>");
    EXPECT_EQ(parte({job, "OFFLINE"}), StartOutcome::Interactive);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Atenção:");
    EXPECT_EQ(fins, 0);
    EXPECT_TRUE(install.exists("trabalho.qlk"));
    EXPECT_EQ(control<QTabWidget>(janela(), "Tabs")->currentIndex(), 0);
}

TEST_F(StartupTest, BulkModePrintsAJobWhoseKeysAreNotChecked) {
    // The same wrong key passes in bulk mode, because QLKEMMASSA skips the key check and the
    // program ends once.
    const QString job = trabalhoCompleto("<aut_key>chave errada</aut_key>");
    EXPECT_EQ(parte({job, "QLKEMMASSA"}), StartOutcome::Interactive);
    EXPECT_TRUE(janela().configuracao().print.bulk);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(fins, 1);
}

TEST_F(StartupTest, TheAutomaticRunEndsWithoutAWindowOrAPrint) {
    // A file with no valid job lies in the install, yet the automatic run returns Ended with no
    // message.
    install.writeFile("trabalho.qlk", "nada");
    EXPECT_EQ(parte({"ImpressaoAutomatica", "OFFLINE"}), StartOutcome::Ended);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(control<QTabWidget>(janela(), "Tabs")->isTabVisible(1));  // no page was chosen
}

// Folder printing is on and a job waits in the folder: the automatic run's
// process neither arms the poller nor lets a tick print while its question
// is open (ticks reach the question's event loop).
TEST_F(StartupTest, AnAutomaticRunWithFolderPrintingOnNeverPrintsAPolledFile) {
    ScriptedRemoteServer remote;
    // The remote service answers with an empty record list, so only the polled folder could hold a
    // job.
    remote.script("/tolm/remoto/NovaImpressaoRemota.php", {{200, "<RECORDS/>"}});
    QTemporaryDir pasta;
    QFile polled(pasta.filePath("a.qlk"));
    ASSERT_TRUE(polled.open(QIODevice::WriteOnly));
    polled.write(engine::montaXmlTeste("27", 0));
    polled.close();
    // The settings from SetUp are extended: UrlRemoto goes into [URLs], folder printing points at
    // `pasta`, and the automatic run asks for confirmation of print type 6.
    QByteArray conteudo = ini();
    conteudo.replace("[URLs]\n",
                     "[URLs]\nUrlRemoto=" + remote.url("/tolm/remoto/").toUtf8() + "\n");
    ini(conteudo + "[Impressao]\nchkImpDirPer=1\ntxtImpDirPer=" + pasta.path().toUtf8() +
        "\n[ImpressaoAutomatica]\nTipoImpressao=6\nConfirmaImp=1\n");

    // Starts true, so the check below fails if the question never opens.
    bool pollerArmed = true;
    // While the question is open, this records whether the poller's timer runs and fires one tick
    // by hand, as a real tick would inside the question's event loop.
    dialogs.whileOpen([&](const platform::MessageBox&) {
        pollerArmed = control<QTimer>(impressao(), "ImpPerDir")->isActive();
        janela().folderPoll().ImpPerDirTimer();
    });
    dialogs.answer("Sim");
    EXPECT_EQ(parte({"ImpressaoAutomatica", "OFFLINE"}), StartOutcome::Ended);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("Foram Encontrados"));
    EXPECT_FALSE(pollerArmed);
    // The polled file still exists, so that tick printed nothing; only the automatic run's own
    // temporary job was opened.
    EXPECT_TRUE(polled.exists()) << "the polled job was printed";
    EXPECT_EQ(abertos, QList<QUrl>({QUrl::fromLocalFile(install.path("TmpArqs/TempImp_6.qlk"))}));
    // No print is left marked in progress once the run has ended.
    EXPECT_FALSE(shell::PrintInProgress::ativa());
}

TEST_F(StartupTest, AFailingStepEndsTheStartUpThereWithTheWindowOpen) {
    // A bad Zebra orientation makes a start-up step fail before any symbol fetch, and before the
    // command-line print. The result is a single error message.
    ini("[Impressora]\nOrientacaoZebra=x\n");
    EXPECT_EQ(parte({trabalhoCompleto()}), StartOutcome::Interactive);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_TRUE(pedidosFeitos().isEmpty());
    EXPECT_TRUE(install.exists("trabalho.qlk"));  // the command-line print did not run
    EXPECT_EQ(fins, 0);
}

TEST_F(StartupTest, PrintersThatCannotBeReadAreReportedAndStartUpGoesOn) {
    const StartOutcome partida =
        shell::executaPartida(janela(), CommandLine::parse({"", "OFFLINE"}),
                              []() -> QStringList { throw std::runtime_error("cups fora do ar"); });
    EXPECT_EQ(partida, StartOutcome::Interactive);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown()[0].text, "Erro Na Leitura Das Impressoras cups fora do ar");
    EXPECT_EQ(control<QTabWidget>(janela(), "Tabs")->currentIndex(), 0);
}

}  // namespace
}  // namespace qlk::test
