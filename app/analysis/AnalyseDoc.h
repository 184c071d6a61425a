#pragma once
// CAnalyseDoc: the document of an analysis window. It opens one recording (a
// .smf file, or an instrument's own file converted to .smf on opening), owns
// the devices made from it, rebuilds the window's settings tree from the .sdf
// file beside it or builds the default tree, keeps the per-device tables and
// one display-data cache per device plus one for the calculation channels,
// and saves the data and settings again. The per-format variants are in
// AnalyseDocVariants.h.
//
// Everything here runs on the user-interface thread, except what the display
// caches' readers do (see DispDevData.h); they reach the document only through
// DisplayDataLock, PostToView and the host's message line.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/analysis/AutoRunCtrl.h"
#include "app/analysis/ScrollBars.h"
#include "app/draw/ChannelDocument.h"
#include "app/draw/RectTrackerDataArea.h"
#include "app/draw/RectTrackerEx.h"
#include "app/draw/RectTrackerThumArea.h"
#include "app/draw/RectTrackerThumLine.h"
#include "app/shell/DlgProject.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/TreeDocument.h"
#include "framework/Amp.h"
#include "framework/DeviceTime.h"
#include "framework/MeasureFileSections.h"
#include "platform/ui/Document.h"

class CAnalyseDispView;
class CAnalysisDevice;
class CCalc;
class CDevice;
class CDlgData;
class SettingsPage;
enum class SettingsPageKind;
class CMeasureFile;
class CTreeArchiveSource;
class CTreeData;
class CTreeHost;
class DispDevData;
namespace platform {
class MessageTarget;
struct CommandUi;
} // namespace platform

// The display range of the window node, as the caches read it.
struct AnalyseDisplayRange {
    int64_t first = 0;   // first displayed sample
    int64_t last = 0;    // last displayed sample
    int64_t current = 0; // the position inside the range (cursor, auto-run)
    int64_t total = 0;   // the window's total sample count
    int64_t count = 0;   // the display count (samples a sheet column set holds)
};

