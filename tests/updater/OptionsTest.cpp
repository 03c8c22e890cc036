/*
 * Checks the updater's command-line handling with tables of cases. The cases split a command-line
 * string into arguments and read the url, diretorio, executar and finaliza options from them. They
 * also take the archive name from a URL and judge it as a file name, and map zip entry names to
 * relative paths that stay inside the target folder. Each case runs under SCOPED_TRACE, so a
 * failure names its input.
 */
#include <gtest/gtest.h>

#include "updater/Options.h"
#include "updater/Update.h"
#include "updater/ZipArchive.h"

namespace qlk::updater {
namespace {

TEST(SplitCommandLine, BlanksQuotesAndBackslashes) {
    struct Case {
        QString text;
        QStringList arguments;
    };
    // Tabs, newlines and control characters such as \x01 separate arguments just as spaces do. A
    // quote toggles quoting and is dropped, so a"b c"d is one argument, ab cd. A backslash before
    // a quote stays as text, and a quote left open runs to the end.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"a\tb\nc\x01"
         "d",
         {"a", "b", "c", "d"}},
        {R"("--diretorio=C:\Program Files\QLK\" --finaliza=1)",
         {R"(--diretorio=C:\Program Files\QLK\)", "--finaliza=1"}},
        {R"(--url="http://h/a b.zip")", {"--url=http://h/a b.zip"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("" x)", {"", "x"}},
        {R"(C:\dir\ "x)", {R"(C:\dir\)", "x"}},  // an open quote runs to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(splitCommandLine(c.text), c.arguments);
    }
}

TEST(ReadOptions, FieldsFromTheArguments) {
    struct Case {
        const char* commandLine;
        const char* url;
        const char* diretorio;
        const char* executar;
        bool finaliza;
    };
    const Case cases[] = {
        {"--url=http://h/qlk64_2659.zip --diretorio=C:\\Programa\\ --finaliza=1",
         "http://h/qlk64_2659.zip", "C:\\Programa\\", "", true},
        {"--url=http://h/a.zip --diretorio=/opt/qlk/ --executar=/opt/qlk/QLK", "http://h/a.zip",
         "/opt/qlk/", "/opt/qlk/QLK", false},
        // The last occurrence counts.
        {"--url=http://h/first.zip --url=http://h/second.zip --diretorio=d", "http://h/second.zip",
         "d", "", false},
        {"--finaliza=1 --finaliza=0 --url=u --diretorio=d", "u", "d", "", false},
        // Only "1" ends the program.
        {"--url=u --diretorio=d --finaliza=true", "u", "d", "", false},
        {"--url=u --diretorio=d --finaliza=01", "u", "d", "", false},
        {"--url=u --diretorio=d --finaliza", "u", "d", "", false},
        // The value is everything after the first "=".
        {"--url=http://h/x.zip?a=b=c --diretorio=d", "http://h/x.zip?a=b=c", "d", "", false},
        // Without "=" the value is empty, and a later empty value wins too.
        {"--url=u --url --diretorio=d", "", "d", "", false},
        // Names are case-sensitive; other arguments are ignored.
        {"--URL=u --Diretorio=d -url=u url=u --urlx=u", "", "", "", false},
        {"AtualizadorQLK.exe --url=u --diretorio=d", "u", "d", "", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // The arguments come from the splitter tested above, so these cases depend on it as well.
        const Options options = readOptions(splitCommandLine(QString::fromUtf8(c.commandLine)));
        EXPECT_EQ(options.url, QString::fromUtf8(c.url));
        EXPECT_EQ(options.diretorio, QString::fromUtf8(c.diretorio));
        EXPECT_EQ(options.executar, QString::fromUtf8(c.executar));
        EXPECT_EQ(options.finaliza, c.finaliza);
        // complete() is expected to be true exactly when both url and diretorio are non-empty;
        // executar and finaliza play no part.
        EXPECT_EQ(options.complete(), *c.url != '\0' && *c.diretorio != '\0');
    }
}

TEST(ArchiveName, AfterTheLastSlashAndUsableAsAFileName) {
    struct Case {
        const char* url;
        const char* name;
        bool usable;
    };
    // The name is everything after the last '/', and backslashes do not split it. Names that are
    // empty, "." or "..", or that hold a backslash or a colon, are expected to be unusable, while
    // a name that merely starts with dots, such as "...zip", is usable.
    const Case cases[] = {
        {"http://h/atualizacoes/qlk64_2659.zip", "qlk64_2659.zip", true},
        {"qlk.zip", "qlk.zip", true},
        {"http://h/dir/", "", false},
        {"http://h/.", ".", false},
        {"http://h/..", "..", false},
        {"http://h/a\\..\\b.zip", "a\\..\\b.zip", false},
        {"http://h/c:b.zip", "c:b.zip", false},
        {"http://h/...zip", "...zip", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(archiveName(QString::fromUtf8(c.url)), QString::fromUtf8(c.name));
        EXPECT_EQ(isUsableArchiveName(archiveName(QString::fromUtf8(c.url))), c.usable);
    }
}

TEST(SafeRelativePath, EntryNamesStayInsideTheFolder) {
    struct Case {
        const char* name;
        const char* path;  // nullptr: refused
    };
    // Backslashes become slashes, and "." and empty segments and a trailing slash are dropped.
    // Dots inside a name, as in "a..b", stay. Refused are any path that climbs out or lands back
    // on the folder itself (as "a/.." does), absolute paths, drive prefixes with or without a
    // slash, and names that reduce to nothing.
    const Case cases[] = {
        {"QLK", "QLK"},
        {"relatorios/Zebra.lrf", "relatorios/Zebra.lrf"},
        {"img\\wurm\\a.png", "img/wurm/a.png"},
        {"./a//b/./c", "a/b/c"},
        {"dir/", "dir"},
        {"a..b/..c", "a..b/..c"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"a/..", nullptr},
        {"/abs", nullptr},
        {"\\abs", nullptr},
        {"C:\\x", nullptr},
        {"c:x", nullptr},
        {"C:/x", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"//", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = safeRelativePath(QString::fromUtf8(c.name));
        if (c.path == nullptr) {
            // The message is built only when the expectation fails, and it shows the path that
            // came back.
            EXPECT_FALSE(path.has_value()) << path->toStdString();
        } else {
            // ASSERT ends the case before an empty optional could be dereferenced.
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, QString::fromUtf8(c.path));
        }
    }
}

}  // namespace
}  // namespace qlk::updater
