#include "report/ReportObject.h"

#include <QImageReader>

namespace qlk::report {

void ReportObject::setText(const QStringList& lines) {
    if (kind_ != ObjectKind::Text && kind_ != ObjectKind::Barcode)
        return;
    text_ = lines;
    literal_ = true;
}

void ReportObject::addLine(const QString& line) {
    if (kind_ != ObjectKind::Text && kind_ != ObjectKind::Barcode)
        return;
    text_.append(line);
    literal_ = true;
}

void ReportObject::setFontSize(double points) {
    if (isText() && points > 0)
        look_.fontSize = points;
}

void ReportObject::setWordWrap(bool on) {
    if (isText())
        look_.wordWrap = on;
}

void ReportObject::setFillColour(const QColor& colour) {
    if (kind_ == ObjectKind::Text || kind_ == ObjectKind::Box)
        look_.fill = colour;
}

void ReportObject::setPicture(const QImage& image) {
    if (kind_ == ObjectKind::Picture)
        picture_ = image;
}

bool ReportObject::loadPicture(const QString& path) {
    if (kind_ != ObjectKind::Picture)
        return false;
    QImageReader reader(path);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "png" && format != "jpeg" && format != "jpg")
        return false;
    QImage image = reader.read();
    if (image.isNull())
        return false;
    picture_ = std::move(image);
    return true;
}

}  // namespace qlk::report
