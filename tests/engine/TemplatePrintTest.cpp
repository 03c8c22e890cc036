#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <cstring>
#include <iterator>
#include <set>

#include "engine/FillHandlers.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintContext.h"
#include "engine/PrintKinds.h"
#include "engine/PrintPipeline.h"
#include "engine/Settings.h"
#include "engine/SymbolsImage.h"
#include "engine/TestJobs.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "tests/engine/PrintedJobs.h"
#include "tests/engine/TextLayout.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"
#include "tests/support/render/RenderSupport.h"

namespace qlk::engine {
namespace {

using testing::executa;

// The symbols read from a picture of them.
QSet<QByteArray> simbolos(const QImage& imagem,
                          ZXing::BarcodeFormats formatos = ZXing::BarcodeFormat::DataMatrix |
                                                           ZXing::BarcodeFormat::QRCode) {
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(cinza.constBits(), cinza.width(), cinza.height(),
                                ZXing::ImageFormat::Lum, int(cinza.bytesPerLine()));
    // One symbol a picture: the reader's search for several bar codes trips
    // over its own comparison of stacked 1-D results.
    const ZXing::Result r =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(formatos).setTryHarder(true));
    if (!r.isValid())
        return {};
    const ZXing::ByteArray& b = r.bytes();
    return {QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()))};
}

// The symbols printed by the objects of those names on the first page, read
// where the page puts them (a layout the page does not suit comes turned).
QSet<QByteArray> simbolosDosObjetos(const QImage& pagina, const report::Report& relatorio,
                                    const QStringList& nomes, ZXing::BarcodeFormats formatos) {
    QSet<QByteArray> lidos;
    const double px = 300.0 / 254.0;
    const QTransform naPagina = relatorio.prepared().format.placement(300);
    for (const report::DrawItem& item : relatorio.prepared().page(0).items) {
        if (!nomes.contains(item.name))
            continue;
        const QRectF desenho(item.rect.x() * px, item.rect.y() * px, item.rect.width() * px,
                             item.rect.height() * px);
        const QRect lugar = naPagina.mapRect(desenho).toAlignedRect().adjusted(-30, -30, 30, 30);
        lidos += simbolos(pagina.copy(lugar), formatos);
    }
    return lidos;
}

// For a person to look at, when QLK_TEMPLATE_PNG names a folder: the first
// page of the PDF as <folder>/<nome>.png.
void paraOlhar(const QString& pdf, const QString& nome) {
    if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
        executa("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                             qEnvironmentVariable("QLK_TEMPLATE_PNG") + "/" + nome});
    }
}

// Every kind's built-in test job printed to PDF through the print engine
// with the shipped templates and images: the page names the recipient and
// the tracking code, its bar code (and the invoice key's) scans, and the
// symbols read back from the page at 300 dpi are the ones built for the job.
class TemplatePrint : public ::testing::Test, public testing::BancadaPdf {};

TEST_F(TemplatePrint, EveryKindsTestJobPrintsItsDocumentAndSymbols) {
    const std::span<const PrintKind> tipos = todosTipos();
    const int quantos = int(tipos.size());
    for (int i = 0; i < quantos; ++i) {
        const PrintKind& tipo = tipos[i];
        SCOPED_TRACE("kind " + std::to_string(tipo.tipo));
        const QString pdf = imprimeTeste(tipo.tipo);
        ASSERT_FALSE(pdf.isEmpty());
        const QString texto = executa("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
        EXPECT_TRUE(texto.contains("Loja Exemplo De Testes Ltda")) << texto.toStdString();
        const bool comRastreio = tipo.tipo != 14 && tipo.tipo != 16 && tipo.tipo != 17 &&
                                 (tipo.tipo < 28 || tipo.tipo > 33) && tipo.tipo != 38 &&
                                 tipo.tipo != 39 && tipo.tipo != 40;
        if (comRastreio) {
            EXPECT_TRUE(texto.contains("SS000000015BR")) << texto.toStdString();
        }

        paraOlhar(pdf, QStringLiteral("kind%1").arg(tipo.tipo));
        const QString base = install.path("pagina");
        executa("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-gray", pdf, base});
        const QStringList paginas = QDir(install.folder()).entryList({"pagina*.pgm"});
        ASSERT_EQ(paginas.size(), 1);
        const QImage pagina(install.path(paginas.first()));
        QFile::remove(install.path(paginas.first()));
        // The bar codes of the tracking code and of the invoice key scan.
        report::Report* relatorio = pipeline.relatorio(QLatin1String(tipo.objeto));
        ASSERT_NE(relatorio, nullptr);
        // The print let its pages go as it drew them: where the objects stand
        // comes from the same layout again.
        ASSERT_TRUE(relatorio->prepare());
        const QSet<QByteArray> barras =
            simbolosDosObjetos(pagina, *relatorio, {"CodBarras", "CodBarrasAr", "CodChave"},
                               ZXing::BarcodeFormat::Code128);
        if (comRastreio) {
            EXPECT_TRUE(barras.contains("SS000000015BR"))
                << QByteArrayList(barras.begin(), barras.end()).join(",").toStdString();
        }
        if (tipo.tipo >= 38 && tipo.tipo <= 43) {
            EXPECT_TRUE(barras.contains("35240111222222000111550010000012341000012345"));
        }

        if (tipo.simbolo == SymbolBuild::None)
            continue;
        QSet<QByteArray> construidos;
        const QDir pasta(install.path("TempDM"));
        for (const QString& bmp : pasta.entryList({"*.bmp"}, QDir::Files))
            construidos += simbolos(QImage(pasta.filePath(bmp)));
        ASSERT_FALSE(construidos.isEmpty());
        const QSet<QByteArray> impressos =
            simbolosDosObjetos(pagina, *relatorio, {"DataMatrix"},
                               ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::QRCode);
        EXPECT_FALSE(impressos.isEmpty());
        for (const QByteArray& s : impressos)
            EXPECT_TRUE(construidos.contains(s)) << s.toStdString();
    }
}

