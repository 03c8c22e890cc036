/*
 * Tests AgendaTarefa, which installs or removes one crontab entry that runs a program with the
 * argument ImpressaoAutomatica, together with linhaTarefa, ehLinhaTarefa, tabelaComTarefa and
 * platform::runProcess. ScheduledTaskTest writes an executable script named crontab into a
 * temporary folder and puts that folder first on PATH. The script keeps the table in a file in
 * that folder and logs each call's arguments, so tests read back both the table and the order of
 * calls. Those calls show a read with -l, followed by a write through - only when the table
 * changes. Bad intervals and program paths are refused before any call is made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Process.h"
#include "shell/ScheduledTask.h"
#include "tests/support/QtPrinters.h"

namespace qlk::shell {
namespace {

// A `crontab` of our own, first on PATH: it serves the table kept in its
// folder (or says there is none, as the real one does), replaces it from its
// input, and notes each call.
const char kFakeCrontab[] = R"sh(#!/bin/sh
d="$(dirname "$0")"
echo "$*" >> "$d/calls"
case "$1" in
  -l)
    if [ -f "$d/broken" ]; then echo "crontab: cannot open your crontab" >&2; exit 2; fi
    if [ -f "$d/table" ]; then cat "$d/table"; exit 0; fi
    echo "no crontab for tester" >&2
    exit 1 ;;
  -)
    cat > "$d/table"
    exit 0 ;;
esac
exit 1
)sh";

// Owner read, write and execute are set after closing, so the script can be run by its path;
// ASSERT_TRUE in a void function only returns early if the file cannot be opened.
void writeExecutable(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class ScheduledTaskTest : public ::testing::Test {
protected:
    // The temporary folder goes first on PATH, so AgendaTarefa's crontab calls reach the script;
    // TearDown restores the saved PATH, which is shared by the whole process.
    void SetUp() override {
        ASSERT_TRUE(bin.isValid());
        writeExecutable(bin.filePath("crontab"), kFakeCrontab);
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // Seeds the table the script prints for -l; with no file, the script reports that there is no
    // table.
    void setTable(const QByteArray& table) const {
        QFile file(bin.filePath("table"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }
    QByteArray table() const { return read("table"); }
    QByteArray calls() const { return read("calls"); }
    // A file that does not exist reads as empty, so calls() is empty when crontab never ran.
    QByteArray read(const QString& name) const {
        QFile file(bin.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Keeps only the lines ehLinhaTarefa counts as the task, so tests can count entries wherever
    // they sit in the table.
    static QList<QByteArray> entries(const QByteArray& table) {
        QList<QByteArray> found;
        for (const QByteArray& line : table.split('\n')) {
            if (ehLinhaTarefa(line)) {
                found.append(line);
            }
        }
        return found;
    }

    QTemporaryDir bin;
    QByteArray oldPath;
};

// The user's own lines must survive untouched: a variable assignment, a comment, trailing spaces,
// a blank line, and a line that mentions QLKAutomatico without ending in the marker.
const QByteArray kOwnLines =
    "MAILTO=eu@example.com\n"
    "# backups every night\n"
    "0 5 * * * /usr/bin/backup --all   \n"
    "\n"
    "@reboot /home/eu/start.sh # QLKAutomatico is not mine\n";

TEST_F(ScheduledTaskTest, InstallingIntoAnEmptyTable) {
    AgendaTarefa(false, "30", "/opt/QLK/QLK");
    // The absent table is read first (-l fails), then the new table is written through -.
    EXPECT_EQ(calls(), "-l\n-\n");
    const QList<QByteArray> found = entries(table());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0],
              "* * * * * QLK_MINUTOS=30 '/opt/QLK/QLK' ImpressaoAutomatica # QLKAutomatico");
    EXPECT_TRUE(table().endsWith("\n"));
}

TEST_F(ScheduledTaskTest, InstallingReplacesTheEntryAndKeepsEveryOtherLine) {
    // The old entry sits between the user's lines; after the install it is gone, the line after it
    // moves up, and the new entry goes at the end.
    setTable(kOwnLines + "*/10 * * * * '/velho/QLK' ImpressaoAutomatica # QLKAutomatico\n" +
             "30 * * * * /usr/bin/other\n");
    AgendaTarefa(false, "15", "/opt/QLK/QLK");
    const QByteArray after = table();
    EXPECT_TRUE(after.startsWith(kOwnLines + "30 * * * * /usr/bin/other\n")) << after.toStdString();
    const QList<QByteArray> found = entries(after);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith("* * * * * QLK_MINUTOS=15 "));
    EXPECT_FALSE(after.contains("/velho/QLK"));

    AgendaTarefa(false, "60", "/opt/QLK/QLK");  // a new interval takes the old one's place
    ASSERT_EQ(entries(table()).size(), 1);
    EXPECT_TRUE(entries(table())[0].startsWith("* * * * * QLK_MINUTOS=60 "));
}

