#include "report/PageRenderer.h"

#include "report/Barcode.h"
#include "report/Units.h"

#include <QFontMetricsF>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qlk::report {
namespace {

class Mapper {
public:
    explicit Mapper(const QPaintDevice& device)
        : x_(device.logicalDpiX() / kUnitsPerInch), y_(device.logicalDpiY() / kUnitsPerInch) {}
    QRectF rect(const QRect& r) const {
        return QRectF(r.x() * x_, r.y() * y_, r.width() * x_, r.height() * y_);
    }
    double pen(int units) const { return std::max(1.0, units * x_); }

private:
    double x_;
    double y_;
};

QFont fontOf(const Appearance& look) {
    QFont font(look.fontFamily);
    font.setPointSizeF(look.fontSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    return font;
}

int alignmentOf(const Appearance& look) {
    int flags = 0;
    switch (look.align) {
        case HAlign::Left:
            flags |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            flags |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            flags |= Qt::AlignRight;
            break;
    }
    switch (look.valign) {
        case VAlign::Top:
            flags |= Qt::AlignTop;
            break;
        case VAlign::Center:
            flags |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= Qt::AlignBottom;
            break;
    }
    if (look.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void drawFrame(QPainter& p, const QRectF& box, const Appearance& look, const Mapper& map) {
    if (look.fill.isValid())
        p.fillRect(box, look.fill);
    if (look.frame) {
        const double w = map.pen(look.lineWidth);
        p.setPen(QPen(look.colour, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
}

void drawText(QPainter& p, const DrawItem& item, const QRectF& box, const Mapper& map) {
    const Appearance& look = *item.look;
    drawFrame(p, box, look, map);
    if (item.text.isEmpty())
        return;
    // Like a memo on paper, what does not fit in the box is cut off: QPainter
    // clips a text to its rectangle by itself, and only when it overflows
    // (clipping every text doubles the cost of a PDF page).
    p.setFont(fontOf(look));
    p.setPen(look.colour);
    p.drawText(box, alignmentOf(look), item.text);
}

// Pictures drawn without smoothing keep whole device pixels per image pixel,
// so that the modules of a symbol land on whole printer dots and still scan.
QRectF pictureTarget(const QImage& image, const QRectF& box, const Appearance& look) {
    double sx = box.width() / image.width();
    double sy = box.height() / image.height();
    if (look.keepAspect)
        sx = sy = std::min(sx, sy);
    if (!look.smooth) {
        if (sx >= 1.0)
            sx = std::floor(sx);
        if (sy >= 1.0)
            sy = std::floor(sy);
    }
    const QSizeF size(image.width() * sx, image.height() * sy);
    const QPointF origin(box.x() + (box.width() - size.width()) / 2,
                         box.y() + (box.height() - size.height()) / 2);
    return QRectF(look.smooth ? origin : QPointF(std::round(origin.x()), std::round(origin.y())),
                  size);
}

void drawPicture(QPainter& p, const DrawItem& item, const QRectF& box, const Mapper& map) {
    const Appearance& look = *item.look;
    if (!item.picture.isNull() && box.width() > 0 && box.height() > 0) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, look.smooth);
        // Pictures reach PDF files and printers as they are: a JPEG copy of a
        // symbol blurs the edges of its modules and costs scan grades.
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        p.drawImage(pictureTarget(item.picture, box, look), item.picture);
        p.restore();
    }
    Appearance frameOnly = look;
    frameOnly.fill = QColor();  // pictures have no fill
    drawFrame(p, box, frameOnly, map);
}

// Where the bars of a symbol land across its box, in device pixels (on a
// printer, one pixel is one dot). Where the box has room for two pixels a
// module, bars and spaces take whole pixels, two or more: a space of one dot
// fills in on a thermal label, and the readers refuse the symbol.
class BarPlacement {
public:
    BarPlacement(BarcodeType type, double modules, const QRectF& box) : type_(type) {
        scale_ = box.width() / modules;
        if (type_ == BarcodeType::Code128) {
            // Code 128 reads from the ratios of its bar and space widths:
            // whole pixels per module keep them exact, the symbol as wide
            // as that allows, centred in the box.
            if (scale_ >= 1.0) {
                scale_ = std::floor(scale_);
            }
            left_ = std::round(box.x() + (box.width() - scale_ * modules) / 2);
        } else {
            // The CEP bar code reads from its bars' heights alone, and the
            // sorting readers expect it at the length of its box: its bars
            // spread over the whole box at one width each, and only the
            // spaces between them take a pixel more or less.
            left_ = box.x();
        }
    }

    // The left and right edges of the bar from `x` to `x + width` modules.
    std::pair<double, double> edges(double x, double width) const {
        if (type_ == BarcodeType::Code128) {
            return {left_ + x * scale_, left_ + (x + width) * scale_};
        }
        const double from = std::round(left_ + x * scale_);
        return {from, from + std::max(1.0, std::round(width * scale_))};
    }

private:
    BarcodeType type_;
    double scale_ = 1.0;
    double left_ = 0.0;
};

// The bars as a black-and-white picture of whole device pixels, drawn one
// picture pixel a device pixel. A printer rasterises our page itself, and
// the CUPS label drivers' rasteriser (Ghostscript) fills every dot that a
// shape touches; the page reaches it a fraction of a dot off the dot grid
// (CUPS centres Qt's page, whose size is whole points, on the paper), so
// every bar drawn as a shape would gain a dot, taken from its spaces. A
// picture's pixels land on whole dots wherever the page lies, as those of
// the symbol pictures do.
void drawBarsAsDots(QPainter& p, const std::vector<QRect>& bars, const QColor& colour) {
    QRect area;
    for (const QRect& bar : bars) {
        area = area.united(bar);
    }
    if (area.isEmpty()) {
        return;
    }
    QImage dots(area.size(), QImage::Format_Mono);
    // The bars' colour first, as the PDF writer takes a 1-bit picture best.
    dots.setColorTable({colour.rgb(), qRgb(255, 255, 255)});
    dots.fill(1);
    for (const QRect& bar : bars) {
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            for (int x = bar.left(); x <= bar.right(); ++x) {
                dots.setPixel(x - area.x(), y - area.y(), 0);
            }
        }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    p.drawImage(area.topLeft(), dots);
}

void drawBarcode(QPainter& p, const DrawItem& item, const QRectF& box) {
    const Appearance& look = *item.look;
    const BarcodeBars bars = encodeBarcode(look.barcode, item.text);
    if (!bars.ok())
        return;
    QRectF barBox = box;
    QFont font = fontOf(look);
    if (look.showText) {
        const double textHeight = QFontMetricsF(font, p.device()).height();
        barBox.setHeight(std::max(0.0, box.height() - textHeight));
    }
    const BarPlacement across(look.barcode, bars.size.width(), barBox);
    const double moduleY = barBox.height() / bars.size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (p.device()->devType() == QInternal::Printer) {
        std::vector<QRect> dots;
        for (const QRectF& bar : bars.bars) {
            const auto [from, to] = across.edges(bar.x(), bar.width());
            const int top = int(std::lround(barBox.y() + bar.y() * moduleY));
            const int bottom = int(std::lround(barBox.y() + bar.bottom() * moduleY));
            dots.emplace_back(QPoint(int(std::lround(from)), top),
                              QPoint(int(std::lround(to)) - 1, bottom - 1));
        }
        drawBarsAsDots(p, dots, look.colour);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(look.colour);
        for (const QRectF& bar : bars.bars) {
            const auto [from, to] = across.edges(bar.x(), bar.width());
            p.drawRect(
                QRectF(from, barBox.y() + bar.y() * moduleY, to - from, bar.height() * moduleY));
        }
    }
    if (look.showText) {
        p.setFont(font);
        p.setPen(look.colour);
        p.drawText(QRectF(box.x(), barBox.bottom(), box.width(), box.height() - barBox.height()),
                   Qt::AlignHCenter | Qt::AlignTop, item.text);
    }
    p.restore();
}

void drawLine(QPainter& p, const DrawItem& item, const QRectF& box, const Mapper& map) {
    const Appearance& look = *item.look;
    p.save();
    p.setPen(QPen(look.colour, map.pen(look.lineWidth), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.restore();
}

void drawBox(QPainter& p, const DrawItem& item, const QRectF& box, const Mapper& map) {
    Appearance look = *item.look;
    look.frame = look.lineWidth > 0;
    p.save();
    drawFrame(p, box, look, map);
    p.restore();
}

}  // namespace

void PageRenderer::render(QPainter& painter, const PreparedPage& page) const {
    const Mapper map(*painter.device());
    for (const DrawItem& item : page.items) {
        const QRectF box = map.rect(item.rect);
        switch (item.kind) {
            case ObjectKind::Text:
                drawText(painter, item, box, map);
                break;
            case ObjectKind::Picture:
                drawPicture(painter, item, box, map);
                break;
            case ObjectKind::Barcode:
                drawBarcode(painter, item, box);
                break;
            case ObjectKind::Line:
                drawLine(painter, item, box, map);
                break;
            case ObjectKind::Box:
                drawBox(painter, item, box, map);
                break;
        }
    }
}

void PageRenderer::render(QPainter& painter, const PreparedPage& page,
                          const PageFormat& format) const {
    const QTransform placement = format.placement(painter.device()->logicalDpiX());
    if (placement.isIdentity()) {
        render(painter, page);
        return;
    }
    painter.save();
    painter.setTransform(placement, true);
    render(painter, page);
    painter.restore();
}

QImage PageRenderer::renderImage(const PreparedReport& report, int page, double dotsPerInch) {
    const QSizeF mm = report.format.sizeMm();
    const QSize pixels(static_cast<int>(std::lround(mm.width() / 25.4 * dotsPerInch)),
                       static_cast<int>(std::lround(mm.height() / 25.4 * dotsPerInch)));
    QImage image(pixels, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (page >= 0 && page < report.pageCount()) {
        QPainter painter(&image);
        PageRenderer().render(painter, report.page(page), report.format);
    }
    return image;
}

}  // namespace qlk::report
