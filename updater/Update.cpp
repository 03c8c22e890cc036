#include "updater/Update.h"

#include <QFile>
#include <QFileInfo>

#include "platform/CodeSignature.h"
#include "platform/FileWrite.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "updater/Installer.h"
#include "updater/Switch.h"

namespace qlk::updater {

QString archiveName(const QString& url) {
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isUsableArchiveName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

platform::Result<> runUpdate(const Options& options, const Environment& environment,
                             StepView& view) {
    using platform::Result;
    const QString name = archiveName(options.url);
    if (!isUsableArchiveName(name)) {
        return Result<>::failure(QStringLiteral("Nome de arquivo inválido: %1").arg(name));
    }
    if (!QFileInfo(options.diretorio).isDir()) {
        return Result<>::failure(QStringLiteral("Pasta não encontrada: %1").arg(options.diretorio));
    }
    // One update at a time here: a second updater ends before it changes
    // anything, so the installation is wholly one archive.
    InstallationLock lock;
    if (const Result<> locked = lock.acquire(options.diretorio); !locked) {
        return locked;
    }
    if (const Result<> recovered = recoverLeftoverSwitches(options.diretorio, lock); !recovered) {
        return recovered;
    }
    if (const Result<> settled = checkNoUnsettledSwitch(options.diretorio); !settled) {
        return settled;
    }

    // The archive goes into the work folder, never into the folder under its
    // own name, where it could replace an installed file of that name before
    // the check or stay behind after a refusal. It is streamed there, so its
    // size costs no memory.
    WorkFolder work;
    if (const Result<> created = work.create(options.diretorio); !created) {
        return created;
    }
    view.showStep(1, QStringLiteral("Baixando arquivo ..."));
    const auto cannotWrite = [&work](const QString& why) {
        return Result<>::failure(
            QStringLiteral("Não foi possível gravar %1: %2").arg(work.archivePath(), why));
    };
    platform::NewFile archive(work.archivePath());
    archive.skipDiskFlush();  // read once here, and gone with the work folder
    if (const Result<> opened = archive.open(); !opened) {
        return cannotWrite(opened.error());
    }
    // An archive may be large on a slow line: its bound is the low-speed
    // limit, which also ends a server that trickles, not a deadline.
    platform::HttpClient client;
    client.setTotalWaits(0);
    client.setLowSpeedLimit(environment.lowSpeedBytesPerSecond, environment.lowSpeedPeriod);
    const platform::HttpResponse response =
        client.download(options.url, archive.device(), environment.limits.maxArchiveSize);
    if (response.tooLarge) {
        return Result<>::failure(
            QStringLiteral("Arquivo de atualização grande demais (mais de %1 bytes): %2")
                .arg(environment.limits.maxArchiveSize)
                .arg(options.url));
    }
    if (!response.completed() && !archive.writeError().isEmpty()) {
        return cannotWrite(archive.writeError());
    }
    // A transfer that broke off counts as no answer at all, even when its
    // status line had arrived: half an archive is never used.
    const int status = response.completed() ? response.status : 500;
    if (status < 100 || status > 299) {
        return Result<>::failure(
            QStringLiteral("HTTP Error (%1) - %2").arg(status).arg(options.url));
    }

    if (const Result<> committed = archive.commit(); !committed) {
        return cannotWrite(committed.error());
    }

    view.showStep(2, QStringLiteral("Descompactando ..."));
    platform::SignatureStatus ownStatus = platform::SignatureStatus::Unsigned;
    platform::SignedProgram own;
    QByteArray ownCertificate =
        platform::signerCertificateOfFile(environment.ownExecutable, &ownStatus, &own);
    if (ownStatus != platform::SignatureStatus::Valid) {
        ownCertificate.clear();
        own = {};
    }
    const Installer installer(options.diretorio, ownCertificate, environment.limits, own.version);
    if (const Result<> installed = installer.install(work); !installed) {
        return installed;
    }

    view.showStep(3, QStringLiteral("Atualizando concluida!"));
    if (!options.executar.isEmpty()) {
        // Opening the program means starting it: by its full path, as a
        // process of its own. Whether it started is not examined.
        const QString program = QFileInfo(options.executar).absoluteFilePath();
        try {
            if (environment.startProgram) {
                environment.startProgram(program, {});
            } else {
                platform::startDetached(program, {});
            }
        } catch (const platform::ProcessStartError&) {
        }
    }
    return Result<>::success();
}

}  // namespace qlk::updater
