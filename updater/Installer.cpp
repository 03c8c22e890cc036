#include "updater/Installer.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

#include "platform/CodeSignature.h"

namespace qlk::updater {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Não foi possível gravar %1: %2").arg(path, why);
}

QString systemMessage(const std::error_code& code) {
    return QString::fromLocal8Bit(code.message().c_str());
}

// Moves the checked files into the installation and can take the moves back.
class Commit {
public:
    Commit(QString folder, QString backupFolder)
        : folder_(std::move(folder)), backupFolder_(std::move(backupFolder)) {}

    bool ensureFolder(const QString& relative, QString* error) {
        QString current = folder_;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            current = QDir(current).filePath(part);
            std::error_code code;
            const fs::path path = toPath(current);
            if (fs::is_directory(path, code)) {
                continue;
            }
            if (fs::exists(fs::symlink_status(path, code)) || !fs::create_directory(path, code)) {
                *error = cannotWrite(
                    current, code ? systemMessage(code) : QStringLiteral("não é uma pasta"));
                return false;
            }
            createdFolders_.append(current);
        }
        return true;
    }

    bool place(const QString& staged, const QString& relative, QString* error) {
        const QString target = QDir(folder_).filePath(relative);
        if (!ensureFolder(QFileInfo(relative).path(), error)) {
            return false;
        }
        Move move{target, QString()};
        std::error_code code;
        const fs::file_status existing = fs::symlink_status(toPath(target), code);
        if (fs::is_directory(existing)) {
            *error = cannotWrite(target, QStringLiteral("é uma pasta"));
            return false;
        }
        if (fs::exists(existing)) {
            move.backup = QDir(backupFolder_).filePath(QString::number(moves_.size()));
            fs::rename(toPath(target), toPath(move.backup), code);
            if (code) {
                *error = cannotWrite(target, systemMessage(code));
                return false;
            }
        }
        fs::rename(toPath(staged), toPath(target), code);
        if (code) {
            if (!move.backup.isEmpty()) {
                std::error_code ignored;
                fs::rename(toPath(move.backup), toPath(target), ignored);
            }
            *error = cannotWrite(target, systemMessage(code));
            return false;
        }
        moves_.append(move);
        return true;
    }

    // Puts back what this commit replaced, newest first.
    void undo() {
        for (auto move = moves_.crbegin(); move != moves_.crend(); ++move) {
            std::error_code ignored;
            fs::remove(toPath(move->target), ignored);
            if (!move->backup.isEmpty()) {
                fs::rename(toPath(move->backup), toPath(move->target), ignored);
            }
        }
        for (auto folder = createdFolders_.crbegin(); folder != createdFolders_.crend(); ++folder) {
            std::error_code ignored;
            fs::remove(toPath(*folder), ignored);  // only removes it when empty
        }
        moves_.clear();
        createdFolders_.clear();
    }

private:
    struct Move {
        QString target;
        QString backup;  // where the replaced file waits; empty when there was none
    };
    QString folder_;
    QString backupFolder_;
    QList<Move> moves_;
    QStringList createdFolders_;
};

bool setMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

}  // namespace

Installer::Installer(QString folder, QByteArray trustedCertificateDer, ArchiveLimits limits)
    : folder_(std::move(folder)),
      trustedCertificate_(std::move(trustedCertificateDer)),
      limits_(limits) {}

bool Installer::install(const QByteArray& archiveData, QString* error) const {
    if (!QFileInfo(folder_).isDir()) {
        *error = QStringLiteral("Pasta não encontrada: %1").arg(folder_);
        return false;
    }
    const std::unique_ptr<ZipArchive> archive = ZipArchive::open(archiveData, error);
    if (!archive) {
        return false;
    }
    const std::optional<QList<ArchiveEntry>> entries = archive->entries(limits_, error);
    if (!entries) {
        return false;
    }

    // Inside the installation folder, so the final moves are renames on one
    // file system; removed with all it holds whatever happens.
    QTemporaryDir work(QDir(folder_).filePath(QStringLiteral(".AtualizadorQLK-XXXXXX")));
    if (!work.isValid()) {
        *error = cannotWrite(folder_, work.errorString());
        return false;
    }
    const QString staging = work.filePath(QStringLiteral("novo"));
    const QString backups = work.filePath(QStringLiteral("anterior"));
    if (!QDir().mkpath(staging) || !QDir().mkpath(backups)) {
        *error = cannotWrite(work.path(), QStringLiteral("sem permissão"));
        return false;
    }

    for (const ArchiveEntry& entry : *entries) {
        const QString staged = QDir(staging).filePath(entry.path);
        const QString folder = entry.directory ? staged : QFileInfo(staged).path();
        if (!QDir().mkpath(folder)) {
            *error = cannotWrite(folder, QStringLiteral("não é uma pasta"));
            return false;
        }
        if (entry.directory) {
            continue;
        }
        if (!archive->extract(entry, staged, error)) {
            return false;
        }
        const bool executable = platform::isExecutable(staged);
        if (executable) {
            if (trustedCertificate_.isEmpty()) {
                *error = QStringLiteral(
                             "Executável recusado (o atualizador não tem assinatura digital "
                             "válida): %1")
                             .arg(entry.path);
                return false;
            }
            const platform::SignatureStatus status =
                platform::verifyFileSignature(staged, trustedCertificate_);
            if (status != platform::SignatureStatus::Valid) {
                *error = QStringLiteral("Executável recusado (%1): %2")
                             .arg(platform::describe(status), entry.path);
                return false;
            }
        }
        // Archives made on Windows carry no permissions; a program must stay
        // runnable all the same.
        const bool readable = entry.unixMode >= 0 && (entry.unixMode & 0400) != 0;
        const int mode = readable ? entry.unixMode : (executable ? 0755 : 0644);
        if (!setMode(staged, mode)) {
            *error = cannotWrite(staged, QStringLiteral("permissões"));
            return false;
        }
    }

    Commit commit(folder_, backups);
    for (const ArchiveEntry& entry : *entries) {
        const bool placed =
            entry.directory ? commit.ensureFolder(entry.path, error)
                            : commit.place(QDir(staging).filePath(entry.path), entry.path, error);
        if (!placed) {
            commit.undo();
            return false;
        }
    }
    return true;
}

}  // namespace qlk::updater
