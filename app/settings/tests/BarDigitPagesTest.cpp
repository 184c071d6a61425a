// The bar and digital sheet pages in the settings pane and their data items'
// advanced pages, and the window root and picture group pages: which control
// writes which field of the sheet and of its data items, driven as a user
// does; Cancel of an advanced page gives every record back byte for byte.

#include "PageFixture.h"

#include "app/settings/DlgDispBKGD.h"
#include "app/settings/DlgMoniRoot.h"
#include "app/settings/DlgSheetBar.h"
#include "app/settings/DlgSheetBarDat.h"
#include "app/settings/DlgSheetDigit.h"
#include "app/settings/DlgSheetDigitDat.h"
#include "app/settings/SettingsPageTable.h"
#include "app/sheetview/SheetFields.h"

#include <functional>

namespace {

using namespace pagetest;
namespace SF = SheetField;
namespace CF = SheetChannelField;
using Bar = CDlgSheetBar;
using BarDat = CDlgSheetBarDat;
using Digit = CDlgSheetDigit;
using DigitDat = CDlgSheetDigitDat;

// Sheet pages are shown directly, while the data items' advanced pages run modally through Run;
// both write straight into the tree's records, where the tests look for the result. Design mode is
// a global in SysData(), so the constructor clears it for each test.
struct BarDigitPages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{0};
    RequestWindow window;

    BarDigitPages()
    {
        tree.AddDevice(4, "No1:TW8400");
        tree.AddDevice(2, "No2:TW8400");
        SysData().m_bDesignMode = 0;
    }
    // DoModal returns only when the dialog closes, so the driving code has to be handed over
    // beforehand. It must finish by closing the dialog with OK, Cancel or Escape. The cast relies
    // on the opened dialog being the Page built below, and the captured reference stays valid
    // because the dialog has ended before Run returns. The result is the button's code, such as
    // IDOK.
    template <typename Page>
    int Run(CTreeData* item, const std::function<void(Page&)>& drive)
    {
        user.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            drive(static_cast<Page&>(d));
        });
        Page page(*item, &window, &window);
        return page.DoModal();
    }
    // Reads the same 32-bit field from each child in sibling order. Comparing the list with one of
    // a fixed length checks the number of items as well as their values.
    static std::vector<int32_t> ItemWords(CTreeData* sheet, size_t offset)
    {
        std::vector<int32_t> words;
        for (CTreeData* n = sheet->FirstChild(); n; n = n->Next())
            words.push_back(n->Record().I32(offset));
        return words;
    }
};

TEST_F(BarDigitPages, TheBarSheetWritesItsFieldsAndTheScaleAndStyleIntoEveryItem)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 3);
    // Starts from 0 so that the single click of the "D value" case has to store 1.
    sheet->Record().SetI32(SF::kDCursor, 0);
    CDlgSheetBar page(*sheet, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    const CTreeRecord& r = sheet->Record();
    // A stored value often differs from the chosen row: row 3 is split 4, sweep 90 or transparency
    // 30, and row 2 is offset 45 but style 2. The title and frame fields hold "off" flags, so a
    // click that hides the title stores 1, not 0.
    struct Case {
        const char* what;
        std::function<void()> act;
        size_t field;
        int32_t value;
        size_t itemField; // 0: the sheet's own field
    } cases[] = {
        {"split 4", [&] { Choose(page, Bar::IDC_SPLIT, 3); }, SF::kBarSplit, 4, CF::kBarSplit},
        {"split 8", [&] { Choose(page, Bar::IDC_SPLIT, 6); }, SF::kBarSplit, 8, CF::kBarSplit},
        {"decimals", [&] { Choose(page, Bar::IDC_DECIMALS, 2); }, SF::kBarDecimals, 2, CF::kBarDecimals},
        {"meter", [&] { Choose(page, Bar::IDC_STYLE, 2); }, SF::kBarStyle, 2, CF::kBarStyle},
        {"sweep 90", [&] { Choose(page, Bar::IDC_GAP, 3); }, SF::kBarSweep, 90, CF::kBarSweep},
        {"offset 45", [&] { Choose(page, Bar::IDC_OFFSET, 2); }, SF::kBarOffset, 45, CF::kBarOffset},
        {"transparency 30%", [&] { Choose(page, Bar::IDC_TRANSPARENCY, 3); }, SF::kTransparency, 30, 0},
        {"direction", [&] { Choose(page, Bar::IDC_DIRECTION, 1); }, SF::kBarLayout, 1, 0},
        {"D value", [&] { Click(page, Bar::IDC_SHOW_D); }, SF::kDCursor, 1, 0},
        {"title off", [&] { Click(page, Bar::IDC_SHOW_TITLE); }, SF::kBarTitleOff, 1, 0},
        {"frame off", [&] { Click(page, Bar::IDC_SHOW_FRAME); }, SF::kBarFrameOff, 1, 0},
        {"scale display", [&] { Click(page, Bar::IDC_SCALE); }, SF::kCommonScale, 1, 0},
    };
    // The cases share one page and run in order, so each works on what the earlier ones left;
    // split, for example, goes to 4 and then to 8. The update counter is read anew before each
    // action, so every control has to report its own change.
    for (const Case& c : cases) {
        const int before = tree.doc.updates;
        c.act();
        EXPECT_EQ(r.I32(c.field), c.value) << c.what;
        EXPECT_GT(tree.doc.updates, before) << c.what << " reports the change";
        // Scale and style fields are copied into the three items, hence a vector of three equal
        // values. Transparency, direction and the display switches are checked in the sheet alone.
        if (c.itemField != 0) {
            EXPECT_EQ(ItemWords(sheet, c.itemField), std::vector<int32_t>(3, c.value)) << c.what;
        }
    }
    // Looks at the controls again after the later cases: transparency 30 must still be row 3, not
    // fall back when other fields are written.
    EXPECT_EQ(page.GetCurSel(Bar::IDC_TRANSPARENCY), 3);
    EXPECT_EQ(page.GetToggle(Bar::IDC_SCALE), 1);
}

