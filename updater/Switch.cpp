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
    // Any member of the installation's group settles the switch, so the
    // group reads what is written here, whatever the umask says.
    if (const Result<> written = platform::writeFileAtomically(path, content, 0640); !written) {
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

// Which file a name stood for: the same file keeps these through a rename,
// and another file put at the name (a later update's) differs in them.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;  // nanoseconds

    bool isValid() const { return size >= 0; }
    bool operator==(const Identity&) const = default;

    // The file at `path` itself (a link is not followed); nothing when none is there.
    static Identity of(const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            return {};
        }
        return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }

    // As text: JSON numbers cannot hold every 64-bit inode.
    QString encode() const {
        return QStringLiteral("%1:%2:%3:%4").arg(device).arg(inode).arg(size).arg(modified);
    }
    static Identity decode(const QString& text) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 4) {
            return {};
        }
        bool ok[4] = {};
        const Identity identity{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]),
                                parts[2].toLongLong(&ok[2]), parts[3].toLongLong(&ok[3])};
        return ok[0] && ok[1] && ok[2] && ok[3] && identity.size >= 0 ? identity : Identity{};
    }
};

// Gives a folder just made its parent folder's permissions, with the
// set-group-ID bit.
bool takeParentsMode(const QString& path) {
    struct stat parent {};
    return ::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &parent) == 0 &&
           ::chmod(QFile::encodeName(path).constData(), parent.st_mode & 07777) == 0;
}

struct Journal {
    struct File {
        QString path;
        bool replaces = false;  // an installed file of that name waits in "anterior/"
        Identity staged;        // the new file, as the switch moves it in
        Identity installed;     // the file it replaces, when it replaces one
    };
    QStringList folders;  // created by the switch, each after its parent
    QList<File> files;

