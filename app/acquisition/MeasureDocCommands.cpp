// CMeasureDoc: the commands of the acquisition window's menus and toolbar that
// concern the project: the settings of a node (a page beside the tree, a
// device's or object's own window, or a modal page), the recording target,
// the device functions, new sheets, the display mode of a sheet, closing the
// window and deleting an object.

#include "app/acquisition/MeasureDoc.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetKinds.h"
#include "app/shell/DlgProject.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "analysis/AnalysisDevice.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "graph/DisplayDevice.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace TreeKind;

constexpr int32_t kCodeTw8400 = 401;

// Gives 0 when there is no application object. That matches neither code tested in this file, 1
// and 401, so every comparison with a device code then takes its ordinary branch.
int32_t CurrentDeviceCode()
{
    const CPlatformApp* app = GetPlatformApp();
    return app ? app->GetCurrentDeviceCode() : 0;
}

// A device item is a kind from 0x12310 to 0x12321, both ends included, or kDeviceItem3, which is
// tested separately. The device itself is not an item; IsDeviceNodeKind takes both together.
bool IsDeviceItem(int32_t k) { return (k >= 0x12310 && k <= 0x12321) || k == kDeviceItem3; }
bool IsDeviceNodeKind(int32_t k) { return IsDevice(k) || IsDeviceItem(k); }

CCalc* CalcOf(CTreeData* group) { return group && group->Object() ? group->Object()->GetCalc() : nullptr; }
CAnalysisDevice* AnalysisOf(CTreeData* group)
{
    return group && group->Object() ? group->Object()->GetAnalysis() : nullptr;
}

// The kinds a user may delete.
bool IsDeletable(int32_t k)
{
    // The list names what may go, so a kind missing here, such as a root, a group or a report, is
    // refused by DeleteSelectedObject. A new deletable kind has to be added here, and also to the
    // switch there when an object keeps a channel for it.
    switch (k) {
    case kDeviceA: case kDeviceB: case kCalcChannel: case kAnalysisChannel: case kWindowEntry:
    case kYtSheet: case kYtChannel: case kXySheet: case kXyChannel: case kDigitalSheet: case kDigitalChannel:
    case kCameraSheet: case kCameraSheet2: case kFftSheet: case kFftChannel: case kMapSheet:
    case kBarSheet: case kBarChannel: case kPicture: case kComment: case kLine: case kAlarm:
        return true;
    default:
        return false;
    }
}

// Climbs the parent links from node, so top counts as within itself and a null node is within
// nothing. It reads every node on the way up, which means it must run while the subtree still
// exists.
bool IsWithin(const CTreeData* node, const CTreeData* top)
{
    for (const CTreeData* n = node; n; n = n->Parent())
        if (n == top)
            return true;
    return false;
}

// The first display window's sheet group: the sibling after its picture group.
CTreeData* FirstSheetGroup(CTreeData* windowRoot)
{
    CTreeData* window = windowRoot ? windowRoot->FindNthChildOfKind(kWindowEntry, 0) : nullptr;
    CTreeData* first = window ? window->FirstChild() : nullptr;
    CTreeData* group = first && first->Kind() == kPictureGroup ? first->Next() : nullptr;
    return group && group->Kind() == kSheetGroup ? group : nullptr;
}

} // namespace

// A scope guard around anything that may run a modal dialog. Guards nest: OpenSettingPage raises
// the depth to 1, RunCalcSettings inside it to 2, and only the way back from 1 to 0 runs a
// deletion asked for meanwhile.
class CMeasureDoc::ModalRun {
public:
    explicit ModalRun(CMeasureDoc& doc) : m_doc(doc) { ++m_doc.m_nModalDepth; }
    ~ModalRun()
    {
        // The depth is already 0 when the deletion starts, so DeleteSelectedObject passes its own
        // depth test instead of putting the node off again.
        if (--m_doc.m_nModalDepth == 0)
            m_doc.RunPendingDelete();
    }
    // A copied guard would lower the depth twice for one raise, and a deletion could then run
    // under an open dialog.
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    CMeasureDoc& m_doc;
};

void CMeasureDoc::RunPendingDelete()
{
    // The request is cleared before it is carried out, so it runs once. The operation that just
    // ended may have removed the node, hence the search of the tree before the pointer is used.
    CTreeData* node = std::exchange(m_pPendingDelete, nullptr);
    if (!IsNodeInTree(Root(), node))
        return;
    // The deletion works on the current node, so the remembered one is made current first. All its
    // checks and the question to the user run now, since the first attempt stopped before them.
    m_pCurrentNode = node;
    DeleteSelectedObject();
}

