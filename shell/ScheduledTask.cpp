#include "shell/ScheduledTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "platform/Process.h"
#include "shell/AutomaticRunGate.h"

namespace qlk::shell {
namespace {

QByteArray marker() {
    return QByteArray(" # ") + kNomeTarefa;
}

// Single quotes keep every character but the quote itself literal in sh;
// a quote is closed, escaped and reopened.
bool safeForCron(const QString& value) {
    for (const QChar c : value) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('%')) {
            return false;
        }
    }
    return true;
}

QString quoted(const QString& value) {
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The interval as the entry's variable carries it: a whole number of
// minutes from 1 to 60, in plain digits.
int interval(const QString& minutos) {
    bool ok = false;
    const int minutes = minutos.toInt(&ok);
    const bool digitsOnly = !minutos.isEmpty() && std::all_of(minutos.begin(), minutos.end(),
                                                              [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || minutes < 1 || minutes > 60) {
        throw SchedulerError(
            QStringLiteral("Intervalo inválido para a tarefa agendada: \"%1\" minutos.")
                .arg(minutos));
    }
    return minutes;
}

QList<QByteArray> splitTable(const QByteArray& table) {
    QList<QByteArray> lines = table.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the final line ending, not an empty line
    }
    return lines;
}

// The user's current crontab, or nothing when it cannot be read. A user
// without a table gets exit status 1 and "no crontab for ..." from crontab.
std::optional<QByteArray> currentTable() {
    const platform::ProcessResult listing =
        platform::runProcess(QStringLiteral("crontab"), {QStringLiteral("-l")});
    if (!listing.crashed && listing.exitCode == 0) {
        return listing.output;
    }
    if (!listing.crashed && listing.output.isEmpty() && listing.errors.contains("no crontab")) {
        return QByteArray();
    }
    return std::nullopt;
}

}  // namespace

QString linhaTarefa(const QString& programa, const QString& minutos) {
    const int minutes = interval(minutos);
    if (!QDir::isAbsolutePath(programa) || !safeForCron(programa)) {
        throw SchedulerError(
            QStringLiteral("O caminho do programa não pode ser usado na tarefa agendada: %1")
                .arg(programa));
    }
    // cron cannot say "every n minutes" for an n that does not divide the
    // hour: it starts the program every minute, and the run keeps the interval.
    return QStringLiteral("* * * * * ") + QLatin1String(kVariavelMinutos) + QLatin1Char('=') +
           QString::number(minutes) + QLatin1Char(' ') + quoted(programa) + QLatin1Char(' ') +
           QLatin1String(kArgumentoAutomatico) + QString::fromLatin1(marker());
}

bool ehLinhaTarefa(const QByteArray& linha) {
    return linha.trimmed().endsWith(marker()) && !linha.trimmed().startsWith('#');
}

QByteArray tabelaComTarefa(const QByteArray& tabela, const QString& linha) {
    QByteArray table;
    for (const QByteArray& line : splitTable(tabela)) {
        if (!ehLinhaTarefa(line)) {
            table.append(line).append('\n');
        }
    }
    if (!linha.isEmpty()) {
        table.append(linha.toUtf8()).append('\n');
    }
    return table;
}

void AgendaTarefa(bool Remover, const QString& Minutos, const QString& programa) {
    const QString line =
        Remover
            ? QString()
            : linhaTarefa(programa.isEmpty() ? QCoreApplication::applicationFilePath() : programa,
                          Minutos);
    const std::optional<QByteArray> current = currentTable();
    if (!current) {
        return;
    }
    const QByteArray updated = tabelaComTarefa(*current, line);
    if (updated == *current) {
        return;  // nothing to change; the user's table is not rewritten
    }
    // The exit status is not examined: a refused table goes unnoticed, like
    // any other failure of the scheduler's command.
    platform::runProcess(QStringLiteral("crontab"), {QStringLiteral("-")}, updated);
}

}  // namespace qlk::shell
