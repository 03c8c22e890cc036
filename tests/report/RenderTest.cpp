/*
 * Renders prepared reports to images at one pixel per template unit and checks the pixels. It
 * checks where coloured boxes land, that bar codes decode back to the record's fields, that
 * pictures scale and stay sharp, and that text is cut at its box. It also checks how a layout is
 * turned, shifted or reduced when the printer's paper and orientation differ from the template.
 * The fixture loads label.lrf over a two-record CSV written into a temporary installation, and
 * each test must call prepare before page(), which reads report.prepared(). Colours act as markers
 * that test::boxOf finds again.
 */
#include "tests/support/render/RenderSupport.h"

#include "report/PageRenderer.h"
#include "report/Report.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

namespace qlk::report {
namespace {

const QString kData = QStringLiteral(QLK_TEST_DATA_DIR "/report/");
// Replacing 13 bytes at offset 10 with a 13-character number keeps the payload at 160 bytes.
const QByteArray kPostalText = QByteArray(160, 'A').replace(10, 13, "PN123456789BR");

// The hand-written label template with two records, rendered where one unit
// is one pixel.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each tuple is one record, in the column order of the DataSource field list below; record
        // 0 ends up on page 0 and record 1 on page 1.
        test::writeDataSet(install.path("ImpQlk.csv"),
                           {{"PN123456789BR", "Maria", "Rua A", "SEDEX", "01310100"},
                            {"PN987654321BR", "João", "Rua B", "PAC", "20040002"}});
        data.open(install.path("ImpQlk.csv"));
        report.loadFromFile(kData + "label.lrf");
        report.setDataSource(&data);
    }
    QImage page(int index) const {
        return PageRenderer::renderImage(report.prepared(), index, test::kUnitDpi);
    }

    test::TempInstall install;
    // The names that bracketed placeholders such as [des_cep] in the template resolve against.
    DataSource data{{"ect_reg", "des_nom", "des_log", "ser_dsc", "des_cep"}};
    Report report{"ZebraLogo"};
};

TEST_F(RenderTest, ObjectsLandWhereTheTemplateAndTheHandlerPutThem) {
    // The handler runs for each object of each record, so moving lblservico 5 units only while
    // record 1 is current shifts it on the second page alone: top 320 on page 0, 325 on page 1.
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() == "lblservico" && data.current() == 1)
            view.setTop(view.top() + 5);
    });
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.prepared().pageCount(), 2);
    const QImage first = page(0);
    // label.lrf's page is 100 by 150 mm over a 1000 by 1500 band, ten units a millimetre, so at
    // one pixel a unit the image is 1000 by 1500.
    EXPECT_EQ(first.size(), QSize(1000, 1500));
    EXPECT_EQ(test::boxOf(first, QColor(0, 255, 0)), QRect(50, 320, 600, 60));
    EXPECT_EQ(test::boxOf(page(1), QColor(0, 255, 0)), QRect(50, 325, 600, 60));
}

TEST_F(RenderTest, Code128AndCepBarCodesCarryTheRecordsData) {
    ASSERT_TRUE(report.prepare());
    for (int p = 0; p < 2; ++p) {
        const QImage image = page(p);
        EXPECT_EQ(test::decodeSymbol(image.copy(60, 420, 880, 260)),
                  data.value(p, data.fieldIndex("ect_reg")).toStdString());
        const QString cep = data.value(p, data.fieldIndex("des_cep"));
        // Check digit worked for 01310100: digits sum to 6, (10 - 6) % 10 = 4, so the bars read
        // 013101004; the outer % 10 turns a sum that is a multiple of ten into 0 rather than 10.
        int sum = 0;
        for (const QChar c : cep)
            sum += c.digitValue();
        EXPECT_EQ(test::readCepnet(image, QRect(100, 700, 500, 60)),
                  cep + QString::number((10 - sum % 10) % 10));
    }
}

