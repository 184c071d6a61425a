#pragma once
// CMeasureFrame: the child frame of an acquisition window and the real-time
// loop of the program. Its display timer pulls every device's new samples
// into the document's read buffers, moves the run state as devices finish,
// saves finished recordings and starts the next run of a repeat series,
// keeps the measurement status window current and has the view redraw. It
// carries the commands that start and stop monitoring and recording, and it
// receives the notices of the devices and objects of its project tree.

#include "app/shell/GlblSysData.h"
#include "platform/ui/ChildFrame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Menu;
class WaitCursor;
struct CommandUi;
} // namespace platform
class CDDETransferThread;
class CDevice;
class CMeasureDoc;
class CMeasureDispView;
class CMeasureStsDlg;
class CDlgProgress;
class CSettingsPane;
class SettingsPaneHost;
class CTreeData;
struct tDevTriggerInf;

class CMeasureFrame : public platform::ChildFrame {
public:
    static constexpr uintptr_t kDisplayTimer = 1;
    // Ticks an unchanged number of devices may take to stop before the run
    // is ended as if they had.
    static constexpr int kStopWaitTicks = 300;
    // A record of the spreadsheet transfer: 300 fields of 20 bytes.
    static constexpr int kTransferFields = 300;
    static constexpr int kTransferFieldSize = 20;
    // How long a start may take before the window shows it is busy, and how
    // long it shows that at most.
    static constexpr int64_t kStartBusyAfterMs = 300;
    static constexpr int64_t kStartBusyAtMostMs = 60000;

    CMeasureFrame();
    ~CMeasureFrame() override;

    CMeasureDoc* Doc() const;
    CMeasureDispView* View() const;

    // The display timer at the INI's DISPLAY_UPDATE_INTERVAL (bounded).
    void StartDisplayTimer();
    void KillDisplayTimer();
    int GetDispInterval() const { return m_nDispInterval; }

    // One display tick (timer id 1; other ids change nothing).
    void OnTimer(uintptr_t id) override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool CanClose() override;

    // Commands.
    void OnMonitorStart();
    void OnRunStart();
    void OnRunStop();
    void OnManualTrigger();
    void ResetAlarmOutputs();
    void StopMeasuring();
    bool CheckSamplingRate();
    bool FitSamplingRate();
    // The interval every instrument of a PC recording scans at: the
    // recording's own, or, where an instrument cannot scan at it, the
    // nearest they all can (kept, and said); false when there is none.
    bool AgreeRecordingInterval();
    void CycleViewMode();
    void SetViewMode(int mode) { m_nViewMode = mode; }
    int GetViewMode() const { return m_nViewMode; }
    // "<project file>(Recording to PC)" and the like.
    static std::string FrameTitle(const CMeasureDoc* doc);
    void UpdateFrameTitle();
    bool IsExcelTransferOn();

    // Device notices (WM_USER+100) and object notices (+101 .. +105).
    void OnDeviceNotify(int32_t code, intptr_t lParam);
    void OnObjectNotice(uint32_t msg, uint32_t code, intptr_t lParam);
    // Tree requests of the settings pages (WM_USER+102).
    int OnTreeRequest(uint32_t code, intptr_t lParam);

    CMeasureStsDlg* StatusDialog() const { return m_pStsDlg.get(); }
    // A start of monitoring or recording is under way: its devices do not
    // all record yet.
    bool IsStarting() const { return m_startBegun != 0; }
    // The progress window of the device that is opening, if one is.
    CDlgProgress* OpenProgress() const { return m_openProgress.get(); }
    // The settings pane beside the view (tree and page), brought up to the document.
    CSettingsPane* SettingsPane() const { return m_pSettingsPane.get(); }
    void SyncSettingsPane();
    // Whether the frames made from now on put the settings pane beside their
    // view (tests of the view's drawing keep the view alone).
    static void SetSettingsPaneWanted(bool wanted) { s_bSettingsPaneWanted = wanted; }
    // The subtree of top is about to be deleted: the frame lets go of its nodes.
    void ForgetSubtree(const CTreeData* top);
    // The FFT graph (fft) or map sheet the last notice of its kind was about.
    CTreeData* NoticeSheet(bool fft) const { return fft ? m_pFftSheetNode : m_pMapSheetNode; }
    // Closes the window's document once the command running now has returned.
    void PostCloseDocument();
    CDDETransferThread* TransferThread() const { return m_pDdeThread.get(); }
    // The text a record field holds for sample k of the slot's read window.
    static std::string TransferFieldText(CMeasureDoc& doc, int slot, int channel, int k);
    // The status window's caption at a tick: its text up to the asterisks,
    // then tick mod 8 of them.
    static std::string StatusCaption(const std::string& text, uint32_t tick);

