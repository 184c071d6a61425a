/*
 * Edits one data item of a Y-T sheet in a modal dialog. Handlers write straight into the item's
 * record, or the sheet's for shared settings, and the constructor's snapshot lets Cancel undo
 * them. While the sheet's common scale flag is on, each scale or decimals change ends in
 * ApplyToAll, which copies this item's settings to its siblings. The item also holds up to
 * kMaxSaved saved cursor entries in fixed slots of its record; the list control only mirrors them,
 * so code changes the record first and then redraws the rows.
 */
#include "app/settings/DlgSheetYTDat.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

#include <QAbstractItemView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace SF = SheetField;
namespace CF = SheetChannelField;
using platform::ControlKind;
using platform::Notify;

constexpr int32_t kPresetMode = 2;
// Where the label field starts within a saved entry; the field is kSavedLabelSize bytes of CP932
// text.
constexpr size_t kSavedLabel = 64;
constexpr size_t kSavedLabelSize = 32;
// All seven column bits together: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x20 + 0x800 = 0x83F. A column
// added to kColumnBits has to be added here as well, or the first heading will not switch it.
constexpr uint32_t kAllBits = 0x83F;
// Wider than kAllBits: bits such as 0x40 are saved with an entry although no column shows them,
// and heading clicks leave them alone.
constexpr uint32_t kSavedMaskBits = 0xFFF;

// The read-out bits of list columns 2 to 8.
constexpr uint32_t kColumnBits[] = {0x1, 0x2, 0x4, 0x10, 0x8, 0x20, 0x800};
// The first two headings have no bit of their own, so heading n belongs to kColumnBits[n - 2].
// Both tables must keep the same order.
constexpr uint32_t kHeadings[] = {IDS_SET_COL_ALL,        IDS_SET_COL_DISPLAY,    IDS_SET_COL_POSITION,
                                  IDS_SET_COL_MAXIMUM,    IDS_SET_COL_MINIMUM,    IDS_SET_COL_T_VARIABLE,
                                  IDS_SET_COL_Y_VARIABLE, IDS_SET_COL_PP,         IDS_SET_COL_ARROW};

// The cursor group's bottom and the DIV group's: a window without cursors
// ends under the DIV group.
constexpr int kDivGroupBottom = 214;
constexpr int kCursorGroupBottom = 470;

} // namespace

// The item must already hang below a sheet, because its parent is dereferenced here. The snapshot
// is taken now, before OnInitDialog, since ShowLimits and RefreshList can already change the
// record while the dialog is being filled.
CDlgSheetYTDat::CDlgSheetYTDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner)
    : CDlgSheetPage(item, *item.Parent(), parent, owner, SettingsString(IDS_SET_YT_ADVANCED), false)
{
    m_hasReadouts = true;
    m_hasStatistics = true;
    Snapshot();
}

CDlgSheetYTDat::~CDlgSheetYTDat() { DestroyWindow(); }

