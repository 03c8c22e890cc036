/*
 * Holds an exclusive flock on a lock file through a descriptor that is opened lazily and kept.
 * lock and tryLock both go through take, which opens the file once and then asks flock to wait or
 * not. The descriptor and held_ persist, so a call after success returns true at once. The
 * destructor closes the descriptor, and that releases the lock.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::platform {

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        // Closing the only descriptor of the open file drops its lock.
        ::close(fd_);
    }
}

Result<> FileLock::open() {
    // A descriptor from an earlier call, including one whose lock was refused, is reused rather
    // than opened again.
    if (fd_ >= 0) {
        return Result<>::success();
    }
    const int fd =
        ::open(localBytes(path_).constData(),
               O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        return Result<>::failure(systemReason(errno));
    }
    struct stat info {};
    // fstat checks the object actually opened, not the name, which may change after the open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result<>::failure(QStringLiteral("Não É Um Arquivo Comum"));
    }
    fd_ = fd;
    return Result<>::success();
}

Result<bool> FileLock::take(bool wait) {
    if (held_) {
        return true;
    }
    if (const Result<> opened = open(); !opened) {
        return Result<bool>::failure(opened.error());
    }
    int result = 0;
    // A signal interrupting a waiting flock retries it instead of reporting failure.
    while ((result = ::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        // Only a non-waiting call that finds the lock busy yields false; any other error is a
        // failure.
        if (!wait && errno == EWOULDBLOCK) {
            return false;
        }
        return Result<bool>::failure(systemReason(errno));
    }
    held_ = true;
    return true;
}

Result<> FileLock::lock() {
    const Result<bool> taken = take(true);
    // With wait set, take yields only true or a failure, so only the failure needs carrying over.
    return taken ? Result<>::success() : Result<>::failure(taken.error());
}

Result<bool> FileLock::tryLock() {
    return take(false);
}

}  // namespace qlk::platform
