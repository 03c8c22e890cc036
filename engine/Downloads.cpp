#include "engine/Downloads.h"

#include <QDir>
#include <QFileInfo>

#include "engine/Urls.h"
#include "platform/Http.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

void ensureFolder(const QString& path) {
    if (!QFileInfo(path).isDir()) {
        QDir().mkdir(path);
    }
}

void saveIfOk(const platform::HttpResponse& response, const QString& path) {
    // Silent on purpose: the caller looks for the file afterwards, and a
    // save that fails leaves what was there.
    if (response.isStatus(200)) {
        (void)platform::saveBody(response, path);
    }
}

// The extension (from the last "." of the name on) in lower case.
QString lowerExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot) + name.mid(dot).toLower();
}

}  // namespace

bool nomeDeArquivoSeguro(const QString& nome) {
    return !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\')) &&
           nome != QLatin1String(".") && nome != QLatin1String("..");
}

void BaixarRelatorio(const QString& Arquivo) {
    const QString folder = platform::programFolder() + QStringLiteral("relatorios");
    ensureFolder(folder);
    // Template names come from the program's own table, but the rule for
    // names holds here too.
    if (Arquivo.isEmpty() || !nomeDeArquivoSeguro(Arquivo)) {
        return;
    }
    const platform::HttpClient client;
    saveIfOk(client.get(UrlSite() + QStringLiteral("/downloads/relatoriosQLK/") + Arquivo),
             folder + QLatin1Char('/') + Arquivo);
}

void BaixarLogo(const QString& Arquivo, const QString& URL, const QString& usrLogo) {
    const QString images = platform::programFolder() + QStringLiteral("img");
    ensureFolder(images);
    ensureFolder(images + QStringLiteral("/wurm"));
    ensureFolder(images + QStringLiteral("/tolm"));
    if (Arquivo.isEmpty() || !nomeDeArquivoSeguro(Arquivo)) {
        return;
    }
    QString address;
    if (!URL.trimmed().isEmpty()) {
        address = URL + Arquivo;
    } else {
        if (!nomeDeArquivoSeguro(usrLogo)) {
            return;
        }
        address = UrlSite() + QStringLiteral("/qlk/logo_usr/") + lowerExtension(usrLogo);
    }
    const platform::HttpClient client;
    saveIfOk(client.postEmpty(address), images + QLatin1Char('/') + Arquivo);
}

}  // namespace qlk::engine
