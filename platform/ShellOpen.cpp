#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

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
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void setShellOpenHook(ShellOpenHook replacement) {
    hook() = std::move(replacement);
}

}  // namespace qlk::platform
