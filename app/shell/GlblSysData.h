#pragma once
// GLBL_SYSDATA: the program's one settings-and-state object: INI settings of
// the executable, the run state of acquisition, the pending text of the main
// frame's message line, the clock texts, the screen fonts, the default layout
// rectangles of new objects and small pieces of shared window state.
//
// Everything but the message line belongs to the user-interface thread. The
// message line is set from device notices and workers too, so its text and
// colour sit behind a lock and are handed to the frame by TakeMessage.

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CDevice;
class CTreeData;

using COLORREF = platform::COLORREF;

// Run states of acquisition (m_nRunState).
enum RunState : int32_t {
    RUNSTATE_IDLE = 0,
    RUNSTATE_MONITOR = 1,
    RUNSTATE_DEV_RECORD = 2,
    RUNSTATE_DEV_RECORD_END = 3,
    RUNSTATE_PC_RECORD = 4,
    RUNSTATE_PC_RECORD_END = 5,
    RUNSTATE_DEV_RECORD_REQUEST = 6,
};

// Background colours of the message line.
constexpr COLORREF kMessageErrorBack = 0x0000FFFF;
constexpr COLORREF kMessageNoticeBack = 0x00EFEFEF;
constexpr COLORREF kMessageSetupBack = 0x00DFEFCF;
constexpr COLORREF kMessageSetupBack2 = 0x00EFDFCF;

// What the run guard needs of the acquisition document that last started a
// run: its device slots, their wait states and their devices.
class RunDocument {
public:
    virtual ~RunDocument() = default;
    virtual int GetRunSlotCount() const = 0;
    virtual int GetDeviceWaitState(int slot) const = 0;
    virtual void SetDeviceWaitState(int slot, int state) = 0;
    // The device attached to the slot's tree node; null when none.
    virtual CDevice* GetRunDevice(int slot) const = 0;
    // Ends the run under way as its stop command does; the run loop then
    // saves the recording as at any stop (the program ends on a stop signal).
    virtual void StopRun() {}
};

// The modeless interval-statistics dialog as the settings object drives it.
class IntervalStatDialog {
public:
    virtual ~IntervalStatDialog() = default;
    // A node attaches and shows the dialog; null detaches and hides it.
    virtual void SetTarget(CTreeData* node) = 0;
    virtual CTreeData* GetTarget() const = 0;
    virtual int GetShowState() const = 0; // 0 hidden, 5 shown
    // Syncs with the sheet's cursor range; the selected-statistics mask.
    virtual uint32_t SyncCursorRange() = 0;
    virtual void UpdateCalcButton() = 0;
    // 0 idle, 1 requested, 2 running, 3 done.
    virtual int GetCalcState() const = 0;
    virtual void SetCalcState(int state) = 0;
    // One channel's row of results: the two cursor texts and the 16 value
    // texts (0 the channel, i the statistic of selection bit i - 1).
    virtual void SetResultRow(int /*row*/, const std::string* /*cursorTexts2*/, const std::string* /*texts16*/) {}
};

// One entry of the screen font list.
struct ScreenFont {
    std::string faceName;
    std::string fullName;
    std::string styleName;
};

// Local calendar time to the second and millisecond (SYSTEMTIME).
struct SysTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfWeek = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

class GLBL_SYSDATA {
public:
    static constexpr int kMaxFonts = 256;
    static constexpr int kDefaultRectCount = 13;

    // Indexes of m_rcDefault.
    enum DefaultRect {
        RC_AUTO_YT = 0, RC_AUTO_DIGIT = 1, RC_YT = 2, RC_XY = 3, RC_DIGIT = 4, RC_BAR = 5, RC_UNUSED = 6,
        RC_PICTURE = 7, RC_COMMENT = 8, RC_LINE = 9, RC_CAMERA = 10, RC_PLUGIN = 11, RC_FFT = 12,
    };

    GLBL_SYSDATA();
    virtual ~GLBL_SYSDATA();
    GLBL_SYSDATA(const GLBL_SYSDATA&) = delete;
    GLBL_SYSDATA& operator=(const GLBL_SYSDATA&) = delete;

    // Reads the INI settings (bounded) and sets the start values. mapSheetSetup
    // is the map-sheet library's answer whether the outside map product exists.
    void LoadSystemSettings(int mapSheetSetup = 0);
    // Replaces the font list by faces (at most kMaxFonts are kept).
    void EnumScreenFonts(const std::vector<ScreenFont>& faces);

