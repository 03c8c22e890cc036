#include "updater/Installer.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/CodeSignature.h"

namespace qlk::updater {
namespace {

QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Não foi possível gravar %1: %2").arg(path, why);
}

bool setMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// An installed file that runs: whatever replaces it must be a program too.
bool installedProgram(const QString& path) {
    return QFileInfo(path).isFile() && platform::isExecutable(path);
}

QString refusedExecutable(const QString& why, const QString& path) {
    return QStringLiteral("Executável recusado (%1): %2").arg(why, path);
}

}  // namespace

Installer::Installer(QString folder, QByteArray trustedCertificateDer, ArchiveLimits limits)
    : folder_(std::move(folder)),
      trustedCertificate_(std::move(trustedCertificateDer)),
      limits_(limits) {}

platform::Result Installer::install(const QByteArray& archive) const {
    using platform::Result;
    if (!QFileInfo(folder_).isDir()) {
        return Result::failure(QStringLiteral("Pasta não encontrada: %1").arg(folder_));
    }
    WorkFolder work;
    QString error;
    if (!work.create(folder_, &error)) {
        return Result::failure(error);
    }
    QFile file(work.archivePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() ||
        !file.flush()) {
        return Result::failure(cannotWrite(file.fileName(), file.errorString()));
    }
    file.close();
    return install(work);
}

platform::Result Installer::install(WorkFolder& work) const {
    using platform::Result;
    if (!QFileInfo(folder_).isDir()) {
        return Result::failure(QStringLiteral("Pasta não encontrada: %1").arg(folder_));
    }
    QString error;
    const std::unique_ptr<ZipArchive> archive = ZipArchive::open(work.archivePath(), &error);
    if (!archive) {
        return Result::failure(error);
    }
    const std::optional<QList<ArchiveEntry>> entries = archive->entries(limits_, &error);
    if (!entries) {
        return Result::failure(error);
    }

    const QString staging = work.stagingPath();
    QStringList folders;
    QStringList files;
    for (const ArchiveEntry& entry : *entries) {
        // The work folders' names belong to the updater: an archive that
        // brought one could plant a switch for the next start to carry out.
        if (entry.path.startsWith(kWorkFolderPrefix)) {
            return Result::failure(
                QStringLiteral("Nome reservado no arquivo de atualização: %1").arg(entry.path));
        }
        const QString staged = QDir(staging).filePath(entry.path);
        const QString folder = entry.directory ? staged : QFileInfo(staged).path();
        if (!QDir().mkpath(folder)) {
            return Result::failure(cannotWrite(folder, QStringLiteral("não é uma pasta")));
        }
        if (entry.directory) {
            folders.append(entry.path);
            continue;
        }
        if (!archive->extract(entry, staged, &error)) {
            return Result::failure(error);
        }
        const bool executable = (entry.unixMode >= 0 && (entry.unixMode & 0111) != 0) ||
                                platform::isExecutable(staged) ||
                                installedProgram(QDir(folder_).filePath(entry.path));
        if (executable) {
            if (trustedCertificate_.isEmpty()) {
                return Result::failure(refusedExecutable(
                    QStringLiteral("o atualizador não tem assinatura digital válida"), entry.path));
            }
            QFile program(staged);
            if (!program.open(QIODevice::ReadOnly) || !platform::hasElfMagic(program.read(4))) {
                return Result::failure(
                    refusedExecutable(QStringLiteral("não é um programa ELF"), entry.path));
            }
            program.close();
            const platform::SignatureStatus status =
                platform::verifyFileSignature(staged, trustedCertificate_);
            if (status != platform::SignatureStatus::Valid) {
                return Result::failure(refusedExecutable(platform::describe(status), entry.path));
            }
        }
        // Archives made on Windows carry no permissions; a program must stay
        // runnable all the same. Nothing an archive records may make a file
        // set-id or writable by others.
        const int recorded = entry.unixMode >= 0 ? entry.unixMode : 0644;
        const int mode = executable ? 0755 : ((recorded & 0644) | 0600);
        if (!setMode(staged, mode)) {
            return Result::failure(cannotWrite(staged, QStringLiteral("permissões")));
        }
        files.append(entry.path);
    }

    bool recoverable = false;
    Switch change(folder_, work.path());
    const bool switched = change.run(folders, files, &error, &recoverable);
    if (recoverable) {
        work.keep();  // the next start completes or rolls back what is left
    }
    return switched ? Result::success() : Result::failure(error);
}

}  // namespace qlk::updater
