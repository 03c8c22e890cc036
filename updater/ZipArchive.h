#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "platform/Error.h"

namespace qlk::updater {

// Bounds that keep a hostile archive (a zip bomb) from filling the disk or
// the memory. All are checked on the entry list, before anything is written.
struct ArchiveLimits {
    qint64 maxArchiveSize = qint64(1) << 30;  // 1 GiB downloaded
    qint64 maxEntrySize = qint64(256) << 20;  // 256 MiB unpacked per entry
    qint64 maxTotalSize = qint64(1) << 30;    // 1 GiB unpacked in all
    qint64 maxEntries = 100000;
    // Unpacked bytes for each packed byte, for every entry and for the whole
    // archive; sizes up to `ratioFreeSize` are not held to it. Templates and
    // programs pack by far less than this, a run of zeros by 1000 and more.
    qint64 maxRatio = 100;
    qint64 ratioFreeSize = qint64(1) << 20;
};

// One entry of the archive, already checked to stay inside the folder it is
// unpacked into.
struct ArchiveEntry {
    quint64 index = 0;
    QString path;  // relative, "/"-separated, no "." or ".." components
    bool directory = false;
    qint64 size = 0;    // unpacked size as the archive declares it
    int unixMode = -1;  // permission bits recorded by a Unix zip tool, -1 when none
};

// The relative path an entry name stands for, with "\" taken as a separator
// like "/"; nothing when the name would leave the folder (absolute, a drive
// letter such as "C:", a ".." component) or names nothing.
std::optional<QString> safeRelativePath(const QString& entryName);

// A zip archive read from its file (stored and deflated entries).
class ZipArchive {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The archive, or the failure when the file is no readable zip archive.
    static platform::Result<std::unique_ptr<ZipArchive>> open(const QString& path);

    // The entries, each checked: a name that leaves the folder, a symbolic
    // link or other special file, a name given twice or sizes beyond the
    // limits refuse the whole archive (the refusal says which entry and why).
    platform::Result<QList<ArchiveEntry>> entries(const ArchiveLimits& limits) const;

    // Unpacks one file entry to the new file `destination` (its folder must
    // exist), reading no more than the entry declares; a damaged entry (bad
    // CRC, short data) or a failed write (with the system's reason, such as
    // a full disk) is an error and leaves no file behind.
    platform::Result<> extract(const ArchiveEntry& entry, const QString& destination) const;

private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace qlk::updater
