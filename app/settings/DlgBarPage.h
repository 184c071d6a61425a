#pragma once
// CDlgBarPage: what the bar sheet's page and its data items' advanced page
// share: the lists of scale mode, direction and style, the numbered lists of
// split, meter sweep ("Gap") and meter offset whose rows carry their numbers,
// and the scale limits shown with the sheet's default range as fall-back.

#include "app/settings/DlgSheetPage.h"

#include <cstdint>

class CDlgBarPage : public CDlgSheetPage {
public:
    static constexpr int IDC_STYLE = 1020;
    static constexpr int IDC_DIRECTION = 1023;
    static constexpr int IDC_CHANNEL = 1055;
    static constexpr int IDC_YMIN = 1064;
    static constexpr int IDC_YMAX = 1066;
    static constexpr int IDC_SCALE_MODE = 1068;
    static constexpr int IDC_SOURCE = 1069;
    static constexpr int IDC_SHOW_D = IDC_D_CURSOR;
    static constexpr int IDC_SHOW_TITLE = 1100;
    static constexpr int IDC_SHOW_FRAME = 1102;
    static constexpr int IDC_DISPLAY_CALC = 1322;
    static constexpr int IDC_SPLIT = 1372;
    static constexpr int IDC_DECIMALS = 12003;
    static constexpr int IDC_GAP = 12004;
    static constexpr int IDC_OFFSET = 12005;
    static constexpr int32_t kMeterStyle = 2;

    // The numbers of the split, sweep and offset lists.
    static const std::vector<int32_t>& Splits();
    static const std::vector<int32_t>& Sweeps();
    static const std::vector<int32_t>& Offsets();

protected:
    using CDlgSheetPage::CDlgSheetPage;

    // Every list of the page filled.
    void FillBarLists();
    // The row of a numbered list whose number is value, else the last row.
    void SelectNumber(int id, int32_t value);
    // The number of the numbered list's selected row (its first when none).
    int32_t SelectedNumber(int id) const;
    // Sweep and offset enabled only for a meter.
    void EnableMeterControls(int32_t style);
    // The limits of r in the YMax and YMin edits; when both are 0 the
    // default range is copied into them first.
    void ShowBarLimits(CTreeRecord& r);
    // The parent sheet's scale texts flipped (the "Display" toggle).
    void OnScaleDisplay();

private:
    void FillNumbers(int id, const std::vector<int32_t>& numbers);
};
