// The sheet group's "Display settings" dialog, the add-sheet dialog with its
// channel list, and the table that gives each node kind its page.

#include "PageFixture.h"

#include "app/grid/ChannelList.h"
#include "app/grid/GridCellCombo.h"
#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgSheet.h"
#include "app/settings/DlgSheetXY.h"
#include "app/settings/DlgSheetYT.h"
#include "app/settings/SettingsPageTable.h"
#include "app/sheetview/SheetFields.h"

#include <QComboBox>

namespace {

using namespace pagetest;
namespace G = SheetGroupField;
namespace CF = SheetChannelField;
using A = CDisplayObjSetDlg;
using S = CDlgSheet;

// Runs the sheet group's dialogs against a tree with one device and checks the nodes, check marks
// and record fields they leave, and which pages the page table makes. A modal dialog blocks inside
// DoModal, so the tests that open one first queue a function with ExpectDialog; it runs on the
// open dialog, acts as the user and closes it, and the remaining checks follow once DoModal
// returns. The fixture's window takes the requests to add sheets and slots and records opened
// nodes and previews. The shared layout preview is emptied before each test.
struct Container : ::testing::Test {
    ScriptedUser user;
    PageTree tree{0};
    RequestWindow window;

    Container()
    {
        tree.AddDevice(4, "No1:TW8400");
        SysData().m_layoutPreview = platform::Bitmap();
    }
    std::vector<CTreeData*> Sheets(int32_t kind)
    {
        std::vector<CTreeData*> out;
        for (CTreeData* n = tree.sheetGroup->FirstChild(); n; n = n->Next())
            if (n->Kind() == kind)
                out.push_back(n);
        return out;
    }
    std::vector<int32_t> Checks(CTreeData* sheet)
    {
        std::vector<int32_t> out;
        for (CTreeData* n = sheet->FirstChild(); n; n = n->Next())
            out.push_back(n->GetCheck());
        return out;
    }
};

TEST_F(Container, AddingASheetWithoutTheWindowMakesItsSlots)
{
    // A Y-T sheet gets as many slots as the window allows, 32 or 300; an FFT sheet gets 1 although
    // 32 are allowed.
    struct Case {
        int32_t type;
        int limit;
        size_t count;
    } cases[] = {{TreeKind::kYtChannel, 32, 32}, {TreeKind::kYtChannel, 300, 300}, {TreeKind::kFftChannel, 32, 1}};
    for (const Case& c : cases) {
        tree.host.channelSlots = c.limit;
        A dialog(*tree.sheetGroup, c.type, &window, &window);
        dialog.AddSheet(false);
        CTreeData* sheet = dialog.SelectedSheet();
        ASSERT_NE(sheet, nullptr);
        // The dialog is given the kind of the slots; the sheet that holds them has the kind one
        // below.
        EXPECT_EQ(sheet->Kind(), c.type - 1);
        const std::vector<int32_t> checks = Checks(sheet);
        ASSERT_EQ(checks.size(), c.count);
        EXPECT_EQ(checks.front(), kTreeChecked) << "the first slot is shown";
        EXPECT_EQ(std::count(checks.begin(), checks.end(), 0), int(c.count) - 1);
    }
}

TEST_F(Container, AddingStopsWhenTheWindowAddsNothingAndAnUnknownTypeIsAYtSheet)
{
    // The budget runs out while slots are being added: the dialog has to stop there and keep the
    // sheet with the slots it got.
    window.addBudget = 5; // the sheet and four slots
    A dialog(*tree.sheetGroup, TreeKind::kYtChannel, &window, &window);
    dialog.AddSheet(false);
    ASSERT_NE(dialog.SelectedSheet(), nullptr);
    EXPECT_EQ(dialog.SelectedSheet()->CountChildren(), 4);

    window.addBudget = -1;
    // Queued before the constructor runs, because the constructor itself reports the unknown type.
    user.ExpectMessage("sheet type error!", platform::IDOK);
    A odd(*tree.sheetGroup, 0x31501, &window, &window);
    EXPECT_EQ(odd.SheetKind(), TreeKind::kYtSheet);
}

TEST_F(Container, TheDialogChoosesChannelsInItsListAndCountsTheShownSlots)
{
    user.ExpectDialog([&](platform::Dialog& d) {
        auto& dlg = static_cast<A&>(d);
        d.Widget()->show();
        EXPECT_EQ(d.Title(), "Y-T Display channel settings");
        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
        CTreeData* sheet = dlg.SelectedSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->CountChildren(), 32);
        // Two slots shown, each on its own channel chosen in the list.
        Choose(d, A::IDC_NUMBER, 2);
        // Row 2 of the number list shows two slots: the first two are checked and the third stays
        // cleared.
        EXPECT_EQ(Checks(sheet)[0], kTreeChecked);
        EXPECT_EQ(Checks(sheet)[1], kTreeChecked);
        EXPECT_EQ(Checks(sheet)[2], 0);
        CChannelList* list = dlg.ChannelList();
        ASSERT_NE(list, nullptr);
        // Row 0 of the list is the heading, so row 1 is the first slot. It picks entry 2 and row 2
        // picks entry 3, and the entry's index is what the slot stores as its channel.
        for (int row : {1, 2})
            ChooseInList(*list, row, 1, row + 1);
        EXPECT_EQ(sheet->FirstChild()->Record().I32(CF::kChannel), 2);
        EXPECT_EQ(sheet->FirstChild()->Next()->Record().I32(CF::kChannel), 3);
        // "Advanced settings" asks the window for the selected slot's page.
        list->SetSelectedRange(2, 0, 2, 1);
        Click(d, A::IDC_ADVANCED);
        ASSERT_FALSE(window.opened.empty());
        EXPECT_EQ(window.opened.back(), sheet->FirstChild()->Next());
        Click(d, platform::IDCANCEL);
    });
    A dialog(*tree.sheetGroup, TreeKind::kYtChannel, &window, &window);
    dialog.DoModal();
    // The group had no Y-T sheet before; the dialog added one on opening, and Cancel does not take
    // it away.
    EXPECT_EQ(Sheets(TreeKind::kYtSheet).size(), 1u);
}

