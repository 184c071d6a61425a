// CMeasureFrame: the notices of the devices and objects of the project tree
// and the tree requests of the settings pages. Device notices carry their
// device's identity: one for a slot that no longer holds that device is
// dropped.

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/DeviceNoticeRelay.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/sheetview/LayoutPreview.h"
#include "app/sheetview/SheetViewIds.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/Texts.h"
#include "platform/core/Strings.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WaitCursor.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The device library's notice that stands for a message box of its worker:
// the parameter is the id of the text in the library's own table.
constexpr int32_t kNoticeShowMessage = 1525;
constexpr const char* kDeviceLibraryModule = "TW8400";
// The device's last error when its run lost scans to the instrument's
// buffer ("Overrunning occurred when collecting"), and the instrument
// library's when its run did not record every scan for other causes.
constexpr int kErrLostScans = 31;
constexpr int kErrScansNotRecorded = 40;
// The device's notice that the instrument refused a setting sent to it.
constexpr int32_t kNoticeSettingRefused = -5;
// The device's notice that its instrument answers again after a silence
// (the parameter: the silence in tenths of a second), and the error whose
// text the silence put on the message line.
constexpr int32_t kNoticeAnswersAgain = 16385;
constexpr int kErrAnswerTimeout = 9;

// Tenths of a second as seconds with one decimal, in the user's decimal mark.
std::string TenthsText(int tenths)
{
    return std::to_string(tenths / 10) + char(GetDecimalPointCode()) + std::to_string(tenths % 10);
}

bool IsRunStateSet() { return SysData().m_nRunState != RUNSTATE_IDLE; }

// A recording run under way or ending (a monitor records nothing).
bool IsRecordingRun()
{
    const int32_t state = SysData().m_nRunState;
    return state == RUNSTATE_DEV_RECORD || state == RUNSTATE_PC_RECORD || state == RUNSTATE_DEV_RECORD_END ||
           state == RUNSTATE_PC_RECORD_END;
}

} // namespace

void CMeasureFrame::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case WM_DEVICE_NOTICE:
        OnDeviceNotify(int32_t(uint32_t(wParam)), lParam);
        break;
    case WM_CALC_NOTICE:
    case WM_ANALYSIS_NOTICE:
    case WM_DISPLAY_NOTICE:
    case WM_SHEET_NOTICE:
        OnObjectNotice(msg, uint32_t(wParam), lParam);
        break;
    case WM_TREE_REQUEST:
        OnTreeRequest(uint32_t(wParam), lParam);
        break;
    case WM_LAYOUT_PREVIEW:
        RefreshLayoutPreview(GetMainFrame());
        break;
    case kMsgChannelsChanged: {
        const int slot = int(wParam);
        if (slot >= 0 && size_t(slot) < m_channelsChangeQueued.size())
            m_channelsChangeQueued[size_t(slot)] = false;
        if (Doc())
            OnChannelsChanged(slot);
        break;
    }
    default:
        break;
    }
}

void CMeasureFrame::ShowDeviceMessage(int n, const std::string& text, uint32_t back)
{
    SysData().SetLastErrorText(FormatText("Device %d: %s", {int64_t(n), text}), back);
}

