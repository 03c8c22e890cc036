#include "report/ReportObject.h"

#include "platform/FileRead.h"
#include "report/ReportError.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <vector>

namespace qlk::report {
namespace {

// The pictures read last, most recent first, within a budget of bytes: the
// logos that every label of a job loads stay, the symbols that each label
// loads once pass through.
class RecentPictures {
public:
    const QImage* find(const QString& path, qint64 size, const QDateTime& modified) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.path == path && e.size == size && e.modified == modified) {
                std::rotate(entries_.begin(), entries_.begin() + qsizetype(i),
                            entries_.begin() + qsizetype(i) + 1);
                return &entries_.front().image;
            }
        }
        return nullptr;
    }
    void add(const QString& path, qint64 size, const QDateTime& modified, const QImage& image) {
        if (!modified.isValid() || image.sizeInBytes() > kBudget / 4)
            return;
        entries_.insert(entries_.begin(), Entry{path, size, modified, image});
        qsizetype bytes = 0;
        size_t keep = 0;
        while (keep < entries_.size() && keep < kMaxEntries &&
               bytes + entries_[keep].image.sizeInBytes() <= kBudget) {
            bytes += entries_[keep].image.sizeInBytes();
            ++keep;
        }
        entries_.resize(keep);
    }

private:
    static constexpr qsizetype kBudget = 16 * 1024 * 1024;
    static constexpr size_t kMaxEntries = 32;
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
        QImage image;
    };
    std::vector<Entry> entries_;
};

RecentPictures& recentPictures() {
    static RecentPictures pictures;
    return pictures;
}

// The format of a picture that may be shown, told by its first bytes: a
// bitmap, PNG or JPEG; empty for anything else.
QByteArray pictureFormat(const QByteArray& head) {
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

// The picture `device` holds, read by the decoder of its own format alone:
// asking Qt to recognise it would load every image plugin of the system and
// hand the bytes to each. Null when it is no picture that may be shown. Its
// size is read from its header first: one beyond kMaiorImagem is refused
// before a pixel is decoded.
QImage readPicture(QIODevice& device, const QString& what) {
    const QByteArray format = pictureFormat(device.peek(8));
    if (format.isEmpty())
        return {};
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (qint64(size.width()) * size.height() > kMaiorImagem) {
        throw ReportError(
            QStringLiteral("Imagem grande demais: %1 tem %2 x %3 pixels, e o limite é %4 pixels")
                .arg(what)
                .arg(size.width())
                .arg(size.height())
                .arg(kMaiorImagem));
    }
    // A header that tells no size is held to the same bound.
    constexpr qint64 megabyte = 1024 * 1024;
    reader.setAllocationLimit(int((kMaiorImagem * 4 + megabyte - 1) / megabyte) + 1);
    return reader.read();
}

// A black-and-white picture in the one form that the PDF writer embeds as it
// is, one bit a pixel: black as the first of its two colours. Any other
// picture goes in as 8-bit colour, so a symbol whose file lists white first
// would cost 24 times its size and a pass to pack it again. The look is the
// same either way.
QImage inPrintableForm(QImage image) {
    if (image.depth() != 1 || image.colorCount() != 2)
        return image;
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    if (image.format() != QImage::Format_Mono)
        image = image.convertToFormat(QImage::Format_Mono);
    if (image.color(0) == white && image.color(1) == black) {
        image.invertPixels();
        image.setColorTable({black, white});
    }
    return image;
}

}  // namespace

QImage decodePicture(const QByteArray& bytes, const QString& what) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer, what);
}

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
        picture_ = inPrintableForm(image);
}

bool ReportObject::loadPicture(const QString& path) {
    if (kind_ != ObjectKind::Picture)
        return false;
    // A file that has not changed since it was last read is the same
    // picture: it is decoded once, and the PDF writer embeds it once.
    // The size and time are the open file's own: Qt's look by name misses a
    // file whose folder's name is not UTF-8.
    QFile source;
    if (!platform::openRegularFile(source, path))
        return false;
    struct stat info {};
    if (::fstat(source.handle(), &info) != 0)
        return false;
    const QString key = QFileInfo(path).absoluteFilePath();
    const qint64 size = info.st_size;
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                                              info.st_mtim.tv_nsec / 1000000);
    if (const QImage* known = recentPictures().find(key, size, modified)) {
        picture_ = *known;
        return true;
    }
    QImage image = inPrintableForm(readPicture(source, path));
    if (image.isNull())
        return false;
    recentPictures().add(key, size, modified, image);
    picture_ = std::move(image);
    return true;
}

}  // namespace qlk::report
