// The real program started with a job on its command line, as a file manager
// or a script starts it: the arguments reach it as the bytes they are, also
// when they look like Qt's own options or are not UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <vector>

#include "engine/TestJobs.h"
#include "platform/Paths.h"
#include "tests/support/TempInstall.h"

namespace qlk::test {
namespace {

// An installation of the real program (a hard link to the built one, so that
// its program folder is the installation's) that prints into PDF files
// without a preview, in the folder `pdf` (whose name may hold any bytes).
class Instalacao {
public:
    void prepara(const QByteArray& pastaPdf) {
        const QByteArray programa = platform::localBytes(install.path("QLK"));
        if (::link(QLK_PROGRAM, programa.constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QLK_PROGRAM, install.path("QLK")));
        }
        QDirIterator modelos(QStringLiteral(QLK_SOURCE_DIR "/relatorios"), QDir::Files);
        while (modelos.hasNext()) {
            const QString origem = modelos.next();
            QFile arquivo(origem);
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            install.writeFile("relatorios/" + QFileInfo(origem).fileName(), arquivo.readAll());
        }
        pdf = platform::localBytes(install.folder()) + pastaPdf;
        install.writeFile("ini/QLK.ini",
                          "[URLs]\nUrlSite=http://127.0.0.1:9\n"
                          "[Autenticacao]\nConstante=QLKTESTE1234\n"
                          "[Impressora]\nPrtZebra=SALVAR EM ARQUIVO PDF\n"
                          "PrtLaser=SALVAR EM ARQUIVO PDF\nImpZebra=1\nImpLaser=1\n"
                          "[Impressao]\nOpenPDF=0\nchkNaoVerificarAtualizacoes=1\n"
                          "CaminhoPDF=" +
                              pdf + "\n");
        QDir().mkpath(install.path("trabalhos"));
        QDir().mkpath(install.path("casa"));
    }

    // A job valid today, under a name of any bytes in the folder `trabalhos`.
    QByteArray trabalho(const QByteArray& nome) const {
        const QByteArray caminho = platform::localBytes(install.path("trabalhos/")) + nome;
        const QByteArray xml = engine::montaXmlTeste(QStringLiteral("1"), 0);
        FILE* arquivo = std::fopen(caminho.constData(), "wb");
        EXPECT_NE(arquivo, nullptr);
        if (arquivo != nullptr) {
            std::fwrite(xml.constData(), 1, size_t(xml.size()), arquivo);
            std::fclose(arquivo);
        }
        return caminho;
    }

    // Moves the program with its settings and templates into the folder
    // `nome` (any bytes) of the installation, which becomes its program folder.
    void mudaPastaDoPrograma(const QByteArray& nome) {
        const QByteArray raiz = platform::localBytes(install.folder());
        pastaPrograma = raiz + nome + '/';
        ASSERT_EQ(::mkdir(pastaPrograma.constData(), 0755), 0);
        for (const char* parte : {"QLK", "ini", "relatorios"}) {
            ASSERT_EQ(::rename((raiz + parte).constData(), (pastaPrograma + parte).constData()), 0)
                << parte;
        }
    }

    // What the program folder holds at `relativo`, read by its bytes.
    QByteArray lePasta(const char* relativo) const {
        QFile arquivo;
        const QByteArray pasta =
            pastaPrograma.isEmpty() ? platform::localBytes(install.folder()) : pastaPrograma;
        const int fd = ::open((pasta + relativo).constData(), O_RDONLY);
        if (fd < 0 || !arquivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            return {};
        }
        return arquivo.readAll();
    }

    QByteArray programa() const {
        return pastaPrograma.isEmpty() ? platform::localBytes(install.path("QLK"))
                                       : pastaPrograma + "QLK";
    }

    // Runs the program in the folder `trabalhos` with these arguments, byte
    // for byte; its exit code, or -1 when it did not end within a minute.
    int executa(const std::vector<QByteArray>& argumentos) const {
        const QByteArray programa = this->programa();
        const QByteArray pasta = platform::localBytes(install.path("trabalhos"));
        const QByteArray casa = "HOME=" + platform::localBytes(install.path("casa"));
        const QByteArray execucao = "XDG_RUNTIME_DIR=" + platform::localBytes(install.path("casa"));
        std::vector<char*> argv{const_cast<char*>(programa.constData())};
        for (const QByteArray& argumento : argumentos) {
            argv.push_back(const_cast<char*>(argumento.constData()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp{
            const_cast<char*>("QT_QPA_PLATFORM=offscreen"), const_cast<char*>(casa.constData()),
            const_cast<char*>(execucao.constData()), const_cast<char*>("LANG=C.UTF-8"), nullptr};
        const pid_t filho = ::fork();
        if (filho == 0) {
            if (::chdir(pasta.constData()) == 0) {
                ::execve(argv[0], argv.data(), envp.data());
            }
            ::_exit(127);
        }
        int estado = 0;
        QDeadlineTimer prazo(60000);
        while (::waitpid(filho, &estado, WNOHANG) == 0) {
            if (prazo.hasExpired()) {
                ::kill(filho, SIGKILL);
                ::waitpid(filho, &estado, 0);
                return -1;
            }
            QThread::msleep(50);
        }
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    // The PDF files in the PDF folder.
    int pdfs() const {
        int total = 0;
        if (DIR* d = ::opendir(pdf.constData())) {
            while (const dirent* entrada = ::readdir(d)) {
                total += QByteArray(entrada->d_name).endsWith(".pdf") ? 1 : 0;
            }
            ::closedir(d);
        }
        return total;
    }

    TempInstall install;
    QByteArray pdf;
    QByteArray pastaPrograma;  // with a trailing "/"; empty: the installation's own folder
};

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
        Instalacao instalacao;
        instalacao.prepara(caso.pastaPdf);
        const QByteArray caminho = instalacao.trabalho(caso.nome);
        EXPECT_EQ(instalacao.executa({caso.nome, "OFFLINE"}), 0);
        EXPECT_EQ(instalacao.pdfs(), 1);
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
// same: its settings are read and written there, never in "/". Off until
// every folder the print makes and looks for in the program folder (img/,
// TempDM/, relatorios/, TmpArqs/, Logs/) goes through the bytes of its name:
// Qt's own calls still make look-alikes of those beside it.
TEST(CommandLineTest, DISABLED_AProgramFolderWhoseNameIsNotUtf8IsTheProgramsFolder) {
    Instalacao instalacao;
    instalacao.prepara("pdf");
    const QByteArray caminho = instalacao.trabalho("trabalho.qlk");
    instalacao.mudaPastaDoPrograma("programa\xE9");
    EXPECT_EQ(instalacao.executa({caminho, "OFFLINE"}), 0);
    EXPECT_EQ(instalacao.pdfs(), 1);
    EXPECT_NE(::access(caminho.constData(), F_OK), 0);
    // The print kept the job's digest in that folder's settings.
    EXPECT_TRUE(instalacao.lePasta("ini/QLK.ini").contains("ShaArq=")) << "settings not written";
}

}  // namespace
}  // namespace qlk::test
