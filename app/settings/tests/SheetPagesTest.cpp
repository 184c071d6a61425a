// The Y-T and X-Y sheet pages in the settings pane: which control writes
// which field of the sheet and of every data item, driven as a user does.

#include "PageFixture.h"

#include "app/settings/DlgSheetXY.h"
#include "app/settings/DlgSheetYT.h"
#include "app/sheetview/SheetFields.h"

#include <clocale>
#include <functional>

namespace {

using namespace pagetest;
namespace SF = SheetField;
namespace CF = SheetChannelField;
using YT = CDlgSheetYT;
using XY = CDlgSheetXY;

// Each test gets a fresh fixture: an analysis window's tree with one four-channel device, a
// scripted user that answers message boxes, and a window that records the requests a page sends.
// Tests for the acquisition window build a second tree of their own with 0 in place of 1.
struct SheetPages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{1}; // an analysis window shows the cursor controls too
    RequestWindow window;

    SheetPages()
    {
        tree.AddDevice(4, "No1:TW8400");
        // This flag lives in the global settings rather than in the tree, so a value left by an
        // earlier test would otherwise carry over.
        SysData().m_nIntervalStatShow = 0;
    }
};

TEST_F(SheetPages, YtHandlersWriteTheirFieldsOfTheSheet)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 2);
    // Starting from 0 makes the single click in the table below responsible for the 1 it expects.
    sheet->Record().SetI32(SF::kDCursor, 0);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    const CTreeRecord& r = sheet->Record();
    // The rows run in order on one open page and build on each other: the second cascade click
    // undoes the first, and the grid by hand row opens the spacing edits typed into after the
    // loop.
    struct Case {
        const char* what;
        std::function<void()> act;
        size_t field;
        // This is the value stored in the record, not the index chosen: transparency entry 3
        // stores 30, while decimals entry 2 stores 2.
        int32_t value;
    } cases[] = {
        {"transparency", [&] { Choose(page, YT::IDC_TRANSPARENCY, 3); }, SF::kTransparency, 30},
        {"cascade", [&] { Click(page, YT::IDC_CASCADE); }, SF::kOverlay, 1},
        {"cascade again", [&] { Click(page, YT::IDC_CASCADE); }, SF::kOverlay, 0},
        {"grid", [&] { Click(page, YT::IDC_GRID); }, SF::kGrid, 1},
        {"scale", [&] { Click(page, YT::IDC_SCALE); }, SF::kCommonScale, 1},
        {"DIV display", [&] { Click(page, YT::IDC_DIV_DISPLAY); }, SF::kDivDisplay, 1},
        {"trigger point", [&] { Click(page, YT::IDC_TRIG_POINT); }, SF::kTriggerPoint, 1},
        {"cursor display", [&] { Click(page, YT::IDC_CURSOR_DISPLAY); }, SF::kCursorShown, 1},
        {"D cursor", [&] { Click(page, YT::IDC_D_CURSOR); }, SF::kDCursor, 1},
        {"grid by hand", [&] { Click(page, YT::IDC_AUTO_GRID); }, SF::kGridByStep, 1},
        {"decimals", [&] { Choose(page, YT::IDC_DECIMALS, 2); }, SF::kDecimals, 2},
    };
    for (const Case& c : cases) {
        const int before = tree.doc.updates;
        c.act();
        EXPECT_EQ(r.I32(c.field), c.value) << c.what;
        // Only an increase is required, because one action may report more than once.
        EXPECT_GT(tree.doc.updates, before) << c.what << " reports the change";
    }
    // The toggles show their field: yellow when on.
    EXPECT_EQ(page.GetToggle(YT::IDC_GRID), 1);
    // Cascade was clicked twice, so its toggle must be off again while grid, clicked once, stays
    // on.
    EXPECT_EQ(page.GetToggle(YT::IDC_CASCADE), 0);
    // The decimals went to every data item; the grid spacing edits are open.
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next())
        EXPECT_EQ(item->Record().I32(CF::kDecimals), 2);
    // The edit is open because the grid by hand row set kGridByStep to 1.
    EXPECT_TRUE(page.IsEnabled(YT::IDC_TIME_STEP));
    Type(page, YT::IDC_TIME_STEP, "12.5");
    EXPECT_DOUBLE_EQ(r.F64(SF::kTimeStep), 12.5);
}

