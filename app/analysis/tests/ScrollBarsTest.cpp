// The analysis view's own scroll bars: clicks on the arrows and the track,
// held parts repeating after five ticks and paging up to the pressed point,
// thumb drags to both ends, ranges that leave nothing to scroll, pages
// larger than the range, and the design mode that locks both bars.
#include "app/analysis/ScrollBars.h"

#include "app/shell/GlblSysData.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

bool g_held = false;
bool Held() { return g_held; }

using platform::MK_LBUTTON;
using platform::Rect;

const Rect kVertical{380, 0, 400, 400};   // 20 wide, 400 tall: a track of 360
const Rect kHorizontal{0, 380, 400, 400}; // 400 wide, 20 tall

struct ScrollBarCase : ::testing::Test {
    ScrollBarCase() { g_held = false; }
    ~ScrollBarCase() override { SysData().m_bDesignMode = 0; }

    ScrollBar64 Vertical(int32_t page, int64_t range)
    {
        ScrollBar64 bar;
        bar.Create(kVertical);
        bar.SetParams(page, 0, range, 40, 0);
        bar.SetButtonQuery(&Held);
        bar.SetPosition(0);
        return bar;
    }
    ScrollBar32 Horizontal(int32_t page, int32_t range)
    {
        ScrollBar32 bar;
        bar.Create(kHorizontal);
        bar.SetParams(page, range, 40);
        bar.SetButtonQuery(&Held);
        return bar;
    }
};

TEST_F(ScrollBarCase, NothingToScrollKeepsThePositionAtZeroWhateverIsClicked)
{
    // Range 0 and 1 of the sample bar, and a column bar whose page is its range.
    for (int64_t range : {int64_t(0), int64_t(1)}) {
        ScrollBar64 bar = Vertical(10, range);
        for (int y : {5, 390, 30, 200, 370}) {
            EXPECT_EQ(bar.OnButtonDown(0, 390, y), 0) << "range " << range << ", y " << y;
            g_held = true;
            for (int tick = 0; tick < 8; ++tick)
                EXPECT_EQ(bar.Repeat(), 0);
            g_held = false;
            bar.OnButtonUp();
        }
        EXPECT_EQ(bar.OnMouseMove(MK_LBUTTON, 390, 1000), 0);
    }
    ScrollBar32 columns = Horizontal(6, 6);
    for (int x : {5, 395, 30, 200, 370}) {
        EXPECT_EQ(columns.OnButtonDown(0, x, 390), 0) << "x " << x;
        columns.OnButtonUp();
    }
}

TEST_F(ScrollBarCase, ThumbLengthFollowsPageOverRangeWithinTheTrack)
{
    struct Case {
        int32_t page;
        int64_t range;
        float length;
    } cases[] = {
        {100, 1000, 40.0f},  // page / range of the bar's 400 pixels
        {2000, 1000, 360.0f}, // a page larger than the range: the whole track
        {10, 0, 360.0f},      // nothing to scroll: the whole track
        {1, 100000000, 5.0f}, // a tiny page: the shortest thumb
    };
    for (const Case& c : cases) {
        ScrollBar64 bar = Vertical(c.page, c.range);
        EXPECT_FLOAT_EQ(bar.ThumbLength(), c.length) << c.page << " of " << c.range;
        EXPECT_GE(bar.ThumbRect().top, kVertical.top + ViewScrollBar::kArrow);
        EXPECT_LE(bar.ThumbRect().bottom, kVertical.bottom - ViewScrollBar::kArrow);
    }
}

TEST_F(ScrollBarCase, AHeldArrowStepsOnceWaitsFiveTicksThenRepeats)
{
    ScrollBar64 bar = Vertical(10, 1000);
    EXPECT_EQ(bar.OnButtonDown(0, 390, 395), 1) << "the second arrow steps at once";
    EXPECT_EQ(bar.GetPressedPart(), ViewScrollBar::kSecondArrow);
    g_held = true;
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(bar.Repeat(), 1) << "idle tick " << tick;
    EXPECT_EQ(bar.Repeat(), 2);
    EXPECT_EQ(bar.Repeat(), 3);
    g_held = false;
    EXPECT_EQ(bar.Repeat(), 3) << "the button went up";
    EXPECT_EQ(bar.OnButtonUp(), -1);
    EXPECT_EQ(bar.GetPressedPart(), ViewScrollBar::kNoPart);
    EXPECT_EQ(bar.OnButtonUp(), 0) << "nothing was pressed any more";

    EXPECT_EQ(bar.OnButtonDown(0, 390, 5), 2) << "the first arrow steps back";
    bar.OnButtonUp();
    for (int i = 0; i < 4; ++i) {
        bar.OnButtonDown(0, 390, 5);
        bar.OnButtonUp();
    }
    EXPECT_EQ(bar.GetPosition(), 0) << "never below 0";
}

