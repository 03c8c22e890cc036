#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/Errors.h"
#include "engine/Settings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    test::TempInstall install;
    QByteArray file() const { return install.readFile("ini/QLK.ini"); }
};

TEST_F(SettingsTest, WithoutAFileReadsGiveDefaultsAndTheFirstWriteCreatesIt) {
    EXPECT_FALSE(install.exists("ini"));
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", "padrao"), "padrao");
    EXPECT_TRUE(QFileInfo(install.path("ini")).isDir());
    EXPECT_FALSE(install.exists("ini/QLK.ini"));

    GravaIni("Impressora", "PrtZebra", "Zebra ZD220");
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", "padrao"), "Zebra ZD220");
    EXPECT_FALSE(file().startsWith("\xEF\xBB\xBF"));
}

TEST_F(SettingsTest, NamesMatchWithoutCaseAndEmptyValuesAreNotTheDefault) {
    install.writeFile("ini/QLK.ini",
                      "[ImpressaoAR]\r\nQtdImpressao=\r\nCampoBusca=4\r\n[impressora]\r\n"
                      "PRTZEBRA=Térmica\r\n");
    EXPECT_EQ(LeIni("ImpressaoAR", "QtdImpressao", "3"), "");
    EXPECT_EQ(LeIni("IMPRESSAOAR", "campobusca", "0"), "4");
    EXPECT_EQ(LeIni("Impressora", "PrtZebra", ""), "Térmica");
    EXPECT_EQ(LeIni("Impressora", "PrtLaser", "x"), "x");
    EXPECT_EQ(LeIni("Outra", "CampoBusca", "0"), "0");

    GravaIni("IMPRESSORA", "prtzebra", "Nova");
    EXPECT_EQ(file(),
              "[ImpressaoAR]\r\nQtdImpressao=\r\nCampoBusca=4\r\n[impressora]\r\n"
              "prtzebra=Nova\r\n");
}

TEST_F(SettingsTest, AWriteKeepsEveryOtherLineByteForByte) {
    const QByteArray before =
        "; kept comment\n[Impressao]\nImprimeData = 1\n\n[MargemZebra]\nativo=0\nsuperior=5\n";
    install.writeFile("ini/QLK.ini", before);
    GravaIni("Impressao", "Chancela", "1");    // new key in an existing section
    GravaIni("MargemZebra", "superior", "7");  // replaced value
    GravaIni("URLs", "UrlSite", "http://x/");  // new section
    EXPECT_EQ(file(),
              "; kept comment\n[Impressao]\nImprimeData = 1\nChancela=1\n\n[MargemZebra]\nativo=0\n"
              "superior=7\n[URLs]\nUrlSite=http://x/\n");
    EXPECT_EQ(LeIni("Impressao", "ImprimeData", ""), "1");
}

TEST_F(SettingsTest, ReadsWhatAnotherInstanceWroteBetweenTwoCalls) {
    GravaIni("UltimoArquivo", "ShaArq", "aaaa");
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), "aaaa");
    install.writeFile("ini/QLK.ini", "[UltimoArquivo]\r\nShaArq=bbbb\r\n");
    EXPECT_EQ(LeIni("UltimoArquivo", "ShaArq", ""), "bbbb");
}

TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNoKey) {
    constexpr int kKeys = 150;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* section = child == 0 ? "Filho" : "Pai";
    for (int i = 0; i < kKeys; ++i) {
        GravaIni(section, QStringLiteral("k%1").arg(i), QString::number(i));
    }
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    for (int i = 0; i < kKeys; ++i) {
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
    EXPECT_EQ(QDir(install.path("ini")).entryList(QDir::Files), QStringList{"QLK.ini.lock"});
}

}  // namespace
}  // namespace qlk::engine
