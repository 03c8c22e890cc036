// The template reader, and the preparation of pages from what it accepts:
// a refusal is the only way out for a hostile template.
#include <QFile>

#include "report/DataSource.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/Template.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    // Built on the first call and kept for the life of the process: seven rows, each with the
    // three fields that the column names give.
    static report::DataSource* source = [] {
        const QString path = fuzz::programFolder().filePath("dados.csv");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < 7; ++i) {
                file.write("AB" + QByteArray::number(100000000 + i) +
                           "BR;José da Silva;[des_nom];\r\n");
            }
        }
        file.close();
        auto* s = new report::DataSource({"ect_reg", "des_nom", "des_log"});
        s->open(path);
        return s;
    }();
    // Only ReportError is caught, so any other exception or crash from a hostile template reaches
    // the fuzzer as a finding.
    try {
        report::Template content = report::parseTemplate(fuzz::bytesOf(data, size), "fuzz.lrf");
        report::Report report("fuzz");
        report.load(std::move(content));
        // The one shared source serves every input, so its range is reset before each preparation.
        source->setRangeAll();
        report.setDataSource(source);
        report.prepare();
    } catch (const report::ReportError&) {
    }
    return 0;
}
