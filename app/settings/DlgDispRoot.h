#pragma once
// CDlgDispRoot: the page of one display window: its name, the channel its
// thumbnail shows, the trigger-point marker, buttons that add a Y-T, X-Y or
// digital sheet to it, and the window's view range: in analysis windows the
// first and last sample shown, the data cursor, the auto-run step and repeat
// and how the thumbnail is drawn; in acquisition windows (with the
// many-channel interface) the first and last of the held samples shown; in
// both windows the samples shown across a sheet, how times are written and
// whether data item names follow their channels. Every typed value is held
// inside what the recording has; a corrected value is shown as it was stored.

#include "app/settings/DlgSettingsPage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CDlgDispRoot : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 148;
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_ADD_XY = 1007;
    static constexpr int IDC_ADD_DIGITAL = 1008;
    static constexpr int IDC_ADD_YT = 1009;
    static constexpr int IDC_TRIG_POINT = 1027;
    static constexpr int IDC_THUMB_CHANNEL = 1055;
    static constexpr int IDC_THUMB_DEVICE = 1069;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_START = 1099;
    static constexpr int IDC_END = 1101;
    static constexpr int IDC_CURSOR = 1103;
    static constexpr int IDC_STEP = 1111;
    static constexpr int IDC_POINTS = 1119;
    static constexpr int IDC_SYNC_NAMES = 1131;
    static constexpr int IDC_REPEAT = 1262;
    static constexpr int IDC_THUMB_INDEX = 1273;
    static constexpr int IDC_TIME_AXIS = 1278;
    static constexpr int IDC_CANCEL = 1213;
    static constexpr int IDC_OK = 1374;
    static constexpr int IDC_NAME_LABEL = 3321;
    static constexpr int IDC_THUMB_LABEL = 3322;
    static constexpr int IDC_RANGE_GROUP = 3323;
    static constexpr int IDC_START_LABEL = 3324;
    static constexpr int IDC_END_LABEL = 3325;
    static constexpr int IDC_CURSOR_LABEL = 3326;
    static constexpr int IDC_INTERVAL = 3327;
    static constexpr int IDC_POINTS_LABEL = 3328;
    static constexpr int IDC_SAMPLES = 3329;
    static constexpr int IDC_TIME_AXIS_LABEL = 3330;
    static constexpr int IDC_AUTO_PLAY = 3331;
    static constexpr int IDC_STEP_LABEL = 3332;
    static constexpr int IDC_THUMB_INDEX_LABEL = 3333;
    static constexpr int IDC_POINTS_XY_LABEL = 3334;

    static constexpr int64_t kMinPoints = 4;
    static constexpr int64_t kMaxPoints = 16384;
    static constexpr int64_t kDefaultPoints = 1024;
    // Bytes of the display name: its 64-byte field less the terminator and
    // the byte a dangling lead byte would take.
    static constexpr size_t kDisplayNameBytes = 62;

    // pane: in the window's settings pane; else a modal dialog over owner.
    CDlgDispRoot(CTreeData& window, platform::MessageTarget* owner, bool pane);
    ~CDlgDispRoot() override;

    bool IsDisplayRootPage() const override { return true; }
    // The window's tick: values changed elsewhere are shown.
    void RefreshOnTimer() override;

    // Points per sheet as the page stores them: 0 is the default, the rest
    // held between the limits.
    static int64_t ClampPoints(int64_t points);
    // The auto-run step typed for a recording of count samples: from 1 to a
    // tenth of the count (1 for fewer than ten samples).
    static int64_t ClampStep(int64_t step, int64_t count);
    // The last thumbnail channel chosen on any display page (-1: none yet).
    static void ForgetLastThumbnail();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CTreeData* WindowRoot() const;
    void Refresh();
    bool ReadWhole(int id, int64_t& value);
    // The whole number typed into edit id as the window root's 64-bit field,
    // corrected by correct (the typed value, the record); stored and reported
    // when it changed, shown as stored when refresh.
    void EditWindowValue(int id, size_t field, bool analysisOnly, bool refresh,
                         const std::function<int64_t(int64_t, const CTreeRecord&)>& correct);
    // The acquisition window's shown range: its first and last sample and
    // the samples it holds; false when it holds none.
    bool LiveRange(int64_t& start, int64_t& end, int64_t& heldFirst, int64_t& held) const;
    // Shows the range; keepFocused: not into the edit being typed in.
    void ShowLiveRange(bool keepFocused);
    // The start or end typed in an acquisition window moves its shown range.
    void MoveLiveRange(int id, bool refresh);
    void OnStart(bool refresh = true);
    void OnEnd(bool refresh = true);
    void OnCursor(bool refresh = true);
    void OnPoints(bool refresh = true);
    void OnStep(bool refresh = true);
    void OnSyncNames();
    // A 32-bit option of the window root: stored and reported when it changed.
    void StoreWindowValue(size_t offset, int32_t value);
    void OnThumbDevice();
    void OnThumbChannel();
    // start, end, cursor and step as last shown (the timer refreshes on a change elsewhere).
    int64_t m_shown[4] = {0, 0, 0, 0};
    // The modal page's records as it opened: the entry's and the window root's.
    RecordCopies m_before;
    // And the acquisition window's first shown sample.
    int64_t m_shownFirstBefore = -1;
};
