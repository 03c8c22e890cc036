#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace qlk::report {

enum class ObjectKind { Text, Picture, Barcode, Line, Box };
enum class BarcodeType { Code128, Cepnet };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// How an object looks, apart from where it stands and what it says. Drawn
// pages share one Appearance between every record that looks alike.
struct Appearance {
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10.0;  // points
    bool bold = false;
    bool italic = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = false;
    bool frame = false;
    int lineWidth = 2;          // frames, lines and boxes, in page units
    QColor colour = Qt::black;  // text, bars, lines, frames
    QColor fill;                // invalid: transparent
    bool smooth = true;         // pictures: false keeps whole pixels per module
    bool keepAspect = true;     // pictures
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = false;   // bar codes: the data under the bars
    bool omitEmpty = false;  // texts: lines whose fields are all blank are left out

    bool operator==(const Appearance&) const = default;
};

// The most pixels a picture may have: some times a label page at the
// printers' resolution, where a picture larger still would cost hundreds of
// megabytes for nothing that prints.
constexpr qint64 kMaiorImagem = 16 * 1000 * 1000;

// A BMP, PNG or JPEG picture from its bytes, told by its first bytes and read
// by that format's decoder alone; a null image for anything else or for bytes
// that do not decode. A picture of more than kMaiorImagem pixels throws
// ReportError naming `what`, before it is decoded.
QImage decodePicture(const QByteArray& bytes, const QString& what = {});

// One named object of a loaded template: the "View" a fill handler receives.
// Setters that do not apply to the object's kind are ignored, so a handler rule
// written for a text leaves a picture of the same name alone.
class ReportObject {
public:
    ReportObject(ObjectKind kind, QString name) : kind_(kind), name_(std::move(name)) {}

    ObjectKind kind() const { return kind_; }
    const QString& name() const { return name_; }

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int value) { left_ = value; }
    void setTop(int value) { top_ = value; }
    void setWidth(int value) { width_ = value; }
    void setHeight(int value) { height_ = value; }

    bool visible() const { return visible_; }
    void setVisible(bool value) { visible_ = value; }

    // Texts and bar codes. Template text may hold [column] fields; text set
    // here is printed as it is, whatever brackets a data value carries.
    const QStringList& text() const { return text_; }
    bool textIsLiteral() const { return literal_; }
    void setText(const QStringList& lines);
    void setText(const QString& text) { setText(QStringList{text}); }
    void clearText() { setText(QStringList{}); }
    void addLine(const QString& line);
    void setTemplateText(const QStringList& lines) {
        text_ = lines;
        literal_ = false;
    }

    const Appearance& appearance() const { return look_; }
    Appearance& appearance() { return look_; }
    double fontSize() const { return look_.fontSize; }
    void setFontSize(double points);
    bool wordWrap() const { return look_.wordWrap; }
    void setWordWrap(bool on);
    QColor fillColour() const { return look_.fill; }
    void setFillColour(const QColor& colour);  // invalid colour: transparent

    // Pictures.
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& image);
    void clearPicture() { setPicture(QImage{}); }
    // Loads a BMP, PNG or JPEG file (told by its first bytes, whatever its
    // name). When the file is missing or unreadable the picture keeps what it
    // showed and the answer is false. A picture of more than kMaiorImagem
    // pixels throws ReportError naming the file.
    bool loadPicture(const QString& path);

private:
    bool isText() const { return kind_ == ObjectKind::Text; }

    ObjectKind kind_;
    QString name_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    QStringList text_;
    bool literal_ = false;
    Appearance look_;
    QImage picture_;
};

}  // namespace qlk::report
