#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qlk::test {

// Makes a file that the test program cannot delete while the object lives:
// immutable for root (who may delete anything else), and in a folder without
// the write right for anyone else. `ok()` is false where neither can be had
// (a file system without the immutable flag, say); the test then skips.
class Undeletable {
public:
    explicit Undeletable(const QString& path) : path_(path) {
        if (::geteuid() == 0) {
            immutable_ = setImmutable(true);
        } else {
            folder_ = QFileInfo(path).absolutePath();
            folderMode_ = QFile::permissions(folder_);
            readOnlyFolder_ = QFile::setPermissions(
                folder_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        }
    }
    ~Undeletable() {
        if (immutable_) {
            setImmutable(false);
        }
        if (readOnlyFolder_) {
            QFile::setPermissions(folder_, folderMode_);
        }
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

    bool ok() const { return immutable_ || readOnlyFolder_; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path_;
    QString folder_;
    QFile::Permissions folderMode_;
    bool immutable_ = false;
    bool readOnlyFolder_ = false;
};

}  // namespace qlk::test
