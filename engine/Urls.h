#pragma once

#include <QString>

namespace qlk::engine {

// The base addresses of the maker's servers. They are settings of the
// installation (section URLs of ini/QLK.ini), read at each use, so that an
// installation, or a test, points them elsewhere without a new build.

// The web site and download server: scheme and host, no trailing "/".
QString UrlSite();
// The remote shipping system's scripts, ending in "/tolm/remoto/".
QString UrlRemoto();
// The update server.
QString UrlAtualizador();
// The support chat server.
QString UrlChat();

}  // namespace qlk::engine
