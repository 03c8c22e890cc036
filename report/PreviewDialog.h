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
    // Goes to the next text that contains `needle` (case-insensitive), after
    // the one found last, or from the current page's top, wrapping round; the
    // page with it is shown and the text is marked. False when there is none:
    // the old mark goes and the bar says that the text was not found.
    bool findNext(const QString& needle);
    // Where the marked text lies on its page (page units), or an empty
    // rectangle when the current page has none.
    QRect foundRect() const { return found_.page == page_ ? found_.rect : QRect(); }
    // The zoom at which the current page's whole width shows (at most 100 %).
    double fitWidthZoom() const;
    // Prints on the report's printer; a rebuildable report is prepared again
    // first. Failures are shown in an error box.
    void printReport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    bool findText(const QString& needle);
    void showFound();

    struct Found {
        int page = -1;
        int item = -1;
        QRect rect;
    };

    Report& report_;
    int page_ = 0;
    double zoom_ = 1.0;
    bool fitted_ = false;  // the first showing fits the page's width
    Found found_;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* findStatus_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// The real preview window: a PreviewDialog shown modally.
class PreviewDialogWindow final : public PreviewWindow {
public:
    void exec(Report& report) override;
};

}  // namespace qlk::report
