// The job reader on any file: with and without the records' keys, it gives
// a result and never crashes, hangs or overflows.
#include <QFile>

#include "engine/JobReader.h"
#include "engine/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    static const bool constant = [] {
        engine::GravaIni("Autenticacao", "Constante", "QLKFUZZ12345");
        return true;
    }();
    (void)constant;
    const QString job = fuzz::programFolder().filePath("job.qlk");
    {
        QFile file(job);
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(fuzz::bytesOf(data, size));
    }
    const bool bulk = size > 0 && (data[0] & 1) != 0;
    engine::LerXml(job, bulk, 0);
    return 0;
}
