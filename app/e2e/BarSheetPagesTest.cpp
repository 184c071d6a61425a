// The bar and digital sheet pages in the program a user starts, with the
// simulated instrument: a bar sheet made from the toolbar is turned into
// meters with their own scale on its page, the live sheet draws the change,
// a data item's advanced page keeps its channel, and the saved project
// opened again keeps all of it; the window's other pages open from the tree.

#include "SettingsRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/DlgDispBKGD.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/DlgMoniRoot.h"
#include "app/settings/DlgSheetBar.h"
#include "app/settings/DlgSheetBarDat.h"
#include "app/settings/DlgSheetDigit.h"
#include "app/settings/DlgSheetDigitDat.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"

#include <QImage>
#include <QTreeWidget>

namespace {

using namespace pagetest;
namespace SF = SheetField;
namespace CF = SheetChannelField;
using Bar = CDlgSheetBar;

// Adds to SettingsRoad what the picture checks need: one sheet filling the window, a grab of the
// live client area, and a count of how far two grabs differ.
struct BarSheetPages : SettingsRoad {
    // Only sheet shown, over the whole window.
    void ShowAlone(CTreeData* sheet)
    {
        // Clearing the check on the sibling sheets leaves the tested one alone in the grab, so a
        // pixel difference can only come from it.
        for (CTreeData* s = SheetGroup()->FirstChild(); s; s = s->Next())
            if (s != sheet)
                s->SetCheck(0);
        // The layout rectangle is four 32-bit values, 4 bytes apart. Indexes 0 and 1 get 0,
        // indexes 2 and 3 get 1000, so it runs from (0, 0) to (1000, 1000).
        for (size_t i = 0; i < 4; ++i)
            sheet->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, i < 2 ? 0 : 1000);
        // The fields above were written straight into the record, not through a settings page, so
        // the change is reported here.
        sheet->MarkDocumentModified();
    }
    QImage Live()
    {
        // Lets pending events and repaints run first, so the grab shows the latest settings.
        Settle(300);
        return doc->View()->Client()->grab().toImage();
    }
    // Looks at every second pixel in both directions, about a quarter of the image: two 200 x 100
    // grabs can differ by 5000 at most.
    static int DifferentPixels(const QImage& a, const QImage& b)
    {
        // Grabs of different sizes can't be compared pixel by pixel. The whole area of the first
        // is returned, 20000 for 200 x 100, which is above any sampled count.
        if (a.size() != b.size())
            return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
};

TEST_F(BarSheetPages, MetersSetOnTheBarPageAreDrawnLiveAndKeptInTheProject)
{
    ASSERT_NO_FATAL_FAILURE(Open(4));
    ASSERT_TRUE(Frame().SendCommand(ID_NEW_BAR));
    CTreeData* bar = nullptr;
    // The predicate assigns bar as it polls, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return (bar = SheetGroup()->FindNthChildOfKind(TreeKind::kBarSheet, 0)) != nullptr; }));
    ASSERT_NE(bar->FirstChild(), nullptr);
    ShowAlone(bar);
    auto* page = OpenPage<Bar>(bar);
    ASSERT_NE(page, nullptr);
    Shot(MainWindow(), "page-bar");
    Shot(page->Widget(), "page-bar-alone");

    SetRuns(1, 2'000'000, 50, folder.Path("live"), "Live");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
    // Waits for some samples, so that the first grab shows bars drawn from data.
    ASSERT_TRUE(WaitFor([&] { return doc->Device(0)->GetSampleCount() > 20; }, 20000));
    // The baseline has to be grabbed before the style changes below.
    const QImage bars = Live();

    // The user turns the bars into meters with a scale of their own.
    Choose(*page, Bar::IDC_STYLE, 2);
    // The choices that follow need this control, so the test stops here if the meter style did not
    // enable it.
    ASSERT_TRUE(page->IsEnabled(Bar::IDC_GAP));
    // Choose takes a list index, while the record holds the value behind it: index 6 is stored as
    // 180, and index 3 of the split list as 4.
    Choose(*page, Bar::IDC_GAP, 6);    // 180
    Choose(*page, Bar::IDC_SPLIT, 3);  // 4
    Choose(*page, Bar::IDC_SCALE_MODE, 1);
    Type(*page, Bar::IDC_YMAX, "30000");
    Type(*page, Bar::IDC_YMIN, "-30000");
    Choose(*page, Bar::IDC_TRANSPARENCY, 3);
    const QImage meters = Live();
    Shot(MainWindow(), "page-bar-meters-live");
    // The limit counts sampled pixels, so 500 stands for roughly 2000 on the screen.
    EXPECT_GT(DifferentPixels(bars, meters), 500) << "the live sheet draws meters where it drew bars";
    // The page was opened on the sheet, yet its settings must also reach the record of each data
    // item under it.
    for (CTreeData* item = bar->FirstChild(); item; item = item->Next()) {
        EXPECT_EQ(item->Record().I32(CF::kBarStyle), 2);
        EXPECT_EQ(item->Record().I32(CF::kBarSweep), 180);
        EXPECT_EQ(item->Record().I32(CF::kBarSplit), 4);
        EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 30000);
    }
    // The recording must have ended by itself before the item's dialog is opened.
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000));

    // A double click on the first data item opens its advanced page.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            Choose(d, CDlgSheetBarDat::IDC_CHANNEL, 2);
            // Index 4 of the offset list is stored as 75, checked below.
            Choose(d, CDlgSheetBarDat::IDC_OFFSET, 4);
            Shot(d.Widget(), "page-bar-item");
            Click(d, CDlgSheetBarDat::IDC_OK);
        },
        "Graph Advanced settings");
    ClickNode(bar->FirstChild(), true);
    // Nothing remaining means the expected dialog came up and was handled, so the item's record
    // can be read.
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(bar->FirstChild()->Record().I32(CF::kChannel), 2);
    EXPECT_EQ(bar->FirstChild()->Record().I32(CF::kBarOffset), 75);

    // Saved, closed and opened again: the project keeps what the pages set.
    CTreeData* again = SaveCloseReopen("bars.smp", bar->Name());
    // Reopening gives a new node, found by the sheet's name; bar and page belong to the closed
    // document and are not used from here on.
    ASSERT_NE(again, nullptr);
    const CTreeRecord& r = again->Record();
    EXPECT_EQ(r.I32(SF::kBarStyle), 2);
    EXPECT_EQ(r.I32(SF::kBarSweep), 180);
    EXPECT_EQ(r.I32(SF::kBarSplit), 4);
    EXPECT_EQ(r.I32(SF::kScaleMode), 1);
    // Index 3 chosen on the page is stored as 30.
    EXPECT_EQ(r.I32(SF::kTransparency), 30);
    ASSERT_NE(again->FirstChild(), nullptr);
    EXPECT_EQ(again->FirstChild()->Record().I32(CF::kChannel), 2);
    EXPECT_EQ(again->FirstChild()->Record().I32(CF::kBarOffset), 75);
    EXPECT_DOUBLE_EQ(again->FirstChild()->Record().F64(CF::kFixedLow), -30000);
    // The page opens again on the kept values.
    auto* reopened = OpenPage<Bar>(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetCurSel(Bar::IDC_STYLE), 2);
    // Compares the text of the selected entry, so the check is on the value shown and not on its
    // place in the list.
    EXPECT_EQ(reopened->GetItemText(Bar::IDC_GAP, reopened->GetCurSel(Bar::IDC_GAP)), "180");
}

