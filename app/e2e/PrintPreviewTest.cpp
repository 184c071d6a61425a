// A user previews the project window from the File menu, sets the margins
// from the preview's button, prints the page to a PDF file and closes the
// preview; the empty main window shows its blue background and picture.
#include "AppHarness.h"

#include "app/settings/DecimalPoint.h"
#include "app/shell/DlgPreviewMargin.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/PrintMargins.h"
#include "app/shell/tests/PdfPages.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PrintPreview.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <string>

namespace {

using PrintPreview = AppHarness;

// Clicks the preview toolbar's button whose text (without '&') is text.
bool ClickPreviewButton(CMariginPreviewView& preview, const QString& text)
{
    for (QToolBar* bar : preview.Widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (QString(a->text()).remove('&') == text) {
                QWidget* button = bar->widgetForAction(a);
                if (!button)
                    return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

TEST_F(PrintPreview, FromTheFileMenuWithMarginsToAPdfPage)
{
    const PrintMarginSettings saved = PrintMargins();
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));

    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView& preview = *Frame().GetPrintPreview();
    EXPECT_EQ(preview.Preview().PageCount(), 1);
    Settle(200);
    Shot(preview.Widget(), "print-preview");

    ui.ExpectDialog([](platform::Dialog& d) {
        // "Print to paper": the window stretched to the page inside these margins.
        d.CheckRadioButton(DlgPreviewMargin::IDC_PRINT_TO_PAPER, DlgPreviewMargin::IDC_KEEP_ASPECT,
                           DlgPreviewMargin::IDC_PRINT_TO_PAPER);
        d.Fire(DlgPreviewMargin::IDC_PRINT_TO_PAPER, platform::Notify::Clicked);
        d.SetText(DlgPreviewMargin::IDC_TOP, "30 mm");
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    }, "Margin Settings");
    ASSERT_TRUE(ClickPreviewButton(preview, "Setup Margin(M)"));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(PrintMargins().chosen, 1);
    EXPECT_EQ(PrintMargins().setChoice, 0);
    EXPECT_EQ(PrintMargins().sets[0].top, 30);
    EXPECT_EQ(platform::ProfileGetString("PRINT", "PRINT_AUTO_ONOFF", "", folder.Ini()), "1");

    const std::string pdf = folder.Path("project-window.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ClickPreviewButton(preview, "Print(P)..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));

    ASSERT_TRUE(ClickPreviewButton(preview, "Close(C)"));
    EXPECT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() == nullptr; }));
    PrintMargins() = saved;
}

// While the preview shows, the decimal-places command reaches it: the dialog
// opens and the page is drawn again with the places chosen.
TEST_F(PrintPreview, TheDecimalPlacesCommandOpensItsDialogFromThePreview)
{
    const int places = SysData().m_nDecimalPoint;
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));
    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView& preview = *Frame().GetPrintPreview();
    const int choice = places == 3 ? 1 : 3;
    ui.ExpectDialog([choice](platform::Dialog& d) {
        d.SetCurSel(CDecimalPoint::IDC_DECIMALS, choice);
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    }, "DecimalPoint");
    EXPECT_TRUE(Frame().SendCommand(CMariginPreviewView::ID_DECIMAL_POINT));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(SysData().m_nDecimalPoint, choice);
    EXPECT_EQ(Frame().GetPrintPreview(), &preview) << "the preview stays open";
    Settle(300);
    Shot(preview.Widget(), "print-preview-decimal-places");
    ASSERT_TRUE(ClickPreviewButton(preview, "Close(C)"));
    EXPECT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() == nullptr; }));
    SysData().m_nDecimalPoint = places;
}

TEST_F(PrintPreview, PrintingFromTheFileMenuAsksForThePrinter)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));
    const std::string pdf = folder.Path("printed.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ChooseMenu("File", "Print..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));
}

TEST_F(PrintPreview, TheEmptyMainWindowShowsItsBackground)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible(); }));
    // The project window opened at start fills the main window: the user
    // closes it first; its untouched new project goes without a question.
    ASSERT_TRUE(ChooseMenu("Window", "Close all"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0 && Frame().GetActiveView() == nullptr; }));
    Settle(200);
    Shot(MainWindow(), "main-window-background");
    const QImage area = Frame().ClientArea()->grab().toImage();
    const platform::COLORREF blue = CMDIClient::kBackground;
    const QColor expected(platform::GetRValue(blue), platform::GetGValue(blue), platform::GetBValue(blue));
    EXPECT_EQ(area.pixelColor(area.width() - 3, area.height() - 3), expected);
}

} // namespace
