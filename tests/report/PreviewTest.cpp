/*
 * Tests the preview path. Report::showPreview prepares the pages and hands the report to whichever
 * PreviewWindow is registered, and PreviewDialog shows, zooms, searches and prints those pages.
 * Printing is observed through RecordingOutput, which registers itself as the print output for its
 * lifetime. The preview window is swapped the same way with setPreviewWindow, so a test must clear
 * any such registration before the next test runs. The fixture builds a one-text report over three
 * records and counts fill-handler calls, which shows when printing prepares the report again.
 */
#include "tests/support/render/RenderSupport.h"

#include "report/Output.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace qlk::report {
namespace {

// Captures print calls instead of sending them to a printer. Constructing it makes it the print
// output and destroying it clears that again, so it must live only within the test that uses it.
class RecordingOutput final : public PrintOutput {
public:
    RecordingOutput() { setPrintOutput(this); }
    ~RecordingOutput() override { setPrintOutput(nullptr); }
    void print(const PreparedReport& pages, const QString& printer) override {
        // One entry per print call, holding the number of pages printed.
        printed.push_back(pages.pageCount());
        printers << printer;
    }
    QString exportPdf(const PreparedReport&, const QStringList&, const QString&) override {
        // PDF export is not exercised through this output and only returns an empty string.
        return {};
    }
    std::vector<int> printed;
    QStringList printers;
};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeDataSet(install.path("ImpQlk.csv"), {{"Ana"}, {"Bia"}, {"Caio"}});
        data.open(install.path("ImpQlk.csv"));
        report.setDataSource(&data);
        // Counts every fill-handler call, so a second prepare shows up as a doubled count.
        report.setFillHandler([this](QStringList&, ReportObject&) { ++fills; });
    }

    test::TempInstall install;
    DataSource data{{"des_nom"}};
    Report report =
        test::reportFrom(R"(<text name="t" width="500" height="50">Para [des_nom]</text>)");
    int fills = 0;
};

TEST_F(PreviewTest, ShowPreviewPreparesAndHandsTheReportToTheWindow) {
    // Takes the place of the modal window and only records the page count that showPreview
    // produced.
    struct Recorder final : PreviewWindow {
        void exec(Report& r) override { pages = r.prepared().pageCount(); }
        int pages = -1;
    } recorder;
    setPreviewWindow(&recorder);
    report.showPreview();
    // Cleared again so later tests, such as the modal check at the end, open a real PreviewDialog.
    setPreviewWindow(nullptr);
    // Three records give three pages, so showPreview prepared the report itself.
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
    // Matching ignores case: "caio" finds Caio on the third page, index 2.
    EXPECT_TRUE(dialog.findNext("caio"));
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_TRUE(dialog.findNext("Para"));  // wraps round to the first page
    EXPECT_EQ(dialog.currentPage(), 0);
    EXPECT_FALSE(dialog.findNext("Zeca"));
    dialog.findChild<QPushButton*>("nextPage")->click();
    EXPECT_EQ(dialog.currentPage(), 1);
}

TEST_F(PreviewTest, FindMarksEachMatchInTurn) {
    Report twoTexts = test::reportFrom(
        R"(<text name="a" x="100" y="100" width="500" height="50">Para [des_nom]</text>)"
        R"(<text name="b" x="100" y="800" width="500" height="50">Cópia de [des_nom]</text>)");
    twoTexts.setDataSource(&data);
    ASSERT_TRUE(twoTexts.prepare());
    PreviewDialog dialog(twoTexts);
    EXPECT_TRUE(dialog.foundRect().isEmpty());
    // Reads the page as it is currently painted, so the match frame can be found by its colour.
    const auto pageImage = [&dialog] {
        return dialog.findChild<QScrollArea*>()->findChild<QLabel*>()->pixmap().toImage();
    };
    // Colour of the frame drawn round a match; there is none before the first search.
    const QColor frame(255, 120, 0);
    EXPECT_FALSE(test::boxOf(pageImage(), frame).has_value());

    // Each text of the page in turn and round again, then another page.
    const QRect a(100, 100, 500, 50);
    const QRect b(100, 800, 500, 50);
    const struct {
        const char* needle;
        int page;
        QRect rect;
    } steps[] = {{"bia", 1, a}, {"bia", 1, b}, {"bia", 1, a}, {"caio", 2, a}, {"CÓPIA", 2, b}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.needle);
        ASSERT_TRUE(dialog.findNext(step.needle));
        EXPECT_EQ(dialog.currentPage(), step.page);
        EXPECT_EQ(dialog.foundRect(), step.rect);
        // Marked where the text is drawn: 96 dpi at 100 %.
        const std::optional<QRect> marked = test::boxOf(pageImage(), frame);
        ASSERT_TRUE(marked.has_value());
        // Converts page units to screen pixels, tenths of a millimetre at 96 dpi times the zoom.
        // At zoom 1 the centre x of rect a, 349, maps to about 131.9.
        const double px = dialog.zoom() * 96.0 / 254.0;
        EXPECT_NEAR(marked->center().x(), step.rect.center().x() * px, 3);
        EXPECT_NEAR(marked->center().y(), step.rect.center().y() * px, 3);
        EXPECT_NEAR(marked->width(), step.rect.width() * px, 5);
    }
    // A text that is nowhere: the old mark goes, and the bar says so until
    // the next text is found.
    auto* status = dialog.findChild<QLabel*>("findStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    // Searches through the find field and button, as a user would, not through findNext.
    dialog.findChild<QLineEdit*>("findText")->setText("Zeca");
    dialog.findChild<QPushButton*>("find")->click();
    // A failed search stays on the page of the last match.
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_TRUE(dialog.foundRect().isEmpty());
    EXPECT_FALSE(test::boxOf(pageImage(), frame).has_value());
    EXPECT_EQ(status->text(), QString::fromUtf8("Texto Não Encontrado"));
    // The status text clears as soon as a search succeeds again.
    ASSERT_TRUE(dialog.findNext("bia"));
    EXPECT_TRUE(status->text().isEmpty());

    dialog.showPage(0);
    EXPECT_TRUE(dialog.foundRect().isEmpty()) << "another page: nothing marked there";
}

