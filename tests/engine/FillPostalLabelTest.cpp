/*
 * Tests the two postal label fill handlers, "ECT4FolhaEnterRect" for the sheet labels and
 * "ZebraEnterRect" for the small labels, together with handler lookup by name. Most tests set one
 * record, fill one ReportObject through desenha, and check its text, font, geometry, visibility or
 * picture. PostalLabelPrint prepares a whole report over several records, to show which changes
 * carry over from one label to the next. PostalLabelLogo adds a logo server that answers two paths
 * differing only in the case of the extension, so the tests can tell which name each handler asks
 * for.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <optional>

#include "platform/Clock.h"
#include "report/Report.h"
#include "report/Template.h"
#include "tests/engine/FillTestSupport.h"

namespace qlk::engine {
namespace {

using report::ObjectKind;
using report::ReportObject;
using testing::Linha;

// kEct4 fills the sheet labels and kZebra the small labels throughout this file.
const QString kEct4 = QStringLiteral("ECT4FolhaEnterRect");
const QString kZebra = QStringLiteral("ZebraEnterRect");

using PostalLabelFill = testing::FillFixture;

// Lookup is exact: an empty name and a wrongly cased name both give no handler, while each of the
// six listed names gives one.
TEST_F(PostalLabelFill, UnknownOrEmptyHandlerNamesGiveNoHandler) {
    registro({});
    EXPECT_FALSE(criaManipulador(QString(), dados));
    EXPECT_FALSE(criaManipulador(QStringLiteral("ecT4FolhaEnterRect"), dados));
    for (const char* nome : {"ECT4FolhaEnterRect", "ZebraEnterRect", "AREnterRect",
                             "ARDataMatrixEnterRect", "DiscConteudoEnterRect", "NelkEnterRect"})
        EXPECT_TRUE(criaManipulador(QLatin1String(nome), dados)) << nome;
}

// Each case fixes the service line's text, font size, word wrap, height and downward move for one
// handler, service kind and description length.
TEST_F(PostalLabelFill, ServiceLineByServiceKindAndLength) {
    struct Caso {
        QString manipulador, cbo, descricao, linha;
        double fonte;
        bool quebra;
        int altura, desce;
    };
    const Caso casos[] = {
        // A record without a service kind shows its code; a short name sits
        // lower. Heights and moves are designer pixels at 96 dpi: height 50
        // is 132 units (two lines of 8 points), down 5 is 13.
        {kEct4, "0", "PAC", "3298 - PAC", 8, true, 132, 13},
        {kZebra, "0", "PAC", "3298 - PAC", 9, false, 40, 13},
        // Twelve bytes or more: size 9, no move.
        {kEct4, "0", "SEDEX Pgto E", "3298 - SEDEX Pgto E", 9, true, 132, 0},
        {kEct4, "1", "PAC", "PAC", 10, false, 40, 13},
        {kZebra, "2", "SEDEX Reverso", "SEDEX Reverso", 9, false, 40, 0},
    };
    // Each object starts at top 100 and hidden, so the expected top is 100 plus the move, and any
    // visibility comes from the handler. Only kind "0" ends up visible, as the last check shows.
    // For example, "PAC" is 3 bytes and gets size 8 on the sheet and 9 on the small label, moved
    // down 13. "SEDEX Pgto E" is 12 bytes and gets size 9 with no move.
    for (const Caso& c : casos) {
        registro({{"ctt_cbo", c.cbo}, {"ser_dsc", c.descricao}, {"ect_srv", "3298"}});
        ReportObject antes = texto("lblservico");
        antes.setTop(100);
        antes.setVisible(false);
        const ReportObject v = desenha(c.manipulador, antes);
        SCOPED_TRACE((c.manipulador + " " + c.cbo + " " + c.descricao).toStdString());
        EXPECT_EQ(v.text(), QStringList{c.linha});
        // The built line is marked literal, so record text is not read again as column
        // placeholders.
        EXPECT_TRUE(v.textIsLiteral());
        EXPECT_EQ(v.fontSize(), c.fonte);
        EXPECT_EQ(v.wordWrap(), c.quebra);
        EXPECT_EQ(v.height(), c.altura);
        EXPECT_EQ(v.top(), 100 + c.desce);
        EXPECT_EQ(v.visible(), c.cbo == "0");
    }
}

// A kind-0 record leaves size 8, word wrap and height 132 on the object. A following kind-1 record
// changes only the text, where a fresh object would have got size 10, no wrap and height 40.
TEST_F(PostalLabelFill, ServiceLineLookOfKindZeroStaysForLaterRecords) {
    registros({{{"ctt_cbo", "0"}, {"ser_dsc", "PAC"}}, {{"ctt_cbo", "1"}, {"ser_dsc", "PAC"}}});
    ReportObject v = texto("lblservico");
    testing::preenche(kEct4, dados, v, contexto);
    // The top is reset between the two fills, so the second fill starts from a plain position.
    v.setTop(0);
    dados.next();
    testing::preenche(kEct4, dados, v, contexto);
    EXPECT_EQ(v.text(), QStringList{"PAC"});
    EXPECT_EQ(v.fontSize(), 8);
    EXPECT_TRUE(v.wordWrap());
    EXPECT_EQ(v.height(), 132);
}

TEST_F(PostalLabelFill, LetterServiceMovesTheContractObjectsOfTheSheetLabel) {
    // " 3 " counts as a letter after trimming, while "2" does not.
    for (const char* cbo : {" 3 ", "2"}) {
        registro({{"ctt_cbo", cbo}});
        const bool carta = QString(cbo).trimmed() == "3";
        ReportObject correios = texto("lblcorreios");
        correios.setFillColour(Qt::yellow);
        correios.setLeft(100);
        correios.setTop(100);
        const ReportObject c = desenha(kEct4, correios);
        // Down 6 and left 4 designer pixels: 16 and 11 units.
        EXPECT_EQ(c.top(), carta ? 116 : 100);
        EXPECT_EQ(c.left(), carta ? 89 : 100);
        EXPECT_EQ(c.fillColour().isValid(), !carta);
        ReportObject contrato = texto("lblcontrato");
        contrato.setTop(50);
        EXPECT_EQ(desenha(kEct4, contrato).top(), carta ? 66 : 50);
        ReportObject logo = imagem("LogoPequeno");
        logo.setLeft(10);
        logo.setTop(10);
        const ReportObject l = desenha(kEct4, logo);
        // The small logo moves down 13 and left 11 units: 10 + 13 = 23 and 10 - 11 = -1.
        EXPECT_EQ(l.top(), carta ? 23 : 10);
        EXPECT_EQ(l.left(), carta ? -1 : 10);
        // The small labels have no such rule.
        EXPECT_EQ(desenha(kZebra, contrato).top(), 50);
    }
}

// Each case runs on both handlers, starting once hidden and once shown, so a rule has to set the
// value rather than inherit it.
TEST_F(PostalLabelFill, VisibilityRulesOfBothHandlers) {
    // nullopt: the handler has no rule for the object, which keeps what it had.
    struct Caso {
        QString objeto;
        Linha registro;
        std::optional<bool> ect4, zebra;
    };
    // With the date on, txtData shows; with the weight off, txtPeso stays hidden, whatever the
    // object had before.
    contexto.printDate = true;
    contexto.printWeight = false;
    const Caso casos[] = {
        {"rfx_idx", {{"rfxidx", "77"}}, true, true},
        {"rfx_idx", {}, false, false},
        {"txtEtqSigla", {{"EtqSigla", "*"}}, false, false},
        {"txtEtqSigla", {{"EtqSigla", "ABC"}}, true, true},
        // Object names of the service pictures match in any case; the
        // record's file name must be exact.
        {"Expressa", {{"SimboloRemessa", "Expressa.png"}}, true, true},
        {"EXPRESSA", {{"SimboloRemessa", "Expressa.png"}}, true, true},
        {"expressa", {{"SimboloRemessa", "EXPRESSA.png"}}, false, false},
        {"Premium", {{"SimboloRemessa", "Expressa.png"}}, false, false},
        {"economico", {{"SimboloRemessa", "Economico.png"}}, true, true},
        {"Standard", {{"SimboloRemessa", "Standard.png"}}, true, true},
        {"ChancelaContrato", {{"SimboloRemessa", "Carta.jpg"}}, true, true},
        {"chancelacontrato", {{"SimboloRemessa", "Standard.png"}}, false, false},
        {"txtData", {}, true, true},
        {"txtPeso", {}, false, false},
        {"CodRast", {{"cod_rast", "X1"}}, true, true},
        {"CodRast", {}, false, false},
        {"mlivre_sku", {{"mlivre_sku", "S"}}, true, std::nullopt},
        {"mlivre_des_nick_email", {}, false, std::nullopt},
        {"ImgDest", {{"SimboloRemessa", "Standard3v.png"}}, false, std::nullopt},
        {"ImgDest", {{"SimboloRemessa", "Standard.png"}}, true, std::nullopt},
        {"Picture1", {{"SimboloRemessa", "Standard3v.png"}}, std::nullopt, false},
        {"Picture1", {{"SimboloRemessa", "Standard.png"}}, std::nullopt, true},
        {"TitViz", {{"nro_viz", "V"}}, true, std::nullopt},
    };
    // Every case runs with newModels on.
    contexto.newModels = true;
    for (const Caso& c : casos) {
        registro(c.registro);
        SCOPED_TRACE(c.objeto.toStdString() + " " + c.registro.values().join(",").toStdString());
        const std::pair<QString, std::optional<bool>> porManipulador[] = {{kEct4, c.ect4},
                                                                          {kZebra, c.zebra}};
        for (const auto& [manipulador, esperado] : porManipulador) {
            for (const bool antes : {false, true}) {
                ReportObject o = texto(c.objeto);
                o.setVisible(antes);
                // value_or(antes) turns a missing rule into "keeps the visibility it started
                // with".
                EXPECT_EQ(desenha(manipulador, o).visible(), esperado.value_or(antes))
                    << manipulador.toStdString();
            }
        }
    }
}

// The DataMatrix picture is read from TempDM/<ect_reg>.bmp. Each image in the img folder gets its
// own colour, so every comparison shows which file was loaded.
TEST_F(PostalLabelFill, SymbolPictureAndThirdCopy) {
    const QImage bitmap = testing::dataMatrix("04567890000000123");
    install.writeFile("TempDM/AB123456789BR.bmp", testing::bytesDaImagem(bitmap, "BMP"));
    const QImage terceira = gravaImagem("img/Standard3v.png", Qt::red);
    const QImage logo = gravaImagem("img/logo.png", Qt::blue);
    const QImage padrao = gravaImagem("img/Standard.png", Qt::green);

    registro({{"ect_reg", "AB123456789BR"}, {"SimboloRemessa", "Standard.png"}});
    // On a normal copy both handlers load the same bitmap from the tracking code's file.
    EXPECT_EQ(desenha(kEct4, imagem("DataMatrix")).picture().convertToFormat(QImage::Format_RGB32),
              bitmap);
    EXPECT_EQ(desenha(kZebra, imagem("DataMatrix")).picture().convertToFormat(QImage::Format_RGB32),
              bitmap);
    // The symbol starts hidden; the handler shows it and loads the record's Standard.png.
    ReportObject simbolo = imagem("SimboloRemessa");
    simbolo.setVisible(false);
    EXPECT_TRUE(desenha(kEct4, simbolo).visible());
    EXPECT_EQ(desenha(kEct4, simbolo).picture().convertToFormat(QImage::Format_RGB32), padrao);

    // A third copy: the sheet labels print the third-copy picture where the
    // symbol goes and no service symbol; the small labels the customer logo
    // there and the third-copy picture as the service symbol.
    registro({{"ect_reg", "AB123456789BR"},
              {"SimboloRemessa", "Standard3v.png"},
              {"usr_logo", "logo.png"}});
    EXPECT_EQ(desenha(kEct4, imagem("DataMatrix")).picture().convertToFormat(QImage::Format_RGB32),
              terceira);
    EXPECT_EQ(desenha(kZebra, imagem("DataMatrix")).picture().convertToFormat(QImage::Format_RGB32),
              logo);
    // The object is pre-filled with Standard.png, so the null picture on the sheet label shows
    // that the handler clears the symbol rather than keeping it.
    ReportObject cheio = imagem("SimboloRemessa");
    cheio.setPicture(padrao);
    EXPECT_TRUE(desenha(kEct4, cheio).picture().isNull());
    EXPECT_EQ(desenha(kZebra, cheio).picture().convertToFormat(QImage::Format_RGB32), terceira);

    // No bitmap for a tracking code that could leave TempDM, and none kept
    // from an earlier record.
    install.writeFile("img/x.bmp", testing::bytesDaImagem(bitmap, "BMP"));
    // Path-like codes, a blank code and a code with no file all give a null picture. Because each
    // object starts with the bitmap set, an earlier record's picture is not kept either.
    for (const char* reg : {"../img/x", "..\\img\\x", "  ", "XX000000000BR"}) {
        registro({{"ect_reg", reg}, {"SimboloRemessa", "Standard.png"}});
        ReportObject dm = imagem("DataMatrix");
        dm.setPicture(bitmap);
        EXPECT_TRUE(desenha(kEct4, dm).picture().isNull()) << reg;
        EXPECT_TRUE(desenha(kZebra, dm).picture().isNull()) << reg;
    }
}

// The cases cross the handler with newModels and newModels2. The base name is a leading space plus
// 120 'n', longer than any cut.
TEST_F(PostalLabelFill, RecipientBlockVariants) {
    const QString nome = QString(120, QLatin1Char('n'));
    const Linha base{{"des_nom", " " + nome},
                     {"des_acd", "aos cuidados de josé"},
                     {"des_log", "RUA DAS FLORES, 10"},
                     {"des_cpl", "AP 2"},
                     {"des_brr", "Centro"}};
    struct Caso {
        QString manipulador;
        bool novos, novos2;
        QStringList linhas;
        double fonte;
        QString acd = QStringLiteral("aos cuidados de josé");
    };
    // The name is cut to 100 or 50 bytes with its leading space counted, and the sheet labels then
    // trim that space. So 100 bytes of " nnn…" leave 99 'n', hence left(99) and left(49).
    const QString n100 = nome.left(99), n50 = nome.left(49);
    // A care-of line longer than every cut.
    const QString acd = QString(120, QLatin1Char('c'));
    // The care-of line is printed in upper case, so its expected cuts are taken from the
    // upper-cased text.
    const QString cc = acd.toUpper();
    const Caso casos[] = {
        {kEct4, true, false, {n100, "AOS CUIDADOS DE JOSÉ", "RUA DAS FLORES, 10 AP 2 - Centro"}, 8},
        {kEct4, false, true, {n100, "AOS CUIDADOS DE JOSÉ", "RUA DAS FLORES, 10 AP 2 - Centro"}, 8},
        {kEct4,
         false,
         false,
         {n50, "AOS CUIDADOS DE JOSÉ", "RUA DAS FLORES, 10", "AP 2 - Centro"},
         10},
        // The small labels cut without trimming, and look at NovosModelos alone.
        {kZebra,
         true,
         false,
         {" " + nome.left(39), "AOS CUIDADOS DE JOSÉ", "RUA DAS FLORES, 10 AP 2 - Centro"},
         10},
        {kZebra,
         false,
         true,
         {" " + nome.left(49), "AOS CUIDADOS DE JOSÉ", "RUA DAS FLORES, 10", "AP 2 - Centro"},
         10},
        // The care-of line is cut to 100 bytes, 48 with the older sheet
        // templates, 40 or 50 on the small labels.
        {kEct4, true, false, {n100, cc.left(100), "RUA DAS FLORES, 10 AP 2 - Centro"}, 8, acd},
        {kEct4, false, false, {n50, cc.left(48), "RUA DAS FLORES, 10", "AP 2 - Centro"}, 10, acd},
        {kZebra,
         true,
         false,
         {" " + nome.left(39), cc.left(40), "RUA DAS FLORES, 10 AP 2 - Centro"},
         10,
         acd},
        {kZebra,
         false,
         false,
         {" " + nome.left(49), cc.left(50), "RUA DAS FLORES, 10", "AP 2 - Centro"},
         10,
         acd},
    };
    // With the newer templates the street, complement and neighbourhood share one line at size 8
    // on the sheet. With the older ones they split into two lines, and the font is 10.
    for (const Caso& c : casos) {
        contexto.newModels = c.novos;
        contexto.newModels2 = c.novos2;
        Linha linha = base;
        // Each case's care-of value replaces the base one on a copy, so base stays unchanged for
        // the next case.
        linha["des_acd"] = c.acd;
        registro(linha);
        SCOPED_TRACE(c.manipulador.toStdString() + (c.novos ? " M1" : "") +
                     (c.novos2 ? " M2" : ""));
        const ReportObject v = desenha(c.manipulador, texto("txtDestinatario"));
        EXPECT_EQ(v.text(), c.linhas);
        EXPECT_EQ(v.fontSize(), c.fonte);
    }
    // Without care-of line or complement: size 9 and "log brr".
    contexto.newModels = true;
    contexto.newModels2 = false;
    registro({{"des_nom", "Ana"}, {"des_log", "RUA A, 1"}, {"des_brr", "Centro"}});
    // txtDestinatario1 gets the same block as txtDestinatario.
    const ReportObject v = desenha(kEct4, texto("txtDestinatario1"));
    EXPECT_EQ(v.text(), (QStringList{"Ana", "RUA A, 1 Centro"}));
    EXPECT_EQ(v.fontSize(), 9);
    // A name cut inside a two-byte character keeps the bytes before it.
    registro({{"des_nom", QString(49, 'a') + "é"}});
    contexto.newModels = false;
    EXPECT_EQ(desenha(kEct4, texto("txtDestinatario")).text().first(),
              QString(49, 'a') + QChar(0xFFFD));
}

TEST_F(PostalLabelFill, TextLinesOfInvoiceVolumeAndObservations) {
    // The clock is fixed so the date line reads 04/03/2026. It is cleared at the end of that part,
    // so later code reads the real time.
    platform::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 0)); });
    contexto.printDate = true;
    contexto.printWeight = true;
    contexto.options.imprimirPostadora = true;
    registro({{"not_num", "123"},
              {"plp_num", " "},
              {"nro_pedido", "P9"},
              {"vol_pos", "1"},
              {"vol_qtd", "2"},
              {"vol_pes", "300"},
              {"vol_obs1", "obs um"},
              {"vol_obs3", "obs três"},
              {"des_nom", "[des_cep] [x]"}});
    // The sheet label puts only the invoice and order in txtNF and gives volume and weight their
    // own object. The small label stacks all four lines in txtNF.
    EXPECT_EQ(desenha(kEct4, texto("txtNF")).text(), (QStringList{"NF: 123", "Ped: P9"}));
    EXPECT_EQ(desenha(kZebra, texto("txtNF")).text(),
              (QStringList{"NF: 123", "Ped: P9", "Volume: 1/2", "Peso (g): 300"}));
    EXPECT_EQ(desenha(kEct4, texto("txtVolumePeso")).text(),
              (QStringList{"Volume: 1/2", "Peso (g): 300"}));
    // A blank PLP number gives no PLP text at all.
    EXPECT_TRUE(desenha(kEct4, texto("txtPLP")).text().isEmpty());
    // An empty agency still takes its line, between the remarks and the date.
    EXPECT_EQ(desenha(kEct4, texto("ObsDest")).text(),
              (QStringList{"obs um", "obs três", "", "04/03/2026"}));
    platform::setClock({});

    // A record without its weight gets no bare "Peso (g):" on either label.
    registro({{"vol_pos", "1"}, {"vol_qtd", "1"}, {"vol_pes", " "}});
    EXPECT_EQ(desenha(kZebra, texto("txtNF")).text(), QStringList{"Volume: 1/1"});
    EXPECT_EQ(desenha(kEct4, texto("txtVolumePeso")).text(), QStringList{"Volume: 1/1"});

    // With the weight off and a PLP number set, the sheet gets "PLP: 55" in its own object, while
    // the small label puts it first in txtNF.
    contexto.printWeight = false;
    registro({{"plp_num", "55"}, {"vol_pos", "1"}, {"vol_qtd", "1"}});
    EXPECT_EQ(desenha(kEct4, texto("txtPLP")).text(), QStringList{"PLP: 55"});
    EXPECT_EQ(desenha(kZebra, texto("txtNF")).text(), (QStringList{"PLP: 55", "Volume: 1/1"}));

    // "txtendereco" of the small labels only for kinds 1 and 10.
    registro({{"tip_rel", "13"}, {"des_log", "RUA B"}, {"des_acd", "aos cuidados"}});
    // With kind 13 the object keeps its template text.
    EXPECT_EQ(desenha(kZebra, texto("TxtEndereco")).text(), QStringList{"[des_nom]"});
    registro({{"tip_rel", "10"},
              {"des_log", "RUA B"},
              {"des_brr", "Sé"},
              {"des_acd", QString(40, 'c')}});
    // Kind 10: the 40-character care-of line is cut to 30 and followed by street and neighbourhood
    // joined by two spaces.
    EXPECT_EQ(desenha(kZebra, texto("txtEndereco")).text(),
              (QStringList{QString(30, 'c'), "RUA B  Sé"}));
}

// The note shows only for some service codes and never with naoImprimirPodeAbrir on. Each object
// starts with the opposite visibility, so the handler's rule decides it. The note's text is set in
// every case, shown or not.
TEST_F(PostalLabelFill, ClosingNote) {
    struct Caso {
        QString servico, descricao;
        bool naoImprimir, mostra;
    };
    const Caso casos[] = {
        {"4014", "SEDEX", false, false},
        {"14770", "Mala Direta", false, true},
        {"914745", "x", false, true},
        {"20010", "Impresso Normal Registrado", false, true},
        {"20010", "Impresso Normal Registrado", true, false},
    };
    for (const Caso& c : casos) {
        contexto.options.naoImprimirPodeAbrir = c.naoImprimir;
        registro({{"ect_srv", c.servico}, {"ser_dsc", c.descricao}});
        for (const QString& m : {kEct4, kZebra}) {
            ReportObject f = texto("Fechamento");
            f.setVisible(!c.mostra);
            const ReportObject v = desenha(m, f);
            EXPECT_EQ(v.visible(), c.mostra) << c.servico.toStdString();
            EXPECT_EQ(v.text(),
                      QStringList{"Fechamento Autorizado. Pode Ser Aberto Pelos Correios"});
        }
    }
}

TEST_F(PostalLabelFill, InvoiceNumberInsteadOfObservation) {
    struct Caso {
        bool caixa;
        QString nota;
        bool imprime;
    };
    // The invoice number replaces the "Observação" text only when codBarDecCont is on and not_num
    // is non-empty. In that case TxtObs hides and CodBarDecCont shows.
    for (const Caso& c :
         {Caso{true, "4711", true}, Caso{true, "", false}, Caso{false, "4711", false}}) {
        contexto.options.codBarDecCont = c.caixa;
        registro({{"not_num", c.nota}});
        EXPECT_EQ(desenha(kEct4, texto("txtNroNfeObs")).text(),
                  QStringList{c.imprime ? "Nº Nota Fiscal: 4711" : "Observação"});
        EXPECT_EQ(desenha(kEct4, texto("txtNroNfeObsPequeno")).text(),
                  QStringList{c.imprime ? "4711" : "Observação"});
        EXPECT_EQ(desenha(kEct4, texto("TxtObs")).visible(), !c.imprime);
        EXPECT_EQ(desenha(kEct4, texto("CodBarDecCont")).visible(), c.imprime);
    }
    // With newModels2 on, NomAcf is emptied when imprimirPostadora is off and keeps its template
    // text when it is on.
    contexto.newModels2 = true;
    contexto.options.imprimirPostadora = false;
    EXPECT_TRUE(desenha(kEct4, texto("NomAcf")).text().isEmpty());
    contexto.options.imprimirPostadora = true;
    EXPECT_EQ(desenha(kEct4, texto("NomAcf")).text(), QStringList{"[des_nom]"});
}

// The signature is loaded from img/assinaturas/assinatura.jpg on every fill, so removing the file
// empties the picture instead of keeping the last one.
TEST_F(PostalLabelFill, SignaturePictureFollowsTheFile) {
    registro({});
    ReportObject assinatura = imagem("PicAssinatura");
    testing::preenche(kEct4, dados, assinatura, contexto);
    EXPECT_TRUE(assinatura.picture().isNull());
    const QImage img = gravaImagem("img/assinaturas/assinatura.jpg", Qt::black);
    testing::preenche(kEct4, dados, assinatura, contexto);
    EXPECT_FALSE(assinatura.picture().isNull());
    QFile::remove(install.path("img/assinaturas/assinatura.jpg"));
    testing::preenche(kEct4, dados, assinatura, contexto);
    EXPECT_TRUE(assinatura.picture().isNull());
}

// A whole preparation: what persists from record to record and what does not.
class PostalLabelPrint : public PostalLabelFill {
protected:
    // Builds a report from an inline template with one 1000 × 1500 band holding the given objects,
    // reads records from dados and fills them through the named handler. The tests expect one page
    // per record.
    report::PreparedReport imprime(const QString& manipulador, const QByteArray& objetos) {
        report::Report r(QStringLiteral("ZebraLogo"));
        r.load(report::parseTemplate("<report version=\"1\"><band width=\"1000\" height=\"1500\">" +
                                         objetos + "</band></report>",
                                     QStringLiteral("teste.lrf")));
        r.setDataSource(&dados);
        r.setFillHandler(criaManipulador(manipulador, dados, contexto));
        r.prepare();
        return r.prepared();
    }
    // The search is linear by object name and returns nullptr when the object is not among the
    // page's drawn items.
    static const report::DrawItem* item(const report::PreparedPage& p, const QString& nome) {
        for (const auto& i : p.items)
            if (i.name == nome)
                return &i;
        return nullptr;
    }
};

// Pages 0 and 1 each show txtDestinatario moved from 500 to 595, not 690 on the second label, so
// the move is counted from the template every time. The hidden TitViz is shown on those pages.
// Record three's rfxidx leaves both objects as designed.
TEST_F(PostalLabelPrint, NeighbourMovesAreMeasuredFromTheTemplateOnEveryLabel) {
    contexto.newModels = true;
    registros({{{"nro_viz", "No Vizinho, Rua Teste, 1500"}},
               {{"nro_viz", "No Vizinho"}},
               {{"nro_viz", "No Vizinho"}, {"rfxidx", "9"}}});
    const auto pages = imprime(kEct4,
                               "<text name=\"txtDestinatario\" x=\"10\" y=\"500\" width=\"900\" "
                               "height=\"100\"/><text name=\"TitViz\" x=\"10\" y=\"460\" "
                               "width=\"300\" height=\"30\" visible=\"0\">V</text>");
    ASSERT_EQ(pages.pageCount(), 3);
    for (int p = 0; p < 2; ++p) {
        // Down 36 designer pixels: 95 units (9.5 mm).
        EXPECT_EQ(item(pages.page(p), "txtDestinatario")->rect.top(), 595) << p;
        EXPECT_NE(item(pages.page(p), "TitViz"), nullptr);
    }
    EXPECT_EQ(item(pages.page(2), "txtDestinatario")->rect.top(), 500);
    EXPECT_EQ(item(pages.page(2), "TitViz"), nullptr);
}

TEST_F(PostalLabelPrint, NumberingKeepsItsVisibilityOnRemoteNumberedLabels) {
    contexto.options.numerarImpressao = true;
    // With numbering on, the template-hidden number prints on all three labels, including the one
    // with rfxidx set. With numbering off, it prints on none.
    registros({{{"NroEtq", "1"}}, {{"NroEtq", "2"}, {"rfxidx", "x"}}, {{"NroEtq", "3"}}});
    const QByteArray objeto =
        "<text name=\"txtNroEtqTopo\" width=\"100\" height=\"30\" visible=\"0\">[NroEtq]</text>";
    const auto pages = imprime(kEct4, objeto);
    ASSERT_EQ(pages.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_NE(item(pages.page(p), "txtNroEtqTopo"), nullptr) << p;

    contexto.options.numerarImpressao = false;
    const auto sem = imprime(kEct4, objeto);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(item(sem.page(p), "txtNroEtqTopo"), nullptr) << p;
}

// A record value holding brackets, "&" and "<>" prints unchanged: it is neither substituted nor
// read as markup. The name is the first of the newline-joined lines.
TEST_F(PostalLabelPrint, DataValuesPrintLiterally) {
    contexto.newModels = true;
    registros({{{"des_nom", "Loja [des_cep] & <Cia>"}, {"des_cep", "01001000"}}});
    const auto pages =
        imprime(kEct4, "<text name=\"txtDestinatario\" width=\"900\" height=\"100\"/>");
    EXPECT_TRUE(
        item(pages.page(0), "txtDestinatario")->text.startsWith("Loja [des_cep] & <Cia>\n"));
}

// Customer logos: on disk, fetched, refused.
class PostalLabelLogo : public PostalLabelFill {
protected:
    PostalLabelLogo() {
        logos.entrega("/qlk/logo_usr/Cliente.png", logoServidor());
        logos.entrega("/qlk/logo_usr/Cliente.PNG", logoServidor());
        logos.start();
    }
    static QImage logoServidor() {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        return img;
    }

    testing::ServidorDeLogos logos;
};

// A readable file on disk is used by both handlers, and the server records no request.
TEST_F(PostalLabelLogo, ALogoOnDiskIsLoadedWithoutARequest) {
    const QImage local = gravaImagem("img/Cliente.PNG", Qt::magenta);
    registro({{"usr_logo", "Cliente.PNG"}});
    EXPECT_EQ(desenha(kEct4, imagem("UsrLogo")).picture().convertToFormat(QImage::Format_RGB32),
              local);
    EXPECT_EQ(desenha(kZebra, imagem("UsrLogo")).picture().convertToFormat(QImage::Format_RGB32),
              local);
    EXPECT_TRUE(logos.server.seen().empty());
}

// The sheet handler asks for the lower-case ".png" path even offline, and stores the answer under
// the record's own name in img.
TEST_F(PostalLabelLogo, SheetLabelsAskTheLogoFolderEvenOffline) {
    contexto.offline = true;
    registro({{"usr_logo", "Cliente.PNG"}});
    const ReportObject v = desenha(kEct4, imagem("UsrLogo"));
    EXPECT_EQ(logos.pedidos(), std::vector<std::string>{"/qlk/logo_usr/Cliente.png"});
    EXPECT_TRUE(install.exists("img/Cliente.PNG"));
    EXPECT_EQ(v.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
}

// Offline, the small label makes no request and leaves the picture null. Online, it asks for the
// exact stored name.
TEST_F(PostalLabelLogo, SmallLabelsUseTheStoredNameAndStayQuietOffline) {
    registro({{"usr_logo", "Cliente.PNG"}});
    contexto.offline = true;
    EXPECT_TRUE(desenha(kZebra, imagem("UsrLogo")).picture().isNull());
    EXPECT_TRUE(logos.server.seen().empty());
    contexto.offline = false;
    const ReportObject v = desenha(kZebra, imagem("UsrLogo"));
    EXPECT_EQ(logos.pedidos(), std::vector<std::string>{"/qlk/logo_usr/Cliente.PNG"});
    EXPECT_EQ(v.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
}

// A logo the server lacks is asked for again on every record. The picture set before is kept, and
// no file is written.
TEST_F(PostalLabelLogo, AMissingLogoIsAskedForAgainAndKeepsThePicture) {
    registros({{{"usr_logo", "falta.png"}}, {{"usr_logo", "falta.png"}}});
    ReportObject logo = imagem("UsrLogo");
    const QImage antes = gravaImagem("img/outro.png", Qt::gray);
    logo.setPicture(antes);
    testing::preenche(kEct4, dados, logo, contexto);
    dados.next();
    testing::preenche(kEct4, dados, logo, contexto);
    EXPECT_EQ(logos.server.seen().size(), 2u);
    EXPECT_EQ(logo.picture(), antes);
    EXPECT_FALSE(install.exists("img/falta.png"));
}

// An unreadable file on disk is fetched again and replaced by the server's image.
TEST_F(PostalLabelLogo, AnUnreadableLogoFileIsFetchedAgainInsteadOfStoppingThePrint) {
    install.writeFile("img/Cliente.PNG", "not a picture");
    registro({{"usr_logo", "Cliente.PNG"}});
    const ReportObject v = desenha(kEct4, imagem("UsrLogo"));
    EXPECT_EQ(logos.pedidos(), std::vector<std::string>{"/qlk/logo_usr/Cliente.png"});
    EXPECT_EQ(v.picture().convertToFormat(QImage::Format_RGB32), logoServidor());
    // A broken service symbol leaves the picture as it was.
    install.writeFile("img/Standard.png", "broken");
    registro({{"SimboloRemessa", "Standard.png"}});
    ReportObject simbolo = imagem("SimboloRemessa");
    simbolo.setVisible(false);
    // The broken symbol leaves the sheet object hidden and the small label's picture null.
    EXPECT_FALSE(desenha(kEct4, simbolo).visible());
    EXPECT_TRUE(desenha(kZebra, simbolo).picture().isNull());
}

TEST_F(PostalLabelLogo, NamesThatCouldLeaveTheImageFolderEmptyThePicture) {
    // Names with a path separator, "..", or only a blank each empty the picture on both handlers,
    // and the server sees no request.
    for (const char* nome : {"../logo.png", "a/b.png", "..\\x.png", "..", " "}) {
        registro({{"usr_logo", nome}});
        for (const QString& m : {kEct4, kZebra}) {
            ReportObject logo = imagem("UsrLogo");
            logo.setPicture(logoServidor());
            EXPECT_TRUE(desenha(m, logo).picture().isNull()) << nome;
        }
    }
    EXPECT_TRUE(logos.server.seen().empty());
}

}  // namespace
}  // namespace qlk::engine
