// The built AtualizadorQLK itself, signed like a release, updating a folder:
// its own certificate comes from its own program file.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/updater/ZipBuilder.h"

namespace qlk::updater {
namespace {

using test::TestIdentity;

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UpdaterProgram, SignedUpdaterInstallsAnArchiveSignedWithItsOwnCertificate) {
    const TestIdentity release = TestIdentity::make("QLK release");
    QTemporaryDir dir;
    const QString updater = dir.filePath("AtualizadorQLK");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QLK_UPDATER_PROGRAM), updater));
    QString error;
    ASSERT_TRUE(platform::signFile(updater, release.certificatePem, release.privateKeyPem, &error))
        << error.toStdString();

    const QByteArray newMain = platform::signContent(QByteArray("\x7f"
                                                                "ELF\x02\x01\x01",
                                                                7) +
                                                         "new main program",
                                                     release.certificatePem, release.privateKeyPem);
    const QByteArray archive =
        test::ZipBuilder().file("QLK", newMain).file("relatorios/Zebra.lrf", "<template/>").bytes();
    test::HttpTestServer server;
    server.server().Get("/qlk64_2659.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(archive.toStdString(), "application/zip");
    });
    server.start();

    QTemporaryDir install;
    const QString folder = install.path() + "/";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(updater, {"--url=" + server.url("/qlk64_2659.zip"), "--diretorio=" + folder,
                            "--finaliza=1"});
    // A message box would keep it waiting; --finaliza=1 after a success ends it.
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the updater did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(read(folder + "QLK"), newMain);
    EXPECT_EQ(read(folder + "relatorios/Zebra.lrf"), "<template/>");
    EXPECT_FALSE(QFile::exists(folder + "qlk64_2659.zip"));
}

}  // namespace
}  // namespace qlk::updater
