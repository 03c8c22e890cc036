#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace qlk::platform {

// Opens a document, a program or a web page with the desktop's default
// handler. Whether that worked is not known to the caller (the handler runs
// on its own), so the result only says whether the request could be handed on.
bool openFile(const QString& path);  // a local path, relative ones to the current directory
bool openUrl(const QUrl& url);       // e.g. a web page

// Tests replace the desktop with a recorder; an empty hook restores it.
using ShellOpenHook = std::function<bool(const QUrl&)>;
void setShellOpenHook(ShellOpenHook hook);

}  // namespace qlk::platform
