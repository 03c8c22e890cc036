#pragma once

#include "report/Output.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace qlk::report {

class Report;

// The modal preview: one page at a time, zoom, page steps, find, print, close.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report& report, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    int pageCount() const;
    double zoom() const { return zoom_; }

    void showPage(int page);
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    // Goes to the next page (after the current one, wrapping round) with a text
    // that contains `needle`; false when there is none.
    bool findNext(const QString& needle);
    // Prints on the report's printer; a rebuildable report is prepared again
    // first. Failures are shown in an error box.
    void printReport();

private:
    void refresh();

    Report& report_;
    int page_ = 0;
    double zoom_ = 1.0;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// The real preview window: a PreviewDialog shown modally.
class PreviewDialogWindow final : public PreviewWindow {
public:
    void exec(Report& report) override;
};

}  // namespace qlk::report