void CMeasureDoc::RegisterCommands()
{
    OnCommand(ID_FILE_CLOSE, [this] { OnCloseCommand(); });
    for (uint32_t id : {ID_AMP_SETTINGS, ID_TB_AMP_SETTINGS, ID_AMP_SETTINGS_ALT})
        OnCommand(id, [this] { DeviceSettingsCommand(0); });
    for (uint32_t id : {ID_RECORD_MEMORY_SETTINGS, ID_TB_RECORD_MEMORY})
        OnCommand(id, [this] { DeviceSettingsCommand(1); });
    for (uint32_t id : {ID_TRIGGER_SETTINGS, ID_TB_TRIGGER_SETTINGS})
        OnCommand(id, [this] { DeviceSettingsCommand(2); });
    OnCommand(ID_SYSTEM_SETTINGS, [this] { DeviceSettingsCommand(3); });
    OnCommand(ID_CALC_SETTINGS, [this] { OpenModalSetting(CalcRoot()); });
    OnCommand(ID_FFT_SETTINGS, [this] { OpenModalSetting(AnalysisRoot()); });
    // Selecting the window root first matters: were the display window still the current node,
    // OpenSettingPage would return at once without opening its page.
    OnCommand(ID_DISPLAY_SETTINGS, [this] {
        SelectNode(WindowRoot());
        if (CTreeData* window = WindowRoot() ? WindowRoot()->FindNthChildOfKind(kWindowEntry, 0) : nullptr)
            OpenSettingPage(window);
    });
    OnCommand(ID_DATA_DISPLAY_SETTINGS, [this] { DataDisplaySettings(); });
    OnCommand(ID_INSTRUMENT_SETTINGS, [this] { SelectRecordTarget(1); });
    OnCommand(ID_PC_SETTINGS, [this] { SelectRecordTarget(2); });
    // The two targets behave as a radio pair: the mark follows m_nRecordTarget, so target 1 checks
    // the instrument entry and unchecks the PC entry. It is read at each update, so a target set
    // elsewhere shows as well.
    for (uint32_t id : {ID_INSTRUMENT_SETTINGS, ID_PC_SETTINGS})
        CommandTarget::OnUpdate(id, [id](platform::CommandUi& ui) {
            ui.SetCheck(SysData().m_nRecordTarget == (id == ID_INSTRUMENT_SETTINGS ? 1 : 2) ? 1 : 0);
        });

    const std::pair<uint32_t, int> functions[] = {
        {ID_FEED, 1}, {ID_TB_FEED, 1}, {ID_MARK, 2}, {ID_TB_MARK, 2}, {ID_ANNOTATION, 3}, {ID_TB_ANNOTATION, 3},
        {ID_MEMORY_CONVERSION, 5}};
    // The page number is copied into each handler, because the handlers run long after this loop
    // and its table are gone.
    for (const auto& [id, page] : functions)
        OnCommand(id, [this, page = page] { OpenDeviceFunction(page); });
    // Page 4 sends the instrument's data; a device of code 1 has none.
    for (uint32_t id : {ID_ACQ_TRANSITION, ID_TB_FILE_SEND})
        OnCommand(id, [this] {
            // The device code is asked when the command runs, not when it is registered, so the
            // answer follows the device in use at that moment.
            if (CurrentDeviceCode() == 1) {
                platform::GetUi().MessageBox(AcqString(IDS_FUNCTION_UNAVAILABLE), {}, platform::MB_OK);
                return;
            }
            OpenDeviceFunction(4);
        });
    for (uint32_t id : {ID_DATA_SEND, ID_TB_DATA_SEND})
        OnCommand(id, [this] {
            if (CurrentDeviceCode() == 1) {
                platform::GetUi().MessageBox(AcqString(IDS_FUNCTION_UNAVAILABLE_JA), {}, platform::MB_OK);
                return;
            }
            OpenDeviceFunction(4);
        });
    for (uint32_t id : {ID_TB_MARK, ID_TB_FEED, ID_TB_AMP_SETTINGS, ID_TB_RECORD_MEMORY, ID_TB_TRIGGER_SETTINGS,
                        ID_TB_ANNOTATION, ID_TB_DATA_SEND, ID_AMP_SETTINGS_ALT})
        CommandTarget::OnUpdate(id, [](platform::CommandUi& ui) {
            ui.Enable(true);
            ui.SetCheck(0);
        });
    CommandTarget::OnUpdate(ID_TB_FILE_SEND, [](platform::CommandUi& ui) {
        // Sending is barred only for device code 401 while the run state is not idle. Any other
        // device keeps the button enabled during a run, and the check mark is cleared only in the
        // barred case.
        const bool busy = CurrentDeviceCode() == kCodeTw8400 && SysData().m_nRunState != RUNSTATE_IDLE;
        ui.Enable(!busy);
        if (busy)
            ui.SetCheck(0);
    });

    const std::pair<uint32_t, int32_t> sheets[] = {{ID_NEW_YT, kYtChannel}, {ID_NEW_DIGITAL, kDigitalChannel},
                                                   {ID_NEW_XY, kXyChannel},  {ID_NEW_BAR, kBarChannel},
                                                   {ID_NEW_FFT, kFftChannel}};
    for (const auto& [id, kind] : sheets)
        OnCommand(id, [this, kind = kind] { AddSheetCommand(kind); });

    OnCommand(ID_DIVIDED_DISPLAY, [this] { SwitchDisplayMode(false); });
    OnCommand(ID_CASCADE_DISPLAY, [this] { SwitchDisplayMode(true); });
    CommandTarget::OnUpdate(ID_DIVIDED_DISPLAY, [this](platform::CommandUi& ui) { OnUpdateDisplayMode(ui, false); });
    CommandTarget::OnUpdate(ID_CASCADE_DISPLAY, [this](platform::CommandUi& ui) { OnUpdateDisplayMode(ui, true); });
}

platform::MessageTarget* CMeasureDoc::FrameTarget() const { return m_pFrame; }

// ---- settings pages -------------------------------------------------------------------------

bool CMeasureDoc::HideObjectSettings(CTreeData* node)
{
    // Asks each kind of object that can hold a settings window for this node in turn, and the
    // first refusal ends the walk. A device is asked whatever it shows; a calculation, analysis or
    // FFT object and a map sheet only when their setting channel is not 0. A null node has nothing
    // to hide and counts as agreement.
    if (!node)
        return true;
    if (CDevice* device = node->FindDevice())
        if (!device->HideSetting(1))
            return false;
    if (CTreeObject* calc = node->FindCalc(); calc && calc->GetCalc())
        if (calc->GetCalc()->GetSettingChannel() != 0 && !calc->GetCalc()->HideSetting())
            return false;
    if (CTreeObject* analysis = node->FindAnalysisDevice(); analysis && analysis->GetAnalysis())
        if (analysis->GetAnalysis()->GetSettingChannel() != 0 && !analysis->GetAnalysis()->HideSetting())
            return false;
    if (CTreeObject* fft = node->FindFftSheet(); fft && fft->GetDisplay())
        if (fft->GetDisplay()->GetSettingChannel() != 0 && !fft->GetDisplay()->HideSetting())
            return false;
    if (CTreeObject* map = node->FindMapSheet())
        if (map->GetSettingChannel() != 0 && !map->HideSetting())
            return false;
    return true;
}

