/*
 * Opens a path without blocking, checks through fstat on the descriptor that it is a regular file,
 * clears O_NONBLOCK, then hands the descriptor to the QFile, which owns it from then on. Each
 * failure closes the descriptor it opened.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>

#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::platform {

QString notARegularFile() {
    return QStringLiteral("Não É Um Arquivo Comum");
}

Result<> openRegularFile(QFile& file, const QString& path) {
    const int fd =
        ::open(localBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Result<>::failure(systemReason(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result<>::failure(notARegularFile());
    }
    // A regular file: reads block as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes fd once open succeeds; only on failure is it closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Result<>::failure(file.errorString());
    }
    return Result<>::success();
}

}  // namespace qlk::platform
