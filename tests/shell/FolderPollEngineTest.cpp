#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "engine/PrintContext.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramEnd.h"
#include "engine/Settings.h"
#include "platform/Dialogs.h"
#include "shell/FolderPoll.h"
#include "shell/SearchPageWindow.h"
#include "shell/SettingsPagesPrinting.h"
#include "tests/shell/WidgetInput.h"
#include "tests/support/TempInstall.h"
#include "tests/support/Undeletable.h"

#include <fcntl.h>
#include <unistd.h>

namespace qlk::shell {
namespace {

QByteArray job(const char* registro) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RECORDS><RECORD>"
               "<tip_rel>4</tip_rel><ect_reg>") +
           registro + "</ect_reg><des_nom>Destinatario</des_nom></RECORD></RECORDS>\n";
}

// Answers every question "Sim", after running what the test puts in the
// event loop of the box: a timer tick that arrives while the box is open.
class DialogsWithTick final : public platform::Dialogs {
public:
    DialogsWithTick() { platform::setDialogs(this); }
    ~DialogsWithTick() override { platform::setDialogs(nullptr); }
    DialogsWithTick(const DialogsWithTick&) = delete;
    DialogsWithTick& operator=(const DialogsWithTick&) = delete;

    int ask(const platform::MessageBox& box) override {
        texts.append(box.text);
        if (duringBox) {
            duringBox();
        }
        return 0;
    }

    std::function<void()> duringBox;
    QStringList texts;
};

// The poller in front of the real print engine, printing the polled jobs,
// whose records carry no authentication key, into PDF files.
class FolderPollEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        engine::GravaIni("Autenticacao", "Constante", "QLKTESTE1234");
        engine::GravaIni("URLs", "UrlSite", "http://127.0.0.1:9");
        QFile modelo(QStringLiteral(QLK_TEST_DATA_DIR "/shell/relatorios/Nelk.lrf"));
        ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
        install.writeFile("relatorios/Nelk.lrf", modelo.readAll());
        QDir().mkpath(install.path("pdf"));
        opcoes.impressoraZebra = engine::kSalvarEmPdf;
        opcoes.impressoraLaser = engine::kSalvarEmPdf;
        opcoes.caminhoPdf = install.path("pdf");
        engine::setProgramEndHandler([] {});

        chk.setChecked(true);
        txt.setText(pasta.path());
        timer.setInterval(5000);
        monitor.reset(connectFolderPoll(
            pagina,
            FolderPollServices{
                [this](const QString& a, int t, bool e) { pipeline.imprimir(a, t, e); },
                [this] { return pipeline.imprimindo(); },
                [this] { return pipeline.arquivoMantido(); }, &configuracao.bulk},
            nullptr));
    }
    void TearDown() override { engine::setProgramEndHandler({}); }

    void solta(const QString& nome, const QByteArray& conteudo) {
        QFile file(pasta.path() + "/" + nome);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(conteudo);
    }
    QStringList naPasta() const { return QDir(pasta.path()).entryList(QDir::Files); }
    qsizetype pdfs() const { return QDir(install.path("pdf")).entryList(QDir::Files).size(); }

    test::TempInstall install;
    DialogsWithTick dialogs;
    // What each print reads: the settings and options as they are then.
    engine::PrintSettings configuracao;
    engine::PrintOptions opcoes;
    engine::PrintPipeline pipeline{
        [this] { return engine::printContextNow(configuracao, opcoes); }};
    QTemporaryDir pasta;
    ProgramSettings ajustesDaPagina;
    SettingsPagesPrinting pagina{ajustesDaPagina};
    QCheckBox& chk = *test::control<QCheckBox>(pagina, "chkImpDirPer");
    QLabel& txt = *test::control<QLabel>(pagina, "txtImpDirPer");
    QTimer& timer = *test::control<QTimer>(pagina, "ImpPerDir");
    std::unique_ptr<FolderPoll> monitor;
};

TEST_F(FolderPollEngineTest, JobsWithoutKeysPrintInBulkModeOnePerTick) {
    solta("a.qlk", job("AB000000001BR"));
    solta("b.qlk", job("AB000000002BR"));
    monitor->ImpPerDirTimer();
    EXPECT_EQ(naPasta(), QStringList({"b.qlk"})) << dialogs.texts.join("|").toStdString();
    EXPECT_EQ(pdfs(), 1);
    EXPECT_FALSE(configuracao.bulk);
    monitor->ImpPerDirTimer();
    EXPECT_TRUE(naPasta().isEmpty());
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join("|").toStdString();

    // Outside the poller the keys count again.
    install.writeFile("aberto.qlk", job("AB000000003BR"));
    pipeline.imprimir(install.path("aberto.qlk"), 0, false);
    EXPECT_TRUE(install.exists("aberto.qlk"));
    EXPECT_FALSE(dialogs.texts.isEmpty());
}