    // The main menu with the acquisition window's menus put in.
    static platform::Menu AcquisitionMenu(const platform::Menu& mainMenu);

    // Makes the spreadsheet transfer when a run needs one (tests replace it).
    using TransferFactory = std::function<std::unique_ptr<CDDETransferThread>()>;
    static void SetTransferFactory(TransferFactory factory);
    static std::unique_ptr<CDDETransferThread> MakeTransfer();

    // State shared by every acquisition frame of the program.
    static inline std::array<char, kTransferFields * kTransferFieldSize> s_DdeRecord{};
    static inline int s_bAbort = 0;
    static inline int s_bExcelOn = 0;
    static inline uint32_t s_nTick = 0;
    static inline int s_nStopWaitTicks = 0;
    static inline int s_nStillRecording = 0;
    static inline int s_nBusy = 0;
    static inline bool s_bSettingsPaneWanted = true;

protected:
    void OnActivate(bool active) override;

private:
    struct RunSnapshot;
    // Steps of a tick.
    bool AcquireDevice(int slot, bool transfer, bool consultExcel, bool ignorePush);
    void Acquire(int& statusKind, bool& newData);
    void EndRun(bool& newData);
    void FinishRun(bool save, bool showEnd, bool& newData);
    // Tells the user which devices ended the run that just ended with an
    // error or lost scans in it, how many, and where the recording (saved
    // or not) and the device's log are; false when none did.
    bool ReportRunEnd(bool saved);
    // A device's error stops the run in progress; a recording ends as
    // aborted (saved, no end notice, no next run of a series).
    void StopRunOnError();
    // The progress window of a device that is opening: shown while one is,
    // naming it; its bar follows the device's initialisation phases.
    void UpdateOpenProgress();
    void SetOpenPhase(int phase, int phases);
    void StartNextRun();
    // A start under way ends once every device it started has its first
    // sample, waits for its trigger or has stopped; until then, past a
    // moment, the window is busy: the wait cursor and a message saying so.
    void BeginStart();
    void FollowStart();
    void EndStart();
    void UpdateStatusDialog(int statusKind);
    void ResetAlarmsPeriodically();
    void BuildTransferRecord(int slot, int k);
    // Parts of the commands.
    void ResetLiveDisplay();
    void ClearHeldValues();
    bool StartTransfer(uint32_t intervalUs);
    bool ApplyTrigger();
    void RestoreRun(const RunSnapshot& snapshot);
    void ShowDeviceMessage(int n, const std::string& text, uint32_t back);
    void OnDeviceOpened(int slot, int argument);
    void OnDeviceReopened(int slot);
    void OnChannelsChanged(int slot);
    // A device tells of every channel it changes (a start's settings, one
    // a channel): its channel nodes are built anew once, after the notices
    // already waiting, not once a notice.
    void QueueChannelsChanged(int slot);
    static constexpr uint32_t kMsgChannelsChanged = 0x0400 + 118;
    void ChannelsRelabelled();
    void OnSelfRecording(int slot);
    void SetUpDeviceSubtree(int slot, CTreeData* node, bool restore);
    void OnUpdateAmpSettings(platform::CommandUi& ui);
    void OnUpdateAcqTransition(platform::CommandUi& ui);
    void OnUpdateCalcSettings(platform::CommandUi& ui);

    std::unique_ptr<CMeasureStsDlg> m_pStsDlg;
    std::unique_ptr<CDlgProgress> m_openProgress;
    int m_openProgressSlot = -1;
    bool m_updatingOpenProgress = false;
    std::unique_ptr<SettingsPaneHost> m_pPaneHost;
    std::unique_ptr<CSettingsPane> m_pSettingsPane;
    int m_nViewMode = 0;
    CTreeData* m_pFftSheetNode = nullptr;
    CTreeData* m_pMapSheetNode = nullptr;
    int m_nDispInterval = 100;
    std::unique_ptr<CDDETransferThread> m_pDdeThread;
    // Menu adjustments to the current device code.
    int32_t m_conditionMenuCode = 0;
    int32_t m_dataMenuCode = 0;
    bool m_conditionMenuPending = true;
    bool m_dataMenuPending = true;
    bool m_shown = false;
    bool m_bSettingsPane = s_bSettingsPaneWanted;
    bool m_nextRunPending = false;
    // The user stopped a recording that still waited for its start trigger.
    bool m_stoppedBeforeTrigger = false;
    int64_t m_startBegun = 0;
    std::string m_startText;
    std::vector<bool> m_channelsChangeQueued; // by device slot
    std::unique_ptr<platform::WaitCursor> m_startCursor;
};
