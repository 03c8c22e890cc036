// Symbols per second of the label builder: one Data Matrix bitmap per label,
// from the label data set to the BMP files in TempDM. The QR Code builder of
// the ATM labels is timed on the same rows.
//
//   build/bench/symbols_bench [labels ...]      (default 100 1000 10000)
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/Symbols.h"
#include "platform/Paths.h"

using namespace qlk;

namespace {

// A data set of `count` rows carrying what a real shipment's symbol carries.
QByteArray makeDataSet(int count) {
    const QHash<QByteArray, QByteArray> fixed = {
        {"des_cep", "80010-000"}, {"rem_cep", "01310100"},        {"ect_adc", "AR MP VD"},
        {"ect_vdc", "150,00"},    {"ctt_car", "0067599079"},      {"ect_srv", "3220"},
        {"vol_pos", "1"},         {"des_cpl", "Apto 31 Bloco B"}, {"des_tel", "41999887766"},
        {"sigla_AD", "XYZ"}};
    QByteArray content;
    for (int i = 0; i < count; ++i) {
        const QHash<QByteArray, QByteArray> own = {
            {"ect_reg", "AB" + QByteArray::number(i).rightJustified(9, '0') + "BR"},
            {"des_nro", QByteArray::number(i % 900 + 1)},
            {"vol_obs1", "Pedido " + QByteArray::number(i)}};
        for (const char* column : engine::nomesColunas()) {
            const QByteArray name(column);
            content += own.value(name, fixed.value(name)) + ';';
        }
        content += "\r\n";
    }
    return content;
}

void measure(const char* what, bool (*build)(const QString&, int), int count) {
    QTemporaryDir dir;
    platform::setProgramFolder(dir.path());
    {
        QFile f(engine::dataSetPath());
        f.open(QIODevice::WriteOnly);
        f.write(makeDataSet(count));
    }
    QElapsedTimer timer;
    timer.start();
    const bool ok = build(engine::dataSetPath(), count);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
        std::printf("%-12s %6d labels: failed\n", what, count);
        return;
    }
    std::printf("%-12s %6d labels: %8.0f symbols/s, %7.1f us per symbol\n", what, count,
                count / seconds, seconds * 1e6 / count);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QList<int> sizes = bench::sizesFrom(argc, argv);
    for (const int count : sizes) {
        measure("Data Matrix", &engine::GeraDataMatrix, count);
    }
    for (const int count : sizes) {
        measure("QR Code", &engine::GeraQrCode, count);
    }
    return 0;
}
