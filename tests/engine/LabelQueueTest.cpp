#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <thread>
#include <utility>

#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintContext.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramEnd.h"
#include "engine/Settings.h"
#include "engine/SymbolsText.h"
#include "engine/TestJobs.h"
#include "platform/Printers.h"
#include "tests/engine/TextLayout.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"
#include "tests/support/render/RenderSupport.h"

namespace qlk::engine {
namespace {

// Copies the shipped templates and images into the installation.
void installShippedFiles(const test::TempInstall& install) {
    for (const char* folder : {"relatorios", "img"}) {
        const QDir source(QStringLiteral(QLK_SOURCE_DIR "/") + folder);
        QDir().mkpath(install.path(folder));
        for (const QString& name : source.entryList(QDir::Files)) {
            QFile::copy(source.filePath(name), install.path(QString(folder) + "/" + name));
        }
    }
}

// Tests print to the same queues at once (and so do other runs on the
// machine): a test waits for the job with its own title only.
TEST(LabelQueue, AWaitTakesOnlyTheJobWithItsOwnTitle) {
    const QTemporaryDir spool;
    ASSERT_TRUE(spool.isValid());
    qputenv("QLK_PRINT_DIR", spool.path().toLocal8Bit());
    const QString folder = test::spoolFolder(QStringLiteral("Zebra_10x15"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mine = test::uniqueJobTitle(QStringLiteral("Mine"));
    const QString other = test::uniqueJobTitle(QStringLiteral("Mine"));
    ASSERT_NE(mine, other);
    // As the backend does: written aside, then renamed into place whole.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path + QStringLiteral(".part"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_TRUE(file.rename(path));
    };
    // Another test's job is there first; this test's job arrives a moment later.
    write(QStringLiteral("job-40-") + other + QStringLiteral(".out"), "outro");
    write(QStringLiteral("job-41.out"), "sem titulo");
    std::thread later([&] {
        QThread::msleep(300);
        write(QStringLiteral("job-42-") + mine + QStringLiteral(".out"), "meu");
    });
    const QByteArray job = test::waitForJob(QStringLiteral("Zebra_10x15"), mine);
    later.join();
    qunsetenv("QLK_PRINT_DIR");
    EXPECT_EQ(job, "meu");
}

// A temporary installation with the shipped templates and images that
// prints test jobs without preview, as `options` say at the time.
struct DirectLabelPrint {
    DirectLabelPrint() {
        installShippedFiles(install);
        GravaIni("Autenticacao", "Constante", "QLKTESTE1234");
        configuracao.offline = true;  // no logo downloads
        configuracao.directLabel = true;
        options.impressoraLaser = "Laser_A4";
        options.paginar = false;
        setProgramEndHandler([] {});
    }
    ~DirectLabelPrint() { setProgramEndHandler({}); }
    DirectLabelPrint(const DirectLabelPrint&) = delete;
    DirectLabelPrint& operator=(const DirectLabelPrint&) = delete;

    // Each print's context: the settings and options as they are then.
    PrintContextSource contexto() {
        return [this] { return printContextNow(configuracao, options); };
    }

    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    PrintSettings configuracao;
    PrintOptions options;
};

// The postal label printed on a real ZPL label queue: every label of the
// test job arrives, and each Data Matrix read back from the printer's own
// bitmap is the text the label's row asks for.
TEST(LabelQueue, PostalLabelSymbolsScanFromTheZplJob) {
    if (platform::printerIndex("Zebra_10x15") < 0 || platform::printerIndex("Laser_A4") < 0) {
        GTEST_SKIP() << "needs the printers of scripts/setup-printers.sh";
    }
    DirectLabelPrint print;
    print.options.impressoraZebra = "Zebra_10x15";

    GeraXmlTeste("1", 0);
    PrintPipeline pipeline(print.contexto());
    const QString title = test::uniqueJobTitle(QStringLiteral("LabelQueue"));
    pipeline.relatorio("ZebraLogo")->setTitle(title);
    pipeline.imprimir(caminhoXmlTeste(), 0, false);
    ASSERT_TRUE(print.dialogs.shown().isEmpty()) << print.dialogs.texts().join("|").toStdString();

    // Where the template draws the symbol, in printer dots (203 per inch).
    const report::ReportObject* symbol = pipeline.relatorio("ZebraLogo")->findObject("DataMatrix");
    ASSERT_NE(symbol, nullptr);
    const auto dots = [](int units) { return int(units * 203.0 / 254.0); };
    const QRect area = QRect(dots(symbol->left()), dots(symbol->top()), dots(symbol->width()),
                             dots(symbol->height()))
                           .adjusted(-40, -40, 40, 40);

    const QByteArray job = test::waitForJob("Zebra_10x15", title);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QList<QImage> labels = test::zplPictures(job);

    // The data set is gone after a completed print: rebuild the expected
    // texts from a second read of the same test job.
    GeraXmlTeste("1", 0);
    ASSERT_TRUE(LerXml(caminhoXmlTeste(), false, 0).Ok);
    QSet<QByteArray> expected;
    for (const DataSetRow& row : lerDataSet(dataSetPath())) {
        expected.insert(textoDataMatrix(row));
    }
    ASSERT_EQ(labels.size(), expected.size());
    QSet<QByteArray> read;
    for (const QImage& label : labels) {
        EXPECT_EQ(label.width(), 800) << "100 mm at 203 dpi";
        // A scanner is aimed at the symbol: read it where the template puts it.
        read.insert(QByteArray::fromStdString(test::decodeDataMatrix(label.copy(area))));
    }
    EXPECT_EQ(read, expected);
}

// The same test job printed once into a PDF file and once on a ZPL label
// queue, at the printer's orientation setting. The label page of the printer
// path need not suit the template (kind 20 always turns its page to
// landscape; "Paisagem" turns the others), yet each label must reach the
// 100 x 150 mm paper whole and upright: every object that the PDF page shows
// at a place shows again at that place in the printer's own bitmap. No text
// is read back: the PDF page, rasterised at the printer's 203 dpi, is the
// picture of what each object looks like, and an object counts as printed
// when most of its ink is found in the label's bitmap, to a few dots (the two
// rasterisers place glyphs a dot or two apart); the CEP bar code is read.
struct WholeLabelCase {
    const char* kind;
    int orientacao;  // 0 "Retrato", 1 "Paisagem"
    const char* report;
    QStringList objects;  // the label's last objects, those a cut page loses
    // Both new models off and a recipient of the longest name and care-of
    // line the label prints, in wide capitals: the label printer must lay
    // the block out as the PDF does, every line clear of the CEP line.
    bool nomeLargo = false;
};

// The test job's recipient with a name of 70 wide capitals and a long
// care-of line (the label without a new model prints 50 and 48 bytes).
void poeNomeLargo() {
    QFile job(caminhoXmlTeste());
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    QString xml = QString::fromLatin1(job.readAll());
    job.close();
    xml.replace(QRegularExpression("<des_nom>[^<]*</des_nom>"),
                "<des_nom>WALDEMAR MAGALHAES GUIMARAES DOMINGUES MOURAO DE ALBUQUERQUE "
                "WANDERLEY</des_nom>");
    xml.replace(QRegularExpression("<des_acd>[^<]*</des_acd>"),
                "<des_acd>A/C DO DEPARTAMENTO DE MANUTENCAO DO MUSEU WALMOR DE BRAGANCA "
                "7</des_acd>");
    ASSERT_TRUE(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(xml.toLatin1());
}

void PrintTo(const WholeLabelCase& c, std::ostream* out) {
    *out << "kind " << c.kind << ", orientation " << c.orientacao;
}

class LabelQueueWholeTest : public ::testing::TestWithParam<WholeLabelCase> {};

// The pages of a PDF file at 203 dpi, as 8-bit grey images.
QList<QImage> pdfPages(const QString& pdf, const QString& folder) {
    QProcess render;
    render.start("pdftoppm", {"-r", "203", "-gray", pdf, folder + "/page"});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        return {};
    }
    QList<QImage> pages;
    QStringList names = QDir(folder).entryList({"page-*.pgm"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        pages.append(QImage(folder + "/" + name).convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

// The share of the reference's ink inside `area` that the printed label
// also carries, within three dots; -1 when the reference has no ink there.
double inkFound(const QImage& reference, const QImage& printed, const QRect& area) {
    int ink = 0;
    int found = 0;
    const QRect inside = area.intersected(reference.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(reference.pixel(x, y)) >= 128) {
                continue;
            }
            ++ink;
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy) {
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const QPoint at(x + dx, y + dy);
                    near = printed.rect().contains(at) && qGray(printed.pixel(at)) < 128;
                }
            }
            found += near ? 1 : 0;
        }
    }
    return ink == 0 ? -1.0 : double(found) / ink;
}

TEST_P(LabelQueueWholeTest, EveryObjectOfTheLabelReachesThePaper) {
    const WholeLabelCase& c = GetParam();
    if (platform::printerIndex("Zebra_10x15") < 0 || platform::printerIndex("PDF_10x15") < 0 ||
        platform::printerIndex("Laser_A4") < 0) {
        GTEST_SKIP() << "needs the printers of scripts/setup-printers.sh";
    }
    DirectLabelPrint print;
    test::TempInstall& install = print.install;
    PrintOptions& options = print.options;
    install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
    options.orientacaoZebra = c.orientacao;
    options.caminhoPdf = install.path("pdf");
    QDir().mkpath(options.caminhoPdf);
    PrintPipeline pipeline(print.contexto());

    if (c.nomeLargo)
        print.configuracao.newModels = print.configuracao.newModels2 = false;
    const auto geraJob = [&c] {
        GeraXmlTeste(c.kind, 0);
        if (c.nomeLargo)
            poeNomeLargo();
    };

    options.impressoraZebra = kSalvarEmPdf;
    geraJob();
    pipeline.imprimir(caminhoXmlTeste(), 0, false);
    const QStringList pdfs = QDir(options.caminhoPdf).entryList({"*.pdf"}, QDir::Files);

    options.impressoraZebra = "Zebra_10x15";
    // Whichever report the kind prints, its job carries this test's title.
    const QString title = test::uniqueJobTitle(QStringLiteral("LabelQueueWhole"));
    for (const ReportObjectEntry& objeto : objetosRelatorio())
        pipeline.relatorio(QString::fromLatin1(objeto.nome))->setTitle(title);
    geraJob();
    pipeline.imprimir(caminhoXmlTeste(), 0, false);
    ASSERT_TRUE(print.dialogs.shown().isEmpty()) << print.dialogs.texts().join("|").toStdString();
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(" ").toStdString();

    const QList<QImage> pages = pdfPages(options.caminhoPdf + "/" + pdfs[0], install.path("pdf"));
    const QByteArray job = test::waitForJob("Zebra_10x15", title);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QList<QImage> labels = test::zplPictures(job);
    ASSERT_EQ(labels.size(), 8);
    ASSERT_EQ(pages.size(), labels.size());

    report::Report* relatorio = pipeline.relatorio(c.report);
    ASSERT_NE(relatorio, nullptr);
    const auto dots = [](int units) { return int(units * 203.0 / 254.0); };
    if (c.nomeLargo) {
        // The printer lays the block out at its 203 dpi: every line must
        // fit its frame there, so that none is cut off above the CEP line
        // (the drawn-page check sees the PDF's).
        ASSERT_TRUE(relatorio->prepare());
        QImage impressora = testing::dispositivo(203);
        for (const report::DrawItem& item : relatorio->prepared().page(0).items) {
            if (item.name == QLatin1String("txtDestinatario")) {
                EXPECT_LE(testing::textoDisposto(item, impressora).bottom(), item.rect.height())
                    << item.text.toStdString();
            }
        }
    }
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].width(), 800) << "100 mm at 203 dpi";
        for (const QString& name : c.objects) {
            SCOPED_TRACE(QString("label %1, %2").arg(i).arg(name).toStdString());
            const report::ReportObject* object = relatorio->findObject(name);
            ASSERT_NE(object, nullptr);
            const QRect area(dots(object->left()), dots(object->top()), dots(object->width()),
                             dots(object->height()));
            if (object->kind() == report::ObjectKind::Barcode) {
                // Bars are laid on whole dots of each device, so the PDF's
                // are wider: read the printed one instead.
                const QString cep = test::readCepnet(labels[i], area);
                EXPECT_FALSE(cep.isEmpty());
                EXPECT_EQ(cep, test::readCepnet(pages[i], area));
                continue;
            }
            const double share = inkFound(pages[i], labels[i], area.adjusted(-3, -3, 3, 3));
            ASSERT_GE(share, 0.0) << "the PDF page has nothing there";
            EXPECT_GT(share, 0.8);
            // And the other way round: the printer draws no line there that
            // the PDF has not (a text the PDF wraps and cuts at its frame).
            EXPECT_GT(inkFound(labels[i], pages[i], area.adjusted(-3, -3, 3, 3)), 0.8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    LabelQueue, LabelQueueWholeTest,
    ::testing::Values(
        // The compact return receipt turns its page to landscape by itself.
        WholeLabelCase{"20",
                       0,
                       "ARCompacto",
                       {"txtDestinatario", "lblNomeLegivel", "lblDocumento", "txtRemAr",
                        "txtDeclaracaoAr", "txtData"}},
        // The postal label in "Paisagem": the CEP line, its bar code and the sender.
        WholeLabelCase{"1",
                       1,
                       "ZebraLogo",
                       {"CepDest", "txtCepDest", "BarDest", "TitRem", "txtNomRem", "txtEndRem"}},
        // Without a new model: the name, the care-of line, the street and
        // the district on lines of their own, above the CEP line.
        WholeLabelCase{"1", 0, "ZebraLogo", {"txtDestinatario", "CepDest", "txtCepDest"}, true}),
    [](const auto& param) {
        return std::string("Kind") + param.param.kind +
               (param.param.orientacao == 1 ? "Paisagem" : "Retrato") +
               (param.param.nomeLargo ? "SemModelosNomeLargo" : "");
    });

// A thermal head burns dots: a space of one dot between two bars fills in,
// and the sorting readers refuse the bar code. Printed on the ZPL label
// queues at 203 dpi, each label's CEP bar code spans its frame on the
// template, its bars of one width and its spaces of one width (a dot more or
// less where the pitch falls between dots); each Code 128 (the tracking
// code, the invoice's access key) keeps its ratios, every bar and space a
// whole number of modules of the same dots. No bar and no space is narrower
// than two dots, and every bar code reads back from the printer's own bitmap.
struct BarsCase {
    const char* kind;
    const char* queue;
    const char* report;  // the report object the kind prints that label size with
    QList<std::pair<const char*, const char*>> code128;  // object, the column it carries
};

void PrintTo(const BarsCase& c, std::ostream* out) {
    *out << "kind " << c.kind << " on " << c.queue;
}

class LabelQueueBarsTest : public ::testing::TestWithParam<BarsCase> {};

// The CEP's digits and its check digit, as the bars carry them.
QString cepBars(const QByteArray& cep) {
    QString digits = QString::fromLatin1(cep).remove(QLatin1Char('-'));
    int sum = 0;
    for (const QChar c : digits)
        sum += c.digitValue();
    return digits + QString::number((10 - sum % 10) % 10);
}

TEST_P(LabelQueueBarsTest, BarCodesKeepTheirFrameAndDotsOfTwoOrMore) {
    const BarsCase& c = GetParam();
    if (platform::printerIndex(c.queue) < 0 || platform::printerIndex("Laser_A4") < 0) {
        GTEST_SKIP() << "needs the printers of scripts/setup-printers.sh";
    }
    DirectLabelPrint print;
    print.options.impressoraZebra = QString::fromLatin1(c.queue);
    PrintPipeline pipeline(print.contexto());
    const QString title = test::uniqueJobTitle(QStringLiteral("LabelQueueBars"));
    pipeline.relatorio(c.report)->setTitle(title);
    GeraXmlTeste(c.kind, 0);
    pipeline.imprimir(caminhoXmlTeste(), 0, false);
    ASSERT_TRUE(print.dialogs.shown().isEmpty()) << print.dialogs.texts().join("|").toStdString();

    // Where the template frames each bar code, in printer dots.
    report::Report* relatorio = pipeline.relatorio(c.report);
    const auto frameOf = [relatorio](const char* name) {
        const report::ReportObject* object = relatorio->findObject(QString::fromLatin1(name));
        const auto dots = [](int units) { return int(std::lround(units * 203.0 / 254.0)); };
        return object == nullptr ? QRect()
                                 : QRect(dots(object->left()), dots(object->top()),
                                         dots(object->width()), dots(object->height()));
    };
    const QRect cepFrame = frameOf("BarDest");
    ASSERT_FALSE(cepFrame.isEmpty());

    const QByteArray job = test::waitForJob(QString::fromLatin1(c.queue), title);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QList<QImage> labels = test::zplPictures(job);
    // The data set is gone after a completed print: read the same job again.
    GeraXmlTeste(c.kind, 0);
    ASSERT_TRUE(LerXml(caminhoXmlTeste(), false, 0).Ok);
    const QList<DataSetRow> rows = lerDataSet(dataSetPath());
    ASSERT_EQ(labels.size(), rows.size());
    for (int i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        const DataSetRow& row = rows[i];

        const QRect aroundCep = cepFrame.adjusted(-6, 0, 6, 0);
        EXPECT_EQ(test::readCepnet(labels[i], aroundCep),
                  cepBars(row[numeroColuna("des_cep") - 1]));
        EXPECT_EQ(test::barCodeFaults(labels[i], cepFrame, report::BarcodeType::Cepnet),
                  QStringList());
        for (const auto& [name, column] : c.code128) {
            SCOPED_TRACE(name);
            const QRect frame = frameOf(name);
            ASSERT_FALSE(frame.isEmpty());
            EXPECT_EQ(test::barCodeFaults(labels[i], frame, report::BarcodeType::Code128),
                      QStringList());
            EXPECT_EQ(test::decodeSymbol(labels[i].copy(frame.adjusted(-20, -10, 20, 10))),
                      row[numeroColuna(QString::fromLatin1(column)) - 1].toStdString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    LabelQueue, LabelQueueBarsTest,
    ::testing::Values(BarsCase{"1", "Zebra_10x15", "ZebraLogo", {{"CodBarras", "ect_reg"}}},
                      BarsCase{"1", "Zebra_10x10", "Zebra", {{"CodBarras", "ect_reg"}}},
                      // The postal label with the invoice: its access key too.
                      BarsCase{"41",
                               "Zebra_10x10",
                               "Zebra",
                               {{"CodBarras", "ect_reg"}, {"CodChave", "chave_acesso"}}}),
    [](const auto& param) {
        return std::string("Kind") + param.param.kind + "On" + param.param.queue;
    });
}  // namespace
}  // namespace qlk::engine
