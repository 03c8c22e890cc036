#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

namespace qlk::platform {

// CUPS refuses blanks in queue names, so the PDF choice lives in the queue
// SALVAR_EM_ARQUIVO_PDF and is shown under the name the user knows.
inline const QString kPdfChoice = QStringLiteral("SALVAR EM ARQUIVO PDF");
inline const QString kPdfQueue = QStringLiteral("SALVAR_EM_ARQUIVO_PDF");

// The installed printers by the names the user sees, in the system's order
// (so a name's position is the printer's index). Empty when CUPS is down.
QStringList installedPrinters();
// The position of a display name in installedPrinters(), or -1.
int printerIndex(const QString& displayName);

// Display name <-> CUPS queue name.
QString queueName(const QString& displayName);
QString displayName(const QString& queueName);

// The default paper of the named printer, or nothing when it is not installed.
std::optional<QPageSize> defaultPageSize(const QString& displayName);

// While one lives, installedPrinters() and defaultPageSize() ask the print
// system once and then answer from memory. One print asks them several times,
// and every question is a round trip to the scheduler (and a paper question
// the fetch and parse of the printer's PPD): a whole print job holds one, so
// that its cost does not depend on how often it asks. Nested ones share the
// outermost's answers.
class PrinterSnapshot {
public:
    PrinterSnapshot();
    ~PrinterSnapshot();
    PrinterSnapshot(const PrinterSnapshot&) = delete;
    PrinterSnapshot& operator=(const PrinterSnapshot&) = delete;
};

// Points `printer` at the named printer and gives it that printer's default
// paper (QPrinter would otherwise keep A4). False, leaving `printer` as it
// was, when no printer of that name is installed: never the default printer.
bool configurePrinter(QPrinter& printer, const QString& displayName);

}  // namespace qlk::platform
