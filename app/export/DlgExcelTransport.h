#pragma once
// CDlgExcelTransport: the spreadsheet transfer settings (dialog 303, "EXCEL
// transfer"): whether the values of a recording are streamed to Excel, and
// where the Excel program is, found automatically or typed. The settings are
// the INI section DDE_EXCEL, which the transfer thread reads when it starts.

#include <string>

#include "platform/ui/Dialog.h"

class CDlgExcelTransport : public platform::Dialog {
public:
    static constexpr int IDD = 303;
    static constexpr int IDC_BROWSE = 1219;
    static constexpr int IDC_EXECUTE = 1325;
    static constexpr int IDC_PATH = 1386;
    static constexpr int IDC_AUTO = 1401;
    static constexpr int IDC_MANUAL = 1406;
    static constexpr size_t kMaxPath = 259;

    CDlgExcelTransport();

    // The folder of the Excel program as the system registers it; false
    // when it is not registered (always on this system: no Excel).
    static bool FindSpreadsheetProgram(std::string& folder);

    // Enter closes nothing unless a button has the focus.
    void PressEnter() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {}
    // "Close" (and Escape): checks the path, saves and closes.
    void OnCancel() override;

private:
    void OnAuto();
    void OnManual();
    void OnBrowse();
    void EnablePath(bool on);
    // Asks about a doubtful path; false when the user wants to correct it.
    bool Confirm(uint32_t id);

    int m_transfer = 0;
    int m_mode = 0;
    std::string m_path;
};
