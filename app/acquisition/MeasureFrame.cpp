// CMeasureFrame: the frame itself, its display timer and the tick of the
// real-time loop. The commands are in MeasureFrameRun.cpp, the notices in
// MeasureFrameNotices.cpp.

#include "app/acquisition/MeasureFrame.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/draw/AlarmCheck.h"
#include "app/export/DDETransferThread.h"
#include "app/export/ExportCommands.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "framework/dialogs/DlgProgress.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WaitCursor.h"

#include <QPoint>
#include <QRect>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Holds the one factory that makes transfer threads. Being a local static it is built on the first
// call, and the returned reference lets SetTransferFactory replace it for later MakeTransfer
// calls.
CMeasureFrame::TransferFactory& TransferMaker()
{
    static CMeasureFrame::TransferFactory factory = [] { return CDDETransferThread::Begin(); };
    return factory;
}

// The request state and the two ending states do not count as running: OnTimer handles them in
// branches of their own.
bool IsRunning(int32_t state)
{
    return state == RUNSTATE_MONITOR || state == RUNSTATE_DEV_RECORD || state == RUNSTATE_PC_RECORD;
}

} // namespace

void CMeasureFrame::SetTransferFactory(TransferFactory factory)
{
    // An empty factory puts the default back; calling an empty std::function from MakeTransfer
    // would throw.
    TransferMaker() = factory ? std::move(factory) : [] { return CDDETransferThread::Begin(); };
}

std::unique_ptr<CDDETransferThread> CMeasureFrame::MakeTransfer() { return TransferMaker()(); }

CMeasureFrame::CMeasureFrame()
{
    RegisterAcquisitionStrings();
    RegisterShellStrings();
    // Makes an update handler that enables a command in the listed run states. The list is moved
    // into the inner lambda because the handler is used long after the constructor has returned.
    auto onState = [](std::vector<int32_t> states) {
        return [states = std::move(states)](platform::CommandUi& ui) {
            ui.Enable(std::find(states.begin(), states.end(), SysData().m_nRunState) != states.end());
        };
    };
    for (uint32_t id : {ID_MONITOR, ID_TB_MONITOR}) {
        OnCommand(id, [this] { OnMonitorStart(); });
        OnUpdate(id, [this](platform::CommandUi& ui) {
            const bool connected = Doc() && Doc()->AnyDeviceConnected();
            const int32_t state = SysData().m_nRunState;
            ui.Enable(connected && (state == RUNSTATE_IDLE || state == RUNSTATE_MONITOR));
            ui.SetCheck(connected && state == RUNSTATE_MONITOR ? 1 : 0);
        });
    }
    for (uint32_t id : {ID_RECORD_START, ID_TB_RECORD_START}) {
        OnCommand(id, [this] { OnRunStart(); });
        OnUpdate(id, [this](platform::CommandUi& ui) {
            const bool connected = Doc() && Doc()->AnyDeviceConnected();
            const int32_t state = SysData().m_nRunState;
            // Without a connected device the button is off. From RUNSTATE_DEV_RECORD to
            // RUNSTATE_PC_RECORD_END it is enabled and pressed, which relies on the numeric order
            // of the run states. A state that fits no branch leaves the button as it was.
            if (!connected) {
                ui.Enable(false);
                ui.SetCheck(0);
            } else if (state == RUNSTATE_IDLE || state == RUNSTATE_MONITOR) {
                ui.Enable(state == RUNSTATE_IDLE);
                ui.SetCheck(0);
            } else if (state >= RUNSTATE_DEV_RECORD && state <= RUNSTATE_PC_RECORD_END) {
                ui.Enable(true);
                ui.SetCheck(1);
            }
        });
    }
    for (uint32_t id : {ID_RECORD_STOP, ID_TB_RECORD_STOP}) {
        OnCommand(id, [this] { OnRunStop(); });
        OnUpdate(id, onState({RUNSTATE_MONITOR, RUNSTATE_DEV_RECORD, RUNSTATE_PC_RECORD}));
    }
    for (uint32_t id : {ID_MANUAL_TRIGGER, ID_TB_MANUAL_TRIGGER}) {
        OnCommand(id, [this] { OnManualTrigger(); });
        OnUpdate(id, onState({RUNSTATE_DEV_RECORD, RUNSTATE_PC_RECORD}));
    }
    OnCommand(ID_ALARM_STOP, [this] { ResetAlarmOutputs(); });
    OnCommand(ID_FULL_SIZE_CYCLE, [this] { CycleViewMode(); });
    const std::pair<uint32_t, int> layouts[] = {
        {ID_LAYOUT_FULL, 3}, {ID_LAYOUT_DISPLAY, 2}, {ID_LAYOUT_DETAIL, 1}, {ID_LAYOUT_NORMAL, 0}};
    // mode goes into the lambdas by an init capture because C++17 does not let a lambda capture a
    // structured binding by name.
    for (const auto& [id, mode] : layouts) {
        OnCommand(id, [this, mode = mode] { SetViewMode(mode); });
        OnUpdate(id, [this, mode = mode](platform::CommandUi& ui) { ui.SetRadio(m_nViewMode == mode); });
    }
    OnCommand(ID_DESIGN_MODE, [this] {
        SysData().m_bDesignMode = SysData().m_bDesignMode ? 0 : 1;
        if (CMeasureDispView* view = View())
            view->Invalidate(false);
        if (CMeasureDoc* doc = Doc(); doc && doc->OpenPage())
            doc->OpenPage()->OnDesignModeChanged();
    });
    OnUpdate(ID_DESIGN_MODE, [](platform::CommandUi& ui) { ui.SetCheck(SysData().m_bDesignMode ? 1 : 0); });
    OnCommand(ID_NOTHING_642, [] {});
    OnCommand(ID_EXCEL_TRANSFER, [] { RunExcelTransferSettings(); });
    OnUpdate(ID_MEMORY_CONVERSION, [](platform::CommandUi& ui) { ui.Enable(true); });
    OnUpdate(ID_AMP_SETTINGS, [this](platform::CommandUi& ui) { OnUpdateAmpSettings(ui); });
    OnUpdate(ID_ACQ_TRANSITION, [this](platform::CommandUi& ui) { OnUpdateAcqTransition(ui); });
    OnUpdate(ID_CALC_SETTINGS, [this](platform::CommandUi& ui) { OnUpdateCalcSettings(ui); });
    StartDisplayTimer();
}

