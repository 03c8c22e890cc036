#pragma once

#include "report/PreparedReport.h"

#include <QImage>
#include <QPainter>

namespace qlk::report {

// Draws prepared pages with QPainter, so one piece of code serves the preview
// (QImage), PDF files (QPdfWriter) and printers (QPrinter). The painter's
// origin must be the paper's top left corner (full-page printing).
class PageRenderer {
public:
    void render(QPainter& painter, const PreparedPage& page) const;
    // The same, placed on a page of that format (PageFormat::placement).
    void render(QPainter& painter, const PreparedPage& page, const PageFormat& format) const;

    // The page as an image at `dotsPerInch` on white (tests, preview).
    static QImage renderImage(const PreparedReport& report, int page, double dotsPerInch);
};

}  // namespace qlk::report