TEST_F(ScrollBarCase, HoldingTheTrackPagesUntilTheThumbCoversThePressedPoint)
{
    ScrollBar64 bar = Vertical(10, 1000);
    EXPECT_EQ(bar.OnButtonDown(0, 390, 300), 10) << "a page toward the point at once";
    EXPECT_EQ(bar.GetPressedPart(), ViewScrollBar::kTrackAfter);
    g_held = true;
    int64_t last = bar.GetPosition();
    for (int tick = 0; tick < 200; ++tick)
        last = bar.Repeat();
    EXPECT_LE(bar.ThumbRect().top, 300);
    EXPECT_GT(bar.ThumbRect().bottom, 300);
    EXPECT_EQ(last % 10, 0) << "whole pages";
    EXPECT_EQ(bar.Repeat(), last) << "it stops there";
    g_held = false;
    bar.OnButtonUp();

    // And back: the track above the thumb pages backward to the point.
    EXPECT_EQ(bar.OnButtonDown(0, 390, 100), last - 10);
    g_held = true;
    for (int tick = 0; tick < 200; ++tick)
        bar.Repeat();
    EXPECT_LE(bar.ThumbRect().top, 100);
    EXPECT_GT(bar.ThumbRect().bottom, 100);
}

TEST_F(ScrollBarCase, DraggingTheThumbPastEitherEndGivesTheEndPositions)
{
    ScrollBar64 bar = Vertical(10, 1000);
    ASSERT_EQ(bar.ThumbRect().top, 20);
    bar.OnButtonDown(MK_LBUTTON, 390, 22);
    ASSERT_TRUE(bar.IsDragging());
    // 36 pixels of the 360-pixel mapping are a tenth of the range.
    EXPECT_EQ(bar.OnMouseMove(MK_LBUTTON, 390, 58), 100);
    EXPECT_EQ(bar.ThumbRect().top, 56);
    EXPECT_EQ(bar.OnMouseMove(MK_LBUTTON, 390, 5000), 999);
    EXPECT_EQ(bar.ThumbRect().bottom, 380) << "the thumb stops at the arrow";
    EXPECT_EQ(bar.OnMouseMove(MK_LBUTTON, 390, -5000), 0);
    EXPECT_EQ(bar.ThumbRect().top, 20);
    EXPECT_EQ(bar.OnButtonUp(), -1);
    EXPECT_EQ(bar.OnMouseMove(MK_LBUTTON, 390, 300), 0) << "the drag ended with the release";

    ScrollBar32 columns = Horizontal(10, 100);
    const int thumb = columns.ThumbRect().left + 1;
    columns.OnButtonDown(MK_LBUTTON, thumb, 390);
    ASSERT_TRUE(columns.IsDragging());
    EXPECT_EQ(columns.OnMouseMove(MK_LBUTTON, 5000, 390), 90) << "range - page";
    EXPECT_EQ(columns.OnMouseMove(MK_LBUTTON, -5000, 390), 0);
    EXPECT_EQ(columns.OnMouseMove(0, 5000, 390), 0) << "a move without the button ends the drag";
}

TEST_F(ScrollBarCase, ThePageStepOfTheColumnBarStopsAtRangeMinusPage)
{
    ScrollBar32 columns = Horizontal(4, 10);
    EXPECT_EQ(columns.OnButtonDown(0, 350, 390), 4);
    columns.OnButtonUp();
    EXPECT_EQ(columns.OnButtonDown(0, 350, 390), 6) << "not beyond range - page";
    columns.OnButtonUp();
    EXPECT_EQ(columns.OnButtonDown(0, 395, 390), 6) << "nor with the arrow";
}

TEST_F(ScrollBarCase, DesignModeLocksBothBars)
{
    ScrollBar64 bar = Vertical(10, 1000);
    bar.SetPosition(50);
    SysData().m_bDesignMode = 1;
    EXPECT_EQ(bar.OnButtonDown(0, 390, 395), 50);
    EXPECT_EQ(bar.OnButtonDown(0, 390, 300), 50);
    g_held = true;
    EXPECT_EQ(bar.Repeat(), 50);
    ScrollBar32 columns = Horizontal(4, 10);
    EXPECT_EQ(columns.OnButtonDown(0, 395, 390), 0);
}

} // namespace