TEST_F(SheetPages, ReadoutBoxesFollowTheMaskAndTheCrossChoiceChangesOnlyItsBit)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    // This has to be set before the page opens, since a readout box such as the position one is
    // disabled while the cursor display is off.
    sheet->Record().SetI32(SF::kCursorShown, 1);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    // The mask is read from the record at each call, so every check sees what the last click
    // wrote.
    const auto mask = [&] { return sheet->Record().U32(SF::kReadoutMask); };
    // Each box is switched on and off again, and both the record's bit and the check mark must
    // follow. The loop leaves all of these bits cleared for the steps after it.
    for (const CDlgSheetPage::Readout& r : CDlgSheetPage::kReadouts) {
        Click(page, r.id);
        EXPECT_EQ(mask() & r.bit, r.bit) << r.id;
        EXPECT_EQ(page.GetCheck(r.id), 1) << r.id;
        Click(page, r.id);
        EXPECT_EQ(mask() & r.bit, 0u) << r.id;
        EXPECT_EQ(page.GetCheck(r.id), 0) << r.id;
    }
    Click(page, YT::IDC_READ_MAXIMUM);
    Choose(page, YT::IDC_CURSOR_KIND, 1);
    // The maximum box gives 0x2 and cursor kind 1 gives 0x1000. The sum 0x1002 shows that the
    // choice left the readout bit alone, unlike on the X-Y page, where it replaces the whole
    // field.
    EXPECT_EQ(mask(), 0x1000u | 0x2u);
    const int reports = tree.doc.updates;
    Choose(page, YT::IDC_CURSOR_KIND, 1);
    EXPECT_EQ(tree.doc.updates, reports) << "the same choice again reports nothing";
    // The window's toolbar flips a bit: the page shows it.
    sheet->Record().SetU32(SF::kReadoutMask, mask() ^ 0x4u);
    // The record was changed behind the page's back, so this call is what tells the page. The mask
    // went from 0x1002 to 0x1006, and the minimum box must now be checked.
    page.OnReadoutFlipped(0x4);
    EXPECT_EQ(page.GetCheck(YT::IDC_READ_MINIMUM), 1);
}

TEST_F(SheetPages, CursorDisplayOffReleasesTheStatistics)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    EXPECT_FALSE(page.IsEnabled(YT::IDC_STATISTICS));
    Click(page, YT::IDC_CURSOR_DISPLAY);
    // The rest of the test depends on a click reaching this button, so it stops here if the button
    // is still disabled.
    ASSERT_TRUE(page.IsEnabled(YT::IDC_STATISTICS));
    Click(page, YT::IDC_STATISTICS);
    EXPECT_EQ(SysData().m_nIntervalStatShow, 1);
    // Hiding the cursor must clear the statistics in both places, the button and the global flag,
    // and close the readout boxes that depend on the cursor.
    Click(page, YT::IDC_CURSOR_DISPLAY);
    EXPECT_EQ(page.GetToggle(YT::IDC_STATISTICS), 0);
    EXPECT_EQ(SysData().m_nIntervalStatShow, 0);
    EXPECT_FALSE(page.IsEnabled(YT::IDC_READ_POSITION));
    EXPECT_TRUE(page.IsEnabled(YT::IDC_READ_ARROW)) << "the arrow stays as it is";
    // Showing the cursor again does not bring the statistics back; the user has to switch them on
    // anew.
    Click(page, YT::IDC_CURSOR_DISPLAY);
    EXPECT_EQ(page.GetToggle(YT::IDC_STATISTICS), 0);
}