void CMeasureFrame::OnDeviceNotify(int32_t code, intptr_t lParam)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    const int32_t param = DeviceNoticeRelay::DeviceParamOf(lParam);
    const int noticeSlot = doc->SlotOfNotice(DeviceNoticeRelay::IdentityOf(lParam));
    if (noticeSlot < 0)
        return; // the device has left the window
    if (code == kNoticeShowMessage) {
        // The library's own text when its table is at hand; else at least
        // which device said what.
        std::string text = platform::LoadString(kDeviceLibraryModule, uint32_t(param));
        if (text.empty())
            text = FormatText("Device %d: (%d)", {int64_t(noticeSlot + 1), int64_t(param)});
        platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const int slot = param & 0xFFFF;
    if (slot != noticeSlot)
        return; // sent for a slot the device no longer holds
    const int argument = int16_t(uint16_t(uint32_t(param) >> 16));
    const int n = slot + 1;
    CDevice* device = doc->Device(slot);
    CTreeData* node = doc->DeviceNode(slot);
    GLBL_SYSDATA& sys = SysData();
    auto errorText = [&](bool withCode) {
        std::string reason;
        if (device)
            device->GetLastErrorStr(argument, reason);
        return withCode ? FormatText("Device %d: (%d)%s", {int64_t(n), int64_t(argument), reason})
                        : FormatText("Device %d: %s", {int64_t(n), reason});
    };
    auto box = [](const std::string& text) {
        platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
    };

    switch (code) {
    case 1:
        if (node && node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpening) {
            // A device the program opened for a new project adds its
            // channels to it: the project stays one the user has not changed.
            const bool untouched = doc->IsUntouchedNewProject();
            OnDeviceOpened(slot, argument);
            if (untouched)
                doc->KeepUntouched();
        }
        break;
    case 6:
    case 23:
        QueueChannelsChanged(slot);
        break;
    case 8:
        doc->SetRunMode(slot, 0);
        ShowDeviceMessage(n, AcqString(IDS_MSG_NORMAL_END), kMessageNoticeBack);
        break;
    case 9:
        doc->SetRunMode(slot, 0);
        ShowDeviceMessage(n, AcqString(IDS_MSG_CANCEL), kMessageNoticeBack);
        break;
    case 12:
        if (node) {
            node->UpdateDeviceLabel();
            doc->SetModifiedFlag();
        }
        break;
    case 15: {
        const uint32_t high = uint32_t(param) >> 16;
        sys.SetLastErrorText(FormatText("Device %d: Init %d/%d", {int64_t(n), int64_t(high >> 8), int64_t(high & 0xFF)}),
                             kMessageSetupBack2);
        if (slot == m_openProgressSlot)
            SetOpenPhase(int(high >> 8), int(high & 0xFF));
        break;
    }
    case 17:
        OnDeviceReopened(slot);
        break;
    case 18: {
        if (IsRunStateSet())
            OnRunStop();
        const std::string text = errorText(false);
        box(text);
        sys.SetLastErrorText(text, kMessageErrorBack);
        break;
    }
    case 19:
        if (CMeasureDispView* view = View())
            view->Invalidate(false);
        break;
    case 20: {
        int armed = 0;
        int recordable = 0;
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* d = doc->Device(i); d && d->IsDeviceRecordable() && d->IsConnect()) {
                ++recordable;
                if (d->IsRecordWaiting())
                    ++armed;
            }
        if (armed > 0 && armed == recordable)
            for (int i = 0; i < doc->DeviceCount(); ++i)
                if (CDevice* d = doc->Device(i); d && d->IsDeviceRecordable() && d->IsConnect())
                    d->MeasureGo();
        break;
    }
    case 21:
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* d = doc->Device(i); d && d->IsConnect()) {
                OnRunStart();
                break;
            }
        break;
    case 22:
        StopMeasuring();
        break;
    case 24:
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* d = doc->Device(i); d && d->IsDeviceRecordable() && d->IsConnect())
                d->MeasureGo();
        break;
    case 25:
        OnSelfRecording(slot);
        break;
    case 26:
        FitSamplingRate();
        break;
    case kNoticeAnswersAgain: {
        // The time-out the silence put on the message line gives way; a
        // message that has replaced it meanwhile stays.
        std::string reason;
        if (device)
            device->GetLastErrorStr(kErrAnswerTimeout, reason);
        const std::string timeout = FormatText("Device %d: (%d)%s", {int64_t(n), int64_t(kErrAnswerTimeout), reason});
        if (sys.GetMessageText() == timeout)
            sys.SetLastErrorText(AcqFormat(IDS_DEVICE_ANSWERS_AGAIN, {int64_t(n), TenthsText(std::max(argument, 0))}),
                                 kMessageNoticeBack);
        break;
    }
    case 28:
        if (CMeasureDispView* view = View())
            view->RefreshCameraObjects(slot);
        break;
    default:
        if (code < 0 && (argument == kErrLostScans || argument == kErrScansNotRecorded)) {
            // The run ended as asked, with gaps where scans were lost: a
            // report, not a failure. The run is saved as any other and the
            // user told how many were lost once it is.
            doc->Slot(slot)->lostScansReported = true;
            doc->SetRunMode(slot, 0);
            sys.SetLastErrorText(errorText(true), kMessageErrorBack);
        } else if (code < 0 && device && IsRecordingRun() && doc->RunMode(slot) != 0) {
            // The device's recording ended with an error (its instrument
            // silent beyond the bound, a file it could not write): what it
            // recorded is on disk and is saved as any run's, the device
            // stays in the project, and the user is told the error and
            // where the recording is once it is saved. A series ends here.
            const std::string text = errorText(true);
            doc->Slot(slot)->runErrorText = text;
            doc->Slot(slot)->lostScansReported = device->GetLostScanCount() > 0 || device->GetFlaggedScanCount() > 0;
            // Its run is over; the others are stopped and the run ends.
            doc->SetRunMode(slot, 0);
            if (sys.m_nRunState == RUNSTATE_DEV_RECORD || sys.m_nRunState == RUNSTATE_PC_RECORD)
                OnRunStop();
            sys.m_nRepeatLeft = 0;
            sys.SetLastErrorText(text, kMessageErrorBack);
        } else if (code == kNoticeSettingRefused) {
            // A setting the instrument refused: the user hears of it, and
            // the device stays with its settings (a run goes on).
            const std::string text = errorText(true);
            box(text);
            sys.SetLastErrorText(text, kMessageErrorBack);
        } else if (code == -6) {
            const std::string text = errorText(true);
            StopRunOnError();
            box(text);
            sys.SetLastErrorText(text, kMessageErrorBack);
        } else if (code < 0 && node && node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpening) {
            // A device that never finished opening (its instrument did not
            // answer): the user learns which one, its connection and why.
            std::string reason;
            if (device)
                device->GetLastErrorStr(argument, reason);
            const CProjectTree::LeftOutDevice left =
                doc->LeaveOutDevice(slot, FormatText("(%d)%s", {int64_t(argument), reason}));
            // Its opening's progress window goes before the user is told.
            UpdateOpenProgress();
            doc->TellDeviceLeftOut(left);
        } else if (code < 0) {
            const std::string text = errorText(true);
            StopRunOnError();
            box(text);
            doc->RemoveDevice(slot);
            sys.SetLastErrorText(text, kMessageErrorBack);
        } else if (code >= 16384) {
            sys.SetLastErrorText(errorText(true), kMessageErrorBack);
        }
        break;
    }
}

