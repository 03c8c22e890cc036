// Tests the engine's postal symbols end to end: the texts built from a data set row, the square
// pictures drawn from an encoded matrix, and the three builders that read the data set file and
// write one BMP per row into the TempDM folder. Rows are made through test::ExpectedRow and split
// back with separaValores, so each text test sees a row shaped the way the builders see one.
// Pictures are checked by reading them back with ZXing and comparing the decoded bytes with the
// expected text. The builder fixture counts program-end requests through the installed handler and
// records progress in a RecordingProgress, so each builder's failure path (dialog, hidden view,
// end request) can be told apart. The macro is defined before the ZXing header is included so that
// it takes effect there.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include "engine/Errors.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/ProgramEnd.h"
#include "engine/Progress.h"
#include "engine/ProgressWindow.h"
#include "engine/Settings.h"
#include "engine/Symbols.h"
#include "engine/SymbolsImage.h"
#include "engine/SymbolsText.h"
#include "engine/TestJobs.h"
#include "tests/engine/JobFixtures.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

using Columns = QList<QPair<const char*, QByteArray>>;

// A data set row with the given columns, every other one empty.
DataSetRow row(const Columns& columns) {
    // Serialising and splitting again means the text functions get a row exactly as a builder
    // would read it from the file.
    test::ExpectedRow expected;
    for (const auto& [name, value] : columns) {
        expected.set(name, QString::fromUtf8(value));
    }
    // The bytes hold a single row, so the split yields that one row.
    return separaValores(expected.bytes());
}

// A complete postal row: every column a symbol reads.
Columns postalRow(const QByteArray& ectReg = "AB123456789BR") {
    // The tracking code is the third entry on purpose: builder tests read columns[2] as the
    // bitmap's file name.
    return {{"des_cep", "04567-890"}, {"rem_cep", "01310-100"},   {"ect_reg", ectReg},
            {"ect_adc", "AR"},        {"ect_vdc", "150,00"},      {"ctt_car", "67599079"},
            {"ect_srv", "3956"},      {"vol_pos", "1"},           {"des_nro", "10"},
            {"des_cpl", "Apto 31"},   {"des_tel", "11999998888"}, {"vol_obs1", "  Fragil  "},
            {"sigla_AD", "XYZ"}};
}

// Names are compared with qstrcmp because the char pointers in two lists differ even for equal
// names. Every column with a matching name is overwritten, and an unknown name is appended, so
// with(postalRow(), {{"des_nro", "99"}}) keeps 13 columns while {{"x", "1"}} makes 14.
Columns with(Columns columns, const Columns& changes) {
    for (const auto& change : changes) {
        bool replaced = false;
        for (auto& column : columns) {
            if (qstrcmp(column.first, change.first) == 0) {
                column.second = change.second;
                replaced = true;
            }
        }
        if (!replaced) {
            columns.append(change);
        }
    }
    return columns;
}

// Fields carry their own padding, so plain concatenation with no separator gives the expected
// symbol text.
QByteArray joined(const QList<QByteArray>& fields) {
    QByteArray text;
    for (const QByteArray& field : fields) {
        text += field;
    }
    return text;
}

// The Data Matrix fields of postalRow(), in order.
QList<QByteArray> postalFields() {
    // Traced from postalRow(): the CEP loses its dash, des_nro is left-aligned to 5, des_cpl to 20
    // and the trimmed observation to 30, ctt_car is zero-padded to 10, ect_srv to 5, vol_pos to 2,
    // des_tel to 12, and "150,00" keeps its integer part padded to "00150". Field 5 matches the
    // distance from the digit sum of the first eight CEP digits to the next multiple of ten:
    // 0+4+5+6+7+8+9+0 = 39 gives 1.
    return {"04567890",
            "00000",
            "01310100",
            "00000",
            "1",
            "51",
            "AB123456789BR",
            "017600000000",
            "0067599079",
            "03956",
            "01",
            "10   ",
            "Apto 31             ",
            "00150",
            "011999998888",
            "-00.000000",
            "-00.000000",
            "|",
            "Fragil                        "};
}

// ---------------------------------------------------------------- texts

struct DataMatrixCase {
    // Shown by PrintTo as the case name and streamed with a failing expectation.
    const char* what;
    // Column changes applied over postalRow() with with().
    Columns changes;
    // Only the listed fields differ from postalFields(); every other field must stay as the
    // complete row has it.
    QList<QPair<int, QByteArray>> fields;  // field number (1-based) and its value
};

