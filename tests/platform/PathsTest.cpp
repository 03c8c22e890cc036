/*
 * Checks that programFolder() and now() follow a TempInstall while it lives and return to their
 * usual values afterwards. Also checks the round trip between the bytes of a file-system name and
 * QString.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempInstall.h"

namespace qlk {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderNotTheCurrentDirectory) {
    // The expected folder ends in a slash.
    EXPECT_EQ(platform::programFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(ProgramFolder, FollowsATemporaryInstallationAndComesBack) {
    QString inside;
    {
        // While the TempInstall object exists, programFolder() gives its folder and now() gives
        // its fixed clock. Once its destructor has run, both must differ from those values.
        test::TempInstall install;
        inside = platform::programFolder();
        EXPECT_EQ(inside, install.folder());
        install.fixClock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        EXPECT_EQ(platform::now().date(), QDate(2026, 1, 2));
    }
    EXPECT_NE(platform::programFolder(), inside);
    EXPECT_NE(platform::now().date(), QDate(2026, 1, 2));
}

// Names as a file system holds them: what is UTF-8 reads as its text, and
// every other byte survives the way there and back.
TEST(LocalBytes, EveryNameComesBackByteForByte) {
    struct Case {
        const char* descricao;
        QByteArray bytes;
        QString texto;  // null: only the way back is checked
    };
    // A null texto marks bytes that are not valid UTF-8. For those, the text must contain no
    // replacement character and must convert back to the same bytes.
    const Case cases[] = {
        {"ASCII", "/tmp/job.qlk", "/tmp/job.qlk"},
        {"UTF-8 accents", "/tmp/a\xC3\xA7\xC3\xA3o", QString::fromUtf8("/tmp/ação")},
        {"a code beyond the first plane", "x\xF0\x9F\x93\xA6", QString::fromUtf8("x📦")},
        {"a zero-width no-break space inside", "a:\xEF\xBB\xBF",
         QStringLiteral("a:") + QChar(0xFEFF)},
        {"Latin-1 byte", "/tmp/job\xE9.qlk", {}},
        {"a stray continuation byte", "a\x80z", {}},
        {"a cut sequence at the end", "pdf\xC3", {}},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         {}},
        {"an overlong slash of three bytes",
         "a\xE0\x80\xAF"
         "b",
         {}},
        {"an encoded surrogate",
         "a\xED\xB3\xA9"
         "b",
         {}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"an escape after a code of another plane", "\xF0\x90\x82\x80\xE9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao);
        const QString texto = platform::textFromLocalBytes(c.bytes);
        if (!c.texto.isNull()) {
            EXPECT_EQ(texto, c.texto);
        } else {
            EXPECT_FALSE(texto.contains(QChar::ReplacementCharacter));
        }
        // Every case, valid UTF-8 or not, must give back its original bytes.
        EXPECT_EQ(platform::localBytes(texto), c.bytes);
    }
    // Each byte that is not UTF-8 stays one character of the text.
    EXPECT_EQ(platform::textFromLocalBytes("job\xE9").size(), 4);
    // A real é encodes back to its two UTF-8 bytes, unlike the single escaped byte above.
    EXPECT_EQ(platform::localBytes(QString::fromUtf8("é")), QByteArray("\xC3\xA9"));
}

}  // namespace
}  // namespace qlk
