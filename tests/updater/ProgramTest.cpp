// The built AtualizadorQLK itself, signed like a release, updating a folder:
// its own certificate comes from its own program file.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/platform/HttpTestServer.h"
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

}  // namespace
}  // namespace qlk::updater
