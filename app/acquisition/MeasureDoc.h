#pragma once
// CMeasureDoc: the document of an acquisition window. It owns the project
// tree with its 16 device slots and, per slot, what the window keeps beside
// the tree (run mode, read buffers, read window, channel tables), all of it
// moving together when a device leaves a slot. It loads and saves the
// project file, adds objects, names the files of a recording and saves a
// finished recording as a .smf file with the .sdf settings file beside it.

#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/settings/LiveShownRange.h"
#include "app/settings/SettingsPages.h"
#include "app/draw/ChannelDocument.h"
#include "app/draw/RectTrackerEx.h"
#include "app/shell/DlgProject.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/TreeDocument.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "platform/ui/Document.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

class CCalc;
class CMeasureDispView;
class CMeasureFrame;
class CProjectLoader;
class CTreeData;
class CTreeHost;
class DeviceNoticeRelay;
class DeviceReadBuffers;
class RecordingSettings;
struct tDevTriggerInf;

// What a slot keeps beside the tree's record of it.
struct MeasureSlot : CProjectTree::SlotState {
    std::unique_ptr<DeviceReadBuffers> readBuffers;
    int64_t readStart = 0;        // first sample of the read window
    int64_t lastSampleCount = 0;  // the device's count at the last read
    int32_t dataFormat = 0;
    MONITOR_SAMPLING monitorSampling;
    // Channel tables: per channel its display range, whether it is on and
    // its index among the channels that are on (-1 when off).
    std::vector<DISP_RANGE> channelDisp;
    std::vector<int32_t> channelOn;
    std::vector<int32_t> channelDataIndex;
    int32_t channelOnCount = 0;
    // Identity of the relay the device posts its notices through.
    uint32_t noticeIdentity = 0;
    // The project's saved channel and device settings went back to the
    // device (once, when it first opened in this window).
    bool settingsRestored = false;
    bool setupRestored = false;
    // The device ended its run with scans lost: the run is saved all the
    // same and the user told afterwards.
    bool lostScansReported = false;
    // The device ended its run with an error (its text): what it recorded
    // is saved all the same, and the user told the error and where.
    std::string runErrorText;

    MeasureSlot();
    ~MeasureSlot() override;
};

