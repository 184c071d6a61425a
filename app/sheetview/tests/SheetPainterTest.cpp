// The common steps of sheet drawing: frame, background, title, bands, grid,
// the value-to-row mapping, and where a channel entry takes its label from.
#include "SheetViewFixture.h"

#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetPainter.h"
#include "framework/Amp.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace sheettest;
using platform::Bitmap;
using platform::DrawContext;

// Gives each test a 400 x 300 sheet and a bitmap of the same size, filled with a colour that
// stands for "not painted": a pixel that still reads 0x123456 afterwards was left alone. The
// drawing context used for the fill ends with the constructor, so each test opens its own on the
// bitmap.
struct PainterCase : ::testing::Test {
    PainterCase()
    {
        sheet = tree.Add(tree.sheets, TreeKind::kYtSheet, "Y-T1", {0, 0, 1000, 1000});
        sheet->SetObjectRect(TreeRect{0, 0, 400, 300});
        bitmap.Create(400, 300);
        DrawContext dc(bitmap);
        dc.FillSolidRect(Rect{0, 0, 400, 300}, 0x123456);
    }
    SheetTree tree;
    CTreeData* sheet = nullptr;
    Bitmap bitmap;
};

TEST_F(PainterCase, FrameTitleAndBandsOnScreen)
{
    DrawContext dc(bitmap);
    SheetPaintSetup setup;
    SheetPainter p(dc, *sheet, setup);
    p.DrawFrame(0xA08080, 1);
    EXPECT_EQ(p.Inner(), (Rect{5, 5, 395, 295})) << "4 x scale in, the frame, then one more";
    p.FillBackground(0xFFFFFF, 0);
    p.DrawTitle(0);
    // 390 / 20 + 10 is 29, so the cap of 15 wins and the channel area starts at 5 + 15 = 20. The
    // frame and the title come before the rows because each takes its share off the area that the
    // rows divide.
    EXPECT_EQ(p.TitleFontHeight(), 15) << "min(390 / 20 + 10, 15)";
    EXPECT_EQ(p.ChannelArea(), (Rect{5, 20, 395, 295}));
    const auto rows = p.Rows(3, false);
    ASSERT_EQ(rows.size(), 3u);
    // The area is 275 pixels high and 275 / 3 is 91 in whole pixels, so the first band ends at 20
    // + 91 = 111. Three bands of 91 would stop at 293; the last one has to reach 295 all the same.
    EXPECT_EQ(rows[0], (Rect{5, 20, 395, 111}));
    EXPECT_EQ(rows[2].bottom, 295);
    EXPECT_EQ(p.Rows(2, true)[1], p.ChannelArea()) << "overlay: every channel uses the whole area";
    EXPECT_TRUE(p.Rows(0, false).empty());
    EXPECT_EQ(bitmap.GetPixel(4, 100), 0x000000u) << "3-D frame, black top-left";
    // Column 395 is the first one to the right of the inner area, so it belongs to the frame's
    // light side.
    EXPECT_EQ(bitmap.GetPixel(395, 100), 0xFFFFFFu);
    EXPECT_EQ(bitmap.GetPixel(300, 7), 0x404040u) << "title bar";
    EXPECT_EQ(bitmap.GetPixel(300, 200), 0xFFFFFFu) << "background";
    EXPECT_EQ(bitmap.GetPixel(2, 100), 0x123456u) << "outside the frame untouched";
}

TEST_F(PainterCase, HiddenFrameAndTitleLeaveTheWholeRectangle)
{
    DrawContext dc(bitmap);
    SheetPaintSetup setup;
    setup.options.frameOff = true;
    setup.options.titleOff = true;
    SheetPainter p(dc, *sheet, setup);
    p.DrawFrame(0xA08080, 1);
    p.DrawTitle(0);
    // DrawFrame and DrawTitle are still called; the options make them draw nothing. One pixel is
    // still taken off each side.
    EXPECT_EQ(p.ChannelArea(), (Rect{1, 1, 399, 299}));
    EXPECT_EQ(bitmap.GetPixel(4, 100), 0x123456u);
}

TEST_F(PainterCase, ChannelUnderAPointCountsEveryChild)
{
    CTreeData* a = tree.AddChannel(sheet, 0, 0, "a", false);
    CTreeData* b = tree.AddChannel(sheet, 0, 1, "b");
    SheetPainter::StoreRect(*b, SheetChannelField::kBandRect, Rect{0, 100, 400, 200});
    DrawContext dc(bitmap);
    SheetPainter p(dc, *sheet, SheetPaintSetup{});
    EXPECT_EQ(p.Channels(), std::vector<CTreeData*>{b});
    // The result is a position counted from 1 that includes unchecked entries: a holds place 1, so
    // b is 2 although Channels() lists b alone. A height outside the stored bands gives 0.
    EXPECT_EQ(p.ChannelAt(150), 2);
    EXPECT_EQ(p.ChannelAt(250), 0);
    (void)a;
}

