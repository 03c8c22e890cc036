#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "engine/Settings.h"
#include "platform/Protection.h"
#include "shell/StoredPasswords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempInstall.h"

namespace qlk::shell {
namespace {

using platform::KeyFileProtection;

// A user of their own: a key folder in a temporary home, installed as the
// program's protection while the object lives.
class StoredPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        becomeUser("usuario1");
    }
    void TearDown() override { platform::setUserProtection(nullptr); }

    void becomeUser(const QString& name) {
        protection = std::make_unique<KeyFileProtection>(home.filePath(name + "/QLK"));
        platform::setUserProtection(protection.get());
    }
    QString keyFile() const { return protection->keyFilePath(); }

    QTemporaryDir home;
    std::unique_ptr<KeyFileProtection> protection;
};

TEST_F(StoredPasswordsTest, PasswordsRoundTripThroughTheProtectedForm) {
    const QString passwords[] = {
        "x",
        "senha",
        "s3nh@ com espaço",
        "Ação&Coração=+%",
        QString(300, QLatin1Char('z')),
        " lead and trail ",
    };
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const QString stored = Criptografa(password);
        EXPECT_TRUE(stored.startsWith(QLatin1String(kMarcaProtegida)));
        EXPECT_FALSE(stored.contains(QLatin1Char('\n')));
        if (password.size() > 4) {  // short texts may occur in any Base64 text
            EXPECT_FALSE(stored.contains(password));
        }
        EXPECT_EQ(Descriptografa(stored.toUtf8()), password);
        EXPECT_EQ(Descriptografa(stored.toUtf8()), password);  // reading changes nothing
        // A fresh nonce each time: equal passwords do not give equal texts.
        EXPECT_NE(Criptografa(password), stored);
    }
}

TEST_F(StoredPasswordsTest, ProtectedValueSurvivesTheSettingsFile) {
    test::TempInstall install;
    engine::GravaIni("ImpressaoAR", "Senha", Criptografa("minha senha"));
    EXPECT_EQ(Descriptografa(*engine::LeIniBytes("ImpressaoAR", "Senha")), "minha senha");
}

TEST_F(StoredPasswordsTest, EmptyAndBlankValues) {
    EXPECT_EQ(Criptografa(""), "");
    EXPECT_FALSE(QFile::exists(keyFile()));  // nothing to protect, no key made
    for (const QString& blank : {QString(), QString(" "), QString("   "), QString("\t \x01")}) {
        EXPECT_EQ(Descriptografa(blank.toUtf8()), blank);
    }
}

TEST_F(StoredPasswordsTest, AnotherUsersValueReadsAsEmpty) {
    const QString stored = Criptografa("segredo");
    becomeUser("usuario2");
    EXPECT_EQ(Descriptografa(stored.toUtf8()), "");
    EXPECT_FALSE(QFile::exists(keyFile()));  // reading never makes a key
    const QString own = Criptografa("outro");
    EXPECT_EQ(Descriptografa(own.toUtf8()), "outro");
    EXPECT_EQ(Descriptografa(stored.toUtf8()), "");
}

TEST_F(StoredPasswordsTest, DamagedOrForeignValuesReadAsEmpty) {
    const QString good = Criptografa("segredo");
    const QString marker = QLatin1String(kMarcaProtegida);
    QByteArray block = QByteArray::fromBase64(good.mid(marker.size()).toLatin1());
    QByteArray flipped = block;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray otherLayout = block;
    otherLayout[0] = 0x02;

    const QString damaged[] = {
        marker,                                                        // nothing behind the marker
        marker + "não é base64!",                                      // not Base64
        marker + "QUJD",                                               // too short to be a block
        marker + QString::fromLatin1(QByteArray(64, 'A').toBase64()),  // no block of ours
        marker + QString::fromLatin1(flipped.toBase64()),              // one bit changed
        marker + QString::fromLatin1(block.left(block.size() - 1).toBase64()),  // cut short
        marker + QString::fromLatin1(otherLayout.toBase64()),
    };
    for (const QString& value : damaged) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(Descriptografa(value.toUtf8()), "");
    }
    EXPECT_EQ(Descriptografa(good.toUtf8()), "segredo");
}

TEST_F(StoredPasswordsTest, KeyFileIsMadeOnFirstUseForItsOwnerOnly) {
    EXPECT_FALSE(QFile::exists(keyFile()));
    const QString stored = Criptografa("segredo");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, KeyFileProtection::kKeySize);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(keyFile()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // The same key serves later calls; no temporary file is left behind.
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    file.close();
    Criptografa("outra");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), key);
    EXPECT_EQ(QDir(QFileInfo(keyFile()).path()).entryList(QDir::Files).size(), 1);
}