void CMeasureDoc::RunCalcSettings(CCalc& calc)
{
    // Both the modified flag and the channels' bytes are taken before the dialog runs, because the
    // dialog may change either. Equal bytes afterwards prove that nothing was really edited, and
    // the old flag is put back.
    const bool modified = IsModified();
    const std::vector<uint8_t> before = calc.RecordBytes();
    {
        // The guard covers the dialog alone. Its callers hold a guard of their own, so a deletion
        // asked for in the dialog still waits until the nodes have been synchronised below.
        ModalRun run(*this);
        calc.ShowSetting(-1, FrameTarget());
    }
    // The nodes follow now, not when the dialog's notices arrive: a dialog
    // that left the channels as they were leaves the project as it was.
    SyncCalcNodes();
    // The base class is called by name because the override without arguments can only set the
    // flag to true. Here a project that was unmodified before the dialog has to become unmodified
    // again.
    if (calc.RecordBytes() == before)
        platform::Document::SetModifiedFlag(modified);
    else
        SetModifiedFlag();
}

bool CMeasureDoc::SyncCalcNodes()
{
    CTreeData* group = CalcRoot();
    CCalc* calc = CalcOf(group);
    if (!calc)
        return false;
    // Surplus is judged against the manager's channel count: with 5 nodes and 3 channels left, 2
    // nodes go. They are collected in a list first, so deleting them does not disturb a walk along
    // the siblings.
    const std::vector<CTreeData*> surplus = group->ChildrenAfter(calc->GetCalcChNum());
    for (CTreeData* node : surplus) {
        // ForgetSubtree has to come before the delete, as it compares the window's pointers by
        // climbing from them. If it cleared the current node, the group takes over, so the window
        // keeps a selection.
        ForgetSubtree(node);
        if (!m_pCurrentNode)
            m_pCurrentNode = group;
        node->Detach();
        delete node;
    }
    // The result speaks only of the nodes that remain. When nodes were removed but no remaining
    // one changed, the views are updated and the function still returns false.
    const bool changed = group->UpdateCalcLabels();
    if (!surplus.empty() || changed)
        UpdateAllViews();
    return changed;
}

// Chooses what the settings pane shows for a node by its kind. False means that the pane's page,
// if there is one, is what to show; true that an object deals with its settings itself.
// FinishPageSwitch relies on this result. The caller must pass a node that is not null and must
// already have made it current.
bool CMeasureDoc::ShowPageOf(CTreeData* node, bool requested)
{
    platform::MessageTarget* frame = FrameTarget();
    const int32_t k = node->Kind();
    const int32_t item = node->Record().ItemIndex();
    // The new page is made first, so when none can be made the present page stays. The reset
    // before the move leaves the member null while the old page is destroyed, so nothing called
    // from its destructor finds the new page there.
    auto page = [&](SettingsPageKind kind) {
        if (auto made = GetSettingsPages().MakePage(kind, *node, frame)) {
            m_pSettingPage.reset();
            m_pSettingPage = std::move(made);
        }
    };
    // The project page is built here directly, as it needs the document as its host for importing
    // display settings. The old page goes before the new one is constructed.
    if (k == kRoot) {
        m_pSettingPage.reset();
        m_pSettingPage = std::make_unique<CDlgProject>(*node, this);
        return false;
    }
    if (IsDeviceNodeKind(k)) {
        if (CDevice* device = node->FindDevice()) {
            device->ShowSetting(item, frame);
            return true;
        }
        return false;
    }
    switch (k) {
    case kDeviceRoot: page(SettingsPageKind::DevRoot); return false;
    // The calculation group has no page in the pane: its dialog runs to its end inside this call.
    // True is returned whether or not the user changed anything.
    case kCalcGroup:
        if (CCalc* calc = CalcOf(CalcRoot())) {
            RunCalcSettings(*calc);
            return true;
        }
        return false;
    case kCalcChannel:
        // The channel's own dialog, held open in the pane as a page.
        page(SettingsPageKind::CalcChannel);
        return m_pSettingPage != nullptr;
    case kAnalysisGroup:
    case kAnalysisChannel:
        if (CAnalysisDevice* analysis = AnalysisOf(AnalysisRoot())) {
            analysis->ShowSetting(k == kAnalysisGroup ? -1 : item, frame);
            return true;
        }
        return false;
    case kWindowRoot: page(SettingsPageKind::MoniRoot); return false;
    case kWindowEntry: page(SettingsPageKind::DispRoot); return false;
    // The flag tells OpenSettingPage that a sheet page was called for, so that a waiting divided
    // or cascade request can be applied. The same holds for the X-Y sheet below; an opening by
    // request leaves the flag at 0.
    case kYtSheet: page(SettingsPageKind::SheetYT); m_bYtPageMade = !requested; return false;
    case kXySheet: page(SettingsPageKind::SheetXY); m_bXyPageMade = !requested; return false;
    case kDigitalSheet: page(SettingsPageKind::SheetDigit); return false;
    case kCameraSheet: page(SettingsPageKind::SheetCamInfr); return false;
    case kFftSheet: page(SettingsPageKind::SheetFft); return false;
    case kMapSheet: page(SettingsPageKind::SheetMap); return false;
    case kBarSheet: page(SettingsPageKind::SheetBar); return false;
    case kPictureGroup: page(SettingsPageKind::DispBKGD); return false;
    case kPicture: page(SettingsPageKind::SheetBMP); return false;
    case kReport: page(SettingsPageKind::Report); return false;
    case kComment: page(SettingsPageKind::ReportCmnt); return false;
    case kLine: page(SettingsPageKind::ReportLine); return false;
    case kAlarmGroup: page(SettingsPageKind::Alarm); return false;
    case kAlarm: page(SettingsPageKind::AlarmDat); return false;
    case kYtChannel:
    case kXyChannel:
    case kDigitalChannel:
    case kBarChannel: {
        // A data item's own page is its "Advanced settings" dialog: the
        // pane shows its sheet's page rather than nothing.
        CTreeData* sheet = node->Parent();
        // The page is chosen by the channel's kind but made for the parent sheet, while the
        // channel stays the current node. The page flags stay 0 here, so a display mode request is
        // not applied to a channel node, whose record is not the sheet's.
        const SettingsPageKind kind = k == kYtChannel   ? SettingsPageKind::SheetYT
                                      : k == kXyChannel ? SettingsPageKind::SheetXY
                                      : k == kBarChannel ? SettingsPageKind::SheetBar
                                                         : SettingsPageKind::SheetDigit;
        if (auto made = sheet ? GetSettingsPages().MakePage(kind, *sheet, frame) : nullptr) {
            m_pSettingPage.reset();
            m_pSettingPage = std::move(made);
        }
        return false;
    }
    default: return false;
    }
}

