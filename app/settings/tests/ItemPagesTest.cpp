// The advanced settings of Y-T and X-Y data items, run modally as the
// windows run them: the channel and its name, the scale of the item and of
// all items, the saved cursors, and Cancel giving everything back.

#include "PageFixture.h"

#include "app/settings/DlgSheetXYDat.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/sheetview/SheetFields.h"
#include "platform/core/Text.h"

#include <QTreeWidget>

namespace {

using namespace pagetest;
namespace SF = SheetField;
namespace CF = SheetChannelField;
using YD = CDlgSheetYTDat;
using XD = CDlgSheetXYDat;

// Members are destroyed in reverse order, so the user goes last: its check for unused answers runs
// after the window and the tree are gone. The tree is built with type 1, which gives its root an
// analysis document.
struct ItemPages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{1};
    RequestWindow window;
    CTreeData* sheet = nullptr;

    ItemPages()
    {
        tree.AddDevice(4, "No1:TW8400");
        // The order of the two calls sets the device numbers, 0 and then 1. The number after them,
        // 2, is the one the tests expect for the calculation channels.
        tree.AddDevice(2, "No2:TW8400");
        tree.Add(tree.calcGroup, TreeKind::kCalcChannel, "F1:Sum");
        // The object of the calculation group holds a reference to this counter, so setting it
        // after the group was made still takes effect.
        tree.host.calcChannels = 1;
        SysData().m_nIntervalStatShow = 0;
    }
    // Runs the item's page with drive as the user's hands.
    int RunYt(CTreeData* item, const std::function<void(YD&)>& drive)
    {
        // The script must be queued before DoModal, which does not return until the page has
        // closed. The cast holds because the page made below is the dialog this entry answers.
        // Each drive ends by closing the page with OK, Cancel or Escape.
        user.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            drive(static_cast<YD&>(d));
        });
        YD page(*item, &window, &window);
        return page.DoModal();
    }
    int RunXy(CTreeData* item, const std::function<void(XD&)>& drive)
    {
        user.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            drive(static_cast<XD&>(d));
        });
        XD page(*item, &window, &window);
        return page.DoModal();
    }
    int32_t SavedCount(CTreeData* item) { return item->Record().I32(CF::kSavedCount); }
    std::string SavedLabel(CTreeData* item, int i)
    {
        // Entry i starts kSavedSize * i bytes after kSavedEntries, and its label is a 32-byte
        // field 64 bytes into the entry. For i = 1 that is kSavedEntries + kSavedSize + 64.
        return platform::GetCp932Field(item->Record().data() + CF::kSavedEntries + CF::kSavedSize * size_t(i) + 64,
                                       32);
    }
};

TEST_F(ItemPages, TheChannelNamesTheItemAndDisplayCalculationNamesTheCalculationChannels)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 2);
    CTreeData* item = sheet->FirstChild();
    EXPECT_EQ(RunYt(item,
                    [&](YD& d) {
                        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
                        // The four entries are the channels of the first device. A failed ASSERT
                        // leaves only this lambda, not the test, so the page would then stay
                        // without its closing click.
                        ASSERT_EQ(d.GetCount(YD::IDC_CHANNEL), 4);
                        Choose(d, YD::IDC_CHANNEL, 2);
                        // The record counts channels from 0 and the name from 1: choice 2 is
                        // stored as 2 and shown as CH3. The record and the name change at once,
                        // before OK.
                        EXPECT_EQ(item->Record().I32(CF::kChannel), 2);
                        EXPECT_EQ(item->Name(), "No1:CH3:D1");
                        EXPECT_EQ(d.GetText(YD::IDC_NAME), "No1:CH3:D1");
                        // With two devices the calculation channels are source 2.
                        Click(d, YD::IDC_DISPLAY_CALC);
                        EXPECT_EQ(item->Record().I32(CF::kDevice), 2);
                        // The channel starts again at 0 when the source changes. The 2 chosen
                        // before would point past the single calculation channel.
                        EXPECT_EQ(item->Record().I32(CF::kChannel), 0);
                        EXPECT_EQ(item->Name(), "Calculation:F1:Sum");
                        Click(d, YD::IDC_DISPLAY_CALC);
                        EXPECT_EQ(item->Record().I32(CF::kDevice), 0);
                        Click(d, YD::IDC_OK);
                    }),
              platform::IDOK);
    // Switching back to the device does not bring CH3 back: the channel is 0 again, so the item
    // ends as CH1.
    EXPECT_EQ(item->Name(), "No1:CH1:D1");
}

