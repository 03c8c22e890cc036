// The main routine as the program runs it, with its real event loop and its
// real end: how each way of ending ends the program, with or without the main
// window's close handling, and what a start-up print shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "engine/LabelDataSet.h"
#include "engine/ProgramEnd.h"
#include "engine/Progress.h"
#include "engine/TestJobs.h"
#include "platform/FileLock.h"
#include "shell/FrmPrincipal.h"
#include "shell/Startup.h"
#include "tests/shell/UpdateTestSupport.h"
#include "tests/shell/WidgetInput.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempInstall.h"

namespace qlk::test {
namespace {

// What the main routine returns when the program did not end by itself.
constexpr int kNaoEncerrou = 99;

// Closes every modal box the way a user would, a moment after it appears,
// and keeps its text. Real boxes run their own event loop, which is where an
// end request used to get lost.
class UsuarioQueFechaCaixas : public QObject {
public:
    UsuarioQueFechaCaixas() {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                textos.append(caixa->text());
                for (QAbstractButton* botao : caixa->buttons()) {
                    if (!sim.isEmpty() && caixa->text().contains(sim) &&
                        botao->text() == QLatin1String("Sim")) {
                        botao->click();
                        return;
                    }
                }
                caixa->reject();
            }
        });
        timer_.start();
    }
    QStringList textos;
    QString sim;  // a box whose text holds this is answered "Sim"

private:
    QTimer timer_;
};

// A program folder with the shipped templates, settings that print into PDF,
// an update server that offers a newer archive on both lists, and, in the
// program folder (not the current directory, which is another), a stand-in
// updater that counts its starts.
class MainRoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setProgramEndHandler({});
        ASSERT_TRUE(pasta_.isValid());
        anterior_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(pasta_.path()));
        QDirIterator modelos(QStringLiteral(QLK_SOURCE_DIR "/relatorios"), QDir::Files);
        while (modelos.hasNext()) {
            const QString origem = modelos.next();
            install.writeFile("relatorios/" + QFileInfo(origem).fileName(), lerArquivo(origem));
        }
        install.writeFile("ini/QLK.ini", "[URLs]\nUrlAtualizador=" + updates.base().toUtf8() +
                                             "\nUrlSite=http://127.0.0.1:9\n"
                                             "[Atualizacoes]\nCodigoProduto=12345678\n"
                                             "[Autenticacao]\nConstante=QLKTESTE1234\n"
                                             "[Impressora]\nPrtZebra=SALVAR EM ARQUIVO PDF\n"
                                             "PrtLaser=SALVAR EM ARQUIVO PDF\n"
                                             "[Impressao]\nCaminhoPDF=" +
                                             install.path("pdf").toUtf8() + "\nOpenPDF=0\n");
        const std::string lista = "A|" + updates.base().toStdString() + "/v|qlk64_9999.zip";
        updates.setList64({200, lista});
        updates.setPlainList({200, lista});

        QFile atualizador(atualizadorFalso());
        ASSERT_TRUE(atualizador.open(QIODevice::WriteOnly));
        atualizador.write("#!/bin/sh\necho inicio >> \"$0.inicios\"\n");
        atualizador.close();
        ASSERT_TRUE(atualizador.setPermissions(atualizador.permissions() | QFile::ExeOwner));

        // Should the program not end, its loop is ended with a code of its own.
        guarda_.setSingleShot(true);
        QObject::connect(&guarda_, &QTimer::timeout, [] { QCoreApplication::exit(kNaoEncerrou); });
        acao_.setSingleShot(true);
    }
    void TearDown() override {
        guarda_.stop();
        acao_.stop();
        shell::FrmPrincipal::setBandejaDisponivel({});
        engine::setProgramEndHandler({});
        engine::setProgressView(nullptr);
        QDir::setCurrent(anterior_);
    }

    static QByteArray lerArquivo(const QString& caminho) {
        QFile arquivo(caminho);
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }
    QString atualizadorFalso() const { return install.path("AtualizadorQLK"); }

    // Runs the main routine; `depois` acts on the main window once the event
    // loop runs.
    int executa(const QStringList& argumentos,
                std::function<void(shell::FrmPrincipal&)> depois = {}) {
        if (depois) {
            acao_.callOnTimeout([depois] {
                for (QWidget* janela : QApplication::topLevelWidgets()) {
                    if (auto* principal = qobject_cast<shell::FrmPrincipal*>(janela)) {
                        depois(*principal);
                    }
                }
            });
            acao_.start(0);
        }
        guarda_.start(30000);
        const int codigo = shell::ProgramaPrincipal(argumentos);
        guarda_.stop();
        acao_.stop();
        return codigo;
    }

    // How often the stand-in updater was started: waits for the first start
    // when one is expected, then a moment for any further one.
    int iniciosDoAtualizador(bool esperaUm) const {
        const QString registro = atualizadorFalso() + QStringLiteral(".inicios");
        QDeadlineTimer prazo(esperaUm ? 20000 : 0);
        while (!QFile::exists(registro) && !prazo.hasExpired()) {
            QThread::msleep(20);
        }
        QThread::msleep(500);
        return int(lerArquivo(registro).count('\n'));
    }
    bool dataDaVerificacaoGravada() const {
        return install.readFile("ini/QLK.ini").contains("DtaUltAtu");
    }

    QString trabalho(const QString& tipo) {
        install.writeFile("trabalho.qlk", engine::montaXmlTeste(tipo, 0));
        return install.path("trabalho.qlk");
    }

    TempInstall install;
    UpdateServer updates;

