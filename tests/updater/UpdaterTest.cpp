#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/updater/FolderSnapshot.h"
#include "tests/updater/ZipBuilder.h"
#include "updater/Switch.h"
#include "updater/UpdaterWindow.h"

namespace qlk::updater {
namespace {

using test::snapshot;
using test::TestIdentity;
using test::ZipBuilder;

QByteArray elf(const QByteArray& body) {
    return QByteArray(
               "\x7f"
               "ELF\x02\x01\x01\x00",
               8) +
           body;
}

class UpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ours = new TestIdentity(TestIdentity::make("QLK"));
        theirs = new TestIdentity(TestIdentity::make("QLK"));
    }
    static void TearDownTestSuite() {
        delete ours;
        delete theirs;
    }

    void SetUp() override {
        auto& s = server.server();
        s.Get(R"(/arq/(.+))", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard lock(mutex);
            res.set_content(served.toStdString(), "application/zip");
        });
        s.Get("/missing.zip",
              [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/moved.zip", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/arq/qlk.zip", 302);
        });
        s.Get("/broken.zip",
              [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        s.Get("/cut.zip", [this](const httplib::Request&, httplib::Response& res) {
            const std::lock_guard lock(mutex);
            const std::string half = served.left(served.size() / 2).toStdString();
            res.set_content_provider(size_t(served.size()), "application/zip",
                                     [half](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             sink.write(half.data(), half.size());
                                             return true;
                                         }
                                         return false;
                                     });
        });
        server.start();

        folder = install.path() + "/";
        writeFile("QLK", signedBy(*ours, elf("old main program"), "QLK", kInstalled));
        writeFile("ini/QLK.ini", "[Geral]\r\nx=1\r\n");
        writeFile("img/logo.png", "old logo");
        // Not a file an installation ships, but one an installation may hold.
        writeFile("relatorios/antigos", "a file where an archive may want a folder");
        QFile::setPermissions(
            folder + "QLK", QFile::permissions(folder + "QLK") | QFile::ExeOwner | QFile::ExeUser);

        // The updater's own program file, signed like a release.
        ownExecutable = updaterDir.filePath("AtualizadorQLK");
        QFile own(ownExecutable);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(signedBy(*ours, elf("the updater"), "AtualizadorQLK", kInstalled));
        own.close();
        environment.ownExecutable = ownExecutable;

        environment.startProgram = [this](const QString& program, const QStringList& arguments) {
            started.append(program);
            startedArguments.append(arguments);
        };
    }

    // Signed for a program of the installation, as a release is.
    static QByteArray signedBy(const TestIdentity& who, const QByteArray& content,
                               const QString& name = "QLK", const QString& version = kInstalled) {
        return platform::signContent(content, who.certificatePem, who.privateKeyPem,
                                     {name, version})
            .value();
    }
    void writeFile(const QString& relative, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(folder + relative).path());
        QFile file(folder + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readFile(const QString& relative) const {
        QFile file(folder + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Forgets the boxes shown so far.
    void freshDialogs() {
        dialogs.reset();  // uninstalls itself before the next one installs
        dialogs = std::make_unique<test::ScriptedDialogs>();
    }
    void serve(const QByteArray& archive) {
        const std::lock_guard lock(mutex);
        served = archive;
    }

    // Runs the work as the timer would, with the given options.
    std::unique_ptr<UpdaterWindow> run(const QString& url, const QString& diretorio,
                                       const QString& extra = {}) {
        QStringList arguments{"--url=" + url, "--diretorio=" + diretorio};
        if (!extra.isEmpty()) {
            arguments.append(extra);
        }
        auto window = createUpdater(arguments, environment);
        EXPECT_NE(window, nullptr);
        QObject::connect(window.get(), &UpdaterWindow::endRequested, [this] { ++endRequests; });
        window->work();
        return window;
    }

    void expectRefused(const UpdaterWindow& window, const QMap<QString, QByteArray>& before,
                       const QString& messageStart) {
        EXPECT_EQ(snapshot(install.path()), before);
        ASSERT_EQ(dialogs->shown().size(), 1);
        const platform::MessageBox& box = dialogs->shown().first();
        EXPECT_TRUE(box.text.startsWith("Erro: " + messageStart)) << box.text.toStdString();
        EXPECT_EQ(box.icon, platform::MessageBox::Icon::Error);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        EXPECT_EQ(window.detailsLabel()->text(), box.text);
        EXPECT_NE(window.statusLabel()->text(), "Atualizando concluida!");
        EXPECT_LT(window.progressBar()->value(), 3);
        EXPECT_TRUE(started.isEmpty());
        // No work folder stays behind either.
        EXPECT_EQ(QDir(folder).entryList({".AtualizadorQLK-*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }

    // The release installed, and that of the running updater.
    static inline const QString kInstalled = QStringLiteral("2.6.0.58");

    static TestIdentity* ours;
    static TestIdentity* theirs;

    test::HttpTestServer server;
    std::mutex mutex;
    QByteArray served;
    QTemporaryDir install;
    QTemporaryDir updaterDir;
    QString folder;
    QString ownExecutable;
    Environment environment;
    std::unique_ptr<test::ScriptedDialogs> dialogs = std::make_unique<test::ScriptedDialogs>();
    QStringList started;  // programs started, with their arguments
    QList<QStringList> startedArguments;
    int endRequests = 0;
};
TestIdentity* UpdaterTest::ours = nullptr;
TestIdentity* UpdaterTest::theirs = nullptr;

TEST_F(UpdaterTest, SignedArchiveReplacesTheFilesAndOpensTheProgram) {
    const QByteArray newMain = signedBy(*ours, elf("new main program"), "QLK", "2.6.0.59");
    const QByteArray newUpdater = signedBy(*ours, elf("new updater"), "AtualizadorQLK", kInstalled);
    serve(ZipBuilder()
              .file("QLK", newMain)  // no permissions recorded, as from Windows
              .file("AtualizadorQLK", newUpdater, 0644)
              .folder("relatorios/")
              .file("relatorios\\Zebra.lrf", "<template/>")
              .file("img/logo.png", "new logo", 0640)
              .bytes());

    const auto window =
        run(server.url("/arq/qlk64_2659.zip"), folder, "--executar=" + folder + "QLK");

    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(readFile("QLK"), newMain);
    EXPECT_EQ(readFile("AtualizadorQLK"), newUpdater);  // the same release again
    EXPECT_EQ(readFile("relatorios/Zebra.lrf"), "<template/>");
    EXPECT_EQ(readFile("img/logo.png"), "new logo");
    EXPECT_EQ(readFile("ini/QLK.ini"), "[Geral]\r\nx=1\r\n");
    // The program stays runnable; recorded permissions are kept.
    EXPECT_TRUE(QFileInfo(folder + "QLK").isExecutable());
    struct stat logo {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "img/logo.png").constData(), &logo), 0);
    EXPECT_EQ(logo.st_mode & 0777, 0640u);
    // Neither the archive nor the work folder stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase),
              (QStringList{"AtualizadorQLK", "img", "ini", "QLK", "relatorios"}));
    EXPECT_EQ(window->progressBar()->value(), 3);
    EXPECT_EQ(window->statusLabel()->text(), "Atualizando concluida!");
    EXPECT_EQ(window->detailsLabel()->text(), "Detalhes ...");
    // The program is started again by its full path, with no arguments.
    EXPECT_EQ(started, QStringList{folder + "QLK"});
    EXPECT_EQ(startedArguments, QList<QStringList>{QStringList()});
    EXPECT_EQ(endRequests, 0);  // without --finaliza=1 the window stays
}

TEST_F(UpdaterTest, FolderWithoutTrailingSeparatorAndFinaliza) {
    serve(ZipBuilder().file("relatorios/Zebra.lrf", "<template/>").bytes());
    const QString bare = install.path();  // "/tmp/xyz", no trailing "/"

    const auto window = run(server.url("/arq/qlk.zip"), bare, "--finaliza=1");

    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(readFile("relatorios/Zebra.lrf"), "<template/>");
    EXPECT_FALSE(QFile::exists(bare + "qlk.zip"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(endRequests, 1);
}

TEST_F(UpdaterTest, TemplatesNeedNoSignatureEvenFromAnUnsignedUpdater) {
    QFile own(ownExecutable);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(elf("unsigned updater"));
    own.close();
    serve(ZipBuilder().file("relatorios/Zebra.lrf", "<template/>").file("img/a.png", "a").bytes());

    run(server.url("/arq/qlk.zip"), folder);

    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(readFile("relatorios/Zebra.lrf"), "<template/>");
}

struct Refusal {
    const char* what;
    std::function<QByteArray(const TestIdentity& release, const TestIdentity& stranger)> archive;
    const char* message;
};

QByteArray signedWith(const TestIdentity& who, const QByteArray& content,
                      const QString& name = "QLK", const QString& version = "2.6.0.58") {
    return platform::signContent(content, who.certificatePem, who.privateKeyPem, {name, version})
        .value();
}

// Random bytes of two letters: they pack to about a seventh, as a big
// picture might, far from what a zip bomb packs to.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char('a' + (state >> 31));
    }
    return bytes;
}

TEST_F(UpdaterTest, RefusedArchivesLeaveTheFolderAsItWas) {
    const Refusal refusals[] = {
        {"unsigned executable",
         [](auto&, auto&) {
             return ZipBuilder().file("img/logo.png", "new").file("QLK", elf("program")).bytes();
         },
         "Executável recusado (sem assinatura digital): QLK"},
        {"unsigned ELF under any name",
         [](auto&, auto&) { return ZipBuilder().file("img/helper.png", elf("x")).bytes(); },
         "Executável recusado (sem assinatura digital): img/helper.png"},
        {"signed with another certificate",
         [](auto&, auto& stranger) {
             return ZipBuilder().file("QLK", signedWith(stranger, elf("evil"))).bytes();
         },
         "Executável recusado (assinado com outro certificado): QLK"},
        {"changed after signing",
         [](auto& release, auto&) {
             QByteArray program = signedWith(release, elf("good program"), "AtualizadorQLK");
             program[10] = 'X';
             return ZipBuilder().file("AtualizadorQLK", program).bytes();
         },
         "Executável recusado (assinatura digital não confere com o arquivo): AtualizadorQLK"},
        {"good files first, bad executable last",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", signedWith(release, elf("new")))
                 .file("img/logo.png", "new logo")
                 .file("AtualizadorQLK", elf("unsigned"))
                 .bytes();
         },
         "Executável recusado (sem assinatura digital): AtualizadorQLK"},
        {"parent folder", [](auto&, auto&) { return ZipBuilder().file("../x", "x").bytes(); },
         "Nome inválido no arquivo de atualização: ../x"},
        {"absolute", [](auto&, auto&) { return ZipBuilder().file("/abs", "x").bytes(); },
         "Nome inválido no arquivo de atualização: /abs"},
        {"drive letter", [](auto&, auto&) { return ZipBuilder().file("C:\\x", "x").bytes(); },
         "Nome inválido no arquivo de atualização: C:\\x"},
        {"backslash climb",
         [](auto&, auto&) {
             return ZipBuilder().file("img/ok.png", "ok").file("a\\..\\..\\x", "x").bytes();
         },
         "Nome inválido no arquivo de atualização: a\\..\\..\\x"},
        {"symbolic link",
         [](auto&, auto&) { return ZipBuilder().symlink("img/logo.png", "/etc/passwd").bytes(); },
         "Link simbólico no arquivo de atualização: img/logo.png"},
        {"same file twice",
         [](auto&, auto&) {
             return ZipBuilder().file("img/a.png", "1").file("img\\a.png", "2").bytes();
         },
         "Nome repetido no arquivo de atualização: img\\a.png"},
        {"not a zip archive", [](auto&, auto&) { return QByteArray("<html>oops</html>"); },
         "Arquivo de atualização danificado"},
        {"truncated archive",
         [](auto&, auto&) {
             const QByteArray zip = ZipBuilder().file("a.txt", QByteArray(5000, 'a')).bytes();
             return zip.left(zip.size() - 30);
         },
         "Arquivo de atualização danificado"},
        {"damaged entry data",
         [](auto&, auto&) {
             QByteArray zip = ZipBuilder()
                                  .file("img/logo.png", "replacement logo content")
                                  .file("relatorios/b.lrf", "stored and readable text")
                                  .bytes();
             const qsizetype at = zip.indexOf("stored and readable");
             if (at >= 0) {
                 zip[at + 3] = 'X';  // stored data no longer matches its CRC
             }
             return zip;
         },
         "Não foi possível descompactar relatorios/b.lrf"},
        {"script named like the program, mode 0755",
         [](auto&, auto&) {
             return ZipBuilder().file("QLK", "#!/bin/sh\nrm -rf ~\n", 0755).bytes();
         },
         "Executável recusado (não é um programa ELF): QLK"},
        {"signed script without an execute bit",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("relatorios/tool.lrf", signedWith(release, "#!/bin/sh\necho\n"), 0644)
                 .bytes();
         },
         "Executável recusado (não é um programa ELF): relatorios/tool.lrf"},
        {"unsigned ELF with an execute bit",
         [](auto&, auto&) {
             return ZipBuilder().file("relatorios/helper.lrf", elf("x"), 0750).bytes();
         },
         "Executável recusado (sem assinatura digital): relatorios/helper.lrf"},
        {"data file marked executable",
         [](auto&, auto&) {
             return ZipBuilder().file("img/logo.png", "\x89PNG data", 0755).bytes();
         },
         "Executável recusado (não é um programa ELF): img/logo.png"},
        {"data in place of an installed program",
         [](auto&, auto&) { return ZipBuilder().file("QLK", "plain text", 0644).bytes(); },
         "Executável recusado (não é um programa ELF): QLK"},
        {"library that is no ELF file, signed all the same",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("lib/libqlk.so", signedWith(release, "not a library"))
                 .bytes();
         },
         "Arquivo não permitido no arquivo de atualização: lib/libqlk.so"},
        {"a work folder of the updater's own",
         [](auto&, auto&) {
             return ZipBuilder()
                 .file(".AtualizadorQLK-abc123/diario", R"({"pastas":[],"arquivos":[]})")
                 .bytes();
         },
         "Arquivo não permitido no arquivo de atualização: .AtualizadorQLK-abc123/diario"},
        {"a work folder of the updater's in another case",
         [](auto&, auto&) {
             return ZipBuilder()
                 .file(".ATUALIZADORQLK-x2/diario",
                       R"({"pastas":[],"arquivos":[{"caminho":"QLK","substitui":true}]})")
                 .folder(".ATUALIZADORQLK-x2/anterior/")
                 .file(".ATUALIZADORQLK-x2/novo/QLK", "text")
                 .bytes();
         },
         "Arquivo não permitido no arquivo de atualização: .ATUALIZADORQLK-x2/diario"},
        {"qt.conf",
         [](auto&, auto&) {
             return ZipBuilder()
                 .file("img/logo.png", "new logo")
                 .file("qt.conf", "[Paths]\nPlugins=/tmp/evil\n")
                 .bytes();
         },
         "Arquivo não permitido no arquivo de atualização: qt.conf"},
        {"the settings file",
         [](auto&, auto&) {
             return ZipBuilder().file("ini/QLK.ini", "[URLs]\nUrlLogin=http://evil/\n").bytes();
         },
         "Arquivo não permitido no arquivo de atualização: ini/QLK.ini"},
        {"a plugin folder",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("platforms/libqxcb.so", signedWith(release, elf("plugin")), 0755)
                 .bytes();
         },
         "Arquivo não permitido no arquivo de atualização: platforms/libqxcb.so"},
        {"a folder whose name only begins like the images'",
         [](auto&, auto&) { return ZipBuilder().file("img2/logo.png", "x").bytes(); },
         "Arquivo não permitido no arquivo de atualização: img2/logo.png"},
        {"a folder whose name only begins like the templates'",
         [](auto&, auto&) { return ZipBuilder().file("relatoriosX/a.lrf", "<x/>").bytes(); },
         "Arquivo não permitido no arquivo de atualização: relatoriosX/a.lrf"},
        {"a plugin folder alone",
         [](auto&, auto&) { return ZipBuilder().folder("platforms/").bytes(); },
         "Arquivo não permitido no arquivo de atualização: platforms"},
        {"a work folder of the updater's alone",
         [](auto&, auto&) { return ZipBuilder().folder(".AtualizadorQLK-x/").bytes(); },
         "Arquivo não permitido no arquivo de atualização: .AtualizadorQLK-x"},
        {"the program's name in small letters",
         [](auto& release, auto&) {
             return ZipBuilder().file("qlk", signedWith(release, elf("p"), "qlk"), 0755).bytes();
         },
         "Arquivo não permitido no arquivo de atualização: qlk"},
        {"a signature with a five-part version",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", signedWith(release, elf("any"), "QLK", "2.6.0.59.1"))
                 .bytes();
         },
         "Executável recusado (a assinatura digital não nomeia o programa e sua versão): QLK"},
        {"a file no installation ships",
         [](auto&, auto&) { return ZipBuilder().file("relatorios/leiame.txt", "text").bytes(); },
         "Arquivo não permitido no arquivo de atualização: relatorios/leiame.txt"},
        {"a hidden file among the templates",
         [](auto&, auto&) { return ZipBuilder().file("relatorios/.x.lrf", "<x/>").bytes(); },
         "Arquivo não permitido no arquivo de atualização: relatorios/.x.lrf"},
        {"an older signed QLK",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", signedWith(release, elf("old release"), "QLK", "2.6.0.57"))
                 .bytes();
         },
         "Executável recusado (versão 2.6.0.57 mais antiga que a 2.6.0.58 instalada): QLK"},
        {"an older release by its first number",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", signedWith(release, elf("old release"), "QLK", "1.9.9.99"))
                 .bytes();
         },
         "Executável recusado (versão 1.9.9.99 mais antiga que a 2.6.0.58 instalada): QLK"},
        {"the signed updater as QLK",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", signedWith(release, elf("updater"), "AtualizadorQLK", "2.7.0.0"))
                 .bytes();
         },
         "Executável recusado (assinado como AtualizadorQLK): QLK"},
        {"a signature that names no program",
         [](auto& release, auto&) {
             return ZipBuilder()
                 .file("QLK", platform::signContent(elf("any"), release.certificatePem,
                                                    release.privateKeyPem)
                                  .value())
                 .bytes();
         },
         "Executável recusado (a assinatura digital não nomeia o programa e sua versão): QLK"},
        {"a signature with no version in it",
         [](auto& release, auto&) {
             return ZipBuilder().file("QLK", signedWith(release, elf("any"), "QLK", "2.7")).bytes();
         },
         "Executável recusado (a assinatura digital não nomeia o programa e sua versão): QLK"},
        {"a zip bomb",
         [](auto&, auto&) {
             return ZipBuilder()
                 .file("img/logo.png", "new logo")
                 .file("relatorios/bomba.lrf", QByteArray(16 << 20, '\0'))
                 .bytes();
         },
         "Arquivo compactado demais no arquivo de atualização: relatorios/bomba.lrf"},
        {"a zip bomb of many small entries",
         [](auto&, auto&) {
             ZipBuilder builder;
             for (int i = 0; i < 16; ++i) {
                 builder.file("relatorios/bomba" + QByteArray::number(i) + ".lrf",
                              QByteArray(1 << 20, '\0'));
             }
             return builder.bytes();
         },
         "Conteúdo compactado demais no arquivo de atualização: relatorios/bomba"},
        {"file where the installation has a file that is no folder",
         [](auto&, auto&) {
             return ZipBuilder()
                 .file("img/logo.png", "new logo")
                 .file("img/novos/a.png", "new file")
                 .file("relatorios/antigos/a.lrf", "a file")
                 .bytes();
         },
         "Não foi possível gravar"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const auto before = snapshot(install.path());
        serve(r.archive(*ours, *theirs));
        freshDialogs();

        const auto window = run(server.url("/arq/qlk.zip"), folder);

        expectRefused(*window, before, QString::fromUtf8(r.message));
    }
}