TEST_F(BarSheetPages, TheWindowsOtherPagesOpenFromTheTree)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    CTreeData* root = doc->WindowRoot();
    ASSERT_NE(root, nullptr);
    auto* rootPage = OpenPage<CDlgMoniRoot>(root);
    ASSERT_NE(rootPage, nullptr);
    Shot(MainWindow(), "page-window-root");

    CTreeData* window = doc->ActiveWindow();
    auto* display = OpenPage<CDlgDispRoot>(window);
    ASSERT_NE(display, nullptr);
    Type(*display, CDlgDispRoot::IDC_POINTS, "20000");
    // The 20000 typed becomes 16384, the power of two below it, and is kept in the root's record
    // although it was typed on the display's page.
    EXPECT_EQ(root->Record().I64(WindowField::kDisplayCount), 16384);
    Type(*display, CDlgDispRoot::IDC_NAME, "Overview");
    EXPECT_EQ(window->Name(), "Overview");
    // The pane's tree names the window as it was typed.
    EXPECT_TRUE(WaitFor([&] {
        // The pane may have no item for the window yet, so a null counts as not ready and the wait
        // goes on.
        const QTreeWidgetItem* item = Pane()->ItemOf(window);
        return item && item->text(0) == "Overview";
    }, 5000));
    Shot(MainWindow(), "page-display");
    Shot(display->Widget(), "page-display-alone");

    // A window without a picture group skips this page and the test continues.
    if (CTreeData* pictures = window->FindNthChildOfKind(TreeKind::kPictureGroup, 0)) {
        auto* group = OpenPage<CDlgDispBKGD>(pictures);
        ASSERT_NE(group, nullptr);
        Shot(MainWindow(), "page-picture-group");
    }

    ASSERT_TRUE(Frame().SendCommand(ID_NEW_DIGITAL));
    CTreeData* digital = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (digital = SheetGroup()->FindNthChildOfKind(TreeKind::kDigitalSheet, 0)) != nullptr; }));
    auto* digitPage = OpenPage<CDlgSheetDigit>(digital);
    ASSERT_NE(digitPage, nullptr);
    Choose(*digitPage, CDlgSheetDigit::IDC_TRANSPARENCY, 4);
    EXPECT_EQ(digital->Record().I32(SF::kTransparency), 40);
    Shot(MainWindow(), "page-digital");
    ASSERT_NE(digital->FirstChild(), nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            Choose(d, CDlgSheetDigitDat::IDC_CHANNEL, 1);
            Shot(d.Widget(), "page-digital-item");
            Click(d, CDlgSheetDigitDat::IDC_CANCEL);
        },
        "Digital Advanced settings");
    // Copies the bytes out before the dialog opens, since data() points into the record the dialog
    // could change.
    const std::vector<uint8_t> before(digital->FirstChild()->Record().data(),
                                      digital->FirstChild()->Record().data() + digital->FirstChild()->Record().size());
    ClickNode(digital->FirstChild(), true);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    // Comparing the whole record byte by byte catches a change in any field, not just the channel
    // chosen before Cancel.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), digital->FirstChild()->Record().data()))
        << "Cancel leaves the item as it was";
}

} // namespace