void CMeasureDoc::FinishPageSwitch(CTreeData* previous, bool ownShown)
{
    // The group's stored channel count is brought up to date only when the pane shows a page. When
    // an object showed its own window, the record is left as it is.
    if (!ownShown && m_pSettingPage)
        if (CTreeData* calc = CalcRoot(); calc && CalcOf(calc))
            calc->Record().SetI32(CTreeRecord::kGroupCount, CalcOf(calc)->GetCalcChNum());
    if (CMeasureDispView* view = View())
        view->OnSelectNode(previous);
    if (m_pFrame)
        m_pFrame->SyncSettingsPane();
    SysData().SetLastErrorText("", kMessageNoticeBack);
}

// Switches the pane from the current node to another in a fixed order: the old node's windows
// close, its page goes, the node becomes current, then the new page is made. A refusal in the
// first step returns 0 before anything of the document's own state has changed. Forced on the
// current node, the same steps rebuild its page.
int CMeasureDoc::OpenSettingPage(CTreeData* node, bool force)
{
    if (!node || (!force && node == m_pCurrentNode))
        return 1;
    ModalRun run(*this);
    CTreeData* previous = m_pCurrentNode;
    // An object's window that refuses to close (a calculation channel
    // whose formula does not check) keeps its page in the pane as it was.
    if (previous) {
        if (!HideObjectSettings(previous))
            return 0;
        m_pSettingPage.reset();
    }
    m_pCurrentNode = node;
    if (node->Kind() == kSheetGroup) {
        // This call returns only when the dialog has ended, and the dialog may have selected
        // another node. That is why the current node is read again afterwards; opening it needs
        // force, since it is already current.
        GetSettingsPages().RunModalPage(SettingsPageKind::Sheet, node, FrameTarget(), FrameTarget());
        if (CMeasureDispView* view = View()) {
            view->SetFocus();
            view->Invalidate(true);
        }
        // The display settings leave the sheet they worked on selected: its
        // page shows, where an empty pane would stand under a selected sheet.
        if (m_pCurrentNode && m_pCurrentNode != node && !m_pSettingPage)
            return OpenSettingPage(m_pCurrentNode, true);
        if (m_pFrame)
            m_pFrame->SyncSettingsPane();
        return 1;
    }
    // Cleared first, so that the flags read after ShowPageOf speak of this page and not of one
    // opened earlier.
    m_bYtPageMade = m_bXyPageMade = 0;
    const bool ownShown = ShowPageOf(node, false);
    if (m_bYtPageMade || m_bXyPageMade)
        ApplyDisplayModeRequests(node);
    FinishPageSwitch(previous, ownShown);
    return 1;
}

void CMeasureDoc::ApplyDisplayModeRequests(CTreeData* sheet)
{
    // The page's "Cascade" toggle runs once for each request that holds.
    int toggles = 0;
    // The three tests exclude one another, so the mode flips at most once. A 1 in either request
    // flips; a 4 flips only when the other request is 0; 4 in both flips nothing. For example,
    // divided 4 with cascade 0 meets only the second test.
    if (m_nDividedRequest == 1 || m_nCascadeRequest == 1)
        ++toggles;
    if (m_nDividedRequest == 4 && m_nCascadeRequest == 0)
        ++toggles;
    if (m_nDividedRequest == 0 && m_nCascadeRequest == 4)
        ++toggles;
    for (int i = 0; i < toggles; ++i) {
        CTreeRecord& r = sheet->Record();
        // The mode lives in the sheet's record as 0 or 1 and is inverted, not set, so the requests
        // must already take the present mode into account. The page is told afterwards, so that it
        // can follow the record.
        r.SetI32(SheetField::kOverlay, r.I32(SheetField::kOverlay) != 0 ? 0 : 1);
        sheet->MarkDocumentModified();
        if (m_pSettingPage)
            m_pSettingPage->OnCascadeFlipped();
    }
    if (CMeasureDispView* view = View())
        view->UpdateWindow();
    // A request serves one sheet page. Left standing, it would flip the next sheet opened from the
    // tree.
    m_nDividedRequest = m_nCascadeRequest = 0;
    m_bYtPageMade = m_bXyPageMade = 0;
    if (CMeasureDispView* view = View()) {
        view->Invalidate(false);
        view->UpdateWindow();
    }
}