TEST_F(Container, AutomatedAllocationGivesTheSlotsFromTheSelectedOneOnTheEnabledChannels)
{
    PageTree analysis(1); // the enables are the document's own
    analysis.AddDevice(4, "No1:TW8400");
    // Indexed by channel: 0, 2 and 3 are enabled, 1 is off.
    analysis.doc.enables[0] = {1, 0, 1, 1};
    CTreeData* sheet = analysis.AddSheet(TreeKind::kYtSheet, "Y-T1", 4);
    user.ExpectDialog([&](platform::Dialog& d) {
        auto& dlg = static_cast<A&>(d);
        d.Widget()->show();
        // From the second slot on; the first keeps its channel.
        sheet->FirstChild()->Next()->Record().SetI32(CF::kChannel, 2);
        dlg.ChannelList()->SetSelectedRange(2, 0, 2, 1);
        Click(d, A::IDC_AUTO_ALLOCATION);
        Click(d, platform::IDCANCEL);
    });
    A dialog(*analysis.sheetGroup, TreeKind::kYtChannel, &window, &window);
    dialog.DoModal();
    std::vector<int32_t> channels;
    for (CTreeData* n = sheet->FirstChild(); n && channels.size() < 5; n = n->Next())
        channels.push_back(n->Record().I32(CF::kChannel));
    // Allocation starts from the selected slot's own channel. The first slot lies above the
    // selection and stays at 0, the second keeps 2, the third takes 3, and the fourth and fifth
    // repeat 3 since no enabled channel follows it.
    EXPECT_EQ(channels, (std::vector<int32_t>{0, 2, 3, 3, 3}))
        << "the next enabled channels in turn, the last one kept when none follows";
}

TEST_F(Container, DeletingTheLastSheetOfAKindEmptiesTheList)
{
    tree.AddSheet(TreeKind::kBarSheet, "Graph 1", 32);
    user.ExpectDialog([&](platform::Dialog& d) {
        auto& dlg = static_cast<A&>(d);
        d.Widget()->show();
        EXPECT_TRUE(d.IsEnabled(A::IDC_NUMBER));
        EXPECT_EQ(dlg.ChannelList()->GetRowCount(), 33);
        Click(d, A::IDC_DELETE);
        EXPECT_EQ(dlg.SelectedSheet(), nullptr);
        EXPECT_FALSE(d.IsEnabled(A::IDC_NUMBER));
        EXPECT_EQ(dlg.ChannelList()->GetRowCount(), 1) << "the heading only";
        Click(d, platform::IDCANCEL);
    });
    A dialog(*tree.sheetGroup, TreeKind::kBarChannel, &window, &window);
    dialog.DoModal();
    EXPECT_TRUE(Sheets(TreeKind::kBarSheet).empty());
}

