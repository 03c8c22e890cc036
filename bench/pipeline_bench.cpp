// From job file to PDF for the postal label (kind 1, 10 x 15, one Data Matrix
// per label): labels per second, cost per label (also beyond what any job
// costs), peak memory and the PDF's bytes per label, each size in a process of
// its own; what a job of one label costs; the Data Matrix builder's symbols per
// second; and how the peak grows from size to size.
//
//   QT_QPA_PLATFORM=offscreen build/bench/pipeline_bench [labels ...]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintContext.h"
#include "engine/PrintPipeline.h"
#include "engine/Settings.h"
#include "engine/Symbols.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

using namespace qlk;

namespace {

// About thirty objects: texts, the symbol picture, the tracking bar code.
QByteArray labelTemplate() {
    QByteArray t = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1"><page width="100" height="150"/><band width="1000" height="1500">
<picture name="DataMatrix" x="40" y="40" width="300" height="300" smooth="0"/>
<barcode name="CodBarras" type="code128" x="50" y="560" width="900" height="180">[ect_reg]</barcode>
<text name="txtRegistro" x="50" y="420" width="900" height="120" size="20" bold="1" align="center">[ect_reg]</text>
<text name="txtDestinatario" x="50" y="800" width="900" height="260" size="10" wrap="1">[des_nom]
[des_log] [des_nro]
[des_cpl] [des_brr]
[des_cep] [des_cid] [des_uf]</text>
<text name="txtRemetente" x="50" y="1200" width="900" height="220" size="8" wrap="1">[rem_nom]
[rem_log] [rem_nro] [rem_cpl]
[rem_cep] [rem_cid] [rem_uf]</text>
<box name="Moldura" x="20" y="20" width="960" height="1460" lineWidth="4"/>
)";
    for (int i = 0; i < 22; ++i) {
        t += QStringLiteral(
                 "<text name=\"txtCampo%1\" x=\"%2\" y=\"%3\" width=\"280\" height=\"40\" "
                 "size=\"6\">[vol_pes] [ctt_nro] [ser_dsc]</text>\n")
                 .arg(i)
                 .arg(360 + (i % 2) * 300)
                 .arg(40 + (i / 2) * 32)
                 .toUtf8();
    }
    return t + "</band></report>\n";
}

QByteArray job(int count) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RECORDS>\n";
    for (int i = 0; i < count; ++i) {
        xml +=
            QStringLiteral(
                "<RECORD><tip_rel>1</tip_rel><ect_reg>AB%1BR</ect_reg><ect_srv>03220</ect_srv>"
                "<des_nom>José Antônio da Silva</des_nom><des_log>Rua das Flores</des_log>"
                "<des_nro>%2</des_nro><des_brr>Centro</des_brr><des_cid>Curitiba</des_cid>"
                "<des_uf>PR</des_uf><des_cep>80010000</des_cep><rem_nom>Loja Exemplo</rem_nom>"
                "<rem_log>Av. Paulista</rem_log><rem_nro>1000</rem_nro><rem_cep>01310100</rem_cep>"
                "<rem_cid>São Paulo</rem_cid><rem_uf>SP</rem_uf><vol_pes>350</vol_pes>"
                "<ctt_nro>9912345678</ctt_nro><ect_adc>AR</ect_adc></RECORD>\n")
                .arg(i, 9, 10, QLatin1Char('0'))
                .arg(i % 900 + 1)
                .toUtf8();
    }
    return xml + "</RECORDS>\n";
}

class SilentDialogs final : public platform::Dialogs {
public:
    int ask(const platform::MessageBox& box) override {
        std::printf("  box: %s %s\n", qPrintable(box.caption), qPrintable(box.text));
        return box.defaultButton;
    }
};

// Prints the job file `name` made of `count` labels; the seconds it took.
double printJob(engine::PrintPipeline& pipeline, const QString& folder, const QString& name,
                int count) {
    {
        QFile j(folder + "/" + name);
        j.open(QIODevice::WriteOnly);
        j.write(job(count));
    }
    QElapsedTimer timer;
    timer.start();
    pipeline.imprimir(folder + "/" + name, 0, false);
    return double(timer.nsecsElapsed()) / 1e9;
}

// The PDF files made so far: the bytes of the newest, and every one removed.
qint64 takePdf(const QString& folder) {
    qint64 bytes = 0;
    for (const QFileInfo& pdf : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time)) {
        if (bytes == 0)
            bytes = pdf.size();
        QFile::remove(pdf.filePath());
    }
    return bytes;
}

void measure(int count) {
    QTemporaryDir dir;
    platform::setProgramFolder(dir.path());
    SilentDialogs dialogs;
    platform::setDialogs(&dialogs);
    QDir(dir.path()).mkpath("relatorios");
    QDir(dir.path()).mkpath("pdf");
    {
        QFile t(dir.path() + "/relatorios/Ect10x15R2.lrf");
        t.open(QIODevice::WriteOnly);
        t.write(labelTemplate());
    }
    engine::PrintOptions options;
    options.impressoraZebra = engine::kSalvarEmPdf;
    options.impressoraLaser = engine::kSalvarEmPdf;
    options.caminhoPdf = dir.path() + "/pdf";
    engine::PrintSettings settings;
    settings.bulk = true;

    // The first job of a process also pays for what a process does once
    // (plugins, fonts, the printer connection); a second one-label job is
    // what every job costs beside its labels. The program prints job after
    // job from the tray, so the labels are timed after both.
    engine::PrintPipeline pipeline(
        [settings, options] { return engine::printContextNow(settings, options); });
    const double firstJob = printJob(pipeline, dir.path(), "first.qlk", 1);
    const double oneLabelJob = printJob(pipeline, dir.path(), "one.qlk", 1);
    takePdf(options.caminhoPdf);
    const double seconds = printJob(pipeline, dir.path(), "job.qlk", count);
    const qint64 pdfBytes = takePdf(options.caminhoPdf);
    const double beyond = count > 1 ? (seconds - oneLabelJob) * 1e3 / (count - 1) : 0.0;
    std::printf(
        "%6d labels: %8.0f labels/s, %6.3f ms per label, %6.3f ms per label beyond a one-label "
        "job; peak %ld kB, PDF %lld kB, %.0f bytes per label\n",
        count, count / seconds, seconds * 1e3 / count, beyond, bench::peakKilobytes(),
        pdfBytes / 1024, double(pdfBytes) / count);
    std::printf("%6d labels: one-label job %.1f ms, the process's first %.1f ms\n", count,
                oneLabelJob * 1e3, firstJob * 1e3);
    bench::reportPeak(count, bench::peakKilobytes());

    // The symbol builder alone, on the data set that is still there.
    QElapsedTimer timer;
    timer.start();
    if (!engine::GeraDataMatrix(engine::dataSetPath(), count)) {
        std::fprintf(stderr, "the symbols could not be built\n");
        return;
    }
    const double symbolSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%6d symbols: %8.0f symbols/s\n", count, count / symbolSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::eachInItsOwnProcess(bench::sizesFrom(argc, argv), measure);
    bench::printPeakRatios();
    return 0;
}
