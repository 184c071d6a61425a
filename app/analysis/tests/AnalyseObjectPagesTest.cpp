// The settings an object of the tree shows for itself, as the analysis
// window's switcher opens them with the program's page table: the FFT graph
// sheet's "FFT settings" and a calculation channel's setting dialog become
// the node's page (the object's own window, which the settings pane puts
// beside the tree), a change made in it reaches the object's record, and
// leaving the node hides the window and lets the page go (unless the window
// refuses what was typed in it); coming back shows the same window again.
#include "AnalyseViewFixture.h"

#include "app/settings/SettingsPageTable.h"
#include "app/shell/TreeDisplayObject.h"
#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChSetDlg.h"
#include "graph/DispSpectInf.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedUi.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace anatest;

struct ObjectPagesCase : ViewCase {
    platform::ScriptedUi ui{[](const std::string& r) { ADD_FAILURE() << r; }};
    CSettingsPageTable table;
    CTreeDisplayObject* fft = nullptr;

    ObjectPagesCase()
    {
        ui.Install();
        SetSettingsPages(&table);
        host.realCalc = true;
        host.makeObject = [this](const TreeObjectInit& init) -> CTreeObject* {
            if (init.kind != TreeKind::kFftSheet)
                return nullptr;
            fft = new CTreeDisplayObject(init.owner, init.noticeMessage, nullptr, nullptr, 1);
            return fft;
        };
    }
    ~ObjectPagesCase() override
    {
        view.reset();
        doc.reset();
        SetSettingsPages(nullptr);
    }
    void Open() { Make(1000, [](int ch, int64_t i) { return double(ch) + double(i % 10) / 10.0; }); }
    // Until the pane places it, the page's window is not shown as a window.
    static void ExpectNoWindowOfItsOwn(platform::Dialog& page)
    {
        QWidget* w = page.Widget();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isWindow() && w->isVisible()) << "shown as a window of its own";
    }
    // Places the page's window as the settings pane does, as a child of
    // the pane, and checks it stands there and not as a window of its own.
    void ExpectPlaceable(platform::Dialog& page)
    {
        QWidget pane;
        new QVBoxLayout(&pane);
        QWidget* w = page.Widget();
        ASSERT_NE(w, nullptr);
        w->setParent(&pane);
        pane.layout()->addWidget(w);
        pane.show();
        w->show();
        EXPECT_FALSE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        // The page's window belongs to its object: it leaves the pane.
        w->setParent(nullptr);
    }
};

TEST_F(ObjectPagesCase, TheFftSheetsSettingsAreItsPageAndTakeAChange)
{
    Open();
    CTreeData* sheet = AddSheet(TreeKind::kFftSheet, {0, 0, 500, 500}, {});
    ASSERT_NE(fft, nullptr);
    CDisplayDevice& display = fft->Display();

    ASSERT_EQ(doc->OpenSettingsDialog(sheet, 0), 1);
    EXPECT_EQ(doc->GetCurrentNode(), sheet);
    SettingsPage* page = doc->GetSettingsPage();
    ASSERT_NE(page, nullptr) << "the sheet's settings are its page, for the pane";
    EXPECT_EQ(page->Node(), sheet);
    ASSERT_NE(display.GetSettingDialog(), nullptr);
    EXPECT_EQ(page->PageDialog(), display.GetSettingDialog());
    EXPECT_EQ(display.GetSettingChannel(), -1);
    EXPECT_TRUE(ui.Asked().empty()) << "nothing runs modally";
    ExpectNoWindowOfItsOwn(*page->PageDialog());

    ExpectPlaceable(*page->PageDialog());

    // The grid toggle clicked in the pane: the display's record has it at once.
    const int grid = display.GetInfo2()->GetGrid();
    auto* button = qobject_cast<QPushButton*>(page->PageDialog()->Control(CDisplaySetDlg::IDC_GRID));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NE(display.GetInfo2()->GetGrid(), grid);

    // Another node: the window is hidden and the page goes with the node.
    platform::Dialog* dialog = page->PageDialog();
    ASSERT_EQ(doc->OpenSettingsDialog(Layout(), 0), 1);
    EXPECT_EQ(display.GetSettingChannel(), -1);
    EXPECT_FALSE(dialog->Widget()->isVisible());
    ASSERT_TRUE(doc->GetSettingsPage() == nullptr || doc->GetSettingsPage()->Node() != sheet);

    // Back on the sheet: the same window is its page again.
    ASSERT_EQ(doc->OpenSettingsDialog(sheet, 0), 1);
    ASSERT_NE(doc->GetSettingsPage(), nullptr);
    EXPECT_EQ(doc->GetSettingsPage()->PageDialog(), dialog);
    ExpectNoWindowOfItsOwn(*dialog);
    EXPECT_TRUE(ui.Asked().empty());
}

TEST_F(ObjectPagesCase, ACalculationChannelsDialogIsItsPageAndTheGroupStaysModal)
{
    Open();
    ASSERT_NE(host.calc, nullptr);
    host.calc->AddFormula("val(1,1)*2");
    doc->SetCurrentNode(doc->GetCalcNode(), 0);
    doc->AddNode(0);
    CTreeData* channel = doc->GetCalcNode()->LastChild();
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->Kind(), TreeKind::kCalcChannel);
    CCalc& calc = *host.calc->GetCalc();

    ASSERT_EQ(doc->OpenSettingsDialog(channel, 0), 1);
    SettingsPage* page = doc->GetSettingsPage();
    ASSERT_NE(page, nullptr) << "the channel's dialog is its page, for the pane";
    EXPECT_EQ(page->Node(), channel);
    CCalcCh* ch = calc.GetCalcCh(channel->Record().ItemIndex());
    ASSERT_NE(ch, nullptr);
    ASSERT_NE(ch->GetSettingDialog(), nullptr);
    EXPECT_EQ(page->PageDialog(), ch->GetSettingDialog());
    EXPECT_EQ(calc.GetSettingChannel(), channel->Record().ItemIndex());
    ExpectNoWindowOfItsOwn(*page->PageDialog());

    ExpectPlaceable(*page->PageDialog());

    // A value its dialog cannot take keeps the channel current, its page
    // open as it was, with what the user typed.
    page->PageDialog()->SetText(CCalcChSetDlg::IDC_SCALE_MAX, "abc");
    ui.ExpectMessage("", platform::IDOK);
    EXPECT_EQ(doc->OpenSettingsDialog(Layout(), 0), 0);
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(doc->GetCurrentNode(), channel);
    ASSERT_EQ(doc->GetSettingsPage(), page) << "the page stays";
    EXPECT_EQ(page->PageDialog()->GetText(CCalcChSetDlg::IDC_SCALE_MAX), "abc");
    page->PageDialog()->SetText(CCalcChSetDlg::IDC_SCALE_MAX, "5");

    // The calculation group's settings still run modally, and the channel's
    // window is hidden when the group is chosen.
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Calculation Settings");
    ASSERT_EQ(doc->OpenSettingsDialog(doc->GetCalcNode(), 0), 1);
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_FALSE(ch->GetSettingDialog()->Widget()->isVisible());
    EXPECT_EQ(doc->GetSettingsPage(), nullptr);
}

} // namespace
