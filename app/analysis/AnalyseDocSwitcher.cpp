// CAnalyseDoc: the settings switcher. It changes the current node of the
// window's settings tree, closes the settings window of the node being left
// (a page of its own, or the window a device, calculation, spectrum or map
// object shows), builds the page of the node entered and applies the
// requests the menu commands left through that page's own buttons. Beside it
// the modal openers and the deletion of the current node.

#include "app/analysis/AnalyseDoc.h"

#include "analysis/AnalysisDevice.h"
#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgData.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "graph/DisplayDevice.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kGrey = 0x00EFEFEF;

bool IsDeviceKind(int32_t k)
{
    return k == 0x12300 || (k >= 0x12310 && k <= 0x12321) || k == 0x12330 || k == 0x12800;
}

} // namespace

bool CAnalyseDoc::IsDeletableKind(int32_t k)
{
    switch (k) {
    case 0x21000: case 0x22001: case 0x30001: case 0x31100: case 0x31101: case 0x31200: case 0x31201:
    case 0x31300: case 0x31301: case 0x31400: case 0x31500: case 0x31600: case 0x31601: case 0x31700:
    case 0x31800: case 0x31801: case 0x32001: case 0x33100: case 0x33200: case 0x40001:
        return true;
    default:
        return false;
    }
}

namespace {

CCalc* CalcOf(const CTreeData* node)
{
    CTreeObject* o = node ? node->FindCalc() : nullptr;
    return o ? o->GetCalc() : nullptr;
}

CAnalysisDevice* AnalysisOf(const CTreeData* node)
{
    CTreeObject* o = node ? node->FindAnalysisDevice() : nullptr;
    return o ? o->GetAnalysis() : nullptr;
}

CDisplayDevice* DisplayOf(const CTreeData* node)
{
    CTreeObject* o = node ? node->FindFftSheet() : nullptr;
    return o ? o->GetDisplay() : nullptr;
}

} // namespace

