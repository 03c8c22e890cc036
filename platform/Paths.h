#pragma once

#include <QByteArray>
#include <QString>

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

}  // namespace qlk::platform
