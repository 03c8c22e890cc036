/*
 * Points the program folder at a fresh temporary directory for as long as the object lives, then
 * clears it and the clock when the object goes; files are written, read and checked by paths
 * relative to that folder.
 */
#include "tests/support/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace qlk::test {

TempInstall::TempInstall() {
    if (!dir_.isValid()) {
        // The program folder is set only after the directory exists, so this throw leaves the
        // folder setting as it was.
        throw std::runtime_error("cannot create a temporary installation");
    }
    platform::setProgramFolder(dir_.path());
}

TempInstall::~TempInstall() {
    platform::setProgramFolder(QString());
    platform::setClock({});
}

QString TempInstall::folder() const {
    return dir_.path() + QLatin1Char('/');
}

void TempInstall::fixClock(const QDateTime& moment) {
    platform::setClock([moment] { return moment; });
}

void TempInstall::writeFile(const QString& relative, const QByteArray& content) const {
    const QString full = path(relative);
    // Creates any missing parent folders, so a path such as "a/b/c.txt" works in an empty
    // installation.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        throw std::runtime_error("cannot write test file " + full.toStdString());
    }
}

QByteArray TempInstall::readFile(const QString& relative) const {
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

bool TempInstall::exists(const QString& relative) const {
    return QFileInfo::exists(path(relative));
}

}  // namespace qlk::test
