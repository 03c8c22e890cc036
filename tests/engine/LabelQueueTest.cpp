#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramEnd.h"
#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "engine/SymbolsText.h"
#include "engine/TestJobs.h"
#include "platform/Printers.h"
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
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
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

// The postal label printed on a real ZPL label queue: every label of the
// test job arrives, and each Data Matrix read back from the printer's own
// bitmap is the text the label's row asks for.
TEST(LabelQueue, PostalLabelSymbolsScanFromTheZplJob) {
    if (platform::printerIndex("Zebra_10x15") < 0 || platform::printerIndex("Laser_A4") < 0) {
        GTEST_SKIP() << "needs the printers of scripts/setup-printers.sh";
    }
    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    installShippedFiles(install);
    GravaIni("Autenticacao", "Constante", "QLKTESTE1234");
    Offline = true;  // no logo downloads
    ImpDiretoZebra = true;
    OpcoesImpressao options;
    options.impressoraZebra = "Zebra_10x15";
    options.impressoraLaser = "Laser_A4";
    options.paginar = false;
    setFonteOpcoes([options] { return options; });
    setProgramEndHandler([] {});

    GeraXmlTeste("1", 0);
    MotorImpressao motor;
    const QString title = test::uniqueJobTitle(QStringLiteral("LabelQueue"));
    motor.relatorio("ZebraLogo")->setTitle(title);
    motor.imprimir(caminhoXmlTeste(), 0, false);
    ImpDiretoZebra = false;
    Offline = false;
    setFonteOpcoes({});
    setProgramEndHandler({});
    ASSERT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();

    // Where the template draws the symbol, in printer dots (203 per inch).
    const report::ReportObject* symbol = motor.relatorio("ZebraLogo")->findObject("DataMatrix");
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
    for (const LinhaDataSet& row : lerDataSet(caminhoDataSet())) {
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

}  // namespace
}  // namespace qlk::engine
