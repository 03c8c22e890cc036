#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qlk::platform {
namespace {

QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withSeparator(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

QString executableFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    // Before (or without) an application object, read the link the kernel keeps.
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

}  // namespace

QString programFolder() {
    const QString& forced = overrideFolder();
    return withSeparator(forced.isEmpty() ? executableFolder() : forced);
}

void setProgramFolder(const QString& folder) {
    overrideFolder() = folder;
}

QString currentDirectory() {
    return withSeparator(QDir::currentPath());
}

}  // namespace qlk::platform
