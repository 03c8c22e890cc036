/*
 * Tests Report preparation with a fill handler that runs for each object on each record, along
 * with picture loading, field formatting, record ranges and page layout. The FillEventTest fixture
 * writes three records, opens them in a DataSource, and lays out four objects in one cell 1000
 * wide and 500 high, repeated over three rows, so each record's items sit 500 units below the
 * previous record's. After prepare(), drawn() collects the DrawItems of one object from every
 * prepared page. RangeTest repeats the setup with ten records on a two-by-two grid of cells per
 * page.
 */
#include "tests/support/render/RenderSupport.h"

#include "report/Report.h"
#include "report/ReportError.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>

namespace qlk::report {
namespace {

// Three records on one page, one band cell of 500 units each.
class FillEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeDataSet(install.path("ImpQlk.csv"), {{"AA1BR", "Ana", "vermelho.png"},
                                                        {"BB2BR", "[ect_reg]", "ausente.png"},
                                                        {"CC3BR", "Caio", ""}});
        data.open(install.path("ImpQlk.csv"));
        report.setDataSource(&data);
    }

    // The items drawn for one object, in record order.
    std::vector<DrawItem> drawn(const QString& name) const {
        std::vector<DrawItem> found;
        for (int p = 0; p < report.prepared().pageCount(); ++p)
            for (const DrawItem& item : report.prepared().page(p).items)
                if (item.name == name)
                    found.push_back(item);
        return found;
    }

    test::TempInstall install;
    DataSource data{{"ect_reg", "des_nom", "usr_logo"}};
    Report report = test::reportFrom(
        R"(<text name="txtNome" x="10" y="20" width="400" height="50">Nome: [des_nom]</text>
<text name="Fechamento" x="10" y="100" width="400" height="50">Fechamento</text>
<picture name="UsrLogo" x="10" y="200" width="100" height="100"/>
<text name="txtData" x="10" y="300" width="400" height="50">data</text>)",
        {}, R"(width="1000" height="500" rows="3")");
};

TEST_F(FillEventTest, RunsForEveryObjectOnTheRecordBeingDrawn) {
    QStringList seen;
    // The handler gets the working text lines and the object. Reading data.value inside it shows
    // the cursor is on the record being drawn.
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        seen << view.name() + "@" + data.value("ect_reg");
    });
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(seen,
              (QStringList{"txtNome@AA1BR", "Fechamento@AA1BR", "UsrLogo@AA1BR", "txtData@AA1BR",
                           "txtNome@BB2BR", "Fechamento@BB2BR", "UsrLogo@BB2BR", "txtData@BB2BR",
                           "txtNome@CC3BR", "Fechamento@CC3BR", "UsrLogo@CC3BR", "txtData@CC3BR"}));
    EXPECT_EQ(data.current(), 0);  // back on the range's first record
}

TEST_F(FillEventTest, AMoveIsMeasuredFromTheTemplatePositionOnEveryRecord) {
    report.setFillHandler([](QStringList&, ReportObject& view) {
        if (view.name() == "txtNome") {
            view.setTop(view.top() + 5);    // "down 5"
            view.setLeft(view.left() - 3);  // "left 3"
        }
    });
    ASSERT_TRUE(report.prepare());
    const auto items = drawn("txtNome");
    ASSERT_EQ(items.size(), 3u);
    for (int record = 0; record < 3; ++record)
        EXPECT_EQ(items[record].rect, QRect(7, 500 * record + 25, 400, 50)) << record;
    // The template object itself is back at 20 once preparation ends.
    EXPECT_EQ(report.findObject("txtNome")->top(), 20);
}

TEST_F(FillEventTest, OtherChangesStayForTheFollowingRecordsOfThePrint) {
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        // Changes are made on the first record only. The checks below show what carries over to
        // records two and three.
        if (data.current() != 0)
            return;
        if (view.name() == "Fechamento")
            view.setVisible(false);
        if (view.name() == "txtNome") {
            view.setFontSize(7);
            view.setWordWrap(true);
            view.setHeight(90);
            view.setFillColour(Qt::yellow);
        }
    });
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(drawn("Fechamento").empty());  // hidden on record 1, still hidden on 2 and 3
    const auto items = drawn("txtNome");
    ASSERT_EQ(items.size(), 3u);
    for (const DrawItem& item : items) {
        EXPECT_EQ(item.look->fontSize, 7);
        EXPECT_TRUE(item.look->wordWrap);
        EXPECT_EQ(item.look->fill, QColor(Qt::yellow));
        EXPECT_EQ(item.rect.height(), 90);
    }
    EXPECT_EQ(items[0].look, items[2].look);  // one shared appearance, not one per record
}