CMeasureFrame::~CMeasureFrame()
{
    // The timer goes first so that no further tick meets a half-dismantled frame. The pane goes
    // before the document's tree because its host reads nodes through Doc(), and the transfer
    // thread is told to quit before its object is destroyed.
    KillDisplayTimer();
    m_pSettingsPane.reset();
    if (m_pDdeThread) {
        m_pDdeThread->Quit();
        m_pDdeThread.reset();
    }
    // The devices post to this frame until they are closed: the document's
    // tree goes while the frame is still whole.
    if (CMeasureDoc* doc = Doc())
        doc->OnFrameGone(this);
}

CMeasureDoc* CMeasureFrame::Doc() const { return dynamic_cast<CMeasureDoc*>(GetActiveDocument()); }
CMeasureDispView* CMeasureFrame::View() const { return dynamic_cast<CMeasureDispView*>(GetActiveView()); }

// Takes up the display interval now set. A status dialog from before is dropped, so
// UpdateStatusDialog makes and places a new one when it is next needed.
void CMeasureFrame::StartDisplayTimer()
{
    m_pStsDlg.reset();
    m_nDispInterval = GetDispUpdateIntervel();
    SetTimer(kDisplayTimer, uint32_t(m_nDispInterval));
}

void CMeasureFrame::KillDisplayTimer()
{
    KillTimer(kDisplayTimer);
    // FollowStart runs from the tick, so with the timer gone a wait cursor still showing has to be
    // ended here. The opening window is dropped for the same reason.
    EndStart();
    m_pStsDlg.reset();
    m_openProgress.reset();
    m_openProgressSlot = -1;
}

bool CMeasureFrame::CanClose()
{
    if (SysData().RefuseWhileRecording())
        return false;
    return platform::ChildFrame::CanClose();
}

void CMeasureFrame::OnActivate(bool active)
{
    if (!active)
        return;
    // The project's window fills the program's window when it first shows.
    if (!m_shown) {
        m_shown = true;
        Maximize();
    }
    UpdateFrameTitle();
    SyncSettingsPane();
    if (auto* main = dynamic_cast<CMainFrame*>(GetMainFrame())) {
        // The menu is built from the main menu at the first activation that finds none and is
        // reused later, while the two pending flags are raised again at each activation.
        if (!main->HasTemplateMenu(IDR_MEASURE))
            main->SetTemplateMenu(IDR_MEASURE, AcquisitionMenu(main->MainMenu()));
        // A menu put back in place has its adjustments made anew.
        m_conditionMenuPending = true;
        m_dataMenuPending = true;
        main->ShowToolbarsFor(IDR_MEASURE);
    }
}

// Adds the record target to the project's name; a target other than 1 or 2 adds nothing. Without a
// document the name is taken from the project path.
std::string CMeasureFrame::FrameTitle(const CMeasureDoc* doc)
{
    std::string title = doc ? doc->ProjectName() : platform::FileName(SysData().m_szProjectPath);
    if (SysData().m_nRecordTarget == 1)
        title += ShellString(IDS_RECORD_TO_DEVICE);
    else if (SysData().m_nRecordTarget == 2)
        title += ShellString(IDS_RECORD_TO_PC);
    return title;
}

void CMeasureFrame::UpdateFrameTitle()
{
    const std::string title = FrameTitle(Doc());
    // OnTimer comes here at each display tick, so the title is set just when it differs, sparing
    // the window a needless change.
    if (GetTitle() != title)
        SetTitle(title);
}

