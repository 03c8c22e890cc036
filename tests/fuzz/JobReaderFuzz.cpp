// The job reader on any file: with and without the records' keys, it gives
// a result and never crashes, hangs or overflows. The clock stands on one
// day, for which the seeds carry valid keys, so that records pass the key
// check and reach the row builder (the item, number and byte-cut rules). The
// file's last byte chooses the rest, leaving the XML before it whole: bulk
// mode (bit 0), the franking and numbering settings (bits 1 and 2) and, when
// bit 7 is set, a forced print kind (bits 1 to 6).
#include <QDateTime>
#include <QFile>

#include "engine/JobReader.h"
#include "engine/Settings.h"
#include "platform/Clock.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

namespace {

// Stores a setting only when it changes: a write per input would cost more
// than the read.
void setFlag(const char* key, bool on) {
    static int stored[2] = {-1, -1};
    int& known = stored[QByteArray(key) == "Chancela" ? 0 : 1];
    if (known != int(on)) {
        qlk::engine::GravaIni(QStringLiteral("Impressao"), QLatin1String(key),
                              on ? QStringLiteral("1") : QStringLiteral("0"));
        known = int(on);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    static const bool ready = [] {
        engine::GravaIni(QStringLiteral("Autenticacao"), QStringLiteral("Constante"),
                         QStringLiteral("QLKFUZZ12345"));
        const QDateTime day(QDate(2026, 12, 15), QTime(10, 30));
        platform::setClock([day] { return day; });
        return true;
    }();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    const QString job = fuzz::programFolder().filePath(QStringLiteral("job.qlk"));
    {
        QFile file(job);
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(fuzz::bytesOf(data, size));
    }
    const uint8_t mode = data[size - 1];
    const bool bulk = (mode & 1) != 0;
    setFlag("Chancela", (mode & 2) != 0);
    setFlag("chkNumerarImpressao", (mode & 4) != 0);
    const int forcedKind = (mode & 0x80) != 0 ? (mode >> 1) & 0x3F : 0;
    engine::LerXml(job, bulk, forcedKind);
    return 0;
}