void CDlgSheetYTDat::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // The source and channel lists share one place, with the source list hidden at first. The tiny
    // controls at the bottom stay hidden too; the trigger point and cascade buttons among them
    // still get their toggle state in OnInitDialog.
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_Y_DATA_NAME), {8, 10, 140, 28}},
        {IDC_NAME, K::Edit, {}, {144, 8, 392, 30}},
        {IDC_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {8, 38, 140, 56}},
        {IDC_SOURCE, K::DropList, {}, {144, 36, 392, 60}, kHidden},
        {IDC_CHANNEL, K::DropList, {}, {144, 36, 392, 60}},
        {IDC_DISPLAY_CALC, K::CheckBox, S(IDS_SET_DISPLAY_CALCULATION), {144, 66, 392, 86}},
        {IDC_SCALE_GROUP, K::GroupBox, S(IDS_SET_Y_SCALE_GROUP), {8, 94, 392, 214}},
        {IDC_SCALE_MODE, K::DropList, {}, {18, 112, 180, 136}},
        {IDC_COMMON_SCALE_ITEM, K::Button, S(IDS_SET_CH), {186, 112, 236, 136}},
        {IDC_SCALE, K::Button, S(IDS_SET_ALL_SET), {242, 112, 382, 136}},
        {IDC_YMAX_LABEL, K::Static, S(IDS_SET_YMAX), {18, 146, 60, 164}},
        {IDC_YMAX, K::Edit, {}, {64, 144, 176, 166}},
        {IDC_SPIN, K::Spin, {}, {180, 144, 200, 194}},
        {IDC_YMIN_LABEL, K::Static, S(IDS_SET_YMIN), {18, 174, 60, 192}},
        {IDC_YMIN, K::Edit, {}, {64, 172, 176, 194}},
        {IDC_DECIMAL_LABEL, K::Static, S(IDS_SET_DECIMAL_POINT), {210, 146, 382, 164}},
        {IDC_DECIMALS, K::DropList, {}, {210, 170, 300, 194}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {400, 10, 510, 28}},
        {IDC_TRANSPARENCY, K::DropList, {}, {514, 8, 600, 32}},
        {IDC_DIV_GROUP, K::GroupBox, S(IDS_SET_DIV_GROUP), {400, 150, 792, kDivGroupBottom}},
        {IDC_DIV_LABEL, K::Static, S(IDS_SET_DIV_VALUE), {410, 174, 480, 192}},
        {IDC_DIV_VALUE, K::Edit, {}, {484, 172, 560, 194}},
        {IDC_ZERO_LABEL, K::Static, S(IDS_SET_ZERO_POSITION), {572, 174, 670, 192}},
        {IDC_ZERO, K::Edit, {}, {674, 172, 740, 194}},
        {IDC_PERCENT, K::Static, S(IDS_SET_PERCENT), {744, 174, 770, 192}},
        {IDC_CURSOR_GROUP, K::GroupBox, S(IDS_SET_CURSOR_GROUP), {8, 222, 792, kCursorGroupBottom}},
        {IDC_CURSOR_DISPLAY, K::Button, S(IDS_SET_DISPLAY), {18, 240, 108, 264}},
        {IDC_STATISTICS, K::Button, S(IDS_SET_STATISTICS), {114, 240, 264, 264}},
        {IDC_CURSOR_KIND, K::DropList, {}, {270, 240, 400, 264}},
        {IDC_SAVE, K::Button, S(IDS_SET_SAVE), {18, 300, 118, 324}},
        {IDC_DELETE, K::Button, S(IDS_SET_DELETE_ENTRIES), {124, 300, 224, 324}},
        {IDC_LIST, K::ListView, {}, {18, 330, 782, 462}},
        {1014, K::Button, {}, {8, 480, 20, 490}, kHidden},
        {IDC_TRIG_POINT, K::Button, {}, {24, 480, 36, 490}, kHidden},
        {IDC_CASCADE, K::Button, {}, {40, 480, 52, 490}, kHidden},
        {1043, K::Button, {}, {56, 480, 68, 490}, kHidden},
        {1053, K::Button, {}, {72, 480, 84, 490}, kHidden},
        {1059, K::Static, {}, {88, 480, 100, 490}, kHidden},
        {1212, K::Static, {}, {104, 480, 116, 490}, kHidden},
        {IDC_OK, K::DefaultButton, S(IDS_SET_OK), {600, 478, 690, 504}},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {696, 478, 786, 504}},
    }, {800, 512});
    PlaceGridGroup(400, 40, 792, true, false);
    PlaceReadouts(18, 272, 7, 110, 106);

    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kYtChannel); });
    On(IDC_CHANNEL, Notify::SelChange, [this] { OnChannel(); });
    On(IDC_SOURCE, Notify::SelChange, [this] { OnItemSource(IDC_SOURCE, IDC_CHANNEL, IDC_NAME); });
    On(IDC_DISPLAY_CALC, Notify::Clicked, [this] { OnDisplayCalculation(); });
    On(IDC_SCALE_MODE, Notify::SelChange, [this] { OnScaleMode(); });
    for (int id : {IDC_YMAX, IDC_YMIN})
        On(id, Notify::KillFocus, [this, id] { OnLimitTyped(id); });
    // The spin control delivers its step in the item field of the notification.
    On(IDC_SPIN, Notify::DeltaPos, [this](platform::NotifyInfo& info) { OnSpin(info.item); });
    On(IDC_DECIMALS, Notify::SelChange, [this] { OnDecimals(); });
    On(IDC_SCALE, Notify::Clicked, [this] { OnAllSet(); });
    On(IDC_COMMON_SCALE_ITEM, Notify::Clicked, [this] {
        FlipFlag(Item(), CF::kScaleTexts, IDC_COMMON_SCALE_ITEM);
        Item().MarkDocumentModified();
    });
    On(IDC_CURSOR_DISPLAY, Notify::Clicked, [this] { OnCursorDisplay(); });
    On(IDC_AUTO_GRID, Notify::Clicked, [this] { OnAutoGridItem(); });
    On(IDC_SAVE, Notify::Clicked, [this] { OnSaveCursors(); });
    On(IDC_DELETE, Notify::Clicked, [this] { OnDeleteCursors(); });
    On(IDC_LIST, Notify::HeaderClick, [this](platform::NotifyInfo& info) { OnHeaderClick(info.column); });
    On(IDC_LIST, Notify::EndLabelEdit, [this](platform::NotifyInfo& info) {
        // The row shows the label as stored (cut to its field).
        OnLabelEdited(info.item, info.text);
    });
    On(IDC_OK, Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, Notify::Clicked, [this] { OnCancel(); });
    // Several rows can be selected, because deleting and heading clicks work on the whole
    // selection. The list is also the context object of the connection, so Qt drops the connection
    // when the list is destroyed.
    if (auto* list = qobject_cast<QTreeWidget*>(Control(IDC_LIST))) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, list,
                         [this] { Enable(IDC_DELETE, !SelectedRows().empty()); });
    }
}

