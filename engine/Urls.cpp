#include "engine/Urls.h"

#include "engine/Settings.h"

namespace qlk::engine {
namespace {

// The defaults name hosts under a reserved domain: an installation that was
// never configured reaches no one else's server.
QString url(const char* key, const char* fallback) {
    return LeIni(QStringLiteral("URLs"), QLatin1String(key), QLatin1String(fallback));
}

}  // namespace

QString UrlSite() { return url("UrlSite", "http://www.qlk.example"); }
QString UrlRemoto() { return url("UrlRemoto", "http://www.qlk.example/tolm/remoto/"); }
QString UrlAtualizador() { return url("UrlAtualizador", "http://atualizacoes.qlk.example/"); }
QString UrlChat() { return url("UrlChat", "http://chat.qlk.example/"); }

}  // namespace qlk::engine