// Lets gtest print the case by its description rather than as raw bytes.
void PrintTo(const DataMatrixCase& c, std::ostream* os) {
    *os << c.what;
}

class DataMatrixTextTest : public ::testing::TestWithParam<DataMatrixCase> {};

// The expected text is postalFields() with the case's overrides, so each case states only what its
// change moves.
TEST_P(DataMatrixTextTest, FieldsFollowTheRow) {
    const DataMatrixCase& c = GetParam();
    QList<QByteArray> fields = postalFields();
    for (const auto& [number, value] : c.fields) {
        // Field numbers count from 1, as in the case lists, so they are shifted to the list index.
        fields[number - 1] = value;
    }
    EXPECT_EQ(textoDataMatrix(row(with(postalRow(), c.changes))), joined(fields)) << c.what;
}

// Cases show the text rules: the CEP is zero-padded on the left but never cut, so "123456789"
// stays whole and its digit comes from the first eight (sum 36 gives 4); the declared value and
// the number, phone and contract fields keep their leading characters when too long; the service
// code is trimmed before padding; the tracking code goes in untouched; and the services field's
// declared-value pair follows the service code, with "19" for an empty or unlisted code.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataMatrixTextTest,
    ::testing::Values(
        DataMatrixCase{"complete row", {}, {}},
        // Not padded before the check digit, so the digit is empty and the
        // text one byte shorter.
        DataMatrixCase{"six-digit CEP", {{"des_cep", "123456"}}, {{1, "00123456"}, {5, ""}}},
        DataMatrixCase{
            "longer CEP is not cut", {{"des_cep", "123456789"}}, {{1, "123456789"}, {5, "4"}}},
        DataMatrixCase{
            "declared value cut to its first digits", {{"ect_vdc", "123456,78"}}, {{14, "12345"}}},
        DataMatrixCase{"generic declared-value code",
                       {{"ect_srv", "4162"}},
                       {{8, "011900000000"}, {10, "04162"}}},
        DataMatrixCase{"second declared-value code",
                       {{"ect_srv", "3891"}, {"ect_adc", "e-AR MP VD"}, {"ect_vdc", "10,00"}},
                       {{8, "010275000000"}, {10, "03891"}, {14, "00010"}}},
        DataMatrixCase{
            "no declared value", {{"ect_vdc", ""}}, {{8, "010000000000"}, {14, "00000"}}},
        DataMatrixCase{
            "empty service code", {{"ect_srv", ""}}, {{8, "011900000000"}, {10, "00000"}}},
        DataMatrixCase{"blanks around the service code", {{"ect_srv", " 3956 "}}, {}},
        DataMatrixCase{"long observation is cut",
                       {{"vol_obs1", "Entregar somente ao destinatario indicado"}},
                       {{19, "Entregar somente ao destinatar"}}},
        DataMatrixCase{"empty observation", {{"vol_obs1", ""}}, {{19, QByteArray(30, ' ')}}},
        DataMatrixCase{"long fields are cut",
                       {{"ctt_car", "123456789012"},
                        {"vol_pos", "123"},
                        {"des_nro", "1234567"},
                        {"des_tel", "55119999988887"}},
                       {{9, "1234567890"}, {11, "12"}, {12, "12345"}, {15, "551199999888"}}},
        DataMatrixCase{"tracking code as it is", {{"ect_reg", " AB12 "}}, {{7, " AB12 "}}}));

// The QR text shares the first fifteen Data Matrix fields, then has zero coordinates and ends at
// the separator with no observation.
TEST(QrCodeTextTest, GenericCodeAndEmptyCoordinatesWithoutObservation) {
    // Fields 1 to 15, from the destination CEP through the phone.
    QList<QByteArray> fields = postalFields().mid(0, 15);
    // Index 7 is field 8, the services field, which takes the generic declared-value pair even
    // though ect_srv is 3956.
    fields[7] = "011900000000";  // the service's own code is not used
    fields += {"0000000000", "0000000000", "|"};
    EXPECT_EQ(textoQrCode(row(postalRow())), joined(fields));
}

