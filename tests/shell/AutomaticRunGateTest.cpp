// The scheduled run before its window system: the interval, the live
// session and a start without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "engine/Settings.h"
#include "platform/Paths.h"
#include "shell/AutomaticRunGate.h"
#include "tests/shell/ScriptedRemoteServer.h"
#include "tests/support/TempInstall.h"

namespace qlk::shell {
namespace {

// Fixed start instant, 07:03:00 on 15 December 2026: the log folder "Logs/15122026" and the
// "07:03:00" prefix checked below both come from it, and it lies 3 minutes past 07:00.
const QDateTime kInicio(QDate(2026, 12, 15), QTime(7, 3, 0));

TEST(AutomaticRunGateTest, TheEntrysVariableHoldsAnIntervalOrNothing) {
    // Only a plain decimal from 1 to 60 is an interval. Zero, values above 60, empty, signed,
    // space-padded, suffixed and zero-led texts give nothing. Because value_or(0) turns nothing
    // into 0, "0" and a rejected value expect the same 0.
    const std::pair<const char*, int> cases[] = {
        {"10", 10}, {"45", 45}, {"60", 60}, {"1", 1},  {"0", 0},   {"61", 0},
        {"", 0},    {"-5", 0},  {" 5", 0},  {"5x", 0}, {"045", 0},
    };
    // Each case pairs the raw text with the minutes expected; streaming the text into the
    // assertion names the failing case.
    for (const auto& [valor, minutos] : cases) {
        const std::optional<int> lido = intervaloDaTarefa(valor);
        EXPECT_EQ(lido.value_or(0), minutos) << valor;
    }
}

TEST(AutomaticRunGateTest, ARunIsDueByTheClocksWholeMinutes) {
    struct Case {
        const char* descricao;
        std::optional<QDateTime> ultima;
        QDateTime agora;
        bool devida;
    };
    // as10 is 07:00:00, a clock that divides evenly into 45-minute steps.
    const QDateTime as10 = kInicio.addSecs(-3 * 60);  // 07:00:00
    // "cron a few seconds late": the stamp is 07:00:58 and now is 07:45:00, only 44 min 2 s apart,
    // yet the run is due. The comparison goes by whole clock minutes (07:00 to 07:45), not by
    // elapsed seconds. A stamp later than now (clock put back) and an invalid QDateTime both count
    // as due.
    const Case cases[] = {
        {"no stamp", std::nullopt, kInicio, true},
        {"a minute short", as10, as10.addSecs(44 * 60 + 59), false},
        {"cron a few seconds late last time", as10.addSecs(58), as10.addSecs(45 * 60), true},
        {"exactly on time", as10, as10.addSecs(45 * 60), true},
        {"long overdue", as10, as10.addDays(2), true},
        {"the clock was put back", as10.addSecs(3600), as10, true},
        {"an unreadable stamp", QDateTime(), kInicio, true},
    };
    for (const Case& c : cases) {
        // execucaoDevida takes now, the optional last stamp and the interval in minutes, and only
        // reads them; nothing is stamped here.
        EXPECT_EQ(execucaoDevida(c.agora, c.ultima, 45), c.devida) << c.descricao;
    }
}

// cron starts the program every minute, a few seconds into it; the runs
// that go ahead come exactly every n minutes, also for the n that do not
// divide the hour (with "*/45" cron ran at :00 and :45).
TEST(AutomaticRunGateTest, EveryIntervalIsExactOnAnInjectedClock) {
    // 45 and 50 do not divide 60, so an hour-based schedule would drift for them; 10 and 60 do
    // divide it.
    for (const int minutos : {10, 45, 50, 60}) {
        SCOPED_TRACE(minutos);
        // A fresh installation for each interval, so no stamp left by the previous interval can
        // suppress the first run.
        test::TempInstall install;
        std::vector<int> execucoes;
        for (int minuto = 0; minuto < 6 * 60; ++minuto) {
            // Each simulated cron start lands 0 to 49 seconds into its minute; for example, minute
            // 3 adds (3*7)%50 = 21 s, giving 07:06:21. The varying lateness checks that seconds
            // never shift a run by a minute.
            install.fixClock(kInicio.addSecs(minuto * 60 + (minuto * 7) % 50));
            // marcaSeDevida both decides and records. After it returns true, the following calls
            // inside the interval return false, which is what makes the gaps come out exact.
            if (marcaSeDevida(minutos)) {
                execucoes.push_back(minuto);
            }
        }
        // Runs fall at minutes 0, n, 2n, and so on below 360, giving 359/n + 1 runs. For n=45 that
        // is 7+1 = 8 runs, 0 to 315; for n=50 it is 8 runs, 0 to 350; for n=60 it is 6 runs.
        ASSERT_EQ(execucoes.size(), size_t((6 * 60 - 1) / minutos + 1));
        EXPECT_EQ(execucoes.front(), 0);
        for (size_t i = 1; i < execucoes.size(); ++i) {
            EXPECT_EQ(execucoes[i] - execucoes[i - 1], minutos) << "run " << i;
        }
    }
}

// A stamp that cannot be kept would make every minute due: the run stays
// away and says why.
TEST(AutomaticRunGateTest, AStartThatCannotStampItselfDoesNotRun) {
    test::TempInstall install;
    install.fixClock(kInicio);
    // A plain file named TmpArqs blocks creating the folder that holds the stamp.
    install.writeFile("TmpArqs", "a file where the folder should be");
    EXPECT_FALSE(marcaSeDevida(10));
    // The second refusal shows the failure is not remembered: each start tries again, refuses
    // again and logs again.
    EXPECT_FALSE(marcaSeDevida(10));
    const QByteArray log = install.readFile("Logs/15122026/ImpressaoAutomatica.log");
    // One log line per refused start, two in all, each beginning with the fixed clock's time and
    // naming the TmpArqs path that could not be written.
    EXPECT_EQ(log.count('\n'), 2) << log.toStdString();
    EXPECT_TRUE(
        log.startsWith("07:03:00 Impressão automática não executada: não foi possível "
                       "gravar " +
                       install.path("TmpArqs/").toUtf8()))
        << log.toStdString();
}

// Whether `passo`, run in a child process, answered true within five
// seconds; a child that is still waiting then is ended.
bool terminaABoaHora(const std::function<bool()>& passo) {
    // The step runs in a forked child, so a step that blocks on open() can be killed without
    // hanging the test process.
    const pid_t filho = ::fork();
    // The child leaves through _exit with 0 for true and 1 for false, so it does not run the exit
    // handlers or static destructors it copied from the test process.
    if (filho == 0) {
        ::_exit(passo() ? 0 : 1);
    }
    int estado = 0;
    // Polls 500 times, 10 ms apart, which makes the five-second limit.
    for (int i = 0; i < 500; ++i) {
        // WNOHANG makes waitpid return at once while the child still runs; the child counts as
        // finished only when waitpid returns its pid.
        if (::waitpid(filho, &estado, WNOHANG) == filho) {
            // A child ended by a signal or returning 1 gives false; only a normal exit with status
            // 0 is true.
            return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
        }
        ::usleep(10000);
    }
    ::kill(filho, SIGKILL);
    ::waitpid(filho, &estado, 0);
    // After SIGKILL the child is reaped with a blocking waitpid so it does not linger as a zombie;
    // a timeout is reported as false.
    return false;
}

// Any member of the group may put a FIFO where the unattended run opens a
// file: the run goes on without it instead of waiting for a writer or a
// reader for ever.
TEST(AutomaticRunGateTest, AFifoPlantedWhereTheRunOpensAFileNeverHoldsIt) {
    // fifo is a path relative to the installation; prepara sets up the failure that steers the
    // step to that path; passo is the step that must finish.
    struct Caso {
        const char* descricao;
        QString fifo;
        std::function<void(const test::TempInstall&)> prepara;
        std::function<bool()> passo;
    };
    // The stamp file name carries the effective uid, so each user keeps a separate stamp.
    const QString marca = QStringLiteral("TmpArqs/ImpressaoAutomatica-%1.ultima").arg(::geteuid());
    // In the first case TmpArqs is a file, so stamping fails and the failure is logged, and the
    // log is the FIFO. In the second case the stamp itself is the FIFO. In the third, reading
    // settings must fall back to the given default when the settings file is a FIFO.
    const Caso casos[] = {
        {"the day's log, written when the stamp cannot be", "Logs/15122026/ImpressaoAutomatica.log",
         [](const test::TempInstall& install) { install.writeFile("TmpArqs", "not a folder"); },
         [] { return !marcaSeDevida(10); }},
        {"the stamp of the last run", marca, [](const test::TempInstall&) {},
         [] { return !marcaSeDevida(10); }},
        {"the settings file", "ini/QLK.ini", [](const test::TempInstall&) {},
         [] { return engine::LeIni("Impressao", "OpenPDF", "padrao") == "padrao"; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        test::TempInstall install;
        install.fixClock(kInicio);
        // prepara runs before the FIFO exists, so the blocking TmpArqs file does not clash with
        // the FIFO's parent folder.
        caso.prepara(install);
        const QString fifo = install.path(caso.fifo);
        // Creates the FIFO's parent folder, such as Logs/15122026 or TmpArqs, so that mkfifo
        // succeeds.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        // A FIFO with no reader or writer makes a blocking open() wait for ever, which is what the
        // five-second child limit catches.
        ASSERT_EQ(::mkfifo(platform::localBytes(fifo).constData(), 0666), 0);
        EXPECT_TRUE(terminaABoaHora(caso.passo));
        struct stat info {};
        // lstat examines the entry itself, showing the step neither replaced nor removed the FIFO.
        ASSERT_EQ(::lstat(platform::localBytes(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the planted entry is left as it is";
    }
}

TEST(AutomaticRunGateTest, TheLiveSessionIsKeptForItsUserOnly) {
    const test::TempInstall install;
    QProcessEnvironment sessao;
    sessao.insert("DISPLAY", ":1");
    sessao.insert("XAUTHORITY", "/run/user/1000/.mutter-Xwaylandauth.A1B2C3");
    sessao.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus,guid=ab=cd");
    sessao.insert("HOME", "/home/eu");                 // not the session's to give
    // The newline inside this value would add a DISPLAY line if values were written unchecked; the
    // read-back below still shows :1.
    sessao.insert("XDG_DATA_HOME", "/a\nDISPLAY=:9");  // a value that would add a line
    // Only DISPLAY, XAUTHORITY and DBUS_SESSION_BUS_ADDRESS are kept, as the key list read back
    // shows; HOME and XDG_DATA_HOME are dropped.
    gravaSessaoGrafica(sessao);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivoDaSessao()).constData(), &info), 0);
    // Owner read and write only; any other permission bit is checked against at read time, as the
    // chmod below shows.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(arquivoDaSessao().startsWith(install.path("TmpArqs/")));
    const std::optional<QProcessEnvironment> lida = leSessaoGrafica();
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->keys(), QStringList({"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XAUTHORITY"}));
    EXPECT_EQ(lida->value("DISPLAY"), ":1");
    // The bus address contains '=' characters and still comes back whole, so each line is split on
    // its first '=' only.
    EXPECT_EQ(lida->value("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus,guid=ab=cd");

    // Anyone else who may write to it could point the run at their display or bus.
    ASSERT_EQ(::chmod(QFile::encodeName(arquivoDaSessao()).constData(), 0620), 0);
    // With group write set, leSessaoGrafica returns nothing instead of trusting the file.
    EXPECT_FALSE(leSessaoGrafica());
}

// --- the program itself, started as cron starts it ----------------------------

// An installation of the real program (a hard link to the built one, so that
// its program folder is the installation's) with cron's bare environment.
class ScheduledStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath("QLK");
        // A hard link keeps the program's own folder equal to the installation; across file
        // systems link() fails and a copy is used instead.
        if (::link(QLK_PROGRAM, QFile::encodeName(programa).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QLK_PROGRAM, programa));
        }
        QDir(pasta.path()).mkpath("ini");
        QDir(pasta.path()).mkpath("home");
        // Writes the base settings with no extra lines before each test.
        ini("");
        ambiente = QProcessEnvironment::systemEnvironment();
        // Strips every display, session-bus and interval variable, so the program sees a bare
        // cron-like environment.
        for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM",
                                 "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "QLK_MINUTOS"}) {
            ambiente.remove(nome);
        }
        // Points HOME into the temporary folder, so nothing under the user's real home is read or
        // written.
        ambiente.insert("HOME", pasta.filePath("home"));
    }

