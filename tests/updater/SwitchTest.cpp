// An update stopped at any moment of its switch: the next start of the
// updater, or of QLK (which recovers the same way before anything else),
// finds the installation wholly old or wholly new.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

#include "tests/platform/HttpTestServer.h"
#include "tests/updater/FolderSnapshot.h"
#include "tests/updater/UpdaterProgram.h"
#include "tests/updater/ZipBuilder.h"
#include "updater/Switch.h"

namespace qlk::updater {
namespace {

using test::TestIdentity;
using test::UpdaterProgram;
using Tree = QMap<QString, QByteArray>;

constexpr int kTemplates = 4;

void write(const QString& path, const QByteArray& content, QFile::Permissions extra = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (extra) {
        ASSERT_TRUE(file.setPermissions(file.permissions() | extra));
    }
}

// The installation without work folders and without the extra file of the
// update that the restarted updater installs.
Tree installation(const QString& folder) {
    Tree tree = test::snapshot(folder);
    for (auto it = tree.begin(); it != tree.end();) {
        const bool ignored =
            it.key().startsWith(kWorkFolderPrefix) || it.key().startsWith("relatorios/extra");
        it = ignored ? tree.erase(it) : std::next(it);
    }
    return tree;
}

// What differs from the expected installation, for the failure's message.
std::string differences(const Tree& found, const Tree& expected) {
    QStringList lines;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (expected.value(it.key()) != it.value()) {
            lines.append(it.key() + ": " + QString::fromUtf8(it.value().left(40).toHex(' ')));
        }
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!found.contains(it.key())) {
            lines.append(it.key() + ": missing");
        }
    }
    return lines.join('\n').toStdString();
}

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/qlk64_2700.zip",
                            [this](const httplib::Request&, httplib::Response& res) {
                                res.set_content(update.toStdString(), "application/zip");
                            });
        server.server().Get("/extra.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(extra.toStdString(), "application/zip");
        });
        server.start();

        test::ZipBuilder builder;
        builder.file("QLK", updater.sign(test::elfProgram("new main program")), 0755)
            .file("relatorios/versao.lrf", "2.7.0.0");
        for (int i = 0; i < kTemplates; ++i) {
            builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf",
                         "new template " + QByteArray::number(i));
        }
        builder.file("img/novos/sub/a.png", "new image").file("img/novos/b.png", "new image b");
        update = builder.bytes();
        extra = test::ZipBuilder().file("relatorios/extra/extra.lrf", "<extra/>").bytes();
    }

    // A fresh old installation.
    QString makeOld(const QString& name) const {
        const QString folder = root.filePath(name) + "/";
        write(folder + "QLK", oldMain, QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        write(folder + "relatorios/versao.lrf", "2.6.0.58");
        write(folder + "ini/QLK.ini", "[Geral]\r\n");
        for (int i = 0; i < kTemplates; ++i) {
            write(folder + QStringLiteral("relatorios/modelo%1.lrf").arg(i),
                  "old template " + QByteArray::number(i));
        }
        return folder;
    }

    QStringList updateArguments(const QString& folder, const char* archive) const {
        return {"--url=" + server.url(QString::fromLatin1(archive)), "--diretorio=" + folder,
                "--finaliza=1"};
    }

    const TestIdentity release = TestIdentity::make("QLK release");
    UpdaterProgram updater{release};
    test::HttpTestServer server;
    const QByteArray oldMain = updater.sign(test::elfProgram("old main program"));
    QByteArray update;
    QByteArray extra;
    QTemporaryDir root;
};

// strace, when it is installed and may trace here; empty otherwise.
QString tracer() {
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty()) {
        return {};
    }
    QProcess probe;
    probe.start(strace, {"-o", "/dev/null", "true"});
    return probe.waitForFinished(30000) && probe.exitCode() == 0 ? strace : QString();
}

