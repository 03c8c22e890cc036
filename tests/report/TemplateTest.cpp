/*
 * Checks readTemplate and parseTemplate against hand-written fixtures and inline templates built
 * by test::templateXml. It covers what a good label template yields, and that each malformed or
 * out-of-range template is refused with a ReportError naming the file, the line and the offending
 * item. It also shows that values at the ends of their ranges still load and lay out, where
 * pictures may come from, and that a refused load leaves a Report holding its previous template.
 * The refusal cases share one parameterised test; refusalOf turns the throw into its message, so a
 * load that wrongly succeeds shows up as an empty string.
 */
#include "tests/support/render/RenderSupport.h"

#include "report/ReportError.h"
#include "report/Template.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qlk::report {
namespace {

const QString kData = QStringLiteral(QLK_TEST_DATA_DIR "/report/");

// Only ReportError is caught; any other exception escapes and fails the test. An empty string
// means nothing was thrown.
QString refusalOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const ReportError& e) {
        return e.message();
    }
    return {};
}

TEST(TemplateTest, ReadsPageBandAndObjectsOfAHandWrittenTemplate) {
    test::TempInstall install;
    const Template t = readTemplate(kData + "label.lrf");
    EXPECT_DOUBLE_EQ(t.page.widthMm, 100.0);
    EXPECT_DOUBLE_EQ(t.page.heightMm, 150.0);
    EXPECT_EQ(t.band.perPage(), 1);
    // Indexes follow the order in which the objects appear in the file.
    ASSERT_EQ(t.objects.size(), 7u);
    const ReportObject& text = t.objects[1];
    EXPECT_EQ(text.name(), "txtDestinatario");
    EXPECT_EQ(text.kind(), ObjectKind::Text);
    // Multi-line text comes back one entry per line, with placeholders still unresolved.
    EXPECT_EQ(text.text(), (QStringList{"Destinatário: [des_nom]", "[des_log]"}));
    EXPECT_EQ(QRect(text.left(), text.top(), text.width(), text.height()),
              QRect(50, 100, 900, 200));
    EXPECT_TRUE(text.appearance().bold);
    EXPECT_TRUE(text.wordWrap());
    EXPECT_EQ(t.objects[2].fillColour(), QColor(0, 255, 0));
    EXPECT_EQ(t.objects[4].appearance().barcode, BarcodeType::Cepnet);
    EXPECT_FALSE(t.objects[5].appearance().smooth);
}

// Exactly one of fixture and objects is used. line is the line the message must cite, and mentions
// is the text it must also contain.
struct Refusal {
    const char* what;
    QString fixture;  // a file under tests/data/report, or
    QString objects;  // objects of an inline template
    int line;
    QString mentions;
    QString page = {};  // attributes of the inline template's page and band
    QString band = QStringLiteral(R"(width="1000" height="1500")");
};

class TemplateRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(TemplateRefusalTest, NamesFileAndLine) {
    test::TempInstall install;
    // An empty logo file is present, so a template naming img/logo.png finds a file there and is
    // judged only on what the case tests.
    install.writeFile("img/logo.png", {});
    const Refusal& c = GetParam();
    QString file = c.fixture.isEmpty() ? install.path("inline.lrf") : kData + c.fixture;
    // Inline templates are written into the temporary installation so the message can name a real
    // file path.
    if (c.fixture.isEmpty())
        install.writeFile("inline.lrf", test::templateXml(c.objects, c.page, c.band));
    const QString message = refusalOf([&] { readTemplate(file); });
    ASSERT_FALSE(message.isEmpty()) << c.what;
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("linha %1").arg(c.line))) << message.toStdString();
    EXPECT_TRUE(message.contains(c.mentions)) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateRefusalTest,
    ::testing::Values(
        Refusal{"not well formed", "not_well_formed.lrf", {}, 6, "mismatch"},
        Refusal{"unknown kind", "unknown_kind.lrf", {}, 6, "script"},
        Refusal{"picture climbs out", "picture_outside.lrf", {}, 5, "fora da pasta do programa"},
        Refusal{"absolute picture path",
                {},
                R"(<picture name="p" width="10" height="10" file="/etc/hostname"/>)",
                5,
                "fora da pasta do programa"},
        Refusal{"backslash climb",
                {},
                R"(<picture name="p" width="10" height="10" file="img\..\..\x.png"/>)",
                5,
                "fora da pasta do programa"},
        Refusal{"drive letter",
                {},
                R"(<picture name="p" width="10" height="10" file="C:\x.png"/>)",
                5,
                "fora da pasta do programa"},
        Refusal{"misspelt attribute", {}, R"(<text name="t" widht="10">x</text>)", 5, "widht"},
        Refusal{"bad number", {}, R"(<text name="t" x="dez">x</text>)", 5, "dez"},
        Refusal{"nameless object", {}, R"(<box x="1"/>)", 5, "sem nome"},
        Refusal{"duplicate name", {}, "<box name=\"a\"/>\n<line name=\"a\"/>", 6, "\"a\""},
        Refusal{"broken embedded image",
                {},
                R"(<picture name="p">@@@@</picture>)",
                5,
                "imagem embutida"},
        // Only a bitmap, PNG or JPEG is decoded; no other image plugin ever
        // sees a downloaded template's bytes (this one is an SVG).
        Refusal{
            "embedded image of another format",
            {},
            R"(<picture name="p">PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSI0IiBoZWlnaHQ9IjQiPjxyZWN0IHdpZHRoPSI0IiBoZWlnaHQ9IjQiLz48L3N2Zz4=</picture>)",
            5,
            "imagem embutida"},
        // Templates are downloaded: every figure must lie in its range, so
        // that no cell count or position overflows when the pages are laid out.
        Refusal{"65536 x 65536 cells", "band_overflow.lrf", {}, 4, "columns"},
        Refusal{"201 rows", {}, {}, 4, "rows", {}, R"(width="10" height="10" rows="201")"},
        Refusal{"band wider than any page", {}, {}, 4, "width", {}, R"(width="10001" height="10")"},
        Refusal{"position near the largest int", {}, R"(<box name="b" x="2147483647"/>)", 5, "x"},
        Refusal{
            "size below the smallest page", {}, R"(<line name="l" height="-10001"/>)", 5, "height"},
        Refusal{"integer beyond int", {}, R"(<box name="b" y="99999999999"/>)", 5, "y"},
        Refusal{"line width", {}, R"(<box name="b" lineWidth="1001"/>)", 5, "lineWidth"},
        Refusal{"negative line width", {}, R"(<box name="b" lineWidth="-1"/>)", 5, "lineWidth"},
        Refusal{"font size", {}, R"(<text name="t" size="1e300">x</text>)", 5, "size"},
        Refusal{"font size not a number", {}, R"(<text name="t" size="nan">x</text>)", 5, "size"},
        Refusal{"margin near the largest int",
                {},
                {},
                3,
                "marginLeft",
                R"(width="100" height="150" marginLeft="2147483000")"},
        Refusal{"negative margin",
                {},
                {},
                3,
                "marginTop",
                R"(width="100" height="150" marginTop="-5")"},
        Refusal{"page of a kilometre", {}, {}, 3, "height", R"(width="100" height="1e6")"},
        Refusal{"page of infinite width", {}, {}, 3, "width", R"(width="inf" height="150")"}));

