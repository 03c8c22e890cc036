/*
 * Tests the two return-receipt fill handlers, "AREnterRect" and "ARDataMatrixEnterRect". Each test
 * writes one or more data set rows through the fixture's registro or registros. It then runs a
 * handler once on a text or picture object, either on a copy through desenha or on a kept object
 * through preenche. It checks the text, visibility or picture the handler leaves. The rows are
 * read from the record the data source stands on, so the tests that reuse one object call
 * dados.next() between drawings.
 */
#include <gtest/gtest.h>

#include "tests/engine/FillTestSupport.h"

namespace qlk::engine {
namespace {

using report::ReportObject;
using ReturnReceiptFill = testing::FillFixture;

// Handler name of the traditional receipt, which fills txtDestinatarioAR; its txtDestinatario
// keeps the template text.
const QString kAr = QStringLiteral("AREnterRect");
// Handler name of the Data Matrix receipt, which fills txtDestinatario, txtDestinatario1,
// DataMatrix, Box, txtAdicionais and AgeStoMcu.
const QString kArDm = QStringLiteral("ARDataMatrixEnterRect");

// The recipient's name is 70 characters long, so the expected blocks show it cut to 60 on the
// traditional receipt and to 50 on the Data Matrix one.
const testing::Linha kDestinatario{
    {"des_nom", QString(70, 'n')}, {"des_acd", "aos cuidados de josé"},
    {"des_log", "RUA A, 1"},       {"des_cpl", "AP 2"},
    {"des_brr", "Centro"},         {"des_cep", "04567890"},
    {"des_cid", "Campinas"},       {"des_uf", "SP"}};

TEST_F(ReturnReceiptFill, RecipientBlocks) {
    registro(kDestinatario);
    EXPECT_EQ(desenha(kAr, texto("txtDestinatarioAR")).text(),
              (QStringList{QString(60, 'n'), "AOS CUIDADOS DE JOSÉ", "RUA A, 1 AP 2 Centro",
                           "04567-890  -  Campinas - SP"}));
    EXPECT_EQ(desenha(kArDm, texto("txtDestinatario")).text(),
              (QStringList{QString(50, 'n'), "AOS CUIDADOS DE JOSÉ", "RUA A, 1 AP 2 - Centro"}));
    EXPECT_EQ(desenha(kArDm, texto("txtDestinatario1")).text(),
              (QStringList{QString(50, 'n'), "AOS CUIDADOS DE JOSÉ", "RUA A, 1 AP 2 - Centro",
                           "04567-890 - Campinas/SP"}));
    // The traditional receipt has one rule only.
    EXPECT_EQ(desenha(kAr, texto("txtDestinatario")).text(), QStringList{"[des_nom]"});

    // A CEP written with its hyphen prints the same eight digits.
    testing::Linha curto = kDestinatario;
    // A care-of of blanks and an empty complement both drop out: the care-of line goes, and the
    // street line loses "AP 2" and its " - ".
    curto["des_acd"] = "  ";
    curto["des_cpl"] = "";
    for (const char* cep : {"04567890", "04567-890"}) {
        curto["des_cep"] = cep;
        registro(curto);
        EXPECT_EQ(desenha(kArDm, texto("txtDestinatario1")).text(),
                  (QStringList{QString(50, 'n'), "RUA A, 1 Centro", "04567-890 - Campinas/SP"}))
            << cep;
        EXPECT_EQ(desenha(kAr, texto("txtDestinatarioAR")).text().last(),
                  "04567-890  -  Campinas - SP")
            << cep;
    }
}

TEST_F(ReturnReceiptFill, SymbolAndBoxTakeTurns) {
    struct Caso {
        QString sigla, tipo;
        bool simbolo, caixa;
    };
    const Caso casos[] = {
        {"AB", "2", false, true}, {"ABC", "2", true, false},  {" AB ", "6", false, true},
        {"AB", "44", true, true}, {"AB", " 45 ", true, true}, {"ABC", "45", true, false},
    };
    // Across these cases a three-letter code turns the box off, while kinds "44" and "45" show the
    // symbol beside the box; " AB " and " 45 " count once trimmed.
    for (const Caso& c : casos) {
        registro({{"sigla_AD", c.sigla}, {"tip_rel", c.tipo}});
        // Each case starts both objects hidden and then visible, so the expected visibility comes
        // from the record alone.
        for (const bool antes : {false, true}) {
            ReportObject dm = imagem("DataMatrix");
            dm.setVisible(antes);
            ReportObject box = texto("Box");
            box.setVisible(antes);
            EXPECT_EQ(desenha(kArDm, dm).visible(), c.simbolo) << c.sigla.toStdString();
            EXPECT_EQ(desenha(kArDm, box).visible(), c.caixa) << c.sigla.toStdString();
        }
    }
}

TEST_F(ReturnReceiptFill, AMissingBitmapNeverShowsTheReceiptBefore) {
    // The expected picture is the symbol of this text, drawn by the same helper the builders
    // follow; the file is named after the first record's tracking code.
    const QImage simbolo = testing::dataMatrix("AB123456789AAXYZ");
    install.writeFile("TempDM/AB123456789BR.bmp", testing::bytesDaImagem(simbolo, "BMP"));
    registros({{{"ect_reg", "AB123456789BR"}, {"sigla_AD", "XYZ"}},
               {{"ect_reg", "CD000000000BR"}, {"sigla_AD", "XYZ"}},
               {{"ect_reg", "AB/123"}, {"sigla_AD", "XYZ"}}});
    ReportObject dm = imagem("DataMatrix");
    testing::preenche(kArDm, dados, dm, contexto);
    // The loaded bitmap is converted to the format the helper draws in before the pixel
    // comparison.
    EXPECT_EQ(dm.picture().convertToFormat(QImage::Format_RGB32), simbolo);
    dados.next();
    testing::preenche(kArDm, dados, dm, contexto);
    // The second record has no bitmap, so the same object must not keep the first record's
    // picture.
    EXPECT_TRUE(dm.picture().isNull());
    dados.next();
    testing::preenche(kArDm, dados, dm, contexto);
    // A tracking code holding a slash also gives no picture, even though a bitmap exists for
    // another code.
    EXPECT_TRUE(dm.picture().isNull());
}

TEST_F(ReturnReceiptFill, AdditionalServicesAndPostingUnit) {
    registro({{"ect_adc", "AR e-AR MP E-AR"}, {"nom_acf", QString(25, 'a')}, {"sto_mcu", "123"}});
    // Both "e-AR" and "E-AR" are removed and their blanks stay, so "AR e-AR MP E-AR" prints as "AR
    // MP ".
    EXPECT_EQ(desenha(kArDm, texto("txtAdicionais")).text(), QStringList{"AR  MP "});
    EXPECT_EQ(desenha(kArDm, texto("txtAdicionais2")).text(), QStringList{"AR  MP "});
    // Left with the template's own text while the box is not ticked.
    EXPECT_EQ(desenha(kArDm, texto("AgeStoMcu")).text(), QStringList{"[des_nom]"});
    contexto.options.imprimirPostadora = true;
    // Once the option is on, the 25-character agency name is cut to 20 and followed by " - " and
    // the unit number.
    EXPECT_EQ(desenha(kArDm, texto("AgeStoMcu")).text(), QStringList{QString(20, 'a') + " - 123"});
}

}  // namespace
}  // namespace qlk::engine
