#include "shell/ScheduledTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "platform/Process.h"

namespace qlk::shell {
namespace {

// What the automatic run needs of the desktop session that cron does not
// provide: the display for its questions and the user's data folder, where
// the key of the stored passwords lives.
constexpr const char* kSessionVariables[] = {
    "DISPLAY",         "WAYLAND_DISPLAY",          "XAUTHORITY",
    "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_DATA_HOME",
};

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

// The minute field for every n minutes. Steps that do not divide the hour
// start again at each full hour: cron has no other "every n minutes".
QString schedule(const QString& minutos) {
    bool ok = false;
    const int minutes = minutos.toInt(&ok);
    const bool digitsOnly = !minutos.isEmpty() && std::all_of(minutos.begin(), minutos.end(),
                                                              [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || minutes < 1 || minutes > 60) {
        throw SchedulerError(
            QStringLiteral("Intervalo inválido para a tarefa agendada: \"%1\" minutos.")
                .arg(minutos));
    }
    return minutes == 60 ? QStringLiteral("0 * * * *")
                         : QStringLiteral("*/%1 * * * *").arg(minutes);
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

QString linhaTarefa(const QString& programa, const QString& minutos,
                    const QProcessEnvironment& sessao) {
    const QString when = schedule(minutos);
    if (!QDir::isAbsolutePath(programa) || !safeForCron(programa)) {
        throw SchedulerError(
            QStringLiteral("O caminho do programa não pode ser usado na tarefa agendada: %1")
                .arg(programa));
    }
    QStringList parts{when};
    for (const char* name : kSessionVariables) {
        const QString variable = QLatin1String(name);
        const QString value = sessao.value(variable);
        // A variable that cannot be written safely is left out: the run
        // then lacks it, which is no worse than not passing it at all.
        if (sessao.contains(variable) && !value.isEmpty() && safeForCron(value)) {
            parts.append(variable + QLatin1Char('=') + quoted(value));
        }
    }
    parts.append(quoted(programa));
    parts.append(QLatin1String(kArgumentoAutomatico) + QString::fromLatin1(marker()));
    return parts.join(QLatin1Char(' '));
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
                          Minutos, QProcessEnvironment::systemEnvironment());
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