// Record one loads the red file. Record two names a missing file, so loadPicture fails and the red
// image stays. Record three has an empty name, so the picture is cleared.
TEST_F(FillEventTest, APictureKeepsThePreviousImageWhenTheFileIsMissing) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(install.path("vermelho.png")));
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() != "UsrLogo")
            return;
        const QString logo = data.value("usr_logo");
        if (logo.isEmpty()) {
            view.clearPicture();
        } else {
            view.loadPicture(install.path(logo));
        }
    });
    ASSERT_TRUE(report.prepare());
    const auto items = drawn("UsrLogo");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(items[1].picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(items[2].picture.isNull());
}

// Qt's PDF writer keeps a picture of one bit a pixel as it is only when black
// is the first of its two colours; any other picture it writes as 8-bit
// colour, 24 times the size, which then has to be packed again. A symbol file
// that lists white first (as the symbol builder's do) is given that form on
// loading, and looks the same.
TEST(PictureLoadTest, BlackAndWhitePicturesTakeTheFormThePdfWriterKeepsAsItIs) {
    test::TempInstall install;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    const auto picture = [](QImage::Format format, QList<QRgb> colours) {
        QImage image(21, 13, format);  // rows that end inside a byte
        image.setColorTable(colours);
        // Filling with index 0 and then setting index 1 on a diagonal pattern puts both colours in
        // the picture, so the pixel comparison below means something.
        image.fill(0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x * 7 + y * 3) % 5 < 2)
                    image.setPixel(x, y, 1);
        return image;
    };
    const struct {
        const char* what;
        QImage image;
        const char* file;  // saved and loaded, or set when null
        bool oneBit;       // reaches the writer as one bit a pixel
    } cases[] = {
        {"bitmap file, white first", picture(QImage::Format_Mono, {white, black}), "w.bmp", true},
        {"bitmap file, black first", picture(QImage::Format_Mono, {black, white}), "b.bmp", true},
        {"PNG file, white first", picture(QImage::Format_Mono, {white, black}), "w.png", true},
        {"set, least significant bit first", picture(QImage::Format_MonoLSB, {white, black}),
         nullptr, true},
        {"two colours that are not black and white", picture(QImage::Format_Mono, {white, red}),
         nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportObject object(ObjectKind::Picture, "DataMatrix");
        if (c.file != nullptr) {
            ASSERT_TRUE(c.image.save(install.path(c.file)));
            ASSERT_TRUE(object.loadPicture(install.path(c.file)));
        } else {
            object.setPicture(c.image);
        }
        const QImage& loaded = object.picture();
        ASSERT_EQ(loaded.size(), c.image.size());
        // Whatever form loading chooses, every pixel must keep its colour.
        for (int y = 0; y < loaded.height(); ++y)
            for (int x = 0; x < loaded.width(); ++x)
                ASSERT_EQ(loaded.pixel(x, y), c.image.pixel(x, y)) << x << "," << y;

        // Straight into Qt's writer, with nothing after it.
        QByteArray pdf;
        {
            // The buffer, writer and painter all end with this block, which finishes the PDF
            // before it is searched.
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            // This asks the writer not to use lossy compression, so the image dictionary shows the
            // form it actually kept.
            painter.setRenderHint(QPainter::LosslessImageRendering, true);
            painter.drawImage(QRectF(0, 0, 2100, 1300), loaded);
        }
        // One bit per component means the picture stayed at one bit a pixel; otherwise it was
        // written as RGB.
        EXPECT_EQ(pdf.contains("/BitsPerComponent 1\n"), c.oneBit);
        EXPECT_EQ(pdf.contains("/ColorSpace /DeviceRGB"), !c.oneBit);
    }
}