uint32_t CMeasureDoc::PcIntervalUs() const
{
    auto rec = Recording();
    return rec ? rec->IntervalUs() : 0;
}

// Unlike OpenSettingPage, this neither closes the previous node's own windows nor drops the page
// in the pane. The node stays current when the dialog has ended, and a kind without a branch here
// only refreshes the view and the pane.
int CMeasureDoc::OpenModalSetting(CTreeData* node)
{
    if (!node)
        return 1;
    ModalRun run(*this);
    CTreeData* previous = m_pCurrentNode;
    m_pCurrentNode = node;
    platform::MessageTarget* frame = FrameTarget();
    const int32_t k = node->Kind();
    const int32_t item = node->Record().ItemIndex();
    if (k == kDeviceRoot) {
        GetSettingsPages().RunModalPage(SettingsPageKind::DevRoot, node, frame, frame);
    } else if (IsDevice(k) || k == kDeviceItem) {
        if (CDevice* device = node->FindDevice())
            device->ShowSettingOfDoMode(item, frame, int(PcIntervalUs()));
    } else if (IsDeviceItem(k)) {
        if (CDevice* device = node->FindDevice())
            device->ShowSettingOfDoMode(item, frame, 0);
    } else if (k == kCalcGroup || k == kCalcChannel) {
        if (CCalc* calc = CalcOf(CalcRoot()))
            calc->ShowSetting(k == kCalcGroup ? -1 : item, frame);
    } else if (k == kAnalysisGroup || k == kAnalysisChannel) {
        if (CAnalysisDevice* analysis = AnalysisOf(AnalysisRoot()))
            analysis->ShowSetting(k == kAnalysisGroup ? -1 : item, frame);
    } else if (k == kWindowEntry) {
        GetSettingsPages().RunModalPage(SettingsPageKind::DispRoot, node, frame, frame);
    }
    if (CMeasureDispView* view = View())
        view->OnSelectNode(previous);
    if (m_pFrame)
        m_pFrame->SyncSettingsPane();
    SysData().SetLastErrorText("", kMessageNoticeBack);
    return 1;
}

int CMeasureDoc::OpenRequestedPage(const PageRequest* request)
{
    // The request carries its pointers as integers, so the sender must keep the node and both
    // windows alive for the whole call. A missing request or node counts as handled and gives 1.
    CTreeData* node = request ? reinterpret_cast<CTreeData*>(request->node) : nullptr;
    if (!node)
        return 1;
    ModalRun run(*this);
    CTreeData* before = m_pCurrentNode;
    m_pCurrentNode = node;
    auto* parent = reinterpret_cast<platform::MessageTarget*>(request->parent);
    auto* owner = reinterpret_cast<platform::MessageTarget*>(request->owner);
    const int32_t k = node->Kind();
    auto modal = [&](SettingsPageKind kind) { GetSettingsPages().RunModalPage(kind, node, parent, owner); };
    switch (k) {
    case kSheetGroup:
        modal(SettingsPageKind::Sheet);
        if (CMeasureDispView* view = View()) {
            view->SetFocus();
            view->Invalidate(true);
        }
        return 1;
    // For these sheets the request only selects: the node is already current, the view is told,
    // and no page is made.
    case kYtSheet: case kXySheet: case kDigitalSheet: case kFftSheet: case kBarSheet:
        if (CMeasureDispView* view = View())
            view->OnSelectNode(node);
        return 1;
    case kYtChannel: modal(SettingsPageKind::SheetYTDat); return 1;
    case kXyChannel: modal(SettingsPageKind::SheetXYDat); return 1;
    case kDigitalChannel: modal(SettingsPageKind::SheetDigitDat); return 1;
    case kBarChannel: modal(SettingsPageKind::SheetBarDat); return 1;
    case kFftChannel:
        if (CTreeObject* fft = node->FindFftSheet(); fft && fft->GetDisplay())
            fft->GetDisplay()->ShowSettingModeEdesEx(node->Record().ItemIndex(), parent);
        return 1;
    default:
        break;
    }
    // Passing true marks the page as asked for from outside, so a pending divided or cascade
    // request is left for OpenSettingPage.
    const bool ownShown = ShowPageOf(node, true);
    FinishPageSwitch(before, ownShown);
    return 1;
}

// ---- recording target, device functions, sheets -------------------------------------------------

std::string CMeasureDoc::RecordingTitle() const { return CMeasureFrame::FrameTitle(this); }

void CMeasureDoc::SetRecordMode(CTreeData* deviceRoot, int mode)
{
    if (!deviceRoot)
        return;
    // Only 2 means PC recording; any other value becomes 1. When the root already has the wanted
    // mode nothing happens, so the devices are not sent the mode again and the project does not
    // become modified.
    const int32_t wanted = mode == 2 ? 2 : 1;
    CTreeRecord& r = deviceRoot->Record();
    if (r.I32(CTreeRecord::kRecordMode) == wanted)
        return;
    r.SetI32(CTreeRecord::kRecordMode, wanted);
    deviceRoot->SetImageIndex(); // names the device root by its mode
    deviceRoot->MarkDocumentModified();
    CDevice* last = nullptr;
    for (int i = 0; i < DeviceCount(); ++i) {
        CDevice* device = Device(i);
        if (!device)
            continue;
        last = device;
        // A device that is not connected or is recording keeps its present mode. It still counts
        // as the last device found, so it may be the one told to update its data below.
        if (device->IsConnect() && device->IsRecording() == 0)
            device->SetRecordMode(wanted);
    }
    if (last)
        last->UpdateData();
}

