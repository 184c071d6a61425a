#pragma once
// CSetEnvAlarmDlg: the alarm colours of the environment settings. It is
// made with the dialog but no tab shows it: the colours pass through.

#include <cstdint>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ColorButton.h"

class CSetEnvAlarmDlg : public CChildDlg {
public:
    static constexpr int IDD = 2323;
    static constexpr int IDC_HIGH = 2306;
    static constexpr int IDC_MIDDLE = 2307;
    static constexpr int IDC_LOW = 2308;

    CSetEnvAlarmDlg() = default;
    ~CSetEnvAlarmDlg() override;

    uint32_t high = 0x0000FF;
    uint32_t middle = 0x00FFFF;
    uint32_t low = 0x00FF00;

    void Show();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    CColorButton m_buttons[3];
};