// Blanks and line ends as one blank: a wrapped text reads as one line.
QString umaLinha(const QString& texto) {
    return texto.simplified();
}

// Every kind's test job at the worst-case lengths, printed through the print
// engine: after the fill handlers have run, every visible text fits its frame
// as laid out at its font, every frame lies on the page, no two visible
// things overlap, and the PDF shows the whole destination, the sender, the
// service line and the RFID index.
TEST_F(TemplatePrint, WorstCaseRecordFitsEveryKindsPages) {
    configuracao.printDate = true;
    configuracao.printWeight = true;
    options.numerarImpressao = true;
    std::vector<QImage> devices;
    for (const double dpi : {203.0, 600.0, 1200.0})
        devices.push_back(testing::dispositivo(dpi));
    const QString pasta = qEnvironmentVariable("QLK_TEMPLATE_PNG");
    // Every kind under the new models, then the kinds whose template
    // without a model differs (ZebraLogo, ECT4Folha, ECT6Folha).
    const std::span<const PrintKind> tipos = todosTipos();
    const int quantos = int(tipos.size());
    std::vector<std::pair<const PrintKind*, bool>> casos;
    for (int i = 0; i < quantos; ++i)
        casos.emplace_back(&tipos[i], true);
    for (const int t : {1, 9, 10})
        casos.emplace_back(tipoImpressao(t), false);
    for (const auto& [tipoAtual, modelos] : casos) {
        const PrintKind& tipo = *tipoAtual;
        configuracao.newModels = modelos;
        SCOPED_TRACE("kind " + std::to_string(tipo.tipo) + (modelos ? "" : " without a model"));
        const QString pdf =
            imprimeTeste(tipo.tipo, [](QByteArray xml) { return testing::piorCaso(xml); });
        ASSERT_FALSE(pdf.isEmpty());
        if (!pasta.isEmpty()) {
            executa(
                "pdftoppm",
                {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                 pasta +
                     QStringLiteral("/pior%1%2").arg(tipo.tipo).arg(modelos ? "" : "semModelo")});
        }
        report::Report* relatorio = pipeline.relatorio(QLatin1String(tipo.objeto));
        ASSERT_NE(relatorio, nullptr);
        // The print let its pages go as it drew them: lay them out again.
        ASSERT_TRUE(relatorio->prepare());
        const report::PreparedReport& paginas = relatorio->prepared();
        ASSERT_GT(paginas.pageCount(), 0);
        const QSizeF mm = paginas.format.sizeMm();
        const QRect folha(0, 0, qRound(mm.width() * 10), qRound(mm.height() * 10));
        const bool ehFolha = std::max(mm.width(), mm.height()) > 160;
        bool temRfx = false;
        bool temServico = false;
        for (int p = 0; p < paginas.pageCount(); ++p) {
            const report::PreparedPage page = paginas.page(p);
            std::vector<std::pair<QRectF, QString>> ocupados;
            for (const report::DrawItem& item : page.items) {
                EXPECT_TRUE(folha.contains(item.rect))
                    << item.name.toStdString() << " leaves the page";
                QRectF usado = item.rect;
                if (item.kind == report::ObjectKind::Text) {
                    if (item.text.trimmed().isEmpty())
                        continue;
                    temRfx = temRfx || item.name == "rfx_idx";
                    temServico = temServico || item.name == "lblservico";
                    for (QImage& device : devices) {
                        if (ehFolha && device.logicalDpiX() < 300)
                            continue;  // sheets go to laser printers and PDF files
                        const QRectF linhas = testing::textoDisposto(item, device);
                        EXPECT_LE(linhas.height(), item.rect.height() * 1.02)
                            << item.name.toStdString() << " cut at the bottom at "
                            << device.logicalDpiX() << " dpi: " << item.text.toStdString();
                        EXPECT_LE(linhas.width(), item.rect.width() * 1.02)
                            << item.name.toStdString() << " cut at the side at "
                            << device.logicalDpiX() << " dpi: " << item.text.toStdString();
                        usado = linhas.translated(item.rect.topLeft());
                    }
                } else if (item.kind == report::ObjectKind::Picture) {
                    if (item.picture.isNull())
                        continue;
                } else if (item.kind != report::ObjectKind::Barcode) {
                    continue;  // lines and boxes are drawn under and around
                }
                usado = usado.adjusted(2, 2, -2, -2);
                for (const auto& [outro, nome] : ocupados) {
                    if (outro.intersects(usado))
                        ADD_FAILURE() << item.name.toStdString() << " runs into "
                                      << nome.toStdString() << " on page " << p + 1;
                }
                ocupados.emplace_back(usado, item.name);
            }
        }

        const QString texto =
            umaLinha(executa("pdftotext", {"-raw", "-f", "1", "-l", "1", pdf, "-"}));
        const auto mostra = [&texto](const QString& o) {
            EXPECT_TRUE(texto.contains(o, Qt::CaseInsensitive))
                << "missing \"" << o.toStdString() << "\" in: " << texto.toStdString();
        };
        // The CEP as postal documents print it, never as eight bare digits.
        const bool cepMostrado = texto.contains("12345-678") || texto.contains("12345 - 678");
        EXPECT_TRUE(cepMostrado) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QRegularExpression("(^|\\D)12345678(\\D|$)")))
            << texto.toStdString();
        // No label without its value: a number, an order, an absent item.
        for (const QRegularExpression& vazio :
             {QRegularExpression("Nº\\s*(Nº|$)"), QRegularExpression("Ped:\\s*(Vol|$)"),
              QRegularExpression(" x\\s+R\\$\\s*( x|$)")})
            EXPECT_FALSE(texto.contains(vazio))
                << vazio.pattern().toStdString() << " in: " << texto.toStdString();
        EXPECT_TRUE(texto.contains(QRegularExpression(testing::worst::kCid + "\\s*[-/]\\s*SP")))
            << texto.toStdString();
        // Every document names its sender, the labels with the invoice too,
        // with the CEP a parcel that cannot be delivered goes back to.
        mostra(testing::worst::kNomeRem);
        mostra(testing::nota::kCepRem);
        // The label rules write the service with its code; a template that
        // prints its columns by itself shows the service's name.
        const QString manipulador = testing::manipuladorDe(relatorio->name());
        if (temServico)
            mostra(manipulador == "ECT4FolhaEnterRect" || manipulador == "ZebraEnterRect" ||
                           manipulador == "DiscConteudoEnterRect"
                       ? testing::worst::kServico
                       : testing::worst::kServico.section(" - ", 1));
        if (temRfx)
            mostra(testing::worst::kRfx);
    }
}