void CMeasureDoc::SelectRecordTarget(int target)
{
    SelectNode(WindowRoot());
    if (!AnyDeviceConnected())
        return;
    // The target is stored before the title is made, because the title tells where the project
    // records.
    SysData().m_nRecordTarget = target;
    const std::string title = RecordingTitle();
    SetTitle(title);
    if (m_pFrame)
        m_pFrame->UpdateFrameTitle();
    SetRecordMode(DeviceRoot(), target);
    // Either target's conditions open for the user to set, whatever the
    // instrument: its recording folder and the copy of its files are set there.
    OpenModalSetting(DeviceRoot());
}

void CMeasureDoc::SelectInstrumentTarget()
{
    SelectNode(WindowRoot());
    if (!AnyDeviceConnected())
        return;
    // Changes the target and the title only. The device root's recording mode stays as it is and
    // no settings open, which is the difference from SelectRecordTarget(1).
    SysData().m_nRecordTarget = 1;
    SetTitle(RecordingTitle());
    if (m_pFrame)
        m_pFrame->UpdateFrameTitle();
}

void CMeasureDoc::DeviceSettingsCommand(int which)
{
    SelectNode(DeviceRoot());
    if (!AnyDeviceConnected() || !DeviceRoot())
        return;
    CTreeData* first = DeviceRoot()->FirstChild();
    switch (which) {
    case 0: // amplifier settings: the first device's first item
        if (first && first->FirstChild())
            OpenModalSetting(first->FirstChild());
        break;
    case 1: // record/memory settings: the first device
        if (first)
            OpenModalSetting(first);
        break;
    default: { // trigger and system settings: the device item of their kind
        // Command 2 looks for kDeviceItem2, and 3 for kDeviceItem3. The device root was selected
        // above, so the item found is not the current node and its page opens without force.
        CTreeData* item = DeviceRoot()->FindNodeOfKind(which == 2 ? kDeviceItem2 : kDeviceItem3, 0);
        if (item) {
            item->MarkDocumentModified();
            OpenSettingPage(item);
        }
        break;
    }
    }
}

void CMeasureDoc::OpenDeviceFunction(int page)
{
    if (!AnyDeviceConnected() || !DeviceRoot())
        return;
    SelectNode(DeviceRoot());
    CTreeData* first = DeviceRoot()->FirstChild();
    // The function page is remembered only when a first device was there to show it; otherwise the
    // number last stored stays.
    if (CDevice* device = first ? first->FindDevice() : nullptr) {
        device->ShowSettingEx(first->Record().ItemIndex(), FrameTarget(), page);
        m_nFunctionPage = page;
    }
}

void CMeasureDoc::AddSheetCommand(int32_t channelKind)
{
    SelectNode(WindowRoot());
    if (CTreeData* group = FirstSheetGroup(WindowRoot()))
        GetSettingsPages().RunAddSheet(*group, channelKind, FrameTarget());
}

void CMeasureDoc::DataDisplaySettings()
{
    CMeasureDispView* view = View();
    CTreeData* picked = view ? view->RememberedObject() : nullptr;
    const int32_t k = picked ? picked->Kind() : 0;
    const bool channel = k == kYtChannel || k == kXyChannel || k == kDigitalChannel || k == kFftChannel ||
                         k == kBarChannel;
    if (channel && !SysData().IsDesignMode() && m_pFrame) {
        // The three words stand in the order of PageRequest: parent, owner, node. The array lives
        // on this stack frame, so the receiver must be done with it before OnTreeRequest returns.
        const intptr_t words[3] = {reinterpret_cast<intptr_t>(FrameTarget()), reinterpret_cast<intptr_t>(FrameTarget()),
                                   reinterpret_cast<intptr_t>(picked)};
        m_pFrame->OnTreeRequest(2, reinterpret_cast<intptr_t>(words));
        return;
    }
    SelectNode(WindowRoot());
    if (CTreeData* group = FirstSheetGroup(WindowRoot()))
        OpenSettingPage(group);
}

// ---- divided and cascade display --------------------------------------------------------------------

void CMeasureDoc::OnUpdateDisplayMode(platform::CommandUi& ui, bool cascade)
{
    CMeasureDispView* view = View();
    CTreeData* object = view ? view->RememberedObject() : nullptr;
    // With no object remembered by the view, the menu entry keeps the state it has. An object of a
    // kind without display modes disables it instead.
    if (!object)
        return;
    const int32_t k = object->Kind();
    if (!SheetKind::HasScaleModes(k)) {
        ui.Enable(false);
        return;
    }
    // A channel has no mode of its own, so the sheet it belongs to decides.
    CTreeData* sheet = k == kYtChannel || k == kXyChannel ? object->Parent() : object;
    const bool overlay = sheet && sheet->Record().I32(SheetField::kOverlay) != 0;
    // Each handler sets both marks when the sheet's mode is its own.
    platform::MdiFrame* main = m_pFrame ? m_pFrame->GetMainFrame() : nullptr;
    if (!main || overlay != cascade)
        return;
    main->GetMenu().CheckMenuItem(ID_DIVIDED_DISPLAY, cascade ? platform::MF_UNCHECKED : platform::MF_CHECKED);
    main->GetMenu().CheckMenuItem(ID_CASCADE_DISPLAY, cascade ? platform::MF_CHECKED : platform::MF_UNCHECKED);
    ui.SetCheck(1);
}

