// The print preview of a window: one page drawn inside the chosen margins,
// the margin dialog from its button, printing to a PDF file chosen in the
// printer dialog, and closing.
#include "ShellTestFolder.h"
#include "PdfPages.h"
#include "app/shell/DlgPreviewMargin.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/PrintMargins.h"
#include "platform/core/File.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/PrintPreview.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A window that prints a frame round the area it is given.
class FramingView : public platform::View {
public:
    void OnPrint(platform::DrawContext& dc, platform::PrintInfo& info) override
    {
        // Each call leaves its rectangle in areas, so a test reads the last printed page from
        // back() and knows from an empty list that nothing was printed.
        areas.push_back(info.drawArea);
        // The pixel checks look for this pen colour, 0x0000FF, on the margin lines. The null brush
        // leaves the inside of the frame unfilled.
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 3, 0x0000FF});
        dc.SelectBrush(platform::Brush::NullBrush());
        dc.Rectangle(info.drawArea);
    }
    std::vector<platform::Rect> areas;
};

struct PrintPreviewTest : ::testing::Test {
    ShellTestFolder folder;
    // A message handed to this callback is turned into a failure of the running test.
    platform::ScriptedUi ui{[](const std::string& s) { ADD_FAILURE() << s; }};
    // The margins are shared by the whole program. Member initialisers run before the constructor
    // body, so this copy holds the values from before the test, and the destructor puts them back.
    PrintMarginSettings saved = PrintMargins();
    FramingView view;
    platform::PrinterSetup setup;

    PrintPreviewTest()
    {
        ui.Install();
        PrintMargins() = PrintMarginSettings{};
        PrintMargins().chosen = 1; // 25, 20, 20, 20 mm
        // An inch is 25.4 mm, so 254 dots per inch give 10 pixels per millimetre, and a margin of
        // 25 mm becomes 250.
        setup.dpi = 254;           // a pixel is a tenth of a millimetre
        setup.marginMm = 0.0;
    }
    ~PrintPreviewTest() override
    {
        PrintMargins() = saved;
        // An answer that was queued but never asked for fails the test here, so a dialog that did
        // not open is noticed too.
        EXPECT_EQ(ui.Remaining(), 0u) << "scripted answers left over";
    }
    // Queues the printer dialog's answer and then runs the print command. The answer has to be
    // waiting before the command asks for it. Returning true accepts the dialog, and the path is
    // captured by value.
    std::string PrintToPdf(CMariginPreviewView& preview, const std::string& name)
    {
        const std::string pdf = folder.Path(name);
        ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
            s.pdfPath = pdf;
            return true;
        });
        preview.RunCommand(CMariginPreviewView::ID_PREVIEW_PRINT);
        return pdf;
    }
};

TEST_F(PrintPreviewTest, OnePagePrintedToPdfInsideTheMargins)
{
    CMariginPreviewView preview(view, setup);
    EXPECT_EQ(preview.Preview().Info().maxPage, 1);
    const std::string pdf = PrintToPdf(preview, "window.pdf");
    EXPECT_EQ(PdfPages(pdf), 1);
    // Asserted, because back() on an empty vector is undefined.
    ASSERT_FALSE(view.areas.empty());
    // A4 is 2100 x 2970 tenths of a millimetre: 200 in at the sides, 250 at the top, 200 at the bottom.
    EXPECT_EQ(view.areas.back(), (platform::Rect{200, 250, 1900, 2770}));
    EXPECT_EQ(PrintMargins().paperWidth, 2100);
    EXPECT_EQ(PrintMargins().paperHeight, 2970);

    // The same page as the preview draws it, on pixels: the frame sits on the margins.
    platform::PrintInfo info;
    // The preview's own drawing is sent to bitmaps at the same 254 dpi, so pixel positions equal
    // the tenths of a millimetre above. The left line is at x = 200, and x = 150 lies 5 mm outside
    // it.
    const std::vector<platform::Bitmap> pages = platform::RenderPages(setup, info, [&](platform::DrawContext& dc,
                                                                                        platform::PrintInfo& i) {
        preview.DrawPage(dc, i);
    });
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].GetPixel(200, 1000), 0x0000FFu) << "left margin line";
    EXPECT_EQ(pages[0].GetPixel(1000, 250), 0x0000FFu) << "top margin line";
    EXPECT_EQ(pages[0].GetPixel(150, 1000), 0xFFFFFFu) << "nothing in the margin";
}

