#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace qlk::shell {

// The scheduled run is started by cron every minute; the entry carries the
// task's interval in this variable, and a start ends at once, before any
// window system is touched, until that many minutes have passed since the
// last run began. So every interval from 1 to 60 is exact, where cron's own
// "*/n" restarts at every full hour.
inline constexpr char kVariavelMinutos[] = "QLK_MINUTOS";

// The interval an entry's variable holds: whole minutes from 1 to 60, or
// nothing for a start that no entry made (run by hand, or a value that is no
// interval), which is not held back.
std::optional<int> intervaloDaTarefa(const QByteArray& valor);

// Whether a start at `agora` is due, `minutos` after the run that began at
// `ultima`. Minutes are counted by the clock's whole minutes, so the seconds
// that cron takes to start the program do not push a run to the next minute.
// No stamp, or one in the future (the clock was put back), makes it due.
bool execucaoDevida(const QDateTime& agora, const std::optional<QDateTime>& ultima, int minutos);

// Decides for a start now (platform::now()) with the stamp in TmpArqs, and
// stamps the start when it is due. A stamp that cannot be read counts as
// none; a due start whose stamp cannot be written does not run (and says so
// in the log), since every following minute would be due again.
bool marcaSeDevida(int minutos);

// What a desktop session gives the run that cron does not: the display for
// its questions, the session's bus and folders for the desktop opener, and
// the user's data folder, where the key of the stored passwords lives.
const QStringList& variaveisDaSessao();

// The live-session file in TmpArqs: the running main program writes the
// variables of its session there at start-up; a scheduled run of the same
// user takes them. One file per user, readable by that user only.
QString arquivoDaSessao();
void gravaSessaoGrafica(const QProcessEnvironment& sessao);
// The session the file names; nothing when it is missing, or is not the
// user's own, or someone else may write to it.
std::optional<QProcessEnvironment> leSessaoGrafica();

// Appends a line with the time to the day's log of the automatic run,
// Logs/ddmmyyyy/ImpressaoAutomatica.log in the program folder (to the error
// output when the log cannot be written).
void registraNoLog(const QString& texto);

// A start with "ImpressaoAutomatica", before the application object: false
// when the program is to end at once with nothing done (not due yet, or no
// display reachable, which goes to the day's log). When true, the
// environment names the display the windows will use.
bool preparaImpressaoAutomatica();

}  // namespace qlk::shell