    QByteArray encode() const {
        QJsonArray fileList;
        for (const File& file : files) {
            fileList.append(QJsonObject{{QStringLiteral("caminho"), file.path},
                                        {QStringLiteral("substitui"), file.replaces},
                                        {QStringLiteral("novo"), file.staged.encode()},
                                        {QStringLiteral("anterior"), file.installed.encode()}});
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
            journal.files.append(
                {path, file.value(QStringLiteral("substitui")).toBool(),
                 Identity::decode(file.value(QStringLiteral("novo")).toString()),
                 Identity::decode(file.value(QStringLiteral("anterior")).toString())});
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

    // Whether every file still is what the switch left at its name: the
    // installed file (or nothing) where the new one is not yet in, the new
    // one where it is. Anything else means the installation changed since
    // (another update came in between), and completing would put this
    // switch's files over it.
    bool canComplete() const {
        for (qsizetype i = 0; i < journal_.files.size(); ++i) {
            const Journal::File& file = journal_.files.at(i);
            const Identity found = Identity::of(target(file.path));
            if (!file.staged.isValid()) {
                return false;  // a journal that does not say what it moved
            }
            if (!exists(staged(file.path))) {
                if (found != file.staged) {
                    return false;
                }
                continue;
            }
            if (Identity::of(staged(file.path)) != file.staged) {
                return false;
            }
            const bool untouched =
                file.replaces
                    ? file.installed.isValid() &&
                          (found == file.installed ||
                           (!found.isValid() && Identity::of(backup(i)) == file.installed))
                    : !found.isValid();
            if (!untouched) {
                return false;
            }
        }
        return true;
    }

    Result<> forward() const {
        for (const QString& relative : journal_.folders) {
            const QString path = target(relative);
            std::error_code code;
            if (fs::is_directory(fs::symlink_status(toPath(path), code))) {
                continue;
            }
            if (!fs::create_directory(toPath(path), code)) {
                return Result<>::failure(cannotWrite(
                    path, code ? systemMessage(code) : QStringLiteral("não é uma pasta")));
            }
            // The folder it is made in decides its mode, not the umask of
            // whoever updated: in an installation a group shares, the next
            // member's update writes into it too.
            if (!takeParentsMode(path)) {
                return Result<>::failure(cannotWrite(path, systemMessage(errno)));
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
    // Only the switch's own new files are taken away, and a backup only
    // goes where its new file stands or where nothing stands: a file that
    // came later in another way is left as it is.
    Result<> back() const {
        Result<> whole;
        for (qsizetype i = journal_.files.size() - 1; i >= 0; --i) {
            const Journal::File& file = journal_.files.at(i);
            const QString path = target(file.path);
            const Identity found = Identity::of(path);
            const bool ours = found.isValid() && found == file.staged;
            std::error_code code;
            if ((ours || !found.isValid()) && exists(backup(i))) {
                fs::rename(toPath(backup(i)), toPath(path), code);
            } else if (ours && !file.replaces) {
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
        if (moves.canComplete() && moves.forward()) {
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

// A work folder as WorkFolder::create() makes it: a real folder closed to
// everyone outside the installation's group, this user's own or one that
// the group shares (any member settles what another member's stopped update
// left). Root acts only on its own: it never moves files by the word of a
// journal that a member wrote. Told from the open folder itself, so that
// nothing can be swapped in between the check and the use.
bool madeByAnUpdater(int fd, const struct stat& installation) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 07) != 0) {
        return false;
    }
    const uid_t self = ::geteuid();
    return info.st_uid == self ||
           (self != 0 && info.st_gid == installation.st_gid && (info.st_mode & 070) == 070);
}

// The mode of the work folder and of every folder in it: the whole group
// may enter, read and write it, others nothing; the set-group-ID bit of the
// installation's folders is kept, so what is made inside stays the group's.
mode_t workFolderMode(const struct stat& installation) {
    return 0770 | (installation.st_mode & S_ISGID);
}

// A folder inside the work folder, and every missing one above it up to the
// work folder, each with the work folder's mode.
bool makeWorkFolders(const QString& work, const QString& path, mode_t mode) {
    const QString relative = QDir(work).relativeFilePath(path);
    QString current = work;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        if (::mkdir(name.constData(), 0700) == 0) {
            if (::chmod(name.constData(), mode) != 0) {
                return false;
            }
        } else if (errno != EEXIST) {
            return false;
        }
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}

// The names of the work folders in `folder`, in the exact case (the name
// filter alone may ignore it).
QStringList workFolderNames(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        {kWorkFolderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::CaseSensitive);
    names.removeIf([](const QString& name) { return !name.startsWith(kWorkFolderPrefix); });
    return names;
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
    struct stat installation {};
    if (lock_ >= 0 && ::stat(QFile::encodeName(folder).constData(), &installation) == 0) {
        // The installation's group, also where its folder does not pass it
        // on (a member may always give a folder of its own to its group).
        if (::fchown(lock_, uid_t(-1), installation.st_gid) != 0) {
            errno = 0;
        }
        mode_ = workFolderMode(installation);
    }
    if (lock_ < 0 || ::fchmod(lock_, mode_) != 0 || !makeFolders(stagingPath()) ||
        !makeFolders(QDir(path_).filePath(kBackups))) {
        const QString reason = cannotWrite(path_, systemMessage(errno));
        removeTree(path_);
        return Result<>::failure(reason);
    }
    return Result<>::success();
}

bool WorkFolder::makeFolders(const QString& path) const {
    return isValid() && makeWorkFolders(path_, path, mode_);
}

Switch::Switch(QString folder, WorkFolder& workFolder)
    : folder_(std::move(folder)), workFolder_(workFolder), work_(workFolder.path()) {}

Result<> Switch::run(const QStringList& folders, const QStringList& files) {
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
        const bool replaces = fs::exists(status);
        journal.files.append(
            {relative, replaces,
             Identity::of(QDir(work_).filePath(QStringLiteral("novo/") + relative)),
             replaces ? Identity::of(path) : Identity{}});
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
            workFolder_.keep();
        }
        return moved;
    }
    // The forward move's failure is the one to tell; what the roll-back
    // meets only decides whether the work folder must stay.
    if (!markRollingBack(work_) || !moves.back() || !removeJournal(work_)) {
        workFolder_.keep();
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
    InstallationLock lock;
    if (!lock.acquire(folder)) {
        return Result<>::success();  // the running updater settles them first
    }
    return recoverLeftoverSwitches(folder, lock);
}

Result<> recoverLeftoverSwitches(const QString& folder, const InstallationLock& held) {
    Result<> whole;
    struct stat installation {};
    if (!held.isHeld() || ::stat(QFile::encodeName(folder).constData(), &installation) != 0) {
        return whole;
    }
    for (const QString& name : workFolderNames(folder)) {
        const QString work = QDir(folder).filePath(name);
        const int lock = lockFolder(work);
        if (lock < 0) {
            continue;  // a running updater's, or not ours to touch
        }
        if (!madeByAnUpdater(lock, installation)) {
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

Result<> checkNoUnsettledSwitch(const QString& folder) {
    for (const QString& name : workFolderNames(folder)) {
        // A journal left there, or a folder this user cannot even look into.
        struct stat info {};
        const QByteArray journal =
            QFile::encodeName(QDir(folder).filePath(name + QLatin1Char('/') + kJournal));
        if (::lstat(journal.constData(), &info) == 0 || errno != ENOENT) {
            return Result<>::failure(
                QStringLiteral("Uma atualização interrompida ainda não foi concluída nem desfeita "
                               "(%1). Nenhuma outra atualização é feita antes disso; abra o QLK "
                               "como o usuário que a começou.")
                    .arg(QDir(folder).filePath(name)));
        }
    }
    return Result<>::success();
}

}  // namespace qlk::updater
