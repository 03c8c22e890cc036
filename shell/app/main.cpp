// QLK: the label printing program.
#include <QApplication>
#include <QProcessEnvironment>

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/AutomaticRunGate.h"
#include "shell/Language.h"
#include "shell/ScheduledTask.h"
#include "shell/Startup.h"
#include "updater/Switch.h"

int main(int argc, char** argv) {
    // Before anything reads the installation: an update that was cut off
    // while it moved files into place is completed or rolled back. Updates
    // go to the program folder alone; whatever lies in the current folder is
    // the user's and is never touched.
    const qlk::platform::Result<> atualizacao =
        qlk::updater::recoverLeftoverSwitches(qlk::platform::programFolder());

    // A scheduled start decides before any window system is touched: one
    // that is not due, or finds no display, ends here cleanly.
    const bool agendada = argc > 1 && qstrcmp(argv[1], qlk::shell::kArgumentoAutomatico) == 0;
    if (agendada && !qlk::shell::preparaImpressaoAutomatica()) {
        return 0;
    }
    // Qt is given the program's name alone: every argument is the program's
    // own, also one that looks like an option of Qt's (-reverse, -style=x).
    // Qt's environment variables still configure it.
    int argcQt = 1;
    qlk::shell::preparaPortuguesDoBrasil();
    QApplication app(argcQt, argv);
    qlk::shell::usaPortuguesDoBrasil(app);
    if (!atualizacao && !agendada) {
        qlk::platform::showError(atualizacao.error());  // the next start tries again
    }

    // Arguments are UTF-8 whatever the session's locale says; bytes that are
    // not (a job named in another encoding) are kept, so the path still names
    // its file.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) {
        argumentos.append(qlk::platform::textFromLocalBytes(argv[i]));
    }

    // The scheduled runs of this user find the live session here.
    const QString janelas = QGuiApplication::platformName();
    if (!qlk::shell::CommandLine::parse(argumentos).isAutomaticRun() &&
        (janelas == QLatin1String("xcb") || janelas.startsWith(QLatin1String("wayland")))) {
        qlk::shell::gravaSessaoGrafica(QProcessEnvironment::systemEnvironment());
    }

    return qlk::shell::ProgramaPrincipal(argumentos);
}
