#include "updater/Switch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace qlk::updater {
namespace {

namespace fs = std::filesystem;

const QString kJournal = QStringLiteral("diario");
const QString kRollingBack = QStringLiteral("desfazer");  // present once a roll-back began
const QString kBackups = QStringLiteral("anterior");

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString systemMessage(int errorNumber) {
    return QString::fromLocal8Bit(std::generic_category().message(errorNumber).c_str());
}

QString systemMessage(const std::error_code& code) {
    return QString::fromLocal8Bit(code.message().c_str());
}

QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Não foi possível gravar %1: %2").arg(path, why);
}

bool exists(const QString& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(toPath(path), ignored));
}

// A relative path that stays inside the folder it is joined to.
bool staysInside(const QString& relative) {
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/'))) {
        return false;
    }
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

// Writes the file so that it is either absent or whole, and on disk before
// the call returns: written beside its name, flushed, then renamed.
bool writeDurably(const QString& path, const QByteArray& content, QString* error) {
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = cannotWrite(path, systemMessage(errno));
        return false;
    }
    qsizetype done = 0;
    int failure = 0;
    while (done < content.size() && failure == 0) {
        const ssize_t written =
            ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (written < 0 && errno != EINTR) {
            failure = errno;
        } else if (written > 0) {
            done += written;
        }
    }
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(name.constData());
        *error = cannotWrite(path, systemMessage(failure));
        return false;
    }
    return true;
}

struct Journal {
    struct File {
        QString path;
        bool replaces = false;  // an installed file of that name waits in "anterior/"
    };
    QStringList folders;  // created by the switch, each after its parent
    QList<File> files;

    QByteArray encode() const {
        QJsonArray fileList;
        for (const File& file : files) {
            fileList.append(QJsonObject{{QStringLiteral("caminho"), file.path},
                                        {QStringLiteral("substitui"), file.replaces}});
        }
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("pastas"), QJsonArray::fromStringList(folders)},
                               {QStringLiteral("arquivos"), fileList}})
            .toJson(QJsonDocument::Compact);
    }

    // Nothing when the text is no journal of this program, or names a path
    // outside the folder (a hand-edited journal moves nothing out of it).
    static std::optional<Journal> decode(const QByteArray& text) {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            return std::nullopt;
        }
        Journal journal;
        for (const QJsonValue& folder :
             document.object().value(QStringLiteral("pastas")).toArray()) {
            if (!folder.isString() || !staysInside(folder.toString())) {
                return std::nullopt;
            }
            journal.folders.append(folder.toString());
        }
        for (const QJsonValue& value :
             document.object().value(QStringLiteral("arquivos")).toArray()) {
            const QJsonObject file = value.toObject();
            const QString path = file.value(QStringLiteral("caminho")).toString();
            if (!staysInside(path)) {
                return std::nullopt;
            }
            journal.files.append({path, file.value(QStringLiteral("substitui")).toBool()});
        }
        return journal;
    }
};

// The moves of one journal, done forwards or taken back. Both may be cut
// off at any point and run again from the start.
class Moves {
public:
    Moves(QString folder, QString work, Journal journal)
        : folder_(std::move(folder)), work_(std::move(work)), journal_(std::move(journal)) {}

