// Signature checks hash the whole program file, and an update moves every
// file of the archive twice (into the work folder, then into place): these
// show what that costs as the sizes grow. The download of a huge body shows
// the updater's memory staying flat: the body streams into the work folder,
// and one beyond the archive limit (1 GiB) is refused. A zip bomb (entries of
// zeros, 1 GiB of them about 1 MiB packed) shows memory and disk staying
// flat too: it is refused on its entry list, before anything is unpacked.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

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
        qlk::platform::signContent(program, identity().certificatePem, identity().privateKeyPem)
            .value();
    const QByteArray expected = identity().certificateDer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qlk::platform::verifySignature(signedProgram, expected));
    }
    state.SetBytesProcessed(state.iterations() * program.size());
}
BENCHMARK(VerifySignature)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Text that packs about as well as a template does (2 to 1), not the 1000 to
// 1 of a run of one letter, which the updater refuses as a zip bomb.
QByteArray templateLikeText(qsizetype size, quint32 seed) {
    QByteArray text;
    text.reserve(size);
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        text += QByteArray::number(seed >> 8, 16) + ' ';
    }
    text.truncate(size);
    return text;
}

void InstallArchive(benchmark::State& state) {
    qlk::test::ZipBuilder builder;
    for (int i = 0; i < state.range(0); ++i) {
        builder.file("relatorios/modelo" + QByteArray::number(i) + ".lrf",
                     templateLikeText(20000, quint32(i)));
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

// Bytes this process has handed to write() so far (the files it wrote).
double writtenMiB() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return double(value) / double(1 << 20);
        }
    }
    return -1;
}

// An archive of `entries` entries named like templates, each `mib` MiB of
// zeros, made from a sparse file so that making it costs neither memory nor
// disk.
QByteArray zipBomb(int entries, int mib, const QTemporaryDir& scratch) {
    const QByteArray zeros = QFile::encodeName(scratch.filePath(QStringLiteral("zeros")));
    const int fd = ::open(zeros.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t(mib) << 20) != 0) {
        return {};
    }
    ::close(fd);
    const QByteArray path = QFile::encodeName(scratch.filePath(QStringLiteral("bomba.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (int i = 0; archive != nullptr && i < entries; ++i) {
        const QByteArray name = "relatorios/bomba" + QByteArray::number(i) + ".lrf";
        zip_source_t* source = zip_source_file(archive, zeros.constData(), 0, -1);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    if (archive == nullptr || zip_close(archive) != 0) {
        return {};
    }
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Peak memory and disk of an update whose archive is a zip bomb, served on
// 127.0.0.1 and run as the updater runs it (arguments: entries, MiB each):
// the archive's own bytes are all that is written.
void ZipBomb(benchmark::State& state) {
    QTemporaryDir scratch;
    const QByteArray bomb = zipBomb(int(state.range(0)), int(state.range(1)), scratch);
    if (bomb.isEmpty()) {
        state.SkipWithError("the zip bomb could not be made");
        return;
    }
    qlk::test::HttpTestServer server;
    server.server().Get("/qlk64_1.zip", [&bomb](const httplib::Request&, httplib::Response& res) {
        res.set_content(bomb.toStdString(), "application/zip");
    });
    server.start();
    QTemporaryDir folder;
    qlk::updater::Options options;
    options.url = server.url(QStringLiteral("/qlk64_1.zip"));
    options.diretorio = folder.path() + QLatin1Char('/');
    SilentView view;
    const double memoryBefore = peakMemoryMiB();
    const double writtenBefore = writtenMiB();
    QString message;
    for (auto _ : state) {
        message = qlk::updater::runUpdate(options, {}, view).error();
    }
    state.counters["archive_KiB"] = double(bomb.size()) / 1024.0;
    state.counters["unpacked_MiB"] = double(state.range(0) * state.range(1));
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["growth_MiB"] = peakMemoryMiB() - memoryBefore;
    state.counters["written_MiB"] = writtenMiB() - writtenBefore;
    state.SetLabel(message.left(70).toStdString());
}
// Entries of 1 GiB pass the bound of an entry; one of 200 MiB is within it
// and is refused for what it packs to.
BENCHMARK(ZipBomb)->Args({1, 1024})->Args({4, 1024})->Args({1, 200})->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