void CMeasureFrame::StopRunOnError()
{
    if (!IsRunStateSet())
        return;
    OnRunStop();
    // A recording still ending is saved with what it has; the error keeps
    // the message line and ends a series. A monitor ended at once.
    if (IsRunStateSet())
        s_bAbort = 1;
}

void CMeasureFrame::OnDeviceOpened(int slot, int argument)
{
    CMeasureDoc* doc = Doc();
    CTreeData* node = doc->DeviceNode(slot);
    CDevice* device = node ? node->Device() : nullptr;
    if (!device)
        return;
    doc->AllocChannelTables(slot);
    node->UpdateDeviceLabel();
    auto rec = doc->Recording();
    if (argument == 1) {
        // The instrument records in its own memory.
        if (rec && rec->Target() != 1) {
            rec->SetTarget(1);
            doc->DeviceRoot()->SetName(AcqString(IDS_INSTRUMENT_RECORDING));
            doc->DeviceRoot()->FixNameDbcsTail();
            doc->SetModifiedFlag();
        }
        SetUpDeviceSubtree(slot, node, false);
    } else {
        SetUpDeviceSubtree(slot, node, true);
    }
    doc->FillChannelTables(slot);
    doc->RebuildReadBuffers(slot);
    doc->RelabelAutoSheetChannels();
    if (CMeasureDispView* view = View())
        view->Invalidate(false);
    node->Record().SetI32(CMeasureDoc::kDeviceNodeState, CMeasureDoc::kNodeOpened);

    // The calculation and analysis objects take the devices in slot order,
    // once every device before them is open.
    bool before = true;
    for (int i = 0; i < slot; ++i)
        before = before && doc->DeviceNode(i) &&
                 doc->DeviceNode(i)->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpened;
    if (before) {
        for (int i = slot; i < doc->DeviceCount(); ++i) {
            CTreeData* n = doc->DeviceNode(i);
            if (!n || n->Record().I32(CMeasureDoc::kDeviceNodeState) != CMeasureDoc::kNodeOpened)
                break;
            for (CTreeData* group : {doc->CalcRoot(), doc->AnalysisRoot()})
                if (group && group->Object() && n->Device())
                    group->Object()->AddDevice(n->Device());
        }
    }
    ShowDeviceMessage(slot + 1, AcqString(IDS_MSG_OPENED), kMessageNoticeBack);
    doc->RebuildDeviceLists();
    doc->MakeRecordFileName(-2);
    if (rec) {
        device->SetAutoCopyDir(rec->CopyFlag() ? doc->RecordFolder().c_str() : "");
        device->SetRecordMode(rec->Target());
    }
    device->SetFileName(doc->RecordFile().c_str());
}

