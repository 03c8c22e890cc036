/*
 * Checks the version helpers. A four-word program version becomes text made of the first, second
 * and fourth words. That text becomes a number by joining its digits. The system text adds the
 * word sizes of the build and of the system. The program's own version is compared with the
 * build's, and malformed texts give no number.
 */
#include <gtest/gtest.h>

#include "shell/ProgramVersion.h"
#include "tests/support/QtPrinters.h"

namespace qlk::shell {
namespace {

TEST(ProgramVersionTest, TextsAndNumbersOfFileVersions) {
    struct Case {
        ProgramVersion version;
        const char* text;
        long long number;
    };
    const Case cases[] = {
        {{2, 6, 0, 58}, "2.6.58", 2658},
        {{2, 6, 7, 58}, "2.6.58", 2658},  // the third word is part of neither
        {{2, 10, 0, 3}, "2.10.3", 2103},
        {{2, 65, 0, 8}, "2.65.8", 2658},  // the same number as 2.6.0.58
        {{65535, 0, 0, 65535}, "65535.0.65535", 65535065535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textoVersao(c.version), c.text);
        // The number is read from the produced text, not from the version itself, so this line
        // checks both helpers working together.
        EXPECT_EQ(versaoNumerica(textoVersao(c.version)), c.number);
    }
}

// The first flag picks the program's word size and the second picks the system's. A 32-bit build
// on a 64-bit system gives "32, Linux 64".
TEST(ProgramVersionTest, SystemTextNamesBothWordSizes) {
    const ProgramVersion version{2, 6, 0, 58};
    EXPECT_EQ(textoSistema(version, true, true), "2.6.58 64, Linux 64");
    EXPECT_EQ(textoSistema(version, false, true), "2.6.58 32, Linux 64");
    EXPECT_EQ(textoSistema(version, false, false), "2.6.58 32, Linux 32");
}

TEST(ProgramVersionTest, TheProgramCarriesTheBuildsVersion) {
    const ProgramVersion version = versaoDoPrograma();
    EXPECT_EQ(version.principal, 2);
    EXPECT_EQ(version.secundaria, 6);
    EXPECT_EQ(version.revisao, 0);
    EXPECT_EQ(version.compilacao, 58);
    EXPECT_EQ(VersaoExe(), "2.6.58");
    EXPECT_EQ(versaoNumerica(VersaoExe()), 2658);
    // The test machines are 64-bit systems running 64-bit builds.
    EXPECT_EQ(VersaoSistema(), "2.6.58 64, Linux 64");
}

TEST(ProgramVersionTest, TextsThatAreNoVersion) {
    // These texts cover an empty string, a lone dot, a non-digit word, a leading sign and an inner
    // space. Each one must give std::nullopt rather than a partial number.
    for (const char* text : {"", ".", "2.6.x", "-2.6", "2. 6"}) {
        EXPECT_EQ(versaoNumerica(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace qlk::shell