// Reads the ini file when the settings were marked as changed and otherwise answers from
// s_bExcelOn. The mark is cleared here, so an existing transfer thread has to be told to reload in
// the same step: the next call would no longer see the change.
bool CMeasureFrame::IsExcelTransferOn()
{
    if (CPlatformApp::s_bExcelSettingsChanged) {
        s_bExcelOn = platform::ProfileGetInt("DDE_EXCEL", "EXCEL_CHECKBOX_FLAG", 0, GetIniFileName()) != 0 ? 1 : 0;
        if (m_pDdeThread)
            m_pDdeThread->SetReloadSettings(1);
    }
    CPlatformApp::s_bExcelSettingsChanged = 0;
    return s_bExcelOn != 0;
}

// ---- the tick ------------------------------------------------------------------

void CMeasureFrame::OnTimer(uintptr_t id)
{
    if (id != kDisplayTimer)
        return;
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    bool newData = false;
    int statusKind = 0;
    if (doc) {
        if (doc->CurrentNode() && doc->CurrentNode()->Kind() == TreeKind::kWindowEntry && doc->OpenPage() &&
            doc->OpenPage()->IsDisplayRootPage())
            doc->OpenPage()->RefreshOnTimer();
        // FinishRun sets the flag between two runs of a series. It is cleared before StartNextRun,
        // so one finished run leads to at most one new start.
        if (m_nextRunPending && sys.m_nRunState == RUNSTATE_IDLE) {
            m_nextRunPending = false;
            if (sys.m_nRepeatLeft > 0)
                StartNextRun();
        }
        // The request becomes a running state within this tick, so the Acquire below already reads
        // the devices for it. Target and record mode are set to match before that.
        if (sys.m_nRunState == RUNSTATE_DEV_RECORD_REQUEST) {
            sys.m_nRunState = RUNSTATE_DEV_RECORD;
            if (auto rec = doc->Recording())
                rec->SetTarget(1);
            statusKind = 1;
            for (int i = 0; i < doc->DeviceCount(); ++i)
                if (CDevice* device = doc->Device(i))
                    device->SetRecordMode(1);
        }
        // Acquire may switch the run to an ending state. As both are branches of one if, EndRun
        // takes that up no earlier than the next tick.
        if (IsRunning(sys.m_nRunState))
            Acquire(statusKind, newData);
        else if (sys.m_nRunState == RUNSTATE_DEV_RECORD_END || sys.m_nRunState == RUNSTATE_PC_RECORD_END)
            EndRun(newData);
        FollowStart();
    }
    UpdateStatusDialog(statusKind);
    UpdateOpenProgress();
    // s_nBusy keeps a tick that arrives during a display refresh or a save, through events these
    // let run, from refreshing as well. Such a tick adds one to it, and whoever holds it sets it
    // back to 0 when done.
    if (!s_nBusy) {
        s_nBusy = 1;
        ResetAlarmsPeriodically();
        if (CMeasureDispView* view = View())
            view->RefreshDisplay(newData);
        s_nBusy = 0;
    } else {
        ++s_nBusy;
    }
    UpdateFrameTitle();
    SyncSettingsPane();
    ++s_nTick;
}

namespace {

// The acquisition window as its settings pane sees it.
class MeasurePaneHost : public SettingsPaneHost {
public:
    explicit MeasurePaneHost(CMeasureFrame& frame) : m_frame(frame) {}
    QWidget* PaneWindow() const override { return m_frame.Widget(); }
    QWidget* PaneView() const override
    {
        CMeasureDispView* view = m_frame.View();
        return view ? view->Widget() : nullptr;
    }
    bool PaneHasDocument() const override { return m_frame.Doc() != nullptr; }
    // This getter and the three after it use Doc() unchecked, so PaneHasDocument must have
    // answered true before they are called.
    CTreeData* PaneRoot() const override { return m_frame.Doc()->Root(); }
    CTreeData* PaneCurrentNode() const override { return m_frame.Doc()->CurrentNode(); }
    SettingsPage* PaneOpenPage() const override { return m_frame.Doc()->OpenPage(); }
    uint64_t PaneTreeVersion() const override { return m_frame.Doc()->TreeVersion(); }
    void PaneChooseNode(CTreeData* node) override
    {
        // The current node is opened again only when its page is missing
        // (a command made it current without one).
        if (CMeasureDoc* doc = m_frame.Doc())
            doc->OpenSettingPage(node, PageMissing(node, doc->CurrentNode(), doc->OpenPage()));
        // Brings the pane in line with the newly chosen page at once instead of at the next tick.
        m_frame.SyncSettingsPane();
    }

    void PaneOpenAdvanced(CTreeData* node) override
    {
        RequestAdvancedPage(m_frame, node);
        m_frame.SyncSettingsPane();
    }

private:
    CMeasureFrame& m_frame;
};

} // namespace

void CMeasureFrame::SyncSettingsPane()
{
    if (!m_bSettingsPane)
        return;
    // Made on first use, and the host before the pane, which is constructed on it and asks it for
    // the window, the tree and the open page.
    if (!m_pSettingsPane) {
        m_pPaneHost = std::make_unique<MeasurePaneHost>(*this);
        m_pSettingsPane = std::make_unique<CSettingsPane>(*m_pPaneHost);
    }
    m_pSettingsPane->Sync();
}

