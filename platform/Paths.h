#pragma once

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

}  // namespace qlk::platform
