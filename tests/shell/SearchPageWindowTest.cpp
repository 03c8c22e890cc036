/*
 * Tests the search page inside the main window: the credentials and printing settings pages feed
 * it, and the jobs it fetches go through the engine. The same tests cover the printing page's
 * folder poller and a start from the command line. The fixture writes an ini that points the
 * remote system at the scripted server, sets an unreachable site address and an authentication
 * constant, moves the working folder to a temporary one and clears the automatic-run file name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

#include "engine/TestJobs.h"
#include "shell/AutomaticRun.h"
#include "shell/FolderPoll.h"
#include "shell/FrmPrincipal.h"
#include "shell/SearchPage.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/Startup.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/ScriptedRemoteServer.h"
#include "tests/shell/WidgetInput.h"

namespace qlk::test {
namespace {

using Reply = ScriptedRemoteServer::Reply;

// Queue checks and fetches share this script; the automatic run uses the next one.
const std::string kScript = "/tolm/remoto/ImpressaoRemota.php";
// Six per sheet with the new models (the flag's default) has its own script.
const std::string kAutomatic = "/tolm/remoto/NovaImpressaoRemotaNovosModelos.php";

// The copy is built from the array's size, so zero bytes in a job are kept.
std::string texto(const QByteArray& bytes) {
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The main window with its search page, folder poller and automatic run, over
// a throw-away installation whose remote system is the local stand-in. Jobs
// are the built-in test jobs of kind 27, which print nothing and complete.
class SearchPageWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ini("[URLs]\nUrlRemoto=" + remote.url("/tolm/remoto/").toUtf8() +
            "\nUrlSite=http://127.0.0.1:9\n[Autenticacao]\nConstante=QLKTESTE1234\n");
        anterior = QDir::currentPath();
        QDir::setCurrent(trabalho.path());
        // ArquivoAutomatico is shared global state and would otherwise carry over from an earlier
        // test.
        shell::ArquivoAutomatico.clear();
    }
    void TearDown() override {
        QDir::setCurrent(anterior);
        AppTest::TearDown();
    }

    ScriptedRemoteServer remote;
    QTemporaryDir trabalho;
    QString anterior;
};

TEST_F(SearchPageWindowTest, TheQueueUsesTheCredentialsPageAndPrintsThroughTheEngine) {
    // The check, then the fetch, which receives a test job of kind 27.
    remote.script(kScript, {{200, ""}, {200, texto(engine::montaXmlTeste("27", 0))}});
    shell::FrmPrincipal& j = janela();
    shell::SearchPage& busca = j.searchPage();
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->widget(0), &busca);
    // The user, password and release option come from the credentials page: the check body starts
    // with these values, and the option adds LiberarRegistro=1 to the fetch.
    control<QLineEdit>(j.credentialsPage(), "txtUsr")->setText("loja");
    control<QLineEdit>(j.credentialsPage(), "txtPwd")->setText("senha");
    control<QCheckBox>(j.credentialsPage(), "optLiberarAposImpressao")->setChecked(true);
    control<QLineEdit>(busca, "txtRegistro")->setText("JT1BR");
    teclaEm(control<QLineEdit>(busca, "txtRegistro"), Qt::Key_Return);
    dialogs.answer("Sim");  // go on without printers: kind 27 prints nothing
    busca.ImprimeFila();

    const auto bodies = remote.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_TRUE(bodies[0].starts_with("Usr=loja&Pwd=senha&")) << bodies[0];
    EXPECT_TRUE(bodies[1].ends_with("&LiberarRegistro=1")) << bodies[1];
    // The engine read the fetched job: it deletes a job once it holds its records.
    EXPECT_FALSE(QFile::exists(trabalho.path() + "/TempImp.qlk"))
        << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(busca.fila().vazia());
}

TEST_F(SearchPageWindowTest, TheSettingsLoadFillsTheSearchPage) {
    // The stored values fill the page: field 3 shows "Nota Fiscal", print type 8 shows its name,
    // and the stored size 5 wins over type 8's table size of 6.
    ini(ini() + "[ImpressaoAR]\nCampoBusca=3\nTipoAR=8\nImprimeTres=1\nQtdImpressao=5\n");
    shell::FrmPrincipal& j = janela();
    j.LerConfig();
    const shell::SearchPage& busca = j.searchPage();
    EXPECT_EQ(control<QComboBox>(busca, "cmbCampoBusca")->currentText(), "Nota Fiscal");
    EXPECT_EQ(control<QComboBox>(busca, "cmbAR")->currentText(), "Etiqueta Correios 6xFolha");
    EXPECT_TRUE(control<QCheckBox>(busca, "chkImp")->isChecked());
    EXPECT_EQ(control<QSpinBox>(busca, "SpinQtd")->value(), 5);
    EXPECT_EQ(busca.info(), "Aguardando Leitura...");
}

TEST_F(SearchPageWindowTest, ThePrintingPagesFolderOptionDrivesThePoller) {
    QTemporaryDir pasta;
    QByteArray job = engine::montaXmlTeste("27", 0);
    // A prefix to the authentication key makes it no longer match.
    job.replace("<aut_key>", "<aut_key>x");  // a key that no longer matches
    QFile arquivo(pasta.path() + "/lote.qlk");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(job);
    arquivo.close();

    shell::SettingsPagesPrinting& p = impressao();
    control<QCheckBox>(p, "chkImpDirPer")->click();
    EXPECT_TRUE(control<QPushButton>(p, "cmdImpDirPer")->isEnabled());
    control<QLabel>(p, "txtImpDirPer")->setText(pasta.path());
    dialogs.answer("Sim");
    // One poll is run by hand: the job file is gone afterwards, the timer is running and bulk
    // printing stays off.
    janela().folderPoll().ImpPerDirTimer();
    EXPECT_FALSE(arquivo.exists()) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(control<QTimer>(p, "ImpPerDir")->isActive());
    EXPECT_FALSE(janela().configuracao().print.bulk);

    // Turning the option off stops the timer and empties the folder text.
    control<QCheckBox>(p, "chkImpDirPer")->click();
    EXPECT_FALSE(control<QTimer>(p, "ImpPerDir")->isActive());
    EXPECT_TRUE(control<QLabel>(p, "txtImpDirPer")->text().isEmpty());
}

TEST_F(SearchPageWindowTest, AnAutomaticStartFetchesOpensAndEnds) {
    // The automatic run receives a PDF from its own script.
    remote.script(kAutomatic, {{200, "%PDF-1.4 folhas"}});
    ini(ini() +
        "[ImpressaoAutomatica]\nUsuario=auto\nTipoImpressao=2\nOrdemImpressao=3\n"
        "ConfirmaImp=0\n");
    EXPECT_EQ(
        shell::executaPartida(janela(), shell::CommandLine::parse({"ImpressaoAutomatica", "OFFLINE"}),
                              [] { return kImpressorasTeste; }),
        shell::StartOutcome::Ended);
    // The PDF is saved under TmpArqs in the installation and opened once by its local path.
    const QString salvo = install.path("TmpArqs/TempImp_2.pdf");
    ASSERT_EQ(remote.bodies().size(), 1u) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(install.readFile("TmpArqs/TempImp_2.pdf"), "%PDF-1.4 folhas");
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), salvo);
    ASSERT_EQ(remote.bodies().size(), 1u);
    // The body carries the stored user, an empty password, Ordem=3 from OrdemImpressao and Saida=2
    // from TipoImpressao, and no dialog is shown.
    EXPECT_TRUE(remote.bodies()[0].starts_with("Usr=auto&Pwd=&Ordem=3&Saida=2&"))
        << remote.bodies()[0];
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
}

}  // namespace
}  // namespace qlk::test