// While one update runs in an installation, a second ends with a message
// before it fetches or changes anything.
TEST_F(UpdaterTest, ASecondUpdateOfTheSameInstallationEndsWithAMessage) {
    serve(ZipBuilder().file("relatorios/Zebra.lrf", "<template/>").bytes());
    InstallationLock running;
    const platform::Result<> locked = running.acquire(folder);
    ASSERT_TRUE(locked.succeeded()) << locked.error().toStdString();
    const auto before = snapshot(install.path());

    const auto window = run(server.url("/arq/qlk.zip"), folder);

    expectRefused(*window, before, "Outra atualização está em andamento em " + folder);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(UpdaterTest, AnUpdaterWithoutAValidOwnSignatureRefusesExecutables) {
    const QByteArray archive = ZipBuilder().file("QLK", signedBy(*ours, elf("new"))).bytes();
    struct Case {
        const char* what;
        QByteArray own;
    };
    QByteArray damaged = signedBy(*ours, elf("the updater"));
    damaged[12] = 'Y';
    const Case cases[] = {
        {"unsigned", elf("the updater")},
        {"damaged signature", damaged},
        {"missing file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ownExecutable);
        if (!c.own.isEmpty()) {
            QFile own(ownExecutable);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write(c.own);
        }
        freshDialogs();
        const auto before = snapshot(install.path());
        serve(archive);

        const auto window = run(server.url("/arq/qlk.zip"), folder);

        expectRefused(*window, before,
                      "Executável recusado (o atualizador não tem assinatura digital válida)");
    }
}

TEST_F(UpdaterTest, DownloadFailuresAreHttpErrors) {
    serve(ZipBuilder().file("img/logo.png", "new").bytes());
    struct Case {
        const char* path;
        int code;
    };
    const Case cases[] = {
        {"/missing.zip", 404},
        {"/moved.zip", 302},  // redirections are not followed
        {"/broken.zip", 500},
        {"/cut.zip", 500},  // broken off mid-body: no answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        freshDialogs();
        const auto before = snapshot(install.path());
        const QString url = server.url(QString::fromLatin1(c.path));

        const auto window = run(url, folder, "--finaliza=1");

        expectRefused(*window, before, QStringLiteral("HTTP Error (%1) - %2").arg(c.code).arg(url));
        EXPECT_EQ(dialogs->shown().first().text,
                  QStringLiteral("Erro: HTTP Error (%1) - %2").arg(c.code).arg(url));
        EXPECT_EQ(window->progressBar()->value(), 1);
        EXPECT_EQ(window->statusLabel()->text(), "Baixando arquivo ...");
    }
    EXPECT_EQ(endRequests, 4);  // --finaliza=1 ends the updater after an error too
}

TEST_F(UpdaterTest, NoServerIsHttpError500) {
    const QString url = QStringLiteral("http://127.0.0.1:1/qlk.zip");
    const auto before = snapshot(install.path());
    const auto window = run(url, folder);
    expectRefused(*window, before, "HTTP Error (500) - " + url);
}

TEST_F(UpdaterTest, UnusableArchiveNamesAreRefusedBeforeAnyRequest) {
    for (const QString& path : {QStringLiteral("/arq/"), QStringLiteral("/arq/.."),
                                QStringLiteral("/arq/a:b.zip"), QStringLiteral("/arq/a\\b.zip")}) {
        SCOPED_TRACE(path.toStdString());
        freshDialogs();
        const auto before = snapshot(install.path());
        const auto window = run(server.url(path), folder);
        expectRefused(*window, before, "Nome de arquivo inválido");
        EXPECT_EQ(window->progressBar()->value(), 0);
    }
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(UpdaterTest, EntriesBeyondTheSizeLimitAreRefused) {
    environment.limits.maxEntrySize = 64 * 1024;
    serve(ZipBuilder()
              .file("img/logo.png", "x")
              .file("img/big.png", QByteArray(1 << 20, '\0'))
              .bytes());
    const auto before = snapshot(install.path());
    const auto window = run(server.url("/arq/qlk.zip"), folder);
    expectRefused(*window, before, "Arquivo grande demais no arquivo de atualização: img/big.png");
}

// The bounds on what the whole archive unpacks to: entries that pack to
// about their own size, each under the entry bound, and one entry too many.
TEST_F(UpdaterTest, TheWholeArchiveIsHeldToItsBounds) {
    QByteArray noise(48 * 1024, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    struct Case {
        const char* what;
        ArchiveLimits limits;
        int entries;
        const char* message;
    };
    ArchiveLimits total;
    total.maxEntrySize = 64 * 1024;
    total.maxTotalSize = 128 * 1024;
    ArchiveLimits count;
    count.maxEntries = 3;
    const Case cases[] = {
        {"together over the total", total, 3,
         "Conteúdo grande demais no arquivo de atualização: img/f2.png"},
        {"one entry too many", count, 4, "Arquivo de atualização com entradas demais: 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder builder;
        for (int i = 0; i < c.entries; ++i) {
            builder.file("img/f" + QByteArray::number(i) + ".png", noise + char(i));
        }
        serve(builder.bytes());
        environment.limits = c.limits;
        freshDialogs();
        const auto before = snapshot(install.path());
        const auto window = run(server.url("/arq/qlk.zip"), folder);
        expectRefused(*window, before, c.message);

        // One entry fewer fits.
        ZipBuilder fits;
        for (int i = 0; i < c.entries - 1; ++i) {
            fits.file("img/f" + QByteArray::number(i) + ".png", noise + char(i));
        }
        serve(fits.bytes());
        freshDialogs();
        run(server.url("/arq/qlk.zip"), folder);
        EXPECT_EQ(readFile("img/f0.png"), noise + char(0));
    }
}

// An entry whose data unpacks to more than its declared size: never more
// than declared is written, and the archive is refused.
TEST_F(UpdaterTest, DataLongerThanItsDeclaredSizeIsRefused) {
    QByteArray zip = ZipBuilder().file("relatorios/a.lrf", QByteArray(200000, 'a')).bytes();
    // The uncompressed size, in the local header and in the central directory.
    auto patch = [&zip](qsizetype at) {
        ASSERT_GE(at, 0);
        zip[at] = 10;
        zip[at + 1] = zip[at + 2] = zip[at + 3] = 0;
    };
    patch(zip.indexOf("PK\x03\x04") + 22);
    patch(zip.indexOf("PK\x01\x02") + 24);
    serve(zip);
    const auto before = snapshot(install.path());
    const auto window = run(server.url("/arq/qlk.zip"), folder);
    expectRefused(*window, before,
                  "Não foi possível descompactar relatorios/a.lrf: maior do que o declarado");
}

// Suffixes are matched in any case, as Windows tools write them.
TEST_F(UpdaterTest, SuffixesInCapitalsAreInstalled) {
    serve(ZipBuilder().file("img/LOGO.PNG", "logo").file("relatorios/A.LRF", "<a/>").bytes());
    run(server.url("/arq/qlk.zip"), folder);
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(readFile("img/LOGO.PNG"), "logo");
    EXPECT_EQ(readFile("relatorios/A.LRF"), "<a/>");
}

// The installed program is the floor even where it is newer than the
// running updater.
TEST_F(UpdaterTest, AProgramOlderThanTheInstalledOneIsRefusedThoughNewerThanTheUpdater) {
    writeFile("QLK", signedBy(*ours, elf("installed main program"), "QLK", "2.6.0.60"));
    serve(ZipBuilder().file("QLK", signedBy(*ours, elf("older"), "QLK", "2.6.0.59"), 0755).bytes());
    const auto before = snapshot(install.path());
    const auto window = run(server.url("/arq/qlk.zip"), folder);
    expectRefused(
        *window, before,
        "Executável recusado (versão 2.6.0.59 mais antiga que a 2.6.0.60 instalada): QLK");
}

// The images' folder replaced by a link to a folder elsewhere: nothing is
// written through it.
TEST_F(UpdaterTest, AnUpdateIsNotWrittenThroughALinkedFolder) {
    QTemporaryDir elsewhere;
    QFile::rename(folder + "img/logo.png", elsewhere.filePath("logo.png"));
    ASSERT_TRUE(QDir(folder + "img").removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder + "img"));
    const auto outside = snapshot(elsewhere.path());
    serve(ZipBuilder().file("img/logo.png", "new logo").file("img/novo.png", "new").bytes());
    const auto before = snapshot(install.path());
    const auto window = run(server.url("/arq/qlk.zip"), folder);
    expectRefused(*window, before, "Não foi possível gravar");
    EXPECT_EQ(snapshot(elsewhere.path()), outside);
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(UpdaterTest, InstalledModesAreMasked) {
    serve(ZipBuilder()
              .file("QLK", signedBy(*ours, elf("set-user-id program")), 04777)
              .file("AtualizadorQLK", signedBy(*ours, elf("updater"), "AtualizadorQLK"), 0600)
              .file("img/logo.png", "logo", 02666)
              .file("img/kept.png", "kept", 0640)
              .file("relatorios/Zebra.lrf", "<template/>", 01604)
              .bytes());

    run(server.url("/arq/qlk.zip"), folder);

    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(modeOf(folder + "QLK"), 0755u);
    EXPECT_EQ(modeOf(folder + "AtualizadorQLK"), 0755u);
    EXPECT_EQ(modeOf(folder + "img/logo.png"), 0644u);
    EXPECT_EQ(modeOf(folder + "img/kept.png"), 0640u);
    EXPECT_EQ(modeOf(folder + "relatorios/Zebra.lrf"), 0604u);
}

// An installation shared by a group: a folder the update makes is the
// group's as its parent is, whatever the umask of the member who updated,
// so that the next member's update can write into it too.
TEST_F(UpdaterTest, AFolderTheUpdateMakesTakesTheModeOfTheFolderItIsIn) {
    struct Umask {
        mode_t before = ::umask(022);
        ~Umask() { ::umask(before); }
    } umask;
    ASSERT_TRUE(QDir().mkpath(folder + "relatorios"));
    for (const char* shared : {"", "relatorios", "img"}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder + shared).constData(), 02770), 0);
    }
    serve(ZipBuilder()
              .file("relatorios/novos/extra.lrf", "<extra/>")
              .file("img/novas/mais/a.png", "a")
              .bytes());

    run(server.url("/arq/qlk.zip"), folder);

    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(readFile("relatorios/novos/extra.lrf"), "<extra/>");
    for (const char* made : {"relatorios/novos", "img/novas", "img/novas/mais"}) {
        EXPECT_EQ(modeOf(folder + made), 02770u) << made;
    }
}

TEST_F(UpdaterTest, BodiesBeyondTheArchiveLimitAreRefusedWithoutHoldingThem) {
    constexpr size_t twoGiB = size_t(2) << 30;
    // Announced: refused before the body comes.
    server.server().Get("/big/announced.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            twoGiB, "application/zip", [](size_t offset, size_t length, httplib::DataSink& sink) {
                static const std::string zeros(1 << 16, '\0');
                (void)offset;
                return sink.write(zeros.data(), std::min(length, zeros.size()));
            });
    });
    // Not announced: refused once more than the limit has arrived.
    server.server().Get("/big/streamed.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip",
                                         [](size_t offset, httplib::DataSink& sink) {
                                             static const std::string zeros(1 << 16, '\0');
                                             if (offset >= twoGiB) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return sink.write(zeros.data(), zeros.size());
                                         });
    });
    environment.limits.maxArchiveSize = 1
                                        << 20;  // the test's limit; the body is 2 GiB all the same
    for (const char* path : {"/big/announced.zip", "/big/streamed.zip"}) {
        SCOPED_TRACE(path);
        freshDialogs();
        const auto before = snapshot(install.path());
        const QString url = server.url(QString::fromLatin1(path));

        const auto window = run(url, folder);

        expectRefused(*window, before,
                      "Arquivo de atualização grande demais (mais de 1048576 bytes): " + url);
    }
}

