/*
 * Reads a zip archive through libzip and checks every entry before anything is unpacked. `open`
 * opens the file and records its size on disk. `entries` walks every entry and refuses the whole
 * archive on an unsafe name, a link or special file, a repeated name, or sizes beyond
 * ArchiveLimits. `extract` unpacks one checked entry to a new file. Both readers share the Handle
 * that owns the libzip archive, and `extract` relies on the index, path and size that `entries`
 * produced. Failures come back as Portuguese messages inside platform::Result.
 */
#include "updater/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <system_error>

#include "platform/FileWrite.h"

namespace qlk::updater {
namespace {

// The text belongs to `error`, so it must be copied into a QString before zip_error_fini frees it.
QString libzipError(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

// The system's own reason, "No space left on device" and the like.
QString systemMessage(int errorNumber) {
    return QString::fromLocal8Bit(std::generic_category().message(errorNumber).c_str());
}

}  // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    qint64 fileSize = 0;
    // zip_discard closes the archive without writing anything back, which fits a read-only
    // archive.
    ~Handle() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipArchive::~ZipArchive() = default;

// Backslashes become slashes, and "." and empty components are dropped. For example, "a\\.\\b/"
// gives "a/b", while "../x", "/x", "C:x" and "./" all give nothing.
std::optional<QString> safeRelativePath(const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (driveLetter.match(name).hasMatch()) {
        return std::nullopt;
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            return std::nullopt;
        }
        if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

platform::Result<std::unique_ptr<ZipArchive>> ZipArchive::open(const QString& path) {
    auto handle = std::make_unique<Handle>();
    int code = 0;
    handle->archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (handle->archive == nullptr) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        const QString reason =
            QStringLiteral("Arquivo de atualização danificado: %1").arg(libzipError(&zipError));
        zip_error_fini(&zipError);
        return platform::Result<std::unique_ptr<ZipArchive>>::failure(reason);
    }
    // This on-disk size serves as the packed size of the whole archive in the ratio check on the
    // running total.
    handle->fileSize = QFileInfo(path).size();
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(handle)));
}

