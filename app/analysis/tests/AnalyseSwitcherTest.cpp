// The settings switcher of an analysis window and the display commands that
// go through it: the page or settings window each kind of node gets, a node
// whose window refuses to close staying current, the requests of the menu
// commands applied through the page's buttons (the divided, cascade and DIV
// rules of a Y-T sheet; an X-Y sheet's cascade only when asked), the cursor
// read-out dialog following the cursor display, and the check marks.
#include "AnalyseSwitcherFixture.h"

#include "app/analysis/AnalyseIds.h"
#include "app/analysis/DlgData.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace anatest;

TEST_F(SwitcherCase, EachKindGetsItsPageOrItsObjectsWindow)
{
    Open();
    using namespace TreeKind;
    CTreeData* yt = AddSheet(kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    CTreeData* deviceNode = doc->GetDeviceNode(0);
    ASSERT_NE(deviceNode, nullptr);
    CTreeData* channelNode = deviceNode->FirstChild();
    ASSERT_NE(channelNode, nullptr) << "the device's channels are nodes of its own";
    using Kind = SettingsPageKind;
    const struct {
        CTreeData* node;
        std::vector<Kind> pages; // the page made, none for a node without one
        int deviceShown;         // the index the device's settings window got, -2 for none
    } cases[] = {
        {doc->GetRootNode(), {}, -2},
        {doc->GetDeviceRootNode(), {Kind::DevRoot}, -2},
        {deviceNode, {}, deviceNode->Record().ItemIndex()},
        {channelNode, {}, channelNode->Record().ItemIndex()},
        {doc->GetWindowNode(), {Kind::MoniRoot}, -2},
        {Layout(), {Kind::DispRoot}, -2},
        {Group(kPictureGroup), {Kind::DispBKGD}, -2},
        {yt, {Kind::SheetYT}, -2},
        // A data item's own page runs modally as its advanced settings: the
        // pane shows its sheet's page.
        {yt->FirstChild(), {Kind::SheetYT}, -2},
        {Group(kReport), {Kind::Report}, -2},
    };
    for (const auto& c : cases) {
        pages.made.clear();
        settings->shown.clear();
        ASSERT_EQ(doc->OpenSettingsDialog(c.node, 0), 1) << c.node->Name();
        EXPECT_EQ(doc->GetCurrentNode(), c.node);
        EXPECT_EQ(pages.made, c.pages) << c.node->Name();
        if (c.deviceShown != -2)
            EXPECT_EQ(settings->shown, std::vector<int>{c.deviceShown}) << c.node->Name();
        else
            EXPECT_TRUE(settings->shown.empty()) << c.node->Name();
    }
    // The root's page is the project page, which imports into this window.
    ASSERT_EQ(doc->OpenSettingsDialog(doc->GetRootNode(), 0), 1);
    auto* project = dynamic_cast<CDlgProject*>(doc->GetSettingsPage());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Node(), doc->GetRootNode());
    EXPECT_EQ(project->GetText(CDlgProject::IDC_NAME), doc->GetRootNode()->Name());
    // The sheet group's settings run modally and leave no page.
    ASSERT_EQ(doc->OpenSettingsDialog(Group(kSheetGroup), 0), 1);
    EXPECT_EQ(pages.modal, std::vector<Kind>{Kind::Sheet});
    EXPECT_EQ(doc->GetSettingsPage(), nullptr);
}

// The display settings leave selected the sheet their add-sheet dialog
// showed; that sheet's page shows when they close, not an empty pane.
TEST_F(SwitcherCase, TheSheetTheDisplaySettingsLeftSelectedShowsItsPage)
{
    Open();
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    pages.duringModal = [&] {
        CAnalyseDoc::AdvancedRequest request;
        request.node = yt;
        doc->OpenAdvancedSettings(request);
    };
    ASSERT_EQ(doc->OpenSettingsDialog(Group(TreeKind::kSheetGroup), 0), 1);
    EXPECT_EQ(doc->GetCurrentNode(), yt);
    EXPECT_EQ(pages.made, std::vector<SettingsPageKind>{SettingsPageKind::SheetYT});
    ASSERT_NE(doc->GetSettingsPage(), nullptr);
    EXPECT_EQ(doc->GetSettingsPage()->Node(), yt);
}

