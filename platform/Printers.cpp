/*
 * Maps between the names shown to the user and print-queue names, where only the PDF queue
 * differs, and answers printer questions through Qt's QPrinterInfo. While at least one
 * PrinterSnapshot exists, the printer list and each printer's default paper size are asked once
 * and reused. When the last snapshot is destroyed the cache is dropped, and with none alive every
 * call asks again.
 */
#include "platform/Printers.h"

#include <QHash>
#include <QPrinter>
#include <QPrinterInfo>

namespace qlk::platform {
namespace {

QPrinterInfo infoFor(const QString& displayName) {
    // The PDF queue's own name is not one the user chooses.
    if (displayName.isEmpty() || displayName == kPdfQueue)
        return {};
    return QPrinterInfo::printerInfo(queueName(displayName));
}

// What the live snapshots have asked so far.
struct Snapshot {
    // Count of live PrinterSnapshot objects; caching is on only while it is above zero.
    int holders = 0;
    std::optional<QStringList> printers;
    // Holds nullopt answers too, so a printer without information is asked only once per snapshot.
    QHash<QString, std::optional<QPageSize>> papers;
};

Snapshot& snapshot() {
    static Snapshot s;
    return s;
}

QStringList askInstalledPrinters() {
    QStringList names;
    for (const QString& queue : QPrinterInfo::availablePrinterNames())
        names << displayName(queue);
    return names;
}

std::optional<QPageSize> askDefaultPageSize(const QString& displayName) {
    const QPrinterInfo info = infoFor(displayName);
    if (info.isNull())
        return std::nullopt;
    return info.defaultPageSize();
}

}  // namespace

PrinterSnapshot::PrinterSnapshot() {
    ++snapshot().holders;
}

PrinterSnapshot::~PrinterSnapshot() {
    Snapshot& s = snapshot();
    if (--s.holders == 0) {
        s.printers.reset();
        s.papers.clear();
    }
}

QString queueName(const QString& displayName) {
    return displayName == kPdfChoice ? kPdfQueue : displayName;
}

QString displayName(const QString& queue) {
    return queue == kPdfQueue ? kPdfChoice : queue;
}

QStringList installedPrinters() {
    Snapshot& s = snapshot();
    if (s.holders == 0)
        return askInstalledPrinters();
    if (!s.printers)
        s.printers = askInstalledPrinters();
    return *s.printers;
}

int printerIndex(const QString& displayName) {
    // -1 when the name is not among the installed printers.
    return static_cast<int>(installedPrinters().indexOf(displayName));
}

std::optional<QPageSize> defaultPageSize(const QString& displayName) {
    Snapshot& s = snapshot();
    if (s.holders == 0)
        return askDefaultPageSize(displayName);
    const auto known = s.papers.constFind(displayName);
    if (known != s.papers.cend())
        return *known;
    return *s.papers.insert(displayName, askDefaultPageSize(displayName));
}

bool configurePrinter(QPrinter& printer, const QString& displayName) {
    const QPrinterInfo info = infoFor(displayName);
    if (info.isNull())
        return false;
    printer.setPrinterName(info.printerName());
    // Checked again: an unknown name silently keeps the default printer.
    if (printer.printerName() != info.printerName())
        return false;
    printer.setPageSize(info.defaultPageSize());
    return true;
}

}  // namespace qlk::platform
