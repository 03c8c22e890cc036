// The settings lock in an installed program folder: the group's access list
// as the package's configure step sets it, and two members of the group who
// save settings one after the other. Needs root, to make the group and its
// users; the members' writes run as a child of this test program.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "engine/Errors.h"
#include "engine/Settings.h"
#include "platform/Paths.h"
#include "tests/support/PlantedEntries.h"

namespace qlk::engine {
namespace {

// Set in a child: the program folder to write into, and the key to write.
constexpr char kPastaDoFilho[] = "QLK_TESTE_PASTA";
constexpr char kChaveDoFilho[] = "QLK_TESTE_CHAVE";

struct Resultado {
    int codigo = -1;
    QString saida;
};

Resultado executa(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    processo.waitForFinished(60000);
    const int codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    return {codigo, QString::fromLocal8Bit(processo.readAll())};
}

// A system group and two of its members, gone again with the object.
class Membros {
public:
    Membros() {
        const QString sufixo = QString::number(::getpid());
        grupo = QStringLiteral("qlkt") + sufixo;
        primeiro = QStringLiteral("qlka") + sufixo;
        segundo = QStringLiteral("qlkb") + sufixo;
        criado_ = executa(QStringLiteral("groupadd"), {grupo}).codigo == 0;
        for (const QString& usuario : {primeiro, segundo}) {
            criado_ = criado_ && executa(QStringLiteral("useradd"), {"-M", "-N", "-g", grupo, "-s",
                                                                     "/usr/sbin/nologin", usuario})
                                         .codigo == 0;
        }
    }
    ~Membros() {
        executa(QStringLiteral("userdel"), {primeiro});
        executa(QStringLiteral("userdel"), {segundo});
        executa(QStringLiteral("groupdel"), {grupo});
    }
    Membros(const Membros&) = delete;
    Membros& operator=(const Membros&) = delete;

    bool criados() const { return criado_; }

    QString grupo, primeiro, segundo;

private:
    bool criado_ = false;
};

TEST(SettingsLockInstalled, ASecondMemberOfTheGroupTakesTheLock) {
    // The child's part: one write as a member of the group, with the usual umask.
    if (qEnvironmentVariableIsSet(kPastaDoFilho)) {
        ::umask(022);
        platform::setProgramFolder(qEnvironmentVariable(kPastaDoFilho));
        std::printf("gravando\n");
        std::fflush(stdout);
        GravaIni(QStringLiteral("Teste"), qEnvironmentVariable(kChaveDoFilho), QStringLiteral("1"));
        return;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a group and its users needs root";
    }
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        << "the package's configure step needs setfacl (package acl)";
    const Membros membros;
    ASSERT_TRUE(membros.criados());

    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    ASSERT_TRUE(QFile::setPermissions(
        raiz.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString pasta = raiz.filePath(QStringLiteral("qlk"));

    // The package's own configure step, for this folder and this group.
    QFile modelo(QStringLiteral(QLK_SOURCE_DIR "/packaging/debian/postinst.in"));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    QByteArray script = modelo.readAll();
    script.replace("@QLK_PROGRAM_FOLDER@", pasta.toUtf8());
    script.replace("\ngroup=qlk\n", "\ngroup=" + membros.grupo.toUtf8() + '\n');
    QFile postinst(raiz.filePath(QStringLiteral("postinst")));
    ASSERT_TRUE(postinst.open(QIODevice::WriteOnly));
    postinst.write(script);
    postinst.close();
    const Resultado configura =
        executa(QStringLiteral("sh"), {postinst.fileName(), QStringLiteral("configure")});
    ASSERT_EQ(configura.codigo, 0) << configura.saida.toStdString();
    ASSERT_FALSE(configura.saida.contains(QLatin1String("no access lists")))
        << configura.saida.toStdString();

    const auto comoMembro = [&](QProcess& processo, const QString& usuario) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(kPastaDoFilho), pasta);
        ambiente.insert(QString::fromLatin1(kChaveDoFilho), usuario);
        ambiente.insert(QStringLiteral("HOME"), raiz.path());
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), raiz.path());
        processo.setProcessEnvironment(ambiente);
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(QStringLiteral("setpriv"),
                       {"--reuid=" + usuario, "--regid=" + membros.grupo, "--clear-groups",
                        QCoreApplication::applicationFilePath(),
                        QStringLiteral("--gtest_filter=SettingsLockInstalled.*")});
    };

    // The first member's write makes the lock file.
    QProcess primeiro;
    comoMembro(primeiro, membros.primeiro);
    ASSERT_TRUE(primeiro.waitForFinished(60000));
    ASSERT_EQ(primeiro.exitCode(), 0) << primeiro.readAll().toStdString();
    const QByteArray trava = QFile::encodeName(pasta + QStringLiteral("/ini/QLK.ini.lock"));

    // While someone holds the lock, the second member's write waits for it:
    // it takes the lock, and does not write without it.
    const int fd = ::open(trava.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QProcess segundo;
    comoMembro(segundo, membros.segundo);
    QByteArray saida;
    while (!saida.contains("gravando") && segundo.waitForReadyRead(30000)) {
        saida += segundo.readAll();
    }
    ASSERT_TRUE(saida.contains("gravando")) << saida.toStdString();
    EXPECT_FALSE(segundo.waitForFinished(1500)) << (saida + segundo.readAll()).toStdString();
    ::flock(fd, LOCK_UN);
    ::close(fd);
    ASSERT_TRUE(segundo.state() == QProcess::NotRunning || segundo.waitForFinished(60000));
    EXPECT_EQ(segundo.exitCode(), 0) << (saida + segundo.readAll()).toStdString();

    QFile ini(pasta + QStringLiteral("/ini/QLK.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray conteudo = ini.readAll();
    EXPECT_TRUE(conteudo.contains(membros.primeiro.toUtf8() + "=1")) << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(membros.segundo.toUtf8() + "=1")) << conteudo.toStdString();
}

// Where the lock belongs there is something that cannot be one: the write
// fails with a message naming the lock, and the settings stay as they were.
TEST(SettingsLock, AWriteWithoutTheLockFailsAndChangesNothing) {
    for (const test::PlantedEntry& caso : test::plantedEntries()) {
        SCOPED_TRACE(caso.descricao);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        platform::setProgramFolder(pasta.path());
        GravaIni(QStringLiteral("Impressao"), QStringLiteral("OpenPDF"), QStringLiteral("1"));
        QFile ini(pasta.filePath(QStringLiteral("ini/QLK.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray antes = ini.readAll();
        ini.close();
        const QString trava = pasta.filePath(QStringLiteral("ini/QLK.ini.lock"));
        ASSERT_TRUE(QFile::remove(trava));
        ASSERT_TRUE(caso.planta(QFile::encodeName(trava)));
        try {
            GravaIni(QStringLiteral("Impressao"), QStringLiteral("OpenPDF"), QStringLiteral("0"));
            ADD_FAILURE() << "the value was written without the lock";
        } catch (const SettingsError& falha) {
            EXPECT_TRUE(falha.message().contains(QLatin1String("QLK.ini.lock")))
                << falha.message().toStdString();
        }
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), antes);
        EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("ini/elsewhere"))));
        platform::setProgramFolder({});
    }
}

}  // namespace
}  // namespace qlk::engine
