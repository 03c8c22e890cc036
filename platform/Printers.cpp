#include "platform/Printers.h"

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

}  // namespace

QString queueName(const QString& displayName) {
    return displayName == kPdfChoice ? kPdfQueue : displayName;
}

QString displayName(const QString& queue) {
    return queue == kPdfQueue ? kPdfChoice : queue;
}

QStringList installedPrinters() {
    QStringList names;
    for (const QString& queue : QPrinterInfo::availablePrinterNames())
        names << displayName(queue);
    return names;
}

int printerIndex(const QString& displayName) {
    return static_cast<int>(installedPrinters().indexOf(displayName));
}

std::optional<QPageSize> defaultPageSize(const QString& displayName) {
    const QPrinterInfo info = infoFor(displayName);
    if (info.isNull())
        return std::nullopt;
    return info.defaultPageSize();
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
