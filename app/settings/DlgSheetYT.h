#pragma once
// CDlgSheetYT: the page of a Y-T sheet in the window's settings pane: the
// sheet's name and transparency, cascaded or divided items, grid, common
// scale, trigger point and DIV display, the grid spacing, one Y scale and
// the decimal places for all data items at once, and in analysis windows
// the cursors with their read-outs and the interval statistics. Its buttons
// ask the window to add a data item or delete the sheet, and give the data
// items consecutive channels.

#include "app/settings/DlgSheetPage.h"

class CDlgSheetYT : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 150;
    static constexpr int IDC_NAME_LABEL = 3001;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3002;
    static constexpr int IDC_SCALE_GROUP = 3003;
    static constexpr int IDC_YMIN_LABEL = 3004;
    static constexpr int IDC_YMAX_LABEL = 3005;
    static constexpr int IDC_DECIMAL_LABEL = 3006;
    static constexpr int IDC_DECIMALS = 1377;
    static constexpr int IDC_SCALE_MODE = 1395;
    static constexpr int IDC_YMIN = 1398;
    static constexpr int IDC_YMAX = 1402;

    CDlgSheetYT(CTreeData& sheet, platform::MessageTarget* owner);
    ~CDlgSheetYT() override;

    // What the window's commands and the page's buttons do.
    void OnCascade();
    void OnDivDisplay();
    void OnCursorDisplay();
    void OnScaleMode();
    void OnLimitTyped(int id);
    void OnDecimals();
    void OnAutoAllocation();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowLimits();
    void EnableLimits();
};
