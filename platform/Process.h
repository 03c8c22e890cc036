#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Error.h"

namespace qlk::platform {

// What a finished process left behind.
struct ProcessResult {
    int exitCode = 0;
    bool crashed = false;  // ended by a signal; exitCode means nothing then
    QByteArray output;     // everything it wrote to its standard output
    QByteArray errors;     // everything it wrote to its standard error
};

// The program could not be started at all (not found, not executable).
class ProcessStartError : public Error {
public:
    using Error::Error;
};

// Runs `program` with `arguments` directly, never through a shell, so no
// character of an argument is interpreted; no window is shown. `input` is
// written to its standard input, which is then closed. Blocks until the
// process ends. A program name without a "/" is looked up in PATH.
// Throws ProcessStartError when the process cannot be started.
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input = {});

// Starts `program` with `arguments` as its own process and returns at once:
// no shell, no wait, no hold on it afterwards (it outlives this program).
// Each argument reaches the program as one argument, blanks and quotes
// included. A program name without a "/" is looked up in PATH.
// Throws ProcessStartError when the process cannot be started.
void startDetached(const QString& program, const QStringList& arguments);

}  // namespace qlk::platform
