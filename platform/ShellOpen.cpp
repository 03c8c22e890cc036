#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "platform/Paths.h"

namespace qlk::platform {
namespace {

ShellOpenHook& hook() {
    static ShellOpenHook installed;
    return installed;
}

}  // namespace

bool openUrl(const QUrl& url) {
    if (hook()) {
        return hook()(url);
    }
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path) {
    // The address carries the path's own bytes, percent-encoded, also where
    // they are not UTF-8: the opener finds the very file.
    const QByteArray bytes = localBytes(QFileInfo(path).absoluteFilePath());
    return openUrl(QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode));
}

void setShellOpenHook(ShellOpenHook replacement) {
    hook() = std::move(replacement);
}

}  // namespace qlk::platform