bool CDlgSheetYTDat::OnInitDialog()
{
    const CTreeRecord& r = Item().Record();
    const CTreeRecord& s = Sheet().Record();
    FillDecimalCombo(IDC_DECIMALS);
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillCombo(IDC_CURSOR_KIND, {IDS_SET_NORMAL, IDS_SET_CROSS});
    FillScaleModeCombo(IDC_SCALE_MODE);
    FillItemLists(IDC_SOURCE, IDC_CHANNEL);
    ShowItemDisplayCalc(IDC_DISPLAY_CALC);
    // When names follow the channels a typed name would not last, so the field can only be read.
    SetReadOnly(IDC_NAME, NamesFollowChannels());
    SetText(IDC_NAME, Item().Name());
    SelectClamped(IDC_DECIMALS, r.I32(CF::kDecimals));
    SelectClamped(IDC_SCALE_MODE, r.I32(CF::kScaleMode));
    // Showing the limits can also store them: a preset scale without limits takes over the range
    // at this point.
    EnableLimits();
    ShowLimits();
    SelectClamped(IDC_TRANSPARENCY, s.I32(SF::kTransparency) / 10);
    MakeToggles({IDC_TRIG_POINT, IDC_SCALE, IDC_CASCADE, IDC_GRID, IDC_CURSOR_DISPLAY, IDC_STATISTICS,
                 IDC_COMMON_SCALE_ITEM});
    ShowGrid();
    SetText(IDC_DIV_VALUE, std::to_string(r.I32(CF::kDivValue)));
    SetText(IDC_ZERO, std::to_string(r.I32(CF::kZeroPercent)));
    // Only the direction of a step is used, so the position within this range carries no meaning
    // for the limits.
    SetRange(IDC_SPIN, -100, 100);
    if (!IsAnalysis()) {
        HideCursorControls();
        for (int id : {IDC_LIST, IDC_SAVE, IDC_DELETE})
            Show(id, false);
        // Takes out 470 - 214 = 256 units, which brings OK and Cancel from 478 up to 222, just
        // under the DIV group.
        ShiftUp(kCursorGroupBottom, kCursorGroupBottom - kDivGroupBottom);
    } else {
        SetToggle(IDC_CURSOR_DISPLAY, s.I32(SF::kCursorShown));
        SetUpStatistics();
        // Saving records the current cursor positions, so it is offered only while the cursors are
        // shown.
        Enable(IDC_SAVE, s.I32(SF::kCursorShown) != 0);
        // Keeps 24 units of the list's width free. The first column takes two tenths of the rest
        // and the other eight one tenth each. Taking differences of rounded edges makes the widths
        // add up exactly: a list 764 wide leaves 740, giving 148 and eight times 74.
        const int width = GetControlRect(IDC_LIST).Width() - 24;
        for (int i = 0; i < 9; ++i) {
            const int w = i == 0 ? 2 * width / 10 : ((i + 2) * width) / 10 - ((i + 1) * width) / 10;
            InsertColumn(IDC_LIST, i, SettingsString(kHeadings[i]), w, platform::LVCFMT_CENTER);
        }
        SetLabelEditing(IDC_LIST, true);
        RefreshList();
        ShowReadoutMask();
    }
    SetToggle(IDC_TRIG_POINT, s.I32(SF::kTriggerPoint));
    SetToggle(IDC_GRID, s.I32(SF::kGrid));
    SetToggle(IDC_SCALE, s.I32(SF::kCommonScale));
    SetToggle(IDC_CASCADE, s.I32(SF::kOverlay));
    SetToggle(IDC_COMMON_SCALE_ITEM, r.I32(CF::kScaleTexts));
    SetTimer(kStatisticsTimer, kStatisticsMs);
    return true;
}

