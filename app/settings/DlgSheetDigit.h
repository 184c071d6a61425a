#pragma once
// CDlgSheetDigit: the page of a digital sheet in the window's settings pane:
// its name and transparency, and buttons that ask the window to add a data
// item or delete the sheet, or give the items consecutive channels.

#include "app/settings/DlgSheetPage.h"

class CDlgSheetDigit : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 155;
    static constexpr int IDC_NAME_LABEL = 3241;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3242;

    CDlgSheetDigit(CTreeData& sheet, platform::MessageTarget* owner);
    ~CDlgSheetDigit() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
};
