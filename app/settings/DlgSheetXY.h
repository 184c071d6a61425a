#pragma once
// CDlgSheetXY: the page of an X-Y sheet in the window's settings pane: the
// sheet's name, transparency and drawing method, cascaded or divided items,
// grid and common scale, the grid spacing, a scale mode with limits and the
// decimal places of each axis for all data items at once, and in analysis
// windows the cursor display, the D cursor and the cursor kind. Its buttons
// ask the window to add a data item or delete the sheet.

#include "app/settings/DlgSheetPage.h"

class CDlgSheetXY : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 151;
    static constexpr int IDC_DRAWING_METHOD = 1086;
    static constexpr int IDC_Y_DECIMALS = 1380;
    static constexpr int IDC_X_DECIMALS = 1382;
    static constexpr int IDC_Y_MIN = 1398;
    static constexpr int IDC_Y_MAX = 1402;
    static constexpr int IDC_X_MIN = 1407;
    static constexpr int IDC_X_MAX = 1410;
    static constexpr int IDC_X_SCALE_MODE = 1413;
    static constexpr int IDC_Y_SCALE_MODE = 1415;
    static constexpr int IDC_NAME_LABEL = 3201;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3202;
    static constexpr int IDC_METHOD_LABEL = 3203;
    static constexpr int IDC_SCALE_GROUP = 3204;
    static constexpr int IDC_MIN_HEADING = 3205;
    static constexpr int IDC_MAX_HEADING = 3206;
    static constexpr int IDC_X_ROW_LABEL = 3207;
    static constexpr int IDC_Y_ROW_LABEL = 3208;
    // Sheet fields of this page only.
    static constexpr size_t kXDecimals = 728;
    static constexpr size_t kYDecimals = 732;

    CDlgSheetXY(CTreeData& sheet, platform::MessageTarget* owner);
    ~CDlgSheetXY() override;

    // "Cascade" as its button does it (the window's display-mode commands).
    void OnCascade();
    void OnScaleMode(bool xAxis);
    void OnLimitTyped(int id);
    void OnDecimals(bool xAxis);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowLimits();
    void EnableLimits();
};