// Counts a modal dialog of the document while it runs; a deletion asked
// meanwhile waits until the outermost one has returned.
class CAnalyseDoc::ModalScope {
public:
    explicit ModalScope(CAnalyseDoc& doc) : m_doc(doc) { ++m_doc.m_nModalDepth; }
    ~ModalScope() { --m_doc.m_nModalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    CAnalyseDoc& m_doc;
};

// Runs a deletion that waited for a modal dialog, once the public operation
// that ran the dialog has finished with its nodes.
class CAnalyseDoc::PendingDeleteRunner {
public:
    explicit PendingDeleteRunner(CAnalyseDoc& doc) : m_doc(doc) {}
    ~PendingDeleteRunner() { m_doc.RunPendingDelete(); }
    PendingDeleteRunner(const PendingDeleteRunner&) = delete;
    PendingDeleteRunner& operator=(const PendingDeleteRunner&) = delete;

private:
    CAnalyseDoc& m_doc;
};

CAnalyseDispView* CAnalyseDoc::View() const { return dynamic_cast<CAnalyseDispView*>(FirstView()); }

int CAnalyseDoc::RunModalPage(CTreeData& node, SettingsPageKind kind)
{
    ModalScope scope(*this);
    return GetSettingsPages().RunModalPage(kind, &node, m_pOwnerWnd, m_pOwnerWnd);
}

bool CAnalyseDoc::MakePage(CTreeData& node)
{
    using namespace TreeKind;
    SettingsPageKind kind;
    switch (node.Kind()) {
    case kRoot:
        // The project page takes display settings into this window.
        m_pSettingsWnd = std::make_unique<CDlgProject>(node, this);
        return true;
    case kDeviceRoot: kind = SettingsPageKind::DevRoot; break;
    case kWindowRoot: kind = SettingsPageKind::MoniRoot; break;
    case kWindowEntry: kind = SettingsPageKind::DispRoot; break;
    case kYtSheet: kind = SettingsPageKind::SheetYT; break;
    case kXySheet: kind = SettingsPageKind::SheetXY; break;
    case kDigitalSheet: kind = SettingsPageKind::SheetDigit; break;
    case kCameraSheet: kind = SettingsPageKind::SheetCamInfr; break;
    case kBarSheet: kind = SettingsPageKind::SheetBar; break;
    case kPictureGroup: kind = SettingsPageKind::DispBKGD; break;
    case kPicture: kind = SettingsPageKind::SheetBMP; break;
    case kReport: kind = SettingsPageKind::Report; break;
    case kComment: kind = SettingsPageKind::ReportCmnt; break;
    case kLine: kind = SettingsPageKind::ReportLine; break;
    case kAlarmGroup: kind = SettingsPageKind::Alarm; break;
    case kAlarm: kind = SettingsPageKind::AlarmDat; break;
    case kMapSheet: kind = SettingsPageKind::SheetMap; break;
    case kFftSheet: kind = SettingsPageKind::SheetFft; break;
    case kCalcChannel: kind = SettingsPageKind::CalcChannel; break;
    case kYtChannel:
    case kXyChannel:
    case kDigitalChannel:
    case kBarChannel:
        // A data item's own page is its "Advanced settings" dialog: the
        // pane shows its sheet's page rather than nothing.
        return node.Parent() && MakePage(*node.Parent());
    default: return false;
    }
    m_pSettingsWnd = GetSettingsPages().MakePage(kind, node, m_pOwnerWnd);
    return m_pSettingsWnd != nullptr;
}

void CAnalyseDoc::FlipSheetField(CTreeData& sheet, size_t field, uint32_t bits)
{
    // What the page's button does: the field flips, the document is
    // modified, and the page shows the new state.
    CTreeRecord& r = sheet.Record();
    if (field == SheetField::kReadoutMask)
        r.SetU32(field, r.U32(field) ^ bits);
    else
        r.SetI32(field, r.I32(field) != 0 ? 0 : 1);
    sheet.MarkDocumentModified();
    SettingsPage* page = m_pSettingsWnd.get();
    if (!page)
        return;
    switch (field) {
    case SheetField::kCursorShown: page->OnCursorDisplayFlipped(); break;
    case SheetField::kReadoutMask: page->OnReadoutFlipped(bits); break;
    case SheetField::kOverlay: page->OnCascadeFlipped(); break;
    case SheetField::kDivDisplay: page->OnDivDisplayFlipped(); break;
    default: break;
    }
}

void CAnalyseDoc::RequestReportObject(int32_t kind)
{
    // The report page's buttons ask the window's frame for a new object.
    if (m_pOwnerWnd)
        m_pOwnerWnd->Post(WM_ANA_TREE_REQUEST, 0, kind);
}

void CAnalyseDoc::ClearRequests()
{
    m_nRequest.fill(0);
    m_bYtPageOpened = 0;
    m_bXyPageOpened = 0;
}

void CAnalyseDoc::RefreshCalcCount()
{
    if (!m_pSettingsWnd || !m_tree.calcRoot)
        return;
    if (CCalc* calc = GetCalc())
        m_tree.calcRoot->Record().SetI32(CTreeRecord::kGroupCount, calc->GetCalcChNum());
}

int CAnalyseDoc::RunCalcSettings(CCalc& calc)
{
    const bool modified = IsModified();
    const std::vector<uint8_t> before = calc.RecordBytes();
    int shown = 0;
    {
        // A deletion asked from inside the dialog waits until it has returned.
        ModalScope scope(*this);
        shown = calc.ShowSetting(-1, m_pOwnerWnd);
    }
    // The nodes follow now, not when the dialog's notices arrive: what they
    // change is then already done.
    SyncCalcNodes();
    if (calc.RecordBytes() == before)
        platform::Document::SetModifiedFlag(modified);
    else
        SetModifiedFlag();
    return shown;
}

bool CAnalyseDoc::SyncCalcNodes()
{
    CTreeData* group = m_tree.calcRoot;
    CCalc* calc = GetCalc();
    if (!group || !calc)
        return false;
    const std::vector<CTreeData*> surplus = group->ChildrenAfter(calc->GetCalcChNum());
    for (CTreeData* node : surplus) {
        ForgetDeleted(*node);
        if (IsNodeWithin(m_pCurrentNode, *node))
            m_pCurrentNode = group;
        if (IsNodeWithin(m_pPendingDelete, *node))
            m_pPendingDelete = nullptr;
        DisplayLock lock(*this);
        node->Detach();
        delete node;
    }
    const bool changed = group->UpdateCalcLabels();
    if (m_pCalcDispData)
        m_pCalcDispData->SetSheetStale(2);
    if (!surplus.empty() || changed)
        UpdateAllViews();
    return changed;
}

void CAnalyseDoc::EndSwitch(CTreeData* previous)
{
    if (CAnalyseDispView* view = View())
        view->OnNodeChanged(previous);
    ShowMessage({}, kGrey);
}

// ---- leaving and entering a node ------------------------------------------------------

bool CAnalyseDoc::LeaveNode(CTreeData* node)
{
    if (CDevice* device = node->FindDevice(); device && !device->HideSetting(1))
        return false;
    if (CCalc* calc = CalcOf(node); calc && calc->GetSettingChannel() != 0 && !calc->HideSetting())
        return false;
    if (CAnalysisDevice* analysis = AnalysisOf(node);
        analysis && analysis->GetSettingChannel() != 0 && !analysis->HideSetting())
        return false;
    if (CDisplayDevice* display = DisplayOf(node); display && display->GetSettingChannel() != 0 && !display->HideSetting())
        return false;
    if (CTreeObject* map = node->FindMapSheet(); map && map->GetSettingChannel() != 0 && !map->HideSetting())
        return false;
    return true;
}

bool CAnalyseDoc::BuildPage(CTreeData* node, bool& objectShown)
{
    using namespace TreeKind;
    // The owners are found before any page is built.
    CDevice* device = node->FindDevice();
    CCalc* calc = CalcOf(node);
    CAnalysisDevice* analysis = AnalysisOf(node);
    CDisplayDevice* display = DisplayOf(node);
    CTreeObject* map = node->FindMapSheet();
    const int32_t k = node->Kind();
    const int index = node->Record().ItemIndex();
    objectShown = false;
    if (IsDeviceKind(k)) {
        objectShown = device && device->ShowSetting(index, m_pOwnerWnd) != 0;
    } else if (k == kCalcGroup) {
        objectShown = calc && RunCalcSettings(*calc) != 0;
    } else if (k == kCalcChannel) {
        // The channel's own dialog, held open in the pane as a page.
        objectShown = calc && MakePage(*node);
    } else if (k == kAnalysisGroup || k == kAnalysisChannel) {
        ModalScope scope(*this);
        objectShown = analysis && analysis->ShowSetting(k == kAnalysisGroup ? -1 : index, m_pOwnerWnd) != 0;
    } else if (k == kFftSheet) {
        // The display's own settings, held open in the pane as a page.
        if (display)
            MakePage(*node);
    } else if (k == kFftChannel) {
        // A channel's settings run modally; a click on it in the view only
        // selects it.
        ModalScope scope(*this);
        if (display && !m_bSelectingFromView)
            display->ShowSetting(index, m_pOwnerWnd);
    } else if (k == kMapSheet) {
        // The sheet library's page, held open in the pane as the other sheets' pages.
        if (map)
            MakePage(*node);
    } else {
        MakePage(*node);
        if (k == kYtSheet)
            m_bYtPageOpened = 1;
        else if (k == kXySheet)
            m_bXyPageOpened = 1;
    }
    return m_pSettingsWnd != nullptr;
}

void CAnalyseDoc::ApplyYtRequests(CTreeData* node)
{
    auto requested = [this](RequestWord w) { return m_nRequest[w] == kRequestOn || m_nRequest[w] == kRequestOff; };
    if (requested(kReqCursor)) {
        FlipSheetField(*node, SheetField::kCursorShown);
        // The read-out dialog follows the sheet's cursors: one dialog, for
        // the sheet whose cursors were turned on last.
        if (node->Record().I32(SheetField::kCursorShown) != 0) {
            if (GetDataDialogSheet() != node)
                ShowDataDialog(*node);
        } else {
            CloseDataDialog();
        }
    }
    const std::pair<RequestWord, uint32_t> readouts[] = {{kReqPosition, SheetField::kReadValue},
                                                         {kReqMax, SheetField::kReadMax},
                                                         {kReqMin, SheetField::kReadMin},
                                                         {kReqYDiff, SheetField::kReadYDiff},
                                                         {kReqXDiff, SheetField::kReadTDiff}};
    for (const auto& [word, bit] : readouts)
        if (requested(word))
            FlipSheetField(*node, SheetField::kReadoutMask, bit);

    // Divided (D), cascade (C) and DIV (V): every rule that matches the
    // requests as the command left them applies, in order.
    const int d = m_nRequest[kReqDivided], c = m_nRequest[kReqCascade], v = m_nRequest[kReqDiv];
    struct Rule {
        int d, c, v;
        bool cascade, div;
    };
    static constexpr Rule kRules[] = {
        {1, 0, 0, true, false}, {0, 1, 0, true, false}, {0, 0, 1, false, true}, {0, 1, 1, true, true},
        {4, 0, 1, false, true}, {0, 4, 0, true, false}, {0, 0, 4, false, true}, {0, 2, 0, true, false},
    };
    for (const Rule& r : kRules) {
        if (r.d != d || r.c != c || r.v != v)
            continue;
        if (r.cascade)
            FlipSheetField(*node, SheetField::kOverlay);
        if (r.div)
            FlipSheetField(*node, SheetField::kDivDisplay);
    }
    if (CAnalyseDispView* view = View())
        view->UpdateWindow();
}

void CAnalyseDoc::ApplyXyRequests(CTreeData* node)
{
    // Only a display-method command turns an X-Y sheet's cascade, and only
    // when the sheet is not yet as asked: selecting the sheet changes nothing.
    const bool cascade = node->Record().I32(SheetField::kOverlay) != 0;
    bool wanted = cascade;
    const int d = m_nRequest[kReqDivided], c = m_nRequest[kReqCascade];
    if (d == kRequestOn || c == kRequestOff)
        wanted = false;
    if (c == kRequestOn || d == kRequestOff)
        wanted = true;
    if (wanted != cascade)
        FlipSheetField(*node, SheetField::kOverlay);
    if (CAnalyseDispView* view = View())
        view->UpdateWindow();
}

// ---- the switcher ---------------------------------------------------------------------

int CAnalyseDoc::OpenSettingsDialog(CTreeData* node, int force)
{
    PendingDeleteRunner pending(*this);
    if (!force && node == m_pCurrentNode)
        return 1;
    CTreeData* previous = m_pCurrentNode;
    // An object's window that refuses to close (a calculation channel
    // whose formula does not check) keeps its page in the pane as it was.
    if (previous) {
        if (!LeaveNode(previous))
            return 0;
        m_pSettingsWnd.reset();
    }
    m_pCurrentNode = node;
    if (!node)
        return 1;
    if (node->Kind() == TreeKind::kSheetGroup) {
        RunModalPage(*node, SettingsPageKind::Sheet);
        if (CAnalyseDispView* view = View()) {
            view->SetFocus();
            view->Invalidate(true);
        }
        // The sheet the display settings worked on stays selected: its page shows.
        if (m_pCurrentNode && m_pCurrentNode != node && !m_pSettingsWnd)
            return OpenSettingsDialog(m_pCurrentNode, 1);
        return 1;
    }
    bool objectShown = false;
    BuildPage(node, objectShown);
    if (m_bYtPageOpened)
        ApplyYtRequests(node);
    if (m_bXyPageOpened)
        ApplyXyRequests(node);

    if (m_nRequest[kReqReport]) {
        // The report's page asks the frame for the new object; the report is
        // selected again meanwhile.
        m_nRequest[kReqReport] = 0;
        RefreshCalcCount();
        EndSwitch(previous);
        if (CAnalyseDispView* view = View())
            view->UpdateWindow();
        CTreeData* report = m_pReportNode;
        if (m_nRequest[kReqAddComment] && report) {
            RequestReportObject(TreeKind::kComment);
            OpenSettingsDialog(report, 1);
        }
        if (m_nRequest[kReqAddLine] && report) {
            RequestReportObject(TreeKind::kLine);
            OpenSettingsDialog(report, 1);
        }
        return 1;
    }
    if (m_nRequest[kReqAddComment] || m_nRequest[kReqAddLine])
        if (CAnalyseDispView* view = View())
            view->UpdateWindow();
    if (!objectShown && m_pSettingsWnd)
        RefreshCalcCount();
    // Requests live only until the switch that consumes them.
    ClearRequests();
    EndSwitch(previous);
    return 1;
}

int CAnalyseDoc::SelectFromView(CTreeData* node, int force)
{
    const bool quiet = node && node->Kind() == TreeKind::kFftChannel;
    const bool before = std::exchange(m_bSelectingFromView, quiet);
    const int result = OpenSettingsDialog(node, force);
    m_bSelectingFromView = before;
    return result;
}

int CAnalyseDoc::OpenAdvancedSettings(const AdvancedRequest& request)
{
    using namespace TreeKind;
    PendingDeleteRunner pending(*this);
    CTreeData* node = request.node;
    if (!node || node == m_pCurrentNode)
        return 1;
    CTreeData* previous = m_pCurrentNode;
    m_pCurrentNode = node;
    const int32_t k = node->Kind();
    const int index = node->Record().ItemIndex();
    switch (k) {
    case kRoot:
    case kDeviceRoot:
    case kWindowRoot:
    case kWindowEntry:
        // A page made here replaces the one held: it belongs to the node left.
        m_pSettingsWnd.reset();
        MakePage(*node);
        break;
    case kSheetGroup:
        RunModalPage(*node, SettingsPageKind::Sheet);
        if (CAnalyseDispView* view = View()) {
            view->SetFocus();
            view->Invalidate(true);
        }
        return 1;
    case kYtSheet:
    case kXySheet:
    case kDigitalSheet:
    case kFftSheet:
    case kBarSheet:
        if (CAnalyseDispView* view = View())
            view->OnNodeChanged(node);
        return 1;
    case kYtChannel: RunModalPage(*node, SettingsPageKind::SheetYTDat); return 1;
    case kXyChannel: RunModalPage(*node, SettingsPageKind::SheetXYDat); return 1;
    case kDigitalChannel: RunModalPage(*node, SettingsPageKind::SheetDigitDat); return 1;
    case kBarChannel: RunModalPage(*node, SettingsPageKind::SheetBarDat); return 1;
    case kFftChannel:
        if (CDisplayDevice* display = DisplayOf(node)) {
            ModalScope scope(*this);
            display->ShowSettingModeEdesEx(index, m_pOwnerWnd);
        }
        return 1;
    default: {
        if (IsDeviceKind(k) || k == kCalcGroup || k == kCalcChannel || k == kAnalysisGroup || k == kAnalysisChannel ||
            k == kMapSheet) {
            bool shown = false;
            BuildPage(node, shown);
        }
        break;
    }
    }
    RefreshCalcCount();
    EndSwitch(previous);
    return 1;
}

int CAnalyseDoc::OpenNodeSettingsModal(CTreeData* node, int)
{
    PendingDeleteRunner pending(*this);
    CTreeData* previous = m_pCurrentNode;
    // The node a command opens becomes the selected one, as a click on it
    // does: the page of the node left goes, or its buttons would stand in
    // the pane acting on a node no longer selected.
    if (previous && previous != node) {
        if (!LeaveNode(previous))
            return 0;
        m_pSettingsWnd.reset();
    }
    m_pCurrentNode = node;
    m_nModalResult = platform::IDCANCEL;
    if (node) {
        const int32_t k = node->Kind();
        const int index = node->Record().ItemIndex();
        CDevice* device = node->FindDevice();
        ModalScope scope(*this);
        if (k == TreeKind::kDeviceRoot || k == TreeKind::kWindowEntry) {
            m_nModalResult = GetSettingsPages().RunModalPage(
                k == TreeKind::kDeviceRoot ? SettingsPageKind::DevRoot : SettingsPageKind::DispRoot, node, m_pOwnerWnd,
                m_pOwnerWnd);
        } else if ((k == 0x12300 || k == 0x12310 || k == 0x12800) && device) {
            // The device root's interval in the unit the device takes; a unit
            // code it does not know gives no interval.
            int64_t value = 0;
            if (m_tree.deviceRoot) {
                const CTreeRecord& r = m_tree.deviceRoot->Record();
                const int64_t interval = r.I32(kRootInterval);
                switch (r.I32(kRootIntervalUnit)) {
                case -1: value = interval; break;
                case 0: value = interval * 1000; break;
                case 1: value = interval * 1000000; break;
                default: value = 0; break;
                }
            }
            device->ShowSettingOfDoMode(index, m_pOwnerWnd, int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)));
        } else if (((k >= 0x12311 && k <= 0x12320) || k == 0x12330) && device) {
            device->ShowSettingOfDoMode(index, m_pOwnerWnd, 0);
        } else if (k == TreeKind::kCalcGroup) {
            if (CCalc* calc = CalcOf(node))
                RunCalcSettings(*calc);
        } else if (k == TreeKind::kCalcChannel) {
            if (CCalc* calc = CalcOf(node))
                calc->ShowSetting(index, m_pOwnerWnd);
        } else if (k == TreeKind::kAnalysisGroup || k == TreeKind::kAnalysisChannel) {
            if (CAnalysisDevice* analysis = AnalysisOf(node))
                analysis->ShowSetting(k == TreeKind::kAnalysisGroup ? -1 : index, m_pOwnerWnd);
        }
    }
    EndSwitch(previous);
    return 1;
}