TEST_F(Container, AnFftSheetHasOneSlotAndNoNumber)
{
    user.ExpectDialog([&](platform::Dialog& d) {
        auto& dlg = static_cast<A&>(d);
        EXPECT_FALSE(d.IsEnabled(A::IDC_NUMBER));
        EXPECT_FALSE(d.IsEnabled(A::IDC_AUTO_ALLOCATION));
        EXPECT_EQ(dlg.SelectedSheet()->CountChildren(), 1);
        d.PressEscape();
    });
    A dialog(*tree.sheetGroup, TreeKind::kFftChannel, &window, &window);
    dialog.DoModal();
}

TEST_F(Container, TitleAndFrameBoxesShowTheNegationAndBarSheetsKeepTheirOwnCopy)
{
    CTreeData* bar = tree.AddSheet(TreeKind::kBarSheet, "Graph 1", 1);
    // The record stores "off" while the box says "on": 1 here opens the box cleared, and a field
    // still at 0 opens it checked.
    tree.sheetGroup->Record().SetI32(G::kXyFrameOff, 1);
    user.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
        EXPECT_EQ(d.GetCheck(S::IDC_TITLE_YT), 1);
        EXPECT_EQ(d.GetCheck(S::IDC_FRAME_XY), 0);
        Click(d, S::IDC_TITLE_BAR);
        Click(d, S::IDC_FRAME_DIGITAL);
        Click(d, platform::IDOK);
    });
    CDlgSheet dialog(&window, &window, *tree.sheetGroup);
    dialog.DoModal();
    const CTreeRecord& g = tree.sheetGroup->Record();
    EXPECT_EQ(g.I32(G::kBarTitleOff), 1);
    EXPECT_EQ(g.I32(G::kDigitalFrameOff), 1);
    // The title box for bar graphs writes the group's field and also the copy in the bar sheet,
    // which is made before the dialog so that there is one to reach.
    EXPECT_EQ(bar->Record().I32(SheetField::kBarTitleOff), 1);
    EXPECT_GT(window.previews, 0) << "each change asks for a fresh preview";
}

TEST_F(Container, KindBoxesShowAnyShownSheetAndHideThemAll)
{
    CTreeData* first = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CTreeData* second = tree.AddSheet(TreeKind::kYtSheet, "Y-T2", 1);
    // One sheet hidden and one shown: a single shown sheet is enough to check the box. The click
    // then clears it and hides both, rather than flipping each sheet, which would show the first
    // one.
    first->Record().SetCheck(0);
    user.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        EXPECT_EQ(d.GetCheck(S::IDC_SHOW_YT), 1);
        EXPECT_EQ(d.GetCheck(S::IDC_SHOW_XY), 0);
        Click(d, S::IDC_SHOW_YT);
        EXPECT_EQ(first->GetCheck(), 0);
        EXPECT_EQ(second->GetCheck(), 0);
        EXPECT_EQ(d.GetCheck(S::IDC_SHOW_YT), 0);
        // Each Y-T sheet's tree entry is refreshed through the window.
        EXPECT_EQ(window.opened, (std::vector<CTreeData*>{first, second}));
        // A kind without sheets changes no node but still reports.
        const int reports = tree.doc.updates;
        Click(d, S::IDC_SHOW_XY);
        EXPECT_GT(tree.doc.updates, reports);
        Click(d, platform::IDOK);
    });
    CDlgSheet dialog(&window, &window, *tree.sheetGroup);
    dialog.DoModal();
}

TEST_F(Container, FftCannotBeChosenInConnectionModeOne)
{
    for (int limit : {32, 300}) {
        tree.host.channelSlots = limit;
        user.ExpectDialog([&](platform::Dialog& d) {
            // The window's slot limit decides: at 32 both FFT controls can be used, at 300
            // neither.
            EXPECT_EQ(d.IsEnabled(S::IDC_ADD_FFT), limit == 32);
            EXPECT_EQ(d.IsEnabled(S::IDC_SHOW_FFT), limit == 32);
            Click(d, platform::IDOK);
        });
        CDlgSheet dialog(&window, &window, *tree.sheetGroup);
        dialog.DoModal();
    }
}