// A picture of more pixels than any label needs (a few kilobytes of file for
// hundreds of megabytes decoded) is refused by its header, with a message
// naming it, wherever it sits: a logo or symbol file, or inside a template.
TEST(PictureLoadTest, PicturesPastThePixelLimitAreRefusedByName) {
    test::TempInstall install;
    // 4000 by 4000 loads and 4001 by 4000 does not. 160000 by 101 is refused even though one side
    // is tiny, so the pixel count is what is checked, not either side.
    const struct {
        const char* file;
        const char* format;
        QSize size;
        bool loads;
    } cases[] = {
        {"img/logo_cliente.png", "PNG", {5600, 5600}, false},
        {"img/Expressa.bmp", "BMP", {4001, 4000}, false},
        {"img/largo.png", "PNG", {160000, 101}, false},
        {"img/no_limite.png", "PNG", {4000, 4000}, true},
    };
    ASSERT_TRUE(QDir().mkpath(install.path("img")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Format_Mono keeps the saved files small even at millions of pixels.
        QImage big(c.size, QImage::Format_Mono);
        big.fill(1);
        ASSERT_TRUE(big.save(install.path(c.file), c.format));
        ReportObject picture(ObjectKind::Picture, "Logo");
        if (c.loads) {
            EXPECT_TRUE(picture.loadPicture(install.path(c.file)));
            EXPECT_EQ(picture.picture().size(), c.size);
            continue;
        }
        try {
            picture.loadPicture(install.path(c.file));
            ADD_FAILURE() << "loaded";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(install.path(c.file))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("%1 x %2 pixels").arg(c.size.width()).arg(c.size.height())))
                << e.message().toStdString();
        }
        // A refused load leaves the picture empty.
        EXPECT_TRUE(picture.picture().isNull());

        // The same picture embedded in a template refuses the template.
        install.writeFile(
            "relatorios/grande.lrf",
            test::templateXml(QStringLiteral(R"(<picture name="Logo">%1</picture>)")
                                  .arg(QString::fromLatin1(install.readFile(c.file).toBase64()))));
        // The same file's bytes go into a template as base64, and loading that template throws a
        // message naming both the object and the template file.
        Report report("ZebraLogo");
        try {
            report.loadFromFile(install.path("relatorios/grande.lrf"));
            ADD_FAILURE() << "template loaded";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("Logo")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("grande.lrf")) << e.message().toStdString();
        }
    }
}