void CMeasureFrame::OnDeviceReopened(int slot)
{
    CMeasureDoc* doc = Doc();
    CTreeData* node = doc->DeviceNode(slot);
    if (!node || !node->Device() || node->Record().I32(CMeasureDoc::kDeviceNodeState) != CMeasureDoc::kNodeOpened)
        return;
    doc->AllocChannelTables(slot);
    doc->ResetReadWindow(slot);
    for (DISP_RANGE& range : doc->Slot(slot)->channelDisp)
        range = DISP_RANGE{};
    SetUpDeviceSubtree(slot, node, false);
    doc->FillChannelTables(slot);
    doc->RebuildReadBuffers(slot);
    ChannelsRelabelled();
}

void CMeasureFrame::ChannelsRelabelled()
{
    Doc()->RelabelAutoSheetChannels();
    Doc()->SetModifiedFlag();
    if (CMeasureDispView* view = View())
        view->Invalidate(false);
}

void CMeasureFrame::OnChannelsChanged(int slot)
{
    CMeasureDoc* doc = Doc();
    CTreeData* node = doc->DeviceNode(slot);
    CDevice* device = node ? node->Device() : nullptr;
    if (!device || node->Record().I32(CMeasureDoc::kDeviceNodeState) != CMeasureDoc::kNodeOpened)
        return;
    doc->AllocChannelTables(slot);
    doc->ResetReadWindow(slot);
    doc->FillChannelTables(slot);
    node->RefreshChannelNodes();
    ChannelsRelabelled();
}

void CMeasureFrame::QueueChannelsChanged(int slot)
{
    if (slot < 0)
        return;
    if (m_channelsChangeQueued.size() <= size_t(slot))
        m_channelsChangeQueued.resize(size_t(slot) + 1, false);
    if (m_channelsChangeQueued[size_t(slot)])
        return;
    if (!Post(kMsgChannelsChanged, uintptr_t(slot), 0)) {
        OnChannelsChanged(slot);
        return;
    }
    m_channelsChangeQueued[size_t(slot)] = true;
}

void CMeasureFrame::OnSelfRecording(int slot)
{
    CMeasureDoc* doc = Doc();
    CDevice* device = doc->Device(slot);
    if (!device) {
        ShowDeviceMessage(slot + 1, AcqString(IDS_MSG_RECONNECT_ERROR), kMessageErrorBack);
        return;
    }
    device->GetMonitorSamplingTime(doc->Slot(slot)->monitorSampling);
    doc->MakeRecordFileName(-2);
    if (!device->MonitorStart(doc->RecordFolder().c_str(), ChannelReadBuffer::kCapacity)) {
        std::string reason;
        device->GetLastErrorStr(device->GetLastError(), reason);
        ShowDeviceMessage(slot + 1, reason, kMessageErrorBack);
        return;
    }
    if (auto rec = doc->Recording())
        rec->SetTarget(1);
    SysData().m_nLastRunKind = 1;
    SysData().m_nRunState = RUNSTATE_DEV_RECORD_REQUEST;
    SysData().m_pRunDoc = doc;
    doc->SetRunMode(slot, RUNSTATE_DEV_RECORD);
    doc->ResetReadWindow(slot);
    ClearHeldValues();
    ShowDeviceMessage(slot + 1, AcqString(IDS_MSG_DEV_START), kMessageNoticeBack);
}

