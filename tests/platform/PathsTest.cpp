#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempInstall.h"

namespace qlk {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderNotTheCurrentDirectory) {
    EXPECT_EQ(platform::programFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(ProgramFolder, FollowsATemporaryInstallationAndComesBack) {
    QString inside;
    {
        test::TempInstall install;
        inside = platform::programFolder();
        EXPECT_EQ(inside, install.folder());
        install.fixClock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        EXPECT_EQ(platform::now().date(), QDate(2026, 1, 2));
    }
    EXPECT_NE(platform::programFolder(), inside);
    EXPECT_NE(platform::now().date(), QDate(2026, 1, 2));
}

}  // namespace
}  // namespace qlk
