#pragma once
// CDlgAlarmDat: the page of one alarm: its name, the channel it watches with
// an upper and a lower level, what it drives when raised (nothing, a beep,
// the alarm file or a digital output of an output device) and after which
// delay. Alarms on the same channel share their levels: a change here goes
// to them, and the page takes theirs when it opens or its channel changes.
// While a recording runs the watched channel and the output are fixed.

#include "app/settings/DlgSettingsPage.h"

#include <cstdint>

class CDlgAlarmDat : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 1514;
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_ADD = 1053;
    static constexpr int IDC_CHANNEL = 1055;
    static constexpr int IDC_OUTPUT_CHANNEL = 1060;
    static constexpr int IDC_OUTPUT_LEVEL = 1063;
    static constexpr int IDC_DEVICE = 1069;
    static constexpr int IDC_OUTPUT = 1071;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_UP = 1279;
    static constexpr int IDC_DOWN = 1281;
    static constexpr int IDC_UPPER = 1282;
    static constexpr int IDC_LOWER = 1283;
    static constexpr int IDC_DELAY = 1286;
    static constexpr int IDC_UPPER_UNIT = 1287;
    static constexpr int IDC_LOWER_UNIT = 1289;
    static constexpr int IDC_DEVICE_LABEL = 1355;
    static constexpr int IDC_CHANNEL_LABEL = 1356;
    static constexpr int IDC_OUTPUT_LABEL = 1357;
    static constexpr int IDC_OUTPUT_CHANNEL_LABEL = 1358;
    static constexpr int IDC_OUTPUT_LEVEL_LABEL = 1359;
    static constexpr int IDC_DO_NOTE = 1360;
    static constexpr int IDC_NAME_LABEL = 3361;
    static constexpr int IDC_DELAY_LABEL = 3362;
    static constexpr int IDC_DELAY_UNIT = 3363;
    static constexpr int32_t kMaxDelay = 3600;
    static constexpr size_t kNameBytes = 62;
    static constexpr uintptr_t kRunTimer = 1;

    CDlgAlarmDat(CTreeData& alarm, platform::MessageTarget* owner);
    ~CDlgAlarmDat() override;

    void OnLevelCheck(int id);
    void OnOutput();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(uintptr_t id) override;
    void OnDestroy() override;

private:
    CTreeData* Group() const;
    bool WriteAlarmName();
    bool ReadLevel(int id);
    void ReadDelay();
    // The levels of this alarm into every alarm on the same channel, or the
    // levels of such an alarm into this one.
    void ShareLevels();
    void TakeSharedLevels();
    void ShowLevels();
    void FillInputs();
    void Refresh();
    void FillOutputs();
    void FillOutputChannels();
    void OnInputChanged();
    bool m_running = false;
};
