#include "platform/Process.h"

#include <QProcess>

namespace qlk::platform {

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        throw ProcessStartError(QStringLiteral("Não foi possível executar \"%1\": %2")
                                    .arg(program, process.errorString()));
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    process.closeWriteChannel();
    process.waitForFinished(-1);

    ProcessResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

}  // namespace qlk::platform
