#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcessEnvironment>

#include <algorithm>
#include <map>
#include <set>

#include "engine/PrintKinds.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "report/Template.h"
#include "tests/engine/FillTestSupport.h"
#include "tests/engine/TextLayout.h"

namespace qlk::engine {
namespace {

QString raizDoProjeto() {
    return QDir::cleanPath(QStringLiteral(QLK_TEST_DATA_DIR "/../.."));
}

QString caminhoModelo(const QString& nome) {
    return raizDoProjeto() + QStringLiteral("/relatorios/") + nome;
}

// Which kinds print a template, and through which report object.
struct Uso {
    int tipo;
    QString objeto;
    SymbolBuild simbolo;
};

std::map<QString, std::vector<Uso>> usosDosModelos() {
    std::map<QString, std::vector<Uso>> usos;
    const std::span<const PrintKind> tipos = todosTipos();
    const int quantos = int(tipos.size());
    for (int i = 0; i < quantos; ++i) {
        const PrintKind& t = tipos[i];
        const auto anota = [&](const Choice& e) {
            if (e.nome == nullptr)
                return;
            const bool pequena =
                (e.quando.required & kSmallLabel) != 0 && t.objetoPequeno != nullptr;
            usos[QLatin1String(e.nome)].push_back(
                {t.tipo, QLatin1String(pequena ? t.objetoPequeno : t.objeto), t.simbolo});
        };
        for (const Choice& e : t.modelos)
            anota(e);
        for (const Choice& e : t.substitutos)
            anota(e);
        anota(t.alsoEnsured);
    }
    return usos;
}

// The objects each kind of document must carry for its handler and its kind
// block to have something to work on.
std::set<QString> objetosExigidos(const QString& modelo, const report::Template& t,
                                  const Uso& uso) {
    std::set<QString> nomes;
    const QString h = testing::manipuladorDe(uso.objeto);
    if (uso.simbolo != SymbolBuild::None)
        nomes.insert("DataMatrix");
    const bool etiquetaPostal = uso.simbolo == SymbolBuild::DataMatrix ||
                                uso.simbolo == SymbolBuild::QrCode || uso.tipo == 10;
    if (etiquetaPostal && (h == "ECT4FolhaEnterRect" || h == "ZebraEnterRect") &&
        !modelo.startsWith("AR")) {
        nomes.insert({"UsrLogo", "txtDestinatario", "lblservico", "Fechamento", "txtEtqSigla",
                      "rfx_idx", "CodRast"});
    }
    if (h == "ARDataMatrixEnterRect")
        nomes.insert({"DataMatrix", "Box", "AgeStoMcu"});
    if (h == "AREnterRect")
        nomes.insert("txtDestinatarioAR");
    if (h == "NelkEnterRect")
        nomes.insert({"UsrLogo", "txtDestinatario"});
    if (h == "DiscConteudoEnterRect")
        nomes.insert({"txtNroNfeObs", "TxtObs", "CodBarDecCont"});
    // The full declaration forms carry the date and the signature.
    if (t.objects.end() != std::find_if(t.objects.begin(), t.objects.end(),
                                        [](const auto& o) { return o.name() == "txtCtd01"; }))
        nomes.insert({"PicAssinatura", "txtDia", "txtMes", "txtAno", "txtCidade"});
    if (uso.tipo == 3 || uso.tipo == 5 || uso.tipo == 7 || uso.tipo == 20)
        nomes.insert("txtData");
    if (uso.tipo == 3)
        nomes.insert("txtDataAR");
    return nomes;
}

// A record at the lengths the job allows: names of 100 bytes, address lines
// of 49 bytes and the long second line they give, item titles of 98.
testing::Linha registroLongo(int bytesDoTitulo = 98) {
    testing::Linha r{
        {"tip_rel", "1"},
        {"rem_nom",
         "Comercial de Utilidades Domésticas e Presentes Finos Santa Bárbara do Oeste "
         "Ltda Filial 0"},
        {"rem_log", "Avenida Presidente Juscelino Kubitschek de Olivei"},
        {"rem_nro", "12345"},
        {"rem_cpl", "Conjunto 1203 Torre Norte"},
        {"rem_brr", "Jardim Paulistano Vila Olímpia"},
        {"rem_cid", "São José dos Campos"},
        {"rem_cep", "12345678"},
        {"rem_uf", "SP "},
        {"rem_doc", "12.345.678/0001-90"},
        {"rem_ie", "123.456.789.110"},
        {"des_nom",
         "Maria Aparecida dos Santos Oliveira Pereira Rodrigues Cavalcanti de "
         "Albuquerque Nogueira Bra"},
        {"des_acd",
         "aos cuidados de João Batista Ferreira da Silva, Departamento de Compras "
         "e Recebimento Bloc"},
        {"des_log", "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVE, 12345"},
        {"des_nro", "12345"},
        {"des_cpl", "Conjunto 1203 Torre Norte Bloco B12"},
        {"des_brr", "Jardim Paulistano Vila Olímpia Sul 1"},
        {"des_cid", "São José dos Campos do Norte Paulist"},
        {"des_uf", "SP"},
        {"des_cep", "12345678"},
        {"des_doc", "123.456.789-01"},
        {"ect_reg", "AB123456789BR"},
        {"ect_adc", "AR MP VD"},
        {"vol_pes", "30000"},
        {"vol_obs1", "Entregar em horário comercial, portaria 2"},
        {"vol_obs2", "Frágil: manter na posição indicada na caixa"},
        {"vol_obs3", "Repostagem - Entregue pelos Correios"},
        {"vol_pos", "10"},
        {"vol_qtd", "10"},
        {"not_ser", "001"},
        {"not_num", "123456789"},
        {"not_vlr", "12.345,67"},
        {"ctt_nro", "9912345678"},
        {"ctt_cbo", "2"},
        {"lot_nom", "Lote Loja Virtual 2026"},
        {"nom_acf", "AGÊNCIA DOS CORREIOS CENTRO SÃO PAULO"},
        {"ser_dsc", "SEDEX Pgto Entrega"},
        {"nomechancela", "Empresa Franqueadora Exemplo Ltda"},
        {"conteudo", "Documentos, livros e material impresso de divulgação"},
        {"EtqSigla", "ABC"},
        {"dta_ar", "04/03/2026"},
        {"ect_srv", "3271"},
        {"usr_logo", "logo_teste.png"},
        {"plp_num", "1234567890"},
        {"AnoContrato", "2026"},
        {"SimboloRemessa", "Expressa.png"},
        {"mlivre", "1"},
        {"mlivre_quantidade", "10"},
        {"mlivre_des_nick_email", "comprador.exemplo.longo@example.com.br"},
        {"mlivre_sku", "SKU-1234567890-ABCDEFGH"},
        {"sigla_AD", "ABC"},
        {"disc_total_qntd", "200"},
        {"disc_total_valor", "24.691,20"},
        {"disc_total_peso", "30,000"},
        {"nro_viz", "No Vizinho, Rua Teste, 1500, Maximo 50 Caracteres"},
        {"nro_pedido", "PED123456789"},
        {"protocolo_autorizacao", "135260000123456"},
        {"data_notafiscal", "04/03/2026"},
        {"chave_acesso", "35260312345678000190550010001234561123456789"},
        {"obs_notafiscal",
         "Valores Aproximados Dos Tributos (IBPC) R$ 0,00 - Valores Totais Do ICMS Intere "
         "Estadual DIFAL de UF Destino R$ 0,00  DIFAL de UF Origem R$ 0,00"},
        {"cod_rast", "CLI-000123456"},
        {"NroEtq", "9999"},
        {"sto_mcu", "00012345"},
    };
    const QString titulo = QStringLiteral(
        "Camiseta Masculina Manga Longa Algodao Egipcio Premium Estampa Exclusiva Tamanho GG "
        "Cor Azul Mar");
    for (int i = 1; i <= 35; ++i) {
        r[QStringLiteral("disc_qntd_%1").arg(i)] = "10";
        r[QStringLiteral("disc_cont_%1").arg(i)] = titulo.left(bytesDoTitulo);
        r[QStringLiteral("disc_valor_%1").arg(i)] = "1.234,56";
        r[QStringLiteral("disc_peso_%1").arg(i)] = "1500";
    }
    return r;
}

class Templates : public testing::FillFixture {
protected:
    Templates() {
        const QDir imagens(raizDoProjeto() + "/img");
        for (const QString& f : imagens.entryList(QDir::Files))
            QFile::copy(imagens.filePath(f), install.path("img/" + f));
    }
};

TEST_F(Templates, EveryTemplateIsThereAndItsCellsFitTheSheet) {
    const QStringList nomes = todosModelos();
    ASSERT_EQ(nomes.size(), 65);
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        ASSERT_TRUE(QFileInfo(caminhoModelo(nome)).isFile());
        report::Template t;
        ASSERT_NO_THROW(t = report::readTemplate(caminhoModelo(nome)));
        const auto& page = t.page;
        const auto& band = t.band;
        // Sheets must also fit the letter-size PDF page.
        const bool deitada = page.orientation == report::Orientation::Landscape;
        const double larguraMm = deitada ? page.heightMm : page.widthMm;
        const double alturaMm = deitada ? page.widthMm : page.heightMm;
        const bool folha = std::max(larguraMm, alturaMm) > 200;
        const double largura = folha ? std::min(larguraMm, deitada ? 279.4 : 215.9) : larguraMm;
        const double altura = folha ? std::min(alturaMm, deitada ? 215.9 : 279.4) : alturaMm;
        EXPECT_LE(page.margins.left() + band.columns * band.width, largura * 10);
        EXPECT_LE(page.margins.top() + band.rows * band.height, altura * 10);
        const bool vizinho = std::any_of(t.objects.begin(), t.objects.end(),
                                         [](const auto& o) { return o.name() == "TitViz"; });
        static const QStringList descem = {
            "DivDest", "TitDest", "ImgDest",   "txtDestinatario", "CepDest",   "txtCepDest",
            "BarDest", "ObsDest", "txtEndRem", "TitRem",          "txtNomRem", "Fechamento"};
        for (const report::ReportObject& o : t.objects) {
            // The neighbour strip moves the recipient and sender down.
            const int folga = vizinho && descem.contains(o.name()) ? 95 : 0;
            EXPECT_GE(o.left(), 0) << o.name().toStdString();
            EXPECT_GE(o.top(), 0) << o.name().toStdString();
            EXPECT_LE(o.left() + o.width(), band.width) << o.name().toStdString();
            EXPECT_LE(o.top() + o.height() + folga, band.height) << o.name().toStdString();
            // On a label the bars end 2 mm inside its edges: the reader
            // wants a quiet margin, and the label is cut or torn there.
            if (!folha && o.kind() == report::ObjectKind::Barcode) {
                EXPECT_GE(std::min(o.left(), o.top()), 20) << o.name().toStdString();
                EXPECT_LE(o.left() + o.width(), band.width - 20) << o.name().toStdString();
                EXPECT_LE(o.top() + o.height() + folga, band.height - 20) << o.name().toStdString();
            }
        }
    }
}

TEST_F(Templates, TemplatesNameTheObjectsTheirHandlersNeed) {
    for (const auto& [modelo, usos] : usosDosModelos()) {
        const report::Template t = report::readTemplate(caminhoModelo(modelo));
        std::map<QString, const report::ReportObject*> objetos;
        for (const auto& o : t.objects)
            objetos[o.name()] = &o;
        for (const Uso& uso : usos) {
            for (const QString& nome : objetosExigidos(modelo, t, uso))
                EXPECT_TRUE(objetos.count(nome)) << modelo.toStdString() << " (kind " << uso.tipo
                                                 << ") lacks " << nome.toStdString();
        }
        // Symbols print with whole pixels per module. On the label printer's
        // own labels the box holds the 228-pixel symbol picture at 203 dpi
        // (28.5 mm) without shrinking it.
        if (const auto dm = objetos.find("DataMatrix"); dm != objetos.end()) {
            EXPECT_EQ(dm->second->kind(), report::ObjectKind::Picture) << modelo.toStdString();
            EXPECT_FALSE(dm->second->appearance().smooth) << modelo.toStdString();
            if (t.page.widthMm == 100 && t.page.orientation == report::Orientation::Portrait) {
                EXPECT_GE(dm->second->width(), 285) << modelo.toStdString();
                EXPECT_GE(dm->second->height(), 285) << modelo.toStdString();
            }
        }
        // A record without a logo must not print a logo of the template's.
        if (const auto logo = objetos.find("UsrLogo"); logo != objetos.end()) {
            EXPECT_TRUE(logo->second->picture().isNull()) << modelo.toStdString();
        }
        for (const char* picture : {"SimboloRemessa", "UsrLogo", "PicAssinatura", "Picture1"}) {
            if (const auto p = objetos.find(picture); p != objetos.end()) {
                EXPECT_EQ(p->second->kind(), report::ObjectKind::Picture)
                    << modelo.toStdString() << " " << picture;
            }
        }
    }
}

// Measures one drawn text on each device and reports it when it does not fit
// its box; the answer is where its lines stand at the finest resolution, in
// page units from the box's corner.
QRectF mede(const QString& modelo, const report::Template& t, const report::DrawItem& item,
            std::vector<QImage>& devices) {
    QRectF usada;
    for (QImage& device : devices) {
        // Sheets go to laser printers and PDF files only.
        if (device.logicalDpiX() < 300 && t.page.widthMm > 150)
            continue;
        usada = testing::textoDisposto(item, device);
        EXPECT_LE(usada.height(), item.rect.height() * 1.02)
            << modelo.toStdString() << " " << item.name.toStdString() << " cut at the bottom at "
            << device.logicalDpiX() << " dpi";
        EXPECT_LE(usada.width(), item.rect.width() * 1.02)
            << modelo.toStdString() << " " << item.name.toStdString() << " cut at the side at "
            << device.logicalDpiX() << " dpi";
    }
    return usada;
}

// Prepares a template with its handler on the long record and measures each
// text it draws: nothing may be cut at the lengths the job allows.
TEST_F(Templates, LongestTextsFitTheirBoxes) {
    // The boxes are sized for Arial's widths; without it or a metric twin
    // the measure says nothing about the printed labels.
    const QString familia = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    const QString semFundicao = familia.section(QStringLiteral(" ["), 0, 0);
    if (!QStringList{"Arial", "Nimbus Sans", "Liberation Sans"}.contains(semFundicao))
        GTEST_SKIP() << "Arial is drawn as " << familia.toStdString();
    contexto.newModels = true;
    contexto.printDate = true;
    contexto.printWeight = true;
    contexto.options.imprimirPostadora = true;
    contexto.options.numerarImpressao = true;
    // Item titles of 98 bytes take the smaller type; 85 bytes still the larger.
    // The second record is direct mail, so the closing note shows too.
    QList<testing::Linha> linhas(6, registroLongo());
    testing::Linha malaDireta = registroLongo(85);
    malaDireta["ect_srv"] = "14770";
    linhas += QList<testing::Linha>(6, malaDireta);
    registros(linhas);
    install.writeFile("TempDM/AB123456789BR.bmp",
                      testing::bytesDaImagem(testing::dataMatrix(QByteArray(160, 'x')), "BMP"));

    // The label printers' 203 dpi, the laser printers' 600 and the PDF's
    // 1200: type is laid out at whole device pixels, so each may differ.
    // (A sideways page is written with its portrait width of 210 mm.)
    std::vector<QImage> devices;
    for (const double dpi : {203.0, 600.0, 1200.0})
        devices.push_back(testing::dispositivo(dpi));
    const QString pasta = QProcessEnvironment::systemEnvironment().value("QLK_TEMPLATE_PNG");

    // Under the new models and without them (the old models' recipient has
    // two address lines), through every report object that prints the
    // template.
    for (const bool modelos : {true, false})
        for (const auto& [modelo, usos] : usosDosModelos())
            for (const Uso& uso : usos) {
                contexto.newModels = modelos;
                SCOPED_TRACE(QStringLiteral("kind %1%2")
                                 .arg(uso.tipo)
                                 .arg(modelos ? "" : ", no model")
                                 .toStdString());
                report::Report r(uso.objeto);
                r.loadFromFile(caminhoModelo(modelo));
                r.setDataSource(&dados);
                r.setFillHandler(
                    criaManipulador(testing::manipuladorDe(uso.objeto), dados, contexto));
                ASSERT_TRUE(r.prepare()) << modelo.toStdString();
                std::map<QString, QRectF> usadas;  // where each text's lines stand
                for (int p = 0; p < r.prepared().pageCount(); ++p) {
                    const report::PreparedPage page = r.prepared().page(p);
                    std::vector<std::pair<QRectF, QString>> textos;
                    for (const report::DrawItem& item : page.items) {
                        if (item.kind != report::ObjectKind::Text || item.text.isEmpty())
                            continue;
                        const report::Appearance& look = *item.look;
                        const QString chave = QStringLiteral("%1|%2|%3|%4x%5")
                                                  .arg(item.name, item.text)
                                                  .arg(look.fontSize)
                                                  .arg(item.rect.width())
                                                  .arg(item.rect.height());
                        if (!usadas.count(chave))
                            usadas[chave] = mede(modelo, r.content(), item, devices);
                        const QRectF usada =
                            usadas[chave].translated(item.rect.topLeft()).adjusted(2, 2, -2, -2);
                        // No text runs across a dividing line of its page, nor into
                        // another text.
                        for (const report::DrawItem& linha : page.items) {
                            if (linha.kind == report::ObjectKind::Line &&
                                linha.rect.height() == 0 && linha.rect.top() > usada.top() &&
                                linha.rect.top() < usada.bottom() &&
                                linha.rect.left() < usada.right() &&
                                linha.rect.right() > usada.left()) {
                                ADD_FAILURE()
                                    << modelo.toStdString() << " " << item.name.toStdString()
                                    << " runs across " << linha.name.toStdString();
                            }
                        }
                        for (const auto& [outra, nome] : textos) {
                            if (outra.intersects(usada)) {
                                ADD_FAILURE()
                                    << modelo.toStdString() << " " << item.name.toStdString()
                                    << " runs into " << nome.toStdString();
                            }
                        }
                        textos.emplace_back(usada, item.name);
                    }
                }
                if (!pasta.isEmpty()) {
                    QDir().mkpath(pasta);
                    report::PageRenderer::renderImage(r.prepared(), 0, 150)
                        .save(pasta + "/" + QFileInfo(modelo).completeBaseName() + ".png");
                }
            }
}

}  // namespace
}  // namespace qlk::engine
