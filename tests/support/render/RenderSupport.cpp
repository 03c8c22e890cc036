// Builds small templates and data sets for report tests, then checks what rendering produced:
// coloured boxes and bar widths measured in images, symbols read back with ZXing, Data Matrix
// images made with zint, and PDF text and page size from poppler's command-line tools. zplPictures
// unpacks the 1-bit pictures a ZPL job downloads into images. uniqueJobTitle and waitForJob are
// used as a pair: the title given to a print is the key the wait looks for in the queue's spool
// folder.
#define ZX_USE_UTF8 1
#include "tests/support/render/RenderSupport.h"

#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <memory>

namespace qlk::test {

QByteArray templateXml(const QString& objects, const QString& page, const QString& band) {
    // All three values are substituted in one pass, so a "%1" inside the objects text stays as
    // written; an empty page gives a 100 by 150 page.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n"
               "<page %1/>\n<band %2>\n%3\n</band>\n</report>\n")
        .arg(page.isEmpty() ? QStringLiteral(R"(width="100" height="150")") : page, band, objects)
        .toUtf8();
}

report::Report reportFrom(const QString& objects, const QString& page, const QString& band) {
    report::Report r(QStringLiteral("Teste"));
    r.load(report::parseTemplate(templateXml(objects, page, band), QStringLiteral("teste.lrf")));
    return r;
}

void writeDataSet(const QString& path, const QList<QStringList>& rows) {
    QByteArray data;
    for (const QStringList& row : rows) {
        // Every value, the last one too, is followed by ';': {"a","b"} becomes a;b; and then CR
        // LF.
        for (const QString& value : row)
            data += value.toUtf8() + ';';
        data += "\r\n";
    }
    QFile file(path);
    // A file that cannot be opened is left unwritten, and the caller gets no sign of it.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(data);
}

std::optional<QRect> boxOf(const QImage& image, const QColor& colour) {
    const QRgb wanted = colour.rgb();
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Each scan line is read as QRgb words, so the image must be in a 32-bit format such as
        // RGB32 or ARGB32.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only red, green and blue are compared; alpha is masked off, so a half-transparent
            // pixel of the colour still counts.
            if ((line[x] & 0xffffff) == (wanted & 0xffffff)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // A QRect built from two corners includes both, so a single matching pixel gives a 1 by 1 box.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds and returns whatever the tool wrote to standard output by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QSizeF pdfPageSizePoints(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = re.match(out);
    // With no "Page size:" line the result is QSizeF(), an invalid size.
    if (!m.hasMatch())
        return {};
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

namespace {

std::string decode(const QImage& image, ZXing::BarcodeFormats formats) {
    // ZXing gets one luminance byte per pixel, and bytesPerLine goes in as the stride because Qt
    // pads each row to a multiple of four bytes.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setFormats(formats);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    // Returns the raw decoded bytes rather than text, so a binary payload comes back unchanged; an
    // invalid result gives an empty string.
    return std::string(result.bytes().begin(), result.bytes().end());
}

}  // namespace

std::string decodeSymbol(const QImage& image) {
    return decode(image, ZXing::BarcodeFormat::Any);
}

std::string decodeDataMatrix(const QImage& image) {
    return decode(image, ZXing::BarcodeFormat::DataMatrix);
}

QImage dataMatrixImage(const QByteArray& text) {
    // The unique_ptr frees the zint symbol on every return path.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->input_mode = DATA_MODE;
    ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.constData()),
                    static_cast<int>(text.size()));
    const int margin = 4;
    // One pixel per module plus a 4-pixel margin on each side: a 10 by 10 symbol gives an 18 by 18
    // image.
    QImage image(symbol->width + 2 * margin, symbol->rows + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int r = 0; r < symbol->rows; ++r) {
        for (int c = 0; c < symbol->width; ++c) {
            // zint packs each row eight modules to a byte, with module c in bit c&7 of byte c>>3,
            // counting from the least significant bit.
            if ((symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1)
                image.setPixel(c + margin, r + margin, qRgb(0, 0, 0));
        }
    }
    return image;
}

QString readCepnet(const QImage& image, const QRect& area) {
    // Each bar: a run of dark columns; its height tells tall from short.
    QList<int> heights;
    bool inBar = false;
    int tallest = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        // Counts the pixels in this column, within the area's rows, whose grey is below 128.
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
        }
        // A bar's height is the largest dark count among its columns, and a light column ends the
        // bar.
        if (dark > 0 && !inBar) {
            heights.append(dark);
            inBar = true;
        } else if (dark > 0) {
            heights.last() = std::max(heights.last(), dark);
        } else {
            inBar = false;
        }
        tallest = std::max(tallest, dark);
    }
    // Frame bars at both ends, then five bars per digit.
    if (heights.size() < 7 || (heights.size() - 2) % 5 != 0)
        return {};
    QString digits;
    static const int weights[5] = {7, 4, 2, 1, 0};
    // Skips the first frame bar and stops before the last: with 47 bars, d runs 1, 6, …, 41, which
    // gives nine digits.
    for (int d = 1; d + 5 <= heights.size() - 1; d += 5) {
        int value = 0;
        for (int b = 0; b < 5; ++b) {
            // A bar is tall when it is higher than three quarters of the tallest column: with a
            // tallest of 40, only heights above 30 count.
            if (heights[d + b] > tallest * 3 / 4)
                value += weights[b];
        }
        // Tall bars under weights 7 and 4 sum to 11, which is read as the digit 0; any other sum
        // is written as it is.
        digits += QString::number(value == 11 ? 0 : value);
    }
    return digits;
}