TEST_F(Container, ThePreviewFitsTheWindowsPictureIntoItsPlace)
{
    const platform::Rect place{10, 20, 410, 220}; // 400 x 200
    // A small picture is not enlarged: 100 x 50 starts at 10 + (400 - 100) / 2 = 160 and 20 + (200
    // - 50) / 2 = 95. 800 x 200 is halved to 400 x 100, so its top is 20 + (200 - 100) / 2 = 70.
    // 100 x 400 is halved to 50 x 200, so its left is 10 + (400 - 50) / 2 = 185.
    struct Case {
        platform::Size image;
        platform::Rect expected;
    } cases[] = {
        {{100, 50}, {160, 95, 260, 145}},  // smaller: its own size, centred
        {{800, 200}, {10, 70, 410, 170}},  // wider: the width kept
        {{100, 400}, {185, 20, 235, 220}}, // taller: the height kept
        {{0, 0}, {10, 20, 10, 20}},        // no picture: nothing
    };
    for (const Case& c : cases) {
        const platform::Rect r = CDlgSheet::PreviewPlace(place, c.image);
        EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom),
                  std::tuple(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << c.image.cx << "x" << c.image.cy;
    }
}

TEST_F(Container, AnEmptyPreviewDrawsNothing)
{
    user.ExpectDialog([&](platform::Dialog& d) {
        d.Widget()->show();
        const platform::Bitmap shot = d.RenderControl(S::IDC_PREVIEW);
        ASSERT_FALSE(shot.IsNull());
        // The corner gives the background colour, so the test need not know it; every seventh
        // pixel in both directions is compared with it.
        const platform::COLORREF corner = shot.GetPixel(0, 0);
        int other = 0;
        for (int x = 0; x < shot.Width(); x += 7)
            for (int y = 0; y < shot.Height(); y += 7)
                other += shot.GetPixel(x, y) != corner;
        EXPECT_EQ(other, 0);
        Click(d, platform::IDOK);
    });
    CDlgSheet dialog(&window, &window, *tree.sheetGroup);
    dialog.DoModal();
}

// ---- the table of pages ------------------------------------------------------------------------

TEST_F(Container, TheTableGivesEachKindItsPageAndOthersNone)
{
    CSettingsPageTable table;
    CTreeData* yt = tree.AddSheet(TreeKind::kYtSheet, "Y-T1", 1);
    CTreeData* xy = tree.AddSheet(TreeKind::kXySheet, "X-Y1", 1);
    CTreeData* fft = tree.AddSheet(TreeKind::kFftSheet, "FFT1", 1);
    EXPECT_NE(dynamic_cast<CDlgDevRoot*>(table.MakePage(SettingsPageKind::DevRoot, *tree.deviceRoot, &window).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CDlgSheetYT*>(table.MakePage(SettingsPageKind::SheetYT, *yt, &window).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDlgSheetXY*>(table.MakePage(SettingsPageKind::SheetXY, *xy, &window).get()), nullptr);
    // Kinds whose settings belong to another object leave the pane empty.
    EXPECT_EQ(table.MakePage(SettingsPageKind::Sheet, *fft, &window), nullptr);
    // The page kind fits but the node is a slot, not the sheet: the table looks at the node as
    // well and makes no page.
    EXPECT_EQ(table.MakePage(SettingsPageKind::SheetYT, *yt->FirstChild(), &window), nullptr);
    // A page registered later plugs in without the windows changing.
    int made = 0;
    // The node kind is the key, so the FFT sheet that got no page above now reaches this function.
    // It returns an empty pointer, because only the call is counted.
    table.RegisterPage(TreeKind::kFftSheet, [&made](CTreeData&, platform::MessageTarget*) {
        ++made;
        return std::unique_ptr<SettingsPage>();
    });
    table.MakePage(SettingsPageKind::Sheet, *fft, &window);
    EXPECT_EQ(made, 1);
    // The add-sheet commands add a sheet with its slots.
    table.RunAddSheet(*tree.sheetGroup, TreeKind::kXyChannel, &window);
    // One X-Y sheet was added by hand above and one by the command; the last is the command's,
    // with its 32 slots.
    ASSERT_EQ(Sheets(TreeKind::kXySheet).size(), 2u);
    EXPECT_EQ(Sheets(TreeKind::kXySheet).back()->CountChildren(), 32);
}

} // namespace
