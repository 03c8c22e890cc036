#include "tests/support/render/RenderSupport.h"

#include "report/PageRenderer.h"
#include "report/Report.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

namespace qlk::report {
namespace {

const QString kData = QStringLiteral(QLK_TEST_DATA_DIR "/report/");
const QByteArray kPostalText = QByteArray(160, 'A').replace(10, 13, "PN123456789BR");

// The hand-written label template with two records, rendered where one unit
// is one pixel.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeDataSet(install.path("ImpQlk.csv"),
                           {{"PN123456789BR", "Maria", "Rua A", "SEDEX", "01310100"},
                            {"PN987654321BR", "João", "Rua B", "PAC", "20040002"}});
        data.open(install.path("ImpQlk.csv"));
        report.loadFromFile(kData + "label.lrf");
        report.setDataSource(&data);
    }
    QImage page(int index) const {
        return PageRenderer::renderImage(report.prepared(), index, test::kUnitDpi);
    }

    test::TempInstall install;
    DataSource data{{"ect_reg", "des_nom", "des_log", "ser_dsc", "des_cep"}};
    Report report{"ZebraLogo"};
};

TEST_F(RenderTest, ObjectsLandWhereTheTemplateAndTheHandlerPutThem) {
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() == "lblservico" && data.current() == 1)
            view.setTop(view.top() + 5);
    });
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.prepared().pageCount(), 2);
    const QImage first = page(0);
    EXPECT_EQ(first.size(), QSize(1000, 1500));
    EXPECT_EQ(test::boxOf(first, QColor(0, 255, 0)), QRect(50, 320, 600, 60));
    EXPECT_EQ(test::boxOf(page(1), QColor(0, 255, 0)), QRect(50, 325, 600, 60));
}

TEST_F(RenderTest, Code128AndCepBarCodesCarryTheRecordsData) {
    ASSERT_TRUE(report.prepare());
    for (int p = 0; p < 2; ++p) {
        const QImage image = page(p);
        EXPECT_EQ(test::decodeSymbol(image.copy(60, 420, 880, 260)),
                  data.value(p, data.fieldIndex("ect_reg")).toStdString());
        const QString cep = data.value(p, data.fieldIndex("des_cep"));
        int sum = 0;
        for (const QChar c : cep)
            sum += c.digitValue();
        EXPECT_EQ(test::readCepnet(image, QRect(100, 700, 500, 60)),
                  cep + QString::number((10 - sum % 10) % 10));
    }
}

TEST_F(RenderTest, SymbolPicturesWithoutSmoothingKeepWholeModulesAndScan) {
    const QImage symbol = test::dataMatrixImage(kPostalText);  // 44 x 44 modules, 1 px each
    report.setFillHandler([&](QStringList&, ReportObject& view) {
        if (view.name() == "DataMatrix")
            view.setPicture(symbol);
    });
    ASSERT_TRUE(report.prepare());
    const QImage area = page(0).copy(600, 900, 300, 300);
    int grey = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const int g = qGray(area.pixel(x, y));
            if (g != 0 && g != 255)
                ++grey;
        }
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(test::decodeSymbol(area), kPostalText.toStdString());
}

TEST_F(RenderTest, HiddenObjectsAreNotDrawn) {
    report.setFillHandler([](QStringList&, ReportObject& view) {
        if (view.name() == "lblservico")
            view.setVisible(false);
    });
    ASSERT_TRUE(report.prepare());
    EXPECT_FALSE(test::boxOf(page(0), QColor(0, 255, 0)).has_value());
}

TEST(RenderClipTest, TextThatDoesNotFitIsCutAtItsBox) {
    Report report = test::reportFrom(
        R"(<text name="obs" x="100" y="100" width="300" height="60" size="12" wrap="1">)"
        R"(Uma observação longa demais para caber em duas linhas de uma caixa tão estreita</text>)");
    ASSERT_TRUE(report.prepare());
    const QImage image = PageRenderer::renderImage(report.prepared(), 0, test::kUnitDpi);
    int inside = 0;
    int outside = 0;
    const QRect box(100, 100, 300, 60);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                ++(box.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace qlk::report
