#pragma once

class QCoreApplication;

namespace qlk::shell {

// The program speaks Brazilian Portuguese whatever the session's locale:
// month and day names, date formats, and Qt's own dialogs (file chooser,
// message box buttons, the chooser's dates and file kinds). Numbers in files
// and settings are not written through the locale, so they stay as they are.
//
// Called before the QApplication is made: Qt takes the dates of its file
// chooser from the session's locale (LC_TIME), so where the system has the
// pt_BR.UTF-8 locale LC_TIME names it for the process; everything else
// (LC_NUMERIC above all, and the system's messages) stays the session's.
// Does nothing where pt_BR.UTF-8 is not installed.
void preparaPortuguesDoBrasil();

// Called once the QApplication is made: Qt's Brazilian catalogue and the
// default locale. The environment changed by preparaPortuguesDoBrasil() is
// given back, so the programs QLK starts see the session's own.
void usaPortuguesDoBrasil(QCoreApplication& app);

}  // namespace qlk::shell