// A job that is no XML is refused at every tick, and its message says which
// file of the folder it is.
TEST_F(FolderPollEngineTest, TheMessageOfARefusedJobNamesItsFile) {
    solta("b.qlk", "isto nao e xml");
    monitor->ImpPerDirTimer();
    monitor->ImpPerDirTimer();
    ASSERT_EQ(dialogs.texts.size(), 2) << dialogs.texts.join("|").toStdString();
    for (const QString& texto : dialogs.texts) {
        EXPECT_TRUE(texto.startsWith("Arquivo: " + pasta.path() + "/b.qlk\r\r"))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains("Erro No Arquivo XML")) << texto.toStdString();
    }
    EXPECT_EQ(naPasta(), QStringList({"b.qlk"}));
}

// The engine reads a job that the folder does not let it delete: printed once,
// however many ticks follow, the user told once, and the next file printed.
TEST_F(FolderPollEngineTest, AnUndeletableFilePrintsOnce) {
    solta("a.qlk", job("AB000000001BR"));
    const test::Undeletable undeletable(pasta.path() + "/a.qlk");
    if (!undeletable.ok()) {
        GTEST_SKIP() << "no file here can be made undeletable";
    }
    for (int tick = 0; tick < 4; ++tick) {
        install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0, tick)));  // one PDF name each
        monitor->ImpPerDirTimer();
    }
    EXPECT_EQ(pdfs(), 1);
    ASSERT_EQ(dialogs.texts.size(), 1) << dialogs.texts.join("|").toStdString();
    EXPECT_TRUE(dialogs.texts[0].contains(pasta.path() + "/a.qlk"));
    EXPECT_EQ(naPasta(), QStringList({"a.qlk"}));

    solta("b.qlk", job("AB000000002BR"));
    monitor->ImpPerDirTimer();
    EXPECT_EQ(pdfs(), 2);
    EXPECT_EQ(naPasta(), QStringList({"a.qlk"}));
    EXPECT_EQ(dialogs.texts.size(), 1);
}

TEST_F(FolderPollEngineTest, ANonUtf8FileNamePrints) {
    const QByteArray nome = QFile::encodeName(pasta.path()) + "/etiqueta\xe7\xe3o.qlk";
    const QByteArray conteudo = job("AB000000001BR");
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, conteudo.constData(), size_t(conteudo.size())), conteudo.size());
    ::close(fd);
    monitor->ImpPerDirTimer();
    EXPECT_EQ(pdfs(), 1) << dialogs.texts.join("|").toStdString();
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_NE(::access(nome.constData(), F_OK), 0);
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

// A tick that arrives while the poller's own print waits in a question must
// neither start a second print nor switch bulk mode off under the first.
TEST_F(FolderPollEngineTest, ATickDuringAQuestionOfAPrintWaits) {
    solta("a.qlk", job("AB000000001BR"));
    solta("b.qlk", job("AB000000002BR"));
    QFile primeiro(pasta.path() + "/a.qlk");
    ASSERT_TRUE(primeiro.open(QIODevice::ReadOnly));
    // The same job printed a moment ago: the engine asks before printing it again.
    engine::GravaIni("UltimoArquivo", "ShaArq",
                     QCryptographicHash::hash(primeiro.readAll(), QCryptographicHash::Md5).toHex());
    opcoes.impressoAntes = true;
    bool emMassaDuranteAPergunta = false;
    dialogs.duringBox = [&] {
        monitor->ImpPerDirTimer();
        emMassaDuranteAPergunta = configuracao.bulk;
    };

    monitor->ImpPerDirTimer();
    ASSERT_EQ(dialogs.texts.size(), 1) << dialogs.texts.join("|").toStdString();
    EXPECT_TRUE(emMassaDuranteAPergunta);
    EXPECT_EQ(naPasta(), QStringList({"b.qlk"}));
    EXPECT_EQ(pdfs(), 1);
    EXPECT_FALSE(configuracao.bulk);
    EXPECT_TRUE(timer.isActive());
}

}  // namespace
}  // namespace qlk::shell
