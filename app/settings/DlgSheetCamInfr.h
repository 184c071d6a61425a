#pragma once
// CDlgSheetCamInfr: the page of a camera image sheet: its name, which of the
// document's camera devices it shows and how the picture is fitted
// ("Proportional", "Sheet size", "Cam resolution").

#include "app/settings/DlgSettingsPage.h"

class CDlgSheetCamInfr : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 253;
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_CAMERA = 1292;
    static constexpr int IDC_STYLE = 1293;
    static constexpr int IDC_NAME_LABEL = 3301;
    static constexpr int IDC_CAMERA_LABEL = 3302;
    static constexpr int IDC_STYLE_LABEL = 3303;

    CDlgSheetCamInfr(CTreeData& sheet, platform::MessageTarget* owner);
    ~CDlgSheetCamInfr() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
};
