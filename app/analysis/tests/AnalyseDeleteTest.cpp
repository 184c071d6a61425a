// Deleting the current node of an analysis window's settings: the kinds that
// can go, the user's confirmation with the node's name, the refusals for a
// calculation channel another formula reads and an analysis channel a sheet
// uses, the channels relabelled after their new places, the node made
// current afterwards, and everything that pointed into the deleted subtree
// letting go of it (the read-out dialog by identity, the zoom target). A
// deletion asked while a modal dialog runs waits until the dialog returned.
#include "AnalyseSwitcherFixture.h"

#include "analysis/AnalysisDevice.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/DlgData.h"
#include "platform/ui/ScriptedUi.h"

namespace {

using namespace anatest;

// A spectrum-analysis object whose channels a sheet may be using.
class UsedAnalysis : public CAnalysisDevice {
public:
    int QueryDeleteChannel(int n) override { return used && n == 1 ? 1 : 0; }
    void DeleteChannel(int n) override { deleted.push_back(n); }
    bool used = true;
    std::vector<int> deleted;
};

class AnalysisObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    CAnalysisDevice* GetAnalysis() override { return &analysis; }
    UsedAnalysis analysis;

protected:
    ~AnalysisObject() override = default;
};

struct DeleteCase : SwitcherCase {
    platform::ScriptedUi ui{[](const std::string& r) { ADD_FAILURE() << r; }};
    AnalysisObject* analysis = nullptr;

    DeleteCase()
    {
        ui.Install();
        host.realCalc = true;
        host.makeObject = [this](const TreeObjectInit& init) -> CTreeObject* {
            if (init.kind != TreeKind::kAnalysisGroup)
                return nullptr;
            analysis = new AnalysisObject;
            return analysis;
        };
    }
    CTreeData* Node(CTreeData* parent, int32_t kind, const std::string& name, int index = 0)
    {
        CTreeRecord rec;
        rec.SetKind(kind);
        rec.SetCheck(kTreeChecked);
        rec.SetName(name);
        rec.SetItemIndex(index);
        auto* node = new CTreeData(parent, &rec, nullptr);
        node->SetAnalyseDoc(doc.get());
        return node;
    }
    // A calculation channel of formula, as its settings page adds it.
    CTreeData* AddCalcChannel(const std::string& formula)
    {
        host.calc->AddFormula(formula);
        doc->SetCurrentNode(doc->GetCalcNode(), 0);
        doc->AddNode(0);
        return doc->GetCalcNode()->LastChild();
    }
    void Select(CTreeData* node) { doc->OpenSettingsDialog(node, 0); }
};

TEST_F(DeleteCase, OnlyTheDeletableKindsAreAskedFor)
{
    Open();
    // The calculation group's settings are its modal dialog, closed at once.
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Calculation Settings");
    for (CTreeData* node : {doc->GetDeviceRootNode(), doc->GetDeviceNode(0), doc->GetWindowNode(),
                            Group(TreeKind::kSheetGroup), Group(TreeKind::kReport), doc->GetCalcNode()}) {
        Select(node);
        doc->DeleteCurrentNode();
        EXPECT_EQ(doc->GetCurrentNode(), node) << node->Name();
    }
    EXPECT_EQ(ui.Asked().size(), 1u) << "nothing is asked but the calculation settings";
    platform::CommandUi state;
    state.id = ID_ANA_DELETE;
    doc->OnUpdateCmdMsg(state);
    EXPECT_FALSE(state.enabled);
}

TEST_F(DeleteCase, TheUserConfirmsAndThePreviousSiblingBecomesCurrent)
{
    Open();
    CTreeData* first = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    CTreeData* second = AddSheet(TreeKind::kYtSheet, {500, 0, 1000, 500}, {{0, 1}});
    second->SetName("Y-T2");
    Select(second);
    ui.ExpectMessage("Y-T2Delete?", platform::IDNO, platform::MB_YESNO);
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_DELETE));
    EXPECT_EQ(first->Next(), second) << "No keeps it";
    doc->platform::Document::SetModifiedFlag(false);

    ui.ExpectMessage("Y-T2Delete?", platform::IDYES, platform::MB_YESNO);
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_DELETE));
    EXPECT_EQ(first->Next(), nullptr);
    EXPECT_EQ(doc->GetCurrentNode(), first);
    EXPECT_EQ(view->CurrentSheet(), first);
    EXPECT_TRUE(doc->IsModified());

    // The first child of its group: the group becomes current.
    ui.ExpectMessage("Y-T1Delete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetCurrentNode(), Group(TreeKind::kSheetGroup));
    EXPECT_EQ(Group(TreeKind::kSheetGroup)->FirstChild(), nullptr);
}

