#pragma once
// CDlgSheetBar: the page of a bar sheet in the window's settings pane: its
// name, the direction its data items are added in, transparency, title,
// frame and "D" value, and the scale and style that every data item of the
// sheet takes at once (scale mode and limits, split, decimal places, bar or
// meter with the meter's sweep and offset). Its buttons ask the window to
// add a data item or delete the sheet, and give the items consecutive
// channels.

#include "app/settings/DlgBarPage.h"

class CDlgSheetBar : public CDlgBarPage {
public:
    static constexpr int kDialogId = 1521;
    static constexpr int IDC_NAME_LABEL = 3201;
    static constexpr int IDC_CH_GROUP = 1272;
    static constexpr int IDC_DIRECTION_LABEL = 3202;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3203;
    static constexpr int IDC_SCALE_GROUP = 1276;
    static constexpr int IDC_YMIN_LABEL = 3204;
    static constexpr int IDC_YMAX_LABEL = 3205;
    static constexpr int IDC_SPLIT_LABEL = 3206;
    static constexpr int IDC_DECIMAL_LABEL = 3207;
    static constexpr int IDC_STYLE_GROUP = 1274;
    static constexpr int IDC_GAP_LABEL = 3208;
    static constexpr int IDC_OFFSET_LABEL = 3209;

    CDlgSheetBar(CTreeData& sheet, platform::MessageTarget* owner);
    ~CDlgSheetBar() override;

    void OnScaleMode();
    void OnLimitTyped(int id);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // value into the sheet and every data item at the two offsets.
    void WriteAll(size_t sheetOffset, size_t itemOffset, int32_t value);
    void EnableLimits();
};