// A sanitizer build's leak checker cannot work under ptrace: the traced
// programs run without it while one of these lives.
struct NoLeakCheck {
    const QByteArray saved = qgetenv("ASAN_OPTIONS");
    NoLeakCheck() {
        qputenv("ASAN_OPTIONS", saved + (saved.isEmpty() ? "" : ":") + "detect_leaks=0");
    }
    ~NoLeakCheck() { qputenv("ASAN_OPTIONS", saved); }
    NoLeakCheck(const NoLeakCheck&) = delete;
    NoLeakCheck& operator=(const NoLeakCheck&) = delete;
};

TEST_F(SwitchTest, AnUpdaterKilledAtAnyRenameLeavesAWholeInstallationAfterTheNextStart) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here (not installed: scripts/install-deps.sh "
                        "installs it; or no ptrace in this container)";
    }
    const QString syscalls = "rename,renameat,renameat2";
    const NoLeakCheck noLeakCheck;

    // An update run to its end under strace: the new installation, and the
    // renames it makes, counted per system call.
    const Tree old = installation(makeOld("old"));
    const QString reference = makeOld("reference");
    const QString log = root.filePath("renames.log");
    QProcess traced;
    ASSERT_TRUE(UpdaterProgram::run(
        traced, strace,
        QStringList{"-f", "-qq", "-o", log, "-e", "trace=" + syscalls, updater.path()} +
            updateArguments(reference, "/qlk64_2700.zip")));
    ASSERT_EQ(traced.exitCode(), 0) << traced.readAllStandardError().toStdString();
    const Tree updated = installation(reference);
    ASSERT_NE(updated, old);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    std::map<QString, int> renames;
    const QRegularExpression call(QStringLiteral("\\b(rename|renameat|renameat2)\\("));
    for (const QByteArray& line : logFile.readAll().split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            ++renames[match.captured(1)];
        }
    }
    int total = 0;
    for (const auto& [name, count] : renames) {
        total += count;
    }
    // Every file of the archive is moved into place by a rename.
    ASSERT_GE(total, kTemplates + 4);

    int broken = 0;
    int run = 0;
    for (const auto& [name, count] : renames) {
        for (int n = 1; n <= count; ++n, ++run) {
            SCOPED_TRACE(QStringLiteral("killed at %1 number %2").arg(name).arg(n).toStdString());
            const QString folder = makeOld(QStringLiteral("run-%1-%2").arg(name).arg(n));
            QProcess killed;
            ASSERT_TRUE(UpdaterProgram::run(
                killed, strace,
                QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                            QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(name).arg(n),
                            updater.path()} +
                    updateArguments(folder, "/qlk64_2700.zip")));
            ASSERT_FALSE(killed.exitStatus() == QProcess::NormalExit && killed.exitCode() == 0)
                << "the updater was not stopped";
            const Tree afterKill = installation(folder);
            broken += afterKill != old && afterKill != updated ? 1 : 0;

            if (run % 2 == 0) {
                // QLK's start.
                const platform::Result<> recovered = recoverLeftoverSwitches(folder);
                EXPECT_TRUE(recovered.succeeded()) << recovered.error().toStdString();
            } else {
                // The next updater, with an update of its own.
                QProcess next;
                ASSERT_TRUE(UpdaterProgram::run(next, updater.path(),
                                                updateArguments(folder, "/extra.zip")));
                EXPECT_EQ(next.exitCode(), 0);
                EXPECT_TRUE(QFile::exists(folder + "relatorios/extra/extra.lrf"));
            }

            const Tree recovered = installation(folder);
            EXPECT_TRUE(recovered == old || recovered == updated) << differences(recovered, old);
            EXPECT_EQ(
                QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
                QStringList());
        }
    }
    // The kills did catch switches midway.
    EXPECT_GT(broken, 0);
}

