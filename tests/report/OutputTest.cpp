/*
 * Tests how prepared report pages leave the program, as PDF files written by QtPrintOutput or
 * Report::exportPdf and as jobs sent to installed print queues. The fixture writes a two-record
 * CSV into a temporary install, binds it to a five-column DataSource and loads the label.lrf
 * template, so each test starts from a report that is ready to prepare. PDFs are checked through
 * extracted text, page size and a pdftoppm rendering. Tests that need particular printer queues
 * skip themselves where those queues are absent.
 */
#include "tests/support/render/RenderSupport.h"

#include "platform/Printers.h"
#include "report/Output.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <algorithm>

namespace qlk::report {
namespace {

const QString kData = QStringLiteral(QLK_TEST_DATA_DIR "/report/");

class PdfExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second name keeps its bracketed text as plain data, so the check for "João
        // [des_nom]" shows that a value resembling a field reference is printed unchanged.
        test::writeDataSet(
            install.path("ImpQlk.csv"),
            {{"PN123456789BR", "Maria Aparecida", "Rua das Flores, 10", "SEDEX", "01310100"},
             {"PN987654321BR", "João [des_nom]", "Av. Brasil", "PAC", "20040002"}});
        data.open(install.path("ImpQlk.csv"));
        report.loadFromFile(kData + "label.lrf");
        report.setDataSource(&data);
    }
    // Renders one PDF page at 254 dpi, so one pixel is a tenth of a millimetre, and loads page.png
    // from the install; if no such file is produced the image is null.
    QImage renderedPdfPage(const QString& pdf, int page) {
        QProcess p;
        p.start("pdftoppm", {"-r", "254", "-f", QString::number(page), "-l", QString::number(page),
                             "-png", "-singlefile", pdf, install.path("page")});
        p.waitForFinished(30000);
        return QImage(install.path("page.png"));
    }

    test::TempInstall install;
    DataSource data{{"ect_reg", "des_nom", "des_log", "ser_dsc", "des_cep"}};
    Report report{"ZebraLogo"};
    QtPrintOutput output;
};

TEST_F(PdfExportTest, PagesCarryTheFieldTextsAndScanningSymbols) {
    ASSERT_TRUE(report.prepare());
    const QString pdf = install.path("Zebra_25122020_143005.pdf");
    output.exportPdf(report.prepared(), {pdf}, {});
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("Destinatário: Maria Aparecida")) << text.toStdString();
    EXPECT_TRUE(text.contains("Rua das Flores, 10"));
    EXPECT_TRUE(text.contains("Destinatário: João [des_nom]"));
    EXPECT_TRUE(text.contains("SEDEX"));
    // Without a page printer the page is the template's 10 x 15 cm.
    const QSizeF points = test::pdfPageSizePoints(pdf);
    // 10 cm is 10 / 2.54 × 72 ≈ 283.46 points and 15 cm ≈ 425.2 points; 0.6 points allows for
    // rounding.
    EXPECT_NEAR(points.width(), 283.46, 0.6);
    EXPECT_NEAR(points.height(), 425.2, 0.6);
    // At 254 dpi the crop, 880 × 260 pixels from (60, 420), is measured in tenths of a millimetre
    // on page 2, the second record's label, so its symbol must decode to that record's code.
    EXPECT_EQ(test::decodeSymbol(renderedPdfPage(pdf, 2).copy(60, 420, 880, 260)), "PN987654321BR");
}

TEST_F(PdfExportTest, AnImageSharedByAllPagesIsWrittenOnce) {
    QList<QStringList> rows;
    // Nine zero-padded digits, so i = 7 gives PN000000007BR; only the first column is filled.
    for (int i = 0; i < 40; ++i)
        rows.append({QStringLiteral("PN%1BR").arg(i, 9, 10, QChar('0'))});
    test::writeDataSet(install.path("ImpQlk.csv"), rows);
    data.open(install.path("ImpQlk.csv"));
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The picture is set once on the template object, so each of the 40 pages draws the same
    // image.
    report.findObject("DataMatrix")->setPicture(logo);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.prepared().pageCount(), 40);
    const QString pdf = install.path("shared.pdf");
    output.exportPdf(report.prepared(), {pdf}, {});
    // A single image dictionary means the pages share one embedded image and do not each carry a
    // copy.
    EXPECT_EQ(install.readFile("shared.pdf").count("/Subtype /Image"), 1);
}

