/*
 * Builds zip archive bytes for tests. file, folder and symlink append entries to a list and return
 * the builder so calls chain. bytes() writes every entry, in order, through libzip into a file in
 * a fresh temporary directory and returns that file's contents. Each call to bytes() builds a new
 * archive.
 */
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

namespace qlk::test {

// Makes real zip archives with libzip, entry by entry, names taken verbatim.
class ZipBuilder {
public:
    // A negative unixMode stores the entry with zeroed external attributes instead of a Unix mode.
    ZipBuilder& file(const QByteArray& name, const QByteArray& content, int unixMode = -1) {
        entries_.append({name, content, unixMode, Kind::File});
        return *this;
    }
    ZipBuilder& folder(const QByteArray& name) {
        entries_.append({name, {}, -1, Kind::Folder});
        return *this;
    }
    // A symbolic link entry, the way Info-ZIP stores one: the target as content.
    ZipBuilder& symlink(const QByteArray& name, const QByteArray& target) {
        // The mode already carries type bits, so bytes() stores it unchanged, without adding
        // S_IFREG.
        entries_.append({name, target, int(S_IFLNK | 0777), Kind::File});
        return *this;
    }

    QByteArray bytes() const {
        // The directory and the archive inside it are removed when bytes() returns, after the
        // contents have been read.
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("a.zip"));
        int error = 0;
        zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive == nullptr) {
            throw std::runtime_error("zip_open failed");
        }
        for (const Entry& entry : entries_) {
            zip_int64_t index = -1;
            if (entry.kind == Kind::Folder) {
                index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_RAW);
            } else {
                // With freep 0, libzip borrows the content buffer and reads it only at zip_close.
                // The entries_ list must therefore stay untouched until then.
                zip_source_t* source = zip_source_buffer(archive, entry.content.constData(),
                                                         zip_uint64_t(entry.content.size()), 0);
                index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
            }
            if (index < 0) {
                throw std::runtime_error(zip_strerror(archive));
            }
            // A mode without type bits is marked as a regular file. For example, 0755 becomes
            // 0100755, which is stored in the upper 16 bits.
            if (entry.unixMode >= 0) {
                const auto mode = zip_uint32_t(entry.unixMode);
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 (mode & S_IFMT ? mode : (mode | S_IFREG)) << 16);
            } else {
                // As a Windows tool writes it: no Unix permissions at all.
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, 0, 0);
            }
        }
        if (zip_close(archive) != 0) {
            throw std::runtime_error("zip_close failed");
        }
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read the archive");
        }
        return file.readAll();
    }

private:
    enum class Kind { File, Folder };
    struct Entry {
        QByteArray name;
        QByteArray content;
        int unixMode;
        Kind kind;
    };
    QList<Entry> entries_;
};

}  // namespace qlk::test
