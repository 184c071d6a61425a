#pragma once
// CDlgSheetBarDat: the advanced settings of one data item of a bar sheet,
// run as a modal dialog: the channel the item shows (which names it), the
// item's own scale, split, decimal places and style, and the sheet-wide
// transparency, "D" value and scale display. Every control writes at once so
// that the window shows each change; "OK" keeps what was done, Cancel gives
// the sheet and its items back as they were when the dialog opened.

#include "app/settings/DlgBarPage.h"

class CDlgSheetBarDat : public CDlgBarPage {
public:
    static constexpr int kDialogId = 1524;
    static constexpr int IDC_OK = 1544;
    static constexpr int IDC_CANCEL = 1545;
    static constexpr int IDC_NAME_LABEL = 3221;
    static constexpr int IDC_CHANNEL_LABEL = 3222;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3223;
    static constexpr int IDC_SCALE_GROUP = 1267;
    static constexpr int IDC_YMIN_LABEL = 3224;
    static constexpr int IDC_YMAX_LABEL = 3225;
    static constexpr int IDC_SPLIT_LABEL = 3226;
    static constexpr int IDC_DECIMAL_LABEL = 3227;
    static constexpr int IDC_STYLE_GROUP = 1269;
    static constexpr int IDC_GAP_LABEL = 3228;
    static constexpr int IDC_OFFSET_LABEL = 3229;

    // item: a bar data item (its parent the sheet); a modal dialog over
    // parent whose window owner receives the requests.
    CDlgSheetBarDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner);
    ~CDlgSheetBarDat() override;

    CTreeData& Item() const { return PageNode(); }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void WriteItem(size_t offset, int32_t value);
    void EnableLimits();
    void OnLimitTyped(int id);
};