// ---- channel -----------------------------------------------------------------------------------

void CDlgSheetYTDat::OnChannel() { OnItemChannel(IDC_CHANNEL, IDC_NAME); }

void CDlgSheetYTDat::OnDisplayCalculation()
{
    OnItemDisplayCalc(IDC_DISPLAY_CALC, IDC_SOURCE, IDC_CHANNEL, IDC_NAME);
}

// ---- scale -------------------------------------------------------------------------------------

void CDlgSheetYTDat::EnableLimits()
{
    const bool preset = Item().Record().I32(CF::kScaleMode) == kPresetMode;
    for (int id : {IDC_YMIN, IDC_YMAX, IDC_SPIN})
        Enable(id, preset);
}

// Picks the pair of limits that belongs to the mode: the range values in mode 0, the fixed limits
// otherwise. The edit fields therefore do not always show what kFixedHigh and kFixedLow hold.
void CDlgSheetYTDat::ShowLimits()
{
    CTreeRecord& r = Item().Record();
    const int32_t mode = r.I32(CF::kScaleMode);
    if (mode == 0) {
        ShowNumber(IDC_YMAX, r.F64(CF::kRangeHigh), "% .4f");
        ShowNumber(IDC_YMIN, r.F64(CF::kRangeLow), "% .4f");
        return;
    }
    // Two zero limits count as not set yet, as they would span nothing. They start from the range:
    // with a range of -10 to 10 the fixed limits become -10 and 10.
    if (mode == kPresetMode && r.F64(CF::kFixedHigh) == 0.0 && r.F64(CF::kFixedLow) == 0.0) {
        r.SetF64(CF::kFixedHigh, r.F64(CF::kRangeHigh));
        r.SetF64(CF::kFixedLow, r.F64(CF::kRangeLow));
    }
    ShowNumber(IDC_YMAX, r.F64(CF::kFixedHigh), "% .4f");
    ShowNumber(IDC_YMIN, r.F64(CF::kFixedLow), "% .4f");
}

// Does nothing unless the sheet's common scale is on. Callers store their change in the item
// first, because the copy to the other items is made from its record.
void CDlgSheetYTDat::ApplyToAll()
{
    if (Sheet().Record().I32(SF::kCommonScale) == 0)
        return;
    SetToggle(IDC_SCALE, 1);
    Sheet().CopyChannelSettingsToAll(Item());
    Sheet().MarkDocumentModified();
}

void CDlgSheetYTDat::OnScaleMode()
{
    // No selection gives a negative index, stored as mode 0.
    Item().Record().SetI32(CF::kScaleMode, std::max(GetCurSel(IDC_SCALE_MODE), 0));
    // This comes before ApplyToAll so that limits filled in from the range are copied to the other
    // items too.
    ShowLimits();
    EnableLimits();
    Item().MarkDocumentModified();
    ApplyToAll();
}