// The receipt text is the first eleven characters of the tracking code, then "AA", then sigla_AD
// as it is: "AB123456789BR" gives "AB123456789" + "AA" + "XYZ", while a short code such as "AB12"
// stays whole and the blanks around " Q " are kept.
TEST(ReturnReceiptTextTest, FirstElevenOfTheCodeThenLetters) {
    EXPECT_EQ(textoDataMatrixAR(row(postalRow())), QByteArray("AB123456789AAXYZ"));
    EXPECT_EQ(textoDataMatrixAR(row({{"ect_reg", "AB12"}, {"sigla_AD", " Q "}})),
              QByteArray("AB12AA Q "));
}

// ---------------------------------------------------------------- pictures

// Reads the symbol of a picture back; empty when nothing decodes.
QByteArray decode(const QImage& picture, ZXing::BarcodeFormat format) {
    // ZXing's Lum view expects one byte per pixel, so the picture is converted to 8-bit gray first
    // whatever format it was drawn in.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    // The row stride is passed because Qt pads each scanline to a four-byte boundary, which may
    // exceed the width.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format).setTryHarder(true));
    if (!result.isValid()) {
        return {};
    }
    const ZXing::ByteArray& bytes = result.bytes();
    // The raw payload bytes are returned rather than decoded text, so a field cut inside a
    // multi-byte character still compares byte for byte.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Checks every pixel: the module grid must be scaled by a whole number, centred, and must leave
// the rest of the picture white.
TEST(SymbolPictureTest, WholePixelsPerModuleInsideTheMargin) {
    const QByteArray text = textoDataMatrix(row(postalRow()));
    const SymbolMatrix matrix = encodeSymbol(SymbolKind::DataMatrix, text);
    ASSERT_EQ(matrix.rows(), matrix.columns());
    const int modules = matrix.rows();
    // At least 40 modules with 5 pixels each must still fit the picture, which fixes the scale
    // this test expects for a full postal text.
    ASSERT_GE(modules, 40);
    const QImage picture = drawSymbol(matrix);
    ASSERT_EQ(picture.size(), QSize(kSymbolPictureSide, kSymbolPictureSide));
    // A postal label's symbol gets 5 pixels per module: every module is a
    // solid 5 x 5 block, centred, with white all around.
    const int scale = 5;
    ASSERT_LE(modules * scale + 2 * kSymbolMargin, kSymbolPictureSide);
    // Equal white on both sides; the vertical offset is the same because the matrix is square and
    // the picture is square.
    const int left = (kSymbolPictureSide - modules * scale) / 2;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool inside =
                x >= left && y >= left && x < left + modules * scale && y < left + modules * scale;
            // The picture is palette-indexed, with index 1 for dark modules and 0 for white.
            const bool dark = picture.pixelIndex(x, y) == 1;
            // Integer division maps each pixel to its module; with scale 5, pixels left through
            // left+4 all belong to module column 0.
            const bool expected = inside && matrix.isDark((y - left) / scale, (x - left) / scale);
            ASSERT_EQ(dark, expected) << x << "," << y;
        }
    }
    EXPECT_GE(left, kSymbolMargin);
    EXPECT_EQ(decode(picture, ZXing::BarcodeFormat::DataMatrix), text);
}