TEST_F(ItemPages, ScaleOfTheItemAndOfAllItemsWithTheCommonScale)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 3);
    // With the common scale on, what the page sets for one item has to reach its siblings and the
    // sheet, which the loop after the run checks.
    sheet->Record().SetI32(SF::kCommonScale, 1);
    // The middle item of three is edited, so the spreading is checked both for an item before it
    // and for one after it.
    CTreeData* item = sheet->FirstChild()->Next();
    item->Record().SetF64(CF::kRangeHigh, 10);
    item->Record().SetF64(CF::kRangeLow, -10);
    RunYt(item, [&](YD& d) {
        Choose(d, YD::IDC_SCALE_MODE, 2);
        // Preset limits that were both 0 take the channel's range.
        EXPECT_EQ(d.GetText(YD::IDC_YMAX), " 10.0000");
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedLow), -10);
        Type(d, YD::IDC_YMAX, "20");
        Choose(d, YD::IDC_DECIMALS, 3);
        EXPECT_EQ(d.GetToggle(YD::IDC_SCALE), 1) << "\"All Set\" pressed";
        // Spin: a tenth of the span up; equal limits stay.
        platform::NotifyInfo up;
        up.item = 1;
        d.Fire(YD::IDC_SPIN, platform::Notify::DeltaPos, up);
        // The limits are -10 and the typed 20, a span of 30. A tenth of it is 3, and both limits
        // move by it: 20 + 3 = 23 and -10 + 3 = -7.
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 23);
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedLow), -7);
        Click(d, YD::IDC_OK);
    });
    for (CTreeData* n = sheet->FirstChild(); n; n = n->Next()) {
        EXPECT_EQ(n->Record().I32(CF::kScaleMode), 2);
        EXPECT_DOUBLE_EQ(n->Record().F64(CF::kFixedHigh), 23);
        EXPECT_EQ(n->Record().I32(CF::kDecimals), 3);
    }
    // The sheet's own record takes the mode too, not only the records of its items.
    EXPECT_EQ(sheet->Record().I32(SF::kScaleMode), 2);

    // Equal limits give a span of 0, so a tenth of it is 0 as well and the spin has nothing to
    // move by.
    item->Record().SetF64(CF::kFixedHigh, 5);
    item->Record().SetF64(CF::kFixedLow, 5);
    RunYt(item, [&](YD& d) {
        platform::NotifyInfo down;
        down.item = -1;
        d.Fire(YD::IDC_SPIN, platform::Notify::DeltaPos, down);
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 5);
        Click(d, YD::IDC_OK);
    });
}

TEST_F(ItemPages, AllSetSwitchesTheCommonScaleOfEveryItem)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 3);
    CTreeData* item = sheet->FirstChild();
    RunYt(item, [&](YD& d) {
        Click(d, YD::IDC_SCALE);
        // One click on the button for all items also presses the toggle of the item being edited.
        // X-Y pages differ here: there the item keeps its own choice.
        EXPECT_EQ(d.GetToggle(YD::IDC_COMMON_SCALE_ITEM), 1);
        Click(d, YD::IDC_OK);
    });
    EXPECT_EQ(sheet->Record().I32(SF::kCommonScale), 1);
    for (CTreeData* n = sheet->FirstChild(); n; n = n->Next())
        EXPECT_EQ(n->Record().I32(CF::kScaleTexts), 1);
}

