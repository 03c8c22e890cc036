#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace qlk::test {

// Every file and folder under a folder (hidden ones too) with its content
// and permissions, to show that a refused update changed nothing.
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray description = QByteArray::number(int(info.permissions()), 16) + ":";
        if (info.isSymLink()) {
            description += "link:" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            description += "dir";
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            description += file.readAll();
        }
        tree.insert(QDir(folder).relativeFilePath(path), description);
    }
    return tree;
}

}  // namespace qlk::test
