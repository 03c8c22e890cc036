#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Process.h"
#include "shell/UpdateCheck.h"
#include "tests/shell/UpdateTestSupport.h"

namespace qlk::shell {
namespace {

// A stand-in updater: a script that writes the arguments it received, one
// per line, and renames the file into place only when it is complete.
void writeRecordingUpdater(const QString& path) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
        "mv \"$0.args.tmp\" \"$0.args\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
}

// Waits (generously) for the detached program to leave its record.
QStringList argumentsRecordedBy(const QString& updater) {
    const QString record = updater + ".args";
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(record) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(nothing recorded)")};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();  // after the final line feed
    return lines;
}

TEST(StartDetachedTest, EveryArgumentArrivesWholeAndNothingIsInterpreted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("recorder");
    writeRecordingUpdater(program);
    const QString marker = dir.filePath("marker");
    const QStringList arguments{"com espaço", "$(touch " + marker + ")", "`touch " + marker + "`",
                                "a\"b\\",     "; touch " + marker,       ""};

    platform::startDetached(program, arguments);

    EXPECT_EQ(argumentsRecordedBy(program), arguments);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(StartDetachedTest, AProgramThatCannotStartIsAnError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(platform::startDetached(dir.filePath("nao-existe"), {}),
                 platform::ProcessStartError);
    // Present but not executable.
    QFile plain(dir.filePath("texto"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    EXPECT_THROW(platform::startDetached(plain.fileName(), {}), platform::ProcessStartError);
}

// The daily check starts the real updater from a program folder whose name
// has blanks; the folder arrives as one argument with its separator.
class RealUpdaterLaunchTest : public test::UpdateFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(outer_.isValid());
        const QString folder = outer_.filePath("Minhas Etiquetas");
        ASSERT_TRUE(QDir().mkpath(folder));
        platform::setProgramFolder(folder);  // its settings are written there too
        UpdateFixture::SetUp();
        setUpdaterStarter({});
    }

private:
    QTemporaryDir outer_;
};

TEST_F(RealUpdaterLaunchTest, DailyCheckStartsTheUpdaterInTheProgramFolder) {
    const QString updater = programDir() + "AtualizadorQLK";
    writeRecordingUpdater(updater);
    updates.setList64({200, "A|" + updates.base().toStdString() + "/v|qlk64_2659.zip"});
    updates.setPlainList({200, "A|" + updates.base().toStdString() + "/p|qlk64_2659.zip"});

    VerificaAtualizacaoSilenciosa();

    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(argumentsRecordedBy(updater),
              QStringList({"--url=" + updates.base() + "/p/qlk64_2659.zip",
                           "--diretorio=" + programDir(), "--finaliza=1"}));
    EXPECT_TRUE(programDir().endsWith("/Minhas Etiquetas/"));
}

}  // namespace
}  // namespace qlk::shell