TEST(PictureLoadTest, BitmapPngAndJpegLoadOtherFilesKeepThePicture) {
    test::TempInstall install;
    QImage blue(6, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const struct {
        const char* file;
        const char* format;
        bool loads;
    } cases[] = {{"s.bmp", "BMP", true},   {"s.png", "PNG", true},    {"s.jpg", "JPEG", true},
                 {"s.jpeg", "JPEG", true}, {"s.gif", nullptr, false}, {"s.ppm", "PPM", false}};
    for (const auto& c : cases) {
        if (c.format != nullptr) {
            ASSERT_TRUE(blue.save(install.path(c.file), c.format)) << c.file;
        } else {
            install.writeFile(c.file, "GIF89a");
        }
        ReportObject picture(ObjectKind::Picture, "SimboloRemessa");
        QImage before(2, 2, QImage::Format_RGB32);
        before.fill(Qt::red);
        picture.setPicture(before);
        EXPECT_EQ(picture.loadPicture(install.path(c.file)), c.loads) << c.file;
        EXPECT_EQ(picture.picture().size(), c.loads ? QSize(6, 6) : QSize(2, 2)) << c.file;
    }
    ReportObject text(ObjectKind::Text, "txtData");
    EXPECT_FALSE(text.loadPicture(install.path("s.png")));  // a text has no picture
    text.setFontSize(12);
    ReportObject barcode(ObjectKind::Barcode, "CodBarras");
    barcode.setFontSize(12);  // a property the object does not have is left alone
    EXPECT_EQ(text.fontSize(), 12);
    EXPECT_EQ(barcode.fontSize(), 10);
}

TEST_F(FillEventTest, TextSetByAHandlerPrintsLiterally) {
    report.setFillHandler([&](QStringList& memo, ReportObject& view) {
        if (view.name() == "txtNome")
            view.setText({"Para: " + data.value("des_nom"), "[ect_reg]"});
        if (view.name() == "Fechamento" && data.current() == 0)
            memo = QStringList{"só agora"};
    });
    ASSERT_TRUE(report.prepare());
    const auto names = drawn("txtNome");
    EXPECT_EQ(names[0].text, "Para: Ana\n[ect_reg]");
    EXPECT_EQ(names[1].text, "Para: [ect_reg]\n[ect_reg]");
    const auto notes = drawn("Fechamento");
    EXPECT_EQ(notes[0].text, "só agora");  // the working copy: this drawing only
    EXPECT_EQ(notes[1].text, "Fechamento");
}

TEST_F(FillEventTest, TemplateFieldsExpandOnceAndValuesAreNotEvaluated) {
    ASSERT_TRUE(report.prepare());
    const auto names = drawn("txtNome");
    EXPECT_EQ(names[0].text, "Nome: Ana");
    EXPECT_EQ(names[1].text, "Nome: [ect_reg]");  // the value's brackets stay as they are
}

// The texts the objects print, record after record, with the data set of
// these rows and columns.
QStringList printedTexts(const QList<QStringList>& rows, QStringList columns,
                         const QString& objects) {
    test::TempInstall install;
    test::writeDataSet(install.path("ImpQlk.csv"), rows);
    DataSource data{std::move(columns)};
    data.open(install.path("ImpQlk.csv"));
    Report report = test::reportFrom(
        objects, {}, QStringLiteral(R"(width="1000" height="500" rows="%1")").arg(rows.size()));
    report.setDataSource(&data);
    EXPECT_TRUE(report.prepare());
    QStringList texts;
    for (const DrawItem& item : report.prepared().page(0).items)
        texts << item.text;
    return texts;
}

// "[column|cep]" prints an eight-digit value as a postal code and anything
// else as it is; an object with omitEmpty leaves out the lines whose fields
// all came out blank, and only those.
TEST(FieldFormatTest, PostalCodesAndLinesWithoutValues) {
    // Row one: eight digits print as 01310-200 with |cep and unchanged without it, and the unknown
    // |x stays as written. In omite both fields are blank ("  " counts as blank), so every line
    // with a field goes and fixo stays. [nada] names no column and is left literal. Row two
    // already has its dash. Row three has seven digits, so it is left unformatted. mantem has no
    // omitEmpty and keeps "Nº ".
    EXPECT_EQ(
        printedTexts(
            {{"01310200", "", "  "}, {"01310-200", "7", ""}, {"0131020", "", "x"}},
            {"des_cep", "NroEtq", "nro_pedido"},
            R"(<text name="cep" width="400" height="50">CEP [des_cep|cep] [des_cep] [des_cep|x]</text>
<text name="omite" width="400" height="50" omitEmpty="1">Nº [NroEtq]
Ped: [nro_pedido]
fixo
[NroEtq][nro_pedido] [nada]</text>
<text name="mantem" width="400" height="50">Nº [NroEtq]</text>)"),
        (QStringList{"CEP 01310-200 01310200 [des_cep|x]", "fixo", "Nº ",
                     "CEP 01310-200 01310-200 [des_cep|x]", "Nº 7\nfixo\n7 [nada]", "Nº 7",
                     "CEP 0131020 0131020 [des_cep|x]", "Ped: x\nfixo\nx [nada]", "Nº "}));
}

// A part in braces prints when one of its fields has a value and is left out
// with its separators when none has, so that a sender without street, number
// or district prints no ", -  -"; a value of separators alone is no value.
TEST(FieldFormatTest, PartsInBracesGoWithTheirEmptyFields) {
    // First row: street and number are empty, so their braced parts go, and the CEP part prints.
    // ", " is separators alone, so the Rua line and the bare des_log line both go. Braces with no
    // field, or with an unknown one, and an unmatched brace print literally.
    EXPECT_EQ(
        printedTexts(
            {{"JOSE SILVA", "", "", "20040002", ", "}, {"ANA", "Rua A", "10", "", "RUA B, 5"}},
            {"rem_nom", "rem_log", "rem_nro", "rem_cep", "des_log"},
            R"(<text name="rem" width="400" height="50" omitEmpty="1">[rem_nom]{ - [rem_log]}{, [rem_nro]}{ - CEP [rem_cep|cep]}
{Rua: [des_log]}
[des_log]
{fixo} {[nada]} { [rem_nom]</text>)"),
        (QStringList{"JOSE SILVA - CEP 20040-002\n{fixo} {[nada]} { JOSE SILVA",
                     "ANA - Rua A, 10\nRua: RUA B, 5\nRUA B, 5\n{fixo} {[nada]} { ANA"}));
}

TEST_F(FillEventTest, SetUpBeforeThePrintStaysAndDrawingChangesGoAfterIt) {
    // Text set before prepare() changes the template and stays. Hiding done in the handler is
    // undone after preparation, so Fechamento is visible again.
    report.findObject("txtData")->setText("25/12/2020");
    report.setFillHandler([](QStringList&, ReportObject& view) { view.setVisible(false); });
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(report.prepared().page(0).items.empty());
    EXPECT_TRUE(report.findObject("Fechamento")->visible());
    // An empty handler turns filling off, so the second preparation prints the text set earlier on
    // every record.
    report.setFillHandler({});
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(drawn("txtData")[2].text, "25/12/2020");
}

TEST_F(FillEventTest, AFailingHandlerPassesThroughAndPutsTheObjectsBack) {
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        view.setVisible(false);
        if (data.current() == 1)
            throw ReportError("falha no preenchimento");
    });
    // The exception from record 1 leaves prepare(), and the objects' visibility and the cursor are
    // put back as they were.
    EXPECT_THROW(report.prepare(), ReportError);
    EXPECT_TRUE(report.findObject("txtNome")->visible());
    EXPECT_EQ(data.current(), 0);
}

