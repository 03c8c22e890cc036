/*
 * Writes files that appear whole or not at all. NewFile::open makes a temporary file inside the
 * target's folder, preferably unnamed, and addresses everything through a descriptor of that
 * folder. The bytes pass through DescriptorDevice, which records the first error. commitUnder then
 * syncs the file, sets its mode and names it, either by renaming over a regular file or by linking
 * into a free name. State owns the descriptors, the temporary name and the device, and its
 * destructor undoes whatever is left. That is why each failure path simply resets state_.
 * appendToFile is separate and appends in place to a regular file.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/Paths.h"

namespace qlk::platform {
namespace {

// Writes straight to a descriptor and keeps the first failure's error
// number: a short write followed by a full disk is never taken for success.
class DescriptorDevice final : public QIODevice {
public:
    // Opened at construction so writes are accepted at once; Unbuffered sends each write straight
    // to writeData.
    explicit DescriptorDevice(int fd) : fd_(fd) { QIODevice::open(WriteOnly | Unbuffered); }
    int failure() const { return failure_; }
    // Only the first error number and its text are kept; later ones would hide the cause.
    void fail(int errorNumber) {
        if (failure_ == 0) {
            failure_ = errorNumber;
            setErrorString(systemReason(errorNumber));
        }
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        // Once a write failed, every later write is refused, so bytes after a gap never reach the
        // file.
        if (failure_ != 0) {
            return -1;
        }
        qint64 done = 0;
        // Loops over short writes, e.g. 10 bytes with write returning 4 sends the remaining 6 from
        // offset 4.
        while (done < length) {
            const ssize_t written = ::write(fd_, data + done, size_t(length - done));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail(errno);
                return -1;
            }
            done += written;
        }
        return done;
    }

private:
    int fd_;
    int failure_ = 0;
};

// A process-wide switch, true by default; atomic so a test may flip it from any thread.
std::atomic<bool>& unnamedFilesUsed() {
    static std::atomic<bool> used{true};
    return used;
}

QByteArray randomSuffix() {
    // A random 64-bit number in base 36, at most 13 characters.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

}  // namespace

void setUnnamedFilesUsed(bool used) {
    unnamedFilesUsed() = used;
}

QString systemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::generic_category().message(errorNumber).c_str());
}

struct NewFile::State {
    int folder = -1;
    int fd = -1;
    QByteArray temporary;  // empty while the file has no name (O_TMPFILE)
    std::unique_ptr<DescriptorDevice> device;

    // The device goes first because it writes to fd. The temporary name is removed before the
    // folder descriptor closes, since unlinkat resolves it through that descriptor.
    ~State() {
        device.reset();
        if (fd >= 0) {
            ::close(fd);
        }
        if (!temporary.isEmpty()) {
            ::unlinkat(folder, temporary.constData(), 0);
        }
        if (folder >= 0) {
            ::close(folder);
        }
    }

    // Gives the unnamed file a temporary name beside its final one.
    int nameTemporary(const QByteArray& base) {
        // A file that already has a temporary name, from the named fallback or an earlier call,
        // needs none.
        if (!temporary.isEmpty()) {
            return 0;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // Only a name clash retries with a new suffix, up to 100 times; the result is 0 or an
        // error number.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = '.' + base + '.' + randomSuffix() + ".tmp";
            int linked =
                ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) {  // no /proc
                linked = ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH);
            }
            if (linked == 0) {
                temporary = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }
};

NewFile::NewFile(QString path) : path_(std::move(path)) {}

NewFile::~NewFile() = default;

Result<> NewFile::open() {
    // A fresh State on each open; replacing an earlier one runs its destructor, which removes its
    // temporary file.
    state_ = std::make_unique<State>();
    const QFileInfo info(path_);
    // The path's own bytes, also where they are not UTF-8.
    const QByteArray folder = localBytes(info.absolutePath());
    const QByteArray base = localBytes(info.fileName());
    // Opening the folder once lets every later step work relative to it, even if a component of
    // the path is renamed meanwhile.
    state_->folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state_->folder < 0) {
        return Result<>::failure(systemReason(errno));
    }
    // 0666 less the user's umask, as for any new file.
    if (unnamedFilesUsed()) {
        state_->fd = ::openat(state_->folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
        // Set by hand so the named fallback below runs exactly as it does on a file system without
        // unnamed files.
        errno = EOPNOTSUPP;
    }
    // These errors mean unnamed files are unsupported; any other error, such as a refused
    // permission, fails directly.
    if (state_->fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one that no one else
        // can have made, removed again on every failure.
        for (int attempt = 0; attempt < 100 && state_->fd < 0; ++attempt) {
            const QByteArray name = '.' + base + '.' + randomSuffix() + ".tmp";
            state_->fd = ::openat(state_->folder, name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (state_->fd >= 0) {
                state_->temporary = name;
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    if (state_->fd < 0) {
        // errno is saved first because resetting the state closes descriptors, which may overwrite
        // it.
        const int reason = errno;
        state_.reset();
        return Result<>::failure(systemReason(reason));
    }
    state_->device = std::make_unique<DescriptorDevice>(state_->fd);
    return Result<>::success();
}

// Valid only between a successful open() and the commit, which resets state_.
QIODevice& NewFile::device() {
    return *state_->device;
}

QString NewFile::writeError() const {
    // Empty before open, after any commit, and while no write has failed.
    if (!state_ || !state_->device || state_->device->failure() == 0) {
        return {};
    }
    return state_->device->errorString();
}

Result<> NewFile::commit() {
    // Only the final component of path_ is used, because the folder is already fixed by the
    // descriptor opened in open().
    return commitUnder({QFileInfo(path_).fileName()}, Replace::RegularFile);
}

Result<> NewFile::commitUnderFirstFree(const QStringList& names) {
    return commitUnder(names, Replace::Nothing);
}

Result<> NewFile::commitUnder(const QStringList& names, Replace replace) {
    // Without an open file there is nothing to name, reported as a bad descriptor.
    if (!state_ || state_->fd < 0) {
        return Result<>::failure(systemReason(EBADF));
    }
    State& state = *state_;
    // A failing fsync is recorded like a failed write, so the check below refuses the commit
    // either way.
    if (flush_ && state.device->failure() == 0 && ::fsync(state.fd) != 0) {
        state.device->fail(errno);
    }
    if (state.device->failure() != 0) {
        const QString reason = state.device->errorString();
        state_.reset();
        return Result<>::failure(reason);
    }
    // Permissions are set before naming, so the file never appears under its name with other ones.
    if (mode_ >= 0 && ::fchmod(state.fd, mode_t(mode_)) != 0) {
        const int reason = errno;
        state_.reset();
        return Result<>::failure(systemReason(reason));
    }
    const QString folder = QFileInfo(path_).absolutePath() + QLatin1Char('/');
    for (const QString& name : names) {
        const QByteArray entry = localBytes(name);
        struct stat existing {};
        int error = 0;
        // AT_SYMLINK_NOFOLLOW reports a link as itself, so it fails the regular-file test and is
        // left alone.
        if (::fstatat(state.folder, entry.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (replace == Replace::Nothing || !S_ISREG(existing.st_mode)) {
                continue;  // not ours to replace
            }
            // Without setPermissions, the new file takes the replaced file's mode bits, special
            // bits included.
            if (mode_ < 0 && ::fchmod(state.fd, existing.st_mode & 07777) != 0) {
                error = errno;
            }
            if (error == 0) {
                // rename needs a source name, so an unnamed file gets a temporary one first.
                error = state.nameTemporary(entry);
            }
            // A rename replaces the entry itself, whatever came there meanwhile.
            if (error == 0 && ::renameat(state.folder, state.temporary.constData(), state.folder,
                                         entry.constData()) != 0) {
                error = errno;
            }
            if (error == 0) {
                // The temporary name now is the final one; clearing it stops the destructor from
                // unlinking the result.
                state.temporary.clear();
            }
        } else if (errno != ENOENT) {
            // A lookup error other than a missing entry, e.g. a refused search, ends the commit.
            error = errno;
        } else if (state.temporary.isEmpty()) {
            // Linking never replaces: an entry made meanwhile stays.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(state.fd);
            int linked = ::linkat(AT_FDCWD, self.constData(), state.folder, entry.constData(),
                                  AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) {
                linked = ::linkat(state.fd, "", state.folder, entry.constData(), AT_EMPTY_PATH);
            }
            if (linked != 0) {
                if (errno == EEXIST) {
                    // The name was taken between the lookup and the link, so the next name is
                    // tried.
                    continue;
                }
                error = errno;
            }
        } else if (::linkat(state.folder, state.temporary.constData(), state.folder,
                            entry.constData(), 0) == 0) {
            // The temporary name goes with the state.
        } else if (errno == EEXIST) {
            continue;
        } else {
            error = errno;
        }
        if (error != 0) {
            state_.reset();
            return Result<>::failure(systemReason(error));
        }
        // errno is read right after close, and fd is set to -1 so the destructor does not close it
        // twice.
        const int closed = ::close(state.fd);
        const int closeError = errno;
        state.fd = -1;
        // Records the name actually used, e.g. names {"a.txt", "a-1.txt"} with a.txt present gives
        // folder + "a-1.txt".
        path_ = folder + name;
        state_.reset();
        // An interrupted close is taken as success; the file is already named by then.
        if (closed != 0 && closeError != EINTR) {
            return Result<>::failure(systemReason(closeError));
        }
        return Result<>::success();
    }
    // Reached only when every name was skipped.
    state_.reset();
    return Result<>::failure(
        replace == Replace::Nothing
            ? QStringLiteral("todos os nomes já são de outro arquivo, de um link ou de uma pasta")
            : QStringLiteral("o nome já é de um link, uma pasta ou outro arquivo que não é comum"));
}

namespace {

Result<> writeWhole(NewFile& file, const QByteArray& content) {
    if (Result<> opened = file.open(); !opened) {
        return opened;
    }
    // The write's own result is not checked here: a failure is kept in the device and reported by
    // commit().
    file.device().write(content);
    return file.commit();
}

}  // namespace

Result<> writeFileAtomically(const QString& path, const QByteArray& content, int mode) {
    NewFile file(path);
    // With the default -1, commit keeps the replaced file's mode, or 0666 less the umask for a new
    // name.
    file.setPermissions(mode);
    return writeWhole(file, content);
}

Result<> writeScratchFile(const QString& path, const QByteArray& content) {
    NewFile file(path);
    file.skipDiskFlush();
    return writeWhole(file, content);
}

Result<> appendToFile(const QString& path, const QByteArray& content) {
    // Opened without waiting: a FIFO planted at the name (with no reader the
    // open fails at once, with one the check below refuses it) never holds an
    // unattended run. A regular file ignores the flag.
    const int fd = ::open(
        localBytes(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Result<>::failure(systemReason(errno));
    }
    struct stat info {};
    int error = 0;
    // A FIFO, device or folder at the name is refused as EINVAL before anything is written.
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    }
    // An interrupted write leaves done unchanged, so the same bytes are tried again.
    for (qsizetype done = 0; error == 0 && done < content.size();) {
        const ssize_t written =
            ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (written < 0 && errno != EINTR) {
            error = errno;
        }
        done += written > 0 ? written : 0;
    }
    // A close error is reported only when nothing failed before it, and an interrupted close is
    // ignored.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error == 0 ? Result<>::success() : Result<>::failure(systemReason(error));
}

}  // namespace qlk::platform