// A CEP bar code draws the CEP's digits whether the record writes the CEP
// with its hyphen or without; what is no CEP draws no bars at all.
TEST(RenderCepTest, CepBarCodeCarriesTheDigitsOfTheCepAsWritten) {
    struct Case {
        const char* written;
        const char* bars;  // digits and check digit read from the page
    };
    // With the hyphen dropped, 01310-200 sums to 7 and gets check digit 3, and 04567-890 sums to
    // 39 and gets 1. A letter, a space or a lone hyphen yields no bars.
    const Case cases[] = {
        {"01310200", "013102003"}, {"01310-200", "013102003"}, {"04567-890", "045678901"},
        {"0131A-200", ""},         {"01310 200", ""},          {"-", ""},
    };
    test::TempInstall install;
    QList<QStringList> rows;
    for (const Case& c : cases)
        rows.append({QString::fromLatin1(c.written)});
    test::writeDataSet(install.path("ImpQlk.csv"), rows);
    DataSource data{{"des_cep"}};
    data.open(install.path("ImpQlk.csv"));
    Report report = test::reportFrom(
        R"(<barcode name="BarDest" type="cepnet" x="100" y="100" width="500" height="60">)"
        R"([des_cep]</barcode>)");
    report.setDataSource(&data);
    ASSERT_TRUE(report.prepare());
    // One record per page, so page p shows case p.
    ASSERT_EQ(report.prepared().pageCount(), int(std::size(cases)));
    for (int p = 0; p < int(std::size(cases)); ++p) {
        const QImage image = PageRenderer::renderImage(report.prepared(), p, test::kUnitDpi);
        // The reading area reaches 50 units left and 10 above the bar code's box, so it takes in
        // the whole symbol.
        EXPECT_EQ(test::readCepnet(image, QRect(50, 90, 600, 80)),
                  QString::fromLatin1(cases[p].bars))
            << cases[p].written;
    }
}

TEST_F(RenderTest, SymbolPicturesWithoutSmoothingKeepWholeModulesAndScan) {
    const QImage symbol = test::dataMatrixImage(kPostalText);  // 44 x 44 modules, 1 px each
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() == "DataMatrix")
            view.setPicture(symbol);
    });
    ASSERT_TRUE(report.prepare());
    const QImage area = page(0).copy(600, 900, 300, 300);
    // Any pixel that is neither pure black nor pure white could only come from blending
    // neighbouring modules, which unsmoothed drawing must not do.
    int grey = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const int g = qGray(area.pixel(x, y));
            if (g != 0 && g != 255)
                ++grey;
        }
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(test::decodeSymbol(area), kPostalText.toStdString());
}

TEST_F(RenderTest, HiddenObjectsAreNotDrawn) {
    report.setFillHandler([](QStringList&, ReportObject& view) {
        if (view.name() == "lblservico")
            view.setVisible(false);
    });
    ASSERT_TRUE(report.prepare());
    // lblservico is what puts green on the page, so hiding it must leave no green pixel and boxOf
    // finds nothing.
    EXPECT_FALSE(test::boxOf(page(0), QColor(0, 255, 0)).has_value());
}

// A picture kept to its aspect is drawn at the smaller of its two scales,
// centred in its box; without, it fills the box.
TEST(RenderPictureTest, APictureKeptToItsAspectTakesTheSmallerScale) {
    struct Case {
        const char* what;
        const char* size;
        QRect drawn;
    };
    // A 50 by 50 picture in a 400 by 200 box has scales 8 and 4, and the smaller gives 200 by 200,
    // centred at x = 100 + (400 - 200) / 2 = 200. The tall box centres it at y = 200 instead.
    const Case cases[] = {
        {"a wide box", R"(width="400" height="200")", QRect(200, 100, 200, 200)},
        {"a tall box", R"(width="200" height="400")", QRect(100, 200, 200, 200)},
        {"not kept", R"(width="400" height="200" keepAspect="0")", QRect(100, 100, 400, 200)},
    };
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report report = test::reportFrom(
            QStringLiteral(R"(<picture name="p" x="100" y="100" %1/>)").arg(c.size));
        report.findObject("p")->setPicture(red);
        ASSERT_TRUE(report.prepare());
        const QImage image = PageRenderer::renderImage(report.prepared(), 0, test::kUnitDpi);
        EXPECT_EQ(test::boxOf(image, QColor(255, 0, 0)), c.drawn);
    }
}

