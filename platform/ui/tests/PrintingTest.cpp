/*
 * Tests printing, preview, clipboard and image lists without a physical printer. The printing
 * cases pass a PrinterSetup and a PrintInfo to PrintPages, RenderPages or PrintPreview together
 * with a callback, which draws one page through a DrawContext and can end the run through the
 * PrintInfo. MetricsOf gives the expected pixel sizes, so it has to be asked with the same set-up
 * that is printed. The remaining cases draw into bitmaps and read pixels back.
 */
#include "platform/ui/Clipboard.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PrintPreview.h"
#include "platform/ui/Printing.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace platform;

namespace {

// The margin is chosen in pixels but stored in millimetres: 100 * 25.4 / 600 is about 4.23 mm. A
// test that lowers dpi afterwards keeps the millimetres, so its offset in pixels shrinks; at 72
// dpi it is about 12.
PrinterSetup A4At600(const std::string& pdf = {})
{
    PrinterSetup s;
    s.paper = PaperSize::A4;
    s.dpi = 600;
    s.marginMm = 100 * 25.4 / 600; // 100 pixels the printer cannot reach
    s.pdfPath = pdf;
    return s;
}

} // namespace

TEST(Printing, PageMetricsOfA600DpiA4Printer)
{
    const PageMetrics m = MetricsOf(A4At600());
    EXPECT_EQ(m.dpiX, 600);
    EXPECT_EQ(m.dpiY, 600);
    // 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7; the tolerance leaves room for
    // rounding.
    EXPECT_NEAR(m.physicalWidth, 4961, 2);  // 210 mm
    EXPECT_NEAR(m.physicalHeight, 7016, 2); // 297 mm
    EXPECT_NEAR(m.offsetX, 100, 1);
    EXPECT_NEAR(m.offsetY, 100, 1);
    EXPECT_NEAR(m.horzRes, m.physicalWidth - 2 * m.offsetX, 1);
    EXPECT_NEAR(m.vertRes, m.physicalHeight - 2 * m.offsetY, 1);
    PrinterSetup landscape = A4At600();
    landscape.landscape = true;
    const PageMetrics l = MetricsOf(landscape);
    EXPECT_NEAR(l.physicalWidth, m.physicalHeight, 1);
    EXPECT_GT(l.horzRes, l.vertRes);
}

TEST(Printing, OnePageToPdfWithPrinterContext)
{
    // The process id keeps test programs that run side by side from writing the same file.
    const auto path = std::filesystem::temp_directory_path() / ("uiprint-" + std::to_string(::getpid()) + ".pdf");
    // A leftover file must go first, or the checks at the end could read an old document.
    std::filesystem::remove(path);
    const PageMetrics expected = MetricsOf(A4At600());
    int pages = 0;
    PrintInfo info;
    std::string error;
    ASSERT_TRUE(PrintPages(A4At600(path.string()), info, [&](DrawContext& dc, PrintInfo& pi) {
        ++pages;
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), expected.horzRes);
        EXPECT_EQ(dc.GetDeviceCaps(VERTRES), expected.vertRes);
        EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), expected.offsetX);
        // The drawing area starts at 0,0 of the printable part, not of the sheet; the margin shows
        // only in the physical offset.
        EXPECT_EQ(pi.drawArea, (Rect{0, 0, expected.horzRes, expected.vertRes}));
        // Fonts are sized in printer pixels.
        Font f;
        f.height = 100;
        dc.SelectFont(f);
        EXPECT_NEAR(dc.GetTextExtent("Hg").cy, 100, 2);
        dc.SelectPen(Pen{PS_SOLID, 5, 0});
        dc.Rectangle(pi.drawArea);
        dc.TextOut(200, 200, "Korundex");
    }, &error)) << error;
    EXPECT_EQ(pages, 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string pdf = content.str();
    // With a start position of 0, rfind can match only at the very beginning, where a PDF has its
    // signature.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The class after Page keeps the /Type /Pages tree node from being counted as a page.
    const std::regex page("/Type\\s*/Page[^s]");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 1);
    std::filesystem::remove(path);
}