// An A4 sheet opens showing its whole width, with no horizontal scroll bar.
TEST_F(PreviewTest, AnA4PageOpensShowingItsWholeWidth) {
    // A full A4 sheet, 2100 × 2970 units inside a border box, with a text near the right edge at x
    // 1500 that the search below must reach.
    Report sheet = test::reportFrom(
        R"(<box name="borda" x="0" y="0" width="2100" height="2970" lineWidth="10"/>)"
        R"(<text name="t" x="1500" y="100" width="550" height="80" size="14">Canto [des_nom]</text>)",
        R"(width="210" height="297")", R"(width="2100" height="2970")");
    sheet.setDataSource(&data);
    ASSERT_TRUE(sheet.prepare());
    PreviewDialog dialog(sheet);
    dialog.show();
    // Handles pending events so the viewport and scroll-bar sizes are settled before they are
    // checked.
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    EXPECT_LT(dialog.zoom(), 1.0);
    EXPECT_LE(scroll->widget()->sizeHint().width(), scroll->viewport()->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The search spans two words and ignores case: "canto bia" matches Canto Bia on page 1.
    EXPECT_TRUE(dialog.findNext("canto bia"));
    // Saves an optional screenshot of the whole screen to the file named by QLK_PREVIEW_PNG.
    if (qEnvironmentVariableIsSet("QLK_PREVIEW_PNG")) {
        // For a person to look at, under a real display (xvfb-run).
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("QLK_PREVIEW_PNG"));
    }
    dialog.close();
}

TEST_F(PreviewTest, PrintingFromTheRebuildablePreviewPreparesAgain) {
    RecordingOutput output;
    // A printer name is needed here, or printing from the preview fails as in the next test.
    report.setPrinterName("ZEBRA_10x15");
    ASSERT_TRUE(report.prepare());
    PreviewDialog dialog(report);
    // Fill calls made by the single prepare, used as the base for detecting a second one.
    const int once = fills;
    dialog.findChild<QPushButton*>("print")->click();
    EXPECT_EQ(fills, once);  // not rebuildable: the pages as they are
    report.setRebuildable(true);
    dialog.findChild<QPushButton*>("print")->click();
    EXPECT_EQ(fills, 2 * once);
    // Both clicks print all three pages to the named printer.
    EXPECT_EQ(output.printed, (std::vector<int>{3, 3}));
    EXPECT_EQ(output.printers, (QStringList{"ZEBRA_10x15", "ZEBRA_10x15"}));
}

TEST_F(PreviewTest, APrintFailureInThePreviewIsShownInAnErrorBox) {
    // Captures message boxes instead of showing them, so the error text can be read back.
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
    // Runs once the modal loop of showPreview has started. Finding the dialog as the active modal
    // widget proves it is modal, and clicking its close button ends the loop so the test can go
    // on.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        wasModal = true;
        dialog->findChild<QPushButton*>("close")->click();
    });
    report.showPreview();
    // Stays false if no modal preview was open when the timer fired.
    EXPECT_TRUE(wasModal);
}

}  // namespace
}  // namespace qlk::report