void CAnalyseDoc::ApplyCurrentPage()
{
    if (platform::Dialog* page = m_pSettingsWnd ? m_pSettingsWnd->PageDialog() : nullptr)
        page->UpdateData(true);
    if (CAnalyseDispView* view = View())
        view->Invalidate(true);
}

// ---- deleting the current node ----------------------------------------------------------

void CAnalyseDoc::DeleteCurrentNode()
{
    CTreeData* node = m_pCurrentNode;
    if (!node || !IsDeletableKind(node->Kind()))
        return;
    if (m_nModalDepth > 0 || m_bDeleting) {
        DeferDelete(node, false);
        return;
    }
    DeleteNow(node, false);
    RunPendingDelete();
}

void CAnalyseDoc::DeleteNodeAndSelectParent(CTreeData* node)
{
    if (!node || !IsInTree(node))
        return;
    if (m_nModalDepth > 0 || m_bDeleting) {
        DeferDelete(node, true);
        return;
    }
    m_pCurrentNode = node;
    if (IsDeletableKind(node->Kind()))
        DeleteNow(node, true);
    RunPendingDelete();
}

void CAnalyseDoc::DeferDelete(CTreeData* node, bool selectParent)
{
    m_pPendingDelete = node;
    m_bPendingSelectParent = selectParent;
    // The dialog the request came from goes first: no node or object may be
    // deleted under a dialog that still runs on it.
    if (m_nModalDepth > 0)
        if (platform::Dialog* running = platform::Dialog::RunningModal())
            running->EndDialog(platform::IDCANCEL);
}

