#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qlk::platform {

// The program folder: the folder that holds the running executable, with a
// trailing separator. Never the current directory. Tests point it at a
// temporary installation with setProgramFolder().
QString programFolder();
void setProgramFolder(const QString& folder);  // empty: back to the executable's folder

// The current directory, with a trailing separator (the print queue's file and
// the updater's target folder live there).
QString currentDirectory();

// A name on the file system is bytes, and QString's own decoding turns what
// is not UTF-8 into U+FFFD, so that the name no longer names the file. These
// two map between bytes and text without loss: UTF-8 is read as text, and
// each byte that is not part of a valid UTF-8 sequence becomes the one code
// U+DC80..U+DCFF that localBytes() turns back into that byte. Paths from the
// command line and from the settings file are taken with textFromLocalBytes()
// and reach the system through localBytes().
QString textFromLocalBytes(const QByteArray& bytes);
QByteArray localBytes(const QString& text);

// Qt's own file calls (QDir, QFileInfo, QFile by name) encode a name with the
// same loss: given a name under a program folder that is not UTF-8, they look
// at, make or remove a look-alike beside it. Names built from the program
// folder reach the system through these, by the name's bytes.
bool pathExists(const QString& path);      // follows a link, as QFileInfo::exists
bool isFolder(const QString& path);        // follows a link, as QFileInfo::isDir
bool isSymbolicLink(const QString& path);  // the entry itself
bool makeFolder(const QString& path);      // true when it is a folder afterwards
bool makeFolders(const QString& path);     // with every missing parent
bool removeFile(const QString& path);      // never a folder
// Removes the folder and all it holds; links inside go, never what they name.
bool removeFolderTree(const QString& path);
// The names of the regular files in `folder`, neither hidden ones nor links.
QStringList plainFilesIn(const QString& folder);
// The path with every link and "." or ".." resolved; empty when it is not there.
QString canonicalPath(const QString& path);

}  // namespace qlk::platform