    // Thread-safe: stores the text and colour for the message line's next refresh.
    void SetLastErrorText(std::string_view text, COLORREF back);
    // Thread-safe: the pending message, clearing the pending mark; false when none.
    bool TakeMessage(std::string& text, COLORREF& back);
    bool IsMessagePending() const;
    // Paints the pending message now instead of at the next timer tick
    // (user-interface thread only); the main frame installs the painter.
    void RefreshMainFrameMessage();
    void SetMessagePainter(std::function<void()> painter) { m_messagePainter = std::move(painter); }
    // The last message set, pending or not.
    std::string GetMessageText() const;
    COLORREF GetMessageBack() const;

    // With the local time now: 0 when still in the second of m_stNow (and the
    // texts are made); else
    // stores it, formats the three texts and returns 1.
    int UpdateClockTexts();
    int UpdateClockTexts(const SysTime& now);

    // The guard of every action that would close or replace a window or the
    // project: 1 refuses (PC recording runs or ends; the user is told), 0 lets
    // it go ahead (monitoring is stopped first).
    int RefuseWhileRecording();

    int IsDesignMode() const { return m_bDesignMode; }

    // The interval-statistics dialog; factory makes it the first time it is
    // shown (tests and the settings dialogs install theirs).
    using IntervalStatFactory = std::unique_ptr<IntervalStatDialog> (*)();
    void SetIntervalStatFactory(IntervalStatFactory factory) { m_intervalStatFactory = factory; }
    void ShowIntervalStatDialog(CTreeData* node, int show);
    // A window's tree is about to go from top down: the dialog lets go of
    // its sheet when that is one of them (it never holds a node that is gone).
    void ForgetIntervalStatTargetWithin(const CTreeData& top);
    int GetIntervalStatState(const CTreeData* node) const;
    int TakeIntervalStatRequest(const CTreeData* node, uint32_t& mask, int& requested);
    int EndIntervalStatRequest(const CTreeData* node);

    // The statistics lock: held while statistics pass between the analysis
    // drawing, the zoom window and the interval statistics.
    std::recursive_mutex& StatisticsLock() { return m_statLock; }

    // Bounds applied to INI values.
    static constexpr int32_t kMaxArrowSize = 100;
    static constexpr int32_t kMaxAutoMakeSheet = 64;
    static constexpr int32_t kMaxPriTriggerCountLimit = 100000000;
    static constexpr int32_t kMaxPriTriggerMByteLimit = 4096;

    // --- public members, read and written by every window ---------------------
    std::unique_ptr<IntervalStatDialog> m_pIntervalStatDlg;
    int32_t m_nIntervalStatShow = 0;
    std::vector<ScreenFont> m_aFontList;
    int32_t m_nFontCount = 0;
    int32_t m_nArrowSize = 0;
    int32_t m_nAutoMakeSheetNum = 0;
    int32_t m_nSaveDevSetPC = 0;
    int32_t m_nMaxPriTriggerCount = 0;
    int32_t m_nMaxPriTriggerMByte = 0;
    std::string m_szProjectPath;
    SysTime m_stNow;
    std::string m_strNowText;
    std::string m_strNowFileSuffix;
    std::string m_strToday;
    int64_t m_nRepeatParam = 0;
    int32_t m_nRepeatTotal = 0;
    int32_t m_nRepeatLeft = 0;
    int32_t m_bAcqDocOpen = 0;
    int32_t m_nRunState = RUNSTATE_IDLE;
    RunDocument* m_pRunDoc = nullptr;
    int32_t m_nLastRunKind = 0;
    std::array<platform::Rect, kDefaultRectCount> m_rcDefault{};
    int32_t m_bDesignMode = 0;
    int32_t m_bMapSheetAvailable = 0;
    int32_t m_nDecimalPoint = 0;
    int32_t m_nTargetChannel = 0;
    int32_t m_nRecordTarget = 0;
    // The item last chosen in the window furniture's selector (0-based).
    int32_t m_nSelectorChoice = 0;
    int32_t m_bPrintOutline = 0;
    int32_t m_bPrintAuto = 0;
    int32_t m_bPrintThumbnail = 0;
    int32_t m_bPrintHeader = 0;
    // The active view as it was last drawn: the sheet container's preview of
    // the window's layout (empty until a view has been drawn for it).
    platform::Bitmap m_layoutPreview;

private:
    mutable std::mutex m_messageLock;
    bool m_bMessagePending = false;
    std::string m_strMessage;
    COLORREF m_crMessageBack = 0;
    std::recursive_mutex m_statLock;
    IntervalStatFactory m_intervalStatFactory = nullptr;
    std::function<void()> m_messagePainter;
};

// The program's one instance.
GLBL_SYSDATA& SysData();
