// What the engine shows while a report is prepared, for the report objects
// that show their progress.
#include <gtest/gtest.h>

#include "engine/PrintKinds.h"
#include "engine/PrintPipeline.h"
#include "engine/Progress.h"
#include "report/Report.h"
#include "tests/support/RecordingProgress.h"

namespace qlk::engine {
namespace {

TEST(ReportProgressTest, ExactlyTheReportObjectsThatShowProgressHaveADisplay) {
    PrintPipeline pipeline{[] { return PrintContext(); }};
    for (const ReportObjectEntry& objeto : objetosRelatorio()) {
        SCOPED_TRACE(objeto.nome);
        const report::Report* relatorio = pipeline.relatorio(QString::fromLatin1(objeto.nome));
        ASSERT_NE(relatorio, nullptr);
        EXPECT_EQ(relatorio->showsProgress(), objeto.progresso);
    }
}

// The progress window shows the preparation and is left as it was found:
// hidden after a kind that had closed it, showing its text and bar otherwise.
TEST(ReportProgressTest, ThePreparationShowsOnTheProgressWindowAndLeavesItAsItWas) {
    for (const bool visivelAntes : {false, true}) {
        SCOPED_TRACE(visivelAntes);
        test::RecordingProgress view;
        view.message_ = QStringLiteral("Aguarde, Criando Códigos De Barras ... ");
        view.position_ = 37;
        view.style_ = ProgressView::BarStyle::Running;
        view.visible_ = visivelAntes;

        const auto display = progressoDaPreparacao();
        display(0, 200);
        EXPECT_TRUE(view.visible_);
        EXPECT_EQ(view.message_, "Preparando Impressão ...");
        EXPECT_EQ(view.style_, ProgressView::BarStyle::Normal);
        display(100, 200);
        EXPECT_EQ(view.position_, 50);
        EXPECT_EQ(view.repaintedAt_.last(), 50);
        display(200, 200);
        EXPECT_EQ(view.visible_, visivelAntes);
        EXPECT_EQ(view.message_, "Aguarde, Criando Códigos De Barras ... ");
        EXPECT_EQ(view.position_, 37);
        EXPECT_EQ(view.style_, ProgressView::BarStyle::Running);
    }
}

}  // namespace
}  // namespace qlk::engine
