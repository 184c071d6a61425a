// What drives an analysis view besides drawing: the display request moving
// the shown position and its range, the refresh tick stepping a running
// auto-run control, and the presses the control and the data table's bars
// take (the bars only while the table shows them, a double click on them
// as one more press), and the wheel over the table.
#include "AnalyseViewFixture.h"

#include "app/analysis/AutoRunCtrl.h"
#include "app/analysis/ScrollBars.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

using namespace anatest;

struct ControlCase : ViewCase {
    void Open(int64_t samples = 1000)
    {
        Make(samples, [](int ch, int64_t i) { return double(ch) + double(i % 7); });
        AddSheet(TreeKind::kYtSheet, {20, 100, 840, 980}, {{0, 0}, {0, 1}, {0, 2}});
        Render(800, 600);
    }
    int64_t Window(size_t field) const { return doc->GetWindowNode()->Record().I64(field); }
    platform::Point Centre(const platform::Rect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(ControlCase, ThePositionRequestMovesTheShownRangeWithIt)
{
    Open();
    const struct {
        int64_t request;
        int64_t first, last, current;
    } cases[] = {
        {150, 100, 199, 150},  // inside: the range stays
        {50, 50, 149, 50},     // before it: the range starts there
        {500, 401, 500, 500},  // after it: the range ends there
        {5000, 900, 999, 999}, // past the end: the last sample
        {-7, 0, 99, 0},
    };
    for (const auto& c : cases) {
        SetRange(100, 199, 120);
        doc->m_nRequestPos = c.request;
        doc->m_nDispRequest = CAutoRunCtrl::kRequestPosition;
        view->PeriodicRefresh(0);
        EXPECT_EQ(doc->m_nDispRequest, 0);
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), c.first) << c.request;
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), c.last) << c.request;
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), c.current) << c.request;
    }
}

TEST_F(ControlCase, TheAutoRunControlTakesItsPressesAndStepsOnTheTick)
{
    Open();
    SetRange(0, 99, 0);
    CAutoRunCtrl& control = doc->m_autoRun;
    ASSERT_FALSE(control.Bounds().IsEmpty()) << "laid out by the furniture";
    const platform::Point forward = Centre(control.ButtonRect(CAutoRunCtrl::kForward));
    view->OnLButtonDown(platform::MK_LBUTTON, forward);
    view->OnLButtonUp(0, forward);
    view->PeriodicRefresh(0);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), 1);

    const int64_t step = control.Step();
    const platform::Point run = Centre(control.ButtonRect(CAutoRunCtrl::kRun));
    view->OnLButtonDown(platform::MK_LBUTTON, run);
    view->OnLButtonUp(0, run);
    ASSERT_TRUE(control.IsRunning());
    view->PeriodicRefresh(0); // the press's step
    view->PeriodicRefresh(0); // one tick's step
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), 1 + 2 * step);
}

TEST_F(ControlCase, TheTableBarsTakePressesOnlyWhileTheTableShowsThem)
{
    Open(5000);
    doc->SetWaveMode(0);
    Render(800, 600);
    ASSERT_NE(doc->m_pScrollBar64, nullptr);
    const platform::Point arrow = Centre(doc->m_pScrollBar64->SecondArrowRect());
    const int64_t first = view->TableFirstSample();
    view->OnLButtonDown(platform::MK_LBUTTON, arrow);
    view->OnLButtonUp(0, arrow);
    Render(800, 600);
    EXPECT_EQ(view->TableFirstSample(), first + 1);

    doc->SetWaveMode(1);
    Render(800, 600);
    view->OnLButtonDown(platform::MK_LBUTTON, arrow);
    view->OnLButtonUp(0, arrow);
    EXPECT_EQ(view->ScrollPosition64(), first + 1) << "waves display: the bar is not there";
}

// A second click quick enough to be a double click is one more press of
// the bar (a page on the track); the wheel over the table scrolls its rows
// a few at a notch, and elsewhere leaves them.
TEST_F(ControlCase, ADoubleClickOnTheTableBarPagesAndTheWheelScrollsTheRows)
{
    Open(5000);
    doc->SetWaveMode(0);
    Render(800, 600);
    ASSERT_NE(doc->m_pScrollBar64, nullptr);
    ScrollBar64& bar = *doc->m_pScrollBar64;
    const int page = bar.Page();
    ASSERT_GT(page, 1);
    const int64_t first = view->TableFirstSample();
    const platform::Rect thumb = bar.ThumbRect();
    const platform::Point track{Centre(thumb).x, (thumb.bottom + bar.SecondArrowRect().top) / 2};
    view->OnLButtonDown(platform::MK_LBUTTON, track);
    view->OnLButtonUp(0, track);
    view->OnLButtonDblClk(platform::MK_LBUTTON, track);
    view->OnLButtonUp(0, track);
    Render(800, 600);
    EXPECT_EQ(view->TableFirstSample(), first + 2 * page);

    const int lines = std::max(1, platform::GetWheelScrollLines());
    const platform::Point table{thumb.left - 100, Centre(thumb).y};
    EXPECT_TRUE(view->OnMouseWheel(0, -2 * 120, table));
    Render(800, 600);
    EXPECT_EQ(view->TableFirstSample(), first + 2 * page + 2 * lines);
    EXPECT_TRUE(view->OnMouseWheel(0, 60, table)); // half a notch: kept for the next
    EXPECT_TRUE(view->OnMouseWheel(0, 60, table));
    Render(800, 600);
    EXPECT_EQ(view->TableFirstSample(), first + 2 * page + lines);
    EXPECT_TRUE(view->OnMouseWheel(0, 120 * 1000, table));
    Render(800, 600);
    EXPECT_EQ(view->TableFirstSample(), 0) << "not before the first sample";
    EXPECT_FALSE(view->OnMouseWheel(0, -120, platform::Point{2, 2})) << "outside the table";
}

} // namespace