// Clears the remembered sheet nodes that lie in the subtree of top, top itself included, by
// walking from each node up through its parents. It has to be called while those parent links are
// still valid, that is before the subtree is deleted.
void CMeasureFrame::ForgetSubtree(const CTreeData* top)
{
    for (CTreeData** p : {&m_pFftSheetNode, &m_pMapSheetNode})
        for (const CTreeData* n = *p; n; n = n->Parent())
            if (n == top) {
                *p = nullptr;
                // Leaves the walk up the parents, not the outer loop: the other remembered node is
                // still checked.
                break;
            }
}

void CMeasureFrame::PostCloseDocument()
{
    // Queued, so the document closes from the event loop after the caller has returned, not
    // underneath it. With Widget() as context Qt drops the call if the widget is destroyed first,
    // and Doc() is looked up when the call runs because the document may have gone by then.
    QMetaObject::invokeMethod(
        Widget(),
        [this] {
            if (CMeasureDoc* doc = Doc())
                doc->OnCloseDocument();
        },
        Qt::QueuedConnection);
}

// Brings a slot's read window up to the device's sample count and, if asked, passes the new
// samples to the transfer thread. Returns true when there were new samples. Acquire calls it at
// each tick of a run; FinishRun calls it once more with ignorePush, so that a failed push cannot
// touch the run state there.
bool CMeasureFrame::AcquireDevice(int slot, bool transfer, bool consultExcel, bool ignorePush)
{
    CMeasureDoc* doc = Doc();
    MeasureSlot* s = doc ? doc->Slot(slot) : nullptr;
    CDevice* device = doc ? doc->Device(slot) : nullptr;
    if (!s || !device)
        return false;
    // The live windows place each sample at its time: scans the instrument
    // lost keep their span, so what follows a gap is not shifted back.
    const int64_t count = device->GetSpannedSampleCount();
    const int64_t fresh = count - s->lastSampleCount;
    // A count that did not grow leaves the window and lastSampleCount as they are.
    if (fresh <= 0)
        return false;
    if (!s->readBuffers)
        doc->RebuildReadBuffers(slot);
    // Without read buffers the window is at most the last kCapacity samples, ending at count. With
    // them, its start and length come from what the buffers hold after ReadNew.
    int64_t length = std::min<int64_t>(count, ChannelReadBuffer::kCapacity);
    if (s->readBuffers) {
        s->readBuffers->ReadNew(count);
        s->readStart = s->readBuffers->First();
        length = s->readBuffers->End() - s->readBuffers->First();
    } else {
        s->readStart = count - length;
    }
    s->dataFormat = device->GetDataFormat();
    s->lastSampleCount = count;
    if (transfer && m_pDdeThread && (!consultExcel || IsExcelTransferOn()) && m_pDdeThread->IsTransferring()) {
        // k counts from the start of the window, so the new samples are the last ones in it: a
        // length of 400 with 25 fresh samples runs k from 375 to 399. The maximum with 0 covers
        // the case of more fresh samples than the window holds.
        for (int64_t k = std::max<int64_t>(0, length - fresh); k < length; ++k) {
            BuildTransferRecord(slot, int(k));
            // A non-zero result stops the sending and sets the run state to idle, unless the
            // caller wants it ignored.
            if (m_pDdeThread->PushRecord(s_DdeRecord.data()) != 0 && !ignorePush) {
                SysData().m_nRunState = RUNSTATE_IDLE;
                break;
            }
        }
    }
    return true;
}

// Reads the devices and counts those whose run mode is still set. When a recording has none left
// it moves to its ending state, after this tick's samples were read. While monitoring, the count
// has no effect on the state.
void CMeasureFrame::Acquire(int& statusKind, bool& newData)
{
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    int running = 0;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        if (!doc->Device(i))
            continue;
        if (doc->RunMode(i) != 0)
            ++running;
        if (AcquireDevice(i, true, true, false))
            newData = true;
    }
    if (sys.m_nRunState == RUNSTATE_DEV_RECORD) {
        statusKind = 1;
        if (running == 0)
            sys.m_nRunState = RUNSTATE_DEV_RECORD_END;
    } else if (sys.m_nRunState == RUNSTATE_PC_RECORD) {
        statusKind = 2;
        // Every run of a series ends through the ending step, which waits
        // for the devices to stop writing before their files are saved.
        if (running == 0)
            sys.m_nRunState = RUNSTATE_PC_RECORD_END;
    }
}

// A non-zero m_startBegun means that a start is being followed. The message shown now is kept so
// that FollowStart can tell whether it was replaced and EndStart can put it back.
void CMeasureFrame::BeginStart()
{
    m_startBegun = platform::MonotonicMs();
    m_startText = SysData().GetMessageText();
}

