// An analysis window printed: one page, drawn inside the margins of the
// print settings, a margin smaller than the printer's unprintable border
// raised to it, and the stored margins turned with the page's orientation.
#include "AnalyseViewFixture.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/PrintMargins.h"
#include "platform/ui/Printing.h"

namespace {

using namespace anatest;

struct PrintCase : ViewCase {
    PrintMarginSettings saved = PrintMargins();
    ~PrintCase() override { PrintMargins() = saved; }

    // The page as the printer of setup prints it; area: the drawing area the view was given.
    platform::Bitmap PrintPage(const platform::PrinterSetup& setup, platform::Rect& area)
    {
        platform::PrintInfo info;
        EXPECT_TRUE(view->OnPreparePrinting(info));
        EXPECT_EQ(info.maxPage, 1) << "the window prints on one page";
        std::vector<platform::Bitmap> pages =
            platform::RenderPages(setup, info, [&](platform::DrawContext& dc, platform::PrintInfo& i) {
                PrintWindowPage(*view, dc, i);
                area = i.drawArea;
            });
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? platform::Bitmap{} : pages.front();
    }
    // The window's page as a 100 dpi printer prints it with the default margins.
    platform::Bitmap PrintPlainPage(platform::Rect& area)
    {
        platform::PrinterSetup setup;
        setup.dpi = 100;
        PrintMargins() = PrintMarginSettings{};
        return PrintPage(setup, area);
    }
    static bool ColumnIsWhite(const platform::Bitmap& page, int x)
    {
        for (int y = 0; y < page.GetSize().cy; y += 3)
            if (page.GetPixel(x, y) != 0xFFFFFFu)
                return false;
        return true;
    }
};

TEST_F(PrintCase, TheWindowIsDrawnInsideTheMarginsRaisedToThePrintersBorder)
{
    Make(1000, [](int ch, int64_t i) { return double(ch) + double(i % 100) / 50.0; });
    AddSheet(TreeKind::kYtSheet, {20, 100, 840, 980}, {{0, 0}, {0, 1}});
    platform::PrinterSetup setup;
    setup.dpi = 254; // a pixel is a tenth of a millimetre
    setup.marginMm = 6.0;
    PrintMargins() = PrintMarginSettings{};
    PrintMargins().chosen = 1;
    PrintMargins().sets[0] = MarginSet{10, 10, 5, 30}; // top, bottom, left, right
    platform::Rect area;
    const platform::Bitmap page = PrintPage(setup, area);
    ASSERT_FALSE(page.IsNull());
    // 5 mm on the left is less than the printer's 6 mm: the printable area's edge.
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 40) << "10 mm less the 6 mm border";
    EXPECT_EQ(page.GetSize().cx - area.right, 240) << "30 mm less the 6 mm border";
    EXPECT_EQ(PrintMargins().offsetX, 60);
    // The drawing stays inside the area: nothing right of it, something in it.
    for (int x = area.right + 2; x < page.GetSize().cx; x += 7)
        EXPECT_TRUE(ColumnIsWhite(page, x)) << "column " << x;
    int drawn = 0;
    for (int x = area.left; x < area.right; x += 11)
        drawn += ColumnIsWhite(page, x) ? 0 : 1;
    EXPECT_GT(drawn, (area.right - area.left) / 11 / 2);
}

TEST_F(PrintCase, ALandscapePageTurnsTheMarginsOfAPortraitOne)
{
    Make(1000, [](int, int64_t i) { return double(i); });
    platform::PrinterSetup setup;
    setup.dpi = 100;
    setup.landscape = true;
    PrintMargins() = PrintMarginSettings{};
    PrintMargins().chosen = 1;
    PrintMargins().setChoice = 1;
    PrintMargins().sets[0] = MarginSet{10, 20, 30, 40};
    PrintMargins().sets[1] = MarginSet{1, 2, 3, 4};
    platform::Rect area;
    PrintPage(setup, area);
    EXPECT_EQ(PrintMargins().sets[0], (MarginSet{30, 40, 20, 10})) << "top from left, left from bottom";
    EXPECT_EQ(PrintMargins().sets[1], (MarginSet{25, 20, 20, 20})) << "the second set starts again";
    EXPECT_EQ(PrintMargins().portrait, 0);
    EXPECT_EQ(PrintMargins().setChoice, 0);
}

// A cursor's dashed line runs on past its channel's band; on paper it stops
// at the sheet's frame.
TEST_F(PrintCase, TheCursorLinesStayInsideTheSheet)
{
    Make(1000, [](int, int64_t i) { return double(i % 100) / 50.0; });
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {20, 100, 840, 600}, {{0, 0}});
    sheet->Record().SetI32(SheetField::kCursorShown, 1);
    sheet->Record().SetI32(SheetField::kCursorReset, 1);
    platform::Rect area;
    const platform::Bitmap page = PrintPlainPage(area);
    ASSERT_FALSE(page.IsNull());
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    ASSERT_FALSE(plot.IsEmpty());
    const AnalyseDisplayRange r = doc->GetDisplayRange();
    const int64_t a = sheet->Record().I64(SheetField::kCursorA);
    const int x = area.left + plot.left + int((a - r.first) * plot.Width() / (r.last - r.first));
    // Below the sheet (its bottom at 60 % of the window): the window's own background.
    const int h = area.bottom - area.top;
    const int below = area.top + 600 * h / 1000 + 4;
    int crossed = 0;
    for (int y = below; y < area.top + 700 * h / 1000; ++y)
        crossed += page.GetPixel(x, y) != page.GetPixel(x - 9, y) ? 1 : 0;
    EXPECT_EQ(crossed, 0) << "cursor A's line reaches below the sheet";
}

} // namespace
