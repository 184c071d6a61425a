/*
 * Fills the combo lists of the bar pages and moves values between those lists, the limit edits and
 * the record. The numbered lists store each number as row data beside its text, so selecting and
 * reading go by number and not by row position. FillBarLists therefore has to run before
 * SelectNumber or SelectedNumber is used; the scale limits go straight from the record to their
 * edits.
 */
#include "app/settings/DlgBarPage.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

#include <algorithm>
#include <vector>

namespace CF = SheetChannelField;

const std::vector<int32_t>& CDlgBarPage::Splits()
{
    static const std::vector<int32_t> splits{1, 2, 3, 4, 5, 6, 8};
    return splits;
}

const std::vector<int32_t>& CDlgBarPage::Sweeps()
{
    static const std::vector<int32_t> sweeps{30, 45, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
    return sweeps;
}

const std::vector<int32_t>& CDlgBarPage::Offsets()
{
    // Gives 23 rows: 0, then 30 to 345 in steps of 15. An offset of 15 is not offered.
    static const std::vector<int32_t> offsets = [] {
        std::vector<int32_t> o{0};
        for (int32_t v = 30; v <= 345; v += 15)
            o.push_back(v);
        return o;
    }();
    return offsets;
}

void CDlgBarPage::FillNumbers(int id, const std::vector<int32_t>& numbers)
{
    ResetContent(id);
    for (int32_t n : numbers) {
        const int row = AddString(id, std::to_string(n));
        SetItemData(id, row, uintptr_t(uint32_t(n)));
    }
}

void CDlgBarPage::FillBarLists()
{
    FillNumbers(IDC_SPLIT, Splits());
    FillNumbers(IDC_GAP, Sweeps());
    FillNumbers(IDC_OFFSET, Offsets());
    FillDecimalCombo(IDC_DECIMALS);
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillCombo(IDC_SCALE_MODE, {IDS_SET_RANGE_BAR, IDS_SET_SPECIFIC_VALUE});
    FillCombo(IDC_DIRECTION, {IDS_SET_VERTICAL, IDS_SET_HORIZON});
    FillCombo(IDC_STYLE, {IDS_SET_HORIZON_BAR, IDS_SET_VERTICAL_BAR, IDS_SET_METER});
}

void CDlgBarPage::SelectNumber(int id, int32_t value)
{
    const int count = GetCount(id);
    for (int row = 0; row < count; ++row)
        if (int32_t(uint32_t(GetItemData(id, row))) == value) {
            SetCurSel(id, row);
            return;
        }
    // A stored split of 7, which the list leaves out, thus shows as 8.
    SetCurSel(id, count - 1);
}

int32_t CDlgBarPage::SelectedNumber(int id) const
{
    const int row = std::max(GetCurSel(id), 0);
    return int32_t(uint32_t(GetItemData(id, row)));
}

void CDlgBarPage::EnableMeterControls(int32_t style)
{
    Enable(IDC_GAP, style == kMeterStyle);
    Enable(IDC_OFFSET, style == kMeterStyle);
}

void CDlgBarPage::ShowBarLimits(CTreeRecord& r)
{
    // Both limits at exactly 0 count as not set, while a pair such as 10 and 0 is kept. The copy
    // changes the record itself, not just the edits.
    if (r.F64(CF::kFixedHigh) == 0.0 && r.F64(CF::kFixedLow) == 0.0) {
        r.SetF64(CF::kFixedHigh, r.F64(CF::kRangeHigh));
        r.SetF64(CF::kFixedLow, r.F64(CF::kRangeLow));
    }
    ShowNumber(IDC_YMAX, r.F64(CF::kFixedHigh), "% .4f");
    ShowNumber(IDC_YMIN, r.F64(CF::kFixedLow), "% .4f");
}

void CDlgBarPage::OnScaleDisplay()
{
    FlipFlag(Sheet(), SheetField::kCommonScale, IDC_SCALE);
    Sheet().MarkDocumentModified();
}
