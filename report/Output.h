#pragma once

#include "report/PreparedReport.h"

#include <QString>
#include <QStringList>

namespace qlk::report {

class Report;

// Where prepared pages go. The real one draws on a QPrinter of a CUPS queue or
// a QPdfWriter; tests and headless runs put their own in its place.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // All pages, one copy. Throws ReportError when the printer is unknown or
    // cannot be opened.
    virtual void print(const PreparedReport& pages, const QString& printerName) = 0;
    // `pagePrinter` names the installed printer whose paper the PDF pages
    // take; empty or unknown: the prepared page. The file takes the first of
    // `fileNames` (paths in one folder) that nothing holds, claimed so that
    // no other export takes it too, and that path is returned; a file, a
    // link or anything else at a name is passed over, never replaced nor
    // written through. Throws ReportError with the system's reason when the
    // file cannot be written; a failed export leaves no file behind.
    virtual QString exportPdf(const PreparedReport& pages, const QStringList& fileNames,
                              const QString& pagePrinter) = 0;
};

// The modal preview of a prepared report: zoom, print, find, close.
class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    virtual void exec(Report& report) = 0;
};

PrintOutput& printOutput();
void setPrintOutput(PrintOutput* output);  // nullptr: the real one; caller keeps ownership
PreviewWindow& previewWindow();
void setPreviewWindow(PreviewWindow* window);  // nullptr: the real dialog

// The real output, usable directly.
class QtPrintOutput final : public PrintOutput {
public:
    void print(const PreparedReport& pages, const QString& printerName) override;
    QString exportPdf(const PreparedReport& pages, const QStringList& fileNames,
                      const QString& pagePrinter) override;
};

}  // namespace qlk::report