namespace {

// The widths of the dark runs (bars) and of the light runs between them
// (spaces) across `area`; a column is dark when any of its pixels in the
// area is.
struct BarRuns {
    // Widths are in pixels, left to right; only the spaces between the first and last bar are
    // kept, so the margins are not counted.
    QList<int> bars;
    QList<int> spaces;
    int first = -1;  // the first dark column and the last
    int last = -1;
};

BarRuns barRunsAcross(const QImage& image, const QRect& area) {
    QList<bool> dark;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool column = false;
        // Stops at the first dark pixel. Pixels outside the image count as light, because the area
        // is widened past the frame and may reach beyond the image.
        for (int y = area.top(); y <= area.bottom() && !column; ++y) {
            column = image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128;
        }
        dark.append(column);
    }
    BarRuns runs;
    const qsizetype first = dark.indexOf(true);
    // With no dark column at all, first and last stay -1 and both lists stay empty.
    if (first < 0) {
        return runs;
    }
    const qsizetype last = dark.lastIndexOf(true);
    runs.first = area.left() + int(first);
    runs.last = area.left() + int(last);
    // Walks runs of equal columns: for light, dark, dark, light, dark, light, first is 1 and last
    // is 4, giving bars 2 and 1 and one space of 1.
    for (qsizetype x = first; x <= last;) {
        qsizetype end = x;
        while (end <= last && dark[end] == dark[x]) {
            ++end;
        }
        (dark[x] ? runs.bars : runs.spaces).append(int(end - x));
        x = end;
    }
    return runs;
}

int narrowest(const QList<int>& widths) {
    // An empty list gives 0, so a code with a single bar and no space is reported as having a
    // space narrower than two pixels.
    return widths.isEmpty() ? 0 : *std::min_element(widths.begin(), widths.end());
}

int widest(const QList<int>& widths) {
    return widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

QString widthsOf(const QList<int>& widths) {
    QStringList texts;
    for (const int width : widths) {
        texts.append(QString::number(width));
    }
    return texts.join(QLatin1Char(','));
}

}  // namespace

QStringList barCodeFaults(const QImage& image, const QRect& frame, report::BarcodeType type) {
    QStringList faults;
    const auto fault = [&faults](const QString& what, const QList<int>& widths) {
        faults.append(what + QStringLiteral(" (") + widthsOf(widths) + QLatin1Char(')'));
    };
    const bool cep = type == report::BarcodeType::Cepnet;
    // A CEP code is scanned over the frame's whole height, so short bars count too; other codes
    // are scanned along the frame's middle row. Both scans reach 6 pixels past each side, so bars
    // that spill out of the frame are still found.
    const BarRuns runs = barRunsAcross(
        image, cep ? frame.adjusted(-6, 0, 6, 0)
                   : QRect(frame.left() - 6, frame.center().y(), frame.width() + 12, 1));
    if (runs.bars.isEmpty()) {
        // With no bars nothing else can be measured, so this is the only fault reported.
        return {QStringLiteral("no bars")};
    }
    if (narrowest(runs.bars) < 2) {
        fault(QStringLiteral("a bar narrower than two pixels"), runs.bars);
    }
    if (narrowest(runs.spaces) < 2) {
        fault(QStringLiteral("a space narrower than two pixels"), runs.spaces);
    }
    if (cep) {
        if (runs.bars.size() != 47) {
            fault(QStringLiteral("not 47 bars"), runs.bars);
        }
        if (widest(runs.bars) != narrowest(runs.bars)) {
            fault(QStringLiteral("bars of several widths"), runs.bars);
        }
        // Spaces may differ by one pixel: widths 3 and 4 pass, while 3 and 5 fail.
        if (widest(runs.spaces) - narrowest(runs.spaces) > 1) {
            fault(QStringLiteral("spaces of several widths"), runs.spaces);
        }
        // The span from the first to the last dark column must be between two pixels shorter and
        // one pixel longer than the frame: a 400-pixel frame accepts 398 to 401.
        const int length = runs.last - runs.first + 1;
        if (length < frame.width() - 2 || length > frame.width() + 1) {
            faults.append(
                QStringLiteral("%1 pixels long in a frame of %2").arg(length).arg(frame.width()));
        }
    } else {
        // The module is the narrowest bar or space, at least 1: with a module of 2, widths 2, 4
        // and 6 pass and a 3 fails.
        const int module = std::max(1, std::min(narrowest(runs.bars), narrowest(runs.spaces)));
        for (const int width : runs.bars + runs.spaces) {
            if (width % module != 0) {
                fault(QStringLiteral("bars and spaces of no whole modules of %1").arg(module),
                      runs.bars + runs.spaces);
                // One message is enough, and it lists all the bars and then all the spaces.
                break;
            }
        }
        // Here only spilling out of the frame is checked; a code shorter than the frame passes.
        if (runs.first < frame.left() || runs.last > frame.right()) {
            faults.append(QStringLiteral("out of the frame"));
        }
    }
    return faults;
}