TEST_F(SheetPages, YtScaleForAllItemsAndRangeZeroingTheSheetOnly)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 3);
    // The items start at 7 and -7 and the sheet at 5 and -5, so the text 5.0000 below proves that
    // the page shows the sheet's limits and not an item's.
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next()) {
        item->Record().SetF64(CF::kFixedHigh, 7);
        item->Record().SetF64(CF::kFixedLow, -7);
    }
    // Scale mode 2 is the one in which the limits can be typed; mode 0 further down closes the
    // edits.
    sheet->Record().SetI32(SF::kScaleMode, 2);
    sheet->Record().SetF64(CF::kFixedHigh, 5);
    sheet->Record().SetF64(CF::kFixedLow, -5);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    EXPECT_EQ(page.GetText(YT::IDC_YMAX), " 5.0000");
    // One typed limit goes to every item together with the sheet's scale mode, so an item ends
    // with both 20 and mode 2.
    Type(page, YT::IDC_YMAX, "20");
    int n = 0;
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next(), ++n) {
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 20);
        EXPECT_EQ(item->Record().I32(CF::kScaleMode), 2);
    }
    // The count guards against an empty loop, which would let the checks inside pass without
    // running.
    EXPECT_EQ(n, 3);
    // Leaving mode 2 zeroes the limits of the sheet and its edits but hands the items only the new
    // mode, so their 20 survives.
    Choose(page, YT::IDC_SCALE_MODE, 0);
    EXPECT_EQ(page.GetText(YT::IDC_YMAX), " 0.0000");
    EXPECT_EQ(page.GetText(YT::IDC_YMIN), " 0.0000");
    EXPECT_DOUBLE_EQ(sheet->Record().F64(CF::kFixedHigh), 0);
    EXPECT_FALSE(page.IsEnabled(YT::IDC_YMAX));
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next()) {
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 20) << "items keep their limits";
        EXPECT_EQ(item->Record().I32(CF::kScaleMode), 0);
    }
    Choose(page, YT::IDC_SCALE_MODE, 2);
    Type(page, YT::IDC_YMIN, "-3");
    // Choosing the mode that is already set must not zero or replace the limit just typed; the
    // items still hold -3.
    Choose(page, YT::IDC_SCALE_MODE, 2);
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next())
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedLow), -3);
}

TEST_F(SheetPages, ASheetWithoutItemsStillTakesTheChangeAndReportsIt)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 0);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    // With no items there is nothing to pass the values on to, so the two reports expected below
    // must come from the change to the sheet alone.
    const int reports = tree.doc.updates;
    Choose(page, YT::IDC_DECIMALS, 4);
    Choose(page, YT::IDC_SCALE_MODE, 1);
    EXPECT_EQ(sheet->Record().I32(SF::kDecimals), 4);
    EXPECT_EQ(sheet->Record().I32(SF::kScaleMode), 1);
    EXPECT_GE(tree.doc.updates, reports + 2);
}

TEST_F(SheetPages, NumbersFollowTheUsersDecimalMarkAndOthersAreRefused)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    // The value step edit takes input only while the grid is set by step.
    sheet->Record().SetI32(SF::kGridByStep, 1);
    sheet->Record().SetF64(SF::kValueStep, 2.5);
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returns.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell this locale's name in two ways. A failed call leaves the current locale as it
    // was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.utf8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    {
        // The inner scope destroys the page before the earlier locale is put back, so the page
        // lives under one decimal mark throughout.
        CDlgSheetYT page(*sheet, &window);
        ShowPage(page);
        EXPECT_EQ(page.GetText(YT::IDC_VALUE_STEP), "2,500");
        EXPECT_EQ(page.GetItemText(YT::IDC_DECIMALS, 2), "#,##");
        Type(page, YT::IDC_VALUE_STEP, "0,25");
        EXPECT_DOUBLE_EQ(sheet->Record().F64(SF::kValueStep), 0.25);
        // The expected message is registered before typing, because the refusal appears while the
        // text is being entered.
        user.ExpectMessage("\"abc\" is not a number", platform::IDOK);
        Type(page, YT::IDC_VALUE_STEP, "abc");
        EXPECT_DOUBLE_EQ(sheet->Record().F64(SF::kValueStep), 0.25) << "the record keeps its value";
        // The refused text is replaced by the record's value, 0.25, written with three decimals
        // and the comma.
        EXPECT_EQ(page.GetText(YT::IDC_VALUE_STEP), "0,250");
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(SheetPages, ButtonsAskTheWindowAndAllocateChannels)
{
    PageTree acquisition(0);
    // SetAmpEnable counts channels from 1, so this disables the channel with index 1. The three
    // items must then receive 0, 2 and 3.
    acquisition.AddDevice(4, "No1:TW8400")->SetAmpEnable(2, 0);
    CTreeData* sheet = acquisition.AddSheet(TreeKind::kYtSheet, "Y-T1", 3);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    Click(page, YT::IDC_DATA_ADDITION);
    Click(page, YT::IDC_SHEET_DELETE);
    // The page carries out neither action itself but asks its window, in click order. The test
    // stops on a wrong count because the lines below index the list.
    ASSERT_EQ(window.requests.size(), 2u);
    EXPECT_EQ(window.requests[0].code, CDlgSettingsPage::kAddObject);
    EXPECT_EQ(window.requests[0].lParam, 0);
    EXPECT_EQ(window.requests[1].code, CDlgSettingsPage::kDeleteSelected);
    Click(page, YT::IDC_AUTO_ALLOCATION);
    std::vector<int32_t> channels;
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next())
        channels.push_back(item->Record().I32(CF::kChannel));
    EXPECT_EQ(channels, (std::vector<int32_t>{0, 2, 3})) << "the enabled channels in turn";
}

