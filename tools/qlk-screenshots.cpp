// Pictures of the main window's four pages and the signature form, for a
// person to check the layout: qlk-screenshots <output folder>. Runs on any
// platform plugin (offscreen or a display); nothing is printed or saved
// besides the pictures.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Printers.h"
#include "shell/FrmEnviarImagemAssinatura.h"
#include "shell/FrmPrincipal.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString saida = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
    QDir().mkpath(saida);
    // A throw-away installation, so the pictures show the defaults.
    QTemporaryDir instalacao;
    qlk::platform::setProgramFolder(instalacao.path());

    qlk::shell::FrmPrincipal janela;
    qlk::shell::executaPartida(janela, qlk::shell::CommandLine::parse({QString(), "OFFLINE"}));
    janela.show();
    for (int pagina = 0; pagina < 4; ++pagina) {
        janela.MostraAba(pagina);
        QApplication::processEvents();
        janela.grab().save(saida + QStringLiteral("/pagina%1.png").arg(pagina));
    }
    const auto menus = janela.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    int numero = 0;
    for (QMenu* menu : menus) {
        menu->adjustSize();
        menu->grab().save(saida + QStringLiteral("/menu%1.png").arg(numero++));
    }
    qlk::shell::FrmEnviarImagemAssinatura assinatura(&janela);
    assinatura.show();
    QApplication::processEvents();
    assinatura.grab().save(saida + QStringLiteral("/assinatura.png"));
    return 0;
}
