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

#include "platform/FileWrite.h"

namespace qlk::updater {
namespace {

using platform::Result;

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
// the call returns, through the one writer that checks every write.
Result<> writeDurably(const QString& path, const QByteArray& content) {
    if (const Result<> written = platform::writeFileAtomically(path, content, 0600); !written) {
        return Result<>::failure(cannotWrite(path, written.error()));
    }
    return Result<>::success();
}

// Takes the journal away once its switch is settled.
Result<> removeJournal(const QString& work) {
    QFile journal(QDir(work).filePath(kJournal));
    if (!journal.remove()) {
        return Result<>::failure(cannotWrite(journal.fileName(), journal.errorString()));
    }
    return Result<>::success();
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

    Result<> forward() const {
        for (const QString& relative : journal_.folders) {
            const QString path = target(relative);
            std::error_code code;
            if (!fs::is_directory(fs::symlink_status(toPath(path), code)) &&
                !fs::create_directory(toPath(path), code)) {
                return Result<>::failure(cannotWrite(
                    path, code ? systemMessage(code) : QStringLiteral("não é uma pasta")));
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
                    return Result<>::failure(cannotWrite(path, systemMessage(code)));
                }
            }
            fs::rename(toPath(staged), toPath(path), code);
            if (code) {
                return Result<>::failure(cannotWrite(path, systemMessage(code)));
            }
        }
        return Result<>::success();
    }

    // Puts back every file it can; the failure names the last that stayed.
    Result<> back() const {
        Result<> whole;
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
                whole = Result<>::failure(cannotWrite(path, systemMessage(code)));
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

Result<> markRollingBack(const QString& work) {
    return writeDurably(QDir(work).filePath(kRollingBack), {});
}

// Completes the journal's switch, or rolls it back once completing failed
// or a roll-back had begun; then the journal goes. A failure when the files
// could not all be put back (the journal stays).
Result<> settle(const QString& folder, const QString& work, const Journal& journal) {
    const Moves moves(folder, work, journal);
    if (!exists(QDir(work).filePath(kRollingBack))) {
        if (moves.forward()) {
            return removeJournal(work);
        }
        if (const Result<> marked = markRollingBack(work); !marked) {
            return marked;
        }
    }
    if (const Result<> putBack = moves.back(); !putBack) {
        return putBack;
    }
    return removeJournal(work);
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

Result<> WorkFolder::create(const QString& folder) {
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(kWorkFolderPrefix + "XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Result<>::failure(cannotWrite(folder, systemMessage(errno)));
    }
    path_ = QFile::decodeName(pattern);
    lock_ = lockFolder(path_);
    if (lock_ < 0 || !QDir().mkpath(stagingPath()) ||
        !QDir().mkpath(QDir(path_).filePath(kBackups))) {
        const QString reason = cannotWrite(path_, systemMessage(errno));
        removeTree(path_);
        return Result<>::failure(reason);
    }
    return Result<>::success();
}

Switch::Switch(QString folder, QString workFolder)
    : folder_(std::move(folder)), work_(std::move(workFolder)) {}

Result<> Switch::run(const QStringList& folders, const QStringList& files, bool* recoverable) {
    *recoverable = false;
    Journal journal;
    QSet<QString> planned;
    auto planFolder = [&](const QString& relative) -> Result<> {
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
                return Result<>::failure(cannotWrite(path, QStringLiteral("não é uma pasta")));
            }
            planned.insert(current);
            journal.folders.append(current);
        }
        return Result<>::success();
    };
    for (const QString& relative : folders) {
        if (const Result<> planFolders = planFolder(relative); !planFolders) {
            return planFolders;
        }
    }
    for (const QString& relative : files) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0) {
            if (const Result<> planFolders = planFolder(relative.left(slash)); !planFolders) {
                return planFolders;
            }
        }
        const QString path = QDir(folder_).filePath(relative);
        std::error_code code;
        const fs::file_status status = fs::symlink_status(toPath(path), code);
        if (fs::is_directory(status)) {
            return Result<>::failure(cannotWrite(path, QStringLiteral("é uma pasta")));
        }
        journal.files.append({relative, fs::exists(status)});
    }

    if (const Result<> written = writeDurably(QDir(work_).filePath(kJournal), journal.encode());
        !written) {
        return written;
    }
    const Moves moves(folder_, work_, journal);
    const Result<> moved = moves.forward();
    if (moved) {
        if (!removeJournal(work_)) {
            // Everything is in place; the next start only tidies up.
            *recoverable = true;
        }
        return moved;
    }
    // The forward move's failure is the one to tell; what the roll-back
    // meets only decides whether the work folder must stay.
    if (!markRollingBack(work_) || !moves.back() || !removeJournal(work_)) {
        *recoverable = true;
    }
    return moved;
}

InstallationLock::~InstallationLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Result<> InstallationLock::acquire(const QString& folder) {
    fd_ = lockFolder(folder);
    if (fd_ < 0) {
        return Result<>::failure(
            QStringLiteral("Outra atualização está em andamento em %1").arg(folder));
    }
    return Result<>::success();
}

Result<> recoverLeftoverSwitches(const QString& folder) {
    Result<> whole;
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
        Result<> settled;
        QFile journalFile(QDir(work).filePath(kJournal));
        if (journalFile.exists()) {
            const std::optional<Journal> journal = journalFile.open(QIODevice::ReadOnly)
                                                       ? Journal::decode(journalFile.readAll())
                                                       : std::nullopt;
            journalFile.close();
            settled = journal
                          ? settle(folder, work, *journal)
                          : Result<>::failure(QStringLiteral("Diário de atualização ilegível: %1")
                                                  .arg(journalFile.fileName()));
            if (!settled) {
                whole = settled;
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
