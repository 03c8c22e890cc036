// The main window's frame: pages, keys, menus, tray, status bar, close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "engine/LabelDataSet.h"
#include "shell/ProgramVersion.h"
#include "shell/UpdateCheck.h"
#include "tests/shell/AppFixture.h"

namespace qlk::test {
namespace {

// Only tabs whose isTabVisible is true are collected, in tab order. Using count() alone would also
// include pages the window has hidden.
QStringList abasVisiveis(const QTabWidget& tabs) {
    QStringList visiveis;
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.isTabVisible(i)) {
            visiveis.append(tabs.tabText(i));
        }
    }
    return visiveis;
}

class MainWindowTest : public AppTest {
protected:
    // The tray-availability override is reset to an empty function before the base teardown, so a
    // test that forces it to true or false does not carry over into the next test.
    void TearDown() override {
        shell::FrmPrincipal::setBandejaDisponivel({});
        AppTest::TearDown();
    }
    // Key clicks and the modal about box need a visible, active window. A failed wait is recorded
    // as a test failure, but the window is still returned.
    shell::FrmPrincipal& mostrada() {
        shell::FrmPrincipal& j = janela();
        j.show();
        j.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&j));
        return j;
    }
};

TEST_F(MainWindowTest, FrameCaptionSizeAndDesignState) {
    shell::FrmPrincipal& j = janela();
    EXPECT_EQ(j.windowTitle(), "QLK - Quelkor - Morvane Informática");
    // Equal minimum and maximum sizes make the frame fixed-size. This matches the missing minimise
    // and maximise buttons.
    EXPECT_EQ(j.minimumSize(), QSize(846, 630));
    EXPECT_EQ(j.maximumSize(), QSize(846, 630));
    EXPECT_FALSE(j.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(j.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 0);
    // At start only three pages are visible; the fourth page is hidden.
    EXPECT_EQ(abasVisiveis(*control<QTabWidget>(j, "Tabs")),
              (QStringList{"Buscar/Imprimir", "Configurações/Impressão",
                           "Configurações - Buscar (Credenciais)"}));
    // The Travik settings item starts hidden, like the fourth page.
    EXPECT_FALSE(control<QAction>(j, "mnuConfiguracoesTravik")->isVisible());
    EXPECT_EQ(j.searchPage().objectName(), "TabBuscarImprimir");
}

TEST_F(MainWindowTest, EachPageIsShownAlone) {
    shell::FrmPrincipal& j = janela();
    const QString captions[] = {"Buscar/Imprimir", "Configurações/Impressão",
                                "Configurações - Buscar (Credenciais)", "Configurações Travik"};
    // The pages are walked from last to first, so each call must hide the page shown before it.
    // After MostraAba(i), only caption i is visible and index i is current.
    for (int indice = 3; indice >= 0; --indice) {
        j.MostraAba(indice);
        EXPECT_EQ(abasVisiveis(*control<QTabWidget>(j, "Tabs")), QStringList{captions[indice]});
        EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), indice);
    }
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsHintsAndKeys) {
    shell::FrmPrincipal& j = janela();
    struct Item {
        QAction* acao;
        const char* legenda;
        const char* dica;
        const char* tecla;
    };
    // An empty tecla means no shortcut, since an empty key sequence prints as an empty string. An
    // empty dica means no status tip.
    const Item itens[] = {
        {control<QAction>(j, "MnuArquivoAbrir"), "&Abrir Arquivo .qlk",
         "Abrir Um Arquivo .qlk para impressão", "Ctrl+O"},
        {control<QAction>(j, "MnuArquivoBusca"), "Busca/Impressão",
         "Buscar Um Objeto Para Impressão", "F2"},
        {control<QAction>(j, "MnuArquivoSair"), "Sair", "Sair Do sistema", "F4"},
        {control<QAction>(j, "MnuConfiguracoesImpressao"), "&Impressão",
         "Configurar impressoras e impressões", ""},
        {control<QAction>(j, "MnuconfiguracoesBusca"), "&Busca (Credenciais)",
         "Configurar Dados Para Busca", ""},
        {control<QAction>(j, "mnuConfiguracoesTravik"), "Travik", "Configurar Dados Para Travik",
         ""},
        {control<QAction>(j, "mnuAssDecCont"), "Assinatura (Declaração Conteúdo)", "", ""},
        {control<QAction>(j, "mnuAjudaAjuda"), "&Ajuda", "Ajuda Do sistema QLK (web)", "F1"},
        {control<QAction>(j, "mnuAjudaVerificarAtualizacoes"), "&Verificar Atualizações",
         "Verificar Se Existem Atualizações (WEB)", ""},
        {control<QAction>(j, "mnuForcarAtualizacao"), "&Forçar Atualização", "", ""},
        {control<QAction>(j, "MenuItem13"), "Chat On Line", "", ""},
        {control<QAction>(j, "mnuAjudaSobre"), "&Sobre", "Dados do aplicativo local", "F11"},
    };
    for (const Item& item : itens) {
        SCOPED_TRACE(item.legenda);
        EXPECT_EQ(item.acao->text(), QString::fromUtf8(item.legenda));
        EXPECT_EQ(item.acao->statusTip(), QString::fromUtf8(item.dica));
        EXPECT_EQ(item.acao->shortcut().toString(), QString::fromUtf8(item.tecla));
    }
    QStringList menus;
    // The menu bar's actions give the top-level menu titles in order, with their ampersands.
    for (QAction* menu : j.menuBar()->actions()) {
        menus.append(menu->text());
    }
    EXPECT_EQ(menus, (QStringList{"&Arquivo", "Configurações", "A&juda"}));
    // Testar Impressão is a submenu, so it is checked by its title and not by an action's text.
    EXPECT_EQ(control<QMenu>(j, "mnuTestarImpressao")->title(), "Testar Impressão");
}

