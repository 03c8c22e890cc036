#include "updater/Update.h"

#include "platform/CodeSignature.h"
#include "platform/Http.h"
#include "platform/ShellOpen.h"
#include "updater/Installer.h"

namespace qlk::updater {

QString archiveName(const QString& url) {
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isUsableArchiveName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

std::optional<QString> runUpdate(const Options& options, const Environment& environment,
                                 StepView& view) {
    const QString name = archiveName(options.url);
    if (!isUsableArchiveName(name)) {
        return QStringLiteral("Nome de arquivo inválido: %1").arg(name);
    }

    view.showStep(1, QStringLiteral("Baixando arquivo ..."));
    const platform::HttpResponse response = platform::HttpClient().get(options.url);
    // A transfer that broke off counts as no answer at all, even when its
    // status line had arrived: half an archive is never used.
    const int status = response.completed() ? response.status : 500;
    if (status < 100 || status > 299) {
        return QStringLiteral("HTTP Error (%1) - %2").arg(status).arg(options.url);
    }

    view.showStep(2, QStringLiteral("Descompactando ..."));
    // The archive is checked and unpacked from memory. It never lands in the
    // folder under its own name, where it could replace an installed file of
    // that name before the check, or stay behind after a refusal.
    platform::SignatureStatus ownStatus = platform::SignatureStatus::Unsigned;
    QByteArray ownCertificate =
        platform::signerCertificateOfFile(environment.ownExecutable, &ownStatus);
    if (ownStatus != platform::SignatureStatus::Valid) {
        ownCertificate.clear();
    }
    QString error;
    const Installer installer(options.diretorio, ownCertificate, environment.limits);
    if (!installer.install(response.body, &error)) {
        return error;
    }

    view.showStep(3, QStringLiteral("Atualizando concluida!"));
    if (!options.executar.isEmpty()) {
        platform::openFile(options.executar);
    }
    return std::nullopt;
}

}  // namespace qlk::updater