TEST_F(BarDigitPages, OnlyAMeterHasASweepAndAnOffset)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 1);
    CDlgSheetBar page(*sheet, &window);
    ShowPage(page);
    // Style 2 is the meter. Having it first and last, with the other two between, shows that the
    // sweep and offset lists are switched off and also come back.
    for (int style : {2, 0, 1, 2}) {
        Choose(page, Bar::IDC_STYLE, style);
        EXPECT_EQ(page.IsEnabled(Bar::IDC_GAP), style == 2) << style;
        EXPECT_EQ(page.IsEnabled(Bar::IDC_OFFSET), style == 2) << style;
    }
}

TEST_F(BarDigitPages, StoredNumbersSelectTheirRowsAndUnknownOnesTheLast)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 1);
    CTreeRecord& r = sheet->Record();
    // The numbers go into the record before the page is built, since this test is about the rows
    // selected on opening.
    r.SetI32(SF::kBarSweep, 90);
    r.SetI32(SF::kBarOffset, 7); // no such row
    r.SetI32(SF::kBarSplit, 6);
    r.SetI32(SF::kTransparency, 30);
    CDlgSheetBar page(*sheet, &window);
    ShowPage(page);
    EXPECT_EQ(page.GetItemText(Bar::IDC_GAP, page.GetCurSel(Bar::IDC_GAP)), "90");
    // 7 is not among the offsets, so the last of the 23 rows is selected, row 22 with the text
    // 345. The list therefore has a selection even for a number it does not know.
    EXPECT_EQ(page.GetCurSel(Bar::IDC_OFFSET), page.GetCount(Bar::IDC_OFFSET) - 1);
    EXPECT_EQ(page.GetItemText(Bar::IDC_OFFSET, page.GetCurSel(Bar::IDC_OFFSET)), "345");
    // Compared by text because the row number is not the value: split 6 has to be found by its
    // number.
    EXPECT_EQ(page.GetItemText(Bar::IDC_SPLIT, page.GetCurSel(Bar::IDC_SPLIT)), "6");
    EXPECT_EQ(page.GetCurSel(Bar::IDC_TRANSPARENCY), 3);
    EXPECT_EQ(CDlgBarPage::Offsets().size(), 23u);
    EXPECT_EQ(CDlgBarPage::Sweeps().size(), 13u);
}

