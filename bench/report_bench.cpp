// Prepares and exports to PDF a 10 x 15 cm label of about thirty objects (texts,
// one picture, one bar code) for 100, 1 000 and 10 000 records, and prints the
// labels per second and the peak memory of each run. Each count runs in a
// process of its own, so that peak memories are comparable.
#include "report/DataSource.h"
#include "report/Output.h"
#include "report/Report.h"
#include "report/Template.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

using namespace qlk::report;

// Columns per data row, named c0 to c11; the texts cycle through them with i % kColumns, so t13
// shows [c1].
constexpr int kColumns = 12;

// About thirty objects in a 1000 x 1500 band on a 100 x 150 page: a frame, a PNG logo embedded as
// base64, a Code 128 bar code of c0, 26 texts and a line.
QByteArray labelTemplate() {
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes land in `png` through the buffer, which must stay open until the save ends.
    logo.save(&buffer, "PNG");

    QString objects;
    objects += R"(<box name="Moldura" x="20" y="20" width="960" height="1460" lineWidth="5"/>)";
    objects += QStringLiteral(
                   R"(<picture name="Logo" x="50" y="40" width="240" height="120">%1</picture>)")
                   .arg(QString::fromLatin1(png.toBase64()));
    objects +=
        R"(<barcode name="CodBarras" type="code128" x="100" y="1200" width="800" height="200" showText="1">[c0]</barcode>)";
    // Texts stack 38 apart from y 180, so t25 sits at 180 + 25 * 38 = 1130, above the line at
    // 1180; t0, t5, … t25 are bold and framed.
    for (int i = 0; i < 26; ++i) {
        objects +=
            QStringLiteral(
                R"(<text name="t%1" x="50" y="%2" width="900" height="38" size="8" %3>%4: [c%5]</text>)")
                .arg(i)
                .arg(180 + i * 38)
                .arg(i % 5 == 0 ? QStringLiteral("bold=\"1\" frame=\"1\"") : QString())
                .arg(QStringLiteral("Campo %1").arg(i))
                .arg(i % kColumns);
    }
    objects += R"(<line name="Linha" x="50" y="1180" width="900" height="0" lineWidth="3"/>)";
    return QStringLiteral(
               "<report version=\"1\"><page width=\"100\" height=\"150\"/>"
               "<band width=\"1000\" height=\"1500\">%1</band></report>")
        .arg(objects)
        .toUtf8();
}

// Rows end in CRLF and each of the 12 fields ends in ';'; the first is a tracking number such as
// PN100000007BR for record 7. If the file cannot be opened, nothing is written.
void writeData(const QString& path, int records) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int r = 0; r < records; ++r) {
        QByteArray row = QByteArray("PN") + QByteArray::number(100000000 + r) + "BR;";
        for (int c = 1; c < kColumns; ++c)
            row += "Valor " + QByteArray::number(c) + " do registro " + QByteArray::number(r) + ";";
        file.write(row + "\r\n");
    }
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Measures one record count in the current process; returns 1 when prepare fails, which main
// passes on as the child's exit code.
int runOnce(int records) {
    QTemporaryDir dir;
    writeData(dir.filePath("ImpQlk.csv"), records);
    QStringList names;
    for (int c = 0; c < kColumns; ++c)
        names << QStringLiteral("c%1").arg(c);
    DataSource data(names);
    data.open(dir.filePath("ImpQlk.csv"));
    Report report("ZebraLogo");
    report.load(parseTemplate(labelTemplate(), "bench.lrf"));
    report.setDataSource(&data);
    // A handler as busy as the label fills: a move, a text and a look per record.
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() == "t1")
            view.setTop(view.top() + 5);
        if (view.name() == "t2")
            view.setText("Pedido " + data.value("c2"));
        if (view.name() == "t3")
            view.setFontSize(data.current() % 2 == 0 ? 8 : 9);
    });

    QElapsedTimer timer;
    timer.start();
    if (!report.prepare())
        return 1;
    // Prepare time alone; the total below also covers the PDF export.
    const qint64 prepared = timer.elapsed();
    // Any non-empty QLK_BENCH_NO_PDF skips the export, so the total is about the prepare time and
    // the pdf column shows 0, as no file exists.
    if (qEnvironmentVariableIsEmpty("QLK_BENCH_NO_PDF"))
        (void)QtPrintOutput().exportPdf(report.prepared(), {dir.filePath("out.pdf")}, {});
    // At least 1 ms, so labels per second never divides by zero on a tiny run.
    const qint64 total = std::max<qint64>(1, timer.elapsed());
    std::printf(
        "%7d labels  prepare %6lld ms  total %7lld ms  %8.0f labels/s  %7.3f ms/label  "
        "peak %7ld kB  pdf %8lld kB\n",
        records, static_cast<long long>(prepared), static_cast<long long>(total),
        records * 1000.0 / static_cast<double>(total), static_cast<double>(total) / records,
        peakKilobytes(), static_cast<long long>(QFile(dir.filePath("out.pdf")).size() / 1024));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication exists, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With an argument this process is a child: it measures that count and exits.
    if (args.size() > 1)
        return runOnce(args[1].toInt());
    // The parent starts itself once per count, with the child's output forwarded; waiting with no
    // timeout keeps the runs one after another, so each peak is its own.
    for (const int records : {100, 1000, 10000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QString::number(records)});
        child.waitForFinished(-1);
    }
    return 0;
}