void CAnalyseDoc::RunPendingDelete()
{
    if (m_nModalDepth > 0 || m_bDeleting || !m_pPendingDelete)
        return;
    CTreeData* node = m_pPendingDelete;
    const bool selectParent = m_bPendingSelectParent;
    m_pPendingDelete = nullptr;
    m_bPendingSelectParent = false;
    // The node may have gone with the deletion that ran meanwhile.
    if (!IsInTree(node) || !IsDeletableKind(node->Kind()))
        return;
    m_pCurrentNode = node;
    DeleteNow(node, selectParent);
}

bool CAnalyseDoc::IsInTree(const CTreeData* node) const { return IsNodeInTree(m_tree.Root(), node); }

void CAnalyseDoc::ForgetDeleted(CTreeData& node)
{
    // Whatever points into the subtree that goes lets go of it first.
    if (CDlgData* dlg = GetDataDialog(); dlg && IsNodeWithin(GetDataDialogSheet(), node))
        CloseDataDialog();
    if (m_pSettingsWnd && IsNodeWithin(m_pSettingsWnd->Node(), node))
        m_pSettingsWnd.reset();
    if (IsNodeWithin(m_pReportNode, node))
        m_pReportNode = nullptr;
    if (IsNodeWithin(m_pActiveDisplayNode, node))
        m_pActiveDisplayNode = nullptr;
    if (CAnalyseDispView* view = View()) {
        view->ForgetNode(node);
        if (auto* frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame()))
            frame->ForgetNode(node);
    }
}