TEST_F(PrintPreviewTest, NewMarginsFromTheDialogShowAndPrint)
{
    // Mode 0 is written before the preview is made. The dialog's values are then expected in
    // sets[0], although the fixture chose set 1.
    WritePrintMode(0);
    CMariginPreviewView preview(view, setup);
    ui.ExpectDialog([](platform::Dialog& d) {
        // One value carries its unit and the other does not; both must be read as millimetres.
        d.SetText(DlgPreviewMargin::IDC_TOP, "40 mm");
        d.SetText(DlgPreviewMargin::IDC_LEFT, "10");
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    }, "Margin Settings");
    preview.RunCommand(CMariginPreviewView::ID_PREVIEW_SETUP_MARGIN);
    // The first number is the top and the third the left margin. The two untouched fields stay at
    // 20.
    EXPECT_EQ(PrintMargins().sets[0], (MarginSet{40, 20, 10, 20}));
    const std::string pdf = PrintToPdf(preview, "margins.pdf");
    EXPECT_EQ(PdfPages(pdf), 1);
    // The left edge is 10 mm = 100 and the top edge 40 mm = 400. The far edges still lie 200
    // inside the paper: 2100 - 200 and 2970 - 200.
    EXPECT_EQ(view.areas.back(), (platform::Rect{100, 400, 1900, 2770}));
}

TEST_F(PrintPreviewTest, SetupMarginStandsBesidePrint)
{
    CMariginPreviewView preview(view, setup);
    QToolBar* bar = preview.Widget()->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<uint32_t> order;
    for (QAction* a : bar->actions())
        order.push_back(a->data().toUInt());
    // The whole list is compared in order, so adding, removing or moving an action in the bar
    // fails this test.
    EXPECT_EQ(order, (std::vector<uint32_t>{58116, 58119, 58117, 58118, 58112}));
}

TEST_F(PrintPreviewTest, CancellingThePrinterDialogPrintsNothing)
{
    CMariginPreviewView preview(view, setup);
    // Returning false stands for the user cancelling. OnPrint must report that and not call the
    // view at all.
    ui.ExpectPrinter([](platform::PrinterSetup&) { return false; });
    EXPECT_FALSE(preview.OnPrint());
    EXPECT_TRUE(view.areas.empty());
}

TEST_F(PrintPreviewTest, PrintingWithoutThePreview)
{
    const std::string pdf = folder.Path("direct.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    EXPECT_TRUE(CMariginPreviewView::PrintWindow(view, setup));
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(PrintPreviewTest, CloseIsHandledAfterTheButton)
{
    auto preview = std::make_unique<CMariginPreviewView>(view, setup);
    bool closed = false;
    // The handler destroys the object whose RunCommand would still be running if it were called at
    // once. That is why the close has to arrive later, through the event loop.
    preview->SetCloseHandler([&] {
        closed = true;
        preview.reset(); // the owner deletes the preview
    });
    preview->Show(nullptr, "Preview");
    preview->RunCommand(CMariginPreviewView::ID_PREVIEW_CLOSE);
    EXPECT_FALSE(closed) << "not inside the button's own handler";
    // The loop ends as soon as the handler has run. The limit of ten seconds turns a close that
    // never comes into a failure instead of a hang.
    QElapsedTimer clock;
    clock.start();
    while (!closed && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(closed);
    EXPECT_EQ(preview, nullptr);
}

} // namespace