void CMeasureFrame::SetUpDeviceSubtree(int slot, CTreeData* node, bool restore)
{
    CMeasureDoc* doc = Doc();
    CDevice* device = node->Device();
    if (!device)
        return;
    platform::WaitCursor wait;
    while (CTreeData* child = node->FirstChild())
        delete child;
    DEVICE_COMMON common;
    device->GetDeviceCommonInf(common);
    CProjectTree::DeviceSlot& kept = doc->Project().Slot(slot);
    MeasureSlot* s = doc->Slot(slot);
    bool matched = false;
    if (restore && kept.deviceCode == common.I32(20)) {
        const int16_t ifType = platform::GetI16LE(kept.connect.data() + 8);
        matched = (ifType != 1 && ifType != 2 && ifType != 4) ||
                  platform::GetI32LE(kept.connect.data() + 28) == common.I32(28);
    }
    const int n = slot + 1;
    GLBL_SYSDATA& sys = SysData();
    // Saved channel settings go back to the device the first time it opens
    // in this window, all of them also when the project holds one for every
    // channel the device can have (a TW2200's ten always fill its array).
    if (matched && sys.m_nSaveDevSetPC && !s->settingsRestored && kept.ampSettingCount <= kept.ampSettingMax) {
        for (int ch = 1; ch <= kept.ampSettingCount; ++ch) {
            sys.SetLastErrorText(FormatText("Device %d:CH%d Amp setup", {int64_t(n), int64_t(ch)}), kMessageSetupBack);
            sys.RefreshMainFrameMessage();
            AMP_INF inf;
            inf.SetBytes(0, kept.ampSettings.data() + size_t(ch - 1) * CProjectTree::kAmpSettingSize, AMP_INF::kSize);
            device->SetAmpInf(ch, inf);
        }
    }
    s->settingsRestored = true;

    // The device's subtree: its channel lists and items, else its channels.
    auto addChannel = [&](CTreeData* parent, int ch) {
        CTreeRecord r;
        r.SetKind(TreeKind::DeviceChannelKind(device->GetAmpType(ch)));
        r.SetItemIndex(ch);
        AMP_INF inf;
        if (device->GetAmpInf(ch, inf))
            r.SetBytes(256, inf.data(), inf.size());
        r.SetCheck(device->GetAmpEnable(ch) ? kTreeChecked : 0);
        auto* c = new CTreeData(parent, &r, node->Owner());
        c->SetName(FormatText("CH%d: %s", {int64_t(ch), device->GetChComment(ch)}));
        c->FixNameDbcsTail();
    };
    const int channels = device->GetAmpNum();
    int nextChannel = 1;
    bool madeChannels = false;
    for (int i = 0; i < device->GetExtendDispItemNum(); ++i) {
        tExtDispItemInf item;
        device->GetExtendDispItem(i, item);
        const int32_t code = item.I32(0);
        CTreeData* group = AddDeviceItemNode(*node, code, platform::RawField(item.data() + 8, 64));
        if (!group || group->Kind() != TreeKind::kDeviceItem)
            continue;
        const int count = std::clamp(item.I32(4), 0, std::max(channels - nextChannel + 1, 0));
        for (int k = 0; k < count; ++k)
            addChannel(group, nextChannel++);
        madeChannels = true;
    }
    if (!madeChannels)
        for (int ch = 1; ch <= channels; ++ch)
            addChannel(node, ch);

    if (matched && sys.m_nSaveDevSetPC && !node->Payload().empty() && !s->setupRestored) {
        sys.SetLastErrorText(FormatText("Device %d:Device setup", {int64_t(n)}), kMessageSetupBack);
        std::vector<uint8_t> setup = node->Payload();
        device->SetDevSetupInf(setup.data(), int(setup.size()), -1);
        node->UpdateDeviceLabel();
    }
    s->setupRestored = true;
}

// ---- objects and settings pages ------------------------------------------------------

