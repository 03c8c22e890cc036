#pragma once

// How a drawn text lays out at its font on a device of some resolution (what
// the template and print tests measure against the text's frame), and which
// fill handler lays out a report object's texts.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRectF>

#include "engine/PrintKinds.h"
#include "report/PreparedReport.h"
#include "report/Units.h"

namespace qlk::engine::testing {

// A paint device of `dpi` dots per inch to measure on.
inline QImage dispositivo(double dpi) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    return device;
}

// Where the lines of a text item stand once laid out (wrapped at its font
// when it wraps) on `device`, in page units from the frame's corner; the
// frame is (0, 0, width, height).
inline QRectF textoDisposto(const report::DrawItem& item, QImage& device) {
    const report::Appearance& look = *item.look;
    QFont font(look.fontFamily);
    font.setPointSizeF(look.fontSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    const int alinhamento = (look.align == report::HAlign::Center  ? Qt::AlignHCenter
                             : look.align == report::HAlign::Right ? Qt::AlignRight
                                                                   : Qt::AlignLeft) |
                            (look.valign == report::VAlign::Center   ? Qt::AlignVCenter
                             : look.valign == report::VAlign::Bottom ? Qt::AlignBottom
                                                                     : Qt::AlignTop);
    const int flags = alinhamento | (look.wordWrap ? Qt::TextWordWrap : 0);
    const double px = device.logicalDpiX() / report::kUnitsPerInch;
    const QRectF box(0, 0, item.rect.width() * px, item.rect.height() * px);
    const QRectF need = QFontMetricsF(font, &device).boundingRect(box, flags, item.text);
    return QRectF(need.x() / px, need.y() / px, need.width() / px, need.height() / px);
}

// The fill handler's name of a report object (empty: none).
inline QString manipuladorDe(const QString& objeto) {
    for (const ReportObjectEntry& o : objetosRelatorio()) {
        if (objeto == QLatin1String(o.nome))
            return QLatin1String(o.manipulador);
    }
    return {};
}

}  // namespace qlk::engine::testing