void CMeasureDoc::SwitchDisplayMode(bool cascade)
{
    CMeasureDispView* view = View();
    CTreeData* object = view ? view->RememberedObject() : nullptr;
    CTreeData* sheet = nullptr;
    bool fromView = false;
    if (object) {
        const int32_t k = object->Kind();
        // Only Y-T and X-Y sheets have the two modes; a channel stands for its sheet, and any
        // other object ends the command before a mark or request changes.
        if (k == kYtSheet || k == kXySheet)
            sheet = object;
        else if (k == kYtChannel || k == kXyChannel)
            sheet = object->Parent();
        else
            return;
        fromView = true;
    } else {
        // The window root has to be current before AddObject, which adds under the current node.
        // The search is then repeated, because the new window brings the Y-T sheet that was
        // missing.
        SelectNode(WindowRoot());
        CTreeData* root = WindowRoot();
        sheet = root ? root->FindNodeOfKind(kYtSheet, 0) : nullptr;
        if (!sheet && root) {
            AddObject(); // a display window with its standard sheets
            sheet = root->FindNodeOfKind(kYtSheet, 0);
        }
    }
    if (!sheet)
        return;
    platform::MdiFrame* main = m_pFrame ? m_pFrame->GetMainFrame() : nullptr;
    platform::Menu* menu = main ? &main->GetMenu() : nullptr;
    // The menu marks serve as state here. Both are read before any is changed, and without a main
    // window both count as off.
    const bool dividedMark = menu && menu->IsChecked(ID_DIVIDED_DISPLAY);
    const bool cascadeMark = menu && menu->IsChecked(ID_CASCADE_DISPLAY);
    const bool overlay = sheet->Record().I32(SheetField::kOverlay) != 0;
    auto mark = [menu](uint32_t id, bool on) {
        if (menu)
            menu->CheckMenuItem(id, on ? platform::MF_CHECKED : platform::MF_UNCHECKED);
    };
    // Choosing the marked entry again turns its mode off. With divided marked and overlay 0, the
    // mark goes and request 4 flips overlay to 1. With cascade marked and overlay 1, choosing
    // divided moves the mark and leaves request 1, which flips overlay to 0.
    if (!cascade) {
        if (dividedMark) {
            if (!overlay) {
                mark(ID_DIVIDED_DISPLAY, false);
                m_nDividedRequest = 4;
            }
        } else {
            mark(ID_DIVIDED_DISPLAY, true);
            if (cascadeMark) {
                mark(ID_CASCADE_DISPLAY, false);
                m_nCascadeRequest = 0;
            }
            m_nDividedRequest = overlay ? 1 : 4;
        }
    } else {
        // The mirror case: with cascade marked and overlay 1, request 4 flips overlay to 0. With
        // divided marked and overlay 0, the divided request is cleared and cascade request 1 flips
        // overlay to 1.
        if (cascadeMark) {
            if (overlay) {
                mark(ID_CASCADE_DISPLAY, false);
                m_nCascadeRequest = 4;
            }
        } else {
            if (dividedMark) {
                mark(ID_DIVIDED_DISPLAY, false);
                m_nDividedRequest = 0;
            }
            mark(ID_CASCADE_DISPLAY, true);
            m_nCascadeRequest = 1;
        }
    }
    if (main)
        main->DrawMenuBar();
    sheet->MarkDocumentModified();
    // The requests are applied while the sheet's page is opened. A sheet picked in the view may
    // already be the current node, so it is forced; otherwise OpenSettingPage would return early
    // and the mode would not change.
    OpenSettingPage(sheet, fromView);
}

// ---- closing and deleting -------------------------------------------------------------------------

void CMeasureDoc::OnCloseCommand()
{
    if (SysData().RefuseWhileRecording())
        return;
    // False means that the project is not to be closed, for instance because the user cancelled,
    // so the window stays.
    if (!SaveModified())
        return;
    // The frame goes once the command has returned: its menu is still delivering it.
    if (m_pFrame)
        m_pFrame->PostCloseDocument();
}

void CMeasureDoc::ForgetSubtree(CTreeData* top)
{
    if (!top)
        return;
    // Must be called while the subtree still exists, since each test climbs from a stored pointer
    // to top. The page goes first, while the node it was made for is still there.
    if (m_pSettingPage && IsWithin(m_pSettingPage->Node(), top))
        m_pSettingPage.reset();
    // The current node becomes null rather than moving to a neighbour, so callers that go on
    // working have to choose a new one, as SyncCalcNodes and DeleteSelectedObject do.
    if (IsWithin(m_pCurrentNode, top))
        m_pCurrentNode = nullptr;
    if (IsWithin(m_pPendingDelete, top))
        m_pPendingDelete = nullptr;
    if (IsWithin(m_pActiveWindow, top))
        m_pActiveWindow = nullptr;
    if (CMeasureDispView* view = View())
        view->ForgetSubtree(top);
    if (m_pFrame)
        m_pFrame->ForgetSubtree(top);
    if (IntervalStatDialog* stat = SysData().m_pIntervalStatDlg.get())
        if (IsWithin(stat->GetTarget(), top))
            stat->SetTarget(nullptr);
}

