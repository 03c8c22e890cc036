#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/Error.h"

class QIODevice;

namespace qlk::platform {

// A file written whole or not at all into a folder that others may write.
// The bytes go to a new file made in the folder itself (never through a link,
// never into a file that already exists: an unnamed file where the file
// system has them, so that a process killed half-way leaves nothing), and
// only commit() gives it its name. The name is taken only from a regular
// file, whose permissions the new file keeps; a link, a folder or any other
// kind of entry at the name is left as it is and never written through.
// Destroyed before commit(), the object leaves no file behind.
class NewFile {
public:
    explicit NewFile(QString path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the new file; fails with the system's reason.
    Result<> open();
    // The permissions the file gets at commit(), instead of those of the
    // regular file it replaces (or, for a new name, 0666 less the umask).
    void setPermissions(int mode) { mode_ = mode; }
    // A scratch file, made again at every use, is named without waiting for
    // its bytes to reach the disk.
    void skipDiskFlush() { flush_ = false; }
    // Where the bytes go once open() succeeded. A write that fails keeps its
    // reason for commit().
    QIODevice& device();
    // The reason of the first write that failed; empty while none did.
    QString writeError() const;

    // Flushes the bytes to disk and gives the file its name, replacing the
    // regular file there. Fails, leaving whatever held the name before, with
    // the system's reason of the first write that failed, of the flush, or of
    // the rename, or because the name is held by something other than a
    // regular file.
    Result<> commit();
    // The same, under the first of `names` (file names in the same folder)
    // that nothing holds: a file already there is never replaced. The name is
    // claimed by creating it, which fails where it exists, so two writers
    // (threads or programs) never both take one name. Fails when every name
    // is held.
    Result<> commitUnderFirstFree(const QStringList& names);
    // The path the file got from the last commit that succeeded.
    const QString& path() const { return path_; }

private:
    enum class Replace { Nothing, RegularFile };
    Result<> commitUnder(const QStringList& names, Replace replace);

    struct State;
    QString path_;
    int mode_ = -1;
    bool flush_ = true;
    std::unique_ptr<State> state_;
};

// Writes `content` to `path` the same all-or-nothing way; `mode`, when not
// -1, is the file's permissions.
Result<> writeFileAtomically(const QString& path, const QByteArray& content, int mode = -1);

// The same for a scratch file (NewFile::skipDiskFlush()).
Result<> writeScratchFile(const QString& path, const QByteArray& content);

// Adds `content` at the end of the regular file `path`, made when missing;
// never through a link.
Result<> appendToFile(const QString& path, const QByteArray& content);

// Whether new files start unnamed where the file system can (O_TMPFILE, the
// default). Tests turn it off to run the way taken on file systems without
// them: a named temporary file that no one else can have made.
void setUnnamedFilesUsed(bool used);

// The system's text for an error number.
QString systemReason(int errorNumber);

}  // namespace qlk::platform
