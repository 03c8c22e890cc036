#pragma once

// The built AtualizadorQLK, copied and signed like a release, run as a
// process of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"

namespace qlk::test {

// The release the test installations are of, and the updater's own.
inline const QString kReleaseVersion = QStringLiteral("2.6.0.58");

class UpdaterProgram {
public:
    explicit UpdaterProgram(const TestIdentity& release) : release_(release) {
        path_ = dir_.filePath("AtualizadorQLK");
        if (!QFile::copy(QStringLiteral(QLK_UPDATER_PROGRAM), path_)) {
            ADD_FAILURE() << "cannot copy the updater to " << path_.toStdString();
            return;
        }
        if (const platform::Result<> signedUpdater =
                platform::signFile(path_, release.certificatePem, release.privateKeyPem,
                                   {QStringLiteral("AtualizadorQLK"), kReleaseVersion});
            !signedUpdater) {
            ADD_FAILURE() << "cannot make the signed updater: "
                          << signedUpdater.error().toStdString();
        }
    }

    const QString& path() const { return path_; }

    // A program file signed with the release's certificate, for the program
    // `name` of the release `version`.
    QByteArray sign(const QByteArray& content, const QString& name = QStringLiteral("QLK"),
                    const QString& version = kReleaseVersion) const {
        return platform::signContent(content, release_.certificatePem, release_.privateKeyPem,
                                     {name, version})
            .value();
    }

    // Runs `program` (the updater, or a tool that runs it) headless and waits
    // for its end; false when it did not end in time (it is then killed).
    static bool run(QProcess& process, const QString& program, const QStringList& arguments,
                    qint64* pid = nullptr) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (pid != nullptr) {
            *pid = process.processId();
        }
        // A message box would keep it waiting; --finaliza=1 after a success ends it.
        const bool ended = process.waitForFinished(30000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        return ended;
    }

private:
    const TestIdentity& release_;
    QTemporaryDir dir_;
    QString path_;
};

inline QByteArray elfProgram(const QByteArray& body) {
    return QByteArray(
               "\x7f"
               "ELF\x02\x01\x01",
               7) +
           body;
}

}  // namespace qlk::test