TEST_F(BarDigitPages, TheBarScaleShowsTheDefaultRangeAndTypedLimitsGoToEveryItem)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 2);
    CTreeRecord& r = sheet->Record();
    // The default range is put into the sheet's own record, which the sheet page reads through the
    // same channel field offsets as an item.
    r.SetF64(CF::kRangeHigh, 10.0);
    r.SetF64(CF::kRangeLow, -10.0);
    CDlgSheetBar page(*sheet, &window);
    ShowPage(page);
    EXPECT_EQ(page.GetText(Bar::IDC_YMAX), CDlgSettingsPage::FormatNumber(10.0, "% .4f"));
    EXPECT_EQ(page.GetText(Bar::IDC_YMIN), CDlgSettingsPage::FormatNumber(-10.0, "% .4f"));
    // In scale mode 0 the limits are shown but cannot be edited; mode 1 opens them.
    EXPECT_FALSE(page.IsEnabled(Bar::IDC_YMAX));
    Choose(page, Bar::IDC_SCALE_MODE, 1);
    EXPECT_TRUE(page.IsEnabled(Bar::IDC_YMAX));
    // The mode chosen on the sheet reaches both items, not just the sheet's record.
    EXPECT_EQ(ItemWords(sheet, CF::kScaleMode), (std::vector<int32_t>{1, 1}));
    Type(page, Bar::IDC_YMAX, "250");
    // Only the upper limit was typed, yet both limits arrive in each item: 250 as typed, and -10
    // as the low limit the page was showing from the default range. An item left with a new high
    // and an old low would draw a wrong scale.
    for (CTreeData* n = sheet->FirstChild(); n; n = n->Next()) {
        EXPECT_EQ(n->Record().F64(CF::kFixedHigh), 250.0);
        EXPECT_EQ(n->Record().F64(CF::kFixedLow), -10.0);
    }
    EXPECT_EQ(r.F64(CF::kFixedHigh), 250.0);
    // Not a number: the user is told, every record keeps its value.
    user.ExpectMessage("abc", platform::IDOK);
    Type(page, Bar::IDC_YMIN, "abc");
    EXPECT_EQ(r.F64(CF::kFixedLow), -10.0);
    // The edit goes back to the stored number, so the refused text does not stay on the screen as
    // if it were in use.
    EXPECT_EQ(page.GetText(Bar::IDC_YMIN), CDlgSettingsPage::FormatNumber(-10.0, "% .4f"));
}

TEST_F(BarDigitPages, TheBarSheetButtonsAskTheWindowAndTheNameIsStored)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 1);
    CDlgSheetBar page(*sheet, &window);
    ShowPage(page);
    Type(page, Bar::IDC_NAME, "Pressure bars");
    EXPECT_EQ(sheet->Name(), "Pressure bars");
    Click(page, Bar::IDC_DATA_ADDITION);
    Click(page, Bar::IDC_SHEET_DELETE);
    // Lets queued requests reach the window. Both clicks come before it, so the check below also
    // covers that they arrive in the order of the clicks.
    QApplication::processEvents();
    ASSERT_EQ(window.requests.size(), 2u);
    EXPECT_EQ(window.requests[0].code, uintptr_t(CDlgSettingsPage::kAddObject));
    EXPECT_EQ(window.requests[1].code, uintptr_t(CDlgSettingsPage::kDeleteSelected));
}

TEST_F(BarDigitPages, TheBarItemPageChoosesItsChannelAndCancelGivesEverythingBack)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 2);
    CTreeData* item = sheet->FirstChild();
    // Both records are saved because the item's page writes into both: channel and style into the
    // item, transparency into the sheet.
    const std::vector<uint8_t> sheetBefore = Bytes(*sheet), itemBefore = Bytes(*item);
    EXPECT_EQ(Run<BarDat>(item,
                          [&](BarDat& d) {
                              EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
                              Choose(d, BarDat::IDC_CHANNEL, 2);
                              // Channels count from 0 in the list and from 1 in the name, so row 2
                              // gives CH3. The name changes at once, before OK.
                              EXPECT_EQ(item->Name(), "No1:CH3:D1");
                              Choose(d, BarDat::IDC_STYLE, 2);
                              EXPECT_TRUE(d.IsEnabled(BarDat::IDC_GAP));
                              Choose(d, BarDat::IDC_GAP, 3);
                              EXPECT_EQ(item->Record().I32(CF::kBarSweep), 90);
                              Choose(d, BarDat::IDC_TRANSPARENCY, 7);
                              // Row 7 is 70 percent. Transparency belongs to the sheet, and the
                              // item's own word at the same offset has to stay 0.
                              EXPECT_EQ(sheet->Record().I32(SF::kTransparency), 70);
                              EXPECT_EQ(item->Record().I32(SF::kTransparency), 0);
                              // Everything chosen above is already in the records at this point.
                              // Cancel therefore has to undo real writes, which the byte
                              // comparison below checks for the sheet and the item alike.
                              Click(d, BarDat::IDC_CANCEL);
                          }),
              platform::IDCANCEL);
    EXPECT_EQ(Bytes(*sheet), sheetBefore);
    EXPECT_EQ(Bytes(*item), itemBefore);
}

