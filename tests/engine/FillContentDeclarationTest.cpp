#include <gtest/gtest.h>

#include <QFile>

#include "tests/engine/FillTestSupport.h"

namespace qlk::engine {
namespace {

using report::ReportObject;
using ContentDeclarationFill = testing::FillFixture;

const QString kDc = QStringLiteral("DiscConteudoEnterRect");

TEST_F(ContentDeclarationFill, LongItemDescriptionsTakeSmallerType) {
    struct Caso {
        QString objeto, coluna;
        int bytes;
        double fonte;
    };
    const Caso casos[] = {
        {"txtCtd01", "disc_cont_1", 85, 8},
        {"txtCtd01", "disc_cont_1", 86, 7},
        {"txtCtd20", "disc_cont_20", 98, 7},
        {"txtCtd07", "disc_cont_7", 0, 8},
        {"txtCtt05", "disc_cont_5", 60, 6},
        {"txtCtt05", "disc_cont_5", 61, 5},
        // Outside the numbered ranges the template's size stays.
        {"txtCtd21", "disc_cont_21", 98, 10},
        {"txtCtt06", "disc_cont_6", 98, 10},
        {"txtCtd1", "disc_cont_1", 98, 10},
    };
    for (const Caso& c : casos) {
        registro({{c.coluna, QString(c.bytes, 'x')}});
        EXPECT_EQ(desenha(kDc, texto(c.objeto)).fontSize(), c.fonte)
            << c.objeto.toStdString() << " " << c.bytes;
    }
    // Bytes, not characters: 43 two-byte letters are 86 bytes.
    registro({{"disc_cont_3", QString(43, QChar(0xE7))}});
    EXPECT_EQ(desenha(kDc, texto("txtCtd03")).fontSize(), 7);
}

TEST_F(ContentDeclarationFill, DateObjectsInvoiceAndSignature) {
    // With the date on, the place and date line reads
    // "<city>, 05 de março de 2026"; the city keeps the template's text.
    // Without it the line is left to be written by hand: the day, month and
    // year keep the template's blanks and the city gives way to a blank.
    install.fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    struct Caso {
        const char* nome;
        const char* modelo;
        const char* comData;
        const char* semData;
    };
    const Caso casos[] = {
        {"txtCidade", "[rem_cid],", "[rem_cid],", "____________________,"},
        {"txtDia", "____", "05", "____"},
        {"txtMes", "de __________", "de março", "de __________"},
        {"txtAno", "de _____", "de 2026", "de _____"},
    };
    registro({{"rem_cid", "Campinas"}});
    for (const bool data : {false, true}) {
        contexto.printDate = data;
        for (const Caso& c : casos) {
            ReportObject o = texto(c.nome);
            o.setTemplateText({QString::fromUtf8(c.modelo)});
            const ReportObject desenhado = desenha(kDc, o);
            EXPECT_TRUE(desenhado.visible()) << c.nome << " " << data;
            EXPECT_EQ(desenhado.text(),
                      QStringList{QString::fromUtf8(data ? c.comData : c.semData)})
                << c.nome << " " << data;
        }
    }
    contexto.options.codBarDecCont = true;
    registro({{"not_num", "4711"}});
    EXPECT_EQ(desenha(kDc, texto("txtNroNfeObs")).text(), QStringList{"Nº Nota Fiscal: 4711"});
    EXPECT_TRUE(desenha(kDc, texto("CodBarDecCont")).visible());
    EXPECT_FALSE(desenha(kDc, texto("TxtObs")).visible());

    ReportObject assinatura = imagem("PicAssinatura");
    testing::preenche(kDc, dados, assinatura, contexto);
    EXPECT_TRUE(assinatura.picture().isNull());
    gravaImagem("img/assinaturas/assinatura.jpg", Qt::black);
    testing::preenche(kDc, dados, assinatura, contexto);
    EXPECT_FALSE(assinatura.picture().isNull());
    QFile::remove(install.path("img/assinaturas/assinatura.jpg"));
    testing::preenche(kDc, dados, assinatura, contexto);
    EXPECT_TRUE(assinatura.picture().isNull());
}

TEST_F(ContentDeclarationFill, CompactFormsSumTheItemsTheyDoNotList) {
    // Items 1 to 5 have rows of their own ("txtCttAlem05"); what the line
    // sums is the rest, so that the rows and this line add up to the totals.
    struct Caso {
        testing::Linha linha;
        const char* esperado;  // nullptr: the line stays off the page
    };
    const Caso casos[] = {
        {{{"disc_qntd_1", "2"}, {"disc_cont_1", "Livro"}, {"disc_valor_1", "10,00"}}, nullptr},
        {{{"disc_qntd_5", "1"}, {"disc_valor_5", "5,00"}}, nullptr},
        {{{"disc_qntd_1", "9"},
          {"disc_qntd_6", "3"},
          {"disc_cont_6", "Caneta"},
          {"disc_valor_6", "1.200,50"},
          {"disc_peso_6", "250"}},
         "+ 1 item não listado:   Qtd 3   Valor R$ 1.200,50   Peso 0,250 kg"},
        {{{"disc_qntd_6", "2"},
          {"disc_valor_6", "99.999,90"},
          {"disc_peso_6", "999990"},
          {"disc_cont_20", "Lápis"},
          {"disc_qntd_35", "4"},
          {"disc_valor_35", "100.000,00"},
          {"disc_peso_35", "1000000"}},
         "+ 3 itens não listados:   Qtd 6   Valor R$ 199.999,90   Peso 1.999,990 kg"},
        // Unlisted items without a value or a weight: no "Valor R$ 0,00".
        {{{"disc_qntd_7", "2"}, {"disc_cont_7", "Folheto"}, {"disc_qntd_8", "1"}},
         "+ 2 itens não listados:   Qtd 3"},
    };
    for (const Caso& c : casos) {
        registro(c.linha);
        const ReportObject linha = desenha(kDc, texto("txtCttAlem05"));
        if (!c.esperado) {
            EXPECT_FALSE(linha.visible());
            continue;
        }
        EXPECT_TRUE(linha.visible());
        EXPECT_EQ(linha.text(), QStringList{QString::fromUtf8(c.esperado)});
    }
    // A form with four rows sums from the fifth item on, also when it is
    // the marketplace's label printed through the label's handler.
    registro({{"disc_qntd_4", "7"}, {"disc_qntd_5", "1"}, {"disc_valor_5", "5,00"}});
    for (const QString& manipulador : {kDc, QStringLiteral("ECT4FolhaEnterRect")}) {
        SCOPED_TRACE(manipulador.toStdString());
        EXPECT_EQ(desenha(manipulador, texto("txtCttAlem04")).text(),
                  QStringList{QString::fromUtf8("+ 1 item não listado:   Qtd 1   Valor R$ 5,00")});
        EXPECT_FALSE(desenha(manipulador, texto("txtCttAlem05")).visible());
    }
    // The sheet forms' twenty rows.
    registro({{"disc_qntd_20", "1"}, {"disc_qntd_21", "2"}, {"disc_peso_35", "1500"}});
    EXPECT_EQ(desenha(kDc, texto("txtCttAlem20")).text(),
              QStringList{QString::fromUtf8("+ 2 itens não listados:   Qtd 2   Peso 1,500 kg")});
}

TEST_F(ContentDeclarationFill, LabelObjectsGetThePostalLabelRules) {
    contexto.newModels = true;
    registro({{"des_nom", "Ana"},
              {"des_log", "RUA A, 1"},
              {"des_brr", "Centro"},
              {"ctt_cbo", "0"},
              {"ect_srv", "3298"},
              {"ser_dsc", "PAC"}});
    EXPECT_EQ(desenha(kDc, texto("txtDestinatario")).text(),
              (QStringList{"Ana", "RUA A, 1 Centro"}));
    const ReportObject servico = desenha(kDc, texto("lblservico"));
    EXPECT_EQ(servico.text(), QStringList{"3298 - PAC"});
    EXPECT_EQ(servico.height(), 132);
    // The postal rules run after the declaration's own: the item sizes are
    // the declaration's, the number of the label is the label's.
    contexto.options.numerarImpressao = false;
    ReportObject numero = texto("txtNroEtq");
    EXPECT_FALSE(desenha(kDc, numero).visible());
}

}  // namespace
}  // namespace qlk::engine