// The recording settings commands show the device root's settings for the
// recording they name. Cancel leaves the device root, its name and the
// window's saved state as they were; OK keeps the recording shown.
TEST_F(SwitcherCase, RecordingSettingsShowTheirRecordingAndCancelChangesNothing)
{
    Open();
    CTreeData* root = doc->GetDeviceRootNode();
    ASSERT_NE(root, nullptr);
    const struct {
        uint32_t command;
        int32_t from, shown;
    } cases[] = {{ID_ANA_DEVICE_RECORDING, 2, 1}, {ID_ANA_PC_RECORDING, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        doc->SetRecordingMode(root, c.from);
        static_cast<platform::Document&>(*doc).SetModifiedFlag(false);
        const std::string before = root->Name();
        int32_t shown = 0;
        std::string shownName;
        pages.duringModal = [&] {
            shown = root->Record().I32(CTreeRecord::kRecordMode);
            shownName = root->Name();
        };
        pages.modalAnswer = platform::IDCANCEL;
        ASSERT_TRUE(Command(c.command));
        EXPECT_EQ(pages.modal.back(), SettingsPageKind::DevRoot);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), c.from);
        EXPECT_EQ(root->Name(), before);
        EXPECT_FALSE(doc->IsModified());

        pages.modalAnswer = platform::IDOK;
        ASSERT_TRUE(Command(c.command));
        EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), c.shown);
        EXPECT_EQ(root->Name(), shownName);
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(SwitcherCase, ANodeWhoseWindowRefusesToCloseStaysCurrent)
{
    Open();
    CTreeData* deviceNode = doc->GetDeviceNode(0);
    ASSERT_EQ(doc->OpenSettingsDialog(deviceNode, 0), 1);
    settings->refuseHide = true;
    EXPECT_EQ(doc->OpenSettingsDialog(Layout(), 0), 0);
    EXPECT_EQ(doc->GetCurrentNode(), deviceNode);
    settings->refuseHide = false;
    EXPECT_EQ(doc->OpenSettingsDialog(Layout(), 0), 1);
    EXPECT_EQ(doc->GetCurrentNode(), Layout());

    // The same node again does nothing unless forced.
    pages.made.clear();
    EXPECT_EQ(doc->OpenSettingsDialog(Layout(), 0), 1);
    EXPECT_TRUE(pages.made.empty());
    EXPECT_EQ(doc->OpenSettingsDialog(Layout(), 1), 1);
    EXPECT_EQ(pages.made.size(), 1u);
}

TEST_F(SwitcherCase, AMenuCommandChangesTheSheetAsItsPagesButtonWouldAndLeavesNoRequest)
{
    Open();
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    view->SetCurrentSheet(yt);
    ASSERT_TRUE(Command(ID_ANA_READ_MAX));
    EXPECT_EQ(yt->Record().U32(SheetField::kReadoutMask) & SheetField::kReadMax, SheetField::kReadMax);
    EXPECT_EQ(pages.flipped, std::vector<std::string>{"readout 2"}) << "the page shows the new state";
    ASSERT_TRUE(Command(ID_ANA_CASCADE));
    EXPECT_EQ(pages.flipped.back(), "cascade");
    for (int w = 0; w < CAnalyseDoc::kRequestWords; ++w)
        EXPECT_EQ(doc->GetRequest(CAnalyseDoc::RequestWord(w)), 0) << "requests live until their switch";
    // Without any page (the default pages of the program) the command acts all the same.
    SetSettingsPages(nullptr);
    ASSERT_TRUE(Command(ID_ANA_READ_MAX));
    EXPECT_EQ(yt->Record().U32(SheetField::kReadoutMask) & SheetField::kReadMax, 0u);
    SetSettingsPages(&pages);
}

