#pragma once

#include <QString>
#include <QStringList>

namespace qlk::updater {

// What an installation is made of, as its install rules lay it out: the two
// signed programs, the templates under "relatorios/", the images under
// "img/", and the empty folders "ini/" and "TempDM/". An update archive may
// bring nothing else. The settings file, and everything that decides which
// code the programs load (qt.conf, shared libraries, plugin folders), are
// never taken from an archive.

inline const QString kMainProgram = QStringLiteral("QLK");
inline const QString kUpdaterProgram = QStringLiteral("AtualizadorQLK");

// The programs of the installation, each signed for its own name.
const QStringList& installationPrograms();

// Whether an archive entry (a relative, "/"-separated path) names a file, or
// a folder, that an installation ships.
bool isInstallationFile(const QString& path);
bool isInstallationFolder(const QString& path);

}  // namespace qlk::updater