TEST_F(StoredPasswordsTest, ARefusalToProtectWritesNothing) {
    // A file where the key folder should be: no key can be made.
    {
        QFile blocker(QFileInfo(keyFile()).path());
        QDir().mkpath(QFileInfo(blocker.fileName()).path());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    test::TempInstall install;
    engine::GravaIni("ImpressaoAR", "Senha", "ugpjc");
    try {
        engine::GravaIni("ImpressaoAR", "Senha", Criptografa("segredo"));
        FAIL() << "protection without a key";
    } catch (const ProtectionError& error) {
        EXPECT_TRUE(error.message().startsWith("Não foi possível proteger a senha"));
    }
    EXPECT_EQ(engine::LeIni("ImpressaoAR", "Senha", ""), "ugpjc");
}

// A damaged key is never used nor replaced on its own; the refusal names the
// file and the way out, and after the file is deleted the next Save works
// (passwords sealed with the old key must be typed again).
TEST_F(StoredPasswordsTest, ADamagedKeyIsNeitherUsedNorReplacedAndTheMessageSaysHowToRecover) {
    const QString before = Criptografa("antiga");
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    try {
        Criptografa("segredo");
        FAIL() << "a damaged key was used";
    } catch (const ProtectionError& error) {
        EXPECT_TRUE(error.message().contains(keyFile())) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("apague o arquivo")) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("digitadas outra vez"))
            << error.message().toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "short");
    file.close();

    ASSERT_TRUE(QFile::remove(keyFile()));
    const QString after = Criptografa("segredo");
    EXPECT_EQ(Descriptografa(after.toUtf8()), "segredo");
    EXPECT_EQ(Descriptografa(before.toUtf8()), "");
}

TEST(UserKeyFolderTest, FollowsTheUsersDataFolder) {
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    EXPECT_EQ(platform::userKeyFolder(), data.path() + "/QLK");
    if (before.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", before);
    }
}

// The scrambled form of older settings files: each byte shifted by the key.
TEST(ScrambledPasswordTest, OlderValuesAreRead) {
    struct Case {
        const char* stored;
        const char* password;
    };
    const Case cases[] = {
        {"ugpjc\"345", "senha 123"},
        {"\"\"c\"\"", "  a  "},  // blanks around the password are bytes like any other
        {"cũťq", "ação"},        // multi-byte characters shift byte by byte
        {"CDE{", "ABCy"},
        {"u5pj\x80\xC4\xC0", "s3nh~¾"},  // no UTF-8 until unscrambled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Descriptografa(QByteArray(c.stored)), QString::fromUtf8(c.password));
    }
}

// Every byte the scramble can have written reads back as the byte it stood
// for; those of codes below 32 and 254 or above were stored damaged already
// and read as 253. The bytes are unscrambled before any decoding.
TEST(ScrambledPasswordTest, EveryByteOfTheOlderFormIsReadBack) {
    QByteArray stored;
    QByteArray password;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char scrambled = char((CodigoCaractere(code) + kChaveEmbaralhamento) % 256);
        const int expected = code >= 32 && code <= 253 ? code : 253;
        EXPECT_EQ(Desembaralha(QByteArray(1, scrambled)), QByteArray(1, char(expected)));
        if (code >= 32 && code <= 253) {
            stored += scrambled;
            password += char(code);
        }
    }
    // All of them in one value of a settings file, read as its bytes.
    test::TempInstall install;
    install.writeFile("ini/QLK.ini", "[ImpressaoAR]\r\nSenha=" + stored + "\r\n");
    EXPECT_EQ(Desembaralha(*engine::LeIniBytes("ImpressaoAR", "Senha")), password);
}

TEST(ScrambledPasswordTest, OlderValueFromTheSettingsFile) {
    test::TempInstall install;
    install.writeFile("ini/QLK.ini", "[ImpressaoAutomatica]\r\nSenha=ugpjc\"345\r\n");
    EXPECT_EQ(Descriptografa(*engine::LeIniBytes("ImpressaoAutomatica", "Senha")), "senha 123");
}

TEST(ScrambledPasswordTest, NoScrambledValueLooksProtected) {
    for (int code = 0; code < 256; ++code) {
        const int scrambled = (CodigoCaractere(code) + kChaveEmbaralhamento) % 256;
        EXPECT_NE(scrambled, int(kMarcaProtegida[0])) << code;
    }
}

TEST(ScrambledPasswordTest, CharacterCodes) {
    const std::pair<int, int> cases[] = {{0, 255}, {31, 255},  {32, 32},
                                         {65, 65}, {254, 254}, {255, 255}};
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(CodigoCaractere(code), expected) << code;
    }
}

}  // namespace
}  // namespace qlk::shell