TEST_F(DeleteCase, TheReadoutDialogGoesWithItsOwnSheetNotWithOneOfTheSameName)
{
    Open();
    CTreeData* first = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}});
    CTreeData* second = AddSheet(TreeKind::kYtSheet, {500, 0, 1000, 500}, {{0, 1}});
    ASSERT_EQ(first->Name(), second->Name());
    doc->ShowDataDialog(*second);
    view->ZoomState().target = first;
    view->SetCurrentSheet(first->FirstChild());
    Select(first);
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteCurrentNode();
    ASSERT_NE(doc->GetDataDialog(), nullptr) << "the dialog of the other sheet of that name stays";
    EXPECT_EQ(doc->GetDataDialogSheet(), second);
    EXPECT_EQ(view->ZoomState().target, nullptr) << "the zoom window's sheet is gone";
    EXPECT_EQ(view->CurrentSheet(), Group(TreeKind::kSheetGroup));

    Select(second);
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetDataDialog(), nullptr);
}

TEST_F(DeleteCase, CalculationChannelsReadByAnotherFormulaStayAndTheRestAreRenamed)
{
    Open();
    CTreeData* f1 = AddCalcChannel("val(1,1)");
    CTreeData* f2 = AddCalcChannel("func(1)+1"); // reads F1
    CTreeData* f3 = AddCalcChannel("val(1,2)");
    ASSERT_EQ(ChildNames(doc->GetCalcNode()).size(), 3u);
    const std::string f3Name = f3->Name().substr(3);
    Select(f1);
    ui.ExpectMessage("Since the function " + f1->Name() + " is referring to F2:, it cannot be deleted.",
                     platform::IDOK, platform::MB_OK);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetCalcNode()->CountChildren(), 3);
    EXPECT_EQ(doc->GetCurrentNode(), f1);

    Select(f2);
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(host.calc->calc.GetCalcChNum(), 2);
    EXPECT_EQ(ChildNames(doc->GetCalcNode()), (std::vector<std::string>{f1->Name(), "F2:" + f3Name}));
    EXPECT_EQ(doc->GetCurrentNode(), f1);
}

TEST_F(DeleteCase, AnAnalysisChannelASheetUsesStays)
{
    Open();
    ASSERT_NE(analysis, nullptr);
    CTreeData* channel = Node(doc->GetAnalysisNode(), TreeKind::kAnalysisChannel, "AS1:Spectrum", 1);
    Select(channel);
    ui.ExpectMessage("Can't be deleted, because it's referred from analysis sheet.", platform::IDOK);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetAnalysisNode()->FirstChild(), channel);
    analysis->analysis.used = false;
    ui.ExpectMessage("AS1:SpectrumDelete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetAnalysisNode()->FirstChild(), nullptr);
    EXPECT_EQ(analysis->analysis.deleted, std::vector<int>{1});
    EXPECT_EQ(doc->GetCurrentNode(), doc->GetAnalysisNode());
}

TEST_F(DeleteCase, EveryKindLeavesACurrentNodeThatStillExists)
{
    Open();
    // A spectrum sheet's channel (whose display is not there) and a picture.
    CTreeData* fft = Node(Group(TreeKind::kSheetGroup), TreeKind::kFftSheet, "Analysis sheet1");
    CTreeData* channel = Node(fft, TreeKind::kFftChannel, "Spectrum", 1);
    Select(channel);
    ui.ExpectMessage("SpectrumDelete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetCurrentNode(), fft);
    EXPECT_EQ(fft->FirstChild(), nullptr);
    // The layout entry itself: its window root becomes current and the view draws no layout.
    Select(Layout());
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteCurrentNode();
    EXPECT_EQ(doc->GetCurrentNode(), doc->GetWindowNode());
    EXPECT_EQ(doc->GetActiveDisplayNode(), nullptr);
    Render(400, 300); // paints without the layout
}

TEST_F(DeleteCase, ADeletionAskedInsideAModalDialogWaitsUntilItReturned)
{
    Open();
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 500}, {{0, 0}, {0, 1}});
    CTreeData* channel = sheet->LastChild();
    int childrenDuringModal = -1;
    pages.duringModal = [&] {
        // The advanced page's delete button asks the frame, which asks the document.
        doc->DeleteCurrentNode();
        childrenDuringModal = sheet->CountChildren();
    };
    ui.ExpectMessage("Delete?", platform::IDYES);
    CAnalyseDoc::AdvancedRequest request{0, 0, channel};
    doc->SetCurrentNode(sheet, 0);
    doc->OpenAdvancedSettings(request);
    EXPECT_EQ(pages.modal, std::vector<SettingsPageKind>{SettingsPageKind::SheetYTDat});
    EXPECT_EQ(childrenDuringModal, 2) << "nothing is deleted under the running dialog";
    EXPECT_EQ(sheet->CountChildren(), 1) << "deleted once it returned";
    EXPECT_EQ(doc->GetCurrentNode(), sheet->FirstChild());

    // Asked for a given node: its parent is current afterwards.
    pages.duringModal = nullptr;
    ui.ExpectMessage("Delete?", platform::IDYES);
    doc->DeleteNodeAndSelectParent(sheet->FirstChild());
    EXPECT_EQ(sheet->CountChildren(), 0);
    EXPECT_EQ(doc->GetCurrentNode(), sheet);
}

} // namespace