// True when no pixel within `margin` of the picture's edge is dark.
bool marginIsWhite(const QImage& picture, int margin) {
    // Scans the whole picture but tests only the band of width margin along each of the four
    // edges.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool edge = x < margin || y < margin || x >= picture.width() - margin ||
                              y >= picture.height() - margin;
            if (edge && picture.pixelIndex(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The biggest symbols of each kind must still fit inside the margin at one pixel per module, and
// still decode.
TEST(SymbolPictureTest, LargestSymbolsStillFitWithOnePixel) {
    // Bytes that no encoding mode compresses fill the largest Data Matrix.
    QByteArray bytes;
    // Since 151 is odd, (i * 151 + 17) mod 256 runs through all 256 byte values before repeating,
    // giving data no mode packs tightly.
    for (int i = 0; i < 1500; ++i) {
        bytes += char((i * 151 + 17) % 256);
    }
    const SymbolMatrix largest = encodeSymbol(SymbolKind::DataMatrix, bytes);
    // 144 x 144 is the largest square Data Matrix size, so the 1500 bytes reach the top size.
    EXPECT_EQ(largest.rows(), 144);
    const QImage dm = drawSymbol(largest);
    EXPECT_EQ(dm.size(), QSize(kSymbolPictureSide, kSymbolPictureSide));
    EXPECT_TRUE(marginIsWhite(dm, kSymbolMargin));
    // The finder's solid left edge is there, one pixel per module.
    const int left = (kSymbolPictureSide - 144) / 2;
    // The bottom-left module of the finder pattern is dark, while the pixel just outside it is
    // white, showing the scale is exactly one.
    EXPECT_EQ(dm.pixelIndex(left, left + 143), 1);
    EXPECT_EQ(dm.pixelIndex(left - 1, left + 143), 0);

    // 2900 identical bytes make a QR symbol near its capacity, which must fit and decode just like
    // the Data Matrix.
    const QImage qr = drawSymbol(encodeSymbol(SymbolKind::QrCode, QByteArray(2900, 'y')));
    EXPECT_EQ(qr.size(), QSize(kSymbolPictureSide, kSymbolPictureSide));
    EXPECT_TRUE(marginIsWhite(qr, kSymbolMargin));
    EXPECT_EQ(decode(qr, ZXing::BarcodeFormat::QRCode), QByteArray(2900, 'y'));
}

TEST(SymbolPictureTest, TooMuchDataFailsWithTheEncodersText) {
    try {
        // 4000 digits exceed the largest Data Matrix, so the encoder must throw; its own message
        // must come through non-empty.
        encodeSymbol(SymbolKind::DataMatrix, QByteArray(4000, '9'));
        FAIL() << "encoded";
    } catch (const EngineError& error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
    // 8000 bytes exceed the largest QR symbol.
    EXPECT_THROW(encodeSymbol(SymbolKind::QrCode, QByteArray(8000, 'z')), EngineError);
}

// ---------------------------------------------------------------- builders

using test::RecordingProgress;

// Each test gets a fresh install folder, scripted dialogs and recording view; the program-end
// handler only counts calls, so a builder asking the program to end can be observed without ending
// it.
class SymbolBuilderTest : public ::testing::Test {
protected:
    SymbolBuilderTest() {
        setProgramEndHandler([this] { ++endRequests; });
    }
    // The handler captures this fixture, so it is cleared before the fixture goes away.
    ~SymbolBuilderTest() override { setProgramEndHandler({}); }

    // Writes every row to ImpQlk.csv; records overrides the count given to builders, which
    // otherwise equals the number of rows.
    void writeDataSet(const QList<Columns>& rows, int records = -1) {
        QByteArray content;
        for (const Columns& columns : rows) {
            test::ExpectedRow expected;
            for (const auto& [name, value] : columns) {
                expected.set(name, QString::fromUtf8(value));
            }
            content += expected.bytes();
        }
        install.writeFile("ImpQlk.csv", content);
        registros = records < 0 ? int(rows.size()) : records;
    }
    QString dataSet() const { return install.path("ImpQlk.csv"); }

    QStringList bitmaps() const {
        // Only files, including hidden ones, sorted by name, so expectations can list exact names
        // in order.
        return QDir(install.path("TempDM")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QImage bitmap(const QString& name) const {
        // The bitmap name is the tracking code with .bmp added; a missing or unreadable file
        // yields a null image.
        return QImage(install.path("TempDM/" + name + ".bmp"), "BMP");
    }

    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    RecordingProgress view;
    int endRequests = 0;
    int registros = 0;  // the job's record count the builders are given
};

// Three rows cover a complete row, a short CEP with a generic service and empty observation, and a
// multi-byte complement.
TEST_F(SymbolBuilderTest, DataMatrixOfEveryRowReadsBack) {
    const QList<Columns> rows = {
        postalRow("AB123456789BR"),
        with(postalRow("CD987654321BR"),
             {{"des_cep", "123456"}, {"ect_srv", "4162"}, {"vol_obs1", ""}}),
        // A cut inside a two-byte character: the bytes go in as they are.
        with(postalRow("EF000000001BR"), {{"des_cpl", "Casa dos fundos ação"}}),
    };
    writeDataSet(rows);
    ASSERT_TRUE(GeraDataMatrix(dataSet(), registros));

    EXPECT_EQ(bitmaps(),
              QStringList({"AB123456789BR.bmp", "CD987654321BR.bmp", "EF000000001BR.bmp"}));
    for (const Columns& columns : rows) {
        // Index 2 is ect_reg, which with() leaves in place when it changes other columns.
        const QString name = QString::fromUtf8(columns[2].second);
        const QImage picture = bitmap(name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_EQ(picture.size(), QSize(kSymbolPictureSide, kSymbolPictureSide));
        EXPECT_EQ(decode(picture, ZXing::BarcodeFormat::DataMatrix), textoDataMatrix(row(columns)))
            << name.toStdString();
    }
    // The 20-byte complement field ends after the first byte of "ç", so that lone byte is in the
    // payload.
    EXPECT_TRUE(decode(bitmap("EF000000001BR"), ZXing::BarcodeFormat::DataMatrix)
                    .contains("Casa dos fundos a\xC3"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(view.message_, QStringLiteral("Aguarde, Criando Códigos De Barras ... "));
    EXPECT_EQ(view.style_, ProgressView::BarStyle::Normal);
    EXPECT_EQ(view.dataMatrixVisible_, true);
    EXPECT_EQ(view.qrVisible_, false);
    // With three records the bar moves once per row.
    EXPECT_EQ(view.repaintedAt_, QList<int>({1, 2, 3}));
    EXPECT_TRUE(view.visible_);
}

// Same rows as the Data Matrix test but written with the QR text, and the QR display shown
// instead.
TEST_F(SymbolBuilderTest, QrCodeOfEveryRowReadsBack) {
    const QList<Columns> rows = {postalRow("AB123456789BR"),
                                 with(postalRow("XY000000002BR"), {{"ect_vdc", "0,00"}})};
    writeDataSet(rows);
    ASSERT_TRUE(GeraQrCode(dataSet(), registros));

    EXPECT_EQ(bitmaps(), QStringList({"AB123456789BR.bmp", "XY000000002BR.bmp"}));
    for (const Columns& columns : rows) {
        const QString name = QString::fromUtf8(columns[2].second);
        EXPECT_EQ(decode(bitmap(name), ZXing::BarcodeFormat::QRCode), textoQrCode(row(columns)));
    }
    EXPECT_EQ(view.dataMatrixVisible_, false);
    EXPECT_EQ(view.qrVisible_, true);
    // The QR build leaves the progress alone.
    EXPECT_EQ(view.message_, "before");
    EXPECT_EQ(view.position_, 37);
    EXPECT_TRUE(view.repaintedAt_.isEmpty());
}

// The receipt builder writes its text per row but never touches the symbol displays.
TEST_F(SymbolBuilderTest, ReturnReceiptOfEveryRowReadsBack) {
    writeDataSet(
        {postalRow("AB123456789BR"), with(postalRow("JK555666777BR"), {{"sigla_AD", "MN"}})});
    ASSERT_TRUE(GeraDataMatrixAR(dataSet(), registros));

    EXPECT_EQ(decode(bitmap("AB123456789BR"), ZXing::BarcodeFormat::DataMatrix),
              QByteArray("AB123456789AAXYZ"));
    EXPECT_EQ(decode(bitmap("JK555666777BR"), ZXing::BarcodeFormat::DataMatrix),
              QByteArray("JK555666777AAMN"));
    EXPECT_EQ(endRequests, 0);
    // Unset means the builder never called the display at all, not that it hid it.
    EXPECT_FALSE(view.dataMatrixVisible_.has_value());
    EXPECT_EQ(view.message_, "before");
}

// Two rows sharing a tracking code write the same file, so the second row's text is what remains.
TEST_F(SymbolBuilderTest, TheLaterOfTwoRowsWithOneCodeStays) {
    const Columns later = with(postalRow("AB123456789BR"), {{"des_nro", "99"}});
    writeDataSet({postalRow("AB123456789BR"), later});
    ASSERT_TRUE(GeraDataMatrix(dataSet(), registros));
    EXPECT_EQ(bitmaps(), QStringList({"AB123456789BR.bmp"}));
    EXPECT_EQ(decode(bitmap("AB123456789BR"), ZXing::BarcodeFormat::DataMatrix),
              textoDataMatrix(row(later)));
}

// Codes holding a path separator or naming "." or ".." are skipped without a dialog; the valid row
// still gets its bitmap and nothing is written elsewhere.
TEST_F(SymbolBuilderTest, CodesThatAreNoFileNameGetNoBitmap) {
    writeDataSet({postalRow("AB/123"), postalRow("AB\\123"), postalRow("."), postalRow(".."),
                  postalRow("OK000000001BR")});
    using Builder = bool (*)(const QString&, int);
    // All three builders must share this rule, tested one after the other on the same data set.
    for (const Builder build : {&GeraDataMatrix, &GeraQrCode, &GeraDataMatrixAR}) {
        EXPECT_TRUE(build(dataSet(), registros));
        // Only the valid row's file remains, and no directory is created from a code.
        EXPECT_EQ(bitmaps(), QStringList({"OK000000001BR.bmp"}));
        EXPECT_TRUE(
            QDir(install.path("TempDM")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_FALSE(install.exists("AB/123.bmp"));
    EXPECT_FALSE(install.exists("123.bmp"));
    EXPECT_FALSE(install.exists("TempDM.bmp"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// With no rows, each builder only prepares TempDM, but the label builder deletes only files while
// the other two empty the folder completely.
TEST_F(SymbolBuilderTest, EmptyDataSetPreparesTheFolderOnly) {
    install.writeFile("TempDM/OLD.bmp", "old");
    install.writeFile("TempDM/keep/inner.bmp", "inner");
    install.writeFile("TempDM/.hidden", "hidden");
    writeDataSet({});

    // The label builder keeps sub-folders and hidden files.
    EXPECT_TRUE(GeraDataMatrix(dataSet(), registros));
    EXPECT_FALSE(install.exists("TempDM/OLD.bmp"));
    EXPECT_TRUE(install.exists("TempDM/keep/inner.bmp"));
    EXPECT_TRUE(install.exists("TempDM/.hidden"));

    // The other two start from an empty folder.
    EXPECT_TRUE(GeraQrCode(dataSet(), registros));
    EXPECT_TRUE(QDir(install.path("TempDM"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A sub-folder is made again so that the receipt builder's own clearing is seen, not the QR
    // builder's.
    install.writeFile("TempDM/keep/inner.bmp", "inner");
    EXPECT_TRUE(GeraDataMatrixAR(dataSet(), registros));
    EXPECT_TRUE(QDir(install.path("TempDM"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A missing folder is created.
    QDir(install.path("TempDM")).removeRecursively();
    EXPECT_TRUE(GeraDataMatrix(dataSet(), registros));
    EXPECT_TRUE(QDir(install.path("TempDM")).exists());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A plain file named TempDM makes the folder impossible, and each builder fails in a different
// way: the label builder shows an error naming the bitmap and hides the view, the QR builder shows
// the same kind of error but leaves the view, and the receipt builder shows a fixed folder message
// and asks the program to end.
TEST_F(SymbolBuilderTest, FolderThatCannotBeMadeStopsEachBuilderItsWay) {
    // A file where the folder should be: no folder can be made, whoever runs.
    install.writeFile("TempDM", "in the way");
    writeDataSet({postalRow("AB123456789BR")});

    EXPECT_FALSE(GeraDataMatrix(dataSet(), registros));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MessageBox::Icon::Error);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("AB123456789BR.bmp"));
    EXPECT_FALSE(view.visible_);

    // Set again so that the QR builder leaving it visible can be told apart from it never being
    // shown.
    view.visible_ = true;
    EXPECT_FALSE(GeraQrCode(dataSet(), registros));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[1].text.contains("AB123456789BR.bmp"));
    EXPECT_TRUE(view.visible_);
    EXPECT_EQ(endRequests, 0);

    // The receipt builder reads no row: a missing data set does not matter.
    QFile::remove(dataSet());
    EXPECT_FALSE(GeraDataMatrixAR(dataSet(), registros));
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[2].caption, "Erro:");
    EXPECT_EQ(dialogs.shown()[2].icon, platform::MessageBox::Icon::Error);
    EXPECT_EQ(dialogs.shown()[2].text,
              QStringLiteral("Erro: Não Consegui Criar O Diretório TempDM. Dê Permissão Ao Usuário "
                             "Logado De Controle Total No Diretório (E Sub-diretórios) Onde O QLK "
                             "Foi Instalado"));
    EXPECT_EQ(endRequests, 1);
    // No builder removes or overwrites the file in the way.
    EXPECT_EQ(install.readFile("TempDM"), "in the way");
}

// The second row is too long for both symbol kinds: its CEP breaks the label and QR texts, and its
// sigla_AD the receipt text.
TEST_F(SymbolBuilderTest, RowThatCannotBeEncodedStopsTheBuild) {
    // Too long for the largest symbol of either kind.
    const QByteArray tooLong(3000, 'a');
    writeDataSet({postalRow("AB000000001BR"),
                  with(postalRow("AB000000002BR"), {{"des_cep", tooLong}, {"sigla_AD", tooLong}}),
                  postalRow("AB000000003BR")});

    EXPECT_FALSE(GeraDataMatrix(dataSet(), registros));
    // The build stops at the failing row, so the first bitmap is kept and the third is never
    // written.
    EXPECT_EQ(bitmaps(), QStringList({"AB000000001BR.bmp"}));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_FALSE(dialogs.shown()[0].text.isEmpty());
    EXPECT_FALSE(view.visible_);

    view.visible_ = true;
    EXPECT_FALSE(GeraQrCode(dataSet(), registros));
    // The QR builder empties the folder and then writes the first row again before stopping.
    EXPECT_EQ(bitmaps(), QStringList({"AB000000001BR.bmp"}));
    EXPECT_TRUE(view.visible_);
    EXPECT_EQ(endRequests, 0);

    EXPECT_FALSE(GeraDataMatrixAR(dataSet(), registros));
    EXPECT_EQ(bitmaps(), QStringList({"AB000000001BR.bmp"}));
    EXPECT_EQ(dialogs.shown().size(), 3);
    // As with the folder error, only the receipt builder asks the program to end.
    EXPECT_EQ(endRequests, 1);
}

// The folder sits at the second bitmap's path, so writing that row fails after the first bitmap is
// written.
TEST_F(SymbolBuilderTest, BitmapThatCannotBeWrittenStopsTheBuild) {
    // The label builder keeps sub-folders, so a folder can sit where the
    // second row's bitmap goes.
    QDir().mkpath(install.path("TempDM/AB000000002BR.bmp"));
    writeDataSet(
        {postalRow("AB000000001BR"), postalRow("AB000000002BR"), postalRow("AB000000003BR")});
    EXPECT_FALSE(GeraDataMatrix(dataSet(), registros));
    EXPECT_TRUE(install.exists("TempDM/AB000000001BR.bmp"));
    EXPECT_FALSE(install.exists("TempDM/AB000000003BR.bmp"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("AB000000002BR.bmp"));
    EXPECT_FALSE(view.visible_);
}

// With no data set file, all three builders throw EngineError instead of showing a dialog or
// asking the program to end.
TEST_F(SymbolBuilderTest, MissingDataSetIsThePrintsError) {
    EXPECT_THROW((void)GeraDataMatrix(install.path("ImpQlk.csv"), registros), EngineError);
    EXPECT_THROW((void)GeraQrCode(install.path("ImpQlk.csv"), registros), EngineError);
    EXPECT_THROW((void)GeraDataMatrixAR(install.path("ImpQlk.csv"), registros), EngineError);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(endRequests, 0);
}

// One case of the bar test: the record count the builder is given can differ from the rows it
// reads.
struct BarCase {
    int records;  // the job's record count
    int rows;     // rows in the data set
    int moves;    // times the bar moves
    int last;     // where it stops
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.records << " records, " << c.rows << " rows";
}

// The fixture's data set and recording view, parameterised by BarCase.
class BarStepTest : public SymbolBuilderTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarStepTest, BarMovesByTheJobsRecordCount) {
    const BarCase c = GetParam();
    QList<Columns> rows;
    for (int i = 0; i < c.rows; ++i) {
        // Only the tracking code is set, and numbers keep every bitmap name distinct.
        rows.append({{"ect_reg", QByteArray::number(i)}});
    }
    writeDataSet(rows, c.records);
    ASSERT_TRUE(GeraDataMatrix(dataSet(), registros));
    EXPECT_EQ(view.repaintedAt_.size(), c.moves);
    EXPECT_EQ(view.position_, c.last);
}

// The cases fit a step of records/100 rows, at least one, with the bar held at 100: 1000 records
// step every 10 rows, so 35 rows move it at 10, 20 and 30; 250 records step every 2, so 5 rows
// move it twice; 150 records step every row, giving 150 moves that stop at 100; 199 and 0 step
// every row.
INSTANTIATE_TEST_SUITE_P(Steps, BarStepTest,
                         ::testing::Values(BarCase{1000, 35, 3, 3},      // every 10 rows
                                           BarCase{150, 150, 150, 100},  // every row, up to 100
                                           BarCase{199, 5, 5, 5}, BarCase{250, 5, 2, 2},
                                           BarCase{0, 2, 2, 2}));

// The whole way: a test job read by the job reader, its symbols built from
// the data set the reader wrote.
TEST_F(SymbolBuilderTest, TestJobRowsReadBackThroughTheReader) {
    // The clock and the stored setting are fixed so the generated test job and the data set the
    // reader writes are reproducible.
    install.fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    GravaIni("Autenticacao", "Constante", "QLKSYMBOLS12");
    GeraXmlTeste("1", 0);
    ASSERT_TRUE(LerXml(caminhoXmlTeste(), false, 0).Ok);
    // The reader's own data set and record count are passed, as a real run would do after reading
    // a job.
    ASSERT_TRUE(GeraDataMatrix(dataSetPath(), ContadorRegistros));
    EXPECT_EQ(bitmaps().size(), 8);

    // Every test-job row shares these fields; only the tracking code, services, service code and
    // declared value vary.
    const auto text = [](const QByteArray& reg, const QByteArray& services,
                         const QByteArray& service, const QByteArray& declared) {
        return joined({"01310100", "00000", "01310100", "00000", "4", "51", reg, services,
                       "0067599079", service, "01", "1500 ", "3 Andar - 39 Sem Che", declared,
                       "001133334444", "-00.000000", "-00.000000", "|",
                       "PRIMEIRA OBSERVACAO           "});
    };
    // No declared value: only the return receipt and own-hands codes.
    EXPECT_EQ(decode(bitmap("SS000000015BR"), ZXing::BarcodeFormat::DataMatrix),
              text("SS000000015BR", "010200000000", "12556", "00000"));
    // "100.22" reads 10022 for the reader's " VD" and 100 in the symbol.
    EXPECT_EQ(decode(bitmap("SS000000045BR"), ZXing::BarcodeFormat::DataMatrix),
              text("SS000000045BR", "010219000000", "14745", "00100"));

    // The receipt text of the same row uses its first eleven characters and the job's sigla.
    ASSERT_TRUE(GeraDataMatrixAR(dataSetPath(), ContadorRegistros));
    EXPECT_EQ(decode(bitmap("SS000000045BR"), ZXing::BarcodeFormat::DataMatrix),
              QByteArray("SS000000045AATST"));
}

// With the real progress window the symbol being built shows in its display.
TEST_F(SymbolBuilderTest, ProgressWindowShowsTheSymbol) {
    // The real window replaces the recording view only for this test and is handed back at the
    // end.
    ProgressWindow window;
    setProgressView(&window);
    window.show();
    writeDataSet({postalRow("AB123456789BR")});
    const bool built = GeraQrCode(dataSet(), registros);
    EXPECT_TRUE(window.isSymbolVisible(ProgressView::Symbol::QrCode));
    EXPECT_FALSE(window.isSymbolVisible(ProgressView::Symbol::DataMatrix));
    // The QR picture is shown in the label the window names CodQR.
    const auto* display = window.findChild<QLabel*>("CodQR");
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->pixmap().isNull());

    // A failed label build closes (hides) the window.
    QFile::remove(install.path("TempDM/AB123456789BR.bmp"));
    install.writeFile("TempDM/AB123456789BR.bmp/inside", "x");
    EXPECT_FALSE(GeraDataMatrix(dataSet(), registros));
    EXPECT_FALSE(window.isVisible());
    // The recording view is restored before the window goes out of scope, so the engine does not
    // keep a pointer to it.
    setProgressView(&view);
    EXPECT_TRUE(built);
}

// Asking the program to end must return to the caller at once and end the event loop afterwards
// with exit code 0.
TEST(ProgramEndTest, RequestTakesEffectInTheEventLoop) {
    bool returned = false;
    QTimer::singleShot(0, [&returned] {
        requestProgramEnd();
        returned = true;  // the caller goes on; the loop ends afterwards
    });
    // Should the request be lost, end the loop with a failure code.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    fallback.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace qlk::engine
