// Signature checks hash the whole program file, and an update moves every
// file of the archive twice (into the work folder, then into place): these
// show what that costs as the sizes grow.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"
#include "tests/updater/ZipBuilder.h"
#include "updater/Installer.h"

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
        QString error;
        if (!installer.install(archive, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InstallArchive)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