// Shows a wait cursor while a started device has yet to deliver its first sample. A device that
// waits to record or for its start trigger does not count, since it is not late. Nothing shows
// before kStartBusyAfterMs has passed, and after kStartBusyAtMostMs the following ends even if a
// device is still silent.
void CMeasureFrame::FollowStart()
{
    if (!m_startBegun)
        return;
    CMeasureDoc* doc = Doc();
    bool waiting = false;
    if (doc && IsRunning(SysData().m_nRunState))
        for (int i = 0; i < doc->DeviceCount() && !waiting; ++i) {
            CDevice* device = doc->Device(i);
            waiting = device && doc->RunMode(i) != 0 && device->GetSampleCount() == 0 && !device->IsRecordWaiting() &&
                      !device->IsStartTriggerWaiting();
        }
    const int64_t spent = platform::MonotonicMs() - m_startBegun;
    if (!waiting || spent > kStartBusyAtMostMs) {
        EndStart();
        return;
    }
    if (spent >= kStartBusyAfterMs && !m_startCursor) {
        m_startCursor = std::make_unique<platform::WaitCursor>();
        // A notice a device gave since the start (on a busy machine it can
        // come before this first look) is newer news than the start's own:
        // it keeps the message line.
        if (SysData().GetMessageText() == m_startText)
            SysData().SetLastErrorText(AcqString(IDS_MSG_STARTING), kMessageNoticeBack);
    }
}

void CMeasureFrame::EndStart()
{
    // Zero ends the following. Without a cursor the starting notice was not put up by FollowStart
    // either, so there is nothing to take back.
    m_startBegun = 0;
    if (!m_startCursor)
        return;
    m_startCursor.reset();
    // The start's own notice again, unless something else was said since.
    if (SysData().GetMessageText() == AcqString(IDS_MSG_STARTING))
        SysData().SetLastErrorText(m_startText, kMessageNoticeBack);
}

// With the transfer on, a flush is requested before the next run starts, and a transfer found
// disconnected right after the start stops the run again.
void CMeasureFrame::StartNextRun()
{
    if (IsExcelTransferOn()) {
        if (m_pDdeThread)
            m_pDdeThread->RequestFlush();
        OnRunStart();
        if (m_pDdeThread && m_pDdeThread->IsDisconnected())
            OnRunStop();
    } else {
        OnRunStart();
    }
}

// Waits tick by tick until no connected device is recording, then hands over to FinishRun. The
// wait is counted while the number of such devices stays the same and starts over when it changes,
// so devices that finish one after another do not run into the limit. A number stuck for more than
// kStopWaitTicks ticks ends the run with an error.
void CMeasureFrame::EndRun(bool& newData)
{
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    int still = 0;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CDevice* device = doc->Device(i);
        if (device && device->IsConnect() && device->IsRecording()) {
            // A device that has reported its end but still writes its last
            // lines counts too: its file is saved once it is done.
            ++still;
        } else {
            doc->SetRunMode(i, 0);
        }
    }
    if (still > 0) {
        if (still != s_nStillRecording) {
            s_nStillRecording = still;
            s_nStopWaitTicks = 0;
        } else if (++s_nStopWaitTicks > kStopWaitTicks) {
            sys.SetLastErrorText(AcqString(IDS_MSG_STOP_ERROR), kMessageErrorBack);
            for (int i = 0; i < doc->DeviceCount(); ++i)
                doc->SetRunMode(i, 0);
            // Ended as if they had stopped: what they recorded is saved, the
            // error stays on the message line and a series ends here.
            sys.m_nRepeatLeft = 0;
            // showEnd is false so that the notice of a normal end does not replace the error just
            // set.
            FinishRun(true, false, newData);
            return;
        }
        if (m_pDdeThread)
            m_pDdeThread->RequestFlush();
        return;
    }
    bool save = true;
    // After a recording in the devices their monitoring is stopped first. If none of them is
    // recordable there is nothing to save, as SaveRecordFile would take no device.
    if (sys.m_nRunState == RUNSTATE_DEV_RECORD_END) {
        int recordable = 0;
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* device = doc->Device(i)) {
                device->MonitorStop();
                if (device->IsDeviceRecordable() == 1)
                    ++recordable;
            }
        save = recordable > 0;
    }
    FinishRun(save, true, newData);
}

// The order matters: SaveRecordFile picks its devices by the ending state, so the state becomes
// idle after the save, and pcRun is read before that change.
void CMeasureFrame::FinishRun(bool save, bool showEnd, bool& newData)
{
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    const bool pcRun = sys.m_nRunState == RUNSTATE_PC_RECORD_END;
    bool saved = false;
    // A run an error ended is saved too: what was recorded is never
    // dropped.
    if (save && !s_nBusy) {
        s_nBusy = 1;
        saved = doc->SaveRecordFile(sys.m_nRunState);
        s_nBusy = 0;
        const bool transfer = m_pDdeThread && m_pDdeThread->IsTransferring();
        // EndRun itself reads no samples, so what came in after the last Acquire is fetched here
        // for the display and the transfer.
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (AcquireDevice(i, transfer, false, true))
                newData = true;
        if (m_pDdeThread)
            m_pDdeThread->RequestFlush();
    }
    sys.m_nRunState = RUNSTATE_IDLE;
    s_nStillRecording = 0;
    s_nStopWaitTicks = 0;
    // Told before the check for a next run, so that a loss in the middle of a series is reported
    // with its own run.
    const bool lost = ReportRunEnd(saved);
    if (pcRun && !s_bAbort && sys.m_nRepeatLeft > 0) {
        // The next run of the series starts with the next tick; the series'
        // end is told after its last run.
        m_nextRunPending = true;
        return;
    }
    const bool neverStarted = pcRun && m_stoppedBeforeTrigger && !saved;
    m_stoppedBeforeTrigger = false;
    // When ReportRunEnd has told something, neither text here is set, so its message is not pushed
    // off the message line. Otherwise a PC run stopped before its trigger with nothing saved gets
    // a text of its own instead of the usual end notice.
    if (neverStarted && !lost)
        sys.SetLastErrorText(AcqString(IDS_NO_TRIGGER_NOTHING_RECORDED), kMessageErrorBack);
    else if (!s_bAbort && showEnd && !lost)
        sys.SetLastErrorText(AcqString(IDS_MSG_MEASURE_END), kMessageNoticeBack);
    s_bAbort = 0;
    if (m_pDdeThread)
        m_pDdeThread->RequestFlush();
}

