#include "tests/support/render/RenderSupport.h"

#include "report/Output.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace qlk::report {
namespace {

class RecordingOutput final : public PrintOutput {
public:
    RecordingOutput() { setPrintOutput(this); }
    ~RecordingOutput() override { setPrintOutput(nullptr); }
    void print(const PreparedReport& pages, const QString& printer) override {
        printed.push_back(pages.pageCount());
        printers << printer;
    }
    void exportPdf(const PreparedReport&, const QString&, const QString&) override {}
    std::vector<int> printed;
    QStringList printers;
};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeDataSet(install.path("ImpQlk.csv"), {{"Ana"}, {"Bia"}, {"Caio"}});
        data.open(install.path("ImpQlk.csv"));
        report.setDataSource(&data);
        report.setFillHandler([this](QStringList&, ReportObject&) { ++fills; });
    }

    test::TempInstall install;
    DataSource data{{"des_nom"}};
    Report report =
        test::reportFrom(R"(<text name="t" width="500" height="50">Para [des_nom]</text>)");
    int fills = 0;
};

TEST_F(PreviewTest, ShowPreviewPreparesAndHandsTheReportToTheWindow) {
    struct Recorder final : PreviewWindow {
        void exec(Report& r) override { pages = r.prepared().pageCount(); }
        int pages = -1;
    } recorder;
    setPreviewWindow(&recorder);
    report.showPreview();
    setPreviewWindow(nullptr);
    EXPECT_EQ(recorder.pages, 3);
}

TEST_F(PreviewTest, ZoomPageStepsAndFind) {
    ASSERT_TRUE(report.prepare());
    PreviewDialog dialog(report);
    EXPECT_EQ(dialog.pageCount(), 3);
    auto* view = dialog.findChildren<QLabel*>().first();
    const int before = dialog.findChild<QScrollArea*>()->widget()->sizeHint().width();
    dialog.zoomIn();
    EXPECT_GT(dialog.zoom(), 1.0);
    EXPECT_GT(dialog.findChild<QScrollArea*>()->widget()->sizeHint().width(), before);
    (void)view;
    EXPECT_TRUE(dialog.findNext("caio"));
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_TRUE(dialog.findNext("Para"));  // wraps round to the first page
    EXPECT_EQ(dialog.currentPage(), 0);
    EXPECT_FALSE(dialog.findNext("Zeca"));
    dialog.findChild<QPushButton*>("nextPage")->click();
    EXPECT_EQ(dialog.currentPage(), 1);
}

TEST_F(PreviewTest, PrintingFromTheRebuildablePreviewPreparesAgain) {
    RecordingOutput output;
    report.setPrinterName("ZEBRA_10x15");
    ASSERT_TRUE(report.prepare());
    PreviewDialog dialog(report);
    const int once = fills;
    dialog.findChild<QPushButton*>("print")->click();
    EXPECT_EQ(fills, once);  // not rebuildable: the pages as they are
    report.setRebuildable(true);
    dialog.findChild<QPushButton*>("print")->click();
    EXPECT_EQ(fills, 2 * once);
    EXPECT_EQ(output.printed, (std::vector<int>{3, 3}));
    EXPECT_EQ(output.printers, (QStringList{"ZEBRA_10x15", "ZEBRA_10x15"}));
}

TEST_F(PreviewTest, APrintFailureInThePreviewIsShownInAnErrorBox) {
    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(report.prepare());
    PreviewDialog dialog(report);
    dialog.printReport();  // the report has no printer
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_TRUE(dialogs.shown()[0].text.contains("Impressora não encontrada"));
}

TEST_F(PreviewTest, TheRealPreviewIsModalAndClosesFromItsButton) {
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        wasModal = true;
        dialog->findChild<QPushButton*>("close")->click();
    });
    report.showPreview();
    EXPECT_TRUE(wasModal);
}

}  // namespace
}  // namespace qlk::report
