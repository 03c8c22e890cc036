#include "report/Output.h"

#include "platform/FileWrite.h"
#include "platform/Printers.h"
#include "report/PageRenderer.h"
#include "report/PdfCompactor.h"
#include "report/PreviewDialog.h"
#include "report/ReportError.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qlk::report {
namespace {

PrintOutput*& installedOutput() {
    static PrintOutput* output = nullptr;
    return output;
}

PreviewWindow*& installedPreview() {
    static PreviewWindow* window = nullptr;
    return window;
}

QPageLayout::Orientation qtOrientation(Orientation orientation) {
    return orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Qt's PDF writer (behind QPdfWriter, and behind QPrinter on CUPS) compresses
// every page through a large temporary buffer. With glibc's default heap
// tuning each of those buffers is mapped, returned to the system and faulted
// in again, page after page, which triples the cost of a label. Keeping freed
// heap for reuse costs no more than the largest buffer.
void keepFreedHeapForReuse() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

void renderAll(QPagedPaintDevice& device, QPainter& painter, const PreparedReport& pages) {
    keepFreedHeapForReuse();
    const PageRenderer renderer;
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        renderer.render(painter, pages.page(i), pages.format);
    }
}

// One printer dot per device pixel: the queue's own resolution, not Qt's
// fixed "high resolution".
int resolutionOf(const QString& printerName) {
    const QList<int> resolutions =
        QPrinterInfo::printerInfo(platform::queueName(printerName)).supportedResolutions();
    int best = 0;
    for (const int r : resolutions)
        best = std::max(best, r);
    return best > 0 ? best : 300;
}

}  // namespace

PrintOutput& printOutput() {
    static QtPrintOutput real;
    PrintOutput* output = installedOutput();
    return output != nullptr ? *output : real;
}

void setPrintOutput(PrintOutput* output) {
    installedOutput() = output;
}

PreviewWindow& previewWindow() {
    static PreviewDialogWindow real;
    PreviewWindow* window = installedPreview();
    return window != nullptr ? *window : real;
}

void setPreviewWindow(PreviewWindow* window) {
    installedPreview() = window;
}

void QtPrintOutput::print(const PreparedReport& pages, const QString& printerName) {
    if (pages.pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!platform::configurePrinter(printer, printerName)) {
        throw ReportError(QStringLiteral("Impressora não encontrada: \"%1\"").arg(printerName));
    }
    printer.setResolution(resolutionOf(printerName));
    // On a printer only the orientation is ours: the paper is the printer's.
    printer.setPageOrientation(qtOrientation(pages.format.orientation));
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setDocName(pages.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ReportError(QStringLiteral("Não foi possível imprimir em \"%1\"").arg(printerName));
    }
    try {
        renderAll(printer, painter, pages);
    } catch (...) {
        // Nothing of a print that failed half-way reaches the printer.
        printer.abort();
        painter.end();
        throw;
    }
    painter.end();
}

QString QtPrintOutput::exportPdf(const PreparedReport& pages, const QStringList& fileNames,
                                 const QString& pagePrinter) {
    const QString fileName = fileNames.value(0);
    const auto failed = [&fileName](const QString& reason) {
        return ReportError(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\": %2")
                               .arg(fileName, reason));
    };
    // Written aside and named at the end: a failed export leaves no
    // half-written file, and an older file or a link at a name stays as it is.
    platform::NewFile file(fileName);
    if (const platform::Result<> opened = file.open(); !opened) {
        throw ReportError(QStringLiteral("Não foi possível criar o arquivo PDF \"%1\": %2")
                              .arg(fileName, opened.error()));
    }
    const std::optional<QPageSize> paper = platform::defaultPageSize(pagePrinter);
    PdfCompactor compactor(file.device());
    {
        QPdfWriter writer(&compactor);
        writer.setTitle(pages.title);
        writer.setCreator(QStringLiteral("QLK"));
        writer.setResolution(600);
        writer.setPageLayout(
            QPageLayout(paper ? *paper : QPageSize(pages.format.paperMm, QPageSize::Millimeter),
                        qtOrientation(pages.format.orientation), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw ReportError(
                QStringLiteral("Não foi possível criar o arquivo PDF \"%1\"").arg(fileName));
        }
        try {
            renderAll(writer, painter, pages);
        } catch (...) {
            painter.end();
            throw;
        }
        painter.end();
    }
    // The file's own reason first: a write that failed is why the rest failed.
    if (!compactor.finish() && file.device().errorString().isEmpty()) {
        throw failed(compactor.errorString());
    }
    QStringList names;
    for (const QString& path : fileNames) {
        names.append(QFileInfo(path).fileName());
    }
    if (const platform::Result<> committed = file.commitUnderFirstFree(names); !committed) {
        throw failed(committed.error());
    }
    return file.path();
}

}  // namespace qlk::report
