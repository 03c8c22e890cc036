#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include "platform/Error.h"
#include "updater/Options.h"
#include "updater/ZipArchive.h"

namespace qlk::updater {

// What the update needs from its surroundings; tests point it elsewhere.
struct Environment {
    // The updater's own program file, whose signature names the certificate
    // that every executable of an archive must be signed with.
    QString ownExecutable = QStringLiteral("/proc/self/exe");
    ArchiveLimits limits;
    // The archive's download ends when less than this arrives on average
    // over the period (besides the HTTP client's limit on each wait).
    long lowSpeedBytesPerSecond = 512;
    std::chrono::seconds lowSpeedPeriod{60};
    // Starts a program detached, by its path, with an argument list and no
    // shell (platform::startDetached); tests record instead.
    std::function<void(const QString& program, const QStringList& arguments)> startProgram;
};

// The window's part in the work: shows the step (0 to 3) and lets pending
// window events through.
class StepView {
public:
    virtual ~StepView() = default;
    virtual void showStep(int position, const QString& status) = 0;
};

// The archive's name: the address after its last "/".
QString archiveName(const QString& url);
// A name that cannot serve as a file name in the folder is refused.
bool isUsableArchiveName(const QString& name);

// First completes or rolls back a switch that an updater stopped midway
// left in `diretorio`. Then downloads the archive into a work folder there,
// checks it and installs it, and starts the program `executar` again when
// one is given. On any failure the folder is left as it was.
platform::Result<> runUpdate(const Options& options, const Environment& environment, StepView& view);

}  // namespace qlk::updater
