#pragma once

#include <QString>
#include <QStringList>

namespace qlk::updater {

// What the main program asks the updater to do.
struct Options {
    QString url;            // the archive to download; required
    QString diretorio;      // where it is unpacked, used as given; required
    QString executar;       // opened with the shell after a successful update; may be empty
    bool finaliza = false;  // end the updater once the work is done

    // Without an address and a folder there is nothing to do.
    bool complete() const { return !url.isEmpty() && !diretorio.isEmpty(); }
};

// Splits a command-line text the way the updater reads its own: arguments
// end at blanks and control characters outside double quotes; quotes group
// and are dropped; a backslash is an ordinary character.
QStringList splitCommandLine(const QString& text);

// Reads the options from the arguments (without the program's own name):
// "--name=value" (the value is all after the first "="; "--name" alone gives
// an empty value), names case-sensitive, the last occurrence counting, every
// other argument ignored. `finaliza` holds only for the value "1".
Options readOptions(const QStringList& arguments);

}  // namespace qlk::updater
