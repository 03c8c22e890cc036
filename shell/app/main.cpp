// QLK: the label printing program.
#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>

#include "shell/AutomaticRunGate.h"
#include "shell/ScheduledTask.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    // A scheduled start decides before any window system is touched: one
    // that is not due, or finds no display, ends here cleanly.
    if (argc > 1 && qstrcmp(argv[1], qlk::shell::kArgumentoAutomatico) == 0 &&
        !qlk::shell::preparaImpressaoAutomatica()) {
        return 0;
    }
    QApplication app(argc, argv);
    // Arguments are UTF-8 whatever the session's locale says.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) {
        argumentos.append(QString::fromUtf8(argv[i]));
    }

    // The scheduled runs of this user find the live session here.
    const QString janelas = QGuiApplication::platformName();
    if (!qlk::shell::LinhaDeComando::de(argumentos).automatica() &&
        (janelas == QLatin1String("xcb") || janelas.startsWith(QLatin1String("wayland")))) {
        qlk::shell::gravaSessaoGrafica(QProcessEnvironment::systemEnvironment());
    }

    return qlk::shell::ProgramaPrincipal(argumentos);
}
