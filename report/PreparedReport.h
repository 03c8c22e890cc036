#pragma once

#include "report/ReportObject.h"
#include "report/Template.h"

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace qlk::report {

// One object as it is drawn on one page: where, what and how. Appearances and
// pictures are shared between every item that looks alike, so that ten
// thousand labels cost little more than their texts.
struct DrawItem {
    ObjectKind kind = ObjectKind::Text;
    QString name;  // the template object's
    QRect rect;    // page units, from the top left corner of the paper
    QString text;  // texts: lines joined by '\n'; bar codes: the data
    std::shared_ptr<const Appearance> look;
    QImage picture;
};

struct PreparedPage {
    std::vector<DrawItem> items;
};

// The paper the pages were laid out for: its size as the paper comes (as a
// printer or a template states it) and the orientation it is used in.
struct PageFormat {
    QSizeF paperMm{100.0, 150.0};
    Orientation orientation = Orientation::Portrait;
    // The page as drawn: a landscape page swaps the paper's sides.
    QSizeF sizeMm() const {
        return orientation == Orientation::Landscape ? paperMm.transposed() : paperMm;
    }
};

struct PreparedReport {
    QString title;
    PageFormat format;
    std::vector<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // The first page at or after `from` with a text containing `needle`
    // (case-insensitive), or -1.
    int findText(const QString& needle, int from = 0) const;
};

}  // namespace qlk::report
