#pragma once

class QCoreApplication;

namespace qlk::shell {

// The program speaks Brazilian Portuguese whatever the session's locale:
// month and day names, date formats, and Qt's own dialogs (file chooser,
// message box buttons). Numbers in files and settings are not written
// through the locale, so they stay as they are.
void usaPortuguesDoBrasil(QCoreApplication& app);

}  // namespace qlk::shell
