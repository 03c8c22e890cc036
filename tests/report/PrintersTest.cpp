/*
 * Tests the printer helpers from platform/Printers.h. It covers the two-way mapping between the
 * PDF choice's display name and its queue name, and shows that configurePrinter refuses names it
 * cannot match and leaves the printer untouched. It also checks that installedPrinters lists every
 * installed queue under its display name, and that each entry configures to that queue and its
 * default paper.
 */
#include "platform/Printers.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>

namespace qlk::platform {
namespace {

TEST(PrintersTest, ThePdfChoiceMapsToItsQueueAndOtherNamesAreQueueNames) {
    EXPECT_EQ(queueName("SALVAR EM ARQUIVO PDF"), "SALVAR_EM_ARQUIVO_PDF");
    EXPECT_EQ(displayName("SALVAR_EM_ARQUIVO_PDF"), "SALVAR EM ARQUIVO PDF");
    EXPECT_EQ(queueName("PDF_10x15"), "PDF_10x15");
    EXPECT_EQ(displayName("ZEBRA_10x15"), "ZEBRA_10x15");
}

TEST(PrintersTest, AnUnknownNameNeverFallsBackToTheDefaultPrinter) {
    QPrinter printer;
    const QString before = printer.printerName();
    EXPECT_FALSE(configurePrinter(printer, "Impressora Que Não Existe"));
    EXPECT_FALSE(configurePrinter(printer, ""));
    // configurePrinter takes display names, so the PDF choice's bare queue name is refused whether
    // or not that queue is installed.
    EXPECT_FALSE(configurePrinter(printer, "SALVAR_EM_ARQUIVO_PDF"));  // the queue, not the choice
    // After three refusals the printer keeps its name, so a failed lookup never quietly selects
    // some other printer.
    EXPECT_EQ(printer.printerName(), before);
    EXPECT_FALSE(defaultPageSize("Impressora Que Não Existe").has_value());
    EXPECT_EQ(printerIndex("Impressora Que Não Existe"), -1);
}

TEST(PrintersTest, InstalledQueuesAreListedByDisplayNameWithTheirOwnPaper) {
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    if (queues.isEmpty())
        GTEST_SKIP() << "no CUPS queues";
    const QStringList names = installedPrinters();
    // One display name per queue: the list neither drops nor adds entries.
    ASSERT_EQ(names.size(), queues.size());
    EXPECT_FALSE(names.contains("SALVAR_EM_ARQUIVO_PDF"));
    if (queues.contains("SALVAR_EM_ARQUIVO_PDF")) {
        EXPECT_TRUE(names.contains("SALVAR EM ARQUIVO PDF"));
    }
    for (const QString& name : names) {
        QPrinter printer;
        ASSERT_TRUE(configurePrinter(printer, name)) << name.toStdString();
        EXPECT_EQ(printer.printerName(), queueName(name));
        const QPageSize expected = QPrinterInfo::printerInfo(queueName(name)).defaultPageSize();
        EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(expected)) << name.toStdString();
        // printerIndex counts positions in installedPrinters' own order.
        EXPECT_EQ(printerIndex(name), names.indexOf(name));
    }
}

}  // namespace
}  // namespace qlk::platform
