#pragma once
// CDlgSheetDigitDat: the advanced settings of one data item of a digital
// sheet, run as a modal dialog: the channel it shows (which names it), its
// name and the sheet's transparency. Every control writes at once; "OK"
// keeps what was done, Cancel gives the sheet and its items back as they
// were when the dialog opened.

#include "app/settings/DlgSheetPage.h"

class CDlgSheetDigitDat : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 175;
    static constexpr int IDC_CHANNEL = 1055;
    static constexpr int IDC_AUTO_ALLOCATION_ITEM = 1059;
    static constexpr int IDC_SOURCE = 1069;
    static constexpr int IDC_DISPLAY_CALC = 1322;
    static constexpr int IDC_OK = 1544;
    static constexpr int IDC_CANCEL = 1545;
    static constexpr int IDC_NAME_LABEL = 3261;
    static constexpr int IDC_CHANNEL_LABEL = 3262;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3263;

    CDlgSheetDigitDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner);
    ~CDlgSheetDigitDat() override;

    CTreeData& Item() const { return PageNode(); }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
