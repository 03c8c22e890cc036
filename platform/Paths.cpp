/*
 * Converts file names between raw bytes and QString without loss, and performs file-system queries
 * and changes through POSIX calls on those bytes. textFromLocalBytes() decodes valid UTF-8 and
 * stores every other byte as a code in U+DC80..U+DCFF, and localBytes() reverses it. The helpers
 * that touch the file system pass their path through localBytes() and decode the names they return
 * with textFromLocalBytes(). programFolder() caches the executable's folder, read once from
 * /proc/self/exe, unless a non-empty override is set.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qlk::platform {
namespace {

QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withSeparator(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

// The folder of the running executable, from the bytes of the link the
// kernel keeps for it. Qt's own answer decodes the path as UTF-8 and gives
// nothing for a folder whose name is not, and the program folder would then
// be "/"; the bytes map to text as every other name does.
QString executableFolder() {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        // readlink neither ends the text with a zero byte nor reports truncation, so a length
        // equal to the buffer size may mean a cut path. In that case the buffer doubles and the
        // call repeats.
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
        if (length < 0) {
            break;
        }
        if (length < target.size()) {
            target.truncate(length);
            const qsizetype slash = target.lastIndexOf('/');
            // A target such as "/app" has its slash at 0, and one with no slash gives -1; both
            // yield "/".
            return textFromLocalBytes(slash > 0 ? target.left(slash) : QByteArray("/"));
        }
        target.resize(target.size() * 2);
    }
    return QCoreApplication::applicationDirPath();
}

}  // namespace

QString programFolder() {
    // The override is read on every call, so setProgramFolder() takes effect even after the
    // executable's folder was cached.
    const QString& forced = overrideFolder();
    if (!forced.isEmpty()) {
        return withSeparator(forced);
    }
    // The executable does not move while it runs.
    static const QString folder = withSeparator(executableFolder());
    return folder;
}

void setProgramFolder(const QString& folder) {
    overrideFolder() = folder;
}

QString currentDirectory() {
    return withSeparator(QDir::currentPath());
}

namespace {

// Byte 0xE9 becomes U+DCE9. Bytes below 0x80 never need this, since each of them is a valid
// one-byte sequence.
constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, for bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at `at` and its code point, or 0
// when the bytes there are not one (a stray continuation byte, a cut or
// overlong sequence, an encoded surrogate, a code beyond U+10FFFF).
int utf8Sequence(const QByteArray& bytes, qsizetype at, char32_t* code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above only codes past
    // U+10FFFF, so they fall to the final else. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 with length
    // 2. E0 80 80 gives 0, below lowest 0x800, and ED A0 80 gives the surrogate 0xD800; both are
    // refused.
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code = value;
    return length;
}

}  // namespace

QString textFromLocalBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = utf8Sequence(bytes, at, &code);
        // For the bytes 61 E9 62, E9 would start a three-byte sequence, but 62 is not a
        // continuation byte, so E9 becomes U+DCE9 and decoding resumes at the very next byte.
        if (length == 0) {
            text += QChar(char16_t(kEscapedByte + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        // Appended as its UTF-16 units: a conversion from UCS-4 would take a
        // U+FEFF for a byte-order mark and drop it.
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        at += length;
    }
    return text;
}

QByteArray localBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype from = 0;  // start of the run that is plain text
    const auto flush = [&](qsizetype to) {
        bytes += QStringView(text).mid(from, to - from).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A low surrogate right after a high one belongs to a real character from a valid
        // four-byte sequence. U+10080 is stored as D800 DC80, and that DC80 must go through
        // toUtf8() as part of F0 90 82 80, not come out as byte 0x80.
        const bool escaped = unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF &&
                             (i == 0 || !text[i - 1].isHighSurrogate());
        if (escaped) {
            flush(i);
            bytes += char(unit - kEscapedByte);
            from = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

namespace {

bool statOf(const QString& path, struct stat* info, bool followLink) {
    const QByteArray name = localBytes(path);
    return !name.isEmpty() &&
           (followLink ? ::stat(name.constData(), info) : ::lstat(name.constData(), info)) == 0;
}

// Empties the folder open at `fd` (closed here) without leaving it by a link.
bool removeContents(int fd) {
    // fdopendir takes over the descriptor, which closedir later closes; when fdopendir fails, the
    // descriptor is closed here instead.
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return false;
    }
    bool whole = true;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        // Not following links means a link to a folder is removed as a link and never descended
        // into.
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inner = ::openat(::dirfd(folder), entry->d_name,
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The recursion and the removal sit before `&& whole`, so an earlier failure never
            // skips them: the loop removes what it can and only reports the loss. The folder's own
            // unlinkat is tried even when emptying it failed.
            whole = inner >= 0 && removeContents(inner) && whole;
            whole = ::unlinkat(::dirfd(folder), entry->d_name, AT_REMOVEDIR) == 0 && whole;
        } else {
            whole = ::unlinkat(::dirfd(folder), entry->d_name, 0) == 0 && whole;
        }
    }
    ::closedir(folder);
    return whole;
}

}  // namespace

bool pathExists(const QString& path) {
    struct stat info {};
    return statOf(path, &info, true);
}

bool isFolder(const QString& path) {
    struct stat info {};
    return statOf(path, &info, true) && S_ISDIR(info.st_mode);
}

bool isSymbolicLink(const QString& path) {
    struct stat info {};
    return statOf(path, &info, false) && S_ISLNK(info.st_mode);
}

bool makeFolder(const QString& path) {
    const QByteArray name = localBytes(path);
    // An existing folder counts as success, while an existing file fails the isFolder() check. The
    // mode 0777 is narrowed by the umask.
    return !name.isEmpty() && (::mkdir(name.constData(), 0777) == 0 || isFolder(path));
}

bool makeFolders(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    if (isFolder(path)) {
        return true;
    }
    // For "/a/b/c/", the trailing slashes go and the last slash splits off "/a/b", which recurses
    // down to "/a" (slash at 0, no parent). Folders are then made from the outermost in. A
    // relative "x/y" ends at "x".
    QString parent = path;
    while (parent.size() > 1 && parent.endsWith(QLatin1Char('/'))) {
        parent.chop(1);
    }
    const qsizetype slash = parent.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeFolders(parent.left(slash))) {
        return false;
    }
    return makeFolder(path);
}

bool removeFile(const QString& path) {
    const QByteArray name = localBytes(path);
    // isFolder() follows links, so a link that names a folder is left in place as well.
    return !name.isEmpty() && !isFolder(path) && ::unlink(name.constData()) == 0;
}

bool removeFolderTree(const QString& path) {
    const QByteArray name = localBytes(path);
    // O_NOFOLLOW makes a path that is itself a link fail to open, so nothing behind it is touched.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool emptied = removeContents(fd);
    return ::rmdir(name.constData()) == 0 && emptied;
}

QStringList plainFilesIn(const QString& folder) {
    QStringList names;
    DIR* d = ::opendir(localBytes(folder).constData());
    if (d == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(d)) {
        struct stat info {};
        // Skipping every name that starts with '.' also skips "." and "..". The stat does not
        // follow links, so only regular files themselves count.
        if (entry->d_name[0] != '.' &&
            ::fstatat(::dirfd(d), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            names.append(textFromLocalBytes(QByteArray(entry->d_name)));
        }
    }
    ::closedir(d);
    return names;
}

QString canonicalPath(const QString& path) {
    const QByteArray name = localBytes(path);
    // realpath() with a null buffer allocates its result with malloc, which is released below with
    // free().
    char* real = name.isEmpty() ? nullptr : ::realpath(name.constData(), nullptr);
    if (real == nullptr) {
        return {};
    }
    const QString text = textFromLocalBytes(QByteArray(real));
    ::free(real);
    return text;
}

}  // namespace qlk::platform
