#pragma once

#include "report/DataSource.h"
#include "report/PreparedReport.h"
#include "report/Report.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace qlk::test {

// Renders at 254 dpi, where one page unit (a tenth of a millimetre) is one
// pixel: positions read straight off the image.
inline constexpr double kUnitDpi = 254.0;

// A small template: page and band around the given object elements.
QByteArray templateXml(const QString& objects, const QString& page = {},
                       const QString& band = QStringLiteral(R"(width="1000" height="1500")"));
report::Report reportFrom(const QString& objects, const QString& page = {},
                          const QString& band = QStringLiteral(R"(width="1000" height="1500")"));

// Writes rows as the label data set writes them (value;value;...CR LF) and
// opens them with the given column names.
void writeDataSet(const QString& path, const QList<QStringList>& rows);

// The smallest rectangle holding every pixel of `colour` (exact match).
std::optional<QRect> boxOf(const QImage& image, const QColor& colour);

// The text poppler reads from a PDF file.
QString pdfText(const QString& path);
// "Page size:" of the first page of a PDF, in points.
QSizeF pdfPageSizePoints(const QString& path);

// Decodes the first symbol in the image (ZXing); empty when none is found.
std::string decodeSymbol(const QImage& image);
// The same, looking for Data Matrix symbols only (a label also carries bar codes).
std::string decodeDataMatrix(const QImage& image);

// A Data Matrix of `text` with one pixel per module and a 4-pixel margin.
QImage dataMatrixImage(const QByteArray& text);

// Reads a POSTNET-style CEP bar code (tall bar 1, short bar 0, five bars a
// digit, weights 7 4 2 1 0) from the bars found in the image's row range.
QString readCepnet(const QImage& image, const QRect& area);

// What keeps a bar code in `frame` (its box on the template, in pixels of
// `image`) from printing as the template gives it, on a label printer whose
// pixels are its dots; empty when nothing does. Every bar and every space is
// two pixels or more. The CEP bar code (its 47 bars found in the frame's
// columns, a few pixels either side) spans the frame, its bars of one width
// and its spaces of one width but for a pixel. A Code 128 (read along the
// frame's middle row) lies in the frame, every bar and space a whole number
// of modules of the same pixels.
QStringList barCodeFaults(const QImage& image, const QRect& frame, report::BarcodeType type);

// The 1-bit pictures a ZPL job downloads (~DG, rastertolabel's compressed
// hex), one image per picture in the job, black where the printer burns a dot.
QList<QImage> zplPictures(const QByteArray& job);

// The folder where a test queue keeps its jobs: <spool>/<queue>, the spool
// from QLK_PRINT_DIR or /var/spool/qlk-print. The queue's backend writes each
// job as job-<id>-<title>.out.
QString spoolFolder(const QString& queue);

// A job title that no other test, nor another run on the same queues, uses:
// give it to the print (Report::setTitle), then wait for the job that carries
// it. `purpose` (letters and digits) only helps a reader of the spool folder.
QString uniqueJobTitle(const QString& purpose);
// Waits (up to a minute) for the job with that title in the queue's folder and
// returns its bytes; empty when none arrives.
QByteArray waitForJob(const QString& queue, const QString& title);

}  // namespace qlk::test