// The report's own progress display follows the records laid out, from none
// to all, at most about a hundred times, and hears the end of a failed
// preparation too.
TEST_F(FillEventTest, APreparationTellsItsProgressDisplayFromNoneToAll) {
    EXPECT_FALSE(report.showsProgress());
    QList<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("R%1BR").arg(i), "Ana", ""});
    test::writeDataSet(install.path("ImpQlk.csv"), rows);
    data.open(install.path("ImpQlk.csv"));
    std::vector<std::pair<int, int>> calls;
    report.setProgressDisplay([&](int done, int total) { calls.emplace_back(done, total); });
    EXPECT_TRUE(report.showsProgress());
    ASSERT_TRUE(report.prepare());
    // 1000 records: the first call reports 0 of 1000 and the last 1000 of 1000, with counts
    // strictly rising. At most 102 calls allows about a hundred steps plus both ends.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_LE(calls.size(), 102u);
    EXPECT_EQ(calls.front(), std::make_pair(0, 1000));
    EXPECT_EQ(calls.back(), std::make_pair(1000, 1000));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LT(calls[i - 1].first, calls[i].first);

    calls.clear();
    report.setFillHandler([&](QStringList&, ReportObject&) {
        if (data.current() == 500)
            throw ReportError("falha no preenchimento");
    });
    EXPECT_THROW(report.prepare(), ReportError);
    ASSERT_FALSE(calls.empty());
    // After a throw at record 500, the last call still reports the full count.
    EXPECT_EQ(calls.back(), std::make_pair(1000, 1000));
}

TEST_F(FillEventTest, LoadingATemplateCreatesFreshObjectsAndKeepsSourceAndHandler) {
    int calls = 0;
    report.setFillHandler([&](QStringList&, ReportObject&) { ++calls; });
    report.findObject("txtNome")->setVisible(false);
    // load() replaces the objects with the new template's, so Fechamento is gone and the hidden
    // txtNome comes back visible. The data source and handler stay: one object times three records
    // gives three calls.
    report.load(parseTemplate(
        test::templateXml(R"(<text name="txtNome" width="10" height="10">[des_nom]</text>)"),
        "outro.lrf"));
    EXPECT_EQ(report.findObject("Fechamento"), nullptr);
    ASSERT_NE(report.findObject("txtNome"), nullptr);
    EXPECT_TRUE(report.findObject("txtNome")->visible());
    EXPECT_EQ(report.dataSource(), &data);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(calls, 3);
}