private:
    QTemporaryDir pasta_;
    QString anterior_;
    QTimer guarda_;
    QTimer acao_;
};

TEST_F(MainRoutineTest, TrayCloseEndsTheProgramWithTheCloseHandling) {
    shell::FrmPrincipal::setBandejaDisponivel([] { return true; });
    install.writeFile("ImpQlk.csv", "x;\r\n");
    bool naBandeja = false;
    const int codigo = executa({"", "OFFLINE"}, [&](shell::FrmPrincipal& janela) {
        control<QPushButton>(janela, "cmdMinimizar")->click();
        QTimer::singleShot(100, &janela, [&naBandeja, &janela] {
            naBandeja =
                !janela.isVisible() && control<QSystemTrayIcon>(janela, "Minimizador")->isVisible();
            control<QMenu>(janela, "mnuTray")
                ->findChild<QAction*>(QStringLiteral("mnuFechar"))
                ->trigger();
        });
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(naBandeja);
    // The close handling ran: the data set is gone and today's check was made.
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
    EXPECT_TRUE(dataDaVerificacaoGravada());
    EXPECT_EQ(iniciosDoAtualizador(true), 1);
}

// In the tray the main window is hidden: a print there (the folder poller's)
// closes the progress window, the last visible one, and the program goes on.
TEST_F(MainRoutineTest, APrintWhileInTheTrayLeavesTheProgramRunning) {
    shell::FrmPrincipal::setBandejaDisponivel([] { return true; });
    constexpr int kAindaRodando = 7;
    const int codigo = executa({"", "OFFLINE"}, [](shell::FrmPrincipal& janela) {
        control<QPushButton>(janela, "cmdMinimizar")->click();
        QTimer::singleShot(100, &janela, [] {
            engine::progress().show();
            engine::progress().close();
            QTimer::singleShot(300, [] { QCoreApplication::exit(kAindaRodando); });
        });
    });
    EXPECT_EQ(codigo, kAindaRodando);
    EXPECT_FALSE(dataDaVerificacaoGravada());
}

TEST_F(MainRoutineTest, AForcedUpdateStartsOneUpdaterAndEndsWithoutTheCloseHandling) {
    install.writeFile("ImpQlk.csv", "x;\r\n");
    const int codigo = executa({"", "OFFLINE"}, [](shell::FrmPrincipal& janela) {
        control<QAction>(janela, "mnuForcarAtualizacao")->trigger();
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(iniciosDoAtualizador(true), 1);
    EXPECT_FALSE(dataDaVerificacaoGravada());
    EXPECT_TRUE(install.exists("ImpQlk.csv"));
}

TEST_F(MainRoutineTest, AForcedUpdateFromTheAboutBoxClosesTheBoxAndEnds) {
    UsuarioQueFechaCaixas usuario;
    usuario.sim = QStringLiteral("Deseja Atualizar Agora?");
    const int codigo = executa({"", "OFFLINE"}, [](shell::FrmPrincipal& janela) {
        // The box's update link, clicked while the box runs its own loop.
        QTimer::singleShot(100, &janela, [] {
            QWidget* sobre = QApplication::activeModalWidget();
            ASSERT_NE(sobre, nullptr);
            auto* link = sobre->findChild<QLabel*>(QStringLiteral("lblVerificarAtualizacao"));
            ASSERT_NE(link, nullptr);
            QMouseEvent clique(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(link, &clique);
        });
        control<QAction>(janela, "mnuAjudaSobre")->trigger();
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(usuario.textos.size(), 1) << usuario.textos.join('|').toStdString();
    EXPECT_EQ(iniciosDoAtualizador(true), 1);
    EXPECT_FALSE(dataDaVerificacaoGravada());
}

TEST_F(MainRoutineTest, ACompletedCommandLinePrintEndsWithoutTheCloseHandling) {
    // Kind 27 prints nothing and completes.
    const int codigo = executa({trabalho("27"), "OFFLINE"});
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(install.exists("trabalho.qlk"));
    EXPECT_FALSE(dataDaVerificacaoGravada());
    EXPECT_EQ(iniciosDoAtualizador(false), 0);
}

// Records each painting of the progress window's text, with the text painted.
class PinturasDoProgresso : public QObject {
public:
    PinturasDoProgresso() { qApp->installEventFilter(this); }
    ~PinturasDoProgresso() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && objeto->objectName() == QLatin1String("mensagem")) {
            auto* rotulo = static_cast<QLabel*>(objeto);
            if (rotulo->window()->objectName() == QLatin1String("frmFuncoes")) {
                textos.append(rotulo->text());
            }
        }
        return false;
    }
    QStringList textos;
};

TEST_F(MainRoutineTest, AStartUpPrintShowsTheProgressWindowWithItsText) {
    PinturasDoProgresso pinturas;
    EXPECT_EQ(executa({trabalho("27"), "OFFLINE"}), 0);
    EXPECT_TRUE(pinturas.textos.contains(QStringLiteral("Preparando Impressão ...")))
        << pinturas.textos.join('|').toStdString();
}

TEST_F(MainRoutineTest, AFailedReturnReceiptBuildEndsTheProgramPastTheNextBox) {
    UsuarioQueFechaCaixas usuario;
    // A plain file where the symbol folder must be made.
    install.writeFile("TempDM", "não é pasta");
    const QString job = trabalho("2");
    const int codigo = executa(
        {"", "OFFLINE"}, [job](shell::FrmPrincipal& janela) { janela.imprimir(job, 0, false); });
    // Nothing was printed: the end says so.
    EXPECT_EQ(codigo, 1);
    ASSERT_FALSE(usuario.textos.isEmpty());
    EXPECT_TRUE(usuario.textos.constFirst().startsWith(
        QStringLiteral("Erro: Não Consegui Criar O Diretório TempDM")))
        << usuario.textos.join('|').toStdString();
    EXPECT_FALSE(dataDaVerificacaoGravada());
}

// A command-line print that made no output ends the program past its box
// with the failure status, so that a script or the automatic run never takes
// it for labels that exist; one that printed ends with 0.
TEST_F(MainRoutineTest, ACommandLinePrintWithoutOutputEndsWithTheFailureStatus) {
    // Room for the settings, a label's data set and its symbol, not for a PDF.
    constexpr rlim_t kPastaPdfCheia = 12 * 1024;
    struct Caso {
        const char* tipo;
        rlim_t limite;
        const char* caixa;  // the start of the box's text; nullptr: no box
        int codigo;
    };
    const Caso casos[] = {
        {"1", kPastaPdfCheia, "Não foi possível gravar o arquivo PDF", 1},
        {"9", kPastaPdfCheia, "Não foi possível gravar o arquivo PDF", 1},
        {"47", kPastaPdfCheia, "Não foi possível gravar o arquivo PDF", 1},
        {"49", RLIM_INFINITY, "Modelo De Relatório Não Localizado", 1},
        {"1", RLIM_INFINITY, nullptr, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tipo) + (caso.limite == RLIM_INFINITY ? "" : ", full"));
        engine::setProgramEndHandler({});
        QDir(install.path("pdf")).removeRecursively();
        UsuarioQueFechaCaixas usuario;
        // The test job's first label.
        const QByteArray xml = engine::montaXmlTeste(QLatin1String(caso.tipo), 0);
        install.writeFile("trabalho.qlk", xml.left(xml.indexOf("</RECORD>") + 9) + "</RECORDS>");
        const QString job = install.path("trabalho.qlk");
        int codigo = -1;
        {
            const FileSizeLimit pastaPdf(caso.limite);
            ASSERT_TRUE(pastaPdf.ok());
            codigo = executa({job, "OFFLINE"});
        }
        EXPECT_EQ(codigo, caso.codigo);
        EXPECT_EQ(QDir(install.path("pdf")).entryList(QDir::Files).size(),
                  caso.codigo == 0 ? 1 : 0);
        if (caso.caixa == nullptr) {
            EXPECT_EQ(usuario.textos, QStringList());
        } else {
            ASSERT_EQ(usuario.textos.size(), 1) << usuario.textos.join('|').toStdString();
            EXPECT_TRUE(usuario.textos.constFirst().startsWith(QString::fromUtf8(caso.caixa)))
                << usuario.textos.constFirst().toStdString();
        }
    }
}

// While another program on the folder prints, a command-line print waits for
// it, saying so in the progress window, and leaves the other's data set alone
// (the close handling of a window too); then it prints its own job whole.
TEST_F(MainRoutineTest, APrintWaitsInTheProgressWindowWhileAnotherProgramPrints) {
    PinturasDoProgresso pinturas;
    auto outra = std::make_unique<platform::FileLock>(engine::caminhoTravaDataSet());
    ASSERT_TRUE(outra->lock());
    const QByteArray daOutra = "o conjunto de dados da outra impressão;\r\n";
    install.writeFile("ImpQlk.csv", daOutra);
    bool intacto = false;
    QTimer fimDaOutra;
    fimDaOutra.setSingleShot(true);
    QObject::connect(&fimDaOutra, &QTimer::timeout, [&] {
        engine::removeDataSetUnlessHeld();
        intacto = install.readFile("ImpQlk.csv") == daOutra;
        QFile::remove(install.path("ImpQlk.csv"));
        outra.reset();
    });
    fimDaOutra.start(1500);
    EXPECT_EQ(executa({trabalho("4"), "OFFLINE"}), 0);
    EXPECT_TRUE(intacto);
    EXPECT_FALSE(outra);
    EXPECT_TRUE(pinturas.textos.contains(QStringLiteral(
        "Aguarde, Outra Impressão Está Em Andamento Nesta Pasta Do QLK. Esta Impressão Começa "
        "Assim Que Ela Terminar...")))
        << pinturas.textos.join('|').toStdString();
    EXPECT_EQ(QDir(install.path("pdf")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
}

// Qt's own dialogs speak Portuguese too, whatever the session's locale.
TEST(ApplicationSetUpTest, QtsOwnDialogsSpeakPortugueseWhateverTheLocale) {
    const QLocale antes;
    QLocale::setDefault(QLocale::c());
    shell::preparaAplicacao();
    QLocale::setDefault(antes);
    struct Caso {
        const char* contexto;
        const char* ingles;
        const char* portugues;
    };
    const Caso casos[] = {
        {"QFileDialog", "Look in:", "Procurar em:"},
        {"QFileDialog", "File &name:", "&Nome do arquivo:"},
        {"QFileDialog", "Files of type:", "Arquivos do tipo:"},
        {"QFileDialog", "&Open", "&Abrir"},
        {"QPlatformTheme", "Cancel", "Cancelar"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ingles);
        EXPECT_EQ(QCoreApplication::translate(caso.contexto, caso.ingles),
                  QString::fromUtf8(caso.portugues));
    }
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

}  // namespace
}  // namespace qlk::test
