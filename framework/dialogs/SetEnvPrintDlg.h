/*
 * Holds four print options as 0 or 1: the owner sets the members before creating the page, whose
 * boxes start from them, and reads them again after calling Take.
 */
#pragma once
// CSetEnvPrintDlg: the "Print" page of the environment settings.

#include <cstdint>

#include "framework/dialogs/ChildDlg.h"

class CSetEnvPrintDlg : public CChildDlg {
public:
    static constexpr int IDD = 1480;
    static constexpr int IDC_OUTLINE = 2325;
    static constexpr int IDC_FIT = 2326;
    static constexpr int IDC_THUMBNAIL = 2327;
    static constexpr int IDC_HEADER = 2329;

    CSetEnvPrintDlg() = default;
    ~CSetEnvPrintDlg() override;

    int32_t outline = 0;
    int32_t fit = 0;
    int32_t thumbnail = 1;
    int32_t header = 1;

    void Show();
    void Take();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
};
