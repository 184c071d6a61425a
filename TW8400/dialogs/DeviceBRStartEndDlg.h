#pragma once
// CDeviceBRStartEndDlg: the "Recording Conditions : Start" and ": End"
// pages of the recording-conditions sheet. They show and take a start or
// end record: a date and time (the start also every day, on chosen
// weekdays on a TW8400), a level trigger with OR or AND, an alarm and, on a
// TW2200, the remote junction.

#include <cstdint>

#include "framework/dialogs/ChildDlg.h"

class CBRStartEndCond;

class CDeviceBRStartEndDlg : public CChildDlg {
public:
    static constexpr uint32_t kTemplate = 116;
    static constexpr int kStartPage = 0;
    static constexpr int kEndPage = 1;
    enum : int {
        IDC_TITLE = 1137,
        IDC_DATE_ON = 1138,
        IDC_DATE_LABEL = 1144,
        IDC_DATE = 1141,
        IDC_TIME_LABEL = 1145,
        IDC_TIME = 1142,
        IDC_EACH_CYCLE = 1146,
        IDC_LEVEL_TRIGGER = 1147,
        IDC_DATE_FRAME = 1148,
        IDC_LEVEL_FRAME = 1149,
        IDC_OR = 1150,
        IDC_AND = 1151,
        IDC_TRIGGER_SETTINGS = 1152,
        IDC_ALARM = 1153,
        IDC_REMOTE_JUNCTION = 1154,
        IDC_ALARM_SETTINGS = 1224,
        IDC_WEEKDAY = 1316,
        IDC_PLACEHOLDER = 1435,
    };
    // Enabling states: 0 and 2 all off, 1 editable, 3 the read-only view.
    enum : int { kStateOff = 0, kStateEdit = 1, kStateLocked = 2, kStateView = 3 };

    // start is the start record the end page looks at (null on the start page).
    CDeviceBRStartEndDlg(int kind, platform::MessageTarget* sheet, CBRStartEndCond* record,
                         CBRStartEndCond* start = nullptr);

    void LoadStartConditions();
    // True when any field changed. Impossible dates and times are brought
    // into range and the user is told.
    bool SaveStartConditions();
    void EnableStartControls(int state);
    int GetEnableState() const { return m_state; }
    // The date and time fields rewritten in normal form (the sheet's
    // refresh of the end page).
    void NormaliseDate();
    void NormaliseTime();
    int Kind() const { return m_kind; }
    // A start page whose date start (not a daily one) lies before now: the
    // user is told what was typed and when it is now (true), and the page
    // keeps the fields as typed.
    bool TellIfStartInPast();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    bool IsTW2200() const;
    void OnDateOn();
    void OnWeekday();
    void OnTriggerSettings();
    void OnAlarmSettings();
    // The typed fields read and clamped; moved tells whether either had to be.
    bool ReadDate(int32_t& day, bool& moved) const;
    int32_t ReadTime(bool& moved) const;

    int m_kind;
    CBRStartEndCond* m_record;
    CBRStartEndCond* m_start;
    int m_state = kStateEdit;
};
