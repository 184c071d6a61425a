// The display window's page: the view range and auto-run step typed in an
// analysis window are held inside the recording, points per sheet inside
// their limits, the thumbnail channel chosen on one page is taken by the
// next, and Cancel of the modal page gives both records back.

#include "PageFixture.h"

#include "app/draw/ChannelLabels.h"
#include "app/settings/DlgDispRoot.h"
#include "app/sheetview/SheetFields.h"

#include <tuple>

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
        {D::IDC_STEP, "0", WF::kAutoStep, 1},
        {D::IDC_STEP, "-5", WF::kAutoStep, 1},
        {D::IDC_STEP, "250", WF::kAutoStep, 100},      // a tenth of the samples
        {D::IDC_STEP, "40", WF::kAutoStep, 40},
        {D::IDC_POINTS, "99999999999999999999", WF::kDisplayCount, 16384},
    };
    for (const Case& c : cases) {
        Type(page, c.id, c.typed);
        EXPECT_EQ(W().I64(c.field), c.stored) << c.typed;
        EXPECT_EQ(page.GetText(c.id), std::to_string(c.stored)) << c.typed;
    }
    // Not a number: told, and the window keeps its value and shows it.
    for (int id : {D::IDC_START, D::IDC_STEP, D::IDC_POINTS}) {
        const std::vector<uint8_t> before = Bytes(*tree.windowRoot);
        user.ExpectMessage("12x", platform::IDOK);
        Type(page, id, "12x");
        EXPECT_EQ(Bytes(*tree.windowRoot), before) << id;
    }
    EXPECT_EQ(page.GetText(D::IDC_START), "300");
    EXPECT_EQ(page.GetText(D::IDC_STEP), "40");
}

