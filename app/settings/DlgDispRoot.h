#pragma once
// CDlgDispRoot: the page of one display window: its name, the channel its
// thumbnail shows, the trigger-point marker, and the window's view range:
// in analysis windows the first and last sample shown and the data cursor,
// in both windows the samples shown across a sheet and how times are
// written. Every typed value is held inside what the recording has; a
// corrected value is shown as it was stored.

#include "app/settings/DlgSettingsPage.h"

#include <cstdint>

class CDlgDispRoot : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 148;
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_TRIG_POINT = 1027;
    static constexpr int IDC_THUMB_CHANNEL = 1055;
    static constexpr int IDC_THUMB_DEVICE = 1069;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_START = 1099;
    static constexpr int IDC_END = 1101;
    static constexpr int IDC_CURSOR = 1103;
    static constexpr int IDC_POINTS = 1119;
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

    static constexpr int64_t kMinPoints = 4;
    static constexpr int64_t kMaxPoints = 16384;
    static constexpr int64_t kDefaultPoints = 1024;

    // pane: in the window's settings pane; else a modal dialog over owner.
    CDlgDispRoot(CTreeData& window, platform::MessageTarget* owner, bool pane);
    ~CDlgDispRoot() override;

    bool IsDisplayRootPage() const override { return true; }
    // The window's tick: values changed elsewhere are shown.
    void RefreshOnTimer() override;

    // Points per sheet as the page stores them: 0 is the default, the rest
    // held between the limits.
    static int64_t ClampPoints(int64_t points);
    // The last thumbnail channel chosen on any display page (-1: none yet).
    static void ForgetLastThumbnail();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CTreeData* WindowRoot() const;
    void Refresh();
    bool ReadWhole(int id, int64_t& value);
    void OnStart(bool refresh = true);
    void OnEnd(bool refresh = true);
    void OnCursor(bool refresh = true);
    void OnPoints(bool refresh = true);
    void OnThumbDevice();
    void OnThumbChannel();
    // start, end and cursor as last shown (the timer refreshes on a change elsewhere).
    int64_t m_shown[3] = {0, 0, 0};
};