// Ten records on a four-per-sheet layout.
class RangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QList<QStringList> rows;
        for (int i = 0; i < 10; ++i)
            rows.append({QStringLiteral("R%1").arg(i)});
        test::writeDataSet(install.path("ImpQlk.csv"), rows);
        data.open(install.path("ImpQlk.csv"));
        report.setDataSource(&data);
    }
    QStringList pageTexts(int page) const {
        QStringList texts;
        for (const DrawItem& item : report.prepared().page(page).items)
            texts << item.text;
        return texts;
    }

    test::TempInstall install;
    DataSource data{{"ect_reg"}};
    // Cells are 1000 wide and 1300 high, two columns by two rows, on a page of 215.9 by 279.4 mm.
    Report report = test::reportFrom(
        R"(<text name="t" x="5" y="5" width="100" height="30">[ect_reg]</text>)",
        R"(width="215.9" height="279.4")", R"(width="1000" height="1300" columns="2" rows="2")");
};

TEST_F(RangeTest, AllRecordsFillTheSheetsInReadingOrder) {
    ASSERT_TRUE(report.prepare());
    // Ten records at four a page make three pages, the last one holding two records.
    ASSERT_EQ(report.prepared().pageCount(), 3);
    EXPECT_EQ(pageTexts(0), (QStringList{"R0", "R1", "R2", "R3"}));
    EXPECT_EQ(pageTexts(2), (QStringList{"R8", "R9"}));
    const auto items = report.prepared().page(0).items;
    // Reading order: cell 1 is to the right at x 1000 + 5, cell 2 is below at y 1300 + 5.
    EXPECT_EQ(items[1].rect.topLeft(), QPoint(1005, 5));
    EXPECT_EQ(items[2].rect.topLeft(), QPoint(5, 1305));
    EXPECT_EQ(items[3].rect.topLeft(), QPoint(1005, 1305));
}

TEST_F(RangeTest, NRecordsFromTheCursorAsTheBatchesMoveIt) {
    // Each prepare() takes the four records from the cursor. The loop then moves the cursor past
    // them until eof, so the third batch holds only two.
    data.setRangeFromCurrent(4);
    QList<QStringList> batches;
    while (!data.eof()) {
        ASSERT_TRUE(report.prepare());
        EXPECT_EQ(report.prepared().pageCount(), 1);
        batches << pageTexts(0);
        for (int i = 0; i < 4 && !data.eof(); ++i)
            data.next();  // what the batch printing does
    }
    EXPECT_EQ(batches, (QList<QStringList>{
                           {"R0", "R1", "R2", "R3"}, {"R4", "R5", "R6", "R7"}, {"R8", "R9"}}));
    EXPECT_FALSE(report.prepare());  // nothing left in the range
}

TEST_F(RangeTest, FirstPageMarginsAndLeftPositionMoveTheCells) {
    report.setUseMargins(true);
    report.setMargins(40, 0, 30, 0);
    report.setLeftPosition(50);
    ASSERT_TRUE(report.prepare());
    // Margins of (40, 0, 30, 0) put 40 at the top and 30 on the left. 30 + 50 + 5 gives x 85, and
    // 40 + 5 gives y 45.
    EXPECT_EQ(report.prepared().page(0).items[0].rect.topLeft(), QPoint(30 + 50 + 5, 40 + 5));
    report.setUseMargins(false);
    report.setLeftPosition(0);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.prepared().page(0).items[0].rect.topLeft(), QPoint(5, 5));
}

TEST_F(RangeTest, WithoutAPrinterThePageIsTheTemplatesInTheRequestedOrientation) {
    report.setCustomPaper(28, 42);  // what a label kind asks before its PDF export
    report.setOrientation(Orientation::Landscape);
    // The custom paper is only recorded in pageRequest. Without a printer, the prepared paper is
    // the template's 215.9 by 279.4 mm, and landscape swaps its size to 279.4 by 215.9.
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.prepared().format.paperMm, QSizeF(215.9, 279.4));
    EXPECT_EQ(report.prepared().format.sizeMm(), QSizeF(279.4, 215.9));
    EXPECT_EQ(report.pageRequest().customPaper, QSize(28, 42));
    report.setPrinterIndex(-1);  // names no printer
    EXPECT_EQ(report.pageFormat().paperMm, QSizeF(215.9, 279.4));
}

}  // namespace
}  // namespace qlk::report