// The largest values the ranges allow are read and laid out.
TEST(TemplateTest, ValuesAtTheEndsOfTheirRangesAreAccepted) {
    test::TempInstall install;
    // Each figure is at an end of its range: ±10000 for positions and sizes, 1000 for font size
    // and line width, 10000 for margins, 200 columns and rows. The refusals above step just past
    // several of these: x beyond int, height -10001, lineWidth 1001, band width 10001, rows 201.
    report::Report r = test::reportFrom(
        R"(<text name="t" x="-10000" y="10000" width="10000" height="-10000" size="1000"
              lineWidth="1000">[a]</text>)",
        R"(width="1000" height="1000" marginLeft="10000" marginTop="10000" marginRight="10000"
           marginBottom="10000")",
        R"(width="10000" height="10000" columns="200" rows="200")");
    // 200 columns times 200 rows make 40000 cells a page.
    EXPECT_EQ(r.content().band.perPage(), 40000);
    DataSource data{{"a"}};
    test::writeDataSet(install.path("dados.csv"), {{"1"}, {"2"}, {"3"}});
    data.open(install.path("dados.csv"));
    r.setDataSource(&data);
    ASSERT_TRUE(r.prepare());
    // Three records take three of the 40000 cells, so one page.
    EXPECT_EQ(r.prepared().pageCount(), 1);
}

// The written path img/logo.png stays inside the program folder, so the refusal can only come from
// where the symbolic link leads.
TEST(TemplateTest, RefusesAPictureLinkLeadingOutOfTheProgramFolder) {
    QTemporaryDir outside;
    test::TempInstall install;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(outside.filePath("segredo.png")));
    QDir().mkpath(install.path("img"));
    ASSERT_TRUE(QFile::link(outside.filePath("segredo.png"), install.path("img/logo.png")));
    install.writeFile(
        "t.lrf",
        test::templateXml(R"(<picture name="p" width="10" height="10" file="img/logo.png"/>)"));
    const QString message = refusalOf([&] { readTemplate(install.path("t.lrf")); });
    EXPECT_TRUE(message.contains("fora da pasta do programa")) << message.toStdString();
}

TEST(TemplateTest, PicturesComeEmbeddedOrFromTheProgramFolder) {
    test::TempInstall install;
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    install.writeFile("img/logo.png", png);
    // Three sources are tried: a file in the program folder, base64 PNG bytes inside the element,
    // and a file that does not exist.
    const Template t =
        parseTemplate(test::templateXml(QStringLiteral(R"(<picture name="a" file="img/logo.png"/>
<picture name="b">%1</picture>
<picture name="c" file="img/ausente.png"/>)")
                                            .arg(QString::fromLatin1(png.toBase64()))),
                      "t.lrf");
    ASSERT_EQ(t.objects.size(), 3u);
    EXPECT_EQ(t.objects[0].picture().size(), QSize(4, 2));
    EXPECT_EQ(t.objects[1].picture().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(t.objects[2].picture().isNull());  // missing file: nothing to show, no refusal
}

// The first load succeeds. A template with an unknown kind and a missing file both throw, and
// CodBarras from label.lrf is still found after each.
TEST(TemplateTest, ARefusedLoadKeepsWhatTheReportHeld) {
    test::TempInstall install;
    Report report("ZebraLogo");
    report.loadFromFile(kData + "label.lrf");
    EXPECT_THROW(report.loadFromFile(kData + "unknown_kind.lrf"), ReportError);
    EXPECT_NE(report.findObject("CodBarras"), nullptr);
    EXPECT_THROW(report.loadFromFile(install.path("ausente.lrf")), ReportError);
    EXPECT_NE(report.findObject("CodBarras"), nullptr);
}

}  // namespace
}  // namespace qlk::report
