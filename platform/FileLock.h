#pragma once

#include <QString>

#include "platform/Error.h"

namespace qlk::platform {

// An advisory lock (flock) that the programs sharing a folder take on a lock
// file there, held from lock() or a successful tryLock() until the object
// goes. The system drops it with the process, so a program that dies holds
// nothing back. Every member of the installation's group must be able to take
// it, whoever made the file: it is made with the widest mode, which the
// folder's access list or the umask narrows, and opened for reading only (all
// that flock needs). Another member may plant anything at the name, so it is
// never opened through a link nor left blocking on a FIFO, and only a regular
// file serves; anything else fails the lock with its reason.
class FileLock {
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting for as long as another holds it.
    Result<> lock();
    // Takes the lock when no one holds it: true when taken, false when
    // another holds it now.
    Result<bool> tryLock();

    bool isHeld() const { return held_; }
    const QString& path() const { return path_; }

private:
    Result<> open();
    Result<bool> take(bool wait);

    QString path_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace qlk::platform