// A job without contract, volume, tax documents, invoice value or content
// items: no kind prints a caption without its value.
TEST_F(TemplatePrint, CaptionsOfEmptyFieldsAreLeftOut) {
    const auto semValores = [](QByteArray xml) {
        QString s = QString::fromLatin1(xml);
        for (const char* tag :
             {"ctt_nro", "ctt_ano", "vol_pos", "vol_qtd", "rem_doc", "des_doc", "not_vlr"}) {
            const QString t = QLatin1String(tag);
            s.replace(QRegularExpression("<" + t + ">[^<]*</" + t + ">"),
                      "<" + t + "></" + t + ">");
        }
        s.remove(QRegularExpression("<disc_conteudo_\\d+>[^<]*</disc_conteudo_\\d+>"));
        return s.toLatin1();
    };
    static const QRegularExpression nuas[] = {
        QRegularExpression("(^|\\s)Contrato:\\s*$"), QRegularExpression("(^|\\s)CPF/CNPJ:\\s*$"),
        QRegularExpression("Volume:?\\s*/\\s*$"), QRegularExpression("R\\$\\s*$"),
        QRegularExpression("(^|[^0-9\\s])\\s*kg\\b")};
    for (const int tipo : {1, 9, 10, 13, 14, 15, 17, 18, 24, 28, 29, 36, 38, 41, 46}) {
        SCOPED_TRACE("kind " + std::to_string(tipo));
        const QString pdf = imprimeTeste(tipo, semValores);
        ASSERT_FALSE(pdf.isEmpty());
        const QStringList linhas =
            executa("pdftotext", {"-raw", "-f", "1", "-l", "1", pdf, "-"}).split('\n');
        for (const QString& linha : linhas) {
            for (const QRegularExpression& nua : nuas)
                EXPECT_FALSE(linha.contains(nua)) << linha.toStdString();
        }
    }
}