    bool forward(QString* error) const {
        for (const QString& relative : journal_.folders) {
            const QString path = target(relative);
            std::error_code code;
            if (!fs::is_directory(fs::symlink_status(toPath(path), code)) &&
                !fs::create_directory(toPath(path), code)) {
                *error = cannotWrite(
                    path, code ? systemMessage(code) : QStringLiteral("não é uma pasta"));
                return false;
            }
        }
        for (qsizetype i = 0; i < journal_.files.size(); ++i) {
            const Journal::File& file = journal_.files.at(i);
            const QString staged = this->staged(file.path);
            if (!exists(staged)) {
                continue;  // already in place
            }
            const QString path = target(file.path);
            std::error_code code;
            if (file.replaces && !exists(backup(i)) && exists(path)) {
                // A second name for the installed file, so that its name never
                // stands empty; a rename where links cannot be made.
                fs::create_hard_link(toPath(path), toPath(backup(i)), code);
                if (code) {
                    code.clear();
                    fs::rename(toPath(path), toPath(backup(i)), code);
                }
                if (code) {
                    *error = cannotWrite(path, systemMessage(code));
                    return false;
                }
            }
            fs::rename(toPath(staged), toPath(path), code);
            if (code) {
                *error = cannotWrite(path, systemMessage(code));
                return false;
            }
        }
        return true;
    }

    bool back(QString* error) const {
        bool whole = true;
        for (qsizetype i = journal_.files.size() - 1; i >= 0; --i) {
            const Journal::File& file = journal_.files.at(i);
            const QString path = target(file.path);
            std::error_code code;
            if (exists(backup(i))) {
                fs::rename(toPath(backup(i)), toPath(path), code);
            } else if (!file.replaces && !exists(staged(file.path)) && exists(path)) {
                fs::remove(toPath(path), code);
            }
            if (code) {
                *error = cannotWrite(path, systemMessage(code));
                whole = false;
            }
        }
        for (auto folder = journal_.folders.crbegin(); folder != journal_.folders.crend();
             ++folder) {
            std::error_code ignored;
            fs::remove(toPath(target(*folder)), ignored);  // only removes it when empty
        }
        return whole;
    }

private:
    QString target(const QString& relative) const { return QDir(folder_).filePath(relative); }
    QString staged(const QString& relative) const {
        return QDir(work_).filePath(QStringLiteral("novo/") + relative);
    }
    QString backup(qsizetype index) const {
        return QDir(work_).filePath(kBackups + QLatin1Char('/') + QString::number(index));
    }

    QString folder_;
    QString work_;
    Journal journal_;
};

bool markRollingBack(const QString& work, QString* error) {
    return writeDurably(QDir(work).filePath(kRollingBack), {}, error);
}

// Completes the journal's switch, or rolls it back once completing failed
// or a roll-back had begun; then the journal goes. False when the files
// could not all be put back (the journal stays).
bool settle(const QString& folder, const QString& work, const Journal& journal, QString* error) {
    const Moves moves(folder, work, journal);
    if (!exists(QDir(work).filePath(kRollingBack))) {
        QString forwardError;
        if (moves.forward(&forwardError)) {
            return QFile::remove(QDir(work).filePath(kJournal));
        }
        *error = forwardError;
        if (!markRollingBack(work, error)) {
            return false;
        }
    }
    QString backError;
    if (!moves.back(&backError)) {
        *error = backError;
        return false;
    }
    return QFile::remove(QDir(work).filePath(kJournal));
}

int lockFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A work folder as WorkFolder::create() makes it: mkdtemp's folder, owned by
// this user and closed to everyone else. Told from the open folder itself,
// so that nothing can be swapped in between the check and the use.
bool madeByAnUpdater(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

void removeTree(const QString& path) {
    std::error_code ignored;
    fs::remove_all(toPath(path), ignored);
}

}  // namespace

WorkFolder::~WorkFolder() {
    if (lock_ >= 0) {
        if (!keep_) {
            removeTree(path_);
        }
        ::close(lock_);
    }
}

bool WorkFolder::create(const QString& folder, QString* error) {
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(kWorkFolderPrefix + "XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        *error = cannotWrite(folder, systemMessage(errno));
        return false;
    }
    path_ = QFile::decodeName(pattern);
    lock_ = lockFolder(path_);
    if (lock_ < 0 || !QDir().mkpath(stagingPath()) ||
        !QDir().mkpath(QDir(path_).filePath(kBackups))) {
        *error = cannotWrite(path_, systemMessage(errno));
        removeTree(path_);
        return false;
    }
    return true;
}