TEST_F(DispRootPage, AStepOfARecordingOfFewerThanTenSamplesIsOne)
{
    for (const auto& [count, typed, stored] : {std::tuple<int64_t, int64_t, int64_t>{5, 3, 1}, {0, 7, 1},
                                                {10, 7, 1}, {1'000'000, 99'999, 99'999},
                                                {1'000'000, INT64_MAX, 100'000}})
        EXPECT_EQ(D::ClampStep(typed, count), stored) << count << " " << typed;
}

TEST_F(DispRootPage, RepeatThumbnailDrawingAndNamesThatFollowTheirChannels)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T", 2);
    CTreeData* item = sheet->FirstChild();
    item->SetName("Mine");
    W().SetI32(WF::kLabelOption, 0);
    D page(*tree.window, &window, true);
    ShowPage(page);
    EXPECT_TRUE(page.IsVisible(D::IDC_POINTS_XY_LABEL));
    EXPECT_FALSE(page.IsVisible(D::IDC_POINTS_LABEL));
    Click(page, D::IDC_REPEAT);
    EXPECT_EQ(W().I32(WF::kAutoRepeat), 1);
    Click(page, D::IDC_REPEAT);
    EXPECT_EQ(W().I32(WF::kAutoRepeat), 0);
    EXPECT_EQ(page.GetCurSel(D::IDC_THUMB_INDEX), 0);
    Choose(page, D::IDC_THUMB_INDEX, 1);
    EXPECT_EQ(W().I32(WF::kThumbIndex), 1);
    // Switched on, the names follow at once; switched off, they stay.
    Click(page, D::IDC_SYNC_NAMES);
    EXPECT_EQ(W().I32(WF::kLabelOption), 1);
    std::string label;
    EXPECT_EQ(item->Name(), MakeChannelLabel(label, *item, 0, 0));
    Click(page, D::IDC_SYNC_NAMES);
    EXPECT_EQ(W().I32(WF::kLabelOption), 0);
    EXPECT_EQ(item->Name(), label);
}

TEST_F(DispRootPage, ANameIsCutBeforeADoubleByteCharacterItWouldSplit)
{
    D page(*tree.window, &window, true);
    ShowPage(page);
    // 61 single bytes and then a two-byte character: the 64-byte field
    // takes 62 bytes, so the character stays out whole.
    const std::string name = std::string(61, 'a') + "\xE3\x81\x82"; // U+3042, two bytes in CP932
    Type(page, D::IDC_NAME, name);
    EXPECT_EQ(tree.window->Name(), std::string(61, 'a'));
    Type(page, D::IDC_NAME, std::string(60, 'b') + "\xE3\x81\x82");
    EXPECT_EQ(tree.window->Name(), std::string(60, 'b') + "\xE3\x81\x82");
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
    for (int id : {D::IDC_START, D::IDC_END, D::IDC_CURSOR, D::IDC_STEP, D::IDC_REPEAT, D::IDC_THUMB_INDEX,
                   D::IDC_TRIG_POINT, D::IDC_THUMB_DEVICE, D::IDC_THUMB_CHANNEL})
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_TRUE(page.IsVisible(D::IDC_POINTS_LABEL));
    EXPECT_FALSE(page.IsVisible(D::IDC_POINTS_XY_LABEL));
    Type(page, D::IDC_POINTS, "300");
    EXPECT_EQ(live.windowRoot->Record().I64(WF::kDisplayCount), 300);
}

// The three add buttons ask the window for a Y-T, an X-Y and a digital
// sheet, in design mode or not.
TEST_F(DispRootPage, TheAddButtonsAskForAYtAnXyAndADigitalSheet)
{
    for (const int design : {0, 1}) {
        SysData().m_bDesignMode = design;
        window.requests.clear();
        D page(*tree.window, &window, true);
        ShowPage(page);
        EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
        for (const auto& [id, kind] : {std::pair{D::IDC_ADD_YT, TreeKind::kYtSheet},
                                       std::pair{D::IDC_ADD_XY, TreeKind::kXySheet},
                                       std::pair{D::IDC_ADD_DIGITAL, TreeKind::kDigitalSheet}}) {
            EXPECT_TRUE(page.IsEnabled(id)) << id;
            const size_t before = window.requests.size();
            Click(page, id);
            ASSERT_EQ(window.requests.size(), before + 1) << id;
            EXPECT_EQ(window.requests.back().code, uintptr_t(CDlgSettingsPage::kAddObject));
            EXPECT_EQ(window.requests.back().lParam, kind);
        }
    }
    SysData().m_bDesignMode = 0;
}

// An acquisition window holding samples 5000 to 20999 shows 1,000 of them:
// the start and end typed move its shown range and set its points per
// sheet, held inside what it holds; an end at the newest sample follows
// what arrives again.
TEST_F(DispRootPage, StartAndEndTypedMoveAnAcquisitionWindowsShownRange)
{
    PageTree live{0};
    live.AddDevice(2, "No1:TW8400");
    CTreeRecord& w = live.windowRoot->Record();
    w.SetI64(WF::kDisplayCount, 1000);
    live.doc.heldFirst = 5000;
    live.doc.held = 16000;
    D page(*live.window, &window, true);
    ShowPage(page);
    // The many-channel interface lets the range be typed (the program's
    // connection mode; the test has no program).
    for (int id : {D::IDC_START, D::IDC_END})
        page.Enable(id, true);
    EXPECT_EQ(page.GetText(D::IDC_START), "20000");
    EXPECT_EQ(page.GetText(D::IDC_END), "20999");
    struct Case {
        int id;
        const char* typed;
        int64_t shownFirst, points;
        const char *start, *end;
    } cases[] = {
        {D::IDC_START, "12000", 12000, 9000, "12000", "20999"},  // the end stays
        {D::IDC_END, "14999", 12000, 3000, "12000", "14999"},
        {D::IDC_START, "100", 5000, 10000, "5000", "14999"},     // before the oldest held sample
        {D::IDC_START, "14998", 14996, 4, "14996", "14999"},    // at the end: the least window
        {D::IDC_END, "14000", 14996, 4, "14996", "14999"},       // before the start: the least window
        {D::IDC_END, "-3", 14996, 4, "14996", "14999"},
        {D::IDC_END, "16000", 14996, 1005, "14996", "16000"},
        {D::IDC_END, "99999", LiveShownRange::kFollowNewest, 6004, "14996", "20999"}, // follows again
    };
    for (const Case& c : cases) {
        Type(page, c.id, c.typed);
        EXPECT_EQ(live.doc.shownFirst, c.shownFirst) << c.typed;
        EXPECT_EQ(w.I64(WF::kDisplayCount), c.points) << c.typed;
        EXPECT_EQ(page.GetText(D::IDC_START), c.start) << c.typed;
        EXPECT_EQ(page.GetText(D::IDC_END), c.end) << c.typed;
    }
    // Following, the range moves on with the samples that arrive.
    live.doc.heldFirst += 500;
    page.RefreshOnTimer();
    EXPECT_EQ(page.GetText(D::IDC_START), "15496");
    EXPECT_EQ(page.GetText(D::IDC_END), "21499");
    // Not a number: told, and the range stays.
    user.ExpectMessage("1x", platform::IDOK);
    Type(page, D::IDC_START, "1x");
    EXPECT_EQ(live.doc.shownFirst, LiveShownRange::kFollowNewest);
    EXPECT_EQ(page.GetText(D::IDC_START), "15496");
    // Fewer samples held than a sheet shows: nothing to move.
    live.doc.held = 3000;
    w.SetI64(WF::kDisplayCount, 4000);
    page.RefreshOnTimer();
    Type(page, D::IDC_START, "5600");
    EXPECT_EQ(live.doc.shownFirst, LiveShownRange::kFollowNewest);
    EXPECT_EQ(w.I64(WF::kDisplayCount), 4000);
}

// Where the window's sheets stand among the samples it holds.
TEST(LiveShownRangePlace, AWindowStandsInsideTheHeldSamples)
{
    struct Case {
        int64_t heldFirst, held, span, shownFirst, index, count;
    } cases[] = {
        {0, 100, 40, LiveShownRange::kFollowNewest, 60, 40},
        {0, 30, 40, LiveShownRange::kFollowNewest, 0, 30},
        {1000, 100, 40, 1010, 10, 40},
        {1000, 100, 40, 900, 0, 40},   // left the held samples: the oldest
        {1000, 100, 40, 1090, 60, 40}, // too new for a whole window
        {1000, 0, 40, 1010, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t index = -1, count = -1;
        LiveShownRange::Place(c.heldFirst, c.held, c.span, c.shownFirst, index, count);
        EXPECT_EQ(index, c.index) << c.shownFirst;
        EXPECT_EQ(count, c.count) << c.shownFirst;
    }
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

TEST_F(DispRootPage, CancelOfTheModalPageGivesBothRecordsBackByteForByte)
{
    W().SetI64(WF::kDisplayCount, 0); // the page shows 1024 for it
    const std::vector<uint8_t> window0 = Bytes(*tree.windowRoot), entry0 = Bytes(*tree.window);
    for (bool escape : {false, true}) {
        user.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            Type(d, D::IDC_NAME, "Other");
            Type(d, D::IDC_START, "250");
            Type(d, D::IDC_STEP, "9");
            Click(d, D::IDC_REPEAT);
            Choose(d, D::IDC_THUMB_INDEX, 1);
            Click(d, D::IDC_TRIG_POINT);
            TypeOnly(d, D::IDC_POINTS, "512");
            if (escape)
                d.PressEscape();
            else
                Click(d, D::IDC_CANCEL);
        });
        D page(*tree.window, &window, false);
        EXPECT_EQ(page.DoModal(), platform::IDCANCEL);
        EXPECT_EQ(Bytes(*tree.windowRoot), window0) << escape;
        EXPECT_EQ(Bytes(*tree.window), entry0) << escape;
    }
}

// Cancel of the modal page in an acquisition window also puts its shown
// range back where it was.
TEST_F(DispRootPage, CancelOfTheModalPagePutsTheShownRangeBack)
{
    PageTree live{0};
    live.AddDevice(2, "No1:TW8400");
    live.windowRoot->Record().SetI64(WF::kDisplayCount, 100);
    live.doc.held = 1000;
    const std::vector<uint8_t> window0 = Bytes(*live.windowRoot);
    user.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        d.Enable(D::IDC_START, true);
        Type(d, D::IDC_START, "200");
        EXPECT_EQ(live.doc.shownFirst, 200);
        Click(d, D::IDC_CANCEL);
    });
    D page(*live.window, &window, false);
    EXPECT_EQ(page.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(live.doc.shownFirst, LiveShownRange::kFollowNewest);
    EXPECT_EQ(Bytes(*live.windowRoot), window0);
}

} // namespace
