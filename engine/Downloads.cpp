#include "engine/Downloads.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "engine/Urls.h"
#include "platform/Http.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

void ensureFolder(const QString& path) {
    platform::makeFolder(path);
}

// The largest template or image taken: the biggest of either is a few
// hundred kilobytes.
constexpr qint64 kMaiorArquivoBaixado = 4 * 1024 * 1024;

void baixa(const QString& address, const QString& path, bool emptyPost) {
    // Nothing is shown: the caller looks for the file afterwards, and a
    // download that fails leaves what was there. Why it failed goes to the
    // error output, naming the address.
    platform::HttpClient client;
    client.setTotalWaits(platform::HttpClient::kFileWaits);
    const platform::Result<> baixado =
        platform::downloadFile(client, address, path, kMaiorArquivoBaixado, emptyPost);
    if (!baixado) {
        qWarning().noquote() << baixado.error();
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
    baixa(UrlSite() + QStringLiteral("/downloads/relatoriosQLK/") + Arquivo,
          folder + QLatin1Char('/') + Arquivo, false);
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
    baixa(address, images + QLatin1Char('/') + Arquivo, true);
}

}  // namespace qlk::engine