TEST_F(BarDigitPages, TheBarItemPageKeepsItsOwnScaleOnOk)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 2);
    CTreeData* item = sheet->FirstChild();
    EXPECT_EQ(Run<BarDat>(item,
                          [&](BarDat& d) {
                              // A new item begins in scale mode 0, where its limits are closed;
                              // mode 1 has to be chosen before anything can be typed.
                              EXPECT_FALSE(d.IsEnabled(BarDat::IDC_YMAX));
                              Choose(d, BarDat::IDC_SCALE_MODE, 1);
                              Type(d, BarDat::IDC_YMAX, "5");
                              // The edit is not left after this text, unlike the upper limit
                              // above. -5 in the record shows that a value still being typed is
                              // not lost when the user goes on and presses OK.
                              TypeOnly(d, BarDat::IDC_YMIN, "-5");
                              Choose(d, BarDat::IDC_SPLIT, 1);
                              Click(d, BarDat::IDC_OK);
                          }),
              platform::IDOK);
    const CTreeRecord& r = item->Record();
    EXPECT_EQ(r.I32(CF::kScaleMode), 1);
    EXPECT_EQ(r.F64(CF::kFixedHigh), 5.0);
    EXPECT_EQ(r.F64(CF::kFixedLow), -5.0);
    // Split row 1 stands for 2.
    EXPECT_EQ(r.I32(CF::kBarSplit), 2);
    // Only this item: its sibling keeps its values.
    EXPECT_EQ(item->Next()->Record().I32(CF::kScaleMode), 0);
}

TEST_F(BarDigitPages, TheDigitalSheetWritesNameAndTransparency)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kDigitalSheet, "Digital1", 2);
    CDlgSheetDigit page(*sheet, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    Choose(page, Digit::IDC_TRANSPARENCY, 5);
    // Transparency goes in steps of ten here as well, so row 5 is stored as 50.
    EXPECT_EQ(sheet->Record().I32(SF::kTransparency), 50);
    Type(page, Digit::IDC_NAME, "Values");
    EXPECT_EQ(sheet->Name(), "Values");
    Click(page, Digit::IDC_DATA_ADDITION);
    QApplication::processEvents();
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].code, uintptr_t(CDlgSettingsPage::kAddObject));
}

TEST_F(BarDigitPages, TheDigitalItemTakesItsDevicePrefixAndPutsTransparencyInTheSheet)
{
    CTreeData* sheet = tree.AddSheet(TreeKind::kDigitalSheet, "Digital1", 1);
    CTreeData* item = sheet->FirstChild();
    // Device index 1 is No2, which has two channels. Row 1 is then its second channel, and the
    // name is built from both: No2:CH2:D2.
    item->Record().SetI32(CF::kDevice, 1);
    item->Record().SetI32(CF::kChannel, 0);
    EXPECT_EQ(Run<DigitDat>(item,
                            [&](DigitDat& d) {
                                EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
                                Choose(d, DigitDat::IDC_CHANNEL, 1);
                                Choose(d, DigitDat::IDC_TRANSPARENCY, 7);
                                Click(d, DigitDat::IDC_OK);
                            }),
              platform::IDOK);
    EXPECT_EQ(item->Name(), "No2:CH2:D2");
    EXPECT_EQ(item->Record().I32(CF::kChannel), 1);
    EXPECT_EQ(sheet->Record().I32(SF::kTransparency), 70);
    // As on the bar item's page, the transparency chosen for an item is kept in its sheet and the
    // item's word stays 0.
    EXPECT_EQ(item->Record().I32(SF::kTransparency), 0);
}

