// Records per second of the job reader, from job file to ImpQlk.csv, with the
// peak memory of a process that reads only that job; then one record carrying
// 10 000 to 80 000 distinct elements the reader does not know, whose time
// must grow in step with their number; then one record carrying 10 000 to
// 200 000 attributes, which the reader refuses in a time that grows in step
// with the file (the XML reader's own pass would take their square). With --empty, the peak memory
// of a job of empty records read in bulk mode.
//
//   build/bench/reader_bench [records ...]      (default 100 1000 10000)
//   build/bench/reader_bench --empty [records ...]
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "engine/JobReader.h"
#include "engine/Settings.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

using namespace qlk;

namespace {

const QString kConstant = QStringLiteral("QLKBENCH1234");

// A job of `count` records carrying the fields a real shipment carries.
QByteArray makeJob(int count) {
    const QDate today = platform::now().date();
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n<RECORDS>\n";
    for (int i = 0; i < count; ++i) {
        const QString reg = QStringLiteral("AB%1BR").arg(i, 9, 10, QLatin1Char('0'));
        QString r = QStringLiteral("<RECORD>");
        const auto add = [&r](const char* name, const QString& value) {
            r += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value);
        };
        add("tip_rel", "1");
        add("aut_key", engine::chaveAutenticacao(today, reg, kConstant));
        add("ect_reg", reg);
        add("rem_nom", "Loja Exemplo Comércio Ltda");
        add("rem_log", "Avenida Paulista");
        add("rem_nro", "1000");
        add("rem_brr", "Bela Vista");
        add("rem_cid", "São Paulo");
        add("rem_cep", "01310100");
        add("rem_uf", "SP");
        add("des_nom", "José Antônio da Silva");
        add("des_log", "Rua das Flores Amarelas do Jardim Botânico");
        add("des_nro", QString::number(i % 900 + 1));
        add("des_cpl", "Apto 31");
        add("des_brr", "Centro");
        add("des_cid", "Curitiba");
        add("des_uf", "PR");
        add("des_cep", "80010000");
        add("ect_srv", "03220");
        add("ect_adc", "AR MP");
        add("ect_vdc", "150,00");
        add("vol_pes", "350");
        add("ctt_nro", "9912345678");
        add("ctt_car", "0067599079");
        add("nro_viz", "Casa ao lado");
        add("disc_conteudo_1", "2|Camisa social|1.230,50|300");
        add("disc_conteudo_2", "1|Calça jeans|89,90|500");
        r += QStringLiteral("</RECORD>\n");
        xml += r.toLatin1();
    }
    return xml + "</RECORDS>\n";
}

// One record of a known print kind followed by `count` distinct elements
// the reader ignores.
QByteArray makeUnknownElementsJob(int count) {
    QByteArray xml = "<RECORDS><RECORD><tip_rel>1</tip_rel><ect_reg>AB000000001BR</ect_reg>";
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "campo_extra_" + QByteArray::number(i);
        xml += '<' + name + ">v</" + name + '>';
    }
    return xml + "</RECORD></RECORDS>\n";
}

struct Reading {
    engine::RetornoXml result;
    double seconds = 0;
    long peak = 0;
    qint64 kilobytes = 0;
};

Reading readJob(const QByteArray& content, bool bulk) {
    QTemporaryDir dir;
    platform::setProgramFolder(dir.path());
    engine::GravaIni("Autenticacao", "Constante", kConstant);
    const QString job = dir.path() + "/job.qlk";
    {
        QFile f(job);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    const long before = bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    Reading reading;
    reading.result = engine::LerXml(job, bulk, 0);
    reading.seconds = double(timer.nsecsElapsed()) / 1e9;
    reading.peak = std::max(before, bench::peakKilobytes());
    reading.kilobytes = content.size() / 1024;
    return reading;
}

void measureUnknownElements(int count) {
    const Reading r = readJob(makeUnknownElementsJob(count), true);
    if (!r.result.Ok) {
        std::printf("%6d unknown elements: failed: %s\n", count, qPrintable(r.result.Texto));
        return;
    }
    std::printf("%6d unknown elements: %8.1f ms, %6.3f us per element (job file %lld kB)\n", count,
                r.seconds * 1e3, r.seconds * 1e6 / count, r.kilobytes);
}

// One record of a known print kind whose element carries `count` attributes.
QByteArray makeAttributesJob(int count) {
    QByteArray xml = "<RECORDS><RECORD";
    for (int i = 0; i < count; ++i) {
        xml += " a" + QByteArray::number(i) + "=\"v\"";
    }
    return xml + "><tip_rel>1</tip_rel></RECORD></RECORDS>\n";
}

void measureAttributes(int count) {
    const Reading r = readJob(makeAttributesJob(count), true);
    std::printf("%6d attributes: %8.1f ms, %s (job file %lld kB)\n", count, r.seconds * 1e3,
                r.result.Ok ? "read" : "refused", r.kilobytes);
}

void measure(int count) {
    const Reading r = readJob(makeJob(count), false);
    const engine::RetornoXml& result = r.result;
    const double seconds = r.seconds;
    if (!result.Ok) {
        std::printf("%6d records: failed: %s\n", count, qPrintable(result.Texto));
        return;
    }
    std::printf(
        "%6d records: %9.0f records/s, %7.2f us per record, peak %ld kB (job file %lld kB)\n",
        count, count / seconds, seconds * 1e6 / count, r.peak, r.kilobytes);
}

// A job of `count` empty records read in bulk mode: a few bytes of job for
// every row of the data set, so the peak shows what the write holds.
void measureEmpty(int count) {
    QTemporaryDir dir;
    platform::setProgramFolder(dir.path());
    const QString job = dir.path() + "/job.qlk";
    {
        QFile f(job);
        f.open(QIODevice::WriteOnly);
        f.write("<R>");
        const QByteArray records = QByteArray("<r/>").repeated(count);
        f.write(records);
        f.write("</R>");
    }
    const long before = bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const engine::RetornoXml result = engine::LerXml(job, true, 0);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf(
        "%7d empty records in bulk mode: %s, %.1f s, peak %ld kB (job %lld kB, data set %lld kB)\n",
        count, result.Ok ? "OK" : qPrintable(result.Texto), seconds,
        std::max(before, bench::peakKilobytes()), QFile(job).size() / 1024,
        QFile(dir.path() + "/ImpQlk.csv").size() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--empty") {
        bench::eachInItsOwnProcess(bench::sizesFrom(argc - 1, argv + 1), measureEmpty);
        return 0;
    }
    bench::eachInItsOwnProcess(bench::sizesFrom(argc, argv), measure);
    bench::eachInItsOwnProcess({10000, 20000, 40000, 80000}, measureUnknownElements);
    bench::eachInItsOwnProcess({10000, 40000, 200000}, measureAttributes);
    return 0;
}
