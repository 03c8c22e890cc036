#pragma once

#include <QString>

#include "platform/Error.h"

class QFile;

namespace qlk::platform {

// Opens `path` for reading into `file`, only when it is a regular file. The
// open itself never waits: a FIFO or a device that another member of the
// installation's group planted at a name the program reads is refused, not
// waited on for ever. Fails with the system's reason, or "Não É Um Arquivo
// Comum" for any other kind of entry.
Result<> openRegularFile(QFile& file, const QString& path);

// The reason given for an entry that is not a regular file.
QString notARegularFile();

}  // namespace qlk::platform