// Keeps one progress window, for the first slot whose node is opening. When another slot takes
// over or none is opening, the window is closed, and a new one is made with the new device's
// number, name and address. If Create fails the pointer is emptied, so the next tick tries again.
void CMeasureFrame::UpdateOpenProgress()
{
    // Showing the window lets events run: a tick they bring leaves it be.
    if (m_updatingOpenProgress)
        return;
    m_updatingOpenProgress = true;
    CMeasureDoc* doc = Doc();
    int opening = -1;
    for (int i = 0; doc && i < doc->DeviceCount() && opening < 0; ++i)
        if (CTreeData* node = doc->DeviceNode(i);
            node && node->Device() && node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpening)
            opening = i;
    if (opening != m_openProgressSlot && m_openProgress) {
        m_openProgress->Close();
        m_openProgress.reset();
    }
    m_openProgressSlot = opening;
    if (opening >= 0 && !m_openProgress) {
        CTreeData* node = doc->DeviceNode(opening);
        const std::string text = AcqFormat(IDS_OPENING_DEVICE, {int64_t(opening + 1), node->Name(),
                                                                node->Device()->GetDevAddrStr()});
        m_openProgress = std::make_unique<CDlgProgress>();
        if (!m_openProgress->Create(nullptr, 0, AcqString(IDS_OPENING_DEVICE_TITLE).c_str(), text.c_str()))
            m_openProgress.reset();
    }
    m_updatingOpenProgress = false;
}

void CMeasureFrame::SetOpenPhase(int phase, int phases)
{
    // Phase 3 of 4 gives 75. The clamp holds a phase beyond the last at 100, and the check on
    // phases keeps a zero out of the division.
    if (m_openProgress && phases > 0)
        m_openProgress->SetPercent(std::clamp(phase * 100 / phases, 0, 100));
}

namespace {

// What device n's last run did not record, a line a cause; a device that
// names no cause has its count told as scans lost (or "Some").
std::string LossLines(int n, const CDevice* device)
{
    const CDevice::ScanLosses losses = device ? device->GetScanLosses() : CDevice::ScanLosses();
    const int64_t lost = device ? device->GetLostScanCount() : 0;
    const int64_t flagged = device ? device->GetFlaggedScanCount() : 0;
    // When the device names causes, this line gives the overflow count alone; otherwise the whole
    // lost count stands in for it. A lost count of 12 without causes gives 12, while 0 lost and 0
    // flagged gives the text for "Some".
    const int64_t overflowed = losses.Lost() > 0 ? losses.overflowed : lost;
    std::string text;
    auto add = [&text](uint32_t id, std::initializer_list<TextArg> args) { text += AcqFormat(id, args) + "\n"; };
    if (overflowed > 0 || (lost == 0 && flagged == 0))
        add(IDS_LOST_SCANS,
            {int64_t(n), overflowed > 0 ? std::to_string(overflowed) : AcqString(IDS_LOST_SCANS_SOME)});
    // The silent time is rounded to whole seconds but not below 1: 1499 ms gives 1, 1500 ms gives
    // 2, and 300 ms still gives 1 instead of 0.
    if (losses.silent > 0)
        add(IDS_SILENT_LOST_SCANS, {int64_t(n), std::to_string(std::max<int64_t>(1, (losses.silentMs + 500) / 1000)),
                                    std::to_string(losses.silent)});
    if (losses.unread > 0)
        add(IDS_UNREAD_SCANS, {int64_t(n), std::to_string(losses.unread)});
    if (losses.unusable > 0)
        add(IDS_UNUSABLE_LOST_SCANS, {int64_t(n), std::to_string(losses.unusable)});
    // Scans the instrument flagged invalid are named apart.
    if (flagged > 0)
        add(IDS_FLAGGED_SCANS, {int64_t(n), std::to_string(flagged)});
    return text;
}

} // namespace

