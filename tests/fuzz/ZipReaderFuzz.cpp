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
    QString error;
    const std::unique_ptr<updater::ZipArchive> archive = updater::ZipArchive::open(path, &error);
    if (!archive) {
        return 0;
    }
    updater::ArchiveLimits limits;
    limits.maxEntrySize = 1 << 20;
    limits.maxTotalSize = 4 << 20;
    limits.maxEntries = 1000;
    const auto entries = archive->entries(limits, &error);
    if (!entries) {
        return 0;
    }
    QDir scratch(fuzz::programFolder().filePath(QStringLiteral("zip")));
    scratch.removeRecursively();
    QDir().mkpath(scratch.path());
    for (const updater::ArchiveEntry& entry : *entries) {
        if (!entry.directory) {
            archive->extract(entry, scratch.filePath(QString::number(entry.index)), &error);
        }
    }
    return 0;
}