void CMeasureDoc::DeleteSelectedObject()
{
    CTreeData* node = m_pCurrentNode;
    if (!node || !IsDeletable(node->Kind()))
        return;
    // The node is only remembered, and the running dialog is ended as if cancelled. The deletion
    // follows when the outermost ModalRun ends; a second request before that replaces the first.
    if (m_nModalDepth > 0) {
        // No node or object goes under a dialog that still runs on it.
        m_pPendingDelete = node;
        if (platform::Dialog* running = platform::Dialog::RunningModal())
            running->EndDialog(platform::IDCANCEL);
        return;
    }
    const int32_t k = node->Kind();
    const int32_t item = node->Record().ItemIndex();
    platform::Ui& ui = platform::GetUi();
    if (IsDevice(k) && SysData().RefuseWhileRecording())
        return;
    if (k == kCalcChannel) {
        CCalc* calc = CalcOf(CalcRoot());
        // The count of references decides: any number but 0 refuses the deletion and is shown to
        // the user with the channel's name. Without a calculation object the count is taken as 0.
        if (const int referring = calc ? calc->QueryDeleteCalcCh(item) : 0) {
            ui.MessageBox(AcqFormat(IDS_CALC_REFERRED, {node->Name(), int64_t(referring)}), {}, platform::MB_OK);
            return;
        }
    }
    if (k == kAnalysisChannel) {
        CAnalysisDevice* analysis = AnalysisOf(AnalysisRoot());
        if (analysis && analysis->QueryDeleteChannel(item) != 0) {
            ui.MessageBox(AcqString(IDS_ANALYSIS_REFERRED), {}, platform::MB_OK);
            return;
        }
    }
    if (ui.MessageBox(node->Name() + AcqString(IDS_DELETE_ASK), {}, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;

    CTreeData* parent = node->Parent();
    // The node to select next is found while the links still hold: the sibling before, or the
    // parent when the deleted node was the first child.
    CTreeData* next = node->Prev() ? node->Prev() : parent;
    ForgetSubtree(node);
    // The kind and index were copied earlier because the node may be gone after this branch.
    // DeleteDevice takes care of the node itself, so only the other branch deletes it.
    if (IsDevice(k)) {
        DeleteDevice(node);
    } else {
        // The node leaves the tree before its channel is deleted and the labels are renewed, so
        // the relabelling below meets only the nodes that remain.
        node->Detach();
        switch (k) {
        case kCalcChannel:
            if (CCalc* calc = CalcOf(CalcRoot())) {
                // An open settings window is closed before the channel is taken out, as it may be
                // showing that channel or one whose index is about to change.
                if (calc->GetSettingChannel() != 0)
                    calc->HideSetting();
                calc->DeleteCalcCh(item);
                if (CalcRoot())
                    CalcRoot()->UpdateCalcLabels();
            }
            break;
        case kAnalysisChannel:
            if (CAnalysisDevice* analysis = AnalysisOf(AnalysisRoot())) {
                if (analysis->GetSettingChannel() != 0)
                    analysis->HideSetting();
                analysis->DeleteChannel(item);
                if (AnalysisRoot())
                    AnalysisRoot()->UpdateAnalysisLabels();
                // The index is the deleted channel's, so the analysis is asked to show whatever
                // now stands at that place.
                analysis->ShowSetting(item, FrameTarget());
            }
            break;
        case kFftChannel:
            if (parent && parent->Kind() == kFftSheet && parent->Object() && parent->Object()->GetDisplay()) {
                CDisplayDevice* display = parent->Object()->GetDisplay();
                if (display->GetSettingChannel() != 0)
                    display->HideSetting();
                display->DeleteChannel(item);
                parent->UpdateFftSheetLabels();
            }
            break;
        case kAlarm:
            if (parent)
                parent->UpdateAlarmLabels();
            break;
        default:
            break;
        }
        delete node;
    }
    // The objects left behind are numbered again from 0 in their stacking order.
    if (parent && (parent->Kind() == kSheetGroup || parent->Kind() == kPictureGroup || parent->Kind() == kReport)) {
        std::vector<CTreeData*> objects;
        for (CTreeData* c = parent->FirstChild(); c; c = c->Next())
            objects.push_back(c);
        // The sort is stable, so objects with equal order values keep their order in the tree.
        // Orders 0, 2 and 3, left after 1 was deleted, become 0, 1 and 2.
        std::stable_sort(objects.begin(), objects.end(), [](const CTreeData* a, const CTreeData* b) {
            return a->Record().I32(CTreeRecord::kDrawOrder) < b->Record().I32(CTreeRecord::kDrawOrder);
        });
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->Record().SetI32(CTreeRecord::kDrawOrder, int32_t(i));
    }
    // ForgetSubtree cleared the selection, so it is set again before the page, the view and the
    // updates below make use of it.
    m_pCurrentNode = next;
    // The calculation channel left selected shows its own settings in the
    // pane, not those of the channel that moved into the deleted one's place.
    if (k == kCalcChannel && next && next->Kind() == kCalcChannel)
        ShowPageOf(next, false);
    if (CMeasureDispView* view = View()) {
        view->SetRememberedObject(next);
        view->RefreshDisplay(false);
    }
    SetModifiedFlag();
    UpdateAllViews();
}

void CMeasureDoc::DeleteDevice(CTreeData* node)
{
    int slot = -1;
    for (int i = 0; i < DeviceCount(); ++i)
        if (DeviceNode(i) == node)
            slot = i;
    // A device node that no slot holds has no slot state to move, so it is simply unhooked and
    // deleted.
    if (slot < 0) {
        node->Detach();
        delete node;
        return;
    }
    RemoveDevice(slot);
    // Every device left, those before the deleted one too, takes its new slot anew.
    for (int j = 0; j < DeviceCount(); ++j) {
        if (CTreeData* n = DeviceNode(j)) {
            n->UpdateDeviceLabel();
            // The device's own index must agree with the slot it now stands in. The channel tables
            // and read buffers are kept by slot and are renewed for each one too.
            if (n->Device())
                n->Device()->SetIndex(j);
        }
        FillChannelTables(j);
        RebuildReadBuffers(j);
    }
}