TEST_F(BarDigitPages, WithChannelLabelsTheItemNameIsReadOnlyAndCancelRestores)
{
    // The option sits in the window root's record, not in the sheet or item, and is set before the
    // page opens because the edit's state is checked as soon as it is shown.
    tree.windowRoot->Record().SetI32(WindowField::kLabelOption, 1);
    CTreeData* sheet = tree.AddSheet(TreeKind::kDigitalSheet, "Digital1", 1);
    CTreeData* item = sheet->FirstChild();
    const std::vector<uint8_t> sheetBefore = Bytes(*sheet), itemBefore = Bytes(*item);
    EXPECT_EQ(Run<DigitDat>(item,
                            [&](DigitDat& d) {
                                // The Qt widget itself is needed here: read-only is not the same
                                // as disabled, which is what IsEnabled tells.
                                auto* edit = qobject_cast<QLineEdit*>(d.Control(DigitDat::IDC_NAME));
                                ASSERT_NE(edit, nullptr);
                                EXPECT_TRUE(edit->isReadOnly());
                                Choose(d, DigitDat::IDC_CHANNEL, 3);
                                Choose(d, DigitDat::IDC_TRANSPARENCY, 2);
                                // Closes with the Escape key instead of the button. It has to end
                                // as Cancel too and give back both the channel and the sheet's
                                // transparency.
                                QTest::keyClick(d.Widget(), Qt::Key_Escape);
                            }),
              platform::IDCANCEL);
    EXPECT_EQ(Bytes(*sheet), sheetBefore);
    EXPECT_EQ(Bytes(*item), itemBefore);
}

TEST_F(BarDigitPages, TheAddButtonsOfTheWindowRootAndPictureGroupWorkOnlyInDesignMode)
{
    CTreeData* pictures = tree.Add(tree.window, TreeKind::kPictureGroup);
    // The flag is set before each pair of pages is built, so both modes are seen on freshly opened
    // pages.
    for (int design : {0, 1}) {
        SysData().m_bDesignMode = design;
        CDlgMoniRoot root(*tree.windowRoot, &window);
        CDlgDispBKGD group(*pictures, &window);
        ShowPage(root);
        ShowPage(group);
        EXPECT_EQ(root.IsEnabled(CDlgMoniRoot::IDC_DISPLAY_ADDITION), design == 1);
        EXPECT_EQ(group.IsEnabled(CDlgDispBKGD::IDC_IMAGE_ADDITION), design == 1);
        // The buttons are clicked in the second pass alone. The count of two therefore holds one
        // request from each page, the root's first with lParam 0 and the picture group's second
        // with the kind to add.
        if (design == 1) {
            Click(root, CDlgMoniRoot::IDC_DISPLAY_ADDITION);
            Click(group, CDlgDispBKGD::IDC_IMAGE_ADDITION);
            QApplication::processEvents();
            ASSERT_EQ(window.requests.size(), 2u);
            EXPECT_EQ(window.requests[0].lParam, 0);
            EXPECT_EQ(window.requests[1].lParam, TreeKind::kPicture);
        }
    }
    // The flag is global and outlives the fixture, so it is put back for tests in other files of
    // the same program.
    SysData().m_bDesignMode = 0;
}

TEST_F(BarDigitPages, TheProgramsTableMakesThePagesOfTheNewKinds)
{
    CSettingsPageTable table;
    // Sheets and groups have a page for the pane, while the data items below have a modal page;
    // the two are looked up separately.
    for (int32_t kind : {TreeKind::kWindowRoot, TreeKind::kPictureGroup, TreeKind::kBarSheet,
                         TreeKind::kDigitalSheet})
        EXPECT_TRUE(table.HasPage(kind)) << std::hex << kind;
    for (int32_t kind : {TreeKind::kBarChannel, TreeKind::kDigitalChannel})
        EXPECT_TRUE(table.HasModal(kind)) << std::hex << kind;
    CTreeData* sheet = tree.AddSheet(TreeKind::kBarSheet, "Bar1", 1);
    auto page = table.MakePage(SettingsPageKind::SheetBar, *sheet, &window);
    ASSERT_NE(page, nullptr);
    // MakePage gives the page by a base type, so the cast is what proves that the bar sheet's own
    // class was made.
    EXPECT_NE(dynamic_cast<CDlgSheetBar*>(page.get()), nullptr);
}

} // namespace
