/*
 * Tests the dropped-files folder poller: `arquivoDaVez`, which picks the next job file of a
 * folder, and the `FolderPoll` that `connectFolderPoll` attaches to the printing page. The fixture
 * gives the poller a recorder as print function, plus busy and kept queries read from fixture
 * flags and a pointer to the bulk-mode flag. Each test drops files, calls `ImpPerDirTimer` as a
 * tick would, and then checks the recorded prints, the dialogs shown, the bulk flag and the page's
 * timer.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include "tests/shell/WidgetInput.h"

#include <stdexcept>

#include "shell/FolderPoll.h"
#include "shell/SearchPageWindow.h"
#include "shell/SettingsPagesPrinting.h"
#include "tests/shell/PrintRecorder.h"
#include "tests/support/ScriptedDialogs.h"

#include <fcntl.h>
#include <unistd.h>

namespace qlk::shell {
namespace {

// Creates a file with the given bytes. The default content is an empty record list. An ASSERT
// failure here returns only from this helper, not from the calling test.
void cria(const QString& caminho, const QByteArray& conteudo = "<RECORDS/>") {
    QFile file(caminho);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << caminho.toStdString();
    file.write(conteudo);
}

// The printing page with its folder controls and timer, a dropped-files
// folder and a recorder in place of the print engine. The tick is driven
// directly.
class FolderPollTest : public ::testing::Test {
protected:
    // Puts the page in the state of a saved, enabled folder option, so each test starts with a
    // running poller.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        // Lets the recorder see the bulk flag as it stands when a print is made; `call.emMassa` is
        // checked against it.
        impressora.emMassa = &emMassa;
        timer.setInterval(5000);
        // Replaces the folder dialog: it keeps the folder it was opened on and returns
        // `escolhida`, where an empty string plays a cancel.
        pagina.setFolderChooser([this](QWidget*, const QString& atual) {
            atualNoSeletor = atual;
            return escolhida;
        });
        // The third argument is the owner object; with nullptr the unique_ptr is the only holder
        // and deletes the poller.
        monitor.reset(
            connectFolderPoll(pagina,
                              FolderPollServices{impressora.funcao(), [this] { return ocupado; },
                                                 [this] { return mantido; }, &emMassa},
                              nullptr));
        chk.setChecked(true);
        txt.setText(pasta.path());
        txt.setEnabled(true);
        cmd.setEnabled(true);
        timer.start();
    }

    QString em(const QString& nome) const { return pasta.path() + "/" + nome; }
    // Base names of the printed files in call order, e.g. "/tmp/x/a.qlk" becomes "a.qlk" through
    // `section('/', -1)`.
    QStringList impressos() const {
        QStringList nomes;
        for (const auto& call : impressora.calls) {
            nomes.append(call.arquivo.section('/', -1));
        }
        return nomes;
    }

    QTemporaryDir pasta;
    ProgramSettings ajustesDaPagina;
    // Declared after `ajustesDaPagina`, so the settings exist when the page is built; the control
    // references below rely on `pagina` being declared before them.
    SettingsPagesPrinting pagina{ajustesDaPagina};
    // The controls are looked up by object name on the page.
    QCheckBox& chk = *test::control<QCheckBox>(pagina, "chkImpDirPer");
    QLabel& txt = *test::control<QLabel>(pagina, "txtImpDirPer");
    QPushButton& cmd = *test::control<QPushButton>(pagina, "cmdImpDirPer");
    QTimer& timer = *test::control<QTimer>(pagina, "ImpPerDir");
    test::PrintRecorder impressora;
    // Returned by the busy query; while true, a tick prints nothing.
    bool ocupado = false;
    bool emMassa = false;  // the program's bulk mode, which the poller sets
    bool mantido = false;  // what the engine says of the job file after its print
    test::ScriptedDialogs dialogs;
    QString escolhida;
    QString atualNoSeletor;
    std::unique_ptr<FolderPoll> monitor;
};

TEST(FolderPollChoiceTest, OnlyTheFirstMatchCountsAndOnlyWhenItIsAPlainName) {
    struct Case {
        const char* descricao;
        QStringList arquivos;
        QStringList pastas;
        QString esperado;
    };
    // "first by name": "a.qlk" sorts first, so it is chosen. "extension in any case": "B.QLK"
    // precedes "c.qlk" because capitals sort first. In "a blank holds the folder" and "a folder
    // holds it too", the first match by name is unusable, so nothing is chosen, even though a
    // plain later file exists.
    const Case cases[] = {
        {"empty folder", {}, {}, ""},
        {"no job files", {"a.txt", "qlk", "b.qlk.bak"}, {}, ""},
        {"first by name", {"c.qlk", "a.qlk", "b.qlk"}, {}, "a.qlk"},
        {"extension in any case", {"B.QLK", "c.qlk"}, {}, "B.QLK"},
        {"a blank holds the folder", {"lote 1.qlk", "m.qlk"}, {}, ""},
        {"a blank further on does not", {"a.qlk", "lote 1.qlk"}, {}, "a.qlk"},
        {"a folder holds it too", {"b.qlk"}, {"a.qlk"}, ""},
        {"hidden files are met", {".x.qlk", "y.qlk"}, {}, ".x.qlk"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& nome : c.arquivos) {
            cria(dir.path() + "/" + nome);
        }
        for (const QString& nome : c.pastas) {
            QDir(dir.path()).mkdir(nome);
        }
        // `nome` holds bytes; an empty optional compares as an empty string.
        const std::optional<FolderEntry> escolhido = arquivoDaVez(dir.path());
        EXPECT_EQ(escolhido ? QString::fromUtf8(escolhido->nome) : QString(), c.esperado)
            << c.descricao;
    }
}

// Four ticks for three files: one print per tick, and the fourth tick finds the folder empty. Bulk
// mode is on during each print (`call.emMassa`) and off again once each tick ends.
TEST_F(FolderPollTest, FilesDroppedTogetherPrintOnePerTickInBulkMode) {
    for (const char* nome : {"b.qlk", "c.qlk", "a.qlk"}) {
        cria(em(nome), nome);
    }
    for (int tick = 0; tick < 4; ++tick) {
        monitor->ImpPerDirTimer();
        EXPECT_TRUE(timer.isActive()) << tick;
        EXPECT_FALSE(emMassa) << tick;
    }
    EXPECT_EQ(impressos(), QStringList({"a.qlk", "b.qlk", "c.qlk"}));
    for (const auto& call : impressora.calls) {
        EXPECT_EQ(call.tipo, 0);
        EXPECT_FALSE(call.encerrar);
        EXPECT_TRUE(call.emMassa);
        // `cria` wrote each file's own name as its content, so this ties each print to the right
        // file.
        EXPECT_EQ(call.conteudo, call.arquivo.section('/', -1).toUtf8());
    }
    EXPECT_EQ(timer.interval(), 5000);
}

// The blank name sorts before "m.qlk" and blocks it on every tick. Renaming the file unblocks the
// folder, and that tick prints only the renamed file.
TEST_F(FolderPollTest, ANameWithABlankIsNeverPrintedAndHoldsTheRest) {
    cria(em("lote 1.qlk"));
    cria(em("m.qlk"));
    for (int tick = 0; tick < 3; ++tick) {
        monitor->ImpPerDirTimer();
    }
    EXPECT_TRUE(impressora.calls.empty());
    EXPECT_TRUE(QFile::exists(em("m.qlk")));
    QFile::rename(em("lote 1.qlk"), em("lote1.qlk"));
    monitor->ImpPerDirTimer();
    EXPECT_EQ(impressos(), QStringList({"lote1.qlk"}));
}

// A busy tick neither prints nor stops the timer nor sets bulk mode; the next free tick prints.
TEST_F(FolderPollTest, APrintInProgressHoldsTheTickUntilALaterOne) {
    cria(em("a.qlk"));
    ocupado = true;
    monitor->ImpPerDirTimer();
    EXPECT_TRUE(impressora.calls.empty());
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(emMassa);
    ocupado = false;
    monitor->ImpPerDirTimer();
    EXPECT_EQ(impressos(), QStringList({"a.qlk"}));
}

// Three ticks that must all do nothing: option unchecked, folder gone, and folder text empty.
TEST_F(FolderPollTest, ATickDoesNothingWithTheOptionOffOrTheFolderMissing) {
    cria(em("a.qlk"));
    chk.setChecked(false);
    monitor->ImpPerDirTimer();
    chk.setChecked(true);
    txt.setText(em("sumiu"));
    monitor->ImpPerDirTimer();
    txt.setText(QString());
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(pasta.path());  // an empty folder text is no folder, not the working one
    monitor->ImpPerDirTimer();
    QDir::setCurrent(anterior);
    EXPECT_TRUE(impressora.calls.empty());
    EXPECT_TRUE(timer.isActive());
}

// The print function throws. The exception leaves the tick, yet bulk mode, which was set
// beforehand, ends up off and the timer keeps running.
TEST_F(FolderPollTest, AFailedPrintLeavesBulkModeOffAndPollingOn) {
    cria(em("a.qlk"));
    emMassa = true;  // as a start with QLKEMMASSA leaves it
    monitor.reset(connectFolderPoll(
        pagina,
        FolderPollServices{[](const QString&, int, bool) { throw std::runtime_error("falhou"); },
                           [] { return false; },
                           {},
                           &emMassa},
        nullptr));
    EXPECT_THROW(monitor->ImpPerDirTimer(), std::runtime_error);
    EXPECT_FALSE(emMassa);
    EXPECT_TRUE(timer.isActive());
}

// The engine does not delete the file and the kept query is false, so `a.qlk` stays first and is
// printed at every tick, while `b.qlk` is never reached.
TEST_F(FolderPollTest, AJobTheEngineKeepsIsOfferedAgainAtEveryTick) {
    cria(em("a.qlk"));
    cria(em("b.qlk"));
    impressora.apagaLido = false;
    monitor->ImpPerDirTimer();
    monitor->ImpPerDirTimer();
    EXPECT_EQ(impressos(), QStringList({"a.qlk", "a.qlk"}));
}

// A folder that lets the engine read its files but not delete them: each
// prints once, the user hears of each once, and the files behind go on.
TEST_F(FolderPollTest, AFileTheFolderKeepsPrintsOnceUntilItChanges) {
    // Unlike the previous test, the kept query returns true here. Ticks three and four find only
    // files already printed, and they print nothing.
    cria(em("a.qlk"), "a");
    cria(em("b.qlk"), "b");
    impressora.apagaLido = false;
    mantido = true;
    for (int tick = 0; tick < 4; ++tick) {
        monitor->ImpPerDirTimer();
        EXPECT_TRUE(timer.isActive()) << tick;
    }
    EXPECT_EQ(impressos(), QStringList({"a.qlk", "b.qlk"}));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].caption, QString::fromUtf8("Atenção:"));
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("O Arquivo " + em("a.qlk") + " Foi Impresso"))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[1].text.contains(em("b.qlk")));

    // New contents under the old name make the file a job again. Of the two ticks, one prints it
    // and one shows its dialog, for three dialogs in all.
    cria(em("a.qlk"), "a, mudado");  // a new job under the old name
    monitor->ImpPerDirTimer();
    monitor->ImpPerDirTimer();
    EXPECT_EQ(impressos(), QStringList({"a.qlk", "b.qlk", "a.qlk"}));
    EXPECT_EQ(impressora.calls.back().conteudo, "a, mudado");
    EXPECT_EQ(dialogs.shown().size(), 3);
}

// Another program polls the same folder and ticks while this one prints:
// whichever takes a file first prints it, the other passes over it, and no
// file is printed by both, also one that the folder keeps.
TEST_F(FolderPollTest, TwoPollersOfOneFolderNeverPrintAFileTwice) {
    // For each case, the other poller's tick runs inside this poller's print, while this one holds
    // its file. Tick 0: A takes `a.qlk`, and meanwhile B takes `b.qlk`; then B's own tick takes
    // `c.qlk`. Tick 1: A takes `d.qlk`. That gives the expected split.
    struct Case {
        const char* descricao;
        bool pastaMantem;
        QStringList esperadosA;
        QStringList esperadosB;
    };
    const Case cases[] = {
        {"files deleted once read", false, {"a.qlk", "d.qlk"}, {"b.qlk", "c.qlk"}},
        {"files the folder keeps", true, {"a.qlk", "d.qlk"}, {"b.qlk", "c.qlk"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir comum;
        for (const char* nome : {"a.qlk", "b.qlk", "c.qlk", "d.qlk"}) {
            cria(comum.path() + "/" + nome, nome);
        }
        ProgramSettings ajustesB;
        SettingsPagesPrinting paginaB{ajustesB};
        QCheckBox& chkB = *test::control<QCheckBox>(paginaB, "chkImpDirPer");
        QLabel& txtB = *test::control<QLabel>(paginaB, "txtImpDirPer");
        test::PrintRecorder impressoraB;
        // Both recorders delete or keep read files alike, to match the folder's behaviour in each
        // case.
        impressoraB.apagaLido = !c.pastaMantem;
        impressora.apagaLido = !c.pastaMantem;
        impressora.calls.clear();
        mantido = c.pastaMantem;
        chkB.setChecked(true);
        txtB.setText(comum.path());
        txt.setText(comum.path());
        // Owned by `paginaB`, and this poller by `donoEste`; both go away with their owners at the
        // end of each iteration.
        FolderPoll& outro =
            *connectFolderPoll(paginaB,
                               FolderPollServices{impressoraB.funcao(), [] { return false; },
                                                  [&c] { return c.pastaMantem; }},
                               &paginaB);
        // The other program's tick comes while this one prints.
        const PrintJobFile imprimeEste = impressora.funcao();
        QObject donoEste;
        FolderPoll& este = *connectFolderPoll(
            pagina,
            FolderPollServices{[&](const QString& arquivo, int tipo, bool encerrar) {
                                   outro.ImpPerDirTimer();
                                   imprimeEste(arquivo, tipo, encerrar);
                               },
                               [] { return false; }, [&c] { return c.pastaMantem; }},
            &donoEste);
        for (int tick = 0; tick < 4; ++tick) {
            este.ImpPerDirTimer();
            outro.ImpPerDirTimer();
        }
        QStringList porA;
        for (const auto& call : impressora.calls) {
            porA.append(call.arquivo.section('/', -1));
            EXPECT_EQ(call.conteudo, call.arquivo.section('/', -1).toUtf8()) << c.descricao;
        }
        QStringList porB;
        for (const auto& call : impressoraB.calls) {
            porB.append(call.arquivo.section('/', -1));
            EXPECT_EQ(call.conteudo, call.arquivo.section('/', -1).toUtf8()) << c.descricao;
        }
        EXPECT_EQ(porA, c.esperadosA) << c.descricao;
        EXPECT_EQ(porB, c.esperadosB) << c.descricao;
    }
}

// Names are bytes: one written in Latin-1 ("ação" as e7 e3) is met in its
// place in the order, printed, and deleted like any other.
TEST_F(FolderPollTest, ANameThatIsNoUtf8PrintsLikeAnyOther) {
    // The name is built as raw bytes and created with open(2), so no QString conversion touches
    // the two Latin-1 bytes.
    const QByteArray nome = QFile::encodeName(pasta.path()) + "/a\xe7\xe3o.qlk";
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);
    cria(em("b.qlk"), "b");

    impressora.apagaLido = false;  // refused: the original stays and is offered again
    monitor->ImpPerDirTimer();
    EXPECT_EQ(::access(nome.constData(), F_OK), 0);
    impressora.apagaLido = true;
    monitor->ImpPerDirTimer();
    ASSERT_EQ(impressora.calls.size(), 2u);
    EXPECT_EQ(impressora.calls[1].conteudo, "latin");
    EXPECT_TRUE(impressora.calls[1].emMassa);
    // The engine is given a copy whose name has each unreadable byte turned into '_', so
    // "a\xe7\xe3o" becomes "a__o".
    EXPECT_TRUE(impressora.calls[1].arquivo.endsWith(QString::fromUtf8("a__o.qlk")))
        << impressora.calls[1].arquivo.toStdString();
    EXPECT_NE(::access(nome.constData(), F_OK), 0) << "the original goes once its copy was read";
    monitor->ImpPerDirTimer();
    // With the odd file gone, the third tick reaches `b.qlk`.
    EXPECT_EQ(impressos().last(), "b.qlk");
    // The kept query is false, so no print produces a dialog.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The chooser opens on the current folder, and the chosen one is polled at the next tick.
// Unchecking stops the timer, clears the folder, and disables the text and the button. Checking
// again re-enables the controls but leaves the timer stopped.
TEST_F(FolderPollTest, UncheckingStopsAtOnceAndAnotherFolderTakesEffectWithoutASave) {
    QTemporaryDir outra;
    cria(outra.path() + "/z.qlk");
    cria(em("a.qlk"));
    escolhida = outra.path();
    cmd.click();
    EXPECT_EQ(atualNoSeletor, pasta.path());
    EXPECT_EQ(txt.text(), outra.path());
    monitor->ImpPerDirTimer();
    EXPECT_EQ(impressos(), QStringList({"z.qlk"}));

    chk.click();
    EXPECT_FALSE(chk.isChecked());
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(txt.text().isEmpty());
    EXPECT_FALSE(txt.isEnabled());
    EXPECT_FALSE(cmd.isEnabled());

    chk.click();
    EXPECT_TRUE(txt.isEnabled());
    EXPECT_TRUE(cmd.isEnabled());
    EXPECT_FALSE(timer.isActive()) << "the timer waits for a Save";
}

// Clicking the label opens the chooser, as the button does. A cancel or a folder that does not
// exist keeps the text. A name with a line feed keeps it too and shows an error naming
// `txtImpDirPer`. A disabled label opens nothing, which the untouched marker shows.
TEST_F(FolderPollTest, TheChooserOpensFromThePanelAndCancellingOrAMissingFolderChangesNothing) {
    escolhida = QString();
    test::cliqueEm(&txt);
    EXPECT_EQ(atualNoSeletor, pasta.path());
    EXPECT_EQ(txt.text(), pasta.path());
    escolhida = em("nao-existe");
    cmd.click();
    EXPECT_EQ(txt.text(), pasta.path());
    // A folder name may hold a line feed; the settings file cannot.
    const qsizetype antes = dialogs.shown().size();
    escolhida = em("linha\nnova");
    ASSERT_TRUE(QDir().mkpath(escolhida));
    cmd.click();
    EXPECT_EQ(txt.text(), pasta.path());
    ASSERT_EQ(dialogs.shown().size(), antes + 1);
    EXPECT_EQ(dialogs.shown().last().caption, "Erro:");
    EXPECT_TRUE(dialogs.shown().last().text.contains("txtImpDirPer"));
    txt.setEnabled(false);
    atualNoSeletor = "<não aberto>";
    test::cliqueEm(&txt);
    EXPECT_EQ(atualNoSeletor, QString::fromUtf8("<não aberto>"));
}

}  // namespace
}  // namespace qlk::shell
