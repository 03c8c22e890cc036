#pragma once

#include "platform/Error.h"
#include "report/DataSource.h"
#include "report/PreparedReport.h"
#include "report/ReportObject.h"
#include "report/Template.h"

#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qlk::report {

// The fill event: raised for each object each time it is drawn, with the data
// source standing on the record being drawn. `memo` is the working copy of the
// object's text for this one drawing (changing it prints the new lines, as
// they are, this time only); `view` is the object itself. What the handler
// changes on the view stays for the following records of the same
// preparation, except left and top, which are put back after each drawing.
using FillHandler = std::function<void(QStringList& memo, ReportObject& view)>;

// The report's own progress display while it is prepared: told how many of
// the records are laid out, first 0, then as they go (about a hundred times
// at most), and last all of them, also when the preparation fails.
using ProgressDisplay = std::function<void(int done, int total)>;

// What the caller asks of the first page before a preparation. Paper and
// margins are in page units (tenths of a millimetre). Of the custom paper only
// the orientation is applied: the page is the printer's paper, or the
// template's page when the report has no printer.
struct PageRequest {
    std::optional<QSize> customPaper;  // width x height
    std::optional<Orientation> orientation;
    bool useMargins = false;
    QMargins margins;      // left, top, right, bottom; replace the template's when useMargins
    int leftPosition = 0;  // added to the left of every band cell
};

// One report object: a loaded template, its data source, its fill handler, the
// printer it goes to, and the pages of its last preparation.
class Report {
public:
    explicit Report(QString name = {});

    const QString& name() const { return name_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // Replaces the page and the objects with those of the template; keeps the
    // data source, the fill handler, the title and the printer. Throws
    // ReportError (and keeps what was loaded before) when the file is refused.
    void loadFromFile(const QString& path);
    void load(Template content);
    bool isLoaded() const { return loaded_; }
    const Template& content() const { return template_; }

    void setDataSource(DataSource* source) { source_ = source; }
    DataSource* dataSource() const { return source_; }
    void setFillHandler(FillHandler handler) { handler_ = std::move(handler); }
    // A report without one shows no progress.
    void setProgressDisplay(ProgressDisplay display) { progress_ = std::move(display); }
    bool showsProgress() const { return static_cast<bool>(progress_); }

    // nullptr when the template has no object of that (exact) name.
    ReportObject* findObject(const QString& name);
    std::vector<ReportObject>& objects() { return template_.objects; }

    // The first page's requests (cleared by loading a template).
    void setCustomPaper(int width, int height) { request_.customPaper = QSize(width, height); }
    void setOrientation(Orientation orientation) { request_.orientation = orientation; }
    void setUseMargins(bool on) { request_.useMargins = on; }
    void setMargins(int top, int bottom, int left, int right) {
        request_.margins = QMargins(left, top, right, bottom);
    }
    void setLeftPosition(int units) { request_.leftPosition = units; }
    const PageRequest& pageRequest() const { return request_; }

    // A rebuildable report may be prepared again by its preview (before it
    // prints from there, so that the pages suit the chosen printer).
    void setRebuildable(bool on) { rebuildable_ = on; }
    bool rebuildable() const { return rebuildable_; }

    // The printer, by its position in platform::installedPrinters(). A
    // position that names no printer leaves the report without one: printing
    // then fails, and pages take the template's page.
    bool setPrinterIndex(int index);
    void setPrinterName(const QString& displayName) { printer_ = displayName; }
    const QString& printerName() const { return printer_; }

    // Lays the records of the data source's range out on pages, raising the
    // fill event; the cursor is back on the range's first record afterwards.
    // False when nothing was produced (no template or no records). Failures of
    // the fill handler pass through, after the objects are put back.
    bool prepare();
    const PreparedReport& prepared() const { return prepared_; }

    // The number of pages a preparation would give now (0: nothing would
    // be produced).
    int pagesToPrepare() const;

    // The modal preview of a fresh preparation (through previewWindow()).
    void showPreview();
    // Prints the prepared pages on the report's printer: all pages, one copy.
    void print();
    // Writes the prepared pages to a PDF file whose pages take the paper of
    // the report's printer (or the prepared page when it has none).
    void exportPdf(const QString& fileName);

    // Prepare and print (or export) in one pass: each page is laid out,
    // drawn and let go, so that a job of any size holds one page and its
    // pictures at a time. The fill event runs as in prepare(); a failure of
    // the handler stops the output and passes through, leaving no print and
    // no file, as do the output's own failures (ReportError). Refused, and no
    // output, when nothing would be produced. The pages of the last prepare()
    // are let go too.
    platform::Result<> prepareAndPrint();
    // The PDF takes the first of `fileNames` that nothing holds
    // (PrintOutput::exportPdf); the path it was written to.
    platform::Result<QString> prepareAndExportPdf(const QStringList& fileNames);

    // The paper the next preparation lays out for.
    PageFormat pageFormat() const;

private:
    class Layout;
    PreparedReport streamedPages(Layout& layout) const;
    // Why a preparation with no pages produced nothing.
    QString nothingToOutput() const;

    QString name_;
    QString title_;
    Template template_;
    bool loaded_ = false;
    DataSource* source_ = nullptr;
    FillHandler handler_;
    ProgressDisplay progress_;
    PageRequest request_;
    bool rebuildable_ = false;
    QString printer_;
    PreparedReport prepared_;
};

}  // namespace qlk::report
