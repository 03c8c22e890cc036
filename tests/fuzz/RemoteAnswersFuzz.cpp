// The answers of the remote servers: the login answer, the update list and
// the archive numbers in it.
#include "shell/RemoteRequests.h"
#include "shell/RespostaAtualizacao.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    const QByteArray body = fuzz::bytesOf(data, size);
    shell::loginAccepted(body);
    const QString line = QString::fromUtf8(body);
    const shell::RespostaAtualizacao answer(line.section(QLatin1Char('\n'), 0, 0));
    answer.listaSegue();
    for (const char* prefix : {"qlk64_", "QLK", ""}) {
        const auto entry = answer.primeiraEntrada(QString::fromLatin1(prefix));
        if (entry) {
            try {
                shell::numeroArquivo(entry->nomeArquivo);
            } catch (const shell::InvalidFileNumber&) {
            }
        }
    }
    shell::ExtraiNFdaDANFE(line);
    return 0;
}