// Gathers the errors and losses noted in the slots, shows them in one message and returns true if
// there was something to tell. The notes are cleared as they are read, so the next run does not
// report them again.
bool CMeasureFrame::ReportRunEnd(bool saved)
{
    CMeasureDoc* doc = Doc();
    std::string errors;
    std::string text;
    std::string line;
    std::string logs;
    for (int i = 0; doc && i < doc->DeviceCount(); ++i) {
        MeasureSlot* s = doc->Slot(i);
        if (!s || (!s->lostScansReported && s->runErrorText.empty()))
            continue;
        CDevice* device = doc->Device(i);
        if (device && !device->GetErrorLogPath().empty())
            logs += (logs.empty() ? "" : "\n") + device->GetErrorLogPath();
        if (!s->runErrorText.empty()) {
            errors += s->runErrorText + "\n";
            s->runErrorText.clear();
        }
        if (!s->lostScansReported)
            continue;
        s->lostScansReported = false;
        text += LossLines(i + 1, device);
        const int64_t count = device ? device->GetLostScanCount() : 0;
        const int64_t flagged = device ? device->GetFlaggedScanCount() : 0;
        const std::string number = count > 0 ? std::to_string(count) : AcqString(IDS_LOST_SCANS_SOME);
        // The message line names one device, the first with a loss. Its number is the lost count,
        // or the flagged count when nothing was lost: 0 lost and 7 flagged shows 7, and 0 of both
        // shows the text for "Some".
        if (line.empty())
            line = AcqFormat(IDS_MSG_LOST_SCANS,
                             {int64_t(i + 1), count > 0 || flagged == 0 ? number : std::to_string(flagged)});
    }
    if (!errors.empty()) {
        // A run ended by an error: the error first, then what became of
        // the recording (a save that failed has said so already); the
        // message line keeps the error.
        text = errors + text;
        bool recorded = false;
        for (int i = 0; i < doc->DeviceCount(); ++i)
            recorded = recorded || (doc->Device(i) && doc->Device(i)->GetSampleCount() > 0);
        if (saved)
            text += AcqFormat(IDS_RUN_ERROR_SAVED, {doc->RecordFile()}) + "\n";
        else if (!recorded)
            text += AcqString(IDS_RUN_ERROR_NOTHING) + "\n";
        if (!logs.empty())
            text += AcqFormat(IDS_RUN_ERROR_LOG, {logs});
        platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
        return true;
    }
    if (text.empty())
        return false;
    if (saved)
        text += AcqFormat(IDS_LOST_SCANS_SAVED, {doc->RecordFile()}) + "\n";
    if (!logs.empty())
        text += AcqFormat(IDS_LOST_SCANS_LOG, {logs});
    SysData().SetLastErrorText(line, kMessageErrorBack);
    platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
    return true;
}

// Kind 1 shows what the devices answer about themselves, kind 2 what follows from the run modes
// and the series. Kind 0 hides the dialog but keeps it, so when it shows again it is not placed
// anew.
void CMeasureFrame::UpdateStatusDialog(int statusKind)
{
    GLBL_SYSDATA& sys = SysData();
    sys.m_nLastRunKind = statusKind;
    CMeasureDoc* doc = Doc();
    if (statusKind == 0 || !doc) {
        if (m_pStsDlg)
            m_pStsDlg->Show(false);
        return;
    }
    bool created = false;
    if (!m_pStsDlg) {
        platform::MdiFrame* main = GetMainFrame();
        m_pStsDlg = std::make_unique<CMeasureStsDlg>(main ? main->Widget() : Widget());
        created = true;
        // Over the settings pane (its tree and the page a run leaves
        // disabled): the sheets' values stay in view while it records.
        if (QWidget* tree = m_pSettingsPane ? m_pSettingsPane->Tree() : nullptr;
            tree && tree->isVisible() && tree->parentWidget())
            m_pStsDlg->PlaceIn(QRect(tree->parentWidget()->mapToGlobal(QPoint(0, 0)), tree->parentWidget()->size()));
    }
    CMeasureStsDlg& dlg = *m_pStsDlg;
    const auto rec = doc->Recording();
    const bool single = sys.m_nRepeatTotal == 1 || (rec && rec->RingFlag());
    int changed = 0;
    // Counts real changes, so the dialog's contents are updated when a value differs or the dialog
    // is new. The caption is set apart from this because its asterisks move with the tick.
    auto store = [&changed](int& member, int value) {
        if (member != value) {
            member = value;
            ++changed;
        }
    };
    const int n = std::min(doc->DeviceCount(), CMeasureStsDlg::kMaxDevices);
    for (int i = 0; i < n; ++i) {
        CDevice* device = doc->Device(i);
        int state = 0;
        int detail = 0;
        // Starts from the value the dialog already has: a PC run does not ask for it, and storing
        // it back then counts as no change.
        int devState = dlg.m_nDevState[size_t(i)];
        if (statusKind == 2) {
            if (doc->RunMode(i) == RUNSTATE_PC_RECORD) {
                state = single ? 2 : 3;
                // The runs already counted off the series: 5 in total with 3 left gives 2.
                detail = sys.m_nRepeatTotal - sys.m_nRepeatLeft;
                // A device whose instrument does not answer says so.
                int unused = 0;
                if (device && device->GetMeasureStatus(unused) == CDevice::kMeasureStatusNoAnswer)
                    state = CDevice::kMeasureStatusNoAnswer;
            }
        } else if (device) {
            devState = device->GetDevStateEx();
            state = device->GetMeasureStatus(detail);
        }
        store(dlg.m_nDevState[size_t(i)], devState);
        store(dlg.m_nStatus[size_t(i)], state);
        store(dlg.m_nDetail[size_t(i)], detail);
    }
    store(dlg.m_nDevCount, n);
    dlg.SetTitle(StatusCaption(AcqString(statusKind == 1 ? IDS_STS_CAPTION_DEVICE : IDS_STS_CAPTION_PC), s_nTick));
    if (changed || created)
        dlg.Update();
    dlg.Show(true);
}