// A black-and-white picture reaches the PDF file as one bit a pixel, each
// row padded to whole bytes: rows whose width is no multiple of eight keep
// every pixel, the last ones of a row included.
TEST_F(PdfExportTest, BlackAndWhitePicturesOfAnyWidthKeepEveryPixel) {
    constexpr int kHeight = 7;
    constexpr int kScale = 10;  // page units (pixels of the rendering) a picture pixel
    // These widths leave 7, 1, 7, 3, 0 and 1 padding bits at the end of each row.
    for (const int width : {1, 7, 9, 13, 16, 23}) {
        SCOPED_TRACE(width);
        QImage picture(width, kHeight, QImage::Format_RGB32);
        // Black where (x·3 + y·5) mod 7 < 3: (0,0) gives 0 and is black, (1,0) gives 3 and is
        // white.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y,
                                 (x * 3 + y * 5) % 7 < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        // Each picture pixel covers kScale × kScale page units, drawn with smooth set to 0.
        Report own = test::reportFrom(
            QStringLiteral(
                R"(<picture name="p" x="100" y="100" width="%1" height="%2" smooth="0"/>)")
                .arg(width * kScale)
                .arg(kHeight * kScale));
        own.findObject("p")->setPicture(picture);
        ASSERT_TRUE(own.prepare());
        const QString pdf = install.path(QStringLiteral("bits%1.pdf").arg(width));
        output.exportPdf(own.prepared(), QStringList{pdf}, {});
        EXPECT_TRUE(install.readFile(QStringLiteral("bits%1.pdf").arg(width))
                        .contains("/BitsPerComponent 1"));
        const QImage page = renderedPdfPage(pdf, 1);
        ASSERT_FALSE(page.isNull());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                // Samples the middle of each scaled pixel, away from its edges: x = 2, y = 0 lands
                // at (125, 105).
                const QPoint centre(100 + x * kScale + kScale / 2, 100 + y * kScale + kScale / 2);
                // Only darkness is compared, using a grey threshold of 128, not the exact colour.
                EXPECT_EQ(qGray(page.pixel(centre)) < 128, qGray(picture.pixel(x, y)) < 128)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(PdfExportTest, AFailedExportLeavesNoFile) {
    ASSERT_TRUE(report.prepare());
    // Nothing creates the folder sem_pasta, so the PDF cannot be opened for writing.
    const QString pdf = install.path("sem_pasta/Zebra_1.pdf");
    try {
        output.exportPdf(report.prepared(), {pdf}, {});
        FAIL() << "no failure";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(pdf)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfExportTest, PagesTakeThePagePrintersPaper) {
    const int index = platform::printerIndex("PDF_Carta");
    if (index < 0)
        GTEST_SKIP() << "no PDF_Carta queue";
    ASSERT_TRUE(report.setPrinterIndex(index));
    report.setCustomPaper(28, 42);  // a request only: the page printer decides the page
    ASSERT_TRUE(report.prepare());
    const QString pdf = install.path("carta.pdf");
    report.exportPdf(pdf);
    const QSizeF points = test::pdfPageSizePoints(pdf);
    // 612 × 792 points is an 8.5 × 11 inch Letter sheet from the queue, not the custom size
    // requested.
    EXPECT_NEAR(points.width(), 612, 1);
    EXPECT_NEAR(points.height(), 792, 1);
    EXPECT_TRUE(test::pdfText(pdf).contains("Maria Aparecida"));
}

TEST_F(PdfExportTest, ALabelPrinterGetsAllPagesOnItsOwnPaperAtItsOwnDots) {
    const QString queue = QStringLiteral("Zebra_10x15");
    if (platform::printerIndex(queue) < 0 || !QDir(test::spoolFolder(queue)).exists())
        GTEST_SKIP() << "no Zebra_10x15 test queue";
    // A title unique to this run lets waitForJob pick this job out of the queue.
    const QString title = test::uniqueJobTitle(QStringLiteral("OutputLabelPrinter"));
    report.setTitle(title);
    ASSERT_TRUE(report.setPrinterIndex(platform::printerIndex(queue)));
    report.setCustomPaper(800, 2000);  // a request only: the label printer keeps its paper
    ASSERT_TRUE(report.prepare());
    report.print();
    const QByteArray job = test::waitForJob(queue, title);
    ASSERT_FALSE(job.isEmpty()) << "no job arrived";
    const QList<QImage> labels = test::zplPictures(job);
    ASSERT_EQ(labels.size(), 2);               // both records, one copy
    EXPECT_NEAR(labels[0].width(), 800, 8);    // 100 mm at 203 dpi
    // 150 mm at 203 dpi is 150 / 25.4 × 203 ≈ 1198.8 dots.
    EXPECT_NEAR(labels[0].height(), 1199, 8);  // 150 mm
    std::vector<std::string> codes;
    for (const QImage& label : labels)
        codes.push_back(test::decodeSymbol(label));
    // Sorted so the check does not depend on the order in which the labels appear in the job.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"PN123456789BR", "PN987654321BR"}));
}

TEST_F(PdfExportTest, PrintingWithoutAnInstalledPrinterFails) {
    ASSERT_TRUE(report.prepare());
    // An index past the installed printers is refused and leaves no printer name.
    EXPECT_FALSE(report.setPrinterIndex(100000));
    EXPECT_TRUE(report.printerName().isEmpty());
    EXPECT_THROW(report.print(), ReportError);
    // An unknown name is accepted when set and fails only at print time.
    report.setPrinterName("Impressora Que Não Existe");
    EXPECT_THROW(report.print(), ReportError);
}

}  // namespace
}  // namespace qlk::report
