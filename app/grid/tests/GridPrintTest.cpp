// Printing: page counts with and without WYSIWYG, what each page holds, the footer.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "app/grid/GridStrings.h"
#include "app/grid/tests/GridTestSupport.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

PrinterSetup Paper()
{
    PrinterSetup s;
    s.paper = PaperSize::A4;
    s.dpi = 600;
    return s;
}

// Records which cells each page prints and the footer's text.
struct PrintGrid : CGridCtrl {
    using CGridCtrl::CGridCtrl;
    std::vector<std::string> footers;
    std::vector<std::vector<CCellID>> printed;
    void OnPrint(DrawContext* dc, PrintInfo* info) override
    {
        printed.emplace_back();
        CGridCtrl::OnPrint(dc, info);
    }
    void PrintFooter(DrawContext* dc, PrintInfo* info) override
    {
        footers.push_back(FormatPageFooter(info->currentPage, info->maxPage));
        CGridCtrl::PrintFooter(dc, info);
    }
};

struct RecordingCell : CGridCell {
    static inline std::vector<CCellID>* sink = nullptr;
    static const GridCellClass& Class()
    {
        static const GridCellClass cls{"RecordingCell", [] { return static_cast<CGridCellBase*>(new RecordingCell); }};
        return cls;
    }
    const GridCellClass& GetClass() const override { return Class(); }
    bool PrintCell(DrawContext* dc, int32_t row, int32_t col, Rect rect) override
    {
        if (sink)
            sink->push_back(CCellID(row, col));
        return CGridCell::PrintCell(dc, row, col, rect);
    }
};

TEST(GridPrint, PageCountsWithAndWithoutWysiwyg)
{
    CGridCtrl grid(301, 40, 1, 1);
    for (int32_t c = 0; c < 40; ++c)
        grid.SetColumnWidth(c, 60);
    // Without WYSIWYG every page is one page wide: the count is the row pages.
    const int32_t plain = grid.CountPrintPages(Paper());
    EXPECT_GT(plain, 1);
    grid.SetColumnCount(10);
    EXPECT_GT(grid.CountPrintPages(Paper()), plain); // narrower: a shorter logical page holds fewer rows
    grid.SetColumnCount(40);
    grid.EnableWysiwygPrinting(true);
    const int32_t wysiwyg = grid.CountPrintPages(Paper());
    // 39 columns of 60 on a page of about 594 units: several pages across.
    EXPECT_GT(wysiwyg, plain);
    grid.SetColumnCount(2);
    const int32_t narrow = grid.CountPrintPages(Paper());
    EXPECT_EQ(wysiwyg % narrow, 0); // pages across x pages down
    EXPECT_GE(wysiwyg / narrow, 4);
}

TEST(GridPrint, ThirdOfSevenPagesShowsItsFooterAndItsRows)
{
    PrintGrid grid(2, 3, 1, 0);
    grid.EnableWysiwygPrinting(true);
    // Add rows until the layout takes seven pages.
    while (grid.CountPrintPages(Paper()) < 7)
        grid.SetRowCount(grid.GetRowCount() + 1);
    ASSERT_EQ(grid.CountPrintPages(Paper()), 7);
    const auto pages = grid.RenderPrintPages(Paper(), 3, 3);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(grid.footers.size(), 1u);
    EXPECT_EQ(grid.footers[0], "Page 3 of 7");
    EXPECT_EQ(FormatPageFooter(3, 7), "Page 3 of 7");
    EXPECT_EQ(pages[0].Width(), MetricsOf(Paper()).horzRes);
    if (const char* shots = std::getenv("KX_SHOTS"))
        pages[0].Image()->save(QDir(shots).filePath("grid_print_page3.png"));
}

TEST(GridPrint, SecondPageAcrossRepeatsTheHeadingsAndGoesOnWhereTheFirstStopped)
{
    std::vector<CCellID> printed;
    RecordingCell::sink = &printed;
    PrintGrid grid;
    grid.SetDefaultCellType(RecordingCell::Class());
    grid.SetRowCount(6);
    grid.SetColumnCount(30);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int32_t c = 0; c < 30; ++c)
        grid.SetColumnWidth(c, 100);
    grid.EnableWysiwygPrinting(true);
    const int32_t pages = grid.CountPrintPages(Paper());
    ASSERT_GE(pages, 2);
    grid.RenderPrintPages(Paper(), 1, 1);
    int32_t lastOnFirst = 0;
    for (const CCellID& c : printed)
        if (c.row == 2)
            lastOnFirst = std::max(lastOnFirst, c.col);
    printed.clear();
    grid.RenderPrintPages(Paper(), 2, 2);
    std::vector<int32_t> headingCols;
    bool fixedColumn = false;
    for (const CCellID& c : printed) {
        if (c.row == 0)
            headingCols.push_back(c.col);
        if (c.row == 2 && c.col == 0)
            fixedColumn = true;
    }
    RecordingCell::sink = nullptr;
    ASSERT_GE(headingCols.size(), 2u);
    EXPECT_EQ(headingCols[0], 0);                // the fixed column first
    EXPECT_EQ(headingCols[1], lastOnFirst + 1);  // then the first that did not fit
    EXPECT_TRUE(fixedColumn);
}

TEST(GridPrint, NoFixedRowsNoHeadingBand)
{
    std::vector<CCellID> printed;
    RecordingCell::sink = &printed;
    CGridCtrl grid;
    grid.SetDefaultCellType(RecordingCell::Class());
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.RenderPrintPages(Paper(), 1, 1);
    RecordingCell::sink = nullptr;
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.front(), CCellID(0, 0)); // the body starts at the first row
    EXPECT_EQ(printed.size(), 6u);
}

} // namespace