// The real QLK, started in an installation whose updater was killed midway:
// a scheduled start that is not due (no settings here) ends at once, after
// the recovery that every start makes first.
TEST_F(SwitchTest, QLKsStartSettlesASwitchLeftMidway) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here (not installed: scripts/install-deps.sh "
                        "installs it; or no ptrace in this container)";
    }
    test::ZipBuilder builder;
    builder.file("relatorios/versao.lrf", "2.7.0.0");
    for (int i = 0; i < kTemplates; ++i) {
        builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf",
                     "new template " + QByteArray::number(i));
    }
    update = builder.bytes();
    const QString folder = makeOld("qlk");
    ASSERT_TRUE(QFile::remove(folder + "QLK"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QLK_MAIN_PROGRAM), folder + "QLK"));
    const Tree old = installation(folder);

    // Killed at the second rename: the journal (linked into place, not
    // renamed) and the first file are done.
    QProcess killed;
    ASSERT_TRUE(
        UpdaterProgram::run(killed, strace,
                            QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                        "inject=rename:signal=SIGKILL:when=2", updater.path()} +
                                updateArguments(folder, "/qlk64_2700.zip")));
    auto read = [&folder](const QString& relative) {
        QFile file(folder + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // The version and the first template were in place, the rest not yet.
    ASSERT_EQ(read("relatorios/versao.lrf"), "2.7.0.0");
    ASSERT_EQ(read("relatorios/modelo0.lrf"), "old template 0");

    QProcess qlk;
    qlk.setWorkingDirectory(folder);
    ASSERT_TRUE(UpdaterProgram::run(qlk, folder + "QLK", {"ImpressaoAutomatica"}));

    // Completed: every file new, the program untouched.
    EXPECT_EQ(read("relatorios/versao.lrf"), "2.7.0.0");
    for (int i = 0; i < kTemplates; ++i) {
        EXPECT_EQ(read(QStringLiteral("relatorios/modelo%1.lrf").arg(i)),
                  "new template " + QByteArray::number(i));
    }
    EXPECT_EQ(installation(folder).value("QLK"), old.value("QLK"));
    EXPECT_EQ(QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(SwitchTest, AWorkFolderInUseIsLeftAlone) {
    const QString folder = makeOld("busy");
    WorkFolder work;
    const platform::Result<> created = work.create(folder);
    ASSERT_TRUE(created.succeeded()) << created.error().toStdString();
    write(work.path() + "/diario",
          R"({"pastas":[],"arquivos":[{"caminho":"QLK","substitui":true}]})");

    EXPECT_TRUE(recoverLeftoverSwitches(folder).succeeded());

    EXPECT_TRUE(QFile::exists(work.path() + "/diario"));
    EXPECT_TRUE(QFile::exists(folder + "QLK"));
}

TEST_F(SwitchTest, AJournalThatLeavesTheFolderMovesNothing) {
    const QString folder = makeOld("hostile");
    const Tree before = installation(folder);
    const QString work = folder + kWorkFolderPrefix + "abc123";
    write(work + "/novo/x", "x");
    write(work + "/diario",
          R"({"pastas":[],"arquivos":[{"caminho":"../outside","substitui":false}]})");
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0700), 0);  // as an updater makes it

    const platform::Result<> recovered = recoverLeftoverSwitches(folder);
    EXPECT_FALSE(recovered.succeeded());

    EXPECT_TRUE(recovered.error().startsWith("Diário de atualização ilegível"))
        << recovered.error().toStdString();
    EXPECT_FALSE(QFile::exists(root.filePath("outside")));
    EXPECT_EQ(installation(folder), before);
}

// A folder of a work folder's name, holding a journal that would delete the
// user's file were it carried out (a roll-back that has begun: the file it
// names is taken away again).
void plantJournal(const QString& work, const QString& victim, int mode) {
    write(work + "/diario",
          QStringLiteral(R"({"pastas":[],"arquivos":[{"caminho":"%1","substitui":false}]})")
              .arg(victim)
              .toUtf8());
    write(work + "/desfazer", "");
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), mode_t(mode)), 0);
}

