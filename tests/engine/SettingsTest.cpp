/*
 * Tests for the settings file ini/QLK.ini in a temporary install, read with LeIni and LeIniBytes
 * and written with GravaIni. Reads create the ini folder but never the file. A missing key or
 * section gives the caller's default, names match without case, and every call reads the file
 * anew. A write changes only its own line, keeps every other byte, and runs under the lock file
 * QLK.ini.lock, so two processes lose no key. Writes that cannot be saved, or that hold a line
 * break or NUL, throw SettingsError and leave the file byte for byte as it was. Bytes that are not
 * UTF-8 survive a read followed by a write.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/Errors.h"
#include "engine/Settings.h"
#include "platform/Paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

// Each test gets a fresh TempInstall, and file() returns the raw bytes, so checks compare exact
// bytes, CRLF endings included.
class SettingsTest : public ::testing::Test {
protected:
    test::TempInstall install;
    QByteArray file() const { return install.readFile("ini/QLK.ini"); }
};

TEST_F(SettingsTest, WithoutAFileReadsGiveDefaultsAndTheFirstWriteCreatesIt) {
    EXPECT_FALSE(install.exists("ini"));
    // With no file, a read returns the default and creates the ini folder, but leaves the file
    // uncreated.
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", "padrao"), "padrao");
    EXPECT_TRUE(QFileInfo(install.path("ini")).isDir());
    EXPECT_FALSE(install.exists("ini/QLK.ini"));

    GravaIni("Impressora", "PrtZebra", "Zebra ZD220");
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", "padrao"), "Zebra ZD220");
    // The file the first write creates has no UTF-8 byte order mark.
    EXPECT_FALSE(file().startsWith("\xEF\xBB\xBF"));
}

TEST_F(SettingsTest, NamesMatchWithoutCaseAndEmptyValuesAreNotTheDefault) {
    install.writeFile("ini/QLK.ini",
                      "[ImpressaoAR]\r\nQtdImpressao=\r\nCampoBusca=4\r\n[impressora]\r\n"
                      "PRTZEBRA=Térmica\r\n");
    // A key stored with an empty value is present, so "" is returned rather than the default "3".
    EXPECT_EQ(LeIni("ImpressaoAR", "QtdImpressao", "3"), "");
    EXPECT_EQ(LeIni("IMPRESSAOAR", "campobusca", "0"), "4");
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", ""), "Térmica");
    EXPECT_EQ(LeIni("Impressora", "PrtLaser", "x"), "x");
    EXPECT_EQ(LeIni("Outra", "CampoBusca", "0"), "0");

    // Writing with other case replaces the existing line. The stored header "[impressora]" is
    // kept, the key line takes the caller's spelling "prtzebra", and the file's CRLF endings are
    // kept.
    GravaIni("IMPRESSORA", "prtzebra", "Nova");
    EXPECT_EQ(file(),
              "[ImpressaoAR]\r\nQtdImpressao=\r\nCampoBusca=4\r\n[impressora]\r\n"
              "prtzebra=Nova\r\n");
}

TEST_F(SettingsTest, AWriteKeepsEveryOtherLineByteForByte) {
    // An LF-only file with a comment, spaces around one '=' and a blank line, all of which the
    // writes below must keep.
    const QByteArray before =
        "; kept comment\n[Impressao]\nImprimeData = 1\n\n[MargemZebra]\nativo=0\nsuperior=5\n";
    install.writeFile("ini/QLK.ini", before);
    // A new key goes right after its section's last key, before the blank line that follows it. A
    // new section is appended at the end, and new lines take the file's LF endings.
    GravaIni("Impressao", "Chancela", "1");    // new key in an existing section
    GravaIni("MargemZebra", "superior", "7");  // replaced value
    GravaIni("URLs", "UrlSite", "http://x/");  // new section
    EXPECT_EQ(file(),
              "; kept comment\n[Impressao]\nImprimeData = 1\nChancela=1\n\n[MargemZebra]\nativo=0\n"
              "superior=7\n[URLs]\nUrlSite=http://x/\n");
    // Spaces around the '=' are trimmed on reading, so "ImprimeData = 1" reads as "1".
    EXPECT_EQ(LeIni("Impressao", "ImprimeData", ""), "1");
}

TEST_F(SettingsTest, ReadsWhatAnotherInstanceWroteBetweenTwoCalls) {
    GravaIni("UltimoArquivo", "ShaArq", "aaaa");
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), "aaaa");
    // The file is rewritten behind the settings' back, and the next read sees bbbb, so nothing is
    // cached between calls.
    install.writeFile("ini/QLK.ini", "[UltimoArquivo]\r\nShaArq=bbbb\r\n");
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), "bbbb");
}

TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNoKey) {
    constexpr int kKeys = 150;
    // After the fork, parent and child each write 150 keys into their own section at the same
    // time. Each write reads the whole file and puts back a replacement, so without the lock one
    // process could overwrite keys the other had just saved.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* section = child == 0 ? "Filho" : "Pai";
    for (int i = 0; i < kKeys; ++i) {
        GravaIni(section, QStringLiteral("k%1").arg(i), QString::number(i));
    }
    if (child == 0) {
        // _exit ends the child without running destructors or atexit handlers, so the fixture's
        // cleanup and gtest's reporting happen only in the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    for (int i = 0; i < kKeys; ++i) {
        // The default "lost" shows up for any key a concurrent write dropped.
        EXPECT_EQ(LeIni("Pai", QStringLiteral("k%1").arg(i), "lost"), QString::number(i));
        EXPECT_EQ(LeIni("Filho", QStringLiteral("k%1").arg(i), "lost"), QString::number(i));
    }
}

TEST_F(SettingsTest, AWriteThatCannotReplaceTheFileFailsAndSaysWhere) {
    // A folder where the file should be: the replacement cannot be renamed
    // into place, whoever runs the test.
    QDir().mkpath(install.path("ini/QLK.ini/blocked"));
    try {
        GravaIni("Impressao", "OpenPDF", "0");
        FAIL() << "the write did not fail";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(error.message().contains("QLK.ini")) << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(install.path("ini/QLK.ini/blocked")).isDir());
    // Once the write has failed, the lock is the only file left in ini; the QLK.ini folder is not
    // listed because only files are asked for.
    EXPECT_EQ(QDir(install.path("ini")).entryList(QDir::Files), QStringList{"QLK.ini.lock"});
}

// A disk with no room, or with room for part of the file: the save fails
// with the settings' own message and the file keeps every byte it had.
TEST_F(SettingsTest, AFullDiskFailsTheWriteAndKeepsTheWholeFile) {
    QByteArray before = "[Autenticacao]\r\nConstante=QLKTESTE1234\r\n[Enderecos]\r\n";
    // The file grows past 8834 bytes, well over the 4096-byte limit, so that limit cuts the
    // replacement part way.
    for (int i = 0; before.size() < 8834; ++i) {
        before += "Linha" + QByteArray::number(i) + "=Rua Das Flores, 1234 - Centro\r\n";
    }
    // With a limit of 0 no byte of the replacement can be written; with 4096 only part of it can.
    for (const rlim_t limit : {rlim_t(0), rlim_t(4096)}) {
        SCOPED_TRACE(limit);
        install.writeFile("ini/QLK.ini", before);
        try {
            // The limit is scoped inside the try, so it is lifted before the checks and before the
            // final save.
            const test::FileSizeLimit fullDisk(limit);
            ASSERT_TRUE(fullDisk.ok());
            GravaIni("UltimoArquivo", "ShaArq", "0123456789abcdef");
            FAIL() << "the write did not fail";
        } catch (const SettingsError& error) {
            EXPECT_TRUE(
                error.message().startsWith("Não Foi Possível Gravar O Arquivo De Configuração "))
                << error.message().toStdString();
            // The system's "File too large" text must appear in the message after the settings'
            // own opening words.
            EXPECT_TRUE(error.message().contains("File too large"))
                << error.message().toStdString();
        }
        EXPECT_EQ(file(), before);
        // Hidden files are listed too, so a leftover temporary with a dot name would be caught.
        const QStringList left = QDir(install.path("ini")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, (QStringList{"QLK.ini", "QLK.ini.lock"}));
    }
    // With the limit gone the same write succeeds, and the older keys still read.
    GravaIni("UltimoArquivo", "ShaArq", "0123456789abcdef");
    EXPECT_EQ(LeIni("Autenticacao", "Constante", ""), "QLKTESTE1234")
        << "and with room it is saved";
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), "0123456789abcdef");
}

// Every value is one line: a value, section or key name holding a line
// break or a NUL is refused whole, naming the key, and the file is left as
// it was. A folder name may hold a line feed on Linux.
TEST_F(SettingsTest, LineBreaksAndNulAreRefusedAndTheFileIsUnchanged) {
    const QByteArray before = "[Impressao]\r\nCaminhoPDF=/home/pdf\r\n";
    struct BadCase {
        const char* what;
        QString section;
        QString key;
        QString value;
    };
    // Each case hides its break or NUL in one place: the value, the key or the section name.
    const BadCase cases[] = {
        {"a planted section", "Impressao", "CaminhoPDF",
         "pasta\r\n[Autenticacao]\r\nConstante=EVILCONST123"},
        {"a folder with a line feed", "Impressao", "txtImpDirPer", "/home/a\nb"},
        {"a carriage return alone", "Impressao", "CaminhoPDF", "pasta\rfim"},
        {"a NUL", "Impressao", "CaminhoPDF", QString("pasta") + QChar(0) + "fim"},
        {"a line break in the key", "Impressao", "Chave\nOutra", "1"},
        {"a line break in the section", "Impressao]\n[Outra", "CaminhoPDF", "1"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        install.writeFile("ini/QLK.ini", before);
        try {
            GravaIni(c.section, c.key, c.value);
            ADD_FAILURE() << "the value was written";
        } catch (const SettingsError& error) {
            EXPECT_TRUE(error.message().contains(c.key)) << error.message().toStdString();
            // recusaDeValor takes the key and the text to check and gives the same message
            // GravaIni threw. Section, key and value are joined, so a bad character in any of them
            // is caught.
            EXPECT_EQ(recusaDeValor(c.key, c.section + c.key + c.value).error(), error.message());
        }
        EXPECT_EQ(file(), before);
        EXPECT_EQ(LeIni("Impressao", "CaminhoPDF", ""), "/home/pdf");
        // The planted Autenticacao section never reaches the file.
        EXPECT_EQ(LeIni("Autenticacao", "Constante", "none"), "none");
    }
    // ç and a tab are allowed in a value, so the error text is empty.
    EXPECT_EQ(recusaDeValor("CaminhoPDF", "/home/pasta com ç e\ttab").error(), "");
}

// The value's bytes as the file holds them, for values that are no UTF-8.
TEST_F(SettingsTest, ByteReadsGiveTheFileBytes) {
    install.writeFile("ini/QLK.ini", "[ImpressaoAR]\r\nSenha= \x80\xC4\xC0~ \r\nVazia=\r\n");
    // Bytes reads match names without case and trim the spaces around the value, keeping the bytes
    // between as stored.
    EXPECT_EQ(LeIniBytes("impressaoar", "SENHA"), QByteArray("\x80\xC4\xC0~"));
    EXPECT_EQ(LeIniBytes("ImpressaoAR", "Vazia"), QByteArray(""));
    // A missing key gives nullopt, while a key stored empty gives an empty array.
    EXPECT_EQ(LeIniBytes("ImpressaoAR", "Outra"), std::nullopt);
}

// A value that is not UTF-8 (a folder named in another encoding) reads as a
// text that names the same bytes, and writing that text back changes nothing.
TEST_F(SettingsTest, AValueThatIsNotUtf8IsWrittenBackAsItWasRead) {
    // Bytes that are not UTF-8 sit in two values, in a section name and in a key name.
    const QByteArray before =
        "[Impressao]\r\nCaminhoPDF=/home/pdf\xE9\r\ntxtImpDirPer=/srv/a\xC3\r\n[Outra\xFF]\r\n"
        "chave\x80=\xF0\x9F\r\n";
    install.writeFile("ini/QLK.ini", before);
    const QString pdf = LeIni("Impressao", "CaminhoPDF", "");
    // localBytes turns the text back into the stored bytes, and no replacement character appears,
    // so nothing is lost on reading.
    EXPECT_EQ(platform::localBytes(pdf), QByteArray("/home/pdf\xE9"));
    EXPECT_FALSE(pdf.contains(QChar::ReplacementCharacter));
    // The names are built from their bytes as LeIni sees them, so the lookups below hit the stored
    // section and key.
    const QString secao = platform::textFromLocalBytes("Outra\xFF");
    const QString chave = platform::textFromLocalBytes("chave\x80");
    for (const auto& [s, k] :
         {std::pair{QString("Impressao"), QString("CaminhoPDF")},
          std::pair{QString("Impressao"), QString("txtImpDirPer")}, std::pair{secao, chave}}) {
        // Each value is written back as it was read, and the file must come out byte for byte
        // unchanged.
        GravaIni(s, k, LeIni(s, k, "<none>"));
    }
    EXPECT_EQ(file(), before);
    // The text read from one key, written into a new key, stores the original bytes.
    GravaIni(secao, "nova", pdf);
    EXPECT_EQ(LeIniBytes(secao, "nova"), QByteArray("/home/pdf\xE9"));
}

// A file named ini where the folder belongs: reads fail like writes, and
// neither takes a default for the stored value.
TEST_F(SettingsTest, CallsFailWhenTheIniFolderCannotBeMade) {
    // A file named ini stops the folder from being made. Reads throw rather than handing back the
    // default "1".
    install.writeFile("ini", "not a folder");
    EXPECT_THROW(LeIni("Impressao", "OpenPDF", "1"), SettingsError);
    EXPECT_THROW(LeIniBytes("Impressao", "OpenPDF"), SettingsError);
    try {
        GravaIni("Impressao", "OpenPDF", "0");
        FAIL() << "the write did not fail";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(error.message().contains("ini")) << error.message().toStdString();
    }
    // The failed calls leave the blocking file's contents untouched.
    EXPECT_EQ(install.readFile("ini"), "not a folder");
}

}  // namespace
}  // namespace qlk::engine