platform::Result<QList<ArchiveEntry>> ZipArchive::entries(const ArchiveLimits& limits) const {
    using Entries = platform::Result<QList<ArchiveEntry>>;
    zip_t* archive = handle_->archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A negative count is libzip's error signal and is refused along with counts that are too
    // high.
    if (count < 0 || count > limits.maxEntries) {
        return Entries::failure(
            QStringLiteral("Arquivo de atualização com entradas demais: %1").arg(count));
    }
    QList<ArchiveEntry> list;
    QSet<QString> seen;
    qint64 total = 0;
    // Beyond the ratio's free size, `size` may be at most maxRatio times `packed`.
    auto beyondRatio = [&limits](qint64 size, qint64 packed) {
        // Dividing instead of multiplying keeps `packed * maxRatio` from overflowing. With the
        // defaults, a 10 MiB entry gives 10485760 / 100 = 104857, so it is refused when fewer than
        // 104857 bytes were packed.
        return size > limits.ratioFreeSize && size / limits.maxRatio > packed;
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        const QString name = rawName != nullptr ? QString::fromUtf8(rawName) : QString();
        auto refuse = [&](const QString& why) {
            return Entries::failure(
                QStringLiteral("%1 no arquivo de atualização: %2").arg(why, name));
        };
        zip_stat_t stat;
        if (rawName == nullptr || zip_stat_index(archive, index, 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            return refuse(QStringLiteral("Entrada ilegível"));
        }

        ArchiveEntry entry;
        entry.index = index;
        // A trailing separator marks a folder; the Unix mode below can also mark one.
        entry.directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const auto mode = mode_t(attributes >> 16);
            const mode_t type = mode & S_IFMT;
            if (S_ISLNK(mode)) {
                return refuse(QStringLiteral("Link simbólico"));
            }
            // A type of 0 means only permission bits were stored, and such an entry is taken as it
            // stands.
            if (type != 0 && !S_ISREG(mode) && !S_ISDIR(mode)) {
                return refuse(QStringLiteral("Arquivo especial"));
            }
            entry.directory = entry.directory || S_ISDIR(mode);
            // Only the permission bits: set-user-id and the like never come
            // from a downloaded archive.
            entry.unixMode = int(mode & 0777);
        }

        const std::optional<QString> path = safeRelativePath(name);
        if (!path) {
            // Appending "x" separates a name that merely reduces to nothing, such as "./" (which
            // gives "./x", a valid path), from one that escapes, such as "../" (which gives
            // "../x", refused).
            if (entry.directory && !name.isEmpty() && safeRelativePath(name + QLatin1Char('x'))) {
                continue;  // "./" and the like: the folder itself
            }
            return refuse(QStringLiteral("Nome inválido"));
        }
        entry.path = *path;
        // Repeats are found after normalising, so "a/b", "a\\b" and "./a/b" collide.
        if (seen.contains(entry.path)) {
            return refuse(QStringLiteral("Nome repetido"));
        }
        seen.insert(entry.path);

        if (!entry.directory) {
            // The comparison is unsigned, before the cast to qint64, so a declared size above the
            // signed range cannot turn negative and slip past.
            if (stat.size > zip_uint64_t(limits.maxEntrySize)) {
                return refuse(QStringLiteral("Arquivo grande demais"));
            }
            entry.size = qint64(stat.size);
            const qint64 packed =
                (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? qint64(stat.comp_size) : 0;
            if (beyondRatio(entry.size, packed)) {
                return refuse(QStringLiteral("Arquivo compactado demais"));
            }
            total += entry.size;
            if (total > limits.maxTotalSize) {
                return refuse(QStringLiteral("Conteúdo grande demais"));
            }
            // The running total is held to the ratio against the whole archive file, not only per
            // entry.
            if (beyondRatio(total, handle_->fileSize)) {
                return refuse(QStringLiteral("Conteúdo compactado demais"));
            }
        }
        list.append(entry);
    }
    return list;
}

platform::Result<> ZipArchive::extract(const ArchiveEntry& entry,
                                       const QString& destination) const {
    auto fail = [&](const QString& why) {
        return platform::Result<>::failure(
            QStringLiteral("Não foi possível descompactar %1: %2").arg(entry.path, why));
    };
    zip_file_t* file = zip_fopen_index(handle_->archive, entry.index, 0);
    if (file == nullptr) {
        return fail(libzipError(zip_get_error(handle_->archive)));
    }
    // zip_fclose runs on every return path below.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);

    // Written through the one writer to a new file that takes its name only
    // once every byte arrived and the entry's CRC, checked by libzip at the
    // end of the data, has matched. The staging folder is the updater's own,
    // and a name met twice is never written over.
    struct stat existing {};
    // lstat also sees a dangling symbolic link at the destination, so any existing name fails with
    // the system's EEXIST text.
    if (::lstat(QFile::encodeName(destination).constData(), &existing) == 0) {
        return fail(systemMessage(EEXIST));
    }
    platform::NewFile out(destination);
    // Only the owner can read or write the new file.
    out.setPermissions(0600);
    if (const platform::Result<> opened = out.open(); !opened) {
        return fail(opened.error());
    }
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            return fail(libzipError(zip_file_get_error(file)));
        }
        if (got == 0) {
            break;
        }
        // The count is checked before writing, so a chunk that would pass the declared size is
        // never written.
        written += got;
        // The declared size bounds the work, whatever the compressed data
        // would expand to.
        if (written > entry.size) {
            return fail(QStringLiteral("maior do que o declarado"));
        }
        if (out.device().write(buffer.constData(), got) != got) {
            return fail(out.writeError());
        }
    }
    // Data that ends early is refused here; a CRC mismatch shows up earlier as a negative
    // zip_fread.
    if (written != entry.size) {
        return fail(QStringLiteral("menor do que o declarado"));
    }
    if (const platform::Result<> committed = out.commit(); !committed) {
        return fail(committed.error());
    }
    return platform::Result<>::success();
}

}  // namespace qlk::updater