void CDlgSheetYTDat::OnLimitTyped(int id)
{
    // Outside the preset mode the fields are disabled and may show the range; reading them back
    // would overwrite the fixed limits.
    if (!IsCreated() || !IsEnabled(id))
        return;
    CTreeRecord& r = Item().Record();
    const size_t field = id == IDC_YMAX ? CF::kFixedHigh : CF::kFixedLow;
    double value = 0;
    if (!ReadNumber(id, value, FormatNumber(r.F64(field), "% .4f"), 29))
        return;
    if (value != r.F64(field)) {
        r.SetF64(field, value);
        Item().MarkDocumentModified();
    }
    ApplyToAll();
}

// Moves both limits by a tenth of their distance, so the span stays the same. From 0 and 100 one
// step up gives 10 and 110, one step down -10 and 90. The size of the delta is ignored, only its
// sign counts.
void CDlgSheetYTDat::OnSpin(int delta)
{
    if (delta == 0)
        return;
    CTreeRecord& r = Item().Record();
    double high = r.F64(CF::kFixedHigh), low = r.F64(CF::kFixedLow);
    // The fields are read first so that limits typed but not yet stored are the ones moved. If
    // either is not a number, nothing changes.
    if (!ReadNumber(IDC_YMAX, high, FormatNumber(high, "% .4f"), 29) ||
        !ReadNumber(IDC_YMIN, low, FormatNumber(low, "% .4f"), 29))
        return;
    if (high != low) {
        const double step = (high - low) / 10;
        high += delta > 0 ? step : -step;
        low += delta > 0 ? step : -step;
    }
    r.SetF64(CF::kFixedHigh, high);
    r.SetF64(CF::kFixedLow, low);
    ShowLimits();
    Item().MarkDocumentModified();
    ApplyToAll();
}

void CDlgSheetYTDat::OnDecimals()
{
    Item().Record().SetI32(CF::kDecimals, std::max(GetCurSel(IDC_DECIMALS), 0));
    Item().MarkDocumentModified();
    ApplyToAll();
}

// Flips the sheet's common scale and passes the new state to the channels. ApplyToAll comes last
// because it tests the flag just written: switching on copies this item's settings to the others
// at once, switching off copies nothing.
void CDlgSheetYTDat::OnAllSet()
{
    CTreeRecord& s = Sheet().Record();
    s.SetI32(SF::kCommonScale, s.I32(SF::kCommonScale) != 0 ? 0 : 1);
    SetToggle(IDC_SCALE, s.I32(SF::kCommonScale));
    SetToggle(IDC_COMMON_SCALE_ITEM, s.I32(SF::kCommonScale));
    Sheet().SetCommonFlagToChannels();
    Sheet().MarkDocumentModified();
    ApplyToAll();
}

// ---- grid and DIV --------------------------------------------------------------------------------

void CDlgSheetYTDat::EnableGridControls()
{
    // The base class goes first, so that the choices made below are the ones that stand.
    CDlgSheetPage::EnableGridControls();
    const bool manual = Sheet().Record().I32(SF::kGridByStep) == 1;
    const bool div = Sheet().Record().I32(SF::kDivDisplay) != 0;
    // With a manual grid either the value step or the DIV fields are open, depending on the
    // sheet's DIV display, and never both. With an automatic grid all of them are closed.
    Enable(IDC_VALUE_STEP, manual && !div);
    for (int id : {IDC_DIV_VALUE, IDC_ZERO, IDC_DIV_LABEL, IDC_ZERO_LABEL, IDC_PERCENT})
        Enable(id, manual && div);
}

