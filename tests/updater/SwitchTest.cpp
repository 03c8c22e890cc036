// An update stopped at any moment of its switch: the next start of the
// updater, or of QLK (which recovers the same way before anything else),
// finds the installation wholly old or wholly new.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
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
#include "updater/Update.h"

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
        releases.insert("2.7", templatesOf("2.7"));
        releases.insert("2.8", templatesOf("2.8"));
        server.server().Get(R"(/release/(.+)\.zip)", [this](const httplib::Request& req,
                                                            httplib::Response& res) {
            res.set_content(releases.value(QByteArray::fromStdString(req.matches[1])).toStdString(),
                            "application/zip");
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
    // The templates of a release (no program: no signature needed).
    static QByteArray templatesOf(const QByteArray& version) {
        test::ZipBuilder builder;
        builder.file("relatorios/versao.lrf", version + ".0.0");
        for (int i = 0; i < kTemplates; ++i) {
            builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf",
                         version + " template " + QByteArray::number(i));
        }
        return builder.bytes();
    }

    // Every file of the installation's templates.
    static QMap<QString, QByteArray> templates(const QString& folder) {
        QMap<QString, QByteArray> found;
        for (const QString& name : QDir(folder + "relatorios").entryList(QDir::Files)) {
            QFile file(folder + "relatorios/" + name);
            found.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
        }
        return found;
    }
    static QMap<QString, QByteArray> releaseTemplates(const QByteArray& version) {
        QMap<QString, QByteArray> expected{{"versao.lrf", version + ".0.0"}};
        for (int i = 0; i < kTemplates; ++i) {
            expected.insert(QStringLiteral("modelo%1.lrf").arg(i),
                            version + " template " + QByteArray::number(i));
        }
        return expected;
    }

    QByteArray update;
    QByteArray extra;
    QMap<QByteArray, QByteArray> releases;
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
    write(work + "/anterior/0", "a backup of the installation's");
    write(work + "/diario",
          R"({"pastas":[],"arquivos":[{"caminho":"../outside","substitui":false}]})");
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0700), 0);  // as an updater makes it

    const platform::Result<> recovered = recoverLeftoverSwitches(folder);
    EXPECT_FALSE(recovered.succeeded());

    EXPECT_TRUE(recovered.error().startsWith("Diário de atualização ilegível"))
        << recovered.error().toStdString();
    EXPECT_FALSE(QFile::exists(root.filePath("outside")));
    EXPECT_EQ(installation(folder), before);
    // What it could not read, it does not throw away: the backups stay.
    QFile backup(work + "/anterior/0");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), "a backup of the installation's");
}

