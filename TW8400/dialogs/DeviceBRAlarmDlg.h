#pragma once
// CDeviceBRAlarmDlg: the alarms of the instrument's own recording: every
// channel's four alarms in a list, how often a level must be passed and
// the alarm output (on a TW2200 also the four flags of the condition that
// opened it). "modify" edits the alarms of channels of one kind together.
// It edits the sheet's alarm table in place; Cancel gives the table back
// as it was when the window opened.

#include <cstdint>
#include <memory>
#include <vector>

#include "TW8400/dialogs/BRAlarmTable.h"
#include "platform/ui/Dialog.h"

class CDevTW2200;

class CDeviceBRAlarmDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 201;
    enum : int {
        IDC_OUTPUT_LABEL = 130,
        IDC_LIST = 1225,
        IDC_PASS_COUNT = 1226,
        IDC_OUTPUT = 1228,
        IDC_FLAG_1 = 1230,
        IDC_FLAG_2 = 1231,
        IDC_FLAG_3 = 1232,
        IDC_FLAG_4 = 1233,
        IDC_PASS_COUNT_LABEL = 1234,
        IDC_MODIFY = 1292,
        IDC_OK = 1293,
        IDC_CANCEL = 1294,
    };

    // group is the flag group (0 or 1) of the condition that opened it.
    CDeviceBRAlarmDlg(BR_ALARM_TABLE* table, platform::MessageTarget* parent, bool readOnly, CDevTW2200* device,
                      int group);

    // The detail window on the selected channels (the button and a double click).
    void EditAlarmDetail();
    // A channel's cell text of alarm a (from 0).
    std::string CellText(int ch, int a) const;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool IsTW2200() const;
    void FillCells();
    void SaveAlarmSettings();
    void UpdateModify();
    bool IsEditable(int ch) const;

    BR_ALARM_TABLE* m_table;
    std::unique_ptr<BR_ALARM_TABLE> m_original;
    bool m_readOnly;
    CDevTW2200* m_device;
    int m_group;
};