QList<QImage> zplPictures(const QByteArray& job) {
    QList<QImage> pictures;
    qsizetype at = 0;
    // Each ~DG starts a picture, and the search resumes where the last picture's data stopped.
    while ((at = job.indexOf("~DG", at)) >= 0) {
        // ~DGname,total bytes,bytes per row,data
        const qsizetype c1 = job.indexOf(',', at);
        const qsizetype c2 = job.indexOf(',', c1 + 1);
        const qsizetype c3 = job.indexOf(',', c2 + 1);
        const int total = job.mid(c1 + 1, c2 - c1 - 1).toInt();
        const int perRow = job.mid(c2 + 1, c3 - c2 - 1).toInt();
        // A missing or zero bytes-per-row ends the scan of the whole job, and the pictures already
        // read are kept.
        if (perRow <= 0)
            break;
        // rows is total / perRow: 800 bytes at 10 per row make 80 rows, each 80 pixels wide.
        const int rows = total / perRow;
        const qsizetype hexPerRow = perRow * 2;
        QList<QByteArray> lines;
        QByteArray line;
        int count = 0;
        const auto push = [&] {
            lines.append(line);
            line.clear();
        };
        qsizetype i = c3 + 1;
        for (; i < job.size() && lines.size() < rows; ++i) {
            const char ch = job[i];
            // G to Y count 1 to 19 and g to z count 20 to 400 repeats of the next hex digit, and
            // counts add up: "gIF" gives 23 F's.
            if (ch >= 'G' && ch <= 'Y') {
                count += ch - 'G' + 1;
            } else if (ch >= 'g' && ch <= 'z') {
                count += (ch - 'g' + 1) * 20;
            } else if (std::isxdigit(static_cast<unsigned char>(ch))) {
                // A digit with no count before it appears once; once a row is full it is cut to
                // its width and closed.
                line.append(QByteArray(std::max(count, 1), ch));
                count = 0;
                if (line.size() >= hexPerRow) {
                    line.truncate(hexPerRow);
                    push();
                }
            } else if (ch == ',' || ch == '!') {
                // ',' fills the rest of the row with 0 and '!' fills it with F, then the row is
                // closed.
                line.append(QByteArray(hexPerRow - line.size(), ch == ',' ? '0' : 'F'));
                push();
            } else if (ch == ':') {
                // ':' repeats the previous row, or gives a blank row when there is none yet.
                line = lines.isEmpty() ? QByteArray(hexPerRow, '0') : lines.last();
                push();
            } else if (ch == '^' || ch == '~') {
                // A ZPL command begins here, so this picture's data ends.
                break;
            }
        }
        // Rows that were never filled stay white.
        QImage image(perRow * 8, rows, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < lines.size(); ++y) {
            const QByteArray bytes = QByteArray::fromHex(lines[y]);
            for (int x = 0; x < image.width() && x / 8 < bytes.size(); ++x) {
                // The most significant bit is the leftmost pixel, and a set bit marks a burnt dot,
                // drawn black.
                if ((static_cast<unsigned char>(bytes[x / 8]) >> (7 - x % 8)) & 1)
                    image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
        pictures.append(image);
        // Continues after this picture's data, so its bytes are not searched again for ~DG.
        at = i;
    }
    return pictures;
}

QString spoolFolder(const QString& queue) {
    const QString root = qEnvironmentVariableIsEmpty("QLK_PRINT_DIR")
                             ? QStringLiteral("/var/spool/qlk-print")
                             : qEnvironmentVariable("QLK_PRINT_DIR");
    return root + QLatin1Char('/') + queue;
}

QString uniqueJobTitle(const QString& purpose) {
    // The process, the moment and a random part: parallel tests are separate
    // processes, and other runs may print to the same queues.
    QString safe = purpose;
    // Every character outside A-Z, a-z and 0-9 becomes '_', which also keeps the '*' and '?'
    // wildcards out of the spool search pattern.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QStringLiteral("qlk-test-%1-%2-%3-%4")
        .arg(safe)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QByteArray waitForJob(const QString& queue, const QString& title) {
    const QDir folder(spoolFolder(queue));
    // The id part is a wildcard, since only the title is known before the job arrives.
    const QStringList pattern{QStringLiteral("job-*-") + title + QStringLiteral(".out")};
    // A wait, not a measurement: CUPS hands the job over a moment after the
    // painter ends. The backend renames a job into place once it is whole.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList names = folder.entryList(pattern, QDir::Files);
        if (!names.isEmpty()) {
            QFile file(folder.filePath(names.first()));
            // A job that cannot be opened yet is tried again on the next poll.
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        // Polls ten times a second until the minute is up.
        QThread::msleep(100);
    }
    // An empty result means no job arrived within the minute.
    return {};
}

}  // namespace qlk::test
