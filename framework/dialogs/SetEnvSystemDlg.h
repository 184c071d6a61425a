#pragma once
// CSetEnvSystemDlg: the "System" page of the environment settings: the work
// folder and whether saved settings are written to the device.

#include <string>

#include "framework/dialogs/ChildDlg.h"

class CSetEnvSystemDlg : public CChildDlg {
public:
    static constexpr int IDD = 1430;
    static constexpr int IDC_WORK_DIR = 1035;
    static constexpr int IDC_REFERENCE = 1036;
    static constexpr int IDC_SAVE_TO_DEVICE = 1041;

    CSetEnvSystemDlg() = default;
    ~CSetEnvSystemDlg() override;

    std::string workDir;
    int32_t saveDevSetPC = 1;

    void Show();
    void Take();
    // "Ref...": the folder choice starting at the edit's folder.
    void OnReference();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
};