void CMeasureFrame::OnObjectNotice(uint32_t msg, uint32_t code, intptr_t lParam)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    auto invalidate = [this] {
        if (CMeasureDispView* view = View())
            view->Invalidate(false);
    };
    if (code == 2) {
        doc->AddObjectFor(lParam);
        return;
    }
    if (msg == WM_CALC_NOTICE) {
        if (code == 6) {
            const int channel = int(uint32_t(lParam) & 0xFFFF);
            const int error = int16_t(uint16_t(uint32_t(lParam) >> 16));
            const char* name = nullptr;
            switch (error) {
            case -1: name = "CALC_ERROR_SYNTAX"; break;
            case -2: name = "CALC_ERROR_RECURSIVE"; break;
            case -3: name = "CALC_ERROR_DEVICE"; break;
            case -4: name = "CALC_ERROR_CHANNEL"; break;
            case -6: name = "CALC_ERROR_FUNCCH"; break;
            default: break;
            }
            if (error == 0 || error == -5)
                return;
            SysData().SetLastErrorText(
                name ? FormatText("CH%d:%s(%d)", {int64_t(channel), std::string(name), int64_t(error)}) : std::string(),
                kMessageErrorBack);
            return;
        }
        if (code == 5) {
            // A change taken back may have left nodes of channels that went.
            if (doc->SyncCalcNodes())
                doc->SetModifiedFlag();
            invalidate();
        }
        if (code == 1 || code == 4 || code == 5) {
            CTreeData* current = doc->CurrentNode();
            if (current && current->Kind() == TreeKind::kCalcChannel && doc->CalcRoot()) {
                doc->CalcRoot()->UpdateCalcLabels();
                doc->SetModifiedFlag();
            }
        }
        return;
    }
    if (msg == WM_ANALYSIS_NOTICE) {
        if (code == 4)
            invalidate();
        if ((code == 1 || code == 3 || code == 4) && doc->AnalysisRoot()) {
            doc->AnalysisRoot()->UpdateAnalysisLabels();
            doc->SetModifiedFlag();
        }
        return;
    }
    // Spectrum displays and plug-in sheets: the sheet the notice is about.
    const bool fft = msg == WM_DISPLAY_NOTICE;
    const int32_t sheetKind = fft ? TreeKind::kFftSheet : TreeKind::kMapSheet;
    CTreeData*& remembered = fft ? m_pFftSheetNode : m_pMapSheetNode;
    CTreeData* current = doc->CurrentNode();
    CTreeData* sheet = nullptr;
    if (current && current->Kind() == sheetKind)
        sheet = current;
    else if (current && current->Kind() == sheetKind + 1)
        sheet = current->Parent();
    else {
        sheet = remembered;
        remembered = nullptr;
    }
    auto relabel = [fft](CTreeData* node) {
        if (fft)
            node->UpdateFftSheetLabels();
        else
            node->UpdateMapSheetLabels();
    };
    if (remembered && remembered != sheet)
        relabel(remembered);
    remembered = sheet;
    if (!sheet)
        return;
    if (code == 7) {
        // The sheet's own delete button.
        doc->DeleteSelectedObject();
        return;
    }
    if (code == 4)
        invalidate();
    if (code == 3 || code == 4) {
        relabel(sheet);
        doc->SetModifiedFlag();
    }
}

int CMeasureFrame::OnTreeRequest(uint32_t code, intptr_t lParam)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return 0;
    const auto* words = reinterpret_cast<const intptr_t*>(lParam);
    switch (code) {
    case 0:
        doc->AddObjectFor(lParam);
        break;
    case 1:
        doc->DeleteSelectedObject();
        break;
    case 2: {
        if (!words || !words[2])
            return -1;
        doc->SelectNode(reinterpret_cast<CTreeData*>(words[2])->Parent());
        const CMeasureDoc::PageRequest request{words[0], words[1], words[2]};
        doc->OpenRequestedPage(&request);
        break;
    }
    case 3:
        if (words) {
            doc->SelectNode(reinterpret_cast<CTreeData*>(words[0]));
            doc->AddObjectFor(words[1]);
        }
        break;
    case 4:
        if (words && words[0]) {
            auto* node = reinterpret_cast<CTreeData*>(words[0]);
            CTreeData* parent = node->Parent();
            doc->SelectNode(node);
            doc->DeleteSelectedObject();
            // The node may have stayed (the user said no): its parent is selected either way.
            doc->SelectNode(parent);
        }
        break;
    default:
        break;
    }
    return 0;
}
