/*
 * Runs PrintPipeline::imprimir end to end in a temporary install with a fixed clock, scripted
 * message boxes, a counting program-end handler and a hooked shell-open. Each test checks what the
 * run leaves behind: PDFs in the pdf folder, the job file, the ImpQlk.csv data set, the settings
 * file and the boxes shown. The pipeline gets its context from a lambda that calls printContextNow
 * on the fixture's context at each print, so a test changes options or context flags before
 * calling imprimir. Jobs are XML written by test::jobXml, and templates are one fixed report
 * stored under relatorios/ under whatever name a kind needs. The preview classes register
 * themselves as the report preview window to capture what would be shown, and a CUPS subclass
 * skips unless the set-up queues exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "engine/JobReader.h"
#include "engine/PrintContext.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramEnd.h"
#include "engine/Settings.h"
#include "platform/Http.h"
#include "platform/Printers.h"
#include "platform/ShellOpen.h"
#include "report/Output.h"
#include "tests/engine/JobFixtures.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PlantedEntries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"
#include "tests/support/Undeletable.h"
#include "tests/support/render/RenderSupport.h"

namespace qlk::engine {
namespace {

using test::Record;

// A template that prints the recipient and the tracking code of each record.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page width="100" height="150"/>
  <band width="1000" height="1500">
    <text name="txtDestinatario" x="50" y="100" width="900" height="100" size="12">[des_nom]</text>
    <text name="txtRegistro" x="50" y="300" width="900" height="100" size="12">[ect_reg]</text>
    <text name="txtData" x="50" y="500" width="900" height="100">DATA</text>
  </band>
</report>
)";

// Records what the previews were asked to show.
class RecordingPreview final : public report::PreviewWindow {
public:
    // The constructor makes this object the process-wide preview window, and the destructor clears
    // that registration, so no preview call reaches the object after it is gone.
    RecordingPreview() { report::setPreviewWindow(this); }
    ~RecordingPreview() override { report::setPreviewWindow(nullptr); }
    void exec(report::Report& report) override {
        report.prepare();
        // The data source's range bounds give the batch being shown: records is end minus first.
        // For example, the first batch of 200 out of 450 shows up as 200 records.
        const auto [first, end] = report.dataSource()->rangeBounds();
        shown.push_back({report.name(), first, end - first, report.prepared().pageCount()});
    }
    struct Shown {
        QString report;
        int first;
        int records;
        int pages;
    };
    // One entry per preview, in call order; tests clear it between cases.
    std::vector<Shown> shown;
};

class PrintPipelineTest : public ::testing::Test {
protected:
    PrintPipelineTest() {
        // The fixed clock gives every PDF the same timestamp suffix, which the name tests spell
        // out.
        install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(14, 30, 5)));
        GravaIni("Autenticacao", "Constante", "QLKTESTE1234");
        GravaIni("URLs", "UrlSite", "http://127.0.0.1:9");  // nothing listens there
        // The handler counts end requests instead of ending the run. The hook keeps the local path
        // of each URL it is asked to open and reports success, so nothing is actually opened.
        setProgramEndHandler([this] { ++endRequests; });
        platform::setShellOpenHook([this](const QUrl& url) {
            opened.append(url.toLocalFile());
            return true;
        });
        // Both printers are set to kSalvarEmPdf, so a print becomes a file under caminhoPdf unless
        // a test names real queues.
        options.impressoraZebra = kSalvarEmPdf;
        options.impressoraLaser = kSalvarEmPdf;
        options.caminhoPdf = install.path("pdf");
        // The jobs carry no keys. Each print takes the context as the test
        // has it then, with the margins the settings file holds.
        context.bulk = true;
    }
    // The destructor resets both hooks to empty, so later code never calls lambdas that captured
    // this destroyed fixture.
    ~PrintPipelineTest() override {
        setProgramEndHandler({});
        platform::setShellOpenHook({});
    }

    // A job of `count` records of print kind `kind`.
    QString job(int count, const QString& kind = "4", const QString& name = "job.qlk") {
        QList<Record> records;
        for (int i = 0; i < count; ++i) {
            // Each record gets the given kind, a tracking code of AB, the index zero-padded to
            // nine digits and BR (i = 2 gives AB000000002BR), and a recipient numbered the same
            // way.
            records.append({{"tip_rel", kind},
                            {"ect_reg", QStringLiteral("AB%1BR").arg(i, 9, 10, QLatin1Char('0'))},
                            {"des_nom", QStringLiteral("Destinatario %1").arg(i)}});
        }
        install.writeFile(name, test::jobXml(records));
        return install.path(name);
    }
    // Every name gets the same kTemplate bytes, so which template was chosen shows only in the
    // PDF's name or in a message.
    void templates(const QStringList& names) {
        for (const QString& name : names) {
            install.writeFile("relatorios/" + name, kTemplate);
        }
    }
    // Regular files only, so a directory made inside the pdf folder never counts as a PDF.
    QStringList pdfs() const { return QDir(install.path("pdf")).entryList(QDir::Files); }

    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    PrintContext context;
    PrintOptions& options = context.options;
    int endRequests = 0;
    QStringList opened;
    // context is declared before pipeline, so it exists when the lambda is stored; the lambda
    // reads it at each print, not at construction.
    PrintPipeline pipeline{[this] { return printContextNow(context, context.options); }};
};

TEST_F(PrintPipelineTest, EmptyPathDoesNothing) {
    // With an empty path nothing happens: no box, no end request, and the duplicate guard stores
    // no digest, so the default comes back.
    pipeline.imprimir("", 0, true);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(endRequests, 0);
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", "none"), "none");
}

TEST_F(PrintPipelineTest, PdfPathNamesTheFileByPrefixAndTimeAndEndsWhenAsked) {
    templates({"Nelk.lrf"});
    QDir().mkpath(options.caminhoPdf);
    options.abrirPdf = true;
    const QString path = job(3, "4");
    // The third argument asks for the end. With it, the job is deleted once read, the data set is
    // removed and exactly one end request follows; abrirPdf makes the written file the one opened.
    pipeline.imprimir(path, 0, true);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
    // The name is the template's prefix, then the day, month and year, then hours, minutes and
    // seconds taken from the fixed clock.
    EXPECT_EQ(pdfs(), QStringList{"NelkZebra_15122026_143005.pdf"});
    EXPECT_EQ(opened, QStringList{install.path("pdf/NelkZebra_15122026_143005.pdf")});
    EXPECT_FALSE(QFileInfo::exists(path)) << "the job file is deleted once read";
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(endRequests, 1);

    QProcess text;
    // pdftotext writes the text to standard output when given "-"; the test needs that tool
    // installed.
    text.start("pdftotext", {install.path("pdf/NelkZebra_15122026_143005.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("Destinatario 0"));
    // The third record's code shows that all three records reached the PDF.
    EXPECT_TRUE(content.contains("AB000000002BR"));
}

// The names a PDF of this second may take, in the order it tries them.
QStringList pdfNamesOfTheSecond(const QString& prefix) {
    // The first candidate has no counter, and the counter then starts at 2 and goes up to
    // kPdfNamesPerSecond.
    QStringList names{prefix + "_15122026_143005.pdf"};
    for (int i = 2; i <= kPdfNamesPerSecond; ++i)
        names.append(prefix + QStringLiteral("_15122026_143005_%1.pdf").arg(i));
    return names;
}

// A link to alvo.pdf at the first `count` names of this second.
void linkAtNames(const test::TempInstall& install, const QString& prefix, int count) {
    // Each planted entry is a symbolic link to alvo.pdf, so any write through it would change that
    // file's content.
    for (const QString& name : pdfNamesOfTheSecond(prefix).mid(0, count))
        ASSERT_TRUE(QFile::link(install.path("pdf/alvo.pdf"), install.path("pdf/" + name)));
}

// Two prints in the same second, of the same kind: the second PDF takes the
// next free name and the first stays whole; each holds its own job's labels,
// and each print opens the file it wrote.
TEST_F(PrintPipelineTest, TwoPdfsOfTheSameSecondBothStayWhole) {
    templates({"Nelk.lrf"});
    QDir().mkpath(options.caminhoPdf);
    options.abrirPdf = true;
    // Like job(), except that the recipient carries the job's name, so each PDF's text shows which
    // job it holds.
    const auto jobOf = [this](const QString& who, int count) {
        QList<Record> records;
        for (int i = 0; i < count; ++i)
            records.append({{"tip_rel", "4"},
                            {"ect_reg", QStringLiteral("AB%1BR").arg(i, 9, 10, QLatin1Char('0'))},
                            {"des_nom", QStringLiteral("%1 %2").arg(who).arg(i)}});
        install.writeFile(who + ".qlk", test::jobXml(records));
        return install.path(who + ".qlk");
    };
    // The end is not asked for, so both prints run in the same fixed second and the second has to
    // take the _2 name.
    pipeline.imprimir(jobOf("Primeiro", 3), 0, false);
    pipeline.imprimir(jobOf("Segundo", 2), 0, false);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
    const QStringList names = pdfNamesOfTheSecond("NelkZebra").mid(0, 2);
    EXPECT_EQ(pdfs(), names);
    EXPECT_EQ(opened,
              (QStringList{install.path("pdf/" + names[0]), install.path("pdf/" + names[1])}));
    const struct {
        QString name;
        QString who;
        int pages;
    } expected[] = {{names[0], "Primeiro", 3}, {names[1], "Segundo", 2}};
    for (const auto& pdf : expected) {
        SCOPED_TRACE(pdf.name.toStdString());
        const QString text = test::pdfText(install.path("pdf/" + pdf.name));
        for (int i = 0; i < pdf.pages; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("%1 %2").arg(pdf.who).arg(i)))
                << text.toStdString();
        // pdfText separates pages with form feeds, so their count is the page count: one per
        // record.
        EXPECT_EQ(text.count("\f"), pdf.pages) << "one page a label, each whole";
        // The other job's name must not appear, which shows that the second print neither wrote
        // into nor appended to the first PDF.
        EXPECT_FALSE(text.contains(pdf.who == "Primeiro" ? "Segundo" : "Primeiro"));
    }
}

// The PDF folder may be shared, and the names are foreseeable: a link planted
// at the name is passed over for the next free name, never written through;
// what cannot be written is told with the system's reason.
TEST_F(PrintPipelineTest, PdfExportNeverWritesThroughALinkAndTellsWhyItFailed) {
    templates({"Nelk.lrf"});
    // plant runs after the job is written and just before the print. written is the one PDF
    // expected beside alvo.pdf; text is a fragment the single box must contain.
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* written;  // the PDF's name, or none
        const char* text;     // in the message shown, or none
    };
    // The two guards live outside the cases so that their lambdas can create them, and the loop
    // releases them right after the print, before any file is read.
    std::unique_ptr<test::Undeletable> locked;
    std::unique_ptr<test::FileSizeLimit> fullDisk;
    const Case cases[] = {
        {"nothing at the name", [] {}, "NelkZebra_15122026_143005.pdf", nullptr},
        {"a link at the name", [&] { linkAtNames(install, "NelkZebra", 1); },
         "NelkZebra_15122026_143005_2.pdf", nullptr},
        {"a link at every name of the second",
         [&] { linkAtNames(install, "NelkZebra", kPdfNamesPerSecond); }, nullptr, "link"},
        {"a folder that cannot be written",
         [&] {
             // Undeletable on the folder takes away the right to create files in it.
             locked = std::make_unique<test::Undeletable>(install.path("pdf"));
             ASSERT_TRUE(locked->ok()) << "no folder here can be made read-only";
         },
         nullptr, ::geteuid() == 0 ? "Operation not permitted" : "Permission denied"},
        {"a full disk",
         [&] {
             // A picture of noise makes the PDF far larger than the data
             // set, so that the disk fills while the pages are written.
             QImage noise(400, 400, QImage::Format_RGB32);
             // Pixel values come from modular arithmetic across the image, so the PNG compresses
             // poorly and stays large.
             for (int y = 0; y < noise.height(); ++y)
                 for (int x = 0; x < noise.width(); ++x)
                     noise.setPixel(
                         x, y,
                         qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + y * 31) % 255));
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             noise.save(&buffer, "PNG");
             QByteArray withPicture = kTemplate;
             // The picture goes inside the band, just before it closes, so it prints with each
             // record.
             withPicture.replace("</band>",
                                 "<picture name=\"ruido\" x=\"0\" y=\"600\" width=\"1000\" "
                                 "height=\"800\">" +
                                     png.toBase64() + "</picture></band>");
             install.writeFile("relatorios/Nelk.lrf", withPicture);
             // After this, writes past 4096 bytes fail, with the system reporting the error whose
             // text is "File too large".
             fullDisk = std::make_unique<test::FileSizeLimit>(4096);
             ASSERT_TRUE(fullDisk->ok());
         },
         nullptr, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty pdf folder with a fresh alvo.pdf. The template is
        // rewritten because the full-disk case replaced it with the picture version.
        QDir(install.path("pdf")).removeRecursively();
        QDir().mkpath(options.caminhoPdf);
        install.writeFile("pdf/alvo.pdf", "someone else's file");
        options.abrirPdf = true;
        opened.clear();
        // Counting the boxes first limits the checks to the boxes of this case.
        const qsizetype before = dialogs.shown().size();
        templates({"Nelk.lrf"});
        const QString path = job(1, "4");
        c.plant();
        pipeline.imprimir(path, 0, false);
        // The limit and the lock are lifted before the checks, so that reading and listing the
        // folder work again.
        fullDisk.reset();
        locked.reset();
        const QList<platform::MessageBox> shown = dialogs.shown().mid(before);
        // In every case the link target keeps its content, whether or not a link stood at a name.
        EXPECT_EQ(install.readFile("pdf/alvo.pdf"), "someone else's file");
        const QStringList files =
            QDir(install.path("pdf"))
                .entryList({"*.pdf"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        if (c.written) {
            EXPECT_TRUE(shown.isEmpty()) << shown.value(0).text.toStdString();
            EXPECT_EQ(files, (QStringList{"alvo.pdf", c.written}));
            EXPECT_EQ(opened, QStringList{install.path(QString("pdf/") + c.written)});
            EXPECT_TRUE(install.readFile(QString("pdf/") + c.written).startsWith("%PDF"));
        } else {
            EXPECT_EQ(files, QStringList{"alvo.pdf"}) << "no file of the failed export";
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.text)))
                << shown[0].text.toStdString();
            // The failure must not be worded with this word.
            EXPECT_FALSE(shown[0].text.contains("cancelada")) << shown[0].text.toStdString();
        }
    }
}

// A kind whose export failure is shown and whose path goes on opens no file
// afterwards: neither a name it could not write nor what a link there points to.
// Where the data set's lock belongs another member planted something that
// cannot be one: the print says so, naming the lock, and reads nothing; the
// job and the data set stay as they were.
TEST_F(PrintPipelineTest, APlantedDataSetLockStopsThePrintBeforeTheRead) {
    templates({"Nelk.lrf"});
    // Each planted entry takes the place of the data set's lock file, and the data set already
    // holds a line, so any read or rewrite would show.
    for (const test::PlantedEntry& caso : test::plantedEntries()) {
        SCOPED_TRACE(caso.descricao);
        const QByteArray trava = QFile::encodeName(install.path("ImpQlk.csv.lock"));
        ASSERT_TRUE(caso.planta(trava));
        install.writeFile("ImpQlk.csv", "anterior;\r\n");
        const qsizetype before = dialogs.shown().size();
        // The end is asked for, yet no end request may follow a refused lock.
        pipeline.imprimir(job(1), 0, true);
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        EXPECT_TRUE(dialogs.shown().last().text.startsWith("Não Foi Possível Bloquear O Arquivo " +
                                                           install.path("ImpQlk.csv.lock")))
            << dialogs.shown().last().text.toStdString();
        EXPECT_TRUE(install.exists("job.qlk"));
        EXPECT_EQ(install.readFile("ImpQlk.csv"), "anterior;\r\n");
        EXPECT_EQ(endRequests, 0);
        EXPECT_FALSE(install.exists("elsewhere"));
        // The planted entry is removed whether it is a file, a link or a directory, so the next
        // case starts without it.
        ASSERT_TRUE(::unlink(trava.constData()) == 0 || ::rmdir(trava.constData()) == 0);
    }
    // With no entry planted, the print takes the lock itself, runs, and with the end asked for it
    // removes the data set.
    pipeline.imprimir(job(1), 0, true);
    EXPECT_FALSE(install.exists("ImpQlk.csv")) << "with the lock file back the job prints";
    EXPECT_EQ(endRequests, 1);
}

TEST_F(PrintPipelineTest, AnExportThatFailedOpensNoFile) {
    // Kind 1 with no flags writes under the prefix Zebra, and every name of the second is already
    // a link, so the export has nowhere to go.
    templates({"Ect10x15R2.lrf"});
    QDir().mkpath(options.caminhoPdf);
    install.writeFile("pdf/alvo.pdf", "someone else's file");
    linkAtNames(install, "Zebra", kPdfNamesPerSecond);
    options.abrirPdf = true;

    pipeline.imprimir(job(1, "1"), 0, false);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.contains("link")) << dialogs.shown()[0].text.toStdString();
    // The failed export opens nothing, not even a link's target.
    EXPECT_TRUE(opened.isEmpty()) << opened.join("|").toStdString();
    EXPECT_EQ(install.readFile("pdf/alvo.pdf"), "someone else's file");
}

TEST_F(PrintPipelineTest, WithoutEndTheDataSetStaysAfterAPdf) {
    templates({"Nelk.lrf"});
    QDir().mkpath(options.caminhoPdf);
    // Without the end, the data set written for the print stays in the install and no end is
    // requested.
    pipeline.imprimir(job(1, "4"), 0, false);
    EXPECT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(endRequests, 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PrintPipelineTest, DuplicateGuardAsksOnlyForTheSameBytesWhenTicked) {
    templates({"Nelk.lrf"});
    QDir().mkpath(options.caminhoPdf);
    // Kind 27 prints nothing, so these runs test only the guard. The job file is rewritten before
    // each print because reading it deletes it.
    const QByteArray bytes = test::jobXml({{{"tip_rel", "27"}, {"ect_reg", "X"}}});
    const QString digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();

    install.writeFile("a.qlk", bytes);
    pipeline.imprimir(install.path("a.qlk"), 0, false);
    // The digest stored is the MD5 of the job's raw bytes, in hex.
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), digest);
    install.writeFile("a.qlk", bytes);
    pipeline.imprimir(install.path("a.qlk"), 0, false);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "guard off: no question";

    options.impressoAntes = true;
    install.writeFile("a.qlk", bytes);
    // The queued answer declines the question, whose default button is the first one.
    dialogs.answer("Não");
    pipeline.imprimir(install.path("a.qlk"), 0, false);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Confirme:");
    EXPECT_EQ(dialogs.shown()[0].text,
              "Este Arquivo Foi Impresso Recentemente, Imprimir Novamente?");
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MessageBox::Icon::Question);
    EXPECT_EQ(dialogs.shown()[0].defaultButton, 0);
    EXPECT_TRUE(install.exists("a.qlk")) << "No stops before the job is read";

    install.writeFile("b.qlk", bytes + " ");
    // The trailing space changes the MD5, so b.qlk is not seen as a repeat and no second question
    // appears.
    pipeline.imprimir(install.path("b.qlk"), 0, false);
    EXPECT_EQ(dialogs.shown().size(), 1) << "one byte more is another job";
}

// A job opened from a place where it cannot be deleted prints all the same;
// the engine says that it stayed, so that a caller that drains a folder can
// tell it from a job it deleted.
TEST_F(PrintPipelineTest, AJobThatCannotBeDeletedPrintsAndIsReportedKept) {
    templates({"Nelk.lrf"});
    QDir().mkpath(options.caminhoPdf);
    QDir().mkpath(install.path("somente-leitura"));
    const QString path = job(1, "4", "somente-leitura/job.qlk");
    {
        // The guard makes the file undeletable only within this block; after the block the path
        // can be cleaned up again.
        const test::Undeletable undeletable(path);
        if (!undeletable.ok()) {
            GTEST_SKIP() << "no file here can be made undeletable";
        }
        pipeline.imprimir(path, 0, false);
        // The print succeeds and arquivoMantido reports that the job stayed.
        EXPECT_TRUE(pipeline.arquivoMantido());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(pdfs().size(), 1);

    // The flag is set again on each call, so an ordinary deletable job turns it back off.
    pipeline.imprimir(job(1, "4"), 0, false);
    EXPECT_FALSE(pipeline.arquivoMantido()) << "a job that could be deleted";
}

TEST_F(PrintPipelineTest, ARefusedJobIsRememberedAndStays) {
    // With bulk off, the record's aut_key is checked, and the value "bad" is refused.
    context.bulk = false;
    install.writeFile("r.qlk",
                      test::jobXml({{{"tip_rel", "4"}, {"ect_reg", "X"}, {"aut_key", "bad"}}}));
    pipeline.imprimir(install.path("r.qlk"), 0, true);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Atenção:");
    EXPECT_EQ(dialogs.shown()[0].text,
              "Autenticação Inválida\rReveja As Opções E Faça O Download Novamente.\rSe "
              "Permanecer Com Dúvidas, Entre em contato com o Suporte Morvane");
    EXPECT_TRUE(install.exists("r.qlk"));
    EXPECT_FALSE(pipeline.arquivoMantido()) << "a refused job was never read";
    // A refused job still leaves its digest with the guard, and with the end asked for, no end
    // request follows.
    EXPECT_FALSE(LeIni("UltimoArquivo", "ShaArq", "").isEmpty());
    EXPECT_EQ(endRequests, 0);
}

// Jobs that are no readable file stop at the reader's refusal, shown with
// its advice: a FIFO neither blocks the guard nor the reader, and what was
// given stays where it was.
TEST_F(PrintPipelineTest, HostileJobsAreRefusedWithTheReadersMessage) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* text;
        bool remembered;  // the guard took the job's digest
    };
    const Case cases[] = {
        {"a FIFO",
         [](const QString& path) {
             // A FIFO with owner-only permissions. Opening it for reading would block without a
             // writer, and the test expects a refusal instead.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "Não É Um Arquivo Comum", false},
        {"100 000 nested elements",
         [this](const QString&) {
             // 100 000 nested elements inside one field; the refusal names the nesting levels.
             install.writeFile("hostil.qlk", "<RECORDS><RECORD><tip_rel>4</tip_rel><des_nom>" +
                                                 QByteArray("<a>").repeated(100000) +
                                                 "</des_nom></RECORD>");
         },
         "Níveis", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = install.path("hostil.qlk");
        QFile::remove(path);
        // The settings file is reset before each case, so comparing its bytes afterwards shows
        // only whether this print stored a digest.
        install.writeFile("ini/QLK.ini", "[Autenticacao]\r\nConstante=QLKTESTE1234\r\n");
        c.make(path);
        const QByteArray settings = install.readFile("ini/QLK.ini");
        const qsizetype before = dialogs.shown().size();
        pipeline.imprimir(path, 0, false);
        const QList<platform::MessageBox> shown = dialogs.shown().mid(before);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Atenção:");
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.text)))
            << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains("Reveja As Opções"));
        // In both cases the path stays where it was, and no data set is written.
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(install.readFile("ini/QLK.ini") != settings, c.remembered);
        EXPECT_FALSE(install.exists("ImpQlk.csv"));
    }
}

TEST_F(PrintPipelineTest, MissingPrintersAskOnceAndCancelStops) {
    // Either printer empty is enough to ask.
    const std::pair<const char*, const char*> cases[] = {
        {" ", ""}, {"Zebra_10x15", ""}, {"", "Laser_A4"}};
    for (const auto& [zebra, laser] : cases) {
        SCOPED_TRACE(std::string("label \"") + zebra + "\", sheet \"" + laser + "\"");
        options.impressoraZebra = zebra;
        options.impressoraLaser = laser;
        const int before = int(dialogs.shown().size());
        const QString path = job(1, "4");
        // The question offers Sim and Cancelar with Cancelar as default. No answer is queued, and
        // the job stays with no end request even though the end was asked for.
        pipeline.imprimir(path, 0, true);
        ASSERT_EQ(int(dialogs.shown().size()), before + 1);
        const platform::MessageBox& box = dialogs.shown().last();
        EXPECT_EQ(box.caption, "Confirme:");
        EXPECT_EQ(box.buttons, (QStringList{"Sim", "Cancelar"}));
        EXPECT_EQ(box.defaultButton, 1);
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(endRequests, 0);
    }
}

TEST_F(PrintPipelineTest, KindsOutsideTheTableAndKind27) {
    struct Case {
        const char* kind;
        bool encerrar;
        bool message;
    };
    // Kind 27 is silent in both cases. Kinds 0 and 49 show the error box, and each box adds one
    // end request of its own. For example, kind 0 without the end asked for still gives 1, and
    // kind 27 with it gives 1.
    for (const Case& c : {Case{"27", true, false}, Case{"27", false, false}, Case{"0", false, true},
                          Case{"49", false, true}}) {
        SCOPED_TRACE(c.kind);
        endRequests = 0;
        const int before = int(dialogs.shown().size());
        const QString path = job(2, c.kind);
        pipeline.imprimir(path, 0, c.encerrar);
        // In all four cases the job is read and deleted, but no data set remains.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(install.exists("ImpQlk.csv"));
        // The count first: last() on an empty list would end the whole run.
        ASSERT_EQ(int(dialogs.shown().size()) - before, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(dialogs.shown().last().text,
                      "Modelo De Relatório Não Localizado, Atualize O QLK, E Se O Erro Persistir, "
                      "Entre Em Contato Com A Morvane");
            EXPECT_EQ(dialogs.shown().last().caption, "Erro:");
        }
        EXPECT_EQ(endRequests, (c.message ? 1 : 0) + (c.encerrar ? 1 : 0));
    }
}

TEST_F(PrintPipelineTest, TheFirstRecordDecidesTheKind) {
    templates({"AR.lrf"});
    QDir().mkpath(options.caminhoPdf);
    // The first record's kind 5 picks AR.lrf, and the second record's kind 1 plays no part in the
    // choice.
    QList<Record> records = {{{"tip_rel", "5"}, {"ect_reg", "A"}},
                             {{"tip_rel", "1"}, {"ect_reg", "B"}}};
    install.writeFile("k.qlk", test::jobXml(records));
    pipeline.imprimir(install.path("k.qlk"), 0, false);
    EXPECT_EQ(pdfs(), QStringList{"AR_15122026_143005.pdf"});
}

TEST_F(PrintPipelineTest, MissingTemplatesAreFetchedOrRefused) {
    test::HttpTestServer server;
    // The server serves only this template, so any other fetch fails.
    server.server().Get("/downloads/relatoriosQLK/Nelk.lrf", [](const auto&, auto& res) {
        res.set_content(kTemplate.toStdString(), "application/octet-stream");
    });
    server.start();
    // Template downloads now go to the test server.
    GravaIni("URLs", "UrlSite", server.url(""));
    QDir().mkpath(options.caminhoPdf);

    pipeline.imprimir(job(1, "4"), 0, false);
    // The fetched template is stored under relatorios/ and the print goes on to a PDF.
    EXPECT_TRUE(install.exists("relatorios/Nelk.lrf"));
    EXPECT_EQ(pdfs().size(), 1);

    // The server has no AR template: the call stops with the name in the box.
    const QString ar = job(1, "5");
    pipeline.imprimir(ar, 0, true);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().text,
              "Arquivo de Impressão AR.lrf não encontrado, tente Reinstalar o QLK ou entre em "
              "contato com o Suporte Morvane.");
    EXPECT_FALSE(QFileInfo::exists(ar)) << "the job was read before the template was looked for";
    // Because the job had already been read, the data set stays, and no end request follows even
    // though the end was asked for.
    EXPECT_TRUE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(endRequests, 0);

    // Kind 16 never fetches.
    const size_t requests = server.seen().size();
    pipeline.imprimir(job(1, "16"), 0, false);
    EXPECT_EQ(server.seen().size(), requests);
    // The message names the template kind 16 would need, although nothing was requested.
    EXPECT_TRUE(dialogs.shown().last().text.contains("DeclaracaoConteudo15.lrf"));
}

// A symbol that cannot be built stops the print with one box, the builder's,
// which names what failed; nothing is printed.
TEST_F(PrintPipelineTest, ASymbolThatCannotBeBuiltIsToldOnce) {
    templates({"Ect10x15R2.lrf"});
    QDir().mkpath(options.caminhoPdf);
    // A plain file takes the name TempDM in the install, which the symbol builder cannot get past.
    install.writeFile("TempDM", "in the way");

    pipeline.imprimir(job(1, "1"), 0, false);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    // The name in the box is the first record's tracking code with .bmp.
    EXPECT_TRUE(dialogs.shown()[0].text.contains("AB000000000BR.bmp"));
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_EQ(endRequests, 0);
}

TEST_F(PrintPipelineTest, ObjectSettingsFollowTheDateFlag) {
    templates({"AR.lrf"});
    QDir().mkpath(options.caminhoPdf);
    for (const bool on : {false, true}) {
        // printDate is read from the context at each print, and the AR report object is kept by
        // the pipeline, so its txtData visibility can be checked after the run.
        context.printDate = on;
        pipeline.imprimir(job(1, "5", QString("d%1.qlk").arg(on)), 0, false);
        EXPECT_EQ(pipeline.relatorio("AR")->findObject("txtData")->visible(), on);
    }
}

TEST_F(PrintPipelineTest, BatchesAskBeforeEachPreviewAndStopAtCancel) {
    // Kind 14 prints through this template with the report object DiscConteudo. Real printer names
    // are set here, so each batch goes to the preview that is recorded.
    templates({"DeclaracaoConteudo_v2.lrf"});
    options.impressoraLaser = "Laser_A4";
    options.impressoraZebra = "Zebra_10x15";
    RecordingPreview previews;
    struct Case {
        int records;
        int batch;
        bool paginate;
        QStringList answers;
        QStringList questions;
        std::vector<int> shown;
    };
    // 450 records in batches of 200 make three batches of 200, 200 and 50, each preceded by a
    // question that counts the batches. When there is a single batch, a batch size of 0 or paging
    // off, there is no question and one preview holds everything. When the second question is
    // answered Cancelar, the run stops after the first batch.
    const Case cases[] = {
        {450,
         200,
         true,
         {},
         {"Impressão 1 de 3 (200 registros cada). Continuar?",
          "Impressão 2 de 3 (200 registros cada). Continuar?",
          "Impressão 3 de 3 (200 registros cada). Continuar?"},
         {200, 200, 50}},
        {400,
         200,
         true,
         {},
         {"Impressão 1 de 2 (200 registros cada). Continuar?",
          "Impressão 2 de 2 (200 registros cada). Continuar?"},
         {200, 200}},
        {200, 200, true, {}, {}, {200}},
        {450, 0, true, {}, {}, {450}},
        {450, 200, false, {}, {}, {450}},
        {450,
         200,
         true,
         {"Sim", "Cancelar"},
         {"Impressão 1 de 3 (200 registros cada). Continuar?",
          "Impressão 2 de 3 (200 registros cada). Continuar?"},
         {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 records, %2 a batch").arg(c.records).arg(c.batch).toStdString());
        options.quantidade = c.batch;
        options.paginar = c.paginate;
        previews.shown.clear();
        const int before = int(dialogs.shown().size());
        // Answers are queued before the print and consumed by the questions in order; questions
        // with no answer queued let the batches go on, as the cases without answers show.
        for (const QString& a : c.answers) {
            dialogs.answer(a);
        }
        pipeline.imprimir(job(c.records, "14"), 0, false);
        QStringList asked;
        for (int i = before; i < dialogs.shown().size(); ++i) {
            asked.append(dialogs.shown()[i].text);
        }
        EXPECT_EQ(asked, c.questions);
        std::vector<int> records;
        for (const auto& s : previews.shown) {
            records.push_back(s.records);
            EXPECT_EQ(s.report, "DiscConteudo");
        }
        EXPECT_EQ(records, c.shown);
        EXPECT_EQ(pipeline.SdfDataSet1().range().fromCurrent, false) << "the range is whole again";
    }
}

// The printers come from CUPS; these tests need the queues of the set-up script.
class PrintPipelineCupsTest : public PrintPipelineTest {
protected:
    void SetUp() override {
        // printerIndex returns a negative value for a queue that does not exist, and one missing
        // queue skips the whole test.
        for (const char* queue : {"Zebra_10x15", "Zebra_10x10", "Zebra_15x10", "Laser_A4"}) {
            if (platform::printerIndex(queue) < 0) {
                GTEST_SKIP() << "printer " << queue
                             << " is not installed (scripts/setup-printers.sh)";
            }
        }
    }
};

TEST_F(PrintPipelineCupsTest, SizeRulesAgainstTheLabelPrinters) {
    templates({"NelkATM.lrf", "ARCompacto10x15.lrf", "ZebraMercadoEnviosConteudos.lrf"});
    options.impressoraLaser = "Laser_A4";
    RecordingPreview previews;
    struct Case {
        const char* printer;
        const char* kind;
        const char* refusal;  // nullptr: accepted
        const char* caption;
    };
    // Kind 21 needs at least 10 x 15 as given, so 15 x 10 is refused. Kind 20 accepts 15 x 10 but
    // refuses 10 x 10. Kind 47 refuses with its own message and caption. An accepted print reaches
    // exactly one preview.
    const Case cases[] = {
        {"Zebra_10x15", "21", nullptr, nullptr},
        {"Zebra_15x10", "21", "Obrigatório Etiqueta >= 10x15", "Erro:"},
        {"Zebra_15x10", "20", nullptr, nullptr},
        {"Zebra_10x10", "20", "Obrigatório Etiqueta >= 10x15", "Erro:"},
        {"Zebra_10x10", "47",
         "Tamanho do papel inválido. use etiqueta/papel maior ou igual a 10x15", "Atenção:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " kind " + c.kind);
        options.impressoraZebra = c.printer;
        previews.shown.clear();
        const int before = int(dialogs.shown().size());
        pipeline.imprimir(job(1, c.kind), 0, false);
        if (c.refusal == nullptr) {
            EXPECT_EQ(int(dialogs.shown().size()), before);
            EXPECT_EQ(previews.shown.size(), 1u);
        } else {
            ASSERT_EQ(int(dialogs.shown().size()), before + 1);
            EXPECT_EQ(dialogs.shown().last().text, c.refusal);
            EXPECT_EQ(dialogs.shown().last().caption, c.caption);
            EXPECT_TRUE(previews.shown.empty());
        }
    }
}

// A printer that is not installed: the messages name the printer the
// settings hold, whether the choice itself names it or the list could not
// select it (then the choice is empty and the missing-printers question
// comes first).
TEST_F(PrintPipelineCupsTest, AnUnknownPrinterIsNamedInTheMessage) {
    templates({"NelkATM.lrf", "Nelk.lrf", "AR.lrf"});
    // Both direct flags are on, so the printers are looked up instead of being asked through a
    // preview.
    context.directLabel = true;
    context.directSheet = true;
    struct Case {
        const char* kind;
        const char* zebra;
        const char* zebraHeld;
        const char* laser;
        const char* laserHeld;
        const char* message;
    };
    // When the chosen printer is empty, the name in the message comes from the held name. Kind 21
    // words the error differently from kinds 4 and 5, and kind 5 prints on the sheet printer.
    const Case cases[] = {
        {"21", "Zebra_Antiga", "", "Laser_A4", "", "Impressora Inválida: Zebra_Antiga"},
        {"21", "", "Zebra_Antiga", "Laser_A4", "", "Impressora Inválida: Zebra_Antiga"},
        {"4", "Zebra_Antiga", "", "Laser_A4", "", "Impressora não encontrada: \"Zebra_Antiga\""},
        {"4", "", "Zebra_Antiga", "Laser_A4", "", "Impressora não encontrada: \"Zebra_Antiga\""},
        {"5", "Zebra_10x15", "", "", "Laser_Antiga", "Impressora não encontrada: \"Laser_Antiga\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind + ", " + c.zebra + c.laser);
        options.impressoraZebra = c.zebra;
        options.impressoraZebraGuardada = c.zebraHeld;
        options.impressoraLaser = c.laser;
        options.impressoraLaserGuardada = c.laserHeld;
        // An empty printer first brings the missing-printers question, which is answered Sim, so
        // two boxes are expected instead of one.
        const bool asks = options.impressoraZebra.isEmpty() || options.impressoraLaser.isEmpty();
        if (asks) {
            dialogs.answer("Sim");
        }
        const int before = int(dialogs.shown().size());
        pipeline.imprimir(job(1, c.kind), 0, false);
        ASSERT_EQ(int(dialogs.shown().size()), before + (asks ? 2 : 1));
        EXPECT_EQ(dialogs.shown().last().caption, "Erro:");
        EXPECT_EQ(dialogs.shown().last().text, c.message);
    }
}

// Records the first page's request and where the first record's first
// object landed.
class RequestPreview final : public report::PreviewWindow {
public:
    RequestPreview() { report::setPreviewWindow(this); }
    ~RequestPreview() override { report::setPreviewWindow(nullptr); }
    // The page request is taken before prepare; the first item of the first prepared page is then
    // the first record's first object.
    void exec(report::Report& report) override {
        request = report.pageRequest();
        report.prepare();
        first = report.prepared().page(0).items.at(0).rect.topLeft();
    }
    report::PageRequest request;
    QPoint first;
};

// The settings' margins and the ATM labels' left position of 50 are designer
// pixels, 96 to the inch, as every number the fill rules move objects by: 38
// is 101 units (1 cm) and 50 is 132 units (13.2 mm) on the page.
TEST_F(PrintPipelineCupsTest, MarginsAndLeftPositionAreDesignerPixels) {
    templates({"Nelk.lrf", "ZebraLogoATM.lrf"});
    options.impressoraZebra = "Zebra_10x15";
    // At 96 pixels to the inch, 38 is 10.05 mm, or 101 units; 4 rounds to 11 units and 19 to 50.
    // The right margin is not a number, so it counts as 0.
    GravaIni("MargemZebra", "superior", "38");
    GravaIni("MargemZebra", "inferior", "4");
    GravaIni("MargemZebra", "esquerda", "19");
    GravaIni("MargemZebra", "direita", "x");  // not a number: 0
    struct Case {
        const char* kind;
        const char* on;
        bool margins;
        int leftPosition;
    };
    const Case cases[] = {
        {"4", "1", true, 0},
        {"22", "1", true, 132},
        {"4", "0", false, 0},
        {"22", "0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind + " ativo=" + c.on);
        GravaIni("MargemZebra", "ativo", c.on);
        RequestPreview preview;
        pipeline.imprimir(job(1, c.kind), 0, false);
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
        EXPECT_EQ(preview.request.useMargins, c.margins);
        if (c.margins) {
            // The margins are given as left, top, right, bottom.
            EXPECT_EQ(preview.request.margins, QMargins(50, 101, 0, 11));
        }
        // Only kind 22, the ATM label, gets the left position, and only while the margins are on.
        EXPECT_EQ(preview.request.leftPosition, c.leftPosition);
        // The template's own object at (50, 100) moves by the margins and the
        // left position.
        const QPoint moved = c.margins ? QPoint(50 + c.leftPosition, 101) : QPoint(0, 0);
        // With the margins on, kind 22's object lands at (232, 201) and kind 4's at (100, 201);
        // with them off, it stays at (50, 100).
        EXPECT_EQ(preview.first, QPoint(50, 100) + moved);
    }
}

TEST_F(PrintPipelineCupsTest, DirectPrintReachesTheLabelQueue) {
    templates({"Nelk.lrf"});
    options.impressoraZebra = "Zebra_10x15";
    options.impressoraLaser = "Laser_A4";
    // directLabel sends the label report straight to its queue, without a preview.
    context.directLabel = true;
    // Whichever report the kind prints, its job carries this test's title.
    const QString title = test::uniqueJobTitle(QStringLiteral("DirectPrint"));
    for (const ReportObjectEntry& objeto : objetosRelatorio())
        pipeline.relatorio(QString::fromLatin1(objeto.nome))->setTitle(title);
    pipeline.imprimir(job(2, "4"), 0, false);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
    // waitForJob returns the bytes printed for the job with that title in the queue, or an empty
    // array when no such job arrives.
    const QByteArray printed = test::waitForJob("Zebra_10x15", title);
    ASSERT_FALSE(printed.isEmpty()) << "no job of this test reached the queue";
    // test::zplPictures finds two pictures, one for each record of the job.
    EXPECT_EQ(test::zplPictures(printed).size(), 2);  // both records
}

}  // namespace
}  // namespace qlk::engine