    void ini(const QByteArray& extra) const {
        QFile file(pasta.filePath("ini/QLK.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // extra lands after the ImpressaoAutomatica section header, so its keys belong to that
        // section unless extra opens another one.
        file.write("[URLs]\nUrlSite=http://127.0.0.1:9\nUrlRemoto=" + remoto.toUtf8() +
                   "\n[ImpressaoAutomatica]\nTipoImpressao=6\nConfirmaImp=0\n" + extra);
    }
    // Writes the per-uid session file where the program looks for it, with owner-only permissions
    // so it is accepted.
    void sessao(const QByteArray& conteudo) const {
        QDir(pasta.path()).mkpath("TmpArqs");
        const QString nome =
            pasta.filePath("TmpArqs/SessaoGrafica-" + QString::number(::geteuid()));
        QFile file(nome);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(conteudo);
        // Permissions are set after writing; a group-writable file would be rejected as shown in
        // TheLiveSessionIsKeptForItsUserOnly.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    struct Fim {
        QProcess::ExitStatus status;
        int codigo;
        QString saida;
    };
    Fim executa() const {
        QProcess processo;
        processo.setProcessEnvironment(ambiente);
        // Stdout and stderr are merged, so the failure messages below show all the output.
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(programa, {"ImpressaoAutomatica"});
        // Waits up to 60 s; a timeout fails the test but still returns whatever status and output
        // exist.
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitStatus(), processo.exitCode(), QString::fromUtf8(processo.readAll())};
    }
    QString log() const {
        QString texto;
        // Collects the log from every day folder, so the test does not depend on the real date.
        QDirIterator it(pasta.filePath("Logs"), {"ImpressaoAutomatica.log"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            texto += QString::fromUtf8(file.readAll());
        }
        return texto;
    }

    QTemporaryDir pasta;
    QString programa;
    QString remoto = "http://127.0.0.1:9/tolm/remoto/";
    QProcessEnvironment ambiente;
};

TEST_F(ScheduledStartTest, WithNoReachableDisplayTheRunLogsWhyAndEndsCleanly) {
    struct Case {
        const char* descricao;
        QByteArray sessao;
        const char* motivo;
    };
    // The first case has no session file; the second names a display whose XAUTHORITY file does
    // not exist, and the reason quotes both.
    const Case cases[] = {
        {"no session, cron's environment", {}, "DISPLAY não definido"},
        {"a session of an older login", "DISPLAY=:87\nXAUTHORITY=/nao/existe\n",
         "sem acesso à tela X \":87\" (XAUTHORITY=\"/nao/existe\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao);
        // Each case starts with no session file and no logs, so the previous case cannot satisfy
        // its checks.
        QFile::remove(pasta.filePath("TmpArqs/SessaoGrafica-" + QString::number(::geteuid())));
        if (!c.sessao.isEmpty()) {
            sessao(c.sessao);
        }
        QDir(pasta.filePath("Logs")).removeRecursively();
        const Fim fim = executa();
        EXPECT_EQ(fim.status, QProcess::NormalExit) << fim.saida.toStdString();
        EXPECT_EQ(fim.codigo, 0) << fim.saida.toStdString();
        const QString texto = log();
        EXPECT_TRUE(texto.contains(
            QString::fromUtf8("Impressão automática não executada: nenhuma tela acessível")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << texto.toStdString();
        // No saved job file shows the run stopped before any fetch.
        EXPECT_FALSE(QFile::exists(pasta.filePath("TmpArqs/TempImp_6.qlk")));
    }
}

TEST_F(ScheduledStartTest, AStartThatIsNotDueEndsAtOnceWithoutALog) {
    // The interval turns the gate on; with no stamp yet, the first start is due.
    ambiente.insert("QLK_MINUTOS", "45");
    const Fim primeiro = executa();  // due: no display, so it logs
    EXPECT_EQ(primeiro.codigo, 0);
    QDir(pasta.filePath("Logs")).removeRecursively();
    // Runs right after the first on the real clock, well within 45 minutes, so this start is not
    // due.
    const Fim segundo = executa();
    EXPECT_EQ(segundo.status, QProcess::NormalExit);
    EXPECT_EQ(segundo.codigo, 0);
    // Not even the Logs folder is created when the start is not due.
    EXPECT_FALSE(QDir(pasta.filePath("Logs")).exists()) << log().toStdString();
}

// The live session names a display that cron's environment lacks: the run
// uses it and gets as far as its fetch.
TEST_F(ScheduledStartTest, TheRunFindsTheLiveSessionOfTheMainProgram) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        GTEST_SKIP() << "no Xvfb";
    }
    QProcess xvfb;
    // -displayfd 1 makes Xvfb pick a free display and print its number followed by a newline on
    // stdout.
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray numero;
    // Reads until the newline arrives, or until 10 s pass with no output.
    while (!numero.contains('\n') && xvfb.waitForReadyRead(10000)) {
        numero += xvfb.readAllStandardOutput();
    }
    ASSERT_FALSE(numero.trimmed().isEmpty());

    test::ScriptedRemoteServer remote;
    // The single scripted answer fails, so the run ends right after its fetch.
    remote.script("/tolm/remoto/NovaImpressaoRemota.php", {{500, ""}});
    remoto = remote.url("/tolm/remoto/");
    ini("");
    // Only DISPLAY is given; the environment still lacks it, so reaching the fetch proves the
    // session file was used.
    sessao("DISPLAY=:" + numero.trimmed() + "\n");
    const Fim fim = executa();
    xvfb.terminate();
    xvfb.waitForFinished();
    EXPECT_EQ(fim.status, QProcess::NormalExit) << fim.saida.toStdString();
    EXPECT_EQ(fim.codigo, 0) << fim.saida.toStdString();
    // Exactly one request reached the server, so the run got past the display check.
    EXPECT_EQ(remote.requests().size(), 1u) << log().toStdString() << fim.saida.toStdString();
    // No log entry: a failed fetch writes nothing to ImpressaoAutomatica.log.
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

}  // namespace
}  // namespace qlk::shell
