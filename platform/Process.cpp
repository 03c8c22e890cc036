/*
 * Runs external programs without a shell. runProcess starts one, writes the optional input to its
 * standard input, closes it, waits with no time limit and gathers the exit status and both output
 * streams. startDetached launches one that runs on its own with its standard input on the null
 * device. Both turn a failed start into a ProcessStartError that carries the program name and Qt's
 * reason, built by startError.
 */
#include "platform/Process.h"

#include <QProcess>

namespace qlk::platform {

namespace {

ProcessStartError startError(const QString& program, const QString& reason) {
    return ProcessStartError(
        QStringLiteral("Não foi possível executar \"%1\": %2").arg(program, reason));
}

}  // namespace

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        throw startError(program, process.errorString());
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // Closing the channel even when nothing was written gives the program end-of-file, so one that
    // reads its standard input does not wait for more.
    process.closeWriteChannel();
    process.waitForFinished(-1);

    ProcessResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    // Both streams are read only after the process ended and are kept apart, so the errors do not
    // mix into the output.
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

void startDetached(const QString& program, const QStringList& arguments) {
    // QProcess starts detached programs with fork and exec and learns of a
    // failed exec through a pipe, so a missing program is reported here.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A detached program reads end-of-file at once instead of sharing this program's standard
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        throw startError(program, process.errorString());
    }
}

}  // namespace qlk::platform