void CAnalyseDoc::DeleteNow(CTreeData* node, bool selectParent)
{
    using namespace TreeKind;
    const int32_t k = node->Kind();
    const int index = node->Record().ItemIndex();
    platform::Ui& ui = platform::GetUi();
    if (k == kCalcChannel) {
        CCalc* calc = CalcOf(node);
        if (const int referring = calc ? calc->QueryDeleteCalcCh(index) : 0) {
            ModalScope scope(*this);
            ui.MessageBox(FormatArgs(AnalyseString(IDS_ANA_CALC_REFERRED), {node->Name(), std::to_string(referring)}), {},
                          platform::MB_OK);
            return;
        }
    } else if (k == kAnalysisChannel) {
        CAnalysisDevice* analysis = AnalysisOf(node);
        if (analysis && analysis->QueryDeleteChannel(index) != 0) {
            ModalScope scope(*this);
            ui.MessageBox(AnalyseString(IDS_ANA_ANALYSIS_REFERRED), {}, platform::MB_OK);
            return;
        }
    }
    m_bDeleting = true;
    int answer = platform::IDNO;
    {
        ModalScope scope(*this);
        answer = ui.MessageBox(node->Name() + AnalyseString(IDS_ANA_DELETE_CONFIRM), {}, platform::MB_YESNO);
    }
    if (answer != platform::IDYES) {
        m_bDeleting = false;
        return;
    }

    // The page shown is the node's (it is the current one).
    m_pSettingsWnd.reset();
    ForgetDeleted(*node);
    CTreeData* parent = node->Parent();
    CTreeData* previous = node->Prev();
    while (CTreeData* child = node->FirstChild())
        delete child;
    node->Detach();
    if (SysData().GetIntervalStatState(node) != 0)
        SysData().ShowIntervalStatDialog(nullptr, 0);

    if (k == kCalcChannel) {
        if (CCalc* calc = GetCalc()) {
            if (calc->GetSettingChannel() != 0)
                calc->HideSetting();
            calc->DeleteCalcCh(index);
            if (m_tree.calcRoot)
                m_tree.calcRoot->UpdateCalcLabels();
        }
    } else if (k == kAnalysisChannel) {
        CTreeObject* o = m_tree.analysisRoot ? m_tree.analysisRoot->Object() : nullptr;
        if (CAnalysisDevice* analysis = o ? o->GetAnalysis() : nullptr) {
            if (analysis->GetSettingChannel() != 0)
                analysis->HideSetting();
            analysis->DeleteChannel(index);
            m_tree.analysisRoot->UpdateAnalysisLabels();
        }
    } else if (k == kFftChannel) {
        CTreeObject* o = parent && parent->Kind() == kFftSheet ? parent->Object() : nullptr;
        if (CDisplayDevice* display = o ? o->GetDisplay() : nullptr) {
            if (display->GetSettingChannel() != 0)
                display->HideSetting();
            display->DeleteChannel(index);
            parent->UpdateFftSheetLabels();
        }
    } else if (k == kAlarm && m_tree.alarmRoot) {
        m_tree.alarmRoot->UpdateAlarmLabels();
    }

    // Every kind leaves a current node that still exists.
    CTreeData* current = previous ? previous : parent;
    delete node;
    if (!current || (current->DocumentType() != 0 && current->DocumentType() != 1))
        current = m_tree.windowRoot;
    m_pCurrentNode = current;
    // The calculation channel left selected shows its own settings in the
    // pane, not those of the channel that moved into the deleted one's place.
    if (!selectParent && k == kCalcChannel && current->Kind() == kCalcChannel)
        MakePage(*current);
    if (CAnalyseDispView* view = View())
        view->SetCurrentSheet(current);
    m_bDeleting = false;
    if (selectParent)
        SetCurrentNode(parent, 0);
    if (CAnalyseDispView* view = View())
        view->PeriodicRefresh(1);
    SetModifiedFlag();
    UpdateAllViews();
}

// ---- the cursor read-out dialog ---------------------------------------------------------

void CAnalyseDoc::ShowDataDialog(CTreeData& sheet)
{
    CloseDataDialog();
    m_pDataDlg = std::make_unique<CDlgData>(*this, sheet, View());
}

void CAnalyseDoc::CloseDataDialog()
{
    if (m_pDataDlg)
        m_pDataDlg->Close();
}

void CAnalyseDoc::DestroyDataDialog() { m_pDataDlg.reset(); }

CDlgData* CAnalyseDoc::GetDataDialog() const { return m_pDataDlg && m_pDataDlg->IsOpen() ? m_pDataDlg.get() : nullptr; }

CTreeData* CAnalyseDoc::GetDataDialogSheet() const
{
    const CDlgData* dlg = GetDataDialog();
    return dlg ? dlg->Sheet() : nullptr;
}