TEST_F(ItemPages, SavedCursorsFillUpToTenDeleteCompactsAndLabelsKeep31Bytes)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    // The saved positions are the display start plus the cursor offsets: 1000 + 10 = 1010 and 1000
    // + 30 = 1030. All of these values must be in the records before the page saves a cursor.
    sheet->Record().SetI32(SF::kCursorShown, 1);
    sheet->Record().SetI32(SF::kCursorOffsetA, 10);
    sheet->Record().SetI32(SF::kCursorOffsetB, 30);
    sheet->Record().SetU32(SF::kReadoutMask, 0x1003);
    tree.windowRoot->Record().SetI64(WindowField::kDisplayStart, 1000);
    CTreeData* item = sheet->FirstChild();
    RunYt(item, [&](YD& d) {
        for (int i = 0; i < 3; ++i)
            Click(d, YD::IDC_SAVE);
        ASSERT_EQ(SavedCount(item), 3);
        EXPECT_EQ(d.GetItemCount(YD::IDC_LIST), 3);
        // This is the offset of entry 0, so adding a field offset to it reads the first saved
        // cursor. Later entries lie further on by multiples of kSavedSize.
        const size_t e = CF::kSavedEntries;
        EXPECT_EQ(item->Record().I64(e + CF::kSavedA), 1010);
        EXPECT_EQ(item->Record().I64(e + CF::kSavedB), 1030);
        // The readout mask was 0x1003. The entry keeps its low bits 0x003 and drops 0x1000.
        EXPECT_EQ(item->Record().U32(e + CF::kSavedMask), 0x003u);
        EXPECT_EQ(SavedLabel(item, 1), "Cursor information 2");
        // The second of three goes: the first and the third stay, in order.
        d.SelectRows({1});
        // The answer has to be queued before the click, because the deletion asks first and goes
        // on only with an answer at hand.
        user.ExpectMessage("Selection cursor information is deleted.", platform::IDOK, platform::MB_OKCANCEL);
        Click(d, YD::IDC_DELETE);
        EXPECT_EQ(SavedCount(item), 2);
        EXPECT_EQ(SavedLabel(item, 0), "Cursor information 1");
        // The third entry moves down to index 1 and keeps its label. Entries are not numbered anew
        // after a deletion.
        EXPECT_EQ(SavedLabel(item, 1), "Cursor information 3");
        // A label typed over 31 bytes keeps the first 31.
        auto* list = qobject_cast<QTreeWidget*>(d.Control(YD::IDC_LIST));
        ASSERT_NE(list, nullptr);
        // Setting the text of a tree item makes the list report a changed item, as an edit in
        // place would, so the page's own handling of the label runs.
        list->topLevelItem(0)->setText(0, QString(40, 'L'));
        // The field has 32 bytes and the last one is needed for the terminator. Each L takes one
        // byte, so 31 of the 40 remain.
        EXPECT_EQ(SavedLabel(item, 0), std::string(31, 'L'));
        // The header switches a column for the selected rows.
        d.SelectRows({0, 1});
        platform::NotifyInfo header;
        header.column = 4;
        d.Fire(YD::IDC_LIST, platform::Notify::HeaderClick, header);
        // Column 4 belongs to bit 0x4, which was clear in the saved mask 0x003. The click
        // therefore turns it on, and row 1 shows its mark too because both rows were selected.
        EXPECT_EQ(item->Record().U32(e + CF::kSavedMask) & 0x4u, 0x4u);
        EXPECT_EQ(d.GetItemText(YD::IDC_LIST, 1, 4), "*");
        // Two entries are left after the deletion, so ten more clicks would make twelve. The last
        // two must change nothing.
        for (int i = 2; i < 12; ++i)
            Click(d, YD::IDC_SAVE);
        EXPECT_EQ(SavedCount(item), 10) << "ten at most";
        Click(d, YD::IDC_OK);
    });
    EXPECT_EQ(SavedCount(item), 10);
}