TEST_F(PainterCase, GridLinesByStepLeaveOutTheFarEdge)
{
    DrawContext dc(bitmap);
    SheetPaintSetup setup;
    setup.grid = 0x0000FF;
    SheetPainter p(dc, *sheet, setup);
    const Rect plot{100, 100, 300, 200};
    p.DrawTimeGrid(plot, 1000.0, 250.0); // lines at 150, 200, 250; the fourth falls on the right edge
    p.DrawValueGrid(plot, 10.0, 5.0);     // one line at the middle; the second on the top edge
    // A column or row counts once if one of three neighbouring pixels has the grid colour, so a
    // line with gaps is still found. The probes stay near the plot's top-left corner, away from
    // the crossing lines at 150.
    int vertical = 0, horizontal = 0;
    for (int x = 100; x < 300; ++x)
        for (int y = 101; y < 104; ++y)
            if (bitmap.GetPixel(x, y) == 0x0000FFu) {
                ++vertical;
                break;
            }
    for (int y = 100; y < 200; ++y)
        for (int x = 101; x < 104; ++x)
            if (bitmap.GetPixel(x, y) == 0x0000FFu) {
                ++horizontal;
                break;
            }
    EXPECT_EQ(vertical, 3);
    EXPECT_EQ(horizontal, 1);
    // Steps that would draw nothing sensible draw nothing: 0, negative, no span.
    p.DrawTimeGrid(plot, 0.0, 1.0);
    p.DrawTimeGrid(plot, 100.0, 0.0);
    p.DrawValueGrid(plot, 10.0, -1.0);
}

TEST(ValueRow, ZeroAndHugeSpansStayInsideTheInt)
{
    EXPECT_EQ(ValueRow(5.0, 0.0, 10.0, 100), 50);
    EXPECT_EQ(ValueRow(3.0, 3.0, 3.0, 100), 50) << "a zero span draws at the middle";
    // 1 / 1e-300 x 100 is far beyond an int, and converting such a double is undefined in C++, so
    // the result is held at 16777216 either way.
    EXPECT_EQ(ValueRow(1.0, 0.0, 1e-300, 100), 1 << 24);
    // NaN compares false with any limit, so it needs its own answer: the middle row, as for a zero
    // span.
    EXPECT_EQ(ValueRow(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0, 100), 50);
    EXPECT_EQ(ValueRow(-1e300, 0.0, 1.0, 100), -(1 << 24));
}

class Tables : public SheetChannelTables {
public:
    int TableDeviceCount() const override { return 1; }
    int TableChannelCount(int d) const override { return d == 0 ? int(ranges.size()) : 0; }
    const DISP_RANGE* TableRange(int d, int c) const override
    {
        // The pointer leads into the vector, so adding another range may leave it dangling.
        return d == 0 && c >= 0 && c < int(ranges.size()) ? &ranges[size_t(c)] : nullptr;
    }
    CCalc* TableCalc() const override { return nullptr; }
    std::vector<DISP_RANGE> ranges;
};

TEST(SheetChannelSource, DeviceChannelsMissingChannelsAndCalculationsWithoutManager)
{
    Tables tables;
    DISP_RANGE r;
    r.upper = 10.0;
    r.lower = -10.0;
    r.unit = "V";
    r.color = 0x00FF00;
    tables.ranges.push_back(r);
    SheetChannelSource s = ResolveSheetChannel(tables, 0, 0);
    EXPECT_FALSE(s.missing);
    EXPECT_FALSE(s.calc);
    EXPECT_EQ(s.unit, "V");
    EXPECT_EQ(s.colour, 0x00FF00u);
    EXPECT_EQ(s.high, 10.0);
    EXPECT_EQ(s.low, -10.0);
    s = ResolveSheetChannel(tables, 0, 5);
    EXPECT_TRUE(s.missing);
    // The same variable held green and "V" before, so this also shows that nothing of the earlier
    // channel is left over.
    EXPECT_EQ(s.colour, 0u);
    EXPECT_TRUE(s.unit.empty());
    s = ResolveSheetChannel(tables, 1, 0); // the calculation position, no manager
    EXPECT_TRUE(s.calc);
    EXPECT_TRUE(s.missing);
    // With one device, index 1 is the calculation position; indexes past it and negative ones are
    // missing.
    EXPECT_TRUE(ResolveSheetChannel(tables, 7, 0).missing);
    EXPECT_TRUE(ResolveSheetChannel(tables, -1, 0).missing);
}

} // namespace