TEST_F(ScheduledTaskTest, RemovingDeletesOnlyTheEntry) {
    setTable(kOwnLines + "*/10 * * * * '/opt/QLK/QLK' ImpressaoAutomatica # QLKAutomatico\n");
    AgendaTarefa(true, "");
    // Removal leaves exactly the user's lines, with the blank line and trailing spaces kept.
    EXPECT_EQ(table(), kOwnLines);
    EXPECT_EQ(calls(), "-l\n-\n");

    // Nothing to remove: the table is read and left as it is.
    AgendaTarefa(true, "");
    EXPECT_EQ(table(), kOwnLines);
    // The second call only reads: no write follows when the entry is absent.
    EXPECT_EQ(calls(), "-l\n-\n-l\n");
}

TEST_F(ScheduledTaskTest, RemovingWithoutATableWritesNone) {
    // With no table, removal reads once and writes nothing, so no empty table is created.
    AgendaTarefa(true, "");
    EXPECT_EQ(calls(), "-l\n");
    EXPECT_FALSE(QFile::exists(bin.filePath("table")));
}

TEST_F(ScheduledTaskTest, ATableThatCannotBeReadIsLeftAlone) {
    setTable(kOwnLines);
    // The broken marker makes -l exit with 2 and an error instead of the no-table answer; both
    // install and removal stop after the read and leave the table as it was.
    QFile(bin.filePath("broken")).open(QIODevice::WriteOnly);
    AgendaTarefa(false, "30", "/opt/QLK/QLK");
    AgendaTarefa(true, "");
    EXPECT_EQ(calls(), "-l\n-l\n");
    EXPECT_EQ(table(), kOwnLines);
}

TEST_F(ScheduledTaskTest, EntriesThatCannotBeWrittenSafelyAreRefusedBeforeAnythingRuns) {
    // Refused intervals include 0, 61, a sign, letters, a leading space, a line break and shell
    // text; the accepted ones in these tests run from 10 to 60.
    const char* minutes[] = {"", "0", "61", "abc", "10; rm -rf ~", "-5", " 30", "3\n0"};
    for (const char* m : minutes) {
        EXPECT_THROW(AgendaTarefa(false, QString::fromLatin1(m), "/opt/QLK/QLK"), SchedulerError)
            << m;
    }
    // Program paths must be absolute and free of line breaks, tabs and %, which cron turns into a
    // line break within the command.
    const char* programs[] = {"QLK",           "relativo/QLK",  "/opt/a\nb/QLK",
                              "/opt/a\rb/QLK", "/opt/100%/QLK", "/opt/a\tb/QLK"};
    for (const char* p : programs) {
        EXPECT_THROW(AgendaTarefa(false, "30", QString::fromLatin1(p)), SchedulerError) << p;
    }
    // The calls log stays empty, so each refusal throws SchedulerError before crontab runs.
    EXPECT_EQ(calls(), "");
}

TEST_F(ScheduledTaskTest, AnyProgramPathStaysOneArgumentOfOneCommand) {
    // A folder name that would run commands if it reached the shell unquoted.
    const QString folder = bin.filePath(
        "Meus Programas/it's; touch pwned $(touch pwned2) `touch pwned3` & \"q\" \\ |");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/QLK";
    // The program writes its argument count, each argument and QLK_MINUTOS next to itself, so the
    // run shows how the shell split the entry's command.
    writeExecutable(program,
                    "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/args\"\n"
                    "for a in \"$@\"; do echo \"$a\" >> \"$(dirname \"$0\")/args\"; done\n"
                    "echo \"QLK_MINUTOS=$QLK_MINUTOS\" >> \"$(dirname \"$0\")/args\"\n");

    AgendaTarefa(false, "10", program);
    const QList<QByteArray> found = entries(table());
    ASSERT_EQ(found.size(), 1);
    // cron hands what follows the five time fields to sh.
    QByteArray command = found[0];
    // Drops the five time fields, each ending at a space, which leaves the command cron would pass
    // to sh; the fields are all * here, so none holds a space.
    for (int field = 0; field < 5; ++field) {
        command = command.mid(command.indexOf(' ') + 1);
    }
    QProcess sh;
    sh.setWorkingDirectory(bin.path());
    // Runs from the temporary folder, where a touch with a relative name that escaped the quoting
    // would create its file.
    sh.start("/bin/sh", {"-c", QString::fromUtf8(command)});
    ASSERT_TRUE(sh.waitForFinished());
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();

    QFile args(folder + "/args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // One argument, ImpressaoAutomatica, and the interval in the environment show that the path
    // stayed one quoted word and none of its shell text ran.
    EXPECT_EQ(args.readAll(), "1\nImpressaoAutomatica\nQLK_MINUTOS=10\n");
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(QFile::exists(bin.filePath(name))) << name;
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name;
    }
}

