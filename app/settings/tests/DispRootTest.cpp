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

} // namespace