// The limit counts bytes of the stored text, not characters: 60 letters and one two-byte character
// make 62, so the whole character is dropped and 60 bytes remain.
TEST_F(SheetPages, NameEditTakes61BytesAndNeverHalfACharacter)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 0);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    Type(page, YT::IDC_NAME, std::string(70, 'n'));
    EXPECT_EQ(sheet->Record().RawName(), std::string(61, 'n'));
    // 60 single bytes and a double-byte character: its lead byte would be the 61st.
    Type(page, YT::IDC_NAME, std::string(60, 'a') + "表");
    EXPECT_EQ(sheet->Record().RawName(), std::string(60, 'a'));
    // Written only while the node is still a Y-T sheet.
    sheet->Record().SetKind(TreeKind::kXySheet);
    Type(page, YT::IDC_NAME, "changed");
    EXPECT_EQ(sheet->Record().RawName(), std::string(60, 'a'));
}

TEST_F(SheetPages, AcquisitionWindowsHideTheCursorControlsAndKeepTheirFields)
{
    PageTree acquisition(0);
    acquisition.AddDevice(2, "No1:TW8400");
    CTreeData* sheet = acquisition.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    // Both fields are filled before the page opens, to show that hiding their controls does not
    // clear or rewrite them.
    sheet->Record().SetU32(SF::kReadoutMask, 0x803);
    sheet->Record().SetI32(SF::kCursorShown, 1);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    for (int id : {YT::IDC_CURSOR_DISPLAY, YT::IDC_STATISTICS, YT::IDC_TRIG_POINT, YT::IDC_READ_POSITION,
                   YT::IDC_CURSOR_KIND, YT::IDC_D_CURSOR})
        EXPECT_FALSE(page.IsVisible(id)) << id;
    EXPECT_EQ(sheet->Record().U32(SF::kReadoutMask), 0x803u);
    EXPECT_EQ(sheet->Record().I32(SF::kCursorShown), 1);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
}

// The fixture's analysis window shows the cursor controls, so this checks the fuller layout; the
// acquisition test above checks the one without them.
TEST_F(SheetPages, YtPageLaysOutCleanly)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CDlgSheetYT page(*sheet, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
}

// ---- X-Y ---------------------------------------------------------------------------------------

