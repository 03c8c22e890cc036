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

// A program folder whose name is not UTF-8 is the program's folder all the
// same: the print reads and writes its settings there and makes what it needs
// (img/, TempDM/, ...) inside it, never in "/" nor in a look-alike folder
// whose name has a replacement character where the byte was.
TEST(CommandLineTest, AProgramFolderWhoseNameIsNotUtf8IsTheProgramsFolder) {
    const bool iniNaRaiz = ::access("/ini", F_OK) == 0;
    const bool imgNaRaiz = ::access("/img", F_OK) == 0;
    InstalacaoReal instalacao;
    instalacao.prepara("pdf");
    const QByteArray caminho =
        instalacao.trabalho("trabalho.qlk", engine::montaXmlTeste(QStringLiteral("1"), 0));
    instalacao.mudaPastaDoPrograma("programa\xE9");
    EXPECT_EQ(instalacao.executa({caminho, "OFFLINE"}), 0);
    EXPECT_EQ(instalacao.pdfs().size(), 1u);
    EXPECT_NE(::access(caminho.constData(), F_OK), 0);
    // The print kept the job's digest in that folder's settings.
    EXPECT_TRUE(instalacao.lePasta("ini/QLK.ini").contains("ShaArq=")) << "settings not written";
    EXPECT_EQ(::access((instalacao.pasta() + "TempDM").constData(), F_OK), 0);
    // Nothing beside the program folder but what the test made.
    const std::vector<QByteArray> esperadas{"casa", "pdf", "programa\xE9", "trabalhos"};
    EXPECT_EQ(instalacao.entradasDaRaiz(), esperadas);
    if (!iniNaRaiz) {
        EXPECT_NE(::access("/ini", F_OK), 0);
    }
    if (!imgNaRaiz) {
        EXPECT_NE(::access("/img", F_OK), 0);
    }
}

}  // namespace
}  // namespace qlk::test
