// QLK: the label printing program. The main routine creates the windows in
// their order and runs the event loop until the program ends.
#include <QApplication>
#include <QStringList>

#include "engine/FrmFuncoes.h"
#include "shell/MainWindow.h"
#include "shell/SignatureForm.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Central de Impressão Morvane"));

    // Arguments are UTF-8 whatever the session's locale says.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) {
        argumentos.append(QString::fromUtf8(argv[i]));
    }

    qlk::shell::FrmPrincipal FrmPrincipal;
    const qlk::shell::Partida partida =
        qlk::shell::executaPartida(FrmPrincipal, qlk::shell::LinhaDeComando::de(argumentos));
    if (partida == qlk::shell::Partida::Encerrada) {
        return 0;
    }
    qlk::engine::useProgressWindow();
    qlk::shell::FrmEnviarImagemAssinatura FrmEnviarImagemAssinatura(&FrmPrincipal);
    FrmPrincipal.setFormAssinatura(&FrmEnviarImagemAssinatura);

    FrmPrincipal.show();
    return QApplication::exec();
}