void CDlgSheetYTDat::OnAutoGridItem()
{
    OnAutoGrid();
    // The DIV value is worked out only when the box has just been ticked; clearing it keeps the
    // present value.
    if (GetCheck(IDC_AUTO_GRID) == 0)
        return;
    // The DIV value a quarter of the shown span, in whole units.
    double high = Item().Record().F64(CF::kFixedHigh), low = Item().Record().F64(CF::kFixedLow);
    // The shown text is used rather than the record alone, because in mode 0 the fields show the
    // range and not the fixed limits.
    ParseNumber(GetText(IDC_YMAX), high);
    ParseNumber(GetText(IDC_YMIN), low);
    // Each limit loses its fraction before the subtraction. Limits of 9.7 and -10.2 give 9 + 10 =
    // 19, a quarter is 4.75, and the DIV value becomes 4.
    const double span = std::trunc(high) - std::trunc(low);
    // Clamped before the conversion, as casting a double outside the range of int32_t is
    // undefined.
    const double div = std::trunc(std::clamp(span * 0.25, -2147483648.0, 2147483647.0));
    Item().Record().SetI32(CF::kDivValue, int32_t(div));
    SetText(IDC_DIV_VALUE, std::to_string(int32_t(div)));
    Item().MarkDocumentModified();
}

void CDlgSheetYTDat::OnCursorDisplay()
{
    // The sheet's cursors are switched here rather than through the
    // window's command: that command acts on the sheet the view stands on,
    // which need not be this item's sheet.
    CTreeRecord& s = Sheet().Record();
    s.SetI32(SF::kCursorShown, s.I32(SF::kCursorShown) != 0 ? 0 : 1);
    Sheet().MarkDocumentModified();
    CursorDisplayChanged(false);
    Enable(IDC_SAVE, s.I32(SF::kCursorShown) != 0);
}

// ---- saved cursors -----------------------------------------------------------------------------

size_t CDlgSheetYTDat::EntryOffset(int i) const { return CF::kSavedEntries + CF::kSavedSize * size_t(i); }

int64_t CDlgSheetYTDat::DisplayStart() const
{
    // Cursor offsets count from the start of the display, so this is what turns them into
    // positions in the data. Without a window root the start is taken as 0.
    const CTreeData* root = WindowRoot();
    return root ? root->Record().I64(WindowField::kDisplayStart) : 0;
}