// The simplified invoice labels, alone and with the postal label, every
// size: the invoice at its longest prints its protocol, tax documents, value
// and the sender's address with its CEP on every one of them (the labels on
// a small label printer are drawn from their templates), and the minimal
// record prints the invoice's title and a sender line of name and CEP.
TEST_F(TemplatePrint, SimplifiedInvoiceLabelsPrintTheInvoiceAndTheSendersAddress) {
    const QStringList esperadas = {testing::nota::kProtocolo, testing::nota::kDocRem,
                                   testing::nota::kIeRem,     testing::nota::kDocDes,
                                   testing::nota::kValor,     testing::worst::kLog,
                                   testing::nota::kCepRem};
    const auto faltam = [&esperadas](const QString& texto) {
        QStringList f;
        for (const QString& e : esperadas) {
            if (!texto.contains(e, Qt::CaseInsensitive))
                f << e;
        }
        return f.join(", ").toStdString();
    };
    const auto cheia = [](QByteArray xml) {
        return testing::notaCheia(std::move(xml), testing::Caixa::Mista);
    };
    for (int tipo = 38; tipo <= 43; ++tipo) {
        SCOPED_TRACE("kind " + std::to_string(tipo));
        const QString pdf = imprimeTeste(tipo, cheia);
        ASSERT_FALSE(pdf.isEmpty());
        paraOlhar(pdf, QStringLiteral("nota-kind%1").arg(tipo));
        EXPECT_EQ(faltam(umaLinha(executa("pdftotext", {"-raw", "-f", "1", "-l", "1", pdf, "-"}))),
                  "");

        const QString minimo = imprimeTeste(tipo, testing::registroMinimo);
        ASSERT_FALSE(minimo.isEmpty());
        paraOlhar(minimo, QStringLiteral("minimo-kind%1").arg(tipo));
        const QString texto = executa("pdftotext", {"-raw", "-f", "1", "-l", "1", minimo, "-"});
        EXPECT_TRUE(texto.contains("DANFE SIMPLIFICADO")) << texto.toStdString();
        EXPECT_TRUE(texto.contains(testing::minimo::kCepRem)) << texto.toStdString();
        EXPECT_EQ(testing::linhasComSeparadorSolto(texto), QStringList());
    }

    // The 10 x 10 templates, which only a small label printer reaches, drawn
    // with the small labels' rules from the data set of the same record.
    GeraXmlTeste("41", 0);
    {
        QFile job(caminhoXmlTeste());
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        const QByteArray xml = cheia(job.readAll());
        job.close();
        ASSERT_TRUE(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
        job.write(xml);
    }
    ASSERT_TRUE(LerXml(caminhoXmlTeste(), true, 0).Ok);
    report::DataSource dados(nomesColunasLista());
    dados.open(dataSetPath());
    for (const char* nome : {"Brontel10x10.lrf", "BrontelIntegrado10x10.lrf"}) {
        SCOPED_TRACE(nome);
        report::Report relatorio(nome);
        relatorio.loadFromFile(install.path(QStringLiteral("relatorios/") + nome));
        relatorio.setDataSource(&dados);
        relatorio.setFillHandler(criaManipulador(QStringLiteral("ZebraEnterRect"), dados,
                                                 printContextNow(configuracao, options)));
        ASSERT_TRUE(relatorio.prepare());
        QString texto;
        for (const report::DrawItem& item : relatorio.prepared().page(0).items)
            texto += item.text + ' ';
        EXPECT_EQ(faltam(umaLinha(texto)), "");
        if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
            report::PageRenderer::renderImage(relatorio.prepared(), 0, 254)
                .save(qEnvironmentVariable("QLK_TEMPLATE_PNG") + "/nota-" + nome + ".png");
        }
    }
}

// One line of `pdfimages -list`.
struct ImagemPdf {
    int pagina = 0;
    int largura = 0;
    int altura = 0;
    QString cor;
    int bits = 0;
    QString codificacao;
    int objeto = 0;
};

QList<ImagemPdf> imagensDoPdf(const QString& pdf) {
    QList<ImagemPdf> imagens;
    const QStringList linhas = executa("pdfimages", {"-list", pdf}).split('\n');
    for (qsizetype i = 2; i < linhas.size(); ++i) {
        const QStringList c = linhas[i].split(' ', Qt::SkipEmptyParts);
        if (c.size() < 12)
            continue;
        imagens.append(
            {c[0].toInt(), c[3].toInt(), c[4].toInt(), c[5], c[7].toInt(), c[8], c[10].toInt()});
    }
    return imagens;
}

