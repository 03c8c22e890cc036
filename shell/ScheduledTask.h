#pragma once

#include <QByteArray>
#include <QString>

#include "engine/Errors.h"

namespace qlk::shell {

// The scheduled automatic run is one line of the user's crontab, marked with
// the task's name in a trailing comment so that it can be found again. cron
// starts it every minute with the interval in QLK_MINUTOS, and the run
// itself keeps the interval (AutomaticRunGate.h); it finds the user's live
// session when it runs, so nothing of the session that saved the task is
// frozen into the entry:
//   * * * * * QLK_MINUTOS=45 '/opt/QLK/QLK' ImpressaoAutomatica # QLKAutomatico
inline constexpr char kNomeTarefa[] = "QLKAutomatico";
inline constexpr char kArgumentoAutomatico[] = "ImpressaoAutomatica";

// The entry cannot be written safely: an interval that is no whole number of
// minutes from 1 to 60, or a program path that is not absolute or holds a
// control character or "%" (cron turns "%" into a line break of the command).
class SchedulerError : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// The crontab line that starts `programa` with the automatic run's argument
// for every `minutos` minutes. The path is quoted for the shell that cron
// runs, so no character of it can add a command or a line. Throws
// SchedulerError.
QString linhaTarefa(const QString& programa, const QString& minutos);

// Whether a crontab line is the task's entry.
bool ehLinhaTarefa(const QByteArray& linha);

// `tabela` without the task's entries and, when `linha` is not empty, with
// it appended; every other line stays exactly as it was.
QByteArray tabelaComTarefa(const QByteArray& tabela, const QString& linha);

// Installs (Remover false) or removes (Remover true) the task through the
// `crontab` command; installing replaces an older entry, so a new interval
// takes effect at once. `programa` is the executable to run, by default the
// running program's. Whether crontab accepted the table is not examined;
// when the current table cannot be read it is left alone rather than being
// replaced by a table without the user's own lines. Throws SchedulerError
// for an entry that cannot be written safely (nothing is changed then) and
// platform::ProcessStartError when crontab cannot be run at all.
void AgendaTarefa(bool Remover, const QString& Minutos, const QString& programa = QString());

}  // namespace qlk::shell
