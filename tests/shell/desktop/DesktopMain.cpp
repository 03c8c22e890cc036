// The desktop tests' main: an Xvfb of their own, and the application object
// on it through the X11 platform. Listing the tests needs no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

#include "tests/shell/desktop/Desktop.h"

namespace qlk::test {
namespace {
// The display name of the Xvfb that main starts, such as ":1". It stays empty when tests are only
// listed or Xvfb is missing or does not report a display, and an empty value makes every window
// manager start fail.
QString servidor;
}

QString servidorX() {
    return servidor;
}

namespace {
// Runs an X tool against the test display, putting "-display" before the caller's arguments. It
// returns the tool's output only when the tool exits with 0; otherwise it returns an empty string,
// which callers read as "no such property" or "no such window".
QString pergunta(const char* programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(QString::fromLatin1(programa), QStringList{"-display", servidor} + argumentos);
    processo.waitForFinished();
    return processo.exitCode() == 0 ? QString::fromUtf8(processo.readAllStandardOutput())
                                    : QString();
}
QString xprop(unsigned long janela, const char* propriedade) {
    return pergunta("xprop", {"-id", QString::number(janela), propriedade});
}
QString xwininfo(const QString& janela) {
    return pergunta("xwininfo", {"-id", janela});
}
}  // namespace

// The manager counts as active only when icewm started and then took over the screen.
GerenteDeJanelas::GerenteDeJanelas(bool comBandeja) {
    ativo_ = inicia(comBandeja, {}) && esperaGerente();
}

GerenteDeJanelas::~GerenteDeJanelas() {
    para();
}

bool GerenteDeJanelas::reinicia(bool comBandeja) {
    // The old process is moved out before `inicia` creates the new one, so it stays alive and can
    // leave on its own once replaced.
    std::unique_ptr<QProcess> anterior = std::move(icewm_);
    // With `--replace`, the new icewm takes the screen from the running one.
    ativo_ = inicia(comBandeja, {QStringLiteral("--replace")});
    // The one replaced leaves by itself once the new one holds the screen.
    if (anterior && !anterior->waitForFinished(10000)) {
        anterior->kill();
        anterior->waitForFinished();
    }
    // A started process is not enough: the new manager must also own the screen.
    ativo_ = ativo_ && esperaGerente();
    return ativo_;
}

// Fails with no X server, no icewm on the PATH or no usable temporary folder. The preferences are
// rewritten on every start, so a restart can switch the notification area on or off.
bool GerenteDeJanelas::inicia(bool comBandeja, const QStringList& opcoes) {
    if (servidor.isEmpty() || QStandardPaths::findExecutable("icewm").isEmpty() ||
        !config_.isValid()) {
        return false;
    }
    QFile preferencias(config_.filePath("preferences"));
    if (!preferencias.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    preferencias.write("ShowTaskBar=1\nTaskBarShowWindows=1\nTaskBarEnableSystemTray=" +
                       QByteArray(comBandeja ? "1" : "0") + "\n");
    preferencias.close();
    icewm_ = std::make_unique<QProcess>();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("DISPLAY", servidor);
    // Points icewm at the temporary settings instead of the user's own.
    ambiente.insert("ICEWM_PRIVCFG", config_.path());
    icewm_->setProcessEnvironment(ambiente);
    icewm_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    icewm_->start("icewm", opcoes);
    // This only confirms the process started; `esperaGerente` checks that it manages the screen.
    return icewm_->waitForStarted();
}

bool GerenteDeJanelas::esperaGerente() const {
    // Running once the window it names as the screen's window manager
    // exists: the name a window manager that has gone left behind names
    // none.
    return QTest::qWaitFor(
        [this] {
            if (icewm_->state() != QProcess::Running) {
                return false;
            }
            const QString saida = pergunta("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            const qsizetype onde = saida.indexOf(QLatin1String("window id # "));
            if (onde < 0) {
                return false;
            }
            // The 12 is the length of "window id # ". Output such as "...: window id # 0x600001"
            // yields "0x600001".
            const QString id = saida.mid(onde + 12).section('\n', 0, 0).trimmed();
            // For a window that does not exist, xwininfo fails and `pergunta` returns empty, so
            // "Map State" is not found.
            return xwininfo(id).contains(QLatin1String("Map State"));
        },
        10000);
}

void GerenteDeJanelas::para() {
    if (icewm_ && icewm_->state() != QProcess::NotRunning) {
        icewm_->terminate();
        if (!icewm_->waitForFinished(5000)) {
            icewm_->kill();
            icewm_->waitForFinished();
        }
    }
}

QString estadoNoServidor(unsigned long janela) {
    const QString saida = xprop(janela, "WM_STATE");
    // The 14 is the length of "window state: ".
    const qsizetype onde = saida.indexOf("window state: ");
    return onde < 0 ? QString() : saida.mid(onde + 14).section('\n', 0, 0).trimmed();
}

QRect quadroNoServidor(unsigned long janela) {
    const QString info = xwininfo(QString::number(janela));
    // Reads the value after a label, up to the end of its line. A missing label gives 0.
    const auto numero = [&info](const char* rotulo) {
        const qsizetype onde = info.indexOf(QLatin1String(rotulo));
        return onde < 0 ? 0
                        : info.mid(onde + qsizetype(qstrlen(rotulo)))
                              .section('\n', 0, 0)
                              .trimmed()
                              .toInt();
    };
    QRect cliente(numero("Absolute upper-left X:"), numero("Absolute upper-left Y:"),
                  numero("Width:"), numero("Height:"));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extensoes =
        xprop(janela, "_NET_FRAME_EXTENTS").section('=', 1).split(',', Qt::SkipEmptyParts);
    // Grows the client area by the frame. A client at (100,130), 800x600, with extents 2,2,28,2
    // becomes a frame at (98,102), 804x630.
    if (extensoes.size() == 4) {
        cliente.adjust(-extensoes[0].trimmed().toInt(), -extensoes[2].trimmed().toInt(),
                       extensoes[1].trimmed().toInt(), extensoes[3].trimmed().toInt());
    }
    return cliente;
}

bool visivelNoServidor(unsigned long janela) {
    return xwininfo(QString::number(janela)).contains(QLatin1String("Map State: IsViewable"));
}

QString iconeNoServidor(unsigned long janela) {
    const QString saida = xprop(janela, "_NET_WM_ICON");
    return saida.contains(QLatin1String("Icon (")) ? saida : QString();
}

QString dicasMotif(unsigned long janela) {
    return xprop(janela, "_MOTIF_WM_HINTS").trimmed();
}

}  // namespace qlk::test

int main(int argc, char** argv) {
    bool lista = false;
    // Listing the tests needs no display, so Xvfb is not started.
    for (int i = 1; i < argc; ++i) {
        lista = lista || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    }
    QProcess xvfb;
    if (!lista && !QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        // `-displayfd 1` makes Xvfb choose a free display and write its number, then a line feed,
        // to its output.
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        QByteArray numero;
        // Reads until the line feed arrives, or until a 10-second wait brings nothing.
        while (xvfb.waitForStarted() && !numero.contains('\n') && xvfb.waitForReadyRead(10000)) {
            numero += xvfb.readAllStandardOutput();
        }
        if (!numero.trimmed().isEmpty()) {
            qlk::test::servidor = ":" + QString::fromLatin1(numero.trimmed());
        }
    }
    // With no X server, Qt uses the offscreen platform and the desktop tests skip.
    if (qlk::test::servidor.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", qlk::test::servidor.toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
    }
    // Creates an owner-only runtime folder when none is set, as the XDG base directory rules
    // require.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/qlk-test-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    int resultado = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        resultado = RUN_ALL_TESTS();
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished();
    }
    return resultado;
}