std::vector<int> CDlgSheetYTDat::SelectedRows() const
{
    std::vector<int> rows;
    if (auto* list = qobject_cast<QTreeWidget*>(Control(IDC_LIST)))
        for (QTreeWidgetItem* item : list->selectedItems())
            rows.push_back(list->indexOfTopLevelItem(item));
    // Qt does not promise the selected items in row order. OnHeaderClick relies on the order, as
    // it takes the front row as its model.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDlgSheetYTDat::SelectRows(const std::vector<int>& rows)
{
    auto* list = qobject_cast<QTreeWidget*>(Control(IDC_LIST));
    if (!list)
        return;
    list->clearSelection();
    // Rows that no longer exist give a null item and are skipped.
    for (int row : rows)
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            item->setSelected(true);
}

// Copies one entry from the record into its row. The label is converted from its CP932 field, and
// each read-out column shows a star when its bit is set in the entry's mask.
void CDlgSheetYTDat::WriteRow(int row)
{
    const CTreeRecord& r = Item().Record();
    const size_t e = EntryOffset(row);
    SetItemText(IDC_LIST, row, 0, platform::GetCp932Field(r.data() + e + kSavedLabel, kSavedLabelSize));
    SetItemText(IDC_LIST, row, 1, SettingsString(r.I32(e + CF::kSavedShown) != 0 ? IDS_SET_ON : IDS_SET_OFF));
    const uint32_t mask = r.U32(e + CF::kSavedMask);
    for (int c = 0; c < 7; ++c)
        SetItemText(IDC_LIST, row, c + 2, (mask & kColumnBits[c]) != 0 ? "*" : "-");
}

void CDlgSheetYTDat::RefreshList()
{
    CTreeRecord& r = Item().Record();
    int32_t count = r.I32(CF::kSavedCount);
    // The rows are rebuilt only when their number is wrong. Otherwise they are rewritten in place,
    // which keeps the selection. An invalid count always ends up in this branch, because the list
    // never holds a negative number of rows or more than kMaxSaved.
    if (GetItemCount(IDC_LIST) != count) {
        // A count a file may hold beyond the ten entries counts as none.
        if (count < 0 || count > kMaxSaved) {
            count = 0;
            r.SetI32(CF::kSavedCount, 0);
        }
        DeleteAllItems(IDC_LIST);
        for (int i = 0; i < count; ++i) {
            InsertItem(IDC_LIST, i, {});
            WriteRow(i);
        }
    } else {
        for (int i = 0; i < count; ++i)
            WriteRow(i);
    }
    Enable(IDC_DELETE, !SelectedRows().empty());
    Item().MarkDocumentModified();
}

void CDlgSheetYTDat::OnSaveCursors()
{
    CTreeRecord& r = Item().Record();
    int32_t count = r.I32(CF::kSavedCount);
    // An invalid count is treated as an empty list, so the new entry goes into the first slot.
    if (count < 0 || count > kMaxSaved)
        count = 0;
    // With every slot taken the call ends without replacing an older entry.
    if (count >= kMaxSaved)
        return;
    const CTreeRecord& s = Sheet().Record();
    const size_t e = EntryOffset(count);
    const int64_t start = DisplayStart();
    r.SetI32(e + CF::kSavedShown, 1);
    // Saved as positions in the data rather than offsets, so they still mark the same place after
    // the display has moved: a start of 5000 and an offset of 120 give 5120.
    r.SetI64(e + CF::kSavedA, start + s.I32(SF::kCursorOffsetA));
    r.SetI64(e + CF::kSavedB, start + s.I32(SF::kCursorOffsetB));
    std::memcpy(r.data() + e + CF::kSavedMaxPos, r.data() + CF::kMaxPos, 8);
    std::memcpy(r.data() + e + CF::kSavedMinPos, r.data() + CF::kMinPos, 8);
    r.SetU32(e + CF::kSavedMask, s.U32(SF::kReadoutMask) & kSavedMaskBits);
    // Raised only after the entry is written at the old count, which is its zero-based slot. The
    // new count then serves as the one-based number in the label, so the first entry is numbered
    // 1.
    ++count;
    r.SetI32(CF::kSavedCount, count);
    char number[8];
    std::snprintf(number, sizeof number, "%2d", count);
    const std::string label = platform::Utf8ToCp932(SettingsString(IDS_SET_CURSOR_INFORMATION) + number);
    // The whole field is cleared first so that no bytes of an earlier, longer label remain behind
    // the new one. A CP932 character can take two bytes, so the length to copy comes from
    // Cp932FitLength and not from a plain cut.
    std::memset(r.data() + e + kSavedLabel, 0, kSavedLabelSize);
    std::memcpy(r.data() + e + kSavedLabel, label.data(), platform::Cp932FitLength(label, kLabelBytes));
    RefreshList();
}

void CDlgSheetYTDat::OnDeleteCursors()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Anything but OK leaves the entries as they are.
    if (platform::GetUi().MessageBox(SettingsString(IDS_SET_DELETE_CURSORS), {}, platform::MB_OKCANCEL) !=
        platform::IDOK)
        return;
    CTreeRecord& r = Item().Record();
    for (int row : rows)
        if (row >= 0 && row < kMaxSaved)
            std::memset(r.data() + EntryOffset(row), 0, CF::kSavedSize);
    // The entries left move to the front in their order.
    int kept = 0;
    for (int i = 0; i < kMaxSaved; ++i) {
        if (r.I32(EntryOffset(i) + CF::kSavedShown) == 0)
            continue;
        // An entry already in its place must be left alone: copying it onto itself and then
        // clearing the source would erase it.
        if (i != kept) {
            std::memcpy(r.data() + EntryOffset(kept), r.data() + EntryOffset(i), CF::kSavedSize);
            std::memset(r.data() + EntryOffset(i), 0, CF::kSavedSize);
        }
        ++kept;
    }
    r.SetI32(CF::kSavedCount, kept);
    RefreshList();
}