// A folder of a work folder's name, holding a journal that would delete the
// user's file were it carried out (a roll-back that has begun: the file it
// names, recorded as the switch's new file, is taken away again).
void plantJournal(const QString& work, const QString& victim, int mode) {
    struct stat info {};
    const QString victimPath = QFileInfo(work).path() + "/" + victim;
    ASSERT_EQ(::lstat(QFile::encodeName(victimPath).constData(), &info), 0);
    const QString identity =
        QStringLiteral("%1:%2:%3:%4")
            .arg(quint64(info.st_dev))
            .arg(quint64(info.st_ino))
            .arg(qint64(info.st_size))
            .arg(qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
    write(work + "/diario",
          QStringLiteral(
              R"({"pastas":[],"arquivos":[{"caminho":"%1","substitui":false,"novo":"%2"}]})")
              .arg(victim, identity)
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

// A member of the installation's group, as a process of its own: its own
// user and the group, nothing of root's.
struct Member {
    uid_t uid;
    gid_t group;
    QString home;

    // Runs `program` as this member and waits for its end (false: killed
    // after the time ran out).
    bool run(QProcess& process, const QString& program, const QStringList& arguments,
             const QString& workingFolder = {}) const {
        QProcessEnvironment environment;
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        environment.insert("HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ASAN_OPTIONS",
                           qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
        process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty()) {
            process.setWorkingDirectory(workingFolder);
        }
        const uid_t user = uid;
        const gid_t shared = group;
        process.setChildProcessModifier([user, shared] {
            if (::setgroups(1, &shared) != 0 || ::setgid(shared) != 0 || ::setuid(user) != 0) {
                ::_exit(127);
            }
            ::umask(022);
        });
        process.start(program, arguments);
        const bool ended = process.waitForFinished(30000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        return ended;
    }
};

void shareWithGroup(const QString& path, gid_t group) {
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{path};
    while (it.hasNext()) {
        paths.append(it.next());
    }
    for (const QString& entry : paths) {
        const QByteArray name = QFile::encodeName(entry);
        ASSERT_EQ(::chown(name.constData(), 0, group), 0);
        // Folders and the settings are the group's to write, as installed.
        const QFileInfo info(entry);
        ASSERT_EQ(::chmod(name.constData(), info.isDir()          ? 02770
                                            : info.isExecutable() ? 0775
                                                                  : 0664),
                  0);
    }
}

// Two members of one installation's group: the first one's update is
// killed midway through its switch; the second member's update settles it
// and installs a newer release; the first member's next start finds
// nothing left to replay, so the newer release stays whole.
TEST_F(SwitchTest, OneMembersStoppedUpdateIsSettledByTheNextMemberAndNeverReplayed) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "two members need two users: runs as root only";
    }
    const gid_t group = 47810;
    const Member first{47811, group, root.filePath("home-1")};
    const Member second{47812, group, root.filePath("home-2")};
    for (const Member& member : {first, second}) {
        ASSERT_TRUE(QDir().mkpath(member.home));
        ASSERT_EQ(::chown(QFile::encodeName(member.home).constData(), member.uid, group), 0);
    }
    // The updater, the folders above the installation and QLK: reachable by the members.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(updater.path()).path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString folder = makeOld("shared");
    ASSERT_TRUE(QFile::remove(folder + "QLK"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QLK_MAIN_PROGRAM), folder + "QLK"));
    shareWithGroup(folder, group);
    const auto updateTo = [&](const char* version) {
        return updateArguments(
            folder, QStringLiteral("/release/%1.zip").arg(version).toLatin1().constData());
    };

    // The first member's update of 2.7, killed at its fourth rename: the
    // journal and the first file are done (a member may not link root's
    // files, so each backup is a rename of its own).
    QProcess killed;
    ASSERT_TRUE(first.run(killed, strace,
                          QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                      "inject=rename:signal=SIGKILL:when=4", updater.path()} +
                              updateTo("2.7")));
    ASSERT_EQ(templates(folder).value("versao.lrf"), "2.7.0.0");
    ASSERT_EQ(templates(folder).value("modelo3.lrf"), "old template 3");
    const QStringList left =
        QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    // The group's, like the rest of the installation; nothing for others.
    struct stat work {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + left.first()).constData(), &work), 0);
    EXPECT_EQ(work.st_gid, group);
    EXPECT_EQ(work.st_mode & 07777, mode_t(02770));

    // The second member's update of 2.8.
    QProcess next;
    ASSERT_TRUE(second.run(next, updater.path(), updateTo("2.8")));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_EQ(templates(folder), releaseTemplates("2.8"));
    EXPECT_EQ(QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());

    // The first member starts QLK again (a scheduled start that is not due
    // ends right after the recovery every start makes).
    QProcess qlk;
    ASSERT_TRUE(first.run(qlk, folder + "QLK", {"ImpressaoAutomatica"}, folder));
    EXPECT_EQ(templates(folder), releaseTemplates("2.8"));
    EXPECT_EQ(QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// A stopped switch over whose files another release came meanwhile (as an
// older updater, or one of another user, would have put it): the journal
// moves nothing over those files; the rest is rolled back.
TEST_F(SwitchTest, AJournalCompletesOnlyOverTheFilesItLeft) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const NoLeakCheck noLeakCheck;
    const QString folder = makeOld("replayed");
    QProcess killed;
    ASSERT_TRUE(
        UpdaterProgram::run(killed, strace,
                            QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                        "inject=rename:signal=SIGKILL:when=2", updater.path()} +
                                updateArguments(folder, "/release/2.7.zip")));
    ASSERT_EQ(templates(folder).value("versao.lrf"), "2.7.0.0");
    ASSERT_EQ(templates(folder).value("modelo0.lrf"), "old template 0");
    // The later release, file by file: one the switch had moved in, one it had not.
    for (const char* name : {"versao.lrf", "modelo2.lrf"}) {
        const QString path = folder + "relatorios/" + name;
        write(path + ".novo", "2.8 " + QByteArray(name));
        ASSERT_EQ(::rename(QFile::encodeName(path + ".novo").constData(),
                           QFile::encodeName(path).constData()),
                  0);
    }

    const platform::Result<> recovered = recoverLeftoverSwitches(folder);
    EXPECT_TRUE(recovered.succeeded()) << recovered.error().toStdString();

    QMap<QString, QByteArray> expected{{"versao.lrf", "2.8 versao.lrf"},
                                       {"modelo2.lrf", "2.8 modelo2.lrf"}};
    for (int i : {0, 1, 3}) {
        expected.insert(QStringLiteral("modelo%1.lrf").arg(i),
                        "old template " + QByteArray::number(i));
    }
    EXPECT_EQ(templates(folder), expected);
    EXPECT_EQ(QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// A roll-back that is itself cut off, at each of its renames, by a kill of
// the QLK that made it; the next start finishes it: every file is old.
TEST_F(SwitchTest, ARollBackKilledAtAnyRenameIsFinishedByTheNextStart) {
    const QString strace = tracer();
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const NoLeakCheck noLeakCheck;
    // A switch stopped midway whose completion is no longer possible (one of
    // its new files changed in the work folder): the next start rolls it back.
    auto stopped = [&](const QString& name) {
        const QString folder = makeOld(name);
        EXPECT_TRUE(QFile::remove(folder + "QLK"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QLK_MAIN_PROGRAM), folder + "QLK"));
        QProcess killed;
        EXPECT_TRUE(UpdaterProgram::run(
            killed, strace,
            QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                        "inject=rename:signal=SIGKILL:when=4", updater.path()} +
                updateArguments(folder, "/release/2.7.zip")));
        const QStringList work =
            QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::Dirs | QDir::Hidden);
        EXPECT_EQ(work.size(), 1);
        write(folder + work.value(0) + "/novo/relatorios/modelo3.lrf", "changed");
        return folder;
    };
    const QString reference = stopped("reference");
    const auto old = templates(makeOld("old"));
    ASSERT_NE(templates(reference), old);
    const QString log = root.filePath("rollback.log");
    QProcess qlk;
    ASSERT_TRUE(UpdaterProgram::run(
        qlk, strace,
        {"-f", "-qq", "-o", log, "-e", "trace=rename", reference + "QLK", "ImpressaoAutomatica"}));
    EXPECT_EQ(templates(reference), old);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The renames of the roll-back come first; those of QLK's own work after.
    int renames = 0;
    for (const QByteArray& line : logFile.readAll().split('\n')) {
        renames += line.contains("rename(") && line.contains(kWorkFolderPrefix.toLatin1()) ? 1 : 0;
    }
    // The mark that the roll-back began, and the files put back.
    ASSERT_GE(renames, 3);

    for (int n = 1; n <= renames; ++n) {
        SCOPED_TRACE(QStringLiteral("killed at rename number %1").arg(n).toStdString());
        const QString folder = stopped(QStringLiteral("rollback-%1").arg(n));
        QProcess cut;
        ASSERT_TRUE(
            UpdaterProgram::run(cut, strace,
                                {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                 QStringLiteral("inject=rename:signal=SIGKILL:when=%1").arg(n),
                                 folder + "QLK", "ImpressaoAutomatica"}));
        EXPECT_FALSE(cut.exitStatus() == QProcess::NormalExit && cut.exitCode() == 0)
            << "QLK was not stopped";

        const platform::Result<> recovered = recoverLeftoverSwitches(folder);
        EXPECT_TRUE(recovered.succeeded()) << recovered.error().toStdString();
        EXPECT_EQ(templates(folder), old);
        EXPECT_EQ(
            QDir(folder).entryList({kWorkFolderPrefix + "*"}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }
}

struct SilentView : StepView {
    void showStep(int, const QString&) override {}
};

// A journal left where this user cannot settle it: no update starts.
TEST_F(SwitchTest, NoUpdateStartsWhileASwitchIsUnsettled) {
    const QString folder = makeOld("unsettled");
    plantJournal(folder + kWorkFolderPrefix + "x6", "relatorios/modelo0.lrf", 0755);
    const Tree before = test::snapshot(folder);

    Options options;
    options.url = server.url("/release/2.8.zip");
    options.diretorio = folder;
    SilentView view;
    const platform::Result<> updated = runUpdate(options, {}, view);

    ASSERT_FALSE(updated.succeeded());
    EXPECT_TRUE(updated.error().startsWith("Uma atualização interrompida ainda não foi concluída"))
        << updated.error().toStdString();
    EXPECT_EQ(test::snapshot(folder), before);
}

}  // namespace
}  // namespace qlk::updater
