#include "updater/Installer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/CodeSignature.h"
#include "platform/FileWrite.h"
#include "updater/InstallationFiles.h"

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

platform::Result<> refusedExecutable(const QString& why, const QString& path) {
    return platform::Result<>::failure(
        QStringLiteral("Executável recusado (%1): %2").arg(why, path));
}

// The version a signature names, when it is one: four numbers of 16 bits.
std::optional<std::array<quint16, 4>> parseVersion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<quint16, 4> version{};
    for (qsizetype i = 0; i < 4; ++i) {
        bool ok = false;
        const uint number = parts.at(i).toUInt(&ok);
        if (!ok || number > 0xFFFF || parts.at(i).isEmpty() ||
            !std::all_of(parts.at(i).cbegin(), parts.at(i).cend(),
                         [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
            return std::nullopt;
        }
        version[size_t(i)] = quint16(number);
    }
    return version;
}

}  // namespace

Installer::Installer(QString folder, QByteArray trustedCertificateDer, ArchiveLimits limits,
                     QString ownVersion)
    : folder_(std::move(folder)),
      trustedCertificate_(std::move(trustedCertificateDer)),
      limits_(limits),
      ownVersion_(std::move(ownVersion)) {}

platform::Result<> Installer::checkProgram(const QString& path, const QString& staged) const {
    platform::SignedProgram program;
    const platform::SignatureStatus status =
        platform::verifyFileSignature(staged, trustedCertificate_, &program);
    if (status != platform::SignatureStatus::Valid) {
        return refusedExecutable(platform::describe(status), path);
    }
    const std::optional<std::array<quint16, 4>> version = parseVersion(program.version);
    if (program.isEmpty() || !version) {
        return refusedExecutable(
            QStringLiteral("a assinatura digital não nomeia o programa e sua versão"), path);
    }
    if (program.name != path) {
        return refusedExecutable(QStringLiteral("assinado como %1").arg(program.name), path);
    }
    // Never back to an older release: not older than the installed file of
    // that name, nor than the running updater (both of one release).
    QStringList floors{ownVersion_};
    platform::SignedProgram installed;
    if (platform::verifyFileSignature(QDir(folder_).filePath(path), trustedCertificate_,
                                      &installed) == platform::SignatureStatus::Valid &&
        installed.name == path) {
        floors.append(installed.version);
    }
    for (const QString& floor : floors) {
        const std::optional<std::array<quint16, 4>> minimum = parseVersion(floor);
        if (minimum && *version < *minimum) {
            return refusedExecutable(QStringLiteral("versão %1 mais antiga que a %2 instalada")
                                         .arg(program.version, floor),
                                     path);
        }
    }
    return platform::Result<>::success();
}

platform::Result<> Installer::install(const QByteArray& archive) const {
    using platform::Result;
    if (!QFileInfo(folder_).isDir()) {
        return Result<>::failure(QStringLiteral("Pasta não encontrada: %1").arg(folder_));
    }
    WorkFolder work;
    if (const Result<> created = work.create(folder_); !created) {
        return created;
    }
    if (const Result<> written = platform::writeFileAtomically(work.archivePath(), archive);
        !written) {
        return Result<>::failure(cannotWrite(work.archivePath(), written.error()));
    }
    return install(work);
}

platform::Result<> Installer::install(WorkFolder& work) const {
    using platform::Result;
    if (!QFileInfo(folder_).isDir()) {
        return Result<>::failure(QStringLiteral("Pasta não encontrada: %1").arg(folder_));
    }
    Result<std::unique_ptr<ZipArchive>> opened = ZipArchive::open(work.archivePath());
    if (!opened) {
        return Result<>::failure(opened.error());
    }
    const std::unique_ptr<ZipArchive> archive = std::move(opened).value();
    const Result<QList<ArchiveEntry>> entries = archive->entries(limits_);
    if (!entries) {
        return Result<>::failure(entries.error());
    }

    // By name, before anything is written: only what an installation ships.
    // That keeps out the updater's own work folders (an archive that brought
    // one would plant a switch for the next start to carry out), the
    // settings, and whatever would change the code the programs load.
    for (const ArchiveEntry& entry : *entries) {
        if (entry.directory ? !isInstallationFolder(entry.path) : !isInstallationFile(entry.path)) {
            return Result<>::failure(
                QStringLiteral("Arquivo não permitido no arquivo de atualização: %1")
                    .arg(entry.path));
        }
    }

    const QString staging = work.stagingPath();
    QStringList folders;
    QStringList files;
    for (const ArchiveEntry& entry : *entries) {
        const QString staged = QDir(staging).filePath(entry.path);
        const QString folder = entry.directory ? staged : QFileInfo(staged).path();
        if (!work.makeFolders(folder)) {
            return Result<>::failure(cannotWrite(folder, QStringLiteral("não é uma pasta")));
        }
        if (entry.directory) {
            folders.append(entry.path);
            continue;
        }
        if (const Result<> extracted = archive->extract(entry, staged); !extracted) {
            return extracted;
        }
        const bool executable = installationPrograms().contains(entry.path) ||
                                (entry.unixMode >= 0 && (entry.unixMode & 0111) != 0) ||
                                platform::isExecutable(staged) ||
                                installedProgram(QDir(folder_).filePath(entry.path));
        if (executable) {
            if (trustedCertificate_.isEmpty()) {
                return refusedExecutable(
                    QStringLiteral("o atualizador não tem assinatura digital válida"), entry.path);
            }
            QFile program(staged);
            if (!program.open(QIODevice::ReadOnly) || !platform::hasElfMagic(program.read(4))) {
                return refusedExecutable(QStringLiteral("não é um programa ELF"), entry.path);
            }
            program.close();
            if (const Result<> accepted = checkProgram(entry.path, staged); !accepted) {
                return accepted;
            }
        }
        // Archives made on Windows carry no permissions; a program must stay
        // runnable all the same. Nothing an archive records may make a file
        // set-id or writable by others.
        const int recorded = entry.unixMode >= 0 ? entry.unixMode : 0644;
        const int mode = executable ? 0755 : ((recorded & 0644) | 0600);
        if (!setMode(staged, mode)) {
            return Result<>::failure(cannotWrite(staged, QStringLiteral("permissões")));
        }
        files.append(entry.path);
    }

    // A switch that cannot be settled here keeps the work folder: the next
    // start completes or rolls back what is left.
    Switch change(folder_, work);
    return change.run(folders, files);
}

}  // namespace qlk::updater
