// AtualizadorQLK: replaces the installation with a newer version. The main
// program starts it with --url=, --diretorio= and, as it needs, --executar=
// and --finaliza=1.
#include <QApplication>

#include "updater/UpdaterWindow.h"

int main(int argc, char** argv) {
    // The options as given, before Qt takes its own out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QApplication::setApplicationName(QStringLiteral("AtualizadorQLK"));
    QApplication app(argc, argv);

    const auto window = qlk::updater::createUpdater(arguments);
    if (!window) {
        return 0;
    }
    QObject::connect(window.get(), &qlk::updater::UpdaterWindow::endRequested, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    window->show();
    return app.exec();
}
