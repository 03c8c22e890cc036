// Signature checks hash the whole program file, and an update moves every
// file of the archive twice (into the work folder, then into place): these
// show what that costs as the sizes grow. The download of a huge body shows
// the updater's memory staying flat: the body streams into the work folder,
// and one beyond the archive limit (1 GiB) is refused.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QTemporaryDir>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/updater/ZipBuilder.h"
#include "updater/Installer.h"
#include "updater/Update.h"

namespace {

const qlk::test::TestIdentity& identity() {
    static const qlk::test::TestIdentity release = qlk::test::TestIdentity::make("bench");
    return release;
}

void VerifySignature(benchmark::State& state) {
    const QByteArray program(qsizetype(state.range(0)) << 20, 'p');
    const QByteArray signedProgram =
        qlk::platform::signContent(program, identity().certificatePem, identity().privateKeyPem);
    const QByteArray expected = identity().certificateDer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qlk::platform::verifySignature(signedProgram, expected));
    }
    state.SetBytesProcessed(state.iterations() * program.size());
}
BENCHMARK(VerifySignature)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void InstallArchive(benchmark::State& state) {
    qlk::test::ZipBuilder builder;
    for (int i = 0; i < state.range(0); ++i) {
        builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf", QByteArray(20000, 'r'));
    }
    const QByteArray archive = builder.bytes();
    QTemporaryDir folder;
    const qlk::updater::Installer installer(folder.path(), identity().certificateDer());
    for (auto _ : state) {
        if (const qlk::platform::Result installed = installer.install(archive); !installed) {
            state.SkipWithError(installed.error().toUtf8().constData());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InstallArchive)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

double peakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

class SilentView : public qlk::updater::StepView {
public:
    void showStep(int, const QString&) override {}
};

// A body of the given size in MiB, streamed without a length by a server on
// 127.0.0.1: 512 arrives whole (and is then refused as no zip archive), 2048
// is refused once the archive limit is passed.
void DownloadLargeBody(benchmark::State& state) {
    const auto bodySize = size_t(state.range(0)) << 20;
    qlk::test::HttpTestServer server;
    server.server().Get(
        "/qlk64_1.zip", [bodySize](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip",
                                             [bodySize](size_t offset, httplib::DataSink& sink) {
                                                 static const std::string zeros(1 << 20, '\0');
                                                 if (offset >= bodySize) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return sink.write(zeros.data(), zeros.size());
                                             });
        });
    server.start();
    QTemporaryDir folder;
    qlk::updater::Options options;
    options.url = server.url(QStringLiteral("/qlk64_1.zip"));
    options.diretorio = folder.path() + QLatin1Char('/');
    SilentView view;
    const double before = peakMemoryMiB();
    QString message;
    for (auto _ : state) {
        message = qlk::updater::runUpdate(options, {}, view).error();
    }
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["growth_MiB"] = peakMemoryMiB() - before;
    state.SetLabel(message.left(60).toStdString());
    state.SetBytesProcessed(state.iterations() * int64_t(bodySize));
}
BENCHMARK(DownloadLargeBody)->Arg(512)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