Switch::Switch(QString folder, QString workFolder)
    : folder_(std::move(folder)), work_(std::move(workFolder)) {}

bool Switch::run(const QStringList& folders, const QStringList& files, QString* error,
                 bool* recoverable) {
    *recoverable = false;
    Journal journal;
    QSet<QString> planned;
    auto planFolder = [&](const QString& relative) {
        QString current;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            current = current.isEmpty() ? part : current + QLatin1Char('/') + part;
            if (planned.contains(current)) {
                continue;
            }
            const QString path = QDir(folder_).filePath(current);
            std::error_code code;
            const fs::file_status status = fs::symlink_status(toPath(path), code);
            if (fs::is_directory(status)) {
                continue;
            }
            if (fs::exists(status)) {
                *error = cannotWrite(path, QStringLiteral("não é uma pasta"));
                return false;
            }
            planned.insert(current);
            journal.folders.append(current);
        }
        return true;
    };
    for (const QString& relative : folders) {
        if (!planFolder(relative)) {
            return false;
        }
    }
    for (const QString& relative : files) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !planFolder(relative.left(slash))) {
            return false;
        }
        const QString path = QDir(folder_).filePath(relative);
        std::error_code code;
        const fs::file_status status = fs::symlink_status(toPath(path), code);
        if (fs::is_directory(status)) {
            *error = cannotWrite(path, QStringLiteral("é uma pasta"));
            return false;
        }
        journal.files.append({relative, fs::exists(status)});
    }

    if (!writeDurably(QDir(work_).filePath(kJournal), journal.encode(), error)) {
        return false;
    }
    const Moves moves(folder_, work_, journal);
    if (moves.forward(error)) {
        if (!QFile::remove(QDir(work_).filePath(kJournal))) {
            // Everything is in place; the next start only tidies up.
            *recoverable = true;
        }
        return true;
    }
    QString ignored;
    if (!markRollingBack(work_, &ignored) || !moves.back(&ignored) ||
        !QFile::remove(QDir(work_).filePath(kJournal))) {
        *recoverable = true;
    }
    return false;
}

InstallationLock::~InstallationLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool InstallationLock::acquire(const QString& folder, QString* error) {
    fd_ = lockFolder(folder);
    if (fd_ < 0) {
        *error = QStringLiteral("Outra atualização está em andamento em %1").arg(folder);
        return false;
    }
    return true;
}

bool recoverLeftoverSwitches(const QString& folder, QString* error) {
    bool whole = true;
    const QStringList leftovers = QDir(folder).entryList(
        {kWorkFolderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::CaseSensitive);
    for (const QString& name : leftovers) {
        if (!name.startsWith(kWorkFolderPrefix)) {
            continue;  // the name filter alone may ignore case
        }
        const QString work = QDir(folder).filePath(name);
        const int lock = lockFolder(work);
        if (lock < 0) {
            continue;  // a running updater's, or not ours to touch
        }
        if (!madeByAnUpdater(lock)) {
            ::close(lock);
            continue;
        }
        bool settled = true;
        QFile journalFile(QDir(work).filePath(kJournal));
        if (journalFile.exists()) {
            const std::optional<Journal> journal = journalFile.open(QIODevice::ReadOnly)
                                                       ? Journal::decode(journalFile.readAll())
                                                       : std::nullopt;
            journalFile.close();
            QString why;
            if (!journal) {
                why = QStringLiteral("Diário de atualização ilegível: %1")
                          .arg(journalFile.fileName());
                settled = false;
            } else {
                settled = settle(folder, work, *journal, &why);
            }
            if (!settled) {
                whole = false;
                if (error != nullptr) {
                    *error = why;
                }
            }
        }
        if (settled) {
            removeTree(work);
        }
        ::close(lock);
    }
    return whole;
}

}  // namespace qlk::updater
