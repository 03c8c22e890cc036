#pragma once

// The real program in a throw-away installation, started as a file manager,
// a script or the automatic run starts it: a hard link to the built program
// (so that its program folder is the installation's), the shipped templates,
// and settings that print into PDF files without a preview.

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
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Paths.h"
#include "tests/support/TempInstall.h"

namespace qlk::test {

class InstalacaoReal {
public:
    // Both printers "SALVAR EM ARQUIVO PDF" into the folder `pastaPdf` of the
    // installation (whose name may hold any bytes); `ini` is added to the
    // settings.
    void prepara(const QByteArray& pastaPdf, const QByteArray& ini = {}) {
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
                              pdf + "\n" + ini);
        QDir().mkpath(install.path("trabalhos"));
        QDir().mkpath(install.path("casa"));
    }

    // Writes `conteudo` under a name of any bytes in the folder `trabalhos`.
    QByteArray trabalho(const QByteArray& nome, const QByteArray& conteudo) const {
        const QByteArray caminho = platform::localBytes(install.path("trabalhos/")) + nome;
        FILE* arquivo = std::fopen(caminho.constData(), "wb");
        EXPECT_NE(arquivo, nullptr);
        if (arquivo != nullptr) {
            std::fwrite(conteudo.constData(), 1, size_t(conteudo.size()), arquivo);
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

    // The program folder, with a trailing "/".
    QByteArray pasta() const {
        return pastaPrograma.isEmpty() ? platform::localBytes(install.folder()) : pastaPrograma;
    }

    // What the program folder holds at `relativo`, read by its bytes.
    QByteArray lePasta(const char* relativo) const {
        QFile arquivo;
        const int fd = ::open((pasta() + relativo).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !arquivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) {
                ::close(fd);
            }
            return {};
        }
        return arquivo.readAll();
    }

    // The names in the installation's own folder, sorted.
    std::vector<QByteArray> entradasDaRaiz() const {
        std::vector<QByteArray> nomes;
        if (DIR* d = ::opendir(platform::localBytes(install.folder()).constData())) {
            while (const dirent* entrada = ::readdir(d)) {
                const QByteArray nome(entrada->d_name);
                if (nome != "." && nome != "..") {
                    nomes.push_back(nome);
                }
            }
            ::closedir(d);
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // Starts the program in the folder `trabalhos` with these arguments,
    // byte for byte; its process id.
    pid_t inicia(const std::vector<QByteArray>& argumentos) const {
        const QByteArray programa = pasta() + "QLK";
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
        return filho;
    }

    // The exit code of a program started by inicia(), or -1 when it did not
    // end by itself within `ms` (it is killed then).
    static int espera(pid_t filho, int ms = 60000) {
        int estado = 0;
        QDeadlineTimer prazo(ms);
        while (::waitpid(filho, &estado, WNOHANG) == 0) {
            if (prazo.hasExpired()) {
                ::kill(filho, SIGKILL);
                ::waitpid(filho, &estado, 0);
                return -1;
            }
            QThread::msleep(20);
        }
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    // Runs the program to its end: its exit code, or -1 when it did not end
    // within a minute.
    int executa(const std::vector<QByteArray>& argumentos) const {
        return espera(inicia(argumentos));
    }

    // The names of the PDF files in the PDF folder.
    std::vector<QByteArray> pdfs() const {
        std::vector<QByteArray> nomes;
        if (DIR* d = ::opendir(pdf.constData())) {
            while (const dirent* entrada = ::readdir(d)) {
                if (QByteArray(entrada->d_name).endsWith(".pdf")) {
                    nomes.emplace_back(entrada->d_name);
                }
            }
            ::closedir(d);
        }
        return nomes;
    }

    // The text of every PDF in the PDF folder, one after the other.
    QString textoDosPdfs() const {
        QString texto;
        for (const QByteArray& nome : pdfs()) {
            QProcess leitor;
            leitor.start(QStringLiteral("pdftotext"),
                         {platform::textFromLocalBytes(pdf + '/' + nome), QStringLiteral("-")});
            leitor.waitForFinished(60000);
            texto += QString::fromUtf8(leitor.readAllStandardOutput());
        }
        return texto;
    }

    TempInstall install;
    QByteArray pdf;
    QByteArray pastaPrograma;  // with a trailing "/"; empty: the installation's own folder
};

}  // namespace qlk::test
