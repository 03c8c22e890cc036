/*
 * Tests the fill handler named "NelkEnterRect" on non-postal labels: the recipient block it builds
 * from record columns, and the customer logo it fetches from a logo server. The fixture registers
 * one logo with that server and starts it before each test body runs. Each test sets records
 * through registro or registros, then fills objects through desenha or preenche against the shared
 * dados and contexto.
 */
#include <gtest/gtest.h>

#include "tests/engine/FillTestSupport.h"

namespace qlk::engine {
namespace {

using report::ReportObject;

const QString kNelk = QStringLiteral("NelkEnterRect");

class NonPostalFill : public testing::FillFixture {
protected:
    // The path is registered and the server started before any test runs, so every logo request
    // made during a fill reaches it.
    NonPostalFill() {
        logos.entrega("/qlk/logo_usr/loja.png", logoServidor());
        logos.start();
    }
    // The image is built fresh on each call, so tests can compare a loaded picture with it pixel
    // by pixel after converting to RGB32.
    static QImage logoServidor() {
        QImage img(6, 6, QImage::Format_RGB32);
        img.fill(Qt::darkRed);
        return img;
    }
    testing::ServidorDeLogos logos;
};

TEST_F(NonPostalFill, RecipientBlockLines) {
    registro({{"des_nom", "Ana Souza"},
              {"des_acd", " aos cuidados de joão "},
              {"des_log", "RUA A, 1"},
              {"des_cpl", ""},
              {"des_brr", "Centro"},
              {"des_cid", "Campinas"},
              {"des_uf", "SP"},
              {"des_cep", "04567890"}});
    // The care-of column is trimmed and upper-cased, the empty complement leaves " - Centro", and
    // CEP 04567890 is split 5 + 3 as "04567 - 890".
    EXPECT_EQ(desenha(kNelk, texto("txtDestinatario")).text(),
              (QStringList{"Ana Souza", "AOS CUIDADOS DE JOÃO", "RUA A, 1", " - Centro",
                           "Campinas - SP", "04567 - 890"}));
    // A new record: a 150-character name, a hyphenated CEP and a complement without a
    // neighbourhood.
    registro({{"des_nom", QString(150, 'n')}, {"des_cep", "04567-890"}, {"des_cpl", "AP"}});
    const QStringList linhas = desenha(kNelk, texto("txtDestinatario")).text();
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0].size(), 150);  // no line is cut
    EXPECT_EQ(linhas[2], "AP - ");
    // Written with its hyphen, the CEP prints the same eight digits.
    EXPECT_EQ(linhas[4], "04567 - 890");
    // Other objects print their own columns.
    EXPECT_EQ(desenha(kNelk, texto("lblservico")).text(), QStringList{"[des_nom]"});
}

// The offline flag is set, yet the first record still makes one request.
TEST_F(NonPostalFill, LogoFetchedEvenOfflineAndKeptWhenUnusable) {
    contexto.offline = true;
    registros({{{"usr_logo", "loja.png"}},
               {{"usr_logo", "../logo.png"}},
               {{"usr_logo", ""}},
               {{"usr_logo", "falta.png"}}});
    ReportObject logo = imagem("UsrLogo");
    testing::preenche(kNelk, dados, logo, contexto);
    ASSERT_EQ(logos.pedidos().size(), 1u);
    EXPECT_EQ(logo.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
    // An unusable or blank name loads nothing, asks nothing and leaves the
    // logo of the label before.
    for (int i = 0; i < 2; ++i) {
        // Records two and three ("../logo.png" and a blank name) make no request and leave the
        // picture unchanged.
        dados.next();
        testing::preenche(kNelk, dados, logo, contexto);
        EXPECT_EQ(logo.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
    }
    EXPECT_EQ(logos.pedidos().size(), 1u);
    dados.next();
    testing::preenche(kNelk, dados, logo, contexto);
    EXPECT_EQ(logos.pedidos().size(), 2u);
    EXPECT_EQ(logo.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
    // The fourth record's name is not served, and nothing named by the second record's
    // "../logo.png" was written outside the image folder.
    EXPECT_FALSE(install.exists("logo.png"));

    // Once on disk, no further request.
    dados.first();
    testing::preenche(kNelk, dados, logo, contexto);
    EXPECT_EQ(logos.pedidos().size(), 2u);
}

}  // namespace
}  // namespace qlk::engine
