/*
 * Checks DataSource reading a semicolon-separated file inside a TempInstall: values are taken
 * literally, short and long rows are handled, batch ranges are measured from the cursor, and a
 * failed open keeps the rows already loaded. The fixture names three columns, which map to fields
 * by position.
 */
#include "tests/support/render/RenderSupport.h"

#include "report/DataSource.h"
#include "report/ReportError.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

namespace qlk::report {
namespace {

class DataSourceTest : public ::testing::Test {
protected:
    test::TempInstall install;
    DataSource data{{"ect_reg", "des_nom", "vol_obs1"}};
};

TEST_F(DataSourceTest, TakesEveryValueLiterally) {
    // Rows end in CR LF and a trailing semicolon. Quotes and brackets in the values are kept as
    // text.
    install.writeFile("ImpQlk.csv", "AA1BR;\"Maria\" da Silva;;\r\nBB2BR;José [des_nom];x\"y;\r\n");
    data.open(install.path("ImpQlk.csv"));
    ASSERT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.value("ect_reg"), "AA1BR");
    EXPECT_EQ(data.value("des_nom"), "\"Maria\" da Silva");  // a leading quote is no quote
    EXPECT_EQ(data.value("vol_obs1"), "");
    data.next();
    EXPECT_EQ(data.value("des_nom"), "José [des_nom]");
    EXPECT_EQ(data.value("vol_obs1"), "x\"y");
    // A column name the source does not have gives an empty string. So does any column once the
    // cursor is past the last record.
    EXPECT_EQ(data.value("sem_coluna"), "");
    data.next();
    EXPECT_TRUE(data.eof());
    EXPECT_EQ(data.value("ect_reg"), "");
}

TEST_F(DataSourceTest, ShortRowsAndBareLineFeeds) {
    install.writeFile("ImpQlk.csv", "AA1BR;\nBB2BR;Ana;obs;extra;\n");
    data.open(install.path("ImpQlk.csv"));
    ASSERT_EQ(data.recordCount(), 2);
    // A short row gives empty strings for its missing fields. Fields beyond the named columns are
    // ignored.
    EXPECT_EQ(data.value(0, data.fieldIndex("des_nom")), "");
    EXPECT_EQ(data.value(1, data.fieldIndex("vol_obs1")), "obs");
}

TEST_F(DataSourceTest, RangeFromTheCurrentRecord) {
    QList<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({QString::number(i)});
    test::writeDataSet(install.path("ImpQlk.csv"), rows);
    data.open(install.path("ImpQlk.csv"));
    EXPECT_EQ(data.rangeBounds(), std::make_pair(0, 10));
    // The range becomes four records from the cursor, end exclusive. At 8 only 8 and 9 remain; at
    // 2 it runs from 2 to 6.
    data.setRangeFromCurrent(4);
    data.moveTo(8);
    EXPECT_EQ(data.rangeBounds(), std::make_pair(8, 10));  // the last batch is shorter
    data.moveTo(2);
    EXPECT_EQ(data.rangeBounds(), std::make_pair(2, 6));
    data.setRangeAll();
    EXPECT_EQ(data.rangeBounds(), std::make_pair(0, 10));
}

TEST_F(DataSourceTest, AMissingFileIsRefusedAndKeepsTheRows) {
    test::writeDataSet(install.path("ImpQlk.csv"), {{"A"}});
    data.open(install.path("ImpQlk.csv"));
    // open throws a ReportError naming the file and leaves the previous data in place.
    try {
        data.open(install.path("ausente.csv"));
        FAIL() << "no refusal";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("ausente.csv"));
    }
    EXPECT_EQ(data.recordCount(), 1);
}

}  // namespace
}  // namespace qlk::report