class CAnalyseDoc : public platform::Document,
                    public CTreeDocument,
                    public SheetViewDocument,
                    public SheetChannelTables,
                    public ChannelDocument,
                    public ProjectPageHost {
public:
    static constexpr int kMaxDevices = 16;
    // Beyond this a device's channel count is not believed.
    static constexpr int kMaxChannelsPerDevice = 4096;
    static constexpr uint32_t kDeviceNotice = 0x0400 + 100;
    // Posted to the view when the conversion of the window's file has
    // something to tell its user: the view shows it once the window is up.
    static constexpr uint32_t kConversionNotice = 0x0400 + 120;
    // 64-bit fields of the window node's record.
    static constexpr size_t kDisplayStart = 256;
    static constexpr size_t kDisplayEnd = 264;
    static constexpr size_t kDisplayCurrent = 272;
    static constexpr size_t kDataLength = 280;
    static constexpr size_t kDisplayCount = 336;
    static constexpr size_t kWindowFlag = 344; // 32-bit
    // Device root settings: recording mode, interval value and unit.
    static constexpr size_t kRootInterval = 260;
    static constexpr size_t kRootIntervalUnit = 264;
    // Conversion kinds of the file formats (0 and 5 are converted like 2).
    enum FileKind { kKindSmf = 0, kKindDrt = 1, kKindFpp = 2, kKindFsd = 3, kKindDat = 4, kKindOther = 5 };
    // Converts an instrument's file into a measurement file; 0 on success.
    using Converter = std::function<int(const char* source, const char* target, uint32_t flags)>;
    // Whether a path is open in some analysis window (the Save As check).
    using OpenCheck = std::function<bool(const std::string& path)>;

    explicit CAnalyseDoc(CTreeHost& host);
    ~CAnalyseDoc() override;

    // ---- platform::Document -------------------------------------------------
    // The default settings tree (called while a recording is read, not by the user).
    bool OnNewDocument() override;
    // A .smf file; the variants convert their files first.
    bool OnOpenDocument(const std::string& path) override;
    // Writes the devices' data as a .smf at path and the settings beside it.
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    // The window's settings (its .sdf tree) are written beside its recording;
    // the recording itself is left as it is.
    bool SaveForNextStart() override;
    // The Save As command: refuses a file another analysis window reads.
    void OnFileSaveAs();
    // The Save command: the settings beside the window's recording, and the
    // recording where it changed; a window without a recording file of its
    // own (a converted file) asks where first. False when nothing was saved.
    bool SaveInPlace();
    // The file that holds the window's recording as the window has it; empty
    // while there is none (a converted file not saved yet).
    const std::string& GetRecordingPath() const { return m_strRecordingPath; }
    // The file the window's devices read their samples from (empty for a
    // converted file, whose temporary file is gone).
    const std::string& GetReadPath() const { return m_strReadPath; }
    // Where the save dialog starts: the window's own recording, or for a
    // converted file its source's name with ".smf", or the first free name
    // after it where that name or its settings file stands.
    std::string ProposedSavePath() const;
    // Two paths name one file (after making them whole).
    static bool SamePath(const std::string& a, const std::string& b);

    // ---- CTreeDocument ------------------------------------------------------
    void SetModifiedFlag() override;
    void UpdateAllViews() override;
    int FftSheetNumber() override;
    int MapSheetNumber() override;
    CDevice* TakeReaderDevice(int deviceNumber) override;
    std::vector<CDevice*> Devices() override;
    int32_t NamesFollowChannels() override;

    // ---- opening ------------------------------------------------------------
    // Converts an instrument's file (kind 0-5) into a unique temporary folder of
    // the work folder, reads it and removes the temporary files; path becomes
    // the source's folder and name with the extension "smf", the name a save
    // proposes. The document keeps the source's path and name (its title).
    // Nonzero on success.
    int OpenForeignFile(int kind, std::string& path);
    // Reads the measurement file, its settings file and makes the device nodes.
    // shownPath names the file to its user where it cannot be read (the
    // source of a converted file).
    int ReadMeasuredFile(const std::string& path, const std::string& shownPath = {});
    // Makes the next device node for a device whose data a reader opened (the
    // node owns it from now on); its slot, -1 when there is no room (the
    // device is destroyed then).
    int AddReaderDevice(CDevice* device, int32_t deviceCode);
    // Reads the window's settings tree from the image of a settings file; a
    // file without a usable tree gives the default tree.
    void LoadSettingsFrom(CTreeArchiveSource& source);
    // The settings file of a data file: the same path with the extension "sdf".
    static std::string SettingsPathOf(const std::string& dataPath);
    void SetConverter(Converter converter) { m_convert = std::move(converter); }
    void SetOpenCheck(OpenCheck check) { m_isOpenElsewhere = std::move(check); }
    // Where the tree's objects and devices post their notices (the frame);
    // when none is set, the first view's frame at opening.
    void SetOwnerWnd(platform::MessageTarget* owner) { m_pOwnerWnd = owner; }
    platform::MessageTarget* GetOwnerWnd() const { return m_pOwnerWnd; }
    // Where the caches' readers post kRefinedNotice (the view's post handle,
    // which a reader may still hold while the view goes); null stops it.
    void SetViewTarget(std::shared_ptr<platform::MessageTarget> view);
    bool PostToView(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Shows what the conversion of the window's file had to tell (a message
    // box), once; nothing when it had nothing.
    void ShowConversionNotice();
    // Tells the user why source opens in no window: a box with its name and
    // the reason, and toolbarText on the message line.
    void TellNotOpened(const std::string& source, const std::string& reason, uint32_t toolbarText);

    // ---- ProjectPageHost: the project page's import --------------------------
    // Takes the display part (calculation, analysis, windows, alarms) of a
    // project or analysis settings file in place of the window's own; the
    // devices stay and the window keeps its display range block. False, the
    // window as it was and the reason on the message line, when the file
    // gives none.
    bool ImportDisplaySettings(const std::string& path) override;

    // ---- devices opened (the frame's part of a device's "opened" notice) -----
    // Builds device i's tables and cache, hands the device to the calculation
    // and spectrum objects and makes the calculation cache when it is due.
    void DeviceOpened(int index);

    // Builds the channel nodes of device node i from its device: a group per
    // extended display item, its channels under the groups or under the node.
    void RebuildChannelNodes(int index);
    bool IsDeviceOpened(int index) const;
    // Device i's channel tables from its device (display ranges of the
    // channels that are on, enabled flags, dense indexes).
    void FillChannelTables(int index);
    // A device's channel settings changed (its notices 6 and 23; thumbnail:
    // the thumbnail is made anew as well) or its channels were rebuilt (17).
    void ChannelSettingsChanged(int index, bool thumbnail);
    void ChannelsRebuilt(int index);
    int GetDeviceIndexBase() const { return m_nDeviceIndexBase; }

    // ---- tree editing ---------------------------------------------------------
    int SetCurrentNode(CTreeData* node, int force);
    CTreeData* GetCurrentNode() const { return m_pCurrentNode; }
    // Adds a default child to the current node (kind: the sheet or report item kind).
    void AddNode(int32_t kind);
    void SetRecordingMode(CTreeData* deviceRoot, int mode);
    // The recording settings commands: the device root's settings for
    // instrument (1) or PC real-time (2) recording; Cancel changes nothing.
    void OpenRecordingSettings(int mode);
    void SetupDeviceData(int index);
    void NormalizeDisplayRange(int index);
    // Non-zero takes one hold on the devices' settings, 0 gives one back; the
    // settings are enabled only while nobody holds them.
    // The devices hear of it at once, or, under the display-data lock, when
    // the lock is left (see DisplayLock).
    void LockDeviceSettings(int lock);
    int GetSettingsLockCount() const { return m_nSettingsLock; }
    // The window's sheet group that the add-sheet commands use; null when none.
    CTreeData* CommandSheetGroup() const;

    // ---- the settings switcher ------------------------------------------------
    // Command requests the menu commands leave for the switcher, which applies
    // them through the page's own buttons: 0 nothing, 1 turn on, 2 turn off,
    // 4 already so (report, comment and line: 0 or 1).
    enum RequestWord {
        kReqCursor, kReqPosition, kReqMax, kReqMin, kReqYDiff, kReqXDiff,
        kReqDivided, kReqCascade, kReqDiv, kReqReport, kReqAddComment, kReqAddLine, kRequestWords
    };
    static constexpr int kRequestOn = 1;
    static constexpr int kRequestOff = 2;
    static constexpr int kRequestAlready = 4;
    // What the settings pages ask with the frame's add-object message,
    // wParam 2: the node's advanced page with the two context words.
    struct AdvancedRequest {
        intptr_t firstWord = 0;
        intptr_t secondWord = 0;
        CTreeData* node = nullptr;
    };
    // Makes node current and shows its page, after the node being left has
    // closed its own; 0 (the old node stays current) when it refused.
    int OpenSettingsDialog(CTreeData* node, int force);
    // What a click on an object of the view selects: as OpenSettingsDialog,
    // but a spectrum graph's channel, whose settings are a modal dialog, is
    // only made current (its cursors and labels take the click); its dialog
    // opens from the tree and from the context menu.
    int SelectFromView(CTreeData* node, int force);
    int OpenAdvancedSettings(const AdvancedRequest& request);
    // Makes node current and opens its settings as modal dialogs.
    int OpenNodeSettingsModal(CTreeData* node, int ignored = 0);
    // Deletes the current node after the user confirmed it; asked while a
    // modal dialog runs, the dialog is closed first and the node is deleted
    // once it has returned.
    void DeleteCurrentNode();
    // Makes node current, deletes it, then makes its former parent current.
    void DeleteNodeAndSelectParent(CTreeData* node);
    // The kinds of node a deletion takes (sheets, channels, report objects...).
    static bool IsDeletableKind(int32_t kind);
    // The current page takes the values of its controls; the view redraws.
    void ApplyCurrentPage();
    SettingsPage* GetSettingsPage() const { return m_pSettingsWnd.get(); }
    // Counts the changes the views were told of (the settings pane's tree follows it).
    uint64_t TreeVersion() const { return m_treeVersion; }
    int GetRequest(RequestWord word) const { return m_nRequest[size_t(word)]; }
    // Which document commands would turn their item off (it shows checked).
    bool IsCommandChecked(uint32_t id) const;
    // A modal dialog of the document runs (deletions wait for it).
    bool IsModalRunning() const { return m_nModalDepth > 0; }

    // ---- the cursor read-out dialog -----------------------------------------------
    // The "Cursor View" of a Y-T sheet; one at most, for one sheet.
    void ShowDataDialog(CTreeData& sheet);
    void CloseDataDialog();
    // The dialog's window goes now (the view it stands over is going).
    void DestroyDataDialog();
    // The open dialog; null when none is open.
    CDlgData* GetDataDialog() const;
    CTreeData* GetDataDialogSheet() const;
    // Where a new read-out dialog is placed (screen pixels; empty: the default).
    platform::Rect m_rcDataPlace;

    // ---- the view's scroll bars (the view makes them when it first needs them) ---
    std::unique_ptr<ScrollBar64> m_pScrollBar64;
    std::unique_ptr<ScrollBar32> m_pScrollBar32;

    // ---- what the view, frame and caches read --------------------------------
    CTreeHost& Host() const { return m_host; }
    // The display-data lock (process-wide, re-entrant): held by every paint
    // of the analysis sheets and by the display caches' readers per slice.
    std::recursive_mutex& DisplayDataLock();
    // A hold on the display-data lock for the user-interface thread. While it
    // waits for the lock, the caches' readers let it in before their next
    // slice; paints take the lock this way.
    //
    // Lock order: a device's settings section (CDevice::LockDeviceSet, held
    // while a reader keeps the devices' settings disabled) comes before the
    // display-data lock, never the other way round. Holds on the devices'
    // settings taken or given back under this lock (a paint that starts or
    // stops a reader) reach the devices when the thread's outermost
    // DisplayLock ends.
    class DisplayLock {
    public:
        explicit DisplayLock(CAnalyseDoc& doc);
        ~DisplayLock();
        DisplayLock(const DisplayLock&) = delete;
        DisplayLock& operator=(const DisplayLock&) = delete;

    private:
        CAnalyseDoc& m_doc;
        std::recursive_mutex& m_lock;
    };
    // This thread holds the display-data lock through a DisplayLock.
    static bool HoldsDisplayLock();
    // How many threads wait for the display-data lock through DisplayLock.
    static int DisplayLockWaiters();
    const std::string& GetDataPath() const { return m_strDataPath; }
    const std::string& GetSettingsPath() const { return m_strSettingsPath; }
    CTreeData* GetRootNode() const { return m_tree.Root(); }
    CTreeData* GetDeviceRootNode() const { return m_tree.deviceRoot; }
    CTreeData* GetCalcNode() const { return m_tree.calcRoot; }
    CTreeData* GetAnalysisNode() const { return m_tree.analysisRoot; }
    CTreeData* GetWindowNode() const { return m_tree.windowRoot; }
    CTreeData* GetAlarmNode() const { return m_tree.alarmRoot; }
    CTreeData* GetActiveDisplayNode() const { return m_pActiveDisplayNode; }
    void SetActiveDisplayNode(CTreeData* node) { m_pActiveDisplayNode = node; }
    int GetDeviceCount() const override { return m_tree.DeviceCount(); }
    CTreeData* GetDeviceNode(int i) const override;
    CDevice* GetDevice(int i) const;
    CCalc* GetCalc() const;
    // The calculation group's nodes follow its manager's channels: nodes of
    // channels it no longer has go (a dialog's Cancel took them back), the
    // others take the channels' records and names, and the calculation
    // values are read anew. True when a remaining node changed.
    bool SyncCalcNodes();
    DispDevData* GetDispData(int i) const;
    DispDevData* GetCalcDispData() const { return m_pCalcDispData.get(); }
    // The window node's display range; all zero without a window node.
    AnalyseDisplayRange GetDisplayRange() const;
    // The samples at the two cursors of the sheet the cursor commands act
    // on (or the window's first Y-T sheet), lower first; the display's
    // current position twice when the window has no Y-T sheet.
    std::array<int64_t, 2> GetCursorRange() const;
    // The window's spectrum-analysis object; null without one.
    CAnalysisDevice* GetAnalysis() const;
    // The recording's measurement, trigger and alarm sections.
    const CDataPubMeas& GetPubMeas() const { return m_PubMeas; }
    const CDataPubTrig& GetPubTrig() const { return m_PubTrig; }
    const CDataPubAlrm& GetPubAlrm() const { return m_PubAlrm; }
    int64_t GetTotalSamples() const { return m_nTotalSamples; }
    int64_t GetTriggerAddr() const { return m_nTriggerAddr; }
    int64_t GetSamplingUs() const { return m_nSamplingUs; }
    // The sampling interval as a file states it: value in microseconds (unit
    // 0), milliseconds (1) or seconds (2); shown in the largest whole unit.
    void SetSampling(int64_t value, int unit);
    int64_t GetSamplingDisp() const { return m_nSamplingDisp; }
    int GetSamplingDispUnit() const { return m_nSamplingDispUnit; }
    int64_t GetSampleCount(int i) const;
    DEVICE_TIME GetRecStartTime(int i) const;
    int GetMinDispCount() const { return m_nMinDispCount; }
    int GetTableChannels(int i) const;
    const DISP_RANGE* GetDispRange(int i, int ch) const;
    int GetAmpEnable(int i, int ch) const;
    int GetEnableIndex(int i, int ch) const;
    // The window's settings were made here (no settings file was read).
    bool IsFreshTree() const { return m_bFreshTree; }
    int GetWaveMode() const { return m_nWaveMode; }
    void SetWaveMode(int mode) { m_nWaveMode = mode; }
    int GetSaveThroughTemp() const { return m_bSaveThroughTemp; }
    const std::vector<uint8_t>& GetDeviceSetup(int i) const;
    // The display request the auto-run control leaves for the view.
    int m_nDispRequest = 0;
    int64_t m_nRequestPos = 0;
    // The window's furniture: the auto-run control, the thumbnail strip's
    // trackers, its width in pixels and the strip pixels of the display
    // start, display end and D-cursor (the trackers edit them).
    CAutoRunCtrl m_autoRun;
    CRectTrackerThumArea m_thumbArea;
    CRectTrackerThumLine m_thumbLine;
    int32_t m_nThumbWidth = 0;
    int32_t m_nThumbStart = 0;
    int32_t m_nThumbEnd = 0;
    int32_t m_nThumbCursor = 0;
    // ---- what the view's mouse asks of the shown range -----------------------------
    // Display requests besides the auto-run control's position (3): a new
    // shown start (m_nRequestPos), a new shown end (m_nRequestEnd) and a new
    // range (both).
    static constexpr int kRequestStart = 4;
    static constexpr int kRequestEnd = 5;
    static constexpr int kRequestRange = 7;
    int64_t m_nRequestEnd = 0;
    // The thumbnail strip's drag: 1 to 3 its position line, 4 and 5 the shown
    // range's left and right edge, 6 the whole range; 0 none. The span is the
    // shown range's length when the drag began; the reset ends the drag.
    int m_nInteractionMode = 0;
    int64_t m_nInteractionSpan = 0;
    bool m_bInteractionReset = false;
    void SetInteractionMode(int mode)
    {
        m_nInteractionMode = mode;
        m_nInteractionSpan = WindowI64(kDisplayEnd) - WindowI64(kDisplayStart);
    }
    void RequestInteractionReset() { m_bInteractionReset = true; }
    // Picks and moves a Y-T sheet's cursors and the position line.
    CRectTrackerDataArea m_dataArea;

    // ---- SheetViewDocument ----------------------------------------------------
    CTreeData* SheetWindowRoot() const override { return m_tree.windowRoot; }
    CTreeData* SheetActiveLayout() const override { return m_pActiveDisplayNode; }
    void SetSheetActiveLayout(CTreeData* layout) override { m_pActiveDisplayNode = layout; }
    CTreeData* SheetSelectedNode() const override { return m_pCurrentNode; }
    void SelectSheetNode(CTreeData* node) override { SelectFromView(node, 0); }
    void ReselectSheetNode(CTreeData* node) override { SelectFromView(node, 1); }
    // The view's Delete: the current node, as the document's deletion takes it.
    void DeleteSheetSelection() override { DeleteCurrentNode(); }
    int SheetDocumentType() const override { return 1; }
    CRectTrackerEx& SheetSelectionTracker() override { return m_selectTracker; }
    CCalc* SheetCalc() const override { return GetCalc(); }
    // The display readers calculate the channels under the display lock.
    void ResetSheetCalc() override;
    int SheetDeviceCount() const override { return GetDeviceCount(); }
    CTreeData* SheetDeviceNode(int d) const override { return GetDeviceNode(d); }
    CTreeData* SheetAlarmGroup() const override { return m_tree.alarmRoot; }
    void MarkSheetModified() override { SetModifiedFlag(); }

    // ---- SheetChannelTables -----------------------------------------------------
    int TableDeviceCount() const override { return GetDeviceCount(); }
    int TableChannelCount(int d) const override { return GetTableChannels(d); }
    const DISP_RANGE* TableRange(int d, int c) const override { return GetDispRange(d, c + 1); }
    CCalc* TableCalc() const override { return GetCalc(); }
    ChannelDocument* TableChannelDocument() const override { return const_cast<CAnalyseDoc*>(this); }

    // ---- ChannelDocument ----------------------------------------------------------
    int DocumentType() const override { return 1; }
    std::vector<int32_t>* GetChannelEnables(int d) override;
    CTreeData* GetCalcGroup() const override { return m_tree.calcRoot; }
    bool GetSampleInterval(int64_t& interval, int& unit) const override
    {
        interval = GetSamplingDisp();
        unit = GetSamplingDispUnit();
        return true;
    }

    // ---- message line ---------------------------------------------------------
    void ShowMessage(const std::string& text, uint32_t background);
    // Paints the main frame's message line now (user-interface thread only);
    // while a view paints, the line waits for the frame's next refresh.
    void RefreshMessageLine();
    // Marks a view's paint: no other window may be painted meanwhile.
    void SetPainting(bool painting) { m_nPainting += painting ? 1 : -1; }
    void SetWaitCursor(bool on);

    // The hint UpdateAllViews carries when the current node changed.
    static constexpr intptr_t kHintCurrentNode = 1;

protected:
    int m_bSaveThroughTemp = 1;

private:
    friend class CAnalyseSettingsLoader;
    // Tells the devices whether their settings are held (LockDeviceSettings).
    void ApplySettingsLock();
    struct DeviceTables {
        int maxAmpNum = 0;
        int sampleChannels = 0;
        int64_t sampleCount = 0;
        int dataFormat = 0;
        DEVICE_TIME recStart{};
        bool opened = false; // its data has been set up (DeviceOpened)
        std::vector<DISP_RANGE> dispRange;
        std::vector<int> ampEnable;
        std::vector<int> enableIndex;
    };

    void ResetContents();
    void StopReaders();
    // The owner and view target from the first view when none were given.
    void TakeWindowsFromView();
    void FinishOpen();
    bool LoadSettings();
    // The default tree; withDisplay: with its display window at once.
    void BuildDefaultTree(bool withDisplay);
    // A window root ("Monitor") under root, its label option on.
    CTreeData* NewWindowRoot(CTreeData& root);
    bool HasUsableTree() const;
    // The windows' sheet entries that name a device channel the recording
    // does not have go: a recording carries the sheets of the window that
    // recorded it, whose entries name every channel its instrument offers.
    void DropUnrecordedSheetEntries();
    void MakeDeviceNodes(CMeasureFile& file, CDevice** devices, int count);
    bool SaveTree(const std::string& path);
    bool AskSavePath(std::string& path);
    // AskSavePath, refusing (and saying so) a file another window stands for.
    bool ChooseSavePath(std::string& path);
    bool IsOpenElsewhere(const std::string& path) const;
    // The devices' counts of the user's changes to the recording.
    std::vector<uint32_t> RecordChangeCounts() const;
    // The recording stands at path as the window has it.
    void SetRecordingPath(const std::string& path);
    // A save to path must write the recording too.
    bool RecordingNeedsSaving(const std::string& path) const;
    void RegisterCommands();
    void RegisterSaveCommands();
    void RegisterDisplayCommands();
    void ChannelsChangedEnd(int index);
    // ---- the switcher's parts -------------------------------------------------
    class ModalScope;
    class PendingDeleteRunner;
    CAnalyseDispView* View() const;
    // Closes the settings windows the objects of node show; false when one refuses.
    bool LeaveNode(CTreeData* node);
    // The page of node, with the ShowSetting results of the objects that show their own.
    bool BuildPage(CTreeData* node, bool& objectShown);
    void ApplyYtRequests(CTreeData* node);
    void ApplyXyRequests(CTreeData* node);
    void RefreshCalcCount();
    // Runs the calculation settings dialog of calc: a dialog that left the
    // channels as they were leaves the window as modified as it was.
    int RunCalcSettings(CCalc& calc);
    void EndSwitch(CTreeData* previous);
    void ClearRequests();
    int RunModalPage(CTreeData& node, SettingsPageKind kind);
    // The page of node's kind from the program's pages; false when none.
    bool MakePage(CTreeData& node);
    // A sheet's field flipped as its page's button does (bits: a read-out bit).
    void FlipSheetField(CTreeData& sheet, size_t field, uint32_t bits = 1);
    // What the report page's buttons ask of the frame: a comment or a line.
    void RequestReportObject(int32_t kind);
    // The deletion itself, once nothing modal runs.
    void DeleteNow(CTreeData* node, bool selectParent);
    void DeferDelete(CTreeData* node, bool selectParent);
    void RunPendingDelete();
    bool IsInTree(const CTreeData* node) const;
    void ForgetDeleted(CTreeData& node);
    // ---- the document's commands ----------------------------------------------
    CTreeData* CommandSheet() const;
    // The sheet the cursor and read-out commands act on: the command sheet,
    // or without one the window's first Y-T sheet.
    CTreeData* ReadoutSheet() const;
    void OnReadoutToggle(uint32_t id, RequestWord word);
    void OnDisplayMethod(uint32_t id, RequestWord word);
    void OnAddReportObject(RequestWord word);
    void OnDataDisplaySettings();
    void OnDataDisplaySettingsHere();
    void OpenDeviceItem(int32_t kind);
    void SetWaveModeCommand(int mode);
    void OnUpdateReadout(platform::CommandUi& ui, uint32_t id) const;
    void OnUpdateDisplayMethod(platform::CommandUi& ui, RequestWord word) const;
    // Saves to path (data and settings); on success path becomes the document's.
    bool DoSave(const std::string& path);
    void AddSheetCommand(int32_t sheetKind);
    void SetWindowI64(size_t offset, int64_t value);
    int64_t WindowI64(size_t offset) const;

    CTreeHost& m_host;
    std::string m_conversionNotice; // not shown yet
    std::string m_openNotice;       // of the recording read last: what it lacks
    std::string m_strDataPath;
    std::string m_strSettingsPath;
    std::string m_strRecordingPath;
    std::string m_strReadPath;
    std::vector<uint32_t> m_savedRecordChanges; // RecordChangeCounts when it got there
    CDataPubMeas m_PubMeas;
    CDataPubTrig m_PubTrig;
    CDataPubAlrm m_PubAlrm;
    platform::MessageTarget* m_pOwnerWnd = nullptr;
    CProjectTree m_tree;
    int m_nDeviceIndexBase = 0;
    std::array<CTreeData*, kMaxDevices> m_pDataTypeNodeA{};
    int m_nDataTypeCountA = 0;
    std::array<CTreeData*, kMaxDevices> m_pDataTypeNodeB{};
    int m_nDataTypeCountB = 0;
    std::array<std::vector<uint8_t>, kMaxDevices> m_DeviceSetup;
    std::array<CDevice*, kMaxDevices> m_readerDevices{}; // made by the file reader, not yet taken by a node
    int64_t m_nSamplingDisp = 0;
    int m_nSamplingDispUnit = -1;
    int64_t m_nSamplingUs = 0;
    int64_t m_nTotalSamples = 0;
    int64_t m_nTriggerAddr = -1;
    std::array<DeviceTables, kMaxDevices> m_tables;
    std::array<std::unique_ptr<DispDevData>, kMaxDevices> m_pDispData;
    std::unique_ptr<DispDevData> m_pCalcDispData;
    int m_devicesHandedOn = 0; // devices given to the calculation and spectrum objects
    int m_nMinDispCount = 0;
    CTreeData* m_pActiveDisplayNode = nullptr;
    CTreeData* m_pCurrentNode = nullptr;
    uint64_t m_treeVersion = 0;
    int m_nSettingsLock = 0;
    bool m_bSettingsDisabled = false; // what the devices were last told
    std::unique_ptr<SettingsPage> m_pSettingsWnd;
    std::array<int32_t, kRequestWords> m_nRequest{};
    CTreeData* m_pReportNode = nullptr;
    int m_bYtPageOpened = 0;
    int m_bXyPageOpened = 0;
    std::unique_ptr<CDlgData> m_pDataDlg;
    int m_nModalDepth = 0;
    int m_nModalResult = 0; // how the last modal page of OpenNodeSettingsModal ended
    // A deletion asked while a modal dialog ran: the node and whether its
    // parent is selected afterwards.
    CTreeData* m_pPendingDelete = nullptr;
    bool m_bPendingSelectParent = false;
    bool m_bDeleting = false;
    bool m_bSelectingFromView = false;
    AdvancedRequest m_advancedRequest; // posted to the frame by the context command
    int m_nWaveMode = 1;
    bool m_bFreshTree = false;
    int64_t m_nSavedCursor = -1; // the data cursor the settings file gave; -1 none
    CRectTrackerEx m_selectTracker;
    int m_nPainting = 0;
    Converter m_convert;
    OpenCheck m_isOpenElsewhere;
    std::mutex m_viewLock; // guards m_pViewTarget against the readers' posts
    std::shared_ptr<platform::MessageTarget> m_pViewTarget;

    // ---- design-mode moves: the view's tracker rectangle goes into the layout
    // only while the view tracks a press (not on every refresh) ----------------
public:
    bool SheetLayoutTracking() const override { return m_bLayoutTracking; }
    void SetSheetLayoutTracking(bool on) override { m_bLayoutTracking = on; }

private:
    bool m_bLayoutTracking = false;
};
