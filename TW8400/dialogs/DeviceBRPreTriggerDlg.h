#pragma once
// CDeviceBRPreTriggerDlg: the "Pretrigger" page of the recording-conditions
// sheet (TW8400 family): how much of the recording is kept from before its
// start, and whether a level trigger (with OR or AND) or an alarm starts it.
// It opens the trigger list on the channels' pre-trigger levels and the
// alarm page on the sheet's alarm table.

#include <cstdint>

#include "TW8400/dialogs/NumericEdit.h"
#include "framework/dialogs/ChildDlg.h"

class CBRPreTriggerCond;
struct BR_ALARM_TABLE;

class CDeviceBRPreTriggerDlg : public CChildDlg {
public:
    static constexpr uint32_t kTemplate = 131;
    enum : int {
        IDC_GROUP = 1446,
        IDC_PERCENT_LABEL = 1448,
        IDC_PERCENT = 1449,
        IDC_PERCENT_UNIT = 1450,
        IDC_LEVEL_TRIGGER = 1451,
        IDC_LEVEL_FRAME = 1452,
        IDC_OR = 1453,
        IDC_AND = 1454,
        IDC_TRIGGER_SETTINGS = 1455,
        IDC_ALARM = 1456,
        IDC_ALARM_SETTINGS = 1457,
        IDC_SPIN = 1582,
    };

    CDeviceBRPreTriggerDlg(platform::MessageTarget* sheet, CBRPreTriggerCond* record, BR_ALARM_TABLE* alarms);

    // The page into the record; true when any of the three settings changed.
    bool SavePage();
    bool IsEditable() const { return m_editable; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void EnableControls();
    void OnTriggerSettings();
    void OnAlarmSettings();

    CBRPreTriggerCond* m_record;
    BR_ALARM_TABLE* m_alarms;
    CNumericEdit m_percent;
    bool m_enable = true;
    bool m_editable = true;
};