TEST_F(SwitcherCase, DividedCascadeAndDivFollowTheirRulesOnAYtSheet)
{
    Open();
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    const struct {
        std::pair<int, int> before; // cascade, DIV
        uint32_t command;
        std::pair<int, int> after;
    } cases[] = {
        {{1, 0}, ID_ANA_DIVIDED, {0, 0}},  // cascade off
        {{0, 1}, ID_ANA_DIVIDED, {0, 0}},  // already divided: DIV off
        {{0, 0}, ID_ANA_DIVIDED, {0, 0}},  // already so
        {{0, 0}, ID_ANA_CASCADE, {1, 0}},
        {{0, 1}, ID_ANA_CASCADE, {1, 0}},  // cascade on and DIV off in one command
        {{1, 0}, ID_ANA_CASCADE, {0, 0}},  // checked: turned off
        {{0, 0}, ID_ANA_DIV, {0, 1}},
        {{1, 0}, ID_ANA_DIV, {0, 1}},
        {{0, 1}, ID_ANA_DIV, {0, 0}},      // checked: turned off
        {{1, 1}, ID_ANA_CASCADE, {1, 1}},  // no rule for what is asked: unchanged
        {{0, 0}, ID_ANA_CASCADE_TB, {1, 0}},
    };
    for (const auto& c : cases) {
        yt->Record().SetI32(SheetField::kOverlay, c.before.first);
        yt->Record().SetI32(SheetField::kDivDisplay, c.before.second);
        view->SetCurrentSheet(yt->FirstChild()); // a channel stands for its sheet
        ASSERT_TRUE(Command(c.command));
        EXPECT_EQ(CascadeDiv(yt), c.after) << "from cascade " << c.before.first << ", DIV " << c.before.second
                                           << ", command " << c.command;
        EXPECT_EQ(doc->GetCurrentNode(), yt);
    }
}

TEST_F(SwitcherCase, AnXySheetsCascadeTurnsOnlyWhenAsked)
{
    Open();
    CTreeData* xy = AddSheet(TreeKind::kXySheet, {0, 0, 500, 500}, {{0, 0}});
    CTreeData* other = AddSheet(TreeKind::kXySheet, {500, 0, 1000, 500}, {{0, 1}});
    for (int i = 0; i < 3; ++i) {
        doc->OpenSettingsDialog(i % 2 ? other : xy, 0);
        EXPECT_EQ(xy->Record().I32(SheetField::kOverlay), 0) << "a plain selection changes nothing";
    }
    view->SetCurrentSheet(xy);
    ASSERT_TRUE(Command(ID_ANA_CASCADE));
    EXPECT_EQ(xy->Record().I32(SheetField::kOverlay), 1);
    EXPECT_EQ(Update(ID_ANA_CASCADE).check, 1);
    EXPECT_EQ(Update(ID_ANA_DIVIDED).check, 0);
    ASSERT_TRUE(Command(ID_ANA_CASCADE));
    EXPECT_EQ(xy->Record().I32(SheetField::kOverlay), 1) << "asked for cascade again: already so";
    ASSERT_TRUE(Command(ID_ANA_DIVIDED));
    EXPECT_EQ(xy->Record().I32(SheetField::kOverlay), 0);
    ASSERT_TRUE(Command(ID_ANA_DIVIDED));
    EXPECT_EQ(xy->Record().I32(SheetField::kOverlay), 0);
    EXPECT_FALSE(Update(ID_ANA_DIV).enabled) << "no DIV display for X-Y sheets";
    EXPECT_FALSE(Update(ID_ANA_CURSOR).enabled);
}

TEST_F(SwitcherCase, WithoutACurrentSheetTheFirstYtSheetIsTaken)
{
    Open();
    AddSheet(TreeKind::kDigitalSheet, {500, 0, 1000, 500}, {{0, 0}});
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    ASSERT_EQ(view->CurrentSheet(), nullptr);
    ASSERT_TRUE(Command(ID_ANA_CASCADE));
    EXPECT_EQ(doc->GetCurrentNode(), yt);
    EXPECT_EQ(view->CurrentSheet(), yt);
    EXPECT_EQ(CascadeDiv(yt), std::make_pair(1, 0));
}

