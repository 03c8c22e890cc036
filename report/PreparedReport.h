#pragma once

#include "report/ReportObject.h"
#include "report/Template.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <unordered_map>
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

    // The template's page as designed (in its own orientation), and what its
    // layout draws, from the paper's top left corner before the margins of
    // the print move it. Empty: nothing to fit.
    QSizeF designMm;
    QRectF contentMm;

    // Where the drawing goes on the page, in device pixels at `dotsPerInch`.
    // The page is the printer's paper in the orientation the print kind asks
    // for, and the design need not suit it: a portrait label on a landscape
    // page, a landscape sheet on a portrait one. What the layout draws must
    // all reach the paper, so: as drawn when it fits; else a quarter turn
    // clockwise when that fits (on a landscape page over portrait paper the
    // printer turns the page a quarter back, and the label comes out
    // upright, whole and at full size); else reduced to fit, in whichever
    // of the two ways loses less.
    QTransform placement(double dotsPerInch) const;
};

// The pages of a preparation. Pages are kept packed (positions, texts as
// UTF-8, and indexes into shared tables of appearances and pictures) and
// unpacked one at a time for drawing, so ten thousand labels stay small; or
// they come from a source one at a time and are not kept at all.
class PreparedReport {
public:
    QString title;
    PageFormat format;

    int pageCount() const { return source_ ? sourcePages_ : static_cast<int>(pages_.size()); }
    bool isEmpty() const { return pageCount() == 0; }
    void addPage(const PreparedPage& page);
    PreparedPage page(int index) const;

    // Pages that are not kept but laid out when asked for, fastest in order
    // (what an output does): `pageCount` pages from `source`.
    using PageSource = std::function<PreparedPage(int index)>;
    void setSource(int pageCount, PageSource source) {
        sourcePages_ = pageCount;
        source_ = std::move(source);
    }
    // The first page at or after `from` with a text containing `needle`
    // (case-insensitive), or -1.
    int findText(const QString& needle, int from = 0) const;

private:
    int lookIndex(const std::shared_ptr<const Appearance>& look);
    int pictureIndex(const QImage& picture);
    int nameIndex(const QString& name);

    std::vector<QByteArray> pages_;
    std::vector<std::shared_ptr<const Appearance>> looks_;
    std::unordered_map<const Appearance*, int> lookIndexes_;
    std::vector<QImage> pictures_;
    std::unordered_map<qint64, int> pictureIndexes_;  // by QImage::cacheKey()
    QStringList names_;
    int sourcePages_ = 0;
    PageSource source_;
};

}  // namespace qlk::report