class CMeasureDoc : public platform::Document,
                    public CTreeDocument,
                    public RunDocument,
                    public ChannelDocument,
                    public SheetViewDocument,
                    public SheetChannelTables,
                    public ProjectPageHost,
                    public LiveShownRange {
public:
    // Device node states (record field of the node): 1 opening, 2 opened.
    static constexpr size_t kDeviceNodeState = 264;
    static constexpr int kNodeOpening = 1;
    static constexpr int kNodeOpened = 2;

    explicit CMeasureDoc(CTreeHost& host);
    ~CMeasureDoc() override;

    // --- framework -----------------------------------------------------------
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool CanCloseFrame(platform::ChildFrame* frame) override;
    // A new project the user has not changed is left without a question.
    bool SaveModified() override;
    // A project never saved asks for its name and folder first (its path
    // is only where it would go); one with its file saves there.
    bool DoFileSave() override;
    void DeleteContents();

    // The project's name: its file's, or while it has never been saved (no
    // file at its path), the name the program gave the new project.
    std::string ProjectName() const;
    // A new project, never saved, as the program made it: nothing the user
    // did has changed its tree since.
    bool IsUntouchedNewProject();
    // What the program itself adds to a new project (its devices' channels
    // as they open) leaves it untouched: the tree as it stands now is the one
    // the program made.
    void KeepUntouched();
    // The alarm group's record keeps the time of the last periodic reset of
    // the alarm outputs (64 bits, monotonic milliseconds).
    static constexpr size_t kAlarmLastReset = 272;

    // --- tree ------------------------------------------------------------------
    CProjectTree& Project();
    CTreeHost& Host() const { return m_host; }
    CTreeData* Root() const;
    CTreeData* DeviceRoot() const;
    CTreeData* WindowRoot() const;
    CTreeData* AlarmRoot() const;
    CTreeData* CalcRoot() const;
    CTreeData* AnalysisRoot() const;
    CTreeData* CurrentNode() const { return m_pCurrentNode; }
    CTreeData* ActiveWindow() const { return m_pActiveWindow; }
    void SetActiveWindow(CTreeData* window) { m_pActiveWindow = window; }
    // Always true; a node already current is left alone unless forced.
    bool SelectNode(CTreeData* node, bool force = false);
    // Adds an object under the current node: a device (connection block),
    // a sheet or report object (kind), a display window or group child (none).
    CTreeData* AddObject();
    CTreeData* AddObject(const uint8_t* connectBlock);
    CTreeData* AddObject(int32_t kind);
    // AddObject with the argument of a notice or page request: a connection
    // block's address when the device root is selected, else a kind.
    CTreeData* AddObjectFor(intptr_t argument);
    // Recording settings of the device root; null without one.
    std::unique_ptr<RecordingSettings> Recording() const;

    // --- device slots ------------------------------------------------------------
    int DeviceCount() const;
    CTreeData* DeviceNode(int slot) const;
    CDevice* Device(int slot) const;
    // The slot's window state; null for a slot outside the count.
    MeasureSlot* Slot(int slot) const;
    int RunMode(int slot) const;
    void SetRunMode(int slot, int mode);
    // The slot that holds the device whose notices carry identity; -1 when
    // no slot does any more.
    int SlotOfNotice(uint32_t identity) const;
    // Whether any slot holds a connected device.
    bool AnyDeviceConnected() const;
    // The slot's read window starts anew: a run counts its samples from 0.
    void ResetReadWindow(int slot);
    void RemoveDevice(int slot);
    void RebuildReadBuffers(int slot);
    void RebuildDeviceLists();
    const std::vector<CTreeData*>& DataDevices() const { return m_dataDevices; }
    const std::vector<CTreeData*>& ImageDevices() const { return m_imageDevices; }
    // Channel tables of a slot, sized to the device's channels / filled from it.
    void AllocChannelTables(int slot);
    void FillChannelTables(int slot);
    // 0 acceptable, -1 too many samples, -2 too many bytes (the largest
    // count that fits then in *largest); a message tells the user.
    int CheckPriTriggerCount(const tDevTriggerInf& request, int32_t* largest = nullptr);

    // --- window state ------------------------------------------------------------
    void ClearActiveWindowStatistics();
    int RelabelAutoSheetChannels();
    CMeasureFrame* Frame() const { return m_pFrame; }
    CMeasureDispView* View() const;
    SettingsPage* OpenPage() const { return m_pSettingPage.get(); }
    void SetSettingsPage(std::unique_ptr<SettingsPage> page) { m_pSettingPage = std::move(page); }

    // --- commands of the window's menus and toolbar ------------------------------
    // The page of node (the node becomes current): a modeless page stays
    // open, a device's or object's own window is shown, the sheet group's
    // page runs to its end. Nothing when node is current already, unless
    // forced. 0 when the object holding its own settings window refuses to
    // let it go (node and page stay as they were), else 1.
    int OpenSettingPage(CTreeData* node, bool force = false);
    // The node's settings run to their end (a device's its modal window).
    int OpenModalSetting(CTreeData* node);
    // What a page or the view asks to open: (parent window, owner window, node).
    struct PageRequest {
        intptr_t parent = 0;
        intptr_t owner = 0;
        intptr_t node = 0;
    };
    int OpenRequestedPage(const PageRequest* request);
    // Recording mode of the device root: 2 PC real-time recording, else instrument recording.
    void SetRecordMode(CTreeData* deviceRoot, int mode);
    // Recording target 1 (instrument) or 2 (PC): menu mark, window title,
    // device root and devices, then the device root's settings.
    void SelectRecordTarget(int target);
    void SelectInstrumentTarget();
    // The window's title: the project file's name and where it records.
    std::string RecordingTitle() const;
    // Device function page 1 .. 5 of the first device.
    void OpenDeviceFunction(int page);
    // "Divided display" (false) and "Cascade display" (true) of a Y-T or X-Y sheet.
    void SwitchDisplayMode(bool cascade);
    void OnUpdateDisplayMode(platform::CommandUi& ui, bool cascade);
    // Deletes the selected node after the user agreed (only the kinds a user
    // may delete). Asked while a modal dialog of the window runs (a sheet
    // channel's own Delete button), the dialog is closed first and the node
    // is deleted once the operation that ran the dialog has returned.
    void DeleteSelectedObject();
    // Every pointer of the window into the subtree of top is let go and a
    // page open for a node of it closed; top is about to be deleted.
    void ForgetSubtree(CTreeData* top);
    // The calculation group's nodes follow its manager's channels: nodes of
    // channels it no longer has go (a dialog's Cancel took them back), the
    // others take the channels' records and names. True when a remaining
    // node changed.
    bool SyncCalcNodes();

    // --- ProjectPageHost -------------------------------------------------------------
    bool ImportDisplaySettings(const std::string& path) override;
    // --- LiveShownRange ------------------------------------------------------------------
    // The first device's read window.
    bool HeldSamples(int64_t& first, int64_t& count) const override;
    int64_t ShownFirst() const override { return m_nShownFirst; }
    void SetShownFirst(int64_t first) override { m_nShownFirst = first; }

    // Live display state reset by each start.
    int64_t m_nShownFirst = kFollowNewest;
    int32_t m_nDisplaySpan = 0;
    int32_t m_bStoppedByUser = 0;

    // --- recording files ---------------------------------------------------------
    // seq -2 computes the names only; -1 a single file; 0, 1, ... the files of
    // a series. 1 when the run may write them; 0 (the user told why, the
    // names as they were before) when not.
    int MakeRecordFileName(int seq);
    // Saves the run that ended in run state 3 (recordable devices only) or 5.
    // A device of the project that did not open leaves the window (and is
    // returned for telling the user which and why); the project's file
    // keeps it until it is saved again, which asks first.
    CProjectTree::LeftOutDevice LeaveOutDevice(int slot, const std::string& reason);
    // The name of the plug-in series of that code; empty when none is loaded.
    static std::string SeriesName(int32_t series);
    void TellDeviceLeftOut(const CProjectTree::LeftOutDevice& left);
    bool MaySaveWithoutLeftOutDevices(const std::string& path);

    // True when the run's recording was written.
    bool SaveRecordFile(int state);
    const std::string& RecordFile() const { return m_strRecordFile; }
    const std::string& SettingFile() const { return m_strSettingFile; }
    const std::string& RecordFolder() const { return m_strRecordFolder; }
    // The project's recording folder (its sub-folder when the project uses
    // one and it exists), where a user looks for its recordings; empty when
    // the folder does not exist.
    std::string RecordingFolderToBrowse() const;
    // Puts back the names a refused start had changed.
    void RestoreRecordNames(std::string folder, std::string file, std::string setting);
    // The frame is going: the tree (and with it every device posting to the
    // frame) goes first.
    void OnFrameGone(CMeasureFrame* frame);
    // Writes the tree as a project or settings file (no change of names).
    bool SaveTreeFile(const std::string& path, std::string* error = nullptr);

    // --- CTreeDocument -------------------------------------------------------------
    void SetModifiedFlag() override { platform::Document::SetModifiedFlag(true); }
    void UpdateAllViews() override
    {
        ++m_treeVersion;
        platform::Document::UpdateAllViews(nullptr);
    }
    // Counts the changes the views were told of (the settings pane's tree follows it).
    uint64_t TreeVersion() const { return m_treeVersion; }
    int FftSheetNumber() override;
    int MapSheetNumber() override;
    std::vector<CDevice*> Devices() override;
    int32_t NamesFollowChannels() override;
    platform::MessageTarget* DeviceNoticeTarget(platform::MessageTarget* owner) override;
    int CheckPreTriggerRequest(const uint8_t* block128, int32_t* largest) override;

    // --- RunDocument -----------------------------------------------------------------
    int GetRunSlotCount() const override { return DeviceCount(); }
    int GetDeviceWaitState(int slot) const override { return RunMode(slot); }
    void SetDeviceWaitState(int slot, int state) override { SetRunMode(slot, state); }
    CDevice* GetRunDevice(int slot) const override { return Device(slot); }
    void StopRun() override;
    // The project is written to its file, or, when it has none, to the work
    // folder's default project (the one the next start opens) when that name
    // is free, else beside it under a name of its own.
    bool SaveForNextStart() override;

    // --- ChannelDocument: the slots' devices, their channel tables ------------------
    int DocumentType() const override { return 0; }
    int GetDeviceCount() const override { return DeviceCount(); }
    CTreeData* GetDeviceNode(int d) const override { return DeviceNode(d); }
    std::vector<int32_t>* GetChannelEnables(int d) override;
    CTreeData* GetCalcGroup() const override { return CalcRoot(); }


    // --- SheetViewDocument: what the sheet view draws from ----------------------------
    CTreeData* SheetWindowRoot() const override { return WindowRoot(); }
    CTreeData* SheetActiveLayout() const override { return m_pActiveWindow; }
    void SetSheetActiveLayout(CTreeData* layout) override { m_pActiveWindow = layout; }
    CTreeData* SheetSelectedNode() const override { return m_pCurrentNode; }
    void SelectSheetNode(CTreeData* node) override { SelectNode(node); }
    void ReselectSheetNode(CTreeData* node) override { SelectNode(node, true); }
    bool SheetLayoutTracking() const override { return m_bLayoutTracking; }
    void SetSheetLayoutTracking(bool on) override { m_bLayoutTracking = on; }
    CRectTrackerEx& SheetSelectionTracker() override { return m_tracker; }
    CCalc* SheetCalc() const override;
    int SheetDeviceCount() const override { return DeviceCount(); }
    CTreeData* SheetDeviceNode(int d) const override { return DeviceNode(d); }
    CTreeData* SheetAlarmGroup() const override { return AlarmRoot(); }
    void MarkSheetModified() override { SetModifiedFlag(); }
    void DeleteSheetSelection() override { DeleteSelectedObject(); }

    // --- SheetChannelTables: the slots' channel tables ----------------------------------
    int TableDeviceCount() const override { return DeviceCount(); }
    int TableChannelCount(int d) const override;
    const DISP_RANGE* TableRange(int d, int c) const override;
    CCalc* TableCalc() const override { return SheetCalc(); }
    ChannelDocument* TableChannelDocument() const override { return const_cast<CMeasureDoc*>(this); }

private:
    // Counts a settings operation that may run a modal dialog; the deletion
    // asked meanwhile runs when the outermost one ends.
    class ModalRun;
    void RunPendingDelete();
    void RegisterCommands();
    // The settings' parent and the notices' owner: the window's frame.
    platform::MessageTarget* FrameTarget() const;
    // The objects holding their own settings windows for node let them go; false when one refuses.
    bool HideObjectSettings(CTreeData* node);
    // A modeless page of the kind for node, or the node's own settings
    // window; true when a device's or object's own window was shown.
    bool ShowPageOf(CTreeData* node, bool requested);
    // Runs the calculation settings dialog of calc (a dialog that left the
    // channels as they were leaves the project as modified as it was).
    void RunCalcSettings(CCalc& calc);
    // After a page was made or shown: the calculation count refreshed, the
    // view and the message line told.
    void FinishPageSwitch(CTreeData* previous, bool ownShown);
    void ApplyDisplayModeRequests(CTreeData* sheet);
    void AddSheetCommand(int32_t channelKind);
    void DataDisplaySettings();
    void DeviceSettingsCommand(int which);
    void DeleteDevice(CTreeData* node);
    void OnCloseCommand();
    uint32_t PcIntervalUs() const;
    CMeasureFrame* FindFrame() const;
    void EnsureProject();
    // Gives every filled slot without window state its state (and buffers).
    void AttachSlotStates();
    void ResetDocument();
    void BuildNewProject();
    bool MakeFolder(const std::string& folder);
    // Whether a run may write file (sequence number seq; seriesFile(n) the
    // file of run n of the series), asking the user where it would
    // overwrite a file.
    bool MayWrite(int seq, const std::string& file, const std::function<std::string(int)>& seriesFile);

    CTreeHost& m_host;
    // The project file the devices left out were read from.
    std::string m_leftOutFrom;
    // The name of a new project until it is saved, and its tree (as the
    // archive stores it) as the program made it; empty for a project read
    // from a file.
    std::string m_newName;
    std::string m_untouchedTree;
    std::string TreeAsTheUserLeftIt();
    // Declared before the tree: devices post through their relays until the
    // tree has closed them.
    std::map<uint32_t, std::unique_ptr<DeviceNoticeRelay>> m_relays;
    uint32_t m_nextIdentity = 1;
    std::unique_ptr<CProjectTree> m_project;
    std::unique_ptr<CProjectLoader> m_loader;
    CMeasureFrame* m_pFrame = nullptr;
    CTreeData* m_pCurrentNode = nullptr;
    CTreeData* m_pActiveWindow = nullptr;
    int m_nModalDepth = 0;
    CTreeData* m_pPendingDelete = nullptr;
    std::unique_ptr<SettingsPage> m_pSettingPage;
    // Requests of "Divided display" and "Cascade display" for the sheet page
    // made next: 0 none, 1 or 4; the sheet pages made; the device function
    // page last asked for.
    int m_nDividedRequest = 0;
    int m_nCascadeRequest = 0;
    int m_bYtPageMade = 0;
    int m_bXyPageMade = 0;
    int m_nFunctionPage = 0;
    std::vector<CTreeData*> m_dataDevices;
    std::vector<CTreeData*> m_imageDevices;
    std::string m_strRecordFile;
    std::string m_strSettingFile;
    std::string m_strRecordFolder;
    // Files of the current series the user agreed to have overwritten.
    std::set<std::string> m_overwriteAgreed;
    CRectTrackerEx m_tracker;
    bool m_bLayoutTracking = false;
    uint64_t m_treeVersion = 0;
    bool m_closing = false;
};
