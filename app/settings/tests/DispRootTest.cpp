// The display window's page: the view range typed in an analysis window is
// held inside the recording, points per sheet inside their limits, and the
// thumbnail channel chosen on one page is taken by the next.

#include "PageFixture.h"

#include "app/settings/DlgDispRoot.h"
#include "app/sheetview/SheetFields.h"

namespace {

using namespace pagetest;
namespace WF = WindowField;
namespace LF = LayoutEntryField;
using D = CDlgDispRoot;

struct DispRootPage : ::testing::Test {
    ScriptedUser user;
    PageTree tree{1};
    RequestWindow window;

    DispRootPage()
    {
        tree.AddDevice(4, "No1:TW8400");
        tree.AddDevice(3, "No2:TW8400");
        CTreeRecord& w = tree.windowRoot->Record();
        w.SetI64(WF::kDataLength, 1000);
        w.SetI64(WF::kDisplayStart, 100);
        w.SetI64(WF::kDisplayEnd, 500);
        w.SetI64(WF::kDisplayCurrent, 200);
        D::ForgetLastThumbnail();
        SysData().m_bDesignMode = 0;
    }
    CTreeRecord& W() { return tree.windowRoot->Record(); }
};

TEST_F(DispRootPage, TheRangeTypedIsHeldInsideTheRecording)
{
    D page(*tree.window, &window, true);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    struct Case {
        int id;
        const char* typed;
        size_t field;
        int64_t stored;
    } cases[] = {
        {D::IDC_START, "700", WF::kDisplayStart, 499}, // beyond the end: end - 1
        {D::IDC_START, "-5", WF::kDisplayStart, 0},
        {D::IDC_END, "5000", WF::kDisplayEnd, 999},     // the last sample
        {D::IDC_START, "300", WF::kDisplayStart, 300},
        {D::IDC_END, "100", WF::kDisplayEnd, 301},      // at or before the start: start + 1
        {D::IDC_CURSOR, "-1", WF::kDisplayCurrent, 0},
        {D::IDC_CURSOR, "1000", WF::kDisplayCurrent, 999},
        {D::IDC_POINTS, "0", WF::kDisplayCount, 4},
        {D::IDC_POINTS, "2", WF::kDisplayCount, 4},
        {D::IDC_POINTS, "-5", WF::kDisplayCount, 4},
        {D::IDC_POINTS, "20000", WF::kDisplayCount, 16384},
        {D::IDC_POINTS, "2048", WF::kDisplayCount, 2048},
    };
    for (const Case& c : cases) {
        Type(page, c.id, c.typed);
        EXPECT_EQ(W().I64(c.field), c.stored) << c.typed;
        EXPECT_EQ(page.GetText(c.id), std::to_string(c.stored)) << c.typed;
    }
    // Not a number: told, and the window keeps its value.
    user.ExpectMessage("12x", platform::IDOK);
    Type(page, D::IDC_START, "12x");
    EXPECT_EQ(W().I64(WF::kDisplayStart), 300);
}

TEST_F(DispRootPage, AStoredZeroPointsPerSheetShowsTheDefault)
{
    W().SetI64(WF::kDisplayCount, 0);
    D page(*tree.window, &window, true);
    ShowPage(page);
    EXPECT_EQ(page.GetText(D::IDC_POINTS), "1024");
    EXPECT_EQ(W().I64(WF::kDisplayCount), 1024);
}

TEST_F(DispRootPage, AThumbnailChannelChosenIsTakenByTheNextPage)
{
    CTreeData* second = tree.Add(tree.windowRoot, TreeKind::kWindowEntry, "Display2");
    {
        D page(*tree.window, &window, true);
        ShowPage(page);
        Choose(page, D::IDC_THUMB_DEVICE, 1);
        Choose(page, D::IDC_THUMB_CHANNEL, 2);
        EXPECT_EQ(tree.window->Record().I32(LF::kThumbDevice), 1);
        EXPECT_EQ(tree.window->Record().I32(LF::kThumbChannel), 2);
    }
    D next(*second, &window, true);
    ShowPage(next);
    EXPECT_EQ(second->Record().I32(LF::kThumbDevice), 1);
    EXPECT_EQ(second->Record().I32(LF::kThumbChannel), 2);
    EXPECT_EQ(next.GetCurSel(D::IDC_THUMB_DEVICE), 1);
    EXPECT_EQ(next.GetCurSel(D::IDC_THUMB_CHANNEL), 2);
}

TEST_F(DispRootPage, NameTriggerPointTimeAxisAndDeleteOnlyInDesignMode)
{
    D page(*tree.window, &window, true);
    ShowPage(page);
    EXPECT_FALSE(page.IsEnabled(D::IDC_DELETE));
    Type(page, D::IDC_NAME, "Overview");
    EXPECT_EQ(tree.window->Name(), "Overview");
    Click(page, D::IDC_TRIG_POINT);
    EXPECT_EQ(tree.window->Record().I32(LF::kTriggerPoint), 1);
    Choose(page, D::IDC_TIME_AXIS, 2);
    EXPECT_EQ(W().I32(WF::kTimeMode), 2);
}

TEST_F(DispRootPage, AnAcquisitionWindowsRangeIsNotTyped)
{
    PageTree live{0};
    live.AddDevice(2, "No1:TW8400");
    D page(*live.window, &window, true);
    ShowPage(page);
    for (int id : {D::IDC_START, D::IDC_END, D::IDC_CURSOR})
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    Type(page, D::IDC_POINTS, "300");
    EXPECT_EQ(live.windowRoot->Record().I64(WF::kDisplayCount), 300);
}

TEST_F(DispRootPage, TheModalPageEndsAsACancelWithTheTypedValuesKept)
{
    user.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
        TypeOnly(d, D::IDC_POINTS, "512");
        Click(d, D::IDC_OK);
    });
    D page(*tree.window, &window, false);
    EXPECT_EQ(page.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(W().I64(WF::kDisplayCount), 512);
}

} // namespace
