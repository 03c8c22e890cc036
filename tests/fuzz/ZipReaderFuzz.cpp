// The updater's zip reader on any archive: listing and unpacking every entry
// into a scratch folder stays inside it and never crashes. The reader takes
// the archive from its file, as the updater does after the download.
#include <QDir>
#include <QFile>

#include "tests/fuzz/FuzzSupport.h"
#include "updater/ZipArchive.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    const QString path = fuzz::programFolder().filePath(QStringLiteral("arquivo.zip"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            return 0;
        }
    }
    platform::Result<std::unique_ptr<updater::ZipArchive>> opened = updater::ZipArchive::open(path);
    if (!opened) {
        return 0;
    }
    const std::unique_ptr<updater::ZipArchive> archive = std::move(opened).value();
    updater::ArchiveLimits limits;
    limits.maxEntrySize = 1 << 20;
    limits.maxTotalSize = 4 << 20;
    limits.maxEntries = 1000;
    const auto entries = archive->entries(limits);
    if (!entries) {
        return 0;
    }
    QDir scratch(fuzz::programFolder().filePath(QStringLiteral("zip")));
    scratch.removeRecursively();
    QDir().mkpath(scratch.path());
    for (const updater::ArchiveEntry& entry : *entries) {
        if (!entry.directory) {
            // A damaged entry is one more case to survive, not a failure here.
            (void)archive->extract(entry, scratch.filePath(QString::number(entry.index)));
        }
    }
    return 0;
}
