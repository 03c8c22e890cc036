// The built AtualizadorQLK itself, signed like a release, updating a folder:
// its own certificate comes from its own program file.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/platform/HttpTestServer.h"
#include "tests/updater/FolderSnapshot.h"
#include "tests/updater/UpdaterProgram.h"
#include "tests/updater/ZipBuilder.h"

namespace qlk::updater {
namespace {

using test::TestIdentity;
using test::UpdaterProgram;

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/qlk64_2659.zip",
                            [this](const httplib::Request&, httplib::Response& res) {
                                res.set_content(archive.toStdString(), "application/zip");
                            });
        server.start();
        folder = install.path() + "/";
    }

    void writeFile(const QString& relative, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(folder + relative).path());
        QFile file(folder + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const TestIdentity release = TestIdentity::make("QLK release");
    UpdaterProgram updater{release};
    test::HttpTestServer server;
    QByteArray archive;
    QTemporaryDir install;
    QString folder;
};

TEST_F(UpdaterProgramTest, SignedUpdaterInstallsAnArchiveSignedWithItsOwnCertificate) {
    const QByteArray newMain = updater.sign(test::elfProgram("new main program"));
    archive =
        test::ZipBuilder().file("QLK", newMain).file("relatorios/Zebra.lrf", "<template/>").bytes();

    QProcess process;
    ASSERT_TRUE(UpdaterProgram::run(
        process, updater.path(),
        {"--url=" + server.url("/qlk64_2659.zip"), "--diretorio=" + folder, "--finaliza=1"}))
        << "the updater did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(read(folder + "QLK"), newMain);
    EXPECT_EQ(read(folder + "relatorios/Zebra.lrf"), "<template/>");
    EXPECT_FALSE(QFile::exists(folder + "qlk64_2659.zip"));
}

// The new main program is started once the update is done: by its full path,
// without arguments or a shell, as a process that outlives the updater.
TEST_F(UpdaterProgramTest, TheUpdatedProgramIsStartedAgainDetached) {
    QFile probe(QStringLiteral(QLK_RESTART_PROBE));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    const QByteArray newMain = updater.sign(probe.readAll());
    archive = test::ZipBuilder().file("QLK", newMain, 0755).bytes();

    QProcess process;
    qint64 updaterPid = 0;
    ASSERT_TRUE(
        UpdaterProgram::run(process, updater.path(),
                            {"--url=" + server.url("/qlk64_2659.zip"), "--diretorio=" + folder,
                             "--executar=" + folder + "QLK", "--finaliza=1"},
                            &updaterPid))
        << "the updater did not end";
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(read(folder + "QLK"), newMain);

    const QString record = folder + "QLK.ran";
    QDeadlineTimer deadline(30000);  // a guard, not a measurement
    while (!QFile::exists(record) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    const QStringList lines = QString::fromUtf8(read(record)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], folder + "QLK");
    // Its parent is not the updater, which had already ended.
    EXPECT_NE(lines[1], QStringLiteral("ppid %1").arg(updaterPid));
}

// Two updaters started at once on one installation, each with its own
// archive: one installs its archive whole, the other changes nothing.
TEST_F(UpdaterProgramTest, TwoUpdatersAtOnceLeaveWhollyOneArchive) {
    using Files = QMap<QString, QByteArray>;
    const Files archives[2] = {
        {{"relatorios/comum.lrf", "<a/>"},
         {"relatorios/a1.lrf", "<a1/>"},
         {"relatorios/a2.lrf", "<a2/>"}},
        {{"relatorios/comum.lrf", "<b/>"}, {"relatorios/b1.lrf", "<b1/>"}},
    };
    const char* paths[2] = {"/a/qlk64_2659.zip", "/b/qlk64_2659.zip"};
    for (int i = 0; i < 2; ++i) {
        test::ZipBuilder builder;
        for (auto it = archives[i].cbegin(); it != archives[i].cend(); ++it) {
            builder.file(it.key().toUtf8(), it.value());
        }
        // Each archive is held back a while, so that the two runs overlap.
        server.server().Get(
            paths[i], [body = builder.bytes()](const httplib::Request&, httplib::Response& res) {
                QThread::msleep(1500);
                res.set_content(body.toStdString(), "application/zip");
            });
    }
    writeFile("relatorios/comum.lrf", "<old/>");
    const auto contents = [this] {
        Files files;
        const auto tree = test::snapshot(folder);
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            if (QFileInfo(folder + it.key()).isFile()) {
                files.insert(it.key(), read(folder + it.key()));
            }
        }
        return files;
    };
    const Files old = contents();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess updaters[2];
    for (int i = 0; i < 2; ++i) {
        updaters[i].setProcessEnvironment(environment);
        updaters[i].start(updater.path(), {"--url=" + server.url(QString::fromLatin1(paths[i])),
                                           "--diretorio=" + folder, "--finaliza=1"});
        ASSERT_TRUE(updaters[i].waitForStarted());
    }
    // An update that ran ends the updater; a refused one stays on its error box.
    // Once one has ended, the other is given a while more (guards, not measurements).
    QDeadlineTimer deadline(20000);
    bool extended = false;
    while (!deadline.hasExpired() && (updaters[0].state() != QProcess::NotRunning ||
                                      updaters[1].state() != QProcess::NotRunning)) {
        for (QProcess& process : updaters) {
            if (process.state() != QProcess::NotRunning && process.waitForFinished(50) &&
                !extended) {
                deadline = QDeadlineTimer(3000);
                extended = true;
            }
        }
    }
    int succeeded = 0;
    for (const QProcess& process : updaters) {
        succeeded += process.state() == QProcess::NotRunning &&
                             process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                         ? 1
                         : 0;
    }
    for (QProcess& process : updaters) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(server.seen().size(), 1u);  // the other never fetched its archive
    const Files found = contents();
    bool whole = false;
    for (const Files& served : archives) {
        Files expected = old;
        expected.insert(served);
        whole = whole || found == expected;
    }
    EXPECT_TRUE(whole) << QStringList(found.keys()).join(' ').toStdString() << " / "
                       << found.value("relatorios/comum.lrf").toStdString();
}

}  // namespace
}  // namespace qlk::updater