// Nothing of the session that saved the task goes into the entry: the run
// finds the live session itself, also after a new login.
TEST(ScheduledTaskLineTest, TheEntryRunsEveryMinuteWithTheIntervalAndNoSession) {
    // DISPLAY and XAUTHORITY are set so that any copy of them in the line would break the
    // comparison; they are unset afterwards.
    qputenv("DISPLAY", ":0");
    qputenv("XAUTHORITY", "/run/user/1000/gdm/Xauthority");
    // The time fields stay * * * * * for every interval; the interval goes in QLK_MINUTOS and the
    // program path inside single quotes.
    for (const char* minutes : {"10", "45", "50", "60"}) {
        EXPECT_EQ(linhaTarefa("/opt/QLK/QLK", minutes),
                  QString("* * * * * QLK_MINUTOS=%1 '/opt/QLK/QLK' ImpressaoAutomatica "
                          "# QLKAutomatico")
                      .arg(minutes));
    }
    qunsetenv("DISPLAY");
    qunsetenv("XAUTHORITY");
}

TEST(ScheduledTaskLineTest, OnlyActiveEntriesAreTheTasks) {
    // Trailing spaces after the marker still count; a commented-out line, or a marker followed by
    // more text, does not.
    EXPECT_TRUE(ehLinhaTarefa("*/5 * * * * '/x/QLK' ImpressaoAutomatica # QLKAutomatico  "));
    EXPECT_FALSE(ehLinhaTarefa("# */5 * * * * '/x/QLK' ImpressaoAutomatica # QLKAutomatico"));
    EXPECT_FALSE(ehLinhaTarefa("*/5 * * * * /x/QLK # QLKAutomatico2"));
    // tabelaComTarefa adds the missing line ending before appending the entry and ends the table
    // with one; two empty inputs give an empty table.
    EXPECT_EQ(tabelaComTarefa("a\nb", "c"), "a\nb\nc\n");  // a last line without its ending
    EXPECT_EQ(tabelaComTarefa("", ""), "");
}

TEST(ProcessTest, RunsWithoutAShellFeedingInputAndCollectingOutput) {
    // The arguments go straight to /bin/sh, with sh as $0 and the shell text as $1, which reaches
    // stderr unexpanded; the input is fed to stdin and echoed by cat, and exit code 3 is kept.
    const platform::ProcessResult result = platform::runProcess(
        "/bin/sh", {"-c", "cat; echo \"$1\" >&2; exit 3", "sh", "a; b $(c)"}, "entrada\n");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.output, "entrada\n");
    EXPECT_EQ(result.errors, "a; b $(c)\n");

    // A process killed by a signal reports crashed.
    EXPECT_TRUE(platform::runProcess("/bin/sh", {"-c", "kill -9 $$"}).crashed);
}

TEST(ProcessTest, AProgramThatCannotStartIsAnError) {
    // A program that does not exist throws ProcessStartError instead of giving an exit code.
    EXPECT_THROW(platform::runProcess("/nao/existe/crontab", {}), platform::ProcessStartError);

    QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("PATH");
    // With PATH holding only an empty folder, crontab cannot be found and AgendaTarefa passes the
    // start error on; PATH is restored afterwards.
    qputenv("PATH", QFile::encodeName(empty.path()));
    EXPECT_THROW(AgendaTarefa(true, ""), platform::ProcessStartError);
    qputenv("PATH", oldPath);
}

}  // namespace
}  // namespace qlk::shell