TEST_F(ItemPages, ASavedCursorCountBeyondTenCountsAsNone)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CTreeData* item = sheet->FirstChild();
    item->Record().SetI32(CF::kSavedCount, 4000);
    RunYt(item, [&](YD& d) {
        EXPECT_EQ(d.GetItemCount(YD::IDC_LIST), 0);
        Click(d, YD::IDC_OK);
    });
    // OK writes the corrected count back, so the 4000 does not survive in the record.
    EXPECT_EQ(SavedCount(item), 0);
}

TEST_F(ItemPages, CancelGivesTheSheetAndItsItemsBackByteForByte)
{
    sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 3);
    // The common scale makes the edits below spread to the other items, so Cancel has to undo
    // changes in records the page was not opened for.
    sheet->Record().SetI32(SF::kCommonScale, 1);
    sheet->Record().SetI32(SF::kCursorShown, 1);
    CTreeData* item = sheet->FirstChild();
    item->Record().SetF64(CF::kRangeHigh, 2);
    // The copies are taken in a fixed order, the sheet first and then its items from first to
    // last. Comparing the outer vectors therefore also notices an item added or lost.
    std::vector<std::vector<uint8_t>> before{Bytes(*sheet)};
    for (CTreeData* n = sheet->FirstChild(); n; n = n->Next())
        before.push_back(Bytes(*n));
    EXPECT_EQ(RunYt(item,
                    [&](YD& d) {
                        Choose(d, YD::IDC_CHANNEL, 3);
                        Choose(d, YD::IDC_SCALE_MODE, 2);
                        Type(d, YD::IDC_YMIN, "-1");
                        Click(d, YD::IDC_GRID);
                        Click(d, YD::IDC_SAVE);
                        Choose(d, YD::IDC_TRANSPARENCY, 5);
                        Click(d, YD::IDC_CANCEL);
                    }),
              platform::IDCANCEL);
    std::vector<std::vector<uint8_t>> after{Bytes(*sheet)};
    for (CTreeData* n = sheet->FirstChild(); n; n = n->Next())
        after.push_back(Bytes(*n));
    EXPECT_EQ(after, before);
}

TEST_F(ItemPages, AnAcquisitionWindowsItemPageIsShorterAndKeepsTheSavedCursors)
{
    // A tree of type 0 has a measuring document instead of an analysis one, and that is what
    // shortens the page. The fixture's own tree plays no part here.
    PageTree acquisition(0);
    acquisition.AddDevice(2, "No1:TW8400");
    sheet = acquisition.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CTreeData* item = sheet->FirstChild();
    item->Record().SetI32(CF::kSavedCount, 2);
    item->Record().SetI32(CF::kSavedEntries, 1);
    RunYt(item, [&](YD& d) {
        EXPECT_FALSE(d.IsVisible(YD::IDC_LIST));
        EXPECT_FALSE(d.IsVisible(YD::IDC_SAVE));
        EXPECT_LT(d.Widget()->height(), 300);
        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
        Click(d, YD::IDC_OK);
    });
    // The page does not show the list, so OK must leave the stored count alone and not write back
    // the empty list.
    EXPECT_EQ(SavedCount(item), 2);
}

// ---- X-Y items ---------------------------------------------------------------------------------

