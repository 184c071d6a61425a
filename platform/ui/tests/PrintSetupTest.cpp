/*
 * Tests how a PrinterSetup travels to a QPrinter and back, and how a scripted user answers the
 * printer dialog. The first two cases call ToQPrinter and FromQPrinter directly; the last installs
 * a ScriptedUi, queues answers with ExpectPrinter and then asks through GetUi(). Script failures
 * arrive as strings in a callback, so that case counts them in order, up to the one that comes
 * when the script object is destroyed.
 */
#include "platform/ui/Printing.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <string>
#include <vector>

using namespace platform;

TEST(PrintSetup, ChoiceOnTheQtPrinterComesBack)
{
    const struct {
        PaperSize paper;
        bool landscape;
    } kCases[] = {{PaperSize::A4, false}, {PaperSize::A3, true}, {PaperSize::B5, false}, {PaperSize::Letter, true}};
    for (const auto& c : kCases) {
        PrinterSetup chosen;
        chosen.paper = c.paper;
        chosen.landscape = c.landscape;
        chosen.pdfPath = "/tmp/setup.pdf";
        QPrinter printer(QPrinter::HighResolution);
        ToQPrinter(chosen, printer);

        // Paper and orientation start out different from the expected answer, so a FromQPrinter
        // that left them alone would fail: for A4 portrait, back begins as Letter landscape.
        PrinterSetup back;
        back.paper = c.paper == PaperSize::A4 ? PaperSize::Letter : PaperSize::A4;
        back.landscape = !c.landscape;
        back.dpi = 300;
        FromQPrinter(printer, back);
        EXPECT_EQ(back.paper, c.paper);
        EXPECT_EQ(back.landscape, c.landscape);
        EXPECT_EQ(back.pdfPath, "/tmp/setup.pdf");
        EXPECT_EQ(back.dpi, 300); // the program's resolution is not the dialog's business
    }
}

TEST(PrintSetup, PaperWithoutANameHereKeepsTheLastOne)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/tmp/legal.pdf");
    // The layout is taken over in part: Legal leaves paper at the B5 set below, while the
    // orientation still comes through.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF()));
    PrinterSetup setup;
    setup.paper = PaperSize::B5;
    FromQPrinter(printer, setup);
    EXPECT_EQ(setup.paper, PaperSize::B5);
    EXPECT_TRUE(setup.landscape);
}

TEST(PrintSetup, ScriptedAnswersConfirmOrCancelAndUnexpectedIsReported)
{
    // Declared outside the block because the callback writes to it once more when ui is destroyed
    // at the closing brace.
    std::vector<std::string> reports;
    {
        ScriptedUi ui([&](const std::string& m) { reports.push_back(m); });
        ui.Install();
        ui.ExpectPrinter([](PrinterSetup& s) {
              EXPECT_EQ(s.printerName, "Lab");
              s.paper = PaperSize::A3;
              return true;
          })
            .ExpectPrinter([](PrinterSetup& s) {
                s.paper = PaperSize::Letter; // then the user cancels
                return false;
            });
        PrinterSetup setup;
        setup.printerName = "Lab";
        EXPECT_TRUE(GetUi().ChoosePrinter(setup));
        EXPECT_EQ(setup.paper, PaperSize::A3);
        EXPECT_FALSE(GetUi().ChoosePrinter(setup));
        EXPECT_EQ(setup.paper, PaperSize::A3);
        EXPECT_TRUE(reports.empty());

        // Not scripted: refused, reported, the set-up left alone.
        EXPECT_FALSE(GetUi().ChoosePrinter(setup));
        EXPECT_EQ(setup.paper, PaperSize::A3);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("print set-up"), std::string::npos);

        // Asked for a message box where a print set-up was scripted.
        ui.ExpectPrinter({});
        // The queued printer step does not answer a message box, so this request gives the second
        // report and the step, still waiting, gives the third.
        GetUi().MessageBox("Print?", {}, MB_YESNO);
        EXPECT_EQ(reports.size(), 2u);
    }
    // The unanswered step is reported when the script ends.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[2].find("never asked"), std::string::npos);
}
