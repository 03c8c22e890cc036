/*
 * Runs the built sign tool as a process, in a temporary folder holding the release certificate,
 * its private key and another identity's key. The file it signs is a copy of the tool itself. The
 * tests check four things: the signed file verifies against the certificate, gives back its
 * original bytes when unsigned, and still runs; failing calls leave it unchanged; the signature
 * records the program's name and version; and exit codes follow the tool's rules (0 signed, 1
 * refused, 2 usage).
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"

namespace qlk::updater {
namespace {

using test::TestIdentity;

class SignToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        certPath = dir.filePath("release.pem");
        keyPath = dir.filePath("release.key");
        otherKeyPath = dir.filePath("other.key");
        write(certPath, ours.certificatePem);
        write(keyPath, ours.privateKeyPem);
        // A key from a second identity, not paired with the certificate at certPath, so signing
        // with it must be refused with exit 1.
        write(otherKeyPath, TestIdentity::make("other").privateKeyPem);
        // A real built program to sign: a copy of the tool itself.
        program = dir.filePath("program");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QLK_SIGN_TOOL), program));
    }
    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns the exit code and, when asked, only stderr, where the tool writes its usage line;
    // the wait is bounded at 30 seconds.
    static int runProgram(const QString& path, const QStringList& arguments,
                          QByteArray* output = nullptr) {
        QProcess process;
        process.start(path, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        if (output != nullptr) {
            *output = process.readAllStandardError();
        }
        // A crash or kill gives -1, which no test expects, so it can never pass as 0, 1 or 2.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Always pairs our certificate with the given key, so the key alone decides whether the pair
    // matches.
    int sign(const QString& key, const QString& file) {
        return runProgram(QStringLiteral(QLK_SIGN_TOOL),
                          {"--cert=" + certPath, "--key=" + key, file});
    }

    QTemporaryDir dir;
    TestIdentity ours = TestIdentity::make("QLK release");
    QString certPath;
    QString keyPath;
    QString otherKeyPath;
    QString program;
};

TEST_F(SignToolTest, SignedProgramStillRuns) {
    const QByteArray original = read(program);
    ASSERT_EQ(sign(keyPath, program), 0);

    EXPECT_EQ(platform::verifyFileSignature(program, ours.certificateDer()),
              platform::SignatureStatus::Valid);
    // Stripping the signature yields the exact original bytes, so signing only appends to the
    // program and changes none of it.
    EXPECT_EQ(platform::unsignedContent(read(program)), original);
    QByteArray usage;
    EXPECT_EQ(runProgram(program, {}, &usage), 2);  // the signed copy runs and answers
    EXPECT_TRUE(usage.startsWith("usage: qlk-sign")) << usage.toStdString();
}

TEST_F(SignToolTest, WrongKeyOrMissingArgumentsLeaveTheFileAlone) {
    const QByteArray original = read(program);
    EXPECT_EQ(sign(otherKeyPath, program), 1);
    EXPECT_EQ(sign(dir.filePath("absent.key"), program), 1);
    // Leaving out --key is a usage error (exit 2), unlike an unreadable or wrong key (exit 1).
    EXPECT_EQ(runProgram(QStringLiteral(QLK_SIGN_TOOL), {"--cert=" + certPath, program}), 2);
    EXPECT_EQ(read(program), original);
    EXPECT_EQ(sign(keyPath, dir.filePath("absent")), 1);
}

// The signature names the program (the file's own name unless told) and its
// release, so that the updater can hold a file to the name it is put under.
TEST_F(SignToolTest, TheSignatureNamesTheProgramAndItsVersion) {
    struct Case {
        QStringList options;
        const char* name;
        const char* version;
    };
    const Case cases[] = {
        {{"--version=2.7.0.1"}, "program", "2.7.0.1"},
        {{"--name=AtualizadorQLK", "--version=3.0.0.0"}, "AtualizadorQLK", "3.0.0.0"},
    };
    // Both cases sign the same file in turn, so the second signs an already signed program and
    // must record its own name and version.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runProgram(QStringLiteral(QLK_SIGN_TOOL),
                             QStringList{"--cert=" + certPath, "--key=" + keyPath} + c.options +
                                 QStringList{program}),
                  0);
        platform::SignedProgram named;
        EXPECT_EQ(platform::verifyFileSignature(program, ours.certificateDer(), &named),
                  platform::SignatureStatus::Valid);
        EXPECT_EQ(named.name, c.name);
        EXPECT_EQ(named.version, c.version);
    }
}

}  // namespace
}  // namespace qlk::updater
