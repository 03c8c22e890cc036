// The settings store on a hand-edited file: reads, a write and the stored
// passwords of any file give values; a write never adds a line of its own
// besides its key, and the value written is the value read back.
#include <QFile>

#include <cstdlib>

#include "engine/Errors.h"
#include "engine/Settings.h"
#include "shell/StoredPasswords.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    const QByteArray content = fuzz::bytesOf(data, size);
    {
        QFile file(engine::caminhoIni());
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(content);
    }
    for (const char* section : {"ImpressaoAR", "ImpressaoAutomatica"}) {
        shell::Descriptografa(
            engine::LeIniBytes(QLatin1String(section), "Senha").value_or(QByteArray()));
    }
    engine::LeIni("Impressao", "CaminhoPDF", "padrao");
    // The last line of the input, as a value: refused or stored whole.
    const QString value = QString::fromUtf8(content.mid(content.lastIndexOf('\n') + 1));
    try {
        engine::GravaIni("Impressao", "CaminhoPDF", value);
        // Blanks around a value are not kept; everything else is.
        const QString expected = QString::fromUtf8(value.toUtf8().trimmed());
        if (engine::LeIni("Impressao", "CaminhoPDF", QString()) != expected) {
            std::abort();
        }
    } catch (const engine::SettingsError&) {
    }
    return 0;
}