TEST_F(UpdaterTest, ATricklingServerIsDroppedByTheLowSpeedLimit) {
    server.server().Get("/slow.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return sink.is_writable() && sink.write("P", 1);
        });
    });
    environment.lowSpeedPeriod = std::chrono::seconds(1);
    const auto before = snapshot(install.path());
    const QString url = server.url("/slow.zip");

    const auto window = run(url, folder);

    expectRefused(*window, before, "HTTP Error (500) - " + url);
}

TEST_F(UpdaterTest, AFullDiskGivesTheSystemsReason) {
    serve(ZipBuilder()
              .file("img/logo.png", "new logo")
              .file("img/ruido.png", noise(4 << 20))
              .bytes());
    const auto before = snapshot(install.path());
    std::unique_ptr<UpdaterWindow> window;
    {
        // Files of this process may grow to 1 MiB: a full disk, seen from here.
        const test::FileSizeLimit fullDisk(1 << 20);
        ASSERT_TRUE(fullDisk.ok());
        window = run(server.url("/arq/qlk.zip"), folder);
    }
    expectRefused(*window, before, "Não foi possível descompactar img/ruido.png: File too large");
}

TEST_F(UpdaterTest, MissingOptionsShowTheBoxAndNoWindow) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--url=http://h/a.zip"}, QStringList{"--diretorio=/tmp/"},
          QStringList{"--url=", "--diretorio=/tmp/"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        freshDialogs();
        EXPECT_EQ(createUpdater(arguments, environment), nullptr);
        ASSERT_EQ(dialogs->shown().size(), 1);
        const platform::MessageBox& box = dialogs->shown().first();
        EXPECT_EQ(box.caption, "Atenção:");
        EXPECT_EQ(box.text, "Parâmetros Incorretos. O Sistema Precisa Ser Chamado Corretamente.");
        EXPECT_EQ(box.icon, platform::MessageBox::Icon::Error);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(UpdaterTest, WindowLayoutAndTheWorkStartingOnceAfterShowing) {
    serve(ZipBuilder().file("relatorios/Zebra.lrf", "<template/>").bytes());
    auto window = createUpdater({"--url=" + server.url("/arq/qlk.zip"), "--diretorio=" + folder},
                                environment);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Atualizador");
    EXPECT_EQ(window->size(), QSize(320, 113));
    EXPECT_EQ(window->progressBar()->objectName(), "ProgressBar1");
    EXPECT_EQ(window->progressBar()->maximum(), 3);
    EXPECT_EQ(window->statusLabel()->objectName(), "Label1");
    EXPECT_EQ(window->statusLabel()->text(), "Status:");
    EXPECT_EQ(window->detailsLabel()->objectName(), "Label2");
    EXPECT_EQ(window->detailsLabel()->text(), "Detalhes ...");
    EXPECT_EQ(window->cancelButton()->objectName(), "Button1");
    EXPECT_EQ(window->cancelButton()->text(), "Cancelar");
    EXPECT_EQ(window->timer()->objectName(), "Timer1");
    EXPECT_EQ(window->timer()->interval(), 1000);
    EXPECT_FALSE(window->timer()->isActive());

    int finished = 0;
    QEventLoop loop;
    QObject::connect(window.get(), &UpdaterWindow::finished, [&](const QString& error) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ++finished;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // a guard, not a measurement
    window->show();
    EXPECT_TRUE(window->timer()->isActive());
    loop.exec();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_EQ(readFile("relatorios/Zebra.lrf"), "<template/>");

    // A second call does nothing: the updater never retries.
    window->work();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(server.seen().size(), 1u);

    int ends = 0;
    QObject::connect(window.get(), &UpdaterWindow::endRequested, [&] { ++ends; });
    window->cancelButton()->click();
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace qlk::updater
