#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>

#include "engine/PrintKinds.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "engine/TestJobs.h"
#include "report/Report.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

QString raizDoProjeto() {
    return QDir::cleanPath(QStringLiteral(QLK_TEST_DATA_DIR "/../.."));
}

void copiaPasta(const QString& de, const QString& para) {
    QDir().mkpath(para);
    for (const QString& f : QDir(de).entryList(QDir::Files))
        QFile::copy(de + "/" + f, para + "/" + f);
}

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

// The symbols printed by the objects of those names on the first page.
QSet<QByteArray> simbolosDosObjetos(const QImage& pagina, const report::Report& relatorio,
                                    const QStringList& nomes, ZXing::BarcodeFormats formatos) {
    QSet<QByteArray> lidos;
    const double px = 300.0 / 254.0;
    for (const report::DrawItem& item : relatorio.prepared().page(0).items) {
        if (!nomes.contains(item.name))
            continue;
        const QRect lugar(int(item.rect.x() * px) - 30, int(item.rect.y() * px) - 30,
                          int(item.rect.width() * px) + 60, int(item.rect.height() * px) + 60);
        lidos += simbolos(pagina.copy(lugar), formatos);
    }
    return lidos;
}

QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every kind's built-in test job printed to PDF through the print engine
// with the shipped templates and images: the page names the recipient and
// the tracking code, its bar code (and the invoice key's) scans, and the
// symbols read back from the page at 300 dpi are the ones built for the job.
class TemplatePrint : public ::testing::Test {
protected:
    TemplatePrint() {
        install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(14, 30, 5)));
        copiaPasta(raizDoProjeto() + "/relatorios", install.path("relatorios"));
        copiaPasta(raizDoProjeto() + "/img", install.path("img"));
        GravaIni("URLs", "UrlSite", "http://127.0.0.1:9");  // nothing listens there
        options.impressoraZebra = kSalvarEmPdf;
        options.impressoraLaser = kSalvarEmPdf;
        options.caminhoPdf = install.path("pdf");
        QDir().mkpath(options.caminhoPdf);
        setFonteOpcoes([this] { return options; });
        EmMassa = true;
        NovosModelos = true;
        NovosModelos2 = false;
    }
    ~TemplatePrint() override {
        setFonteOpcoes({});
        EmMassa = false;
    }

    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    OpcoesImpressao options;
    MotorImpressao motor;
};

TEST_F(TemplatePrint, EveryKindsTestJobPrintsItsDocumentAndSymbols) {
    int quantos = 0;
    const TipoImpressao* tipos = todosTipos(&quantos);
    for (int i = 0; i < quantos; ++i) {
        const TipoImpressao& tipo = tipos[i];
        SCOPED_TRACE("kind " + std::to_string(tipo.tipo));
        for (const QString& f : QDir(options.caminhoPdf).entryList(QDir::Files))
            QFile::remove(options.caminhoPdf + "/" + f);
        GeraXmlTeste(QString::number(tipo.tipo), 0);
        motor.imprimir(caminhoXmlTeste(), tipo.tipo, false);
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(" | ").toStdString();

        const QStringList pdfs = QDir(options.caminhoPdf).entryList(QDir::Files);
        ASSERT_EQ(pdfs.size(), 1) << pdfs.join(",").toStdString();
        const QString pdf = options.caminhoPdf + "/" + pdfs.first();
        const QString texto = executa("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
        EXPECT_TRUE(texto.contains("Loja Exemplo De Testes Ltda")) << texto.toStdString();
        const bool comRastreio = tipo.tipo != 14 && tipo.tipo != 16 && tipo.tipo != 17 &&
                                 (tipo.tipo < 28 || tipo.tipo > 33) && tipo.tipo != 38 &&
                                 tipo.tipo != 39 && tipo.tipo != 40;
        if (comRastreio) {
            EXPECT_TRUE(texto.contains("SS000000015BR")) << texto.toStdString();
        }

        if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
            // For a person to look at: the first page of every kind.
            executa("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                                 qEnvironmentVariable("QLK_TEMPLATE_PNG") +
                                     QStringLiteral("/kind%1").arg(tipo.tipo)});
        }
        const QString base = install.path("pagina");
        executa("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-gray", pdf, base});
        const QStringList paginas = QDir(install.folder()).entryList({"pagina*.pgm"});
        ASSERT_EQ(paginas.size(), 1);
        const QImage pagina(install.path(paginas.first()));
        QFile::remove(install.path(paginas.first()));
        // The bar codes of the tracking code and of the invoice key scan.
        report::Report* relatorio = motor.relatorio(QLatin1String(tipo.objeto));
        ASSERT_NE(relatorio, nullptr);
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

        if (tipo.simbolo == Simbolo::Nenhum)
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

}  // namespace
}  // namespace qlk::engine
