// The main window as a real window manager treats it: "&Minimizar" goes to
// the notification area when the desktop has one, and to the task bar when
// it has none. What counts is the state the X server holds for the window,
// not what Qt believes.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include "report/DataSource.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "shell/FrmPrincipal.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/desktop/Desktop.h"
#include "tests/support/render/RenderSupport.h"

namespace qlk::test {
namespace {

class DesktopWindowTest : public AppTest {
protected:
    // The window shown under a running window manager, mapped by it.
    shell::FrmPrincipal& mostradaNoServidor() {
        shell::FrmPrincipal& j = janela();
        j.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return estadoNoServidor(j.winId()) == "Normal"; }, 10000))
            << estadoNoServidor(j.winId()).toStdString();
        return j;
    }
    // The window on page 2, minimised into the notification area of a
    // window manager that offers one.
    shell::FrmPrincipal& escondidaNaBandeja() {
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        shell::FrmPrincipal& j = mostradaNoServidor();
        j.MostraAba(2);
        control<QPushButton>(j, "cmdMinimizar")->click();
        // Unmapped by the program: the window manager withdraws it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString estado = estadoNoServidor(j.winId());
                return estado == "Withdrawn" || estado.isEmpty();
            },
            10000))
            << estadoNoServidor(j.winId()).toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return control<QSystemTrayIcon>(j, "Minimizador")->isVisible(); }, 5000));
        return j;
    }
    bool esperaEstado(const shell::FrmPrincipal& j, const QString& estado) {
        return QTest::qWaitFor([&] { return estadoNoServidor(j.winId()) == estado; }, 10000);
    }
};

TEST_F(DesktopWindowTest, WithoutANotificationAreaTheWindowManagerIconifiesTheWindow) {
    const GerenteDeJanelas icewm(false);
    if (!icewm.ativo()) {
        GTEST_SKIP() << "no Xvfb or no icewm";
    }
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    shell::FrmPrincipal& j = mostradaNoServidor();
    if (qEnvironmentVariableIsSet("QLK_DESKTOP_PNG")) {
        // For a person to look at: the frame the window manager drew.
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("QLK_DESKTOP_PNG"));
    }
    control<QPushButton>(j, "cmdMinimizar")->click();
    EXPECT_TRUE(esperaEstado(j, "Iconic")) << estadoNoServidor(j.winId()).toStdString() << "\n"
                                           << dicasMotif(j.winId()).toStdString();
    EXPECT_FALSE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    // Back from the task bar, as it was.
    j.showNormal();
    EXPECT_TRUE(esperaEstado(j, "Normal")) << estadoNoServidor(j.winId()).toStdString();
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 0);
}

TEST_F(DesktopWindowTest, WithANotificationAreaTheWindowLeavesTheScreenForTheTrayIcon) {
    const GerenteDeJanelas icewm(true);
    if (!icewm.ativo()) {
        GTEST_SKIP() << "no Xvfb or no icewm";
    }
    shell::FrmPrincipal& j = escondidaNaBandeja();
    j.mnuConfigurarClick();  // "&Voltar Ao Normal"
    EXPECT_TRUE(esperaEstado(j, "Normal")) << estadoNoServidor(j.winId()).toStdString();
    EXPECT_FALSE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 2);
}

// The window, its task-bar entry and the tray icon show the program's own
// icon, not the window manager's default nor a generic one: the X server
// holds it for the real window, and it is the package's picture.
TEST_F(DesktopWindowTest, TheWindowAndTheTrayShowTheProgramsIcon) {
    const GerenteDeJanelas icewm(true);
    if (!icewm.ativo()) {
        GTEST_SKIP() << "no Xvfb or no icewm";
    }
    shell::FrmPrincipal& j = mostradaNoServidor();
    const QString icone = iconeNoServidor(j.winId());
    EXPECT_TRUE(icone.contains(QLatin1String("32 x 32"))) << icone.left(200).toStdString();
    const QImage esperada = QIcon(QStringLiteral(QLK_ICON_SOURCE)).pixmap(32).toImage();
    ASSERT_FALSE(esperada.isNull());
    EXPECT_EQ(j.windowIcon().pixmap(32).toImage(), esperada);
    EXPECT_EQ(control<QSystemTrayIcon>(j, "Minimizador")->icon().pixmap(32).toImage(), esperada);
    if (qEnvironmentVariableIsSet("QLK_ICON_PNG")) {
        control<QPushButton>(j, "cmdMinimizar")->click();
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("QLK_ICON_PNG"));
        j.mnuConfigurarClick();
    }
}

// The panel restarts without its notification area while the window hides
// behind the tray icon: the window comes back on the screen and in the task
// bar, where the user finds it, instead of staying unmapped with no way back
// (a new start of the program would only open a second window beside it).
TEST_F(DesktopWindowTest, AWindowHiddenInTheTrayComesBackWhenTheTrayGoesAway) {
    GerenteDeJanelas icewm(true);
    if (!icewm.ativo()) {
        GTEST_SKIP() << "no Xvfb or no icewm";
    }
    shell::FrmPrincipal& j = escondidaNaBandeja();
    ASSERT_FALSE(visivelNoServidor(j.winId()));

    ASSERT_TRUE(icewm.reinicia(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visivelNoServidor(j.winId()); }, 10000));
    EXPECT_TRUE(esperaEstado(j, "Normal")) << estadoNoServidor(j.winId()).toStdString();
    EXPECT_FALSE(control<QSystemTrayIcon>(j, "Minimizador")->isVisible());
    EXPECT_EQ(control<QTabWidget>(j, "Tabs")->currentIndex(), 2);
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    // With no notification area left, "&Minimizar" takes the task bar.
    control<QPushButton>(j, "cmdMinimizar")->click();
    EXPECT_TRUE(esperaEstado(j, "Iconic")) << estadoNoServidor(j.winId()).toStdString();
}

// A print from the command line shows its preview with no main window: an
// A4 sheet, as tall as the screen allows, opens with its whole frame on the
// screen, title bar included.
TEST_F(DesktopWindowTest, APreviewWithoutAWindowBehindItKeepsItsTitleBarOnTheScreen) {
    const GerenteDeJanelas icewm(false);
    if (!icewm.ativo()) {
        GTEST_SKIP() << "no Xvfb or no icewm";
    }
    writeDataSet(install.path("ImpQlk.csv"), {{"Ana"}});
    report::DataSource dados{{"des_nom"}};
    dados.open(install.path("ImpQlk.csv"));
    report::Report folha = reportFrom(
        R"(<text name="t" x="100" y="100" width="550" height="80">Para [des_nom]</text>)",
        R"(width="210" height="297")", R"(width="2100" height="2970")");
    folha.setDataSource(&dados);
    ASSERT_TRUE(folha.prepare());
    report::PreviewDialog previa(folha);
    previa.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return estadoNoServidor(previa.winId()) == "Normal"; }, 10000));
    QTest::qWait(300);  // the frame extents follow the mapping
    const QRect quadro = quadroNoServidor(previa.winId());
    if (qEnvironmentVariableIsSet("QLK_PREVIEW_PNG")) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("QLK_PREVIEW_PNG"));
    }
    previa.close();
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    ASSERT_FALSE(quadro.isEmpty());
    EXPECT_TRUE(tela.contains(quadro))
        << quadro.x() << "," << quadro.y() << " " << quadro.width() << "x" << quadro.height();
}

}  // namespace
}  // namespace qlk::test