TEST_F(ItemPages, XyChannelsNameOnlyTheirAxis)
{
    sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 1);
    CTreeData* item = sheet->FirstChild();
    item->SetName("Lissajous");
    // The old Y name is a marker: it must still be there after the X channel changes, which shows
    // that the two axes are named separately.
    platform::PutCp932Field(item->Record().data() + CF::kYName, 32, "No1:old");
    RunXy(item, [&](XD& d) {
        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
        Choose(d, XD::IDC_X_CHANNEL, 1);
        EXPECT_EQ(item->Record().I32(CF::kXChannel), 1);
        EXPECT_EQ(platform::GetCp932Field(item->Record().data() + CF::kXName, 32), "No1:CH2:D1");
        EXPECT_EQ(platform::GetCp932Field(item->Record().data() + CF::kYName, 32), "No1:old");
        // Choosing a channel renames a Y-T item, but an X-Y item keeps the name it was given.
        EXPECT_EQ(item->Name(), "Lissajous");
        Click(d, XD::IDC_Y_CALC);
        // kDevice holds the source of the Y axis, so the Y button sets it to 2, the number after
        // the two devices.
        EXPECT_EQ(item->Record().I32(CF::kDevice), 2);
        EXPECT_EQ(platform::GetCp932Field(item->Record().data() + CF::kYName, 32), "Calculation:F1:Sum");
        Click(d, XD::IDC_OK);
    });
}

TEST_F(ItemPages, XyAllSetKeepsTheItemsOwnChoice)
{
    sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 3);
    CTreeData* item = sheet->FirstChild()->Next();
    // The item's own value is set to 0 so that the last checks can tell it apart from its
    // neighbours, which both become 1.
    item->Record().SetI32(CF::kScaleTexts, 0);
    RunXy(item, [&](XD& d) {
        Click(d, XD::IDC_SCALE);
        Click(d, XD::IDC_OK);
    });
    EXPECT_EQ(sheet->Record().I32(SF::kCommonScale), 1);
    EXPECT_EQ(sheet->FirstChild()->Record().I32(CF::kScaleTexts), 1);
    EXPECT_EQ(item->Record().I32(CF::kScaleTexts), 0);
    EXPECT_EQ(item->Next()->Record().I32(CF::kScaleTexts), 1);
}

TEST_F(ItemPages, XyLimitsYOnLeavingXOnOkAndTheRangeWhenBothAreZero)
{
    sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 1);
    CTreeData* item = sheet->FirstChild();
    // The reference stays good throughout, since the page works on this same record. That lets the
    // checks see what is stored before OK.
    CTreeRecord& r = item->Record();
    r.SetI32(CF::kScaleMode, 2);
    r.SetI32(CF::kXScaleMode, 2);
    r.SetF64(CF::kXRangeHigh, 6);
    r.SetF64(CF::kXRangeLow, -6);
    RunXy(item, [&](XD& d) {
        EXPECT_EQ(d.GetText(XD::IDC_X_MAX), " 6.0000");
        Type(d, XD::IDC_X_MAX, "9");
        // The 6 is already in the record, because the limits filled in from the range were stored
        // on opening. Only the typed 9 waits, while a typed Y limit is stored as soon as the edit
        // is left.
        EXPECT_DOUBLE_EQ(r.F64(CF::kXFixedHigh), 6) << "X waits for OK";
        Type(d, XD::IDC_Y_MAX, "4");
        EXPECT_DOUBLE_EQ(r.F64(CF::kFixedHigh), 4);
        Click(d, XD::IDC_OK);
    });
    EXPECT_DOUBLE_EQ(r.F64(CF::kXFixedHigh), 9);
}

TEST_F(ItemPages, XyCancelGivesEverythingBack)
{
    sheet = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 2);
    CTreeData* item = sheet->FirstChild();
    item->Record().SetI32(CF::kScaleMode, 2);
    const auto before = std::pair(Bytes(*sheet), Bytes(*item));
    EXPECT_EQ(RunXy(item,
                    [&](XD& d) {
                        Choose(d, XD::IDC_X_CHANNEL, 2);
                        Click(d, XD::IDC_SCALE);
                        Choose(d, XD::IDC_DRAWING_METHOD, 1);
                        Type(d, XD::IDC_Y_MIN, "-2");
                        // Escape has to end the page the same way as the Cancel button, with
                        // IDCANCEL and the records restored.
                        d.PressEscape();
                    }),
              platform::IDCANCEL);
    EXPECT_EQ(std::pair(Bytes(*sheet), Bytes(*item)), before);
}

} // namespace