TEST_F(SheetPages, XyCrossOverwritesTheWholeFieldAndDecimalsGoToTheirAxisOnly)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 2);
    // Bits are set beforehand so that the exact results 0x1000 and then 0 prove that the choice
    // discards them.
    sheet->Record().SetU32(SF::kReadoutMask, 0x23);
    CDlgSheetXY page(*sheet, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    Choose(page, XY::IDC_CURSOR_KIND, 1);
    EXPECT_EQ(sheet->Record().U32(SF::kReadoutMask), 0x1000u);
    Choose(page, XY::IDC_CURSOR_KIND, 0);
    EXPECT_EQ(sheet->Record().U32(SF::kReadoutMask), 0u);
    Choose(page, XY::IDC_X_DECIMALS, 3);
    // The sheet keeps its X decimals in a field the page defines, while the items use the channel
    // field; the items' Y decimals must stay 0.
    EXPECT_EQ(sheet->Record().I32(XY::kXDecimals), 3);
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next()) {
        EXPECT_EQ(item->Record().I32(CF::kXDecimals), 3);
        EXPECT_EQ(item->Record().I32(CF::kYDecimals), 0);
    }
    Choose(page, XY::IDC_DRAWING_METHOD, 1);
    EXPECT_EQ(sheet->Record().I32(SF::kDots), 1);
    Click(page, XY::IDC_CURSOR_DISPLAY);
    EXPECT_EQ(sheet->Record().I32(SF::kCursorShown), 1);
}

TEST_F(SheetPages, XyOpensWithTheRangeAsPresetAndTypedLimitsGoToTheItemsOnly)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 2);
    CTreeRecord& r = sheet->Record();
    // The X axis has a range but no fixed limits set here, so the page takes 10 and -10 as preset
    // and writes them to the sheet's record too. On the Y axis the high limit 3 counts as set, so
    // the low one stays 0 instead of becoming 1.
    r.SetF64(CF::kXRangeHigh, 10);
    r.SetF64(CF::kXRangeLow, -10);
    r.SetF64(CF::kRangeHigh, 4);
    r.SetF64(CF::kRangeLow, 1);
    r.SetF64(CF::kFixedHigh, 3); // one preset limit set: shown as it is
    r.SetI32(CF::kXScaleMode, 2);
    CDlgSheetXY page(*sheet, &window);
    ShowPage(page);
    EXPECT_EQ(page.GetText(XY::IDC_X_MAX), " 10.0000");
    EXPECT_DOUBLE_EQ(r.F64(CF::kXFixedLow), -10);
    EXPECT_EQ(page.GetText(XY::IDC_Y_MAX), " 3.0000");
    EXPECT_EQ(page.GetText(XY::IDC_Y_MIN), " 0.0000");
    // Each axis follows its own scale mode: X was set to 2 and is open, Y was not and is closed.
    EXPECT_TRUE(page.IsEnabled(XY::IDC_X_MAX));
    EXPECT_FALSE(page.IsEnabled(XY::IDC_Y_MAX));
    Type(page, XY::IDC_X_MAX, "8");
    EXPECT_DOUBLE_EQ(r.F64(CF::kXFixedHigh), 10) << "the sheet keeps its own";
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next()) {
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kXFixedHigh), 8);
        EXPECT_EQ(item->Record().I32(CF::kXScaleMode), 2);
    }
    // Choosing the mode sends the sheet's Y limits along with it, so the items receive the preset
    // 3 without anything being typed.
    Choose(page, XY::IDC_Y_SCALE_MODE, 2);
    EXPECT_EQ(r.I32(CF::kScaleMode), 2);
    for (CTreeData* item = sheet->FirstChild(); item; item = item->Next()) {
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 3);
        EXPECT_EQ(item->Record().I32(CF::kScaleMode), 2);
    }
}

TEST_F(SheetPages, XyInAnAcquisitionWindowHidesTheCursorControls)
{
    PageTree acquisition(0);
    acquisition.AddDevice(2, "No1:TW8400");
    CTreeData* sheet = acquisition.AddSheet(TreeKind::kXySheet, "X-Y1", 1);
    // The cursor choice on this page writes the whole field, so merely opening the page with that
    // control hidden must not trigger such a write.
    sheet->Record().SetU32(SF::kReadoutMask, 0x1000);
    CDlgSheetXY page(*sheet, &window);
    ShowPage(page);
    for (int id : {XY::IDC_CURSOR_DISPLAY, XY::IDC_CURSOR_KIND, XY::IDC_D_CURSOR, XY::IDC_CURSOR_GROUP})
        EXPECT_FALSE(page.IsVisible(id)) << id;
    EXPECT_EQ(sheet->Record().U32(SF::kReadoutMask), 0x1000u);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
}

} // namespace