// The postal label job printed into PDF: every label's Data Matrix is a
// 1-bit image (never a JPEG copy), each reads back from the page as the
// symbol built for that label, and the logo all labels share is embedded once.
TEST_F(TemplatePrint, PostalLabelSymbolsAreOneBitImagesThatScanFromThePage) {
    GeraXmlTeste("1", 0);
    pipeline.imprimir(caminhoXmlTeste(), 1, false);
    ASSERT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    const QStringList pdfs = QDir(options.caminhoPdf).entryList(QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = options.caminhoPdf + "/" + pdfs.first();

    const QList<ImagemPdf> imagens = imagensDoPdf(pdf);
    ASSERT_FALSE(imagens.isEmpty());
    QSet<int> paginas;
    QSet<int> objetosDoLogo;
    int logos = 0;
    for (const ImagemPdf& imagem : imagens) {
        SCOPED_TRACE("page " + std::to_string(imagem.pagina));
        EXPECT_NE(imagem.codificacao.toStdString(), "jpeg")
            << imagem.largura << "x" << imagem.altura;
        if (imagem.largura == kSymbolPictureSide && imagem.altura == kSymbolPictureSide) {
            paginas.insert(imagem.pagina);
            EXPECT_EQ(imagem.bits, 1);
            EXPECT_EQ(imagem.cor.toStdString(), "gray");
        }
        const QImage logo(install.path("img/logo_teste.png"));
        if (imagem.largura == logo.width() && imagem.altura == logo.height()) {
            ++logos;
            objetosDoLogo.insert(imagem.objeto);
        }
    }
    const QStringList bitmaps = QDir(install.path("TempDM")).entryList({"*.bmp"}, QDir::Files);
    EXPECT_EQ(paginas.size(), bitmaps.size()) << "one symbol on each label";
    EXPECT_EQ(logos, bitmaps.size());
    EXPECT_EQ(objetosDoLogo.size(), 1) << "the shared logo is embedded once";

    // Each page's symbol scans, and is the one built for its label.
    report::Report* relatorio = pipeline.relatorio("ZebraLogo");
    ASSERT_NE(relatorio, nullptr);
    ASSERT_TRUE(relatorio->prepare());
    QSet<QByteArray> construidos;
    for (const QString& bmp : bitmaps)
        construidos += simbolos(QImage(install.path("TempDM/" + bmp)));
    QSet<QByteArray> impressos;
    const QString base = install.path("rotulo");
    executa("pdftoppm", {"-r", "300", "-gray", pdf, base});
    for (const QString& f : QDir(install.folder()).entryList({"rotulo*.pgm"})) {
        impressos += simbolosDosObjetos(QImage(install.path(f)), *relatorio, {"DataMatrix"},
                                        ZXing::BarcodeFormat::DataMatrix);
    }
    EXPECT_EQ(impressos.size(), bitmaps.size());
    EXPECT_EQ(impressos, construidos);
}

// The test job with the recipient's CEP written as given.
QByteArray comCep(QByteArray xml, const char* cep) {
    return QString::fromLatin1(xml)
        .replace(QRegularExpression("<des_cep>[^<]*</des_cep>"),
                 QStringLiteral("<des_cep>%1</des_cep>").arg(QLatin1String(cep)))
        .toLatin1();
}
QByteArray cepSoDigitos(QByteArray xml) {
    return comCep(std::move(xml), "01310200");
}
QByteArray cepComHifen(QByteArray xml) {
    return comCep(std::move(xml), "01310-200");
}

// The CEP bars 01310200 draw, its check digit last.
const QString kBarrasDoCep = QStringLiteral("013102003");

// The CEP a CEP bar code draws in `lugar`, read above the bottom eighth,
// where some labels draw a rule across the bars' box.
QString leCep(const QImage& pagina, const QRect& lugar) {
    return test::readCepnet(pagina, lugar.adjusted(0, 0, 0, -lugar.height() / 8));
}

// The first page of a PDF in grey at `dpi`.
QImage primeiraPagina(const QString& pdf, const QString& base, int dpi) {
    executa("pdftoppm",
            {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-gray", "-singlefile", pdf, base});
    const QImage pagina(base + ".pgm");
    QFile::remove(base + ".pgm");
    return pagina;
}

// The CEPs that the CEP bar codes of the first page draw, read where the page
// puts them (a turned page turns the bars too).
QStringList cepsDaPagina(const QImage& pagina, const report::Report& relatorio, int dpi) {
    QStringList lidos;
    const double px = dpi / 254.0;
    const QTransform naPagina = relatorio.prepared().format.placement(dpi);
    for (const report::DrawItem& item : relatorio.prepared().page(0).items) {
        if (item.kind != report::ObjectKind::Barcode ||
            item.look->barcode != report::BarcodeType::Cepnet)
            continue;
        const QRectF desenho(item.rect.x() * px, item.rect.y() * px, item.rect.width() * px,
                             item.rect.height() * px);
        const QRect lugar = naPagina.mapRect(desenho).toAlignedRect();
        const QImage barras = pagina.copy(lugar);
        QString lido;
        if (lugar.width() >= lugar.height()) {
            lido = leCep(barras, barras.rect());
        } else {
            for (const int graus : {90, 270}) {
                const QImage deitado = barras.transformed(QTransform().rotate(graus));
                if (leCep(deitado, deitado.rect()) == kBarrasDoCep)
                    lido = kBarrasDoCep;
            }
        }
        lidos << item.name + "=" + lido;
    }
    return lidos;
}

// A CEP is written with its hyphen as often as without: every kind prints
// the same page for "01310-200" as for "01310200", its CEP bar code
// included, and the bars read from the page carry the CEP's digits.
TEST_F(TemplatePrint, HyphenatedCepPrintsTheSamePageAsItsDigits) {
    configuracao.printDate = true;
    constexpr int kDpi = 150;
    const std::span<const PrintKind> tipos = todosTipos();
    const int quantos = int(tipos.size());
    for (int i = 0; i < quantos; ++i) {
        const PrintKind& tipo = tipos[i];
        SCOPED_TRACE("kind " + std::to_string(tipo.tipo));
        const QString digitos = imprimeTeste(tipo.tipo, cepSoDigitos);
        ASSERT_FALSE(digitos.isEmpty());
        const QImage esperada = primeiraPagina(digitos, install.path("digitos"), kDpi);
        const QString hifen = imprimeTeste(tipo.tipo, cepComHifen);
        ASSERT_FALSE(hifen.isEmpty());
        const QImage pagina = primeiraPagina(hifen, install.path("hifen"), kDpi);
        paraOlhar(hifen, QStringLiteral("cep-kind%1").arg(tipo.tipo));
        ASSERT_FALSE(pagina.isNull());
        EXPECT_TRUE(pagina == esperada);

        report::Report* relatorio = pipeline.relatorio(QLatin1String(tipo.objeto));
        ASSERT_NE(relatorio, nullptr);
        ASSERT_TRUE(relatorio->prepare());
        for (const QString& lido : cepsDaPagina(pagina, *relatorio, kDpi))
            EXPECT_TRUE(lido.endsWith("=" + kBarrasDoCep)) << lido.toStdString();
    }
}

// Every template's CEP bar code, those of labels that only a small label
// printer reaches included, draws a CEP written with its hyphen.
TEST_F(TemplatePrint, EveryTemplatesCepBarCodeDrawsAHyphenatedCep) {
    QStringList valores(kColunasDataSet);
    valores[numeroColuna("des_cep") - 1] = "01310-200";
    test::writeDataSet(install.path("ImpQlk.csv"), {valores});
    report::DataSource dados(nomesColunasLista());
    dados.open(install.path("ImpQlk.csv"));
    QStringList comBarras;
    const QDir pasta(install.path("relatorios"));
    for (const QString& nome : pasta.entryList({"*.lrf"}, QDir::Files)) {
        SCOPED_TRACE(nome.toStdString());
        report::Report relatorio(nome);
        relatorio.loadFromFile(pasta.filePath(nome));
        relatorio.setDataSource(&dados);
        ASSERT_TRUE(relatorio.prepare());
        const QImage pagina =
            report::PageRenderer::renderImage(relatorio.prepared(), 0, test::kUnitDpi);
        for (const report::DrawItem& item : relatorio.prepared().page(0).items) {
            if (item.kind != report::ObjectKind::Barcode ||
                item.look->barcode != report::BarcodeType::Cepnet)
                continue;
            EXPECT_EQ(leCep(pagina, item.rect), kBarrasDoCep) << item.name.toStdString();
            comBarras << nome;
        }
    }
    // The 10 x 10 labels are among them.
    for (const char* nome :
         {"Ect10x10R2.lrf", "Zebra.lrf", "ZebraMercadoLivre.lrf", "BrontelIntegrado10x10.lrf"})
        EXPECT_TRUE(comBarras.contains(QLatin1String(nome))) << nome;
}

// Every template's bar codes, drawn at a label printer's 203 dpi with the
// data they carry at its longest, and the hidden ones shown: none has a bar
// or a space under two dots, the CEP bar codes span their frames and the
// Code 128 keep whole modules (the label queue test sees the same on paper).
TEST_F(TemplatePrint, EveryTemplatesBarCodesKeepDotsOfTwoOrMoreAt203Dpi) {
    constexpr double kDpi = 203.0;
    QStringList valores(kColunasDataSet);
    valores[numeroColuna("des_cep") - 1] = "01310-200";
    valores[numeroColuna("ect_reg") - 1] = "PN987654321BR";
    valores[numeroColuna("chave_acesso") - 1] = "35240111222222000111550010000012341000012345";
    valores[numeroColuna("not_num") - 1] = "123456789456321";
    test::writeDataSet(install.path("ImpQlk.csv"), {valores});
    report::DataSource dados(nomesColunasLista());
    dados.open(install.path("ImpQlk.csv"));
    int barras = 0;
    const QDir pasta(install.path("relatorios"));
    for (const QString& nome : pasta.entryList({"*.lrf"}, QDir::Files)) {
        report::Report relatorio(nome);
        relatorio.loadFromFile(pasta.filePath(nome));
        relatorio.setDataSource(&dados);
        for (report::ReportObject& objeto : relatorio.objects()) {
            if (objeto.kind() == report::ObjectKind::Barcode)
                objeto.setVisible(true);
        }
        ASSERT_TRUE(relatorio.prepare()) << nome.toStdString();
        const QImage pagina = report::PageRenderer::renderImage(relatorio.prepared(), 0, kDpi);
        const QTransform naPagina = relatorio.prepared().format.placement(kDpi);
        for (const report::DrawItem& item : relatorio.prepared().page(0).items) {
            if (item.kind != report::ObjectKind::Barcode)
                continue;
            SCOPED_TRACE((nome + " " + item.name).toStdString());
            const double px = kDpi / 254.0;
            const QRect lugar =
                naPagina
                    .mapRect(QRectF(item.rect.x() * px, item.rect.y() * px, item.rect.width() * px,
                                    item.rect.height() * px))
                    .toRect();
            EXPECT_EQ(test::barCodeFaults(pagina, lugar, item.look->barcode), QStringList());
            ++barras;
        }
    }
    EXPECT_GT(barras, 100);
}

// Without the date the declarations leave the place and date line to be
// written by hand: its blanks stay on the page, and neither the date nor the
// sender's city is printed on it.
TEST_F(TemplatePrint, DeclarationsKeepThePlaceAndDateBlanksWithoutTheDate) {
    for (const int tipo : {14, 15, 16, 17, 18, 24}) {
        for (const bool data : {true, false}) {
            SCOPED_TRACE("kind " + std::to_string(tipo) + (data ? " with" : " without") +
                         " the date");
            configuracao.printDate = data;
            const QString pdf = imprimeTeste(tipo);
            ASSERT_FALSE(pdf.isEmpty());
            paraOlhar(pdf, QStringLiteral("kind%1-%2").arg(tipo).arg(data ? "data" : "sem-data"));
            const QString texto = umaLinha(executa("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}));
            // The parts of the line, each where the page puts it.
            const QStringList partes =
                data ? QStringList{"SAO PAULO,", " 15 ", "de dezembro", "de 2026"}
                     : QStringList{"____________________,", " ___", "de ________", "de _____"};
            for (const QString& parte : partes)
                EXPECT_TRUE(texto.contains(parte))
                    << parte.toStdString() << " in " << texto.toStdString();
            if (!data) {
                EXPECT_FALSE(texto.contains("dezembro")) << texto.toStdString();
                EXPECT_FALSE(texto.contains("SAO PAULO,")) << texto.toStdString();
            }
        }
    }
}

// A declared value, as the shipping systems write it, reads as one number in
// the label data set and in both postal symbols: the services gain "VD" and
// the symbols the declared-value code and the value's integer part. The
// written forms of the value's own rules, then those with thousands
// separators.
struct ValorDeclarado {
    const char* escrito;  // ect_vdc
    bool declarado;       // the data set's services end in "VD", the symbols carry "19"
    const char* inteiro;  // the symbols' five-digit declared value
};
const ValorDeclarado kValoresDeclarados[] = {
    {"150,00", true, "00150"},    {"10.5", true, "00010"},     {"123456,78", true, "12345"},
    {"0", false, "00000"},        {"0,00", false, "00000"},    {"", false, "00000"},
    {"abc", false, "00000"},      {"1.234", true, "00001"},  // one group, no decimals: 1.234
    {"1.234,56", true, "01234"},  {"2.500,00", true, "02500"}, {"12.345,67", true, "12345"},
    {"1.234.567", true, "12345"},
};

QString rastreioDoValor(qsizetype i) {
    return QStringLiteral("VD%1BR").arg(i, 9, 10, QLatin1Char('0'));
}

// The kind's test job made of its first record once per declared value,
// each with its own tracking code, the return receipt and a service without
// a code of its own for declared values.
QByteArray umRegistroPorValor(QByteArray xml) {
    const QString s = QString::fromLatin1(xml);
    const qsizetype de = s.indexOf("<RECORD>");
    const qsizetype ate = s.lastIndexOf("</RECORD>") + int(strlen("</RECORD>"));
    QString modelo = s.mid(de, s.indexOf("</RECORD>") + int(strlen("</RECORD>")) - de);
    for (const char* tag : {"ect_reg", "ect_adc", "ect_vdc", "ect_srv"}) {
        const QString t = QLatin1String(tag);
        modelo.remove(QRegularExpression("<" + t + ">[^<]*</" + t + ">"));
    }
    QString registros;
    for (qsizetype i = 0; i < qsizetype(std::size(kValoresDeclarados)); ++i) {
        registros += QString(modelo).replace(
            "</RECORD>", QStringLiteral("<ect_reg>%1</ect_reg><ect_adc>AR</ect_adc>"
                                        "<ect_vdc>%2</ect_vdc><ect_srv>4162</ect_srv></RECORD>")
                             .arg(rastreioDoValor(i), kValoresDeclarados[i].escrito));
    }
    return (s.left(de) + registros + s.mid(ate)).toLatin1();
}

TEST_F(TemplatePrint, DeclaredValueReadsAlikeInTheDataSetAndBothSymbols) {
    for (const int tipo : {1, 22}) {  // Data Matrix, QR code
        SCOPED_TRACE("kind " + std::to_string(tipo));
        const QString pdf = imprimeTeste(tipo, umRegistroPorValor);
        ASSERT_FALSE(pdf.isEmpty());
        const QList<QList<QByteArray>> linhas = lerDataSet(dataSetPath());
        ASSERT_EQ(linhas.size(), qsizetype(std::size(kValoresDeclarados)));

        // The symbols read from every page, by the tracking code they carry:
        // what follows it, from the additional services on.
        report::Report* relatorio = pipeline.relatorio(QLatin1String(tipoImpressao(tipo)->objeto));
        ASSERT_NE(relatorio, nullptr);
        ASSERT_TRUE(relatorio->prepare());
        const QString base = install.path(QStringLiteral("valor%1").arg(tipo));
        executa("pdftoppm", {"-r", "300", "-gray", pdf, base});
        QMap<QByteArray, QByteArray> lidos;
        for (const QString& f :
             QDir(install.folder()).entryList({QStringLiteral("valor%1*.pgm").arg(tipo)})) {
            for (const QByteArray& s : simbolosDosObjetos(
                     QImage(install.path(f)), *relatorio, {"DataMatrix"},
                     ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::QRCode)) {
                const qsizetype em = s.indexOf("VD0");
                if (em >= 0)
                    lidos.insert(s.mid(em, 13), s.mid(em + 13));
            }
            QFile::remove(install.path(f));
        }

        for (qsizetype i = 0; i < qsizetype(std::size(kValoresDeclarados)); ++i) {
            const ValorDeclarado& v = kValoresDeclarados[i];
            SCOPED_TRACE(std::string("ect_vdc \"") + v.escrito + "\"");
            const QList<QByteArray>& linha = linhas[i];
            EXPECT_EQ(linha.value(numeroColuna("ect_reg") - 1), rastreioDoValor(i).toLatin1());
            EXPECT_EQ(linha.value(numeroColuna("ect_adc") - 1),
                      QByteArray(v.declarado ? "AR VD" : "AR"));
            const QByteArray simbolo = lidos.value(rastreioDoValor(i).toLatin1());
            ASSERT_FALSE(simbolo.isEmpty()) << "no symbol read for " << i;
            // Additional services (12), postal card (10), service (5),
            // volume (2), house number (5), complement (20), declared value (5).
            EXPECT_EQ(simbolo.left(12), QByteArray(v.declarado ? "011900000000" : "010000000000"));
            EXPECT_EQ(simbolo.mid(12 + 10, 5), QByteArray("04162"));
            EXPECT_EQ(simbolo.mid(12 + 10 + 5 + 2 + 5 + 20, 5), QByteArray(v.inteiro));
        }
    }
}

// A recipient with an accented name and street: every line that the labels
// print in capitals has its accented letters in capitals too, on the labels
// of both label rules, the two kinds of return receipt, the maker's labels
// and the content declaration, whose item descriptions start with a capital.
QByteArray comAcentos(QByteArray xml) {
    QString s = QString::fromLatin1(xml);
    const auto troca = [&s](const char* tag, const QString& valor) {
        const QString t = QLatin1String(tag);
        s.replace(QRegularExpression("<" + t + ">[^<]*</" + t + ">"),
                  "<" + t + ">" + valor.toHtmlEscaped() + "</" + t + ">");
    };
    troca("des_nom", QStringLiteral("José Antônio Brandão"));
    troca("des_acd", QStringLiteral("a/c josé antônio brandão"));
    troca("des_log", QStringLiteral("Rua Barão do Açaí"));
    troca("disc_conteudo_1", QStringLiteral("1|ÁGUA DE CÔCO|2,00|500"));
    return s.toLatin1();
}

TEST_F(TemplatePrint, CapitalsOfAccentedNamesReadFromThePage) {
    const QString acd = QStringLiteral("A/C JOSÉ ANTÔNIO BRANDÃO");
    const QString rua = QStringLiteral("RUA BARÃO DO AÇAÍ");
    const struct {
        int tipo;
        QStringList linhas;
    } casos[] = {
        {1, {acd, rua}},                              // ECT4FolhaEnterRect
        {10, {acd, rua}},                             // ZebraEnterRect
        {5, {acd, rua}},                              // AREnterRect
        {2, {acd, rua}},                              // ARDataMatrixEnterRect
        {4, {acd, rua}},                              // NelkEnterRect
        {14, {rua, QStringLiteral("Água De Côco")}},  // the declaration's items
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE("kind " + std::to_string(caso.tipo));
        const QString pdf = imprimeTeste(caso.tipo, comAcentos);
        ASSERT_FALSE(pdf.isEmpty());
        paraOlhar(pdf, QStringLiteral("acentos-kind%1").arg(caso.tipo));
        const QString texto = umaLinha(executa("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}));
        for (const QString& linha : caso.linhas)
            EXPECT_TRUE(texto.contains(linha))
                << linha.toStdString() << " in " << texto.toStdString();
    }
}

}  // namespace
}  // namespace qlk::engine