std::string CMeasureFrame::StatusCaption(const std::string& text, uint32_t tick)
{
    // The text before its asterisks, then 0 to 7 of them, one more a tick:
    // cut at the first asterisk, whatever the language, never inside a
    // character.
    const size_t stars = text.find('*');
    if (stars == std::string::npos)
        return text;
    // Tick 10 gives 10 % 8 = 2 asterisks, so "Recording***" shows as "Recording**".
    return text.substr(0, stars) + std::string(tick % 8, '*');
}

void CMeasureFrame::ResetAlarmsPeriodically()
{
    CMeasureDoc* doc = Doc();
    CTreeData* alarms = doc ? doc->AlarmRoot() : nullptr;
    if (!alarms)
        return;
    CTreeRecord& r = alarms->Record();
    const int64_t now = platform::MonotonicMs();
    const int32_t interval = r.I32(268);
    const bool enabled = interval > 0 && (r.I32(260) != 0 || r.I32(264) != 0);
    // While the periodic reset is off, the time of the last reset moves along with the clock.
    // Switched on later, it waits a full interval instead of firing at once.
    if (!enabled) {
        r.SetI64(CMeasureDoc::kAlarmLastReset, now);
        return;
    }
    // The interval is in seconds and the clock in milliseconds: 60 resets once more than 60000 ms
    // have passed. The 64-bit product keeps a large interval from overflowing.
    if (now - r.I64(CMeasureDoc::kAlarmLastReset) > int64_t(interval) * 1000) {
        ResetAlarmOutputs();
        r.SetI64(CMeasureDoc::kAlarmLastReset, now);
    }
}

void CMeasureFrame::ResetAlarmOutputs()
{
    CMeasureDoc* doc = Doc();
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    if (CTreeData* alarms = doc ? doc->AlarmRoot() : nullptr)
        ::ResetAlarmOutputs(*alarms, [doc](int n) { return doc->Device(n); });
}

// Gives the text of sample k of the read window, counted from its start, or an empty text when the
// device, the buffer or the sample is not there. Channels count from 1 here but FormatAmpValue
// takes them from 0, hence the channel - 1.
std::string CMeasureFrame::TransferFieldText(CMeasureDoc& doc, int slot, int channel, int k)
{
    MeasureSlot* s = doc.Slot(slot);
    CDevice* device = doc.Device(slot);
    const ChannelReadBuffer* buffer = s && s->readBuffers ? s->readBuffers->Channel(channel) : nullptr;
    if (!device || !buffer || buffer->GetDataType() == -1 || k < 0 || k >= buffer->Count())
        return {};
    const int32_t status = buffer->Status(k);
    if (buffer->GetDataType() == 0) {
        std::string text;
        return FormatAmpValue(text, buffer->Value(k), device, channel - 1, status);
    }
    // A negative status takes the place of the bits: -5 gives "NO DATA", -3 gives "ERROR(-3)".
    if (status < 0)
        return status == -5 ? "NO DATA" : "ERROR(" + std::to_string(status) + ")";
    const int type = buffer->GetDataType();
    const int bits = type == 1 ? 8 : type == 2 ? 16 : type == 4 ? 4 : 0;
    const uint16_t word = buffer->Raw(k);
    std::string text;
    // The lowest bit comes first: with type 4 a word of 5, binary 0101, gives "1010". A type
    // without a bit count here gives an empty text.
    for (int j = 0; j < bits; ++j)
        text += (word >> j) & 1 ? '1' : '0';
    return text;
}

void CMeasureFrame::BuildTransferRecord(int slot, int k)
{
    CMeasureDoc* doc = Doc();
    CDevice* device = doc ? doc->Device(slot) : nullptr;
    if (!device)
        return;
    for (int c = 1; c <= kTransferFields; ++c) {
        if (!device->GetAmpEnable(c))
            continue;
        MeasureSlot* s = doc->Slot(slot);
        const ChannelReadBuffer* buffer = s->readBuffers ? s->readBuffers->Channel(c) : nullptr;
        if (!buffer || buffer->GetDataType() == -1)
            continue;
        // Fields of other channels keep what they held.
        const std::string text = TransferFieldText(*doc, slot, c, k);
        // Fields lie one after another in the record and channels count from 1, so channel 3
        // starts at 2 * kTransferFieldSize.
        char* field = s_DdeRecord.data() + size_t(c - 1) * kTransferFieldSize;
        // Cleared first so that a shorter text leaves no tail of the former one. Copying at most
        // kTransferFieldSize - 1 characters keeps a closing zero in the field, and a longer text
        // is cut.
        std::memset(field, 0, kTransferFieldSize);
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), kTransferFieldSize - 1));
    }
}
