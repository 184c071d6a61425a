#pragma once
// CDeviceBodyRecordDlg: the sheet of conditions under which the instrument
// records into its own memory: when it starts, how it records, when it
// ends. It reads the instrument's conditions when it opens (once per
// device), works on condition records, and on OK or Apply writes them to
// the device and from there to the instrument.

#include <cstdint>
#include <memory>

#include "platform/ui/Dialog.h"

#include "TW8400/dialogs/BRAlarmTable.h"
#include "TW8400/dialogs/BRConditionSnapshot.h"

class CBRPreTriggerCond;
class CBRRecordCond;
class CBRStartEndCond;
class CDevTW2200;
class CDeviceBRAssumptionDlg;
class CDeviceBRPreTriggerDlg;
class CDeviceBRStartEndDlg;

class CDeviceBodyRecordDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 112;
    enum : int {
        IDC_TABS = 1136,
        IDC_APPLY = 1193,
        IDC_CANCEL = 1194,
        IDC_OK = 1195,
    };
    enum : int { kTabStart = 0, kTabConditions = 1, kTabEnd = 2, kTabPreTrigger = 3 };

    CDeviceBodyRecordDlg(platform::MessageTarget* parent, void* opener, CDevTW2200* device);
    ~CDeviceBodyRecordDlg() override;

    CDeviceBRStartEndDlg* StartPage() const { return m_startPage.get(); }
    CDeviceBRAssumptionDlg* ConditionsPage() const { return m_conditionsPage.get(); }
    CDeviceBRStartEndDlg* EndPage() const { return m_endPage.get(); }
    // The TW8400 family's only.
    CDeviceBRPreTriggerDlg* PreTriggerPage() const { return m_preTriggerPage.get(); }
    BR_ALARM_TABLE& AlarmTable() { return *m_alarms; }
    CBRStartEndCond& StartRecord() { return *m_start; }
    CBRStartEndCond& EndRecord() { return *m_end; }
    CBRRecordCond& RecordConditions() { return *m_record; }
    void SelectTab(int tab);
    // OK and Apply: true when the instrument took the conditions.
    bool Write(bool closing);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void SwitchPage();
    void Collect();
    bool IsReadOnly() const;
    bool StartRepeatsDaily() const;
    bool IsTW2200() const;
    // The device hears that its channels' conditions changed.
    void NotifyDevice();

    CDevTW2200* m_device;
    void* m_opener;
    std::unique_ptr<CBRStartEndCond> m_start;
    std::unique_ptr<CBRStartEndCond> m_end;
    std::unique_ptr<CBRRecordCond> m_record;
    std::unique_ptr<CBRPreTriggerCond> m_preTrigger; // TW8400 only
    std::unique_ptr<BR_ALARM_TABLE> m_alarms;
    // What the device held before the sheet wrote into it; a cancelled
    // sheet whose write the instrument refused puts it back.
    CBRConditionSnapshot m_before;
    bool m_unwritten = false;
    std::unique_ptr<CDeviceBRStartEndDlg> m_startPage;
    std::unique_ptr<CDeviceBRAssumptionDlg> m_conditionsPage;
    std::unique_ptr<CDeviceBRStartEndDlg> m_endPage;
    std::unique_ptr<CDeviceBRPreTriggerDlg> m_preTriggerPage;
    bool m_firstSelection = true;
    int m_lastTab = 0;
};