TEST(Printing, UnwritablePdfIsReported)
{
    std::string error;
    EXPECT_FALSE(PrintPages(A4At600("/nonexistent-dir/x.pdf"), PrintInfo{}, [](DrawContext&, PrintInfo&) {}, &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos);
}

TEST(Printing, PagesRenderedToImagesStopWhenAsked)
{
    PrinterSetup setup = A4At600();
    setup.dpi = 72; // small pages
    PrintInfo info;
    info.maxPage = 3;
    info.toPage = 3;
    std::vector<int> seen;
    auto images = RenderPages(setup, info, [&](DrawContext& dc, PrintInfo& pi) {
        seen.push_back(pi.currentPage);
        EXPECT_TRUE(dc.IsPrinting());
        dc.FillSolidRect(Rect{0, 0, 10, 10}, RGB(0, 0, 255));
        // Three pages are allowed, so two images prove that the flag ended the run and not the
        // page range. The page that clears the flag is still kept.
        if (pi.currentPage == 2)
            pi.continuePrinting = false;
    });
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(images[0].GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(images[0].GetPixel(50, 50), RGB(255, 255, 255));
    EXPECT_EQ(images[0].Width(), MetricsOf(setup).horzRes);
}

TEST(Printing, PreviewShowsEveryPage)
{
    PrinterSetup setup = A4At600();
    setup.dpi = 150;
    PrintInfo info;
    info.maxPage = 2;
    int drawn = 0;
    PrintPreview preview(setup, info, [&](DrawContext& dc, PrintInfo& pi) {
        ++drawn;
        EXPECT_TRUE(pi.preview);
        dc.TextOut(10, 10, "page " + std::to_string(pi.currentPage));
    });
    preview.Widget()->resize(400, 500);
    preview.Widget()->show();
    preview.Refresh();
    EXPECT_EQ(preview.PageCount(), 2);
    // A lower bound, since showing the widget and Refresh may both lead to drawing.
    EXPECT_GE(drawn, 2);
}

TEST(Clipboard, ImageAndTextRoundTrip)
{
    Bitmap b;
    ASSERT_TRUE(b.Create(16, 12));
    {
        DrawContext dc(b);
        dc.FillSolidRect(Rect{0, 0, 16, 12}, RGB(10, 200, 30));
    }
    ASSERT_TRUE(SetClipboardImage(b));
    const Bitmap back = GetClipboardImage();
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back.GetSize(), (Size{16, 12}));
    EXPECT_EQ(back.GetPixel(3, 3), RGB(10, 200, 30));
    // The tab and the CR LF would reveal any conversion of white space or line ends on the way.
    ASSERT_TRUE(SetClipboardText("CH01\t1.5\r\nCH02\t2.5"));
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(GetClipboardText(), "CH01\t1.5\r\nCH02\t2.5");
    Beep(880, 100); // must not fail headless
}

TEST(ImageList, CellsFromStripWithTransparentColour)
{
    Bitmap strip;
    ASSERT_TRUE(strip.Create(30, 10));
    {
        DrawContext dc(strip);
        dc.FillSolidRect(Rect{0, 0, 30, 10}, RGB(255, 0, 255));
        // Cell 1 covers x from 10 to 19, so the dot's first pixel is 2,2 within the cell. Drawn at
        // 5,5 it lands on 7,7, while 6,6 falls on the mask colour.
        dc.FillSolidRect(Rect{12, 2, 14, 4}, RGB(0, 0, 255)); // a dot in cell 1
    }
    ImageList list;
    ASSERT_TRUE(list.Create(10, 10, RGB(255, 0, 255)));
    // The result is an index, not a count. The 30 pixels at 10 each make cells 0 to 2, which is
    // why drawing cell 3 is refused below.
    EXPECT_EQ(list.Add(strip), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    Bitmap target;
    target.Create(20, 20);
    DrawContext dc(target);
    dc.FillSolidRect(Rect{0, 0, 20, 20}, RGB(255, 255, 255));
    EXPECT_TRUE(list.Draw(dc, 1, Point{5, 5}));
    EXPECT_EQ(target.GetPixel(7, 7), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(6, 6), RGB(255, 255, 255)); // the mask colour stays out
    EXPECT_FALSE(list.Draw(dc, 3, Point{0, 0}));
    ImageList small;
    small.Create(40, 40);
    // A strip of 30 by 10 does not hold even one cell of 40 by 40, so there is no index to return.
    EXPECT_EQ(small.Add(strip), -1);
}

TEST(Printing, PreviewPrintButtonCanBeHandedToTheOwner)
{
    PrinterSetup setup = A4At600();
    setup.dpi = 100;
    // Should the preview print by itself in spite of the handler, the missing folder keeps a file
    // from appearing.
    setup.pdfPath = "/nonexistent-folder/never-written.pdf";
    PrintInfo info;
    info.maxPage = 3;
    PrintPreview preview(setup, info, [](DrawContext&, PrintInfo&) {});
    EXPECT_EQ(preview.Info().maxPage, 3);
    int asked = 0;
    preview.SetPrintHandler([&] { ++asked; });
    preview.RunCommand(58116);
    EXPECT_EQ(asked, 1) << "the owner prints (after asking for the printer)";
}

TEST(Printing, PreviewToolbarCommandsAndNewMargins)
{
    PrinterSetup setup = A4At600();
    setup.dpi = 100;
    std::vector<int> widths;
    PrintPreview preview(setup, PrintInfo{}, [&](DrawContext& dc, PrintInfo& pi) { widths.push_back(pi.drawArea.Width()); });
    std::vector<uint32_t> commands;
    preview.SetCommandHandler([&](uint32_t id) { commands.push_back(id); });
    preview.AddButton(58119, "Setup Margin(&M)");
    preview.Widget()->resize(300, 400);
    preview.Widget()->show();
    preview.Refresh();
    // Must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), MetricsOf(setup).horzRes);
    preview.RunCommand(58119);
    preview.RunCommand(58112);
    // The handler gets 58112 too, although only 58119 was added as a button, and the ids arrive in
    // the order they were run.
    EXPECT_EQ(commands, (std::vector<uint32_t>{58119, 58112}));
    setup.marginMm = 25.4; // one inch each side
    preview.SetSetup(setup);
    // One inch at 100 dpi is 100 pixels on each side, hence 200 less than the sheet. No Refresh
    // follows SetSetup, so it has to redraw the page before it returns.
    EXPECT_EQ(widths.back(), MetricsOf(setup).physicalWidth - 200);
}