TEST_F(MainWindowTest, EachKeyRunsItsCommandOnceWhateverTheModifiers) {
    shell::FrmPrincipal& j = mostrada();
    // The chooser only counts how often Ctrl+O asks for a file. It returns an empty string.
    int escolhas = 0;
    j.setEscolhaArquivo([&] {
        ++escolhas;
        return QString();
    });
    // The spy counts triggers of the about action, because the box it opens is closed by the timer
    // below.
    QSignalSpy sobre(control<QAction>(j, "mnuAjudaSobre"), &QAction::triggered);

    // F1 opens the help address even with Shift held, and again without it. Both presses are
    // counted.
    QTest::keyClick(&j, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(abertos.size(), 1);
    QTest::keyClick(&j, Qt::Key_F1);
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_EQ(abertos.constFirst().toString(), "http://www.qlk.example/ajuda/qlkpdf/ManualQLK.pdf");

    // Ctrl+Shift+O does not run the open command: unlike the function keys, this shortcut fires
    // only with Ctrl alone.
    QTest::keyClick(&j, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(escolhas, 0);
    QTest::keyClick(&j, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(escolhas, 1);

    // Starting on page 2 makes the switch visible: F2, even with Alt held, shows only the search
    // page and raises no dialog.
    j.MostraAba(2);
    QTest::keyClick(&j, Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(abasVisiveis(*control<QTabWidget>(j, "Tabs")), QStringList{"Buscar/Imprimir"});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The about box is modal: close it as soon as it shows.
    QTimer::singleShot(200, [] {
        if (QWidget* caixa = QApplication::activeModalWidget()) {
            caixa->close();
        }
    });
    // keyClick returns only after the modal box has closed, so the spy count is read once the box
    // is gone.
    QTest::keyClick(&j, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(sobre.count(), 1);
}

TEST_F(MainWindowTest, F4ClosesWithTheCloseHandling) {
    // Today's update check is already done: closing asks no server.
    ini("[Atualizacoes]\r\nDtaUltAtu=" + shell::dataDaVerificacao().toUtf8() + "\r\n");
    shell::FrmPrincipal& j = mostrada();
    // The work file is written after the window is shown, so its removal can only come from the
    // close handling that F4 triggers.
    install.writeFile("ImpQlk.csv", "x;\r\n");
    QTest::keyClick(&j, Qt::Key_F4);
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(fins, 1);  // and the program ends
}

TEST_F(MainWindowTest, TrayRoundTripKeepsThePageAndRefreshesTheVersion) {
    shell::FrmPrincipal::setBandejaDisponivel([] { return true; });
    shell::FrmPrincipal& j = mostrada();
    j.MostraAba(2);
    // With a tray available, minimising hides the window and shows the tray icon instead of
    // minimising it. processEvents lets the queued handling run before the checks.
    control<QPushButton>(j, "cmdMinimizar")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(j.isVisible());
    EXPECT_TRUE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    EXPECT_FALSE(j.isMinimized());

    // The version label is cleared so that the later check proves restoring writes it again.
    control<QLabel>(j, "pnVersao")->clear();
    // The restore action is found by its object name inside the tray menu, whatever its caption.
    QAction* voltar = control<QMenu>(j, "mnuTray")->findChild<QAction*>("mnuConfigurar");
    ASSERT_NE(voltar, nullptr);
    EXPECT_EQ(voltar->text(), "&Voltar Ao Normal");
    voltar->trigger();
    EXPECT_TRUE(j.isVisible());
    EXPECT_FALSE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    EXPECT_EQ(j.windowState() & Qt::WindowMinimized, Qt::WindowNoState);
    // The page shown before minimising is current again and still the only visible one.
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 2);
    EXPECT_EQ(abasVisiveis(*control<QTabWidget>(j, "Tabs")),
              QStringList{"Configurações - Buscar (Credenciais)"});
    EXPECT_EQ(control<QLabel>(j, "pnVersao")->text(), "Versão: " + shell::VersaoSistema());
    EXPECT_EQ(control<QSystemTrayIcon>(j, "Minimizador")->toolTip(), "QLK - Quelkor");

    QAction* fechar = control<QMenu>(j, "mnuTray")->findChild<QAction*>("mnuFechar");
    ASSERT_NE(fechar, nullptr);
    EXPECT_EQ(fechar->text(), "Fechar");
    // Closing from the tray menu hides the window and ends the program exactly once.
    fechar->trigger();
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(fins, 1);
}

// Without a notification area an icon could not bring the window back: it
// stays minimised in the task bar.
TEST_F(MainWindowTest, WithoutANotificationAreaMinimisingKeepsTheWindowInTheTaskBar) {
    shell::FrmPrincipal::setBandejaDisponivel([] { return false; });
    shell::FrmPrincipal& j = mostrada();
    control<QPushButton>(j, "cmdMinimizar")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(j.isMinimized());
    EXPECT_TRUE(j.isVisible());
    EXPECT_FALSE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    // With no tray icon shown, showNormal is the way back, and the window stays visible
    // throughout.
    j.showNormal();
    EXPECT_FALSE(j.isMinimized());
    EXPECT_TRUE(j.isVisible());
}

TEST_F(MainWindowTest, StatusBarShowsHintsOnlyOnceRoutedAndTheClock) {
    shell::FrmPrincipal& j = janela();
    // The clock text is compared exactly, so this check depends on the time the fixture supplies.
    EXPECT_EQ(control<QLabel>(j, "pnRelogio")->text(), "09/03/2026 10:20:30");
    QStatusTipEvent antes(QStringLiteral("Sair Do Sistema"));
    QApplication::sendEvent(&j, &antes);
    // Before MostraHint, status-tip events leave the hint panel empty. After it, the panel takes
    // their text.
    EXPECT_EQ(control<QLabel>(j, "pnHint")->text(), "");
    j.MostraHint();
    QStatusTipEvent depois(QStringLiteral("Sair Do Sistema"));
    QApplication::sendEvent(&j, &depois);
    EXPECT_EQ(control<QLabel>(j, "pnHint")->text(), "Sair Do Sistema");
    // The clock timer is running and ticks once a second.
    EXPECT_EQ(control<QTimer>(j, "Relogio")->interval(), 1000);
    EXPECT_TRUE(control<QTimer>(j, "Relogio")->isActive());
}

// Every hint of the window, the longest ones too, is drawn whole in the
// first panel: its wrapped lines fit the panel, in a font that stays legible,
// and the pages keep their place whatever the hint.
TEST_F(MainWindowTest, TheStatusBarShowsEveryHintWhole) {
    shell::FrmPrincipal& j = mostrada();
    j.MostraHint();
    const QLabel& pnHint = *control<QLabel>(j, "pnHint");
    const QTabWidget& Tabs = *control<QTabWidget>(j, "Tabs");
    QStringList dicas;
    // Every status tip of the window's widgets and actions is gathered, and blanks and repeats are
    // dropped. The assertion makes sure a long printer hint is among them.
    for (const QWidget* w : j.findChildren<QWidget*>()) {
        dicas.append(w->statusTip());
    }
    for (const QAction* a : j.findChildren<QAction*>()) {
        dicas.append(a->statusTip());
    }
    dicas.removeAll(QString());
    dicas.removeDuplicates();
    ASSERT_TRUE(dicas.contains("Escolha Na Lista, A Impressora De Etiquetas (ZEBRA/Olivetti)"));
    const QRect paginas = Tabs.geometry();
    for (const QString& dica : dicas) {
        QStatusTipEvent evento(dica);
        QApplication::sendEvent(&j, &evento);
        QApplication::processEvents();
        EXPECT_EQ(pnHint.text(), dica);
        // QLabel draws text inside contentsRect after its left indent, so the indent is removed
        // from the area the text must fit.
        const QRect area = pnHint.contentsRect().adjusted(pnHint.indent(), 0, 0, 0);
        // boundingRect with word wrap and the label's alignment gives the size the wrapped text
        // needs. It must fit both the height and the width of the area.
        const QRect ocupa = QFontMetrics(pnHint.font())
                                .boundingRect(area, Qt::TextWordWrap | pnHint.alignment(), dica);
        EXPECT_TRUE(pnHint.wordWrap());
        EXPECT_LE(ocupa.height(), area.height()) << dica.toStdString();
        EXPECT_LE(ocupa.width(), area.width()) << dica.toStdString();
        // The font may be smaller than usual for long hints, but never under 7 points.
        EXPECT_GE(pnHint.font().pointSize(), 7) << dica.toStdString();
        // The page geometry is compared with the one taken before any hint, so a tall hint must
        // not push the pages out of place.
        EXPECT_EQ(Tabs.geometry(), paginas) << dica.toStdString();
    }
}

TEST_F(MainWindowTest, ChatPageAddressCarriesTheEncodedVisitorFields) {
    // The settings supply the chat server's base address and the script folder. The command
    // appends a fixed page and query to them.
    ini("[URLs]\nUrlChat=http://chat.test:8082/\nScriptChat=apoio\n");
    control<QAction>(janela(), "MenuItem13")->trigger();
    ASSERT_EQ(abertos.size(), 1);
    // The fully encoded form is compared exactly, including the encoded query values and the
    // brackets around the last field.
    EXPECT_EQ(abertos[0].toString(QUrl::FullyEncoded),
              "http://chat.test:8082/apoio/Chat/abreChat.html?SCRIPT_ID=Mg==&Reload=true&"
              "dadosAuxiliares=[bm9tZT0mZW1haWw9Jk5vbWVBZ2VuY2lhPQ==]");
}

TEST_F(MainWindowTest, OpenCommandPrintsTheChosenFileWithoutEndingTheProgram) {
    shell::FrmPrincipal& j = janela();
    // The chosen file does not hold a print job, so reading it ends in the reader's refusal
    // dialog.
    install.writeFile("escolhido.qlk", "isto nao e um trabalho");
    j.setEscolhaArquivo([&] { return install.path("escolhido.qlk"); });
    // "Sim" is queued to answer the printer question, in case it is asked.
    dialogs.answer("Sim");  // the printer question, should the lists be empty
    control<QAction>(j, "MnuArquivoAbrir")->trigger();
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().caption, "Atenção:");  // the reader's refusal
    EXPECT_TRUE(install.exists("escolhido.qlk"));
    // The chosen file is kept and fins stays 0: unlike F4, the open command does not end the
    // program.
    EXPECT_EQ(fins, 0);
}

}  // namespace
}  // namespace qlk::test
