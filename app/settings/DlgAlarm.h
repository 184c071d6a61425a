#pragma once
// CDlgAlarm: the page of a project's alarm group: adding an alarm (not while
// a recording runs), stopping every raised alarm, how long a raised alarm
// holds, and whether the display blinks on any alarm or on all of them.

#include "app/settings/DlgSettingsPage.h"

class CDlgAlarm : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 1513;
    static constexpr int IDC_ADD = 1270;
    static constexpr int IDC_STOP = 1284;
    static constexpr int IDC_STOP_TIME = 1350;
    static constexpr int IDC_BLINK = 1367;
    static constexpr int IDC_STOP_TIME_LABEL = 3341;
    static constexpr int IDC_SECONDS = 3342;
    static constexpr int IDC_BLINK_LABEL = 3343;
    static constexpr uint32_t kMaxStopTime = 65535;

    CDlgAlarm(CTreeData& group, platform::MessageTarget* owner);
    ~CDlgAlarm() override;

    void OnStopAlarms();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnStopTime();
};
