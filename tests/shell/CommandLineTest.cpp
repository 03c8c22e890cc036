// The real program started with a job on its command line, as a file manager
// or a script starts it: the arguments reach it as the bytes they are, also
// when they look like Qt's own options or are not UTF-8.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/TestJobs.h"
#include "platform/Paths.h"
#include "tests/shell/RealProgram.h"

namespace qlk::test {
namespace {

TEST(CommandLineTest, TheFirstArgumentIsTheJobWhateverItLooksLike) {
    struct Caso {
        const char* descricao;
        QByteArray pastaPdf;
        QByteArray nome;
    };
    const Caso casos[] = {
        {"a name Qt takes for its option -reverse", "pdf", "-reverse"},
        {"a name Qt takes for its option -style", "pdf", "-style=x.qlk"},
        {"a name that is not UTF-8", "pdf", "trabalho\xE9.qlk"},
        {"a PDF folder whose name is not UTF-8", "pdf\xE9", "trabalho.qlk"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        InstalacaoReal instalacao;
        instalacao.prepara(caso.pastaPdf);
        const QByteArray caminho =
            instalacao.trabalho(caso.nome, engine::montaXmlTeste(QStringLiteral("1"), 0));
        EXPECT_EQ(instalacao.executa({caso.nome, "OFFLINE"}), 0);
        EXPECT_EQ(instalacao.pdfs().size(), 1u);
        // The job was read and is gone.
        EXPECT_NE(::access(caminho.constData(), F_OK), 0);
        // The folder is the setting's own bytes, never a look-alike made of
        // replacement characters.
        if (caso.pastaPdf.contains('\xE9')) {
            const QByteArray trocada = platform::localBytes(instalacao.install.folder()) +
                                       QByteArray(caso.pastaPdf).replace('\xE9', "\xEF\xBF\xBD");
            EXPECT_NE(::access(trocada.constData(), F_OK), 0);
        }
    }
}

}  // namespace
}  // namespace qlk::test
