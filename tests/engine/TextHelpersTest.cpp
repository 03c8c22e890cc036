/*
 * Table-driven tests for the engine's text helpers (capitalising, trimming, upper-casing, the
 * postal check digit, the additional-services code, byte padding and the integer part of money),
 * for file deletion and for the Brazilian number writer and readers. Each table holds pairs that
 * run through one helper. The input is streamed into the failure message, so a failing row names
 * itself. The tests share no state, and the file test works in a temporary folder that is removed
 * when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/Numbers.h"
#include "engine/TextHelpers.h"
#include "tests/support/QtPrinters.h"

namespace qlk::engine {
namespace {

// One input and the text the helper must return for it; string literals convert to QString, so the
// tables stay plain.
struct TextCase {
    QString input;
    QString expected;
};

// The cases put a capital at the start of the text and after a space, '(', '[', ']' or an
// apostrophe. Letters after a hyphen or a digit, and all other letters, become small, so "O'NEIL"
// gives "O'neil" and "1a" stays as it is.
TEST(Capitaliza, CapitalisesAfterTheFiveWordStarts) {
    const TextCase cases[] = {
        {"", ""},
        {"JOSÉ DA SILVA (ÉDEN) [teste]x", "José Da Silva (Éden) [Teste]X"},
        {"ÁGUA BRANCA", "Água Branca"},
        {"NO VIZINHO, RUA TESTE, 1500, MAXIMO 50 CARACTERES",
         "No Vizinho, Rua Teste, 1500, Maximo 50 Caracteres"},
        {"sao joao-batista", "Sao Joao-batista"},
        {"1a travessa", "1a Travessa"},
        {"d'ávila o'NEIL", "D'ávila O'neil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Capitaliza(c.input), c.expected) << c.input.toStdString();
    }
}

// Only characters with code 0 to 32 are cut, and only at the two ends. DEL (127) and the no-break
// space (U+00A0) are above 32, so they stay even at the ends.
TEST(TrimControls, CutsCodesUpTo32AtBothEndsOnly) {
    const TextCase cases[] = {
        {"", ""},
        {"   ", ""},
        {QString(QChar(0)) + " x" + QChar(0x1F), "x"},
        {" \t\x01 a b \r\n", "a b"},  // blanks and controls inside stay
        {"a\tb", "a\tb"},
        {"\x7F x \x7F", "\x7F x \x7F"},  // DEL is above 32
        {QString::fromUtf8("\u00A0x\u00A0"), QString::fromUtf8("\u00A0x\u00A0")},  // no-break space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimControls(c.input), c.expected) << c.input.toStdString();
    }
}

// Accented letters, ß and ÿ are not changed. The last row checks the characters on either side of
// 'a' to 'z' and 'A' to 'Z', so no off-by-one widens the range.
TEST(UpperAscii, UpperCasesOnlyAToZ) {
    const TextCase cases[] = {
        {"", ""},
        {"abc xyz", "ABC XYZ"},
        {"Rua 12-b, apto. 3", "RUA 12-B, APTO. 3"},
        {QString::fromUtf8("ação José ß ÿ"), QString::fromUtf8("AçãO JOSé ß ÿ")},
        {"`{@[", "`{@["},  // the neighbours of the letters in the code table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upperAscii(c.input), c.expected) << c.input.toStdString();
    }
}

// The capitals the labels print: the letters of Portuguese as well, each the
// same number of bytes as its small letter; every other character stays.
TEST(UpperPortuguese, UpperCasesTheLettersOfPortugueseInPlace) {
    const TextCase cases[] = {
        {"", ""},
        {"josé antônio brandão", "JOSÉ ANTÔNIO BRANDÃO"},
        {"Rua Barão do Açaí, 12-b", "RUA BARÃO DO AÇAÍ, 12-B"},
        {"àáâãçéêíóôõúü", "ÀÁÂÃÇÉÊÍÓÔÕÚÜ"},
        {"ÀÁÂÃÇÉÊÍÓÔÕÚÜ AZ", "ÀÁÂÃÇÉÊÍÓÔÕÚÜ AZ"},
        {"è ì ò ù ñ ß ÿ ë ï ö", "è ì ò ù ñ ß ÿ ë ï ö"},
        {"\u00f7\u00d7`{@[", "\u00f7\u00d7`{@["},  // ÷ and × sit among the letters
        {QString("coração") + QChar(0xFFFD), QString("CORAÇÃO") + QChar(0xFFFD)},
    };
    for (const auto& c : cases) {
        const QString upper = upperPortuguese(c.input);
        EXPECT_EQ(upper, c.expected) << c.input.toStdString();
        // The UTF-8 length must not change, so a label laid out by bytes keeps its width after
        // upper-casing.
        EXPECT_EQ(upper.toUtf8().size(), c.input.toUtf8().size()) << c.input.toStdString();
    }
}

// Seven digits read the same as eight with a leading zero, as "2345678" and "02345678" show. Too
// few digits or a non-digit gives an empty result. The digit of "00000000" comes out as two
// characters.
TEST(DigitoCep, ChecksEightDigitsAfterOneLeadingZero) {
    const TextCase cases[] = {
        {"02345678", "5"},   {"2345678", "5"}, {"99999999", "8"}, {"10000009", "0"},
        {"00000000", "10"},  {"123", ""},      {"02345-678", ""}, {"", ""},
        {"0234567899", "5"},  // characters after the eighth are ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigitoCep(c.input), c.expected) << c.input.toStdString();
    }
}

// The cases show a zero-padded string of 12 characters that is never cut when longer. Service
// names match only in capitals. A value read as positive (in thousands form or with a decimal
// point) adds a code, and a non-blank code argument takes that code's place. A zero, negative or
// unreadable value adds nothing, so "1.23,45" gives the same result as "0.000,00".
TEST(ServicosAdicionaisDM, AppendsTheCodesInTheirFixedOrder) {
    struct Case {
        QString services, value, code, expected;
    };
    const Case cases[] = {
        {"AR MP", "150,00", "", "010219000000"},
        {"AD", "0", "", "013700000000"},
        {"AR", "1.234,56", "", "011900000000"},  // money with thousands separators
        {"AR", "12.345,67", "", "011900000000"},
        {"AR", "1.234.567", "", "011900000000"},
        {"AR", "0.000,00", "", "010000000000"},
        {"AR", "-2.500,00", "", "010000000000"},
        {"AR", "1.234", "", "011900000000"},    // a decimal point: 1.234
        {"AR", "1.23,45", "", "010000000000"},  // neither form
        {"", "", "", "000000000000"},
        {"e-AR VD", "10.5", "76", "017600000000"},
        {"AT TD PR", "abc", "", "015715000000"},
        {"ar mp", "1", " ", "190000000000"},  // case-sensitive; blank code gives "19"
        {"AR", "5", "1234", "011234000000"},
        {"AR MP AD TD PR", "9", "7654",
         "0102765437571"
         "5"},  // longer than 12: not cut
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServicosAdicionaisDM(c.services, c.value, c.code), c.expected)
            << c.services.toStdString() << " / " << c.value.toStdString();
    }
}

// With the flag set the padding goes on the left ("12" becomes "00012"), and a cut keeps the first
// bytes. A length of zero or below gives an empty result.
TEST(CompletaTexto, CutsAndPadsByBytes) {
    EXPECT_EQ(CompletaTexto("12", "0", 5, true), "00012");
    EXPECT_EQ(CompletaTexto("ABCDEFG", " ", 5, false), "ABCDE");
    EXPECT_EQ(CompletaTexto("", " ", 3, false), "   ");
    EXPECT_EQ(CompletaTexto("123456", "0", 5, true), "12345");
    EXPECT_EQ(CompletaTexto("abc", "0", 0, true), "");
    EXPECT_EQ(CompletaTexto("abc", "0", -2, false), "");
    // "ção" is five bytes: a cut at 1 splits the "ç", the pad counts bytes.
    EXPECT_EQ(CompletaTexto(QString("ção").toUtf8(), " ", 1, false), QByteArray("\xC3"));
    // "ç" is two bytes, so two zeros fill the four bytes.
    EXPECT_EQ(CompletaTexto(QString("ç").toUtf8(), "0", 4, true), QByteArray("00\xC3\xA7"));
}

// A comma is the decimal mark, and a valid thousands form is read whole. Otherwise a point is a
// decimal mark ("1.234" gives 1). Forms that are neither, and unreadable text, give "0".
TEST(ValorInteiro, TakesTheIntegerPartTowardZero) {
    const TextCase cases[] = {
        {"", "0"},
        {"abc", "0"},
        {"150,75", "150"},
        {"12,9", "12"},
        {"-3,7", "-3"},
        {"42", "42"},
        {"0,99", "0"},
        {"10.5", "10"},
        {"1.234,56", "1234"},
        {"12.345,67", "12345"},
        {"1.234.567", "1234567"},
        {"-2.500,99", "-2500"},
        {"1.234", "1"},
        {"1.23,4", "0"},
        {"12.3456,7", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValorInteiro(c.input), c.expected) << c.input.toStdString();
    }
}

// The helper removes the visible plain files at the top level. Dot-files and files in subfolders
// stay.
TEST(ApagaArquivos, DeletesOnlyPlainVisibleFiles) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkdir("sub");
    for (const QString name : {"a.bmp", "b.txt", ".hidden", "sub/inside.bmp"}) {
        QFile f(root + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ApagaArquivos(root);
    EXPECT_FALSE(QFile::exists(root + "/a.bmp"));
    EXPECT_FALSE(QFile::exists(root + "/b.txt"));
    EXPECT_TRUE(QFile::exists(root + "/.hidden"));
    EXPECT_TRUE(QFile::exists(root + "/sub/inside.bmp"));
    // A folder that does not exist must return without a crash or an exception.
    ApagaArquivos(root + "/missing");
}

// Halves round away from zero even where the double lies just below them (1.005 and 2.675). A
// carry can open a new group, so 999999.995 gives "1.000.000,00".
TEST(Numbers, BrazilianPatternRoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {1230.5, 2, "1.230,50"}, {0.5, 3, "0,500"},      {1234.567, 3, "1.234,567"},
        {1.005, 2, "1,01"},      {2.675, 2, "2,68"},     {999999.995, 2, "1.000.000,00"},
        {-1.5, 2, "-1,50"},      {0.004, 2, "0,00"},     {1234567890.12, 2, "1.234.567.890,12"},
        {100, 2, "100,00"},      {0.1 + 0.2, 2, "0,30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formataBrasileiro(c.value, c.decimals), QString(c.expected)) << c.value;
    }
}

// Groups of three after a head of one to three digits, with comma decimals or at least two groups.
// A sign is optional, but blanks, exponents, an empty decimal part and a lone "1.234" are refused.
TEST(Numbers, ThousandsFormNeedsWholeGroupsAndDecimalsOrTwoGroups) {
    const struct {
        const char* text;
        double value;
    } read[] = {{"1.234,56", 1234.56},  {"12.345,67", 12345.67},      {"123.456,7", 123456.7},
                {"1.234.567", 1234567}, {"1.000.000,01", 1000000.01}, {"+1.000,5", 1000.5},
                {"-2.500,00", -2500}};
    for (const auto& c : read) {
        EXPECT_EQ(lerComMilhares(c.text), c.value) << c.text;
    }
    for (const char* other : {"", "1.234", "1234,56", "150,00", "10.5", "1.23,4", "1.2345,6",
                              "1234.567,8", ".234,5", "1.234,", "1.234,5e3", " 1.234,56",
                              "1..234,5", "1.234.56", "1,234.56", "abc", "1.234,56 "}) {
        EXPECT_FALSE(lerComMilhares(other).has_value()) << other;
    }
}

// Leading blanks are allowed but trailing ones are not, and any value beyond the 32-bit int range
// is refused.
TEST(Numbers, IntegerReadingIsStrictDecimal) {
    EXPECT_EQ(lerInteiro("04014"), 4014);
    EXPECT_EQ(lerInteiro(" \t-12"), -12);
    EXPECT_EQ(lerInteiro("+7"), 7);
    EXPECT_EQ(lerInteiro("2147483647"), 2147483647);
    // 2147483648 does not fit in an int, so the minimum is written as a difference.
    EXPECT_EQ(lerInteiro("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", " ", "4014 ", "ABC", "2147483648", "1e3", "0x10", "$10", "-"}) {
        EXPECT_FALSE(lerInteiro(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace qlk::engine