// Switches one column for all selected rows. The first selected row decides the direction and the
// others follow, so a mixed selection becomes uniform. For example, heading 3 stands for bit 0x2:
// if the first row lacks it, every selected row gets it; if the first row has it, every one loses
// it.
void CDlgSheetYTDat::OnHeaderClick(int column)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || column < 0 || column > 8)
        return;
    CTreeRecord& r = Item().Record();
    const size_t first = EntryOffset(rows.front());
    bool on = false;
    uint32_t bit = 0;
    // The first two headings both go by the shown flag of the first row; the others go by their
    // own bit.
    if (column <= 1) {
        on = r.I32(first + CF::kSavedShown) == 0;
    } else {
        bit = kColumnBits[column - 2];
        on = (r.U32(first + CF::kSavedMask) & bit) == 0;
    }
    for (int row : rows) {
        if (row < 0 || row >= kMaxSaved)
            continue;
        const size_t e = EntryOffset(row);
        if (column <= 1)
            r.SetI32(e + CF::kSavedShown, on ? 1 : 0);
        // The first heading switches the shown flag and all seven read-out bits together. The
        // second switches only the flag and leaves the mask alone.
        const uint32_t bits = column == 0 ? kAllBits : bit;
        if (column != 1)
            r.SetU32(e + CF::kSavedMask, on ? (r.U32(e + CF::kSavedMask) | bits) : (r.U32(e + CF::kSavedMask) & ~bits));
    }
    RefreshList();
    // A rebuild of the list would lose the selection, so it is put back; the user can click
    // further headings for the same rows.
    SelectRows(rows);
}

void CDlgSheetYTDat::OnLabelEdited(int row, const std::string& text)
{
    // The row must belong to a saved entry. The count is capped at kMaxSaved, so even an invalid
    // count cannot lead to a write past the last slot.
    if (row < 0 || row >= std::min<int32_t>(Item().Record().I32(CF::kSavedCount), kMaxSaved))
        return;
    CTreeRecord& r = Item().Record();
    const std::string cp932 = platform::Utf8ToCp932(text);
    uint8_t* label = r.data() + EntryOffset(row) + kSavedLabel;
    std::memset(label, 0, kSavedLabelSize);
    std::memcpy(label, cp932.data(), platform::Cp932FitLength(cp932, kLabelBytes));
    // Written back from the record so that the row shows the label as it was kept.
    WriteRow(row);
}

// ---- ending ------------------------------------------------------------------------------------

bool CDlgSheetYTDat::ReadInt(int id, int32_t& value)
{
    double v = 0;
    if (!ReadNumber(id, v, std::to_string(value), 29))
        return false;
    // Checked while still a double, so a fraction or a number too large for int32_t is refused
    // before the cast. An entry of 2.5 brings the message and the field returns to the old value.
    if (v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0) {
        platform::GetUi().MessageBox(SettingsFormat(IDS_SET_NOT_A_NUMBER, {GetText(id)}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        SetText(id, std::to_string(value));
        return false;
    }
    value = int32_t(v);
    return true;
}

// Takes over what the edit fields hold and closes the dialog. A field that does not read as a
// number keeps its stored value and does not stop the others or the closing.
void CDlgSheetYTDat::OnOK()
{
    ReadGridSteps();
    WriteName(IDC_NAME, 0);
    CTreeRecord& r = Item().Record();
    double value = 0;
    // Disabled limits are skipped, because outside the preset mode the field may show the range
    // instead of the fixed limit.
    if (IsEnabled(IDC_YMAX) && ReadNumber(IDC_YMAX, value, FormatNumber(r.F64(CF::kFixedHigh), "% .4f"), 29))
        r.SetF64(CF::kFixedHigh, value);
    if (IsEnabled(IDC_YMIN) && ReadNumber(IDC_YMIN, value, FormatNumber(r.F64(CF::kFixedLow), "% .4f"), 29))
        r.SetF64(CF::kFixedLow, value);
    ShowLimits();
    int32_t div = r.I32(CF::kDivValue), zero = r.I32(CF::kZeroPercent);
    // The DIV value and the zero position are read separately, so a wrong entry in one does not
    // discard the other.
    if (ReadInt(IDC_DIV_VALUE, div))
        r.SetI32(CF::kDivValue, div);
    if (ReadInt(IDC_ZERO, zero))
        r.SetI32(CF::kZeroPercent, zero);
    Item().MarkDocumentModified();
    EndDialog(platform::IDOK);
}

void CDlgSheetYTDat::OnCancel()
{
    // The handlers have already changed the records, so leaving without OK has to put the snapshot
    // back before the dialog ends.
    Restore();
    EndDialog(platform::IDCANCEL);
}
