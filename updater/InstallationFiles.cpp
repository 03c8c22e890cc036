#include "updater/InstallationFiles.h"

namespace qlk::updater {
namespace {

struct DataFolder {
    QLatin1String name;
    QStringList suffixes;  // of the files it holds, in any case
};

const QList<DataFolder>& dataFolders() {
    static const QList<DataFolder> folders{
        {QLatin1String("relatorios"), {QStringLiteral(".lrf")}},
        {QLatin1String("img"),
         {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
          QStringLiteral(".bmp")}},
    };
    return folders;
}

// Folders that the installation lays out empty: an archive may name them,
// never put a file into them.
const QStringList& emptyFolders() {
    static const QStringList folders{QStringLiteral("ini"), QStringLiteral("TempDM")};
    return folders;
}

// No part of the path is hidden: dot names belong to the updater's work
// folders and to the tools' own files.
bool plainParts(const QString& path) {
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part.startsWith(QLatin1Char('.'))) {
            return false;
        }
    }
    return true;
}

const DataFolder* dataFolderOf(const QString& path) {
    for (const DataFolder& folder : dataFolders()) {
        if (path == folder.name || path.startsWith(folder.name + QLatin1Char('/'))) {
            return &folder;
        }
    }
    return nullptr;
}

}  // namespace

const QStringList& installationPrograms() {
    static const QStringList programs{kMainProgram, kUpdaterProgram};
    return programs;
}

bool isInstallationFile(const QString& path) {
    if (installationPrograms().contains(path)) {
        return true;
    }
    const DataFolder* folder = dataFolderOf(path);
    if (folder == nullptr || path == folder->name || !plainParts(path)) {
        return false;
    }
    for (const QString& suffix : folder->suffixes) {
        if (path.endsWith(suffix, Qt::CaseInsensitive) && path.size() > suffix.size()) {
            return true;
        }
    }
    return false;
}

bool isInstallationFolder(const QString& path) {
    return plainParts(path) && (emptyFolders().contains(path) || dataFolderOf(path) != nullptr);
}

}  // namespace qlk::updater
