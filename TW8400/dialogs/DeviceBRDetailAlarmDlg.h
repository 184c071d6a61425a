#pragma once
// CDeviceBRDetailAlarmDlg: the four alarms of one channel: each one's
// direction (above or below, CLOSE or OPEN on a contact channel), its level
// inside the channel's range and, on a TW8400, the output module and output
// channel it switches. OK writes the channel's alarms into the table.

#include <cstdint>
#include <vector>

#include "TW8400/dialogs/BRAlarmTable.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "platform/ui/Dialog.h"

class CDevTW2200;

class CDeviceBRDetailAlarmDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 125;
    enum : int {
        IDC_LEVEL = 1238,
        IDC_OUTPUT_CHANNEL = 1228,
        IDC_ALARM_1 = 1274,
        IDC_ALARM_2 = 1275,
        IDC_ALARM_3 = 1276,
        IDC_ALARM_4 = 1277,
        IDC_KIND = 1278,
        IDC_TYPE_NAME = 1281,
        IDC_RANGE_NAME = 1282,
        IDC_SCALING = 1283,
        IDC_KIND_LABEL = 1285,
        IDC_OUTPUT_CHANNEL_LABEL = 1286,
        IDC_LEVEL_LABEL = 1287,
        IDC_LEVEL_RANGE = 1288,
        IDC_UNIT = 1289,
        IDC_OK = 1290,
        IDC_CANCEL = 1291,
        IDC_MODULE = 1428,
        IDC_MODULE_LABEL = 1429,
        IDC_MODULE_ALARM = 1430,
    };

    // modules: the unit numbers that can take an alarm output.
    CDeviceBRDetailAlarmDlg(platform::MessageTarget* parent, CDevTW2200* device, int ch, BR_ALARM_TABLE* table,
                            std::vector<int32_t> modules);

    int CurrentAlarm() const { return m_current; }
    void SelectAlarm(int a);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {} // Enter does not close the window

private:
    bool IsTW2200() const;
    bool IsContact() const;
    void ShowAlarmItem(int a);
    void SaveAlarmItem(int a);
    // The level typed lies beyond the channel's range: the user is told (true).
    bool LevelRefused();
    void Accept();

    CDevTW2200* m_device;
    int m_ch;
    BR_ALARM_TABLE* m_table;
    std::vector<int32_t> m_modules;
    BR_ALARM_TABLE m_work;
    int m_current = 0;
    double m_min = 0.0;
    double m_max = 0.0;
    CNumericEdit m_level;
};