TEST_F(SwitchTest, TheRecoveryActsOnlyOnWorkFoldersThatAnUpdaterMade) {
    struct Case {
        const char* what;
        const char* name;
        int mode;
    };
    const Case cases[] = {
        {"the name in another case", ".ATUALIZADORQLK-x2", 0700},
        {"the name in small letters", ".atualizadorqlk-x3", 0700},
        {"a folder others may enter, as an unpacker makes it", ".AtualizadorQLK-x4", 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = makeOld(QStringLiteral("planted-%1").arg(c.name));
        plantJournal(folder + c.name, "QLK", c.mode);
        const Tree before = test::snapshot(folder);

        const platform::Result<> recovered = recoverLeftoverSwitches(folder);
        EXPECT_TRUE(recovered.succeeded()) << recovered.error().toStdString();

        EXPECT_EQ(test::snapshot(folder), before);
    }
    // The updater's own, for contrast: carried out.
    const QString folder = makeOld("made");
    plantJournal(folder + kWorkFolderPrefix + "x5", "relatorios/modelo0.lrf", 0700);
    EXPECT_TRUE(recoverLeftoverSwitches(folder).succeeded());
    EXPECT_FALSE(QFile::exists(folder + "relatorios/modelo0.lrf"));
    EXPECT_FALSE(QFile::exists(folder + kWorkFolderPrefix + "x5"));
}

// QLK started from a folder of the user's: a journal there is none of the
// installation's, and nothing in that folder changes.
TEST_F(SwitchTest, QLKStartedFromAFolderHoldingAJournalLeavesThatFolderAlone) {
    const QString program = makeOld("program");
    ASSERT_TRUE(QFile::remove(program + "QLK"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QLK_MAIN_PROGRAM), program + "QLK"));
    const QString user = root.filePath("user") + "/";
    write(user + "minha-planilha.txt", "the user's own file");
    plantJournal(user + kWorkFolderPrefix + "zz", "minha-planilha.txt", 0700);
    const Tree before = test::snapshot(user);

    QProcess qlk;
    qlk.setWorkingDirectory(user);
    ASSERT_TRUE(UpdaterProgram::run(qlk, program + "QLK", {"ImpressaoAutomatica"}));

    EXPECT_EQ(test::snapshot(user), before);
}

// A rename that fails at any step of the switch: the switch is taken back,
// and every file of the installation is the old one again.
TEST_F(SwitchTest, ARenameThatFailsAtAnyStepLeavesEveryFileOld) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here (not installed: scripts/install-deps.sh "
                        "installs it; or no ptrace in this container)";
    }
    // Templates only: the switch in a process of its own needs no signature.
    test::ZipBuilder builder;
    for (int i = 0; i < kTemplates; ++i) {
        builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf",
                     "new template " + QByteArray::number(i));
    }
    builder.file("img/novos/a.png", "new image");
    const QString archive = root.filePath("templates.zip");
    write(archive, builder.bytes());
    const Tree old = installation(makeOld("old"));

    const NoLeakCheck noLeakCheck;
    auto install = [&](const QString& folder, int failing, const QString& log) {
        QStringList arguments{"-f", "-qq", "-o", log, "-e", "trace=rename,renameat,renameat2"};
        if (failing > 0) {
            arguments << "-e"
                      << QStringLiteral("inject=rename,renameat,renameat2:error=EIO:when=%1")
                             .arg(failing);
        }
        QProcess process;
        EXPECT_TRUE(UpdaterProgram::run(
            process, strace,
            arguments + QStringList{QStringLiteral(QLK_SWITCH_PROBE), folder, archive}));
        return process.exitCode();
    };
    const QString log = root.filePath("renames.log");
    const QString reference = makeOld("reference");
    ASSERT_EQ(install(reference, 0, log), 0);
    ASSERT_NE(installation(reference), old);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const int renames = int(logFile.readAll().count("rename"));
    // One rename for each file (the journal is linked into place).
    ASSERT_GE(renames, kTemplates + 1);

    for (int n = 1; n <= renames; ++n) {
        SCOPED_TRACE(QStringLiteral("rename number %1 fails").arg(n).toStdString());
        const QString folder = makeOld(QStringLiteral("failing-%1").arg(n));
        EXPECT_EQ(install(folder, n, "/dev/null"), 1);
        const Tree after = installation(folder);
        EXPECT_EQ(after, old) << differences(after, old);
        EXPECT_EQ(
            QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }
}

}  // namespace
}  // namespace qlk::updater
