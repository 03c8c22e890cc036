#pragma once

#include "report/ReportObject.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace qlk::report {

// A one-dimensional symbol as bars, in modules across (one unit is the
// narrowest bar) and zint's units down: `size` is the whole symbol, each bar
// a rectangle inside it. The CEP bar code has bars of two heights, hence
// rectangles rather than widths.
struct BarcodeBars {
    std::vector<QRectF> bars;
    QSizeF size;
    bool ok() const { return !bars.empty() && size.width() > 0 && size.height() > 0; }
};

// Encodes `data` (Code 128: any text, Latin-1 range; CEP: 8 digits, with or
// without the hyphen after the fifth) with zint.
// Data the symbology cannot carry gives no bars.
BarcodeBars encodeBarcode(BarcodeType type, const QString& data);

}  // namespace qlk::report