TEST_F(SwitcherCase, TheReadoutDialogFollowsTheCursorDisplay)
{
    Open();
    CTreeData* first = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}, {0, 1}});
    CTreeData* second = AddSheet(TreeKind::kYtSheet, {500, 0, 1000, 500}, {{0, 2}});
    // On a channel: its sheet switches, and stays the view's current sheet.
    view->SetCurrentSheet(first->FirstChild());
    ASSERT_TRUE(Command(ID_ANA_CURSOR));
    EXPECT_EQ(first->Record().I32(SheetField::kCursorShown), 1);
    EXPECT_EQ(view->CurrentSheet(), first);
    ASSERT_NE(doc->GetDataDialog(), nullptr);
    EXPECT_EQ(doc->GetDataDialogSheet(), first);
    EXPECT_EQ(Update(ID_ANA_CURSOR).check, 1);
    EXPECT_EQ(Update(ID_ANA_CURSOR_TB).check, 1);

    // A second sheet's cursors replace the first one's dialog.
    view->SetCurrentSheet(second);
    ASSERT_TRUE(Command(ID_ANA_CURSOR_TB));
    EXPECT_EQ(doc->GetDataDialogSheet(), second);
    EXPECT_EQ(first->Record().I32(SheetField::kCursorShown), 1) << "the first sheet keeps its cursors";

    // Turned off: the dialog closes.
    ASSERT_TRUE(Command(ID_ANA_CURSOR));
    EXPECT_EQ(second->Record().I32(SheetField::kCursorShown), 0);
    EXPECT_EQ(doc->GetDataDialog(), nullptr);
    EXPECT_EQ(Update(ID_ANA_CURSOR).check, 0);
}

TEST_F(SwitcherCase, ReadoutCommandsToggleTheirBitsInOrder)
{
    Open();
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    view->SetCurrentSheet(yt);
    const std::pair<uint32_t, uint32_t> readouts[] = {
        {ID_ANA_READ_VALUE, SheetField::kReadValue}, {ID_ANA_READ_MAX_TB, SheetField::kReadMax},
        {ID_ANA_READ_MIN, SheetField::kReadMin},     {ID_ANA_READ_Y_DIFF_TB, SheetField::kReadYDiff},
        {ID_ANA_READ_X_DIFF, SheetField::kReadTDiff}};
    uint32_t expected = yt->Record().U32(SheetField::kReadoutMask);
    for (const auto& [id, bit] : readouts) {
        ASSERT_TRUE(Command(id));
        expected ^= bit;
        EXPECT_EQ(yt->Record().U32(SheetField::kReadoutMask), expected) << id;
        EXPECT_EQ(Update(id).check, (expected & bit) ? 1 : 0) << id;
    }
    ASSERT_TRUE(Command(ID_ANA_READ_MAX)) << "the menu item and the toolbar button are one command";
    EXPECT_EQ(yt->Record().U32(SheetField::kReadoutMask), expected ^ SheetField::kReadMax);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SwitcherCase, ReportCommandsAddACommentAndALineThroughTheFrame)
{
    Open();
    struct Target : platform::MessageTarget {
        bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
        {
            posts.push_back({msg, wParam, lParam});
            return true;
        }
        std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> posts;
    } frame;
    doc->SetOwnerWnd(&frame);
    CTreeData* report = Group(TreeKind::kReport);
    ASSERT_TRUE(Command(ID_ANA_ADD_COMMENT));
    ASSERT_TRUE(Command(ID_ANA_ADD_LINE_TB));
    const std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> asked = {
        {0x0400 + 102, 0, TreeKind::kComment}, {0x0400 + 102, 0, TreeKind::kLine}};
    EXPECT_EQ(frame.posts, asked);
    EXPECT_EQ(doc->GetCurrentNode(), report) << "the report is selected again";
    // The frame's answer adds them to the current node, the report.
    const int before = report->CountChildren();
    for (const auto& post : frame.posts)
        doc->AddNode(int32_t(std::get<2>(post)));
    EXPECT_EQ(report->CountChildren(), before + 2);
    doc->SetOwnerWnd(nullptr);
}

} // namespace