TEST(RenderClipTest, TextThatDoesNotFitIsCutAtItsBox) {
    Report report = test::reportFrom(
        R"(<text name="obs" x="100" y="100" width="300" height="60" size="12" wrap="1">)"
        R"(Uma observação longa demais para caber em duas linhas de uma caixa tão estreita</text>)");
    ASSERT_TRUE(report.prepare());
    const QImage image = PageRenderer::renderImage(report.prepared(), 0, test::kUnitDpi);
    int inside = 0;
    int outside = 0;
    const QRect box(100, 100, 300, 60);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                ++(box.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// The page a printer path gives need not suit the template: wherever they
// meet, all that the layout draws reaches the page. A red marker at the
// design's top left and a blue one at its lower right, found again on the
// page (one pixel a unit).
TEST(RenderPlacementTest, TheWholeDrawingReachesThePage) {
    struct Case {
        const char* what;
        QString page;    // the template's page element
        QSize band;      // the design's extent, units
        QSizeF paperMm;  // the printer's paper
        Orientation orientation;
        QMargins margins;  // the print's margins (top and left shift the label)
        QRect red, blue;   // where the markers land, units
    };
    const QString label = R"(width="100" height="150")";
    const QString a4 = R"(width="210" height="297")";
    const QString a4Sideways = R"(width="210" height="297" orientation="landscape")";
    // QMargins takes left, top, right, bottom, so {30, 20, 0, 0} shifts the label 30 right and 20
    // down, and the blue box at 900,1400 is cut to 70 by 80 at the page's edge. A quarter turn
    // maps design (x, y) to page (1500 - y - 100, x), putting red at 1400,0 and blue at 0,900. For
    // the A4 sheet, the turned 2100-unit width gives red x = 2100 - 0 - 100 = 2000 and blue x =
    // 2100 - 1350 - 100 = 650. Reduction to 10 by 10 scales by 1000 / 1500, so 100 units become 67
    // and 900,1400 becomes 600,933.
    const Case cases[] = {
        {"a label on its own paper, as drawn",
         label,
         {1000, 1500},
         {100, 150},
         Orientation::Portrait,
         {},
         {0, 0, 100, 100},
         {900, 1400, 100, 100}},
        {"margins shift the label and never shrink it",
         label,
         {1000, 1500},
         {100, 150},
         Orientation::Portrait,
         {30, 20, 0, 0},
         {30, 20, 100, 100},
         {930, 1420, 70, 80}},
        {"a portrait label on a landscape page: a quarter turn",
         label,
         {1000, 1500},
         {100, 150},
         Orientation::Landscape,
         {},
         {1400, 0, 100, 100},
         {0, 900, 100, 100}},
        {"the turn keeps the margins' shift",
         label,
         {1000, 1500},
         {100, 150},
         Orientation::Landscape,
         {0, 20, 0, 0},
         {1380, 0, 100, 100},
         {0, 900, 80, 100}},
        {"a landscape sheet on a letter page: a quarter turn",
         a4Sideways,
         {2780, 1450},
         {215.9, 279.4},
         Orientation::Portrait,
         {},
         {2000, 0, 100, 100},
         {650, 2680, 100, 100}},
        {"an A4 layout that fits a letter page, as drawn",
         a4,
         {1960, 2780},
         {215.9, 279.4},
         Orientation::Portrait,
         {},
         {0, 0, 100, 100},
         {1860, 2680, 100, 100}},
        {"a 10 x 15 label on a 10 x 10 paper: reduced",
         label,
         {1000, 1500},
         {100, 100},
         Orientation::Portrait,
         {},
         {0, 0, 67, 67},
         {600, 933, 67, 67}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString objects =
            QStringLiteral(
                R"(<box name="r" x="0" y="0" width="100" height="100" lineWidth="0" fill="#ff0000"/>)"
                R"(<box name="b" x="%1" y="%2" width="100" height="100" lineWidth="0" fill="#0000ff"/>)")
                .arg(c.band.width() - 100)
                .arg(c.band.height() - 100);
        Report report = test::reportFrom(
            objects, c.page,
            QStringLiteral(R"(width="%1" height="%2")").arg(c.band.width()).arg(c.band.height()));
        // setMargins takes top, bottom, left, right, unlike QMargins' left, top, right, bottom
        // order. Margins are switched on only for cases that give any.
        report.setUseMargins(!c.margins.isNull());
        report.setMargins(c.margins.top(), c.margins.bottom(), c.margins.left(), c.margins.right());
        ASSERT_TRUE(report.prepare());
        PreparedReport onPrinter = report.prepared();  // as a printer would give the page
        // Only this local PreparedReport gets the printer's paper and orientation; the layout
        // itself stays as the template made it.
        onPrinter.format.paperMm = c.paperMm;
        onPrinter.format.orientation = c.orientation;
        const QImage image = PageRenderer::renderImage(onPrinter, 0, test::kUnitDpi);
        // Two units of slack on each edge absorb rounding from scaling and turning.
        const auto near = [](const std::optional<QRect>& found, const QRect& expected) {
            return found && std::abs(found->left() - expected.left()) <= 2 &&
                   std::abs(found->top() - expected.top()) <= 2 &&
                   std::abs(found->right() - expected.right()) <= 2 &&
                   std::abs(found->bottom() - expected.bottom()) <= 2;
        };
        const auto show = [](const std::optional<QRect>& r) {
            return r ? QString("%1,%2 %3x%4")
                           .arg(r->x())
                           .arg(r->y())
                           .arg(r->width())
                           .arg(r->height())
                           .toStdString()
                     : std::string("nowhere");
        };
        const std::optional<QRect> red = test::boxOf(image, Qt::red);
        const std::optional<QRect> blue = test::boxOf(image, Qt::blue);
        EXPECT_TRUE(near(red, c.red)) << "red at " << show(red);
        EXPECT_TRUE(near(blue, c.blue)) << "blue at " << show(blue);
    }
}

}  // namespace
}  // namespace qlk::report
