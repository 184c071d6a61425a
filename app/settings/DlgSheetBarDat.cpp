/*
 * Edits one data item of a bar sheet in a dialog with OK and Cancel. Handlers write straight into
 * the item's record, so the constructor takes a snapshot and Cancel puts it back. Channel, scale
 * and style come from the item, whereas direction, transparency, the "D" box and the scale button
 * show values of the parent sheet. OK first collects limits and a name that may still be waiting
 * in their edits, then closes.
 */
#include "app/settings/DlgSheetBarDat.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

#include <algorithm>

namespace {

namespace SF = SheetField;
namespace CF = SheetChannelField;
using platform::ControlKind;
using platform::Notify;

} // namespace

// The item must already hang below its sheet: its parent is dereferenced here to become the sheet
// that the base class works on.
CDlgSheetBarDat::CDlgSheetBarDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner)
    : CDlgBarPage(item, *item.Parent(), parent, owner, SettingsString(IDS_SET_BAR_ADVANCED), false)
{
    // Taken before any control exists, so no edit made in the dialog can slip in ahead of it.
    Snapshot();
}

CDlgSheetBarDat::~CDlgSheetBarDat() { DestroyWindow(); }

void CDlgSheetBarDat::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // Source and channel lists share one rectangle, with the source list hidden at first.
    // Direction, delete and add are placed hidden too; of these, direction is still loaded and
    // given a handler.
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_GRAPH_DATA_NAME), {8, 10, 130, 28}},
        {IDC_NAME, K::Edit, {}, {134, 8, 392, 30}},
        {IDC_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {8, 39, 130, 57}},
        {IDC_SOURCE, K::DropList, {}, {134, 36, 392, 60}, kHidden},
        {IDC_CHANNEL, K::DropList, {}, {134, 36, 392, 60}},
        {IDC_DISPLAY_CALC, K::CheckBox, S(IDS_SET_DISPLAY_CALCULATION), {134, 66, 392, 86}},
        {IDC_SHOW_D, K::CheckBox, S(IDS_SET_SHOW_D_VALUE), {8, 96, 200, 116}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {206, 97, 300, 115}},
        {IDC_TRANSPARENCY, K::DropList, {}, {304, 94, 392, 118}},
        {IDC_SCALE_GROUP, K::GroupBox, S(IDS_SET_SCALE_SETTING), {8, 126, 392, 242}},
        {IDC_SCALE, K::Button, S(IDS_SET_DISPLAY), {18, 144, 108, 168}},
        {IDC_SCALE_MODE, K::DropList, {}, {114, 144, 382, 168}},
        {IDC_YMIN_LABEL, K::Static, S(IDS_SET_YMIN), {18, 179, 60, 197}},
        {IDC_YMIN, K::Edit, {}, {64, 176, 190, 198}},
        {IDC_YMAX_LABEL, K::Static, S(IDS_SET_YMAX), {200, 179, 244, 197}},
        {IDC_YMAX, K::Edit, {}, {248, 176, 382, 198}},
        {IDC_SPLIT_LABEL, K::Static, S(IDS_SET_SPLIT), {18, 211, 60, 229}},
        {IDC_SPLIT, K::DropList, {}, {64, 208, 140, 232}},
        {IDC_DECIMAL_LABEL, K::Static, S(IDS_SET_DECIMAL_POINT), {160, 211, 270, 229}},
        {IDC_DECIMALS, K::DropList, {}, {274, 208, 382, 232}},
        {IDC_STYLE_GROUP, K::GroupBox, S(IDS_SET_STYLE_SETTING), {8, 250, 392, 334}},
        {IDC_STYLE, K::DropList, {}, {18, 268, 382, 292}},
        {IDC_GAP_LABEL, K::Static, S(IDS_SET_GAP), {18, 303, 60, 321}},
        {IDC_GAP, K::DropList, {}, {64, 300, 160, 324}},
        {IDC_OFFSET_LABEL, K::Static, S(IDS_SET_OFFSET), {200, 303, 260, 321}},
        {IDC_OFFSET, K::DropList, {}, {264, 300, 382, 324}},
        {IDC_DIRECTION, K::DropList, {}, {8, 344, 20, 354}, kHidden},
        {IDC_SHEET_DELETE, K::Button, {}, {24, 344, 36, 354}, kHidden},
        {IDC_DATA_ADDITION, K::Button, {}, {40, 344, 52, 354}, kHidden},
        {IDC_OK, K::DefaultButton, S(IDS_SET_OK), {206, 344, 296, 370}},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {302, 344, 392, 370}},
    }, {400, 378});

    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kBarChannel); });
    On(IDC_CHANNEL, Notify::SelChange, [this] { OnItemChannel(IDC_CHANNEL, IDC_NAME); });
    // Takes all three ids because a new source affects which channels can be picked, and the name
    // may follow the channel.
    On(IDC_SOURCE, Notify::SelChange, [this] { OnItemSource(IDC_SOURCE, IDC_CHANNEL, IDC_NAME); });
    On(IDC_DISPLAY_CALC, Notify::Clicked,
       [this] { OnItemDisplayCalc(IDC_DISPLAY_CALC, IDC_SOURCE, IDC_CHANNEL, IDC_NAME); });
    On(IDC_SCALE, Notify::Clicked, [this] { OnScaleDisplay(); });
    On(IDC_SCALE_MODE, Notify::SelChange, [this] {
        // The record gets the new mode first, as both calls after it work from the record and not
        // from the list.
        Item().Record().SetI32(CF::kScaleMode, std::max(GetCurSel(IDC_SCALE_MODE), 0));
        ShowBarLimits(Item().Record());
        EnableLimits();
        Item().MarkDocumentModified();
    });
    for (int id : {IDC_YMIN, IDC_YMAX})
        On(id, Notify::KillFocus, [this, id] { OnLimitTyped(id); });
    On(IDC_STYLE, Notify::SelChange, [this] {
        const int32_t style = std::max(GetCurSel(IDC_STYLE), 0);
        WriteItem(CF::kBarStyle, style);
        // Follows the style just stored, so gap and offset match it without reopening the dialog.
        EnableMeterControls(style);
    });
    On(IDC_DECIMALS, Notify::SelChange, [this] { WriteItem(CF::kBarDecimals, std::max(GetCurSel(IDC_DECIMALS), 0)); });
    On(IDC_SPLIT, Notify::SelChange, [this] { WriteItem(CF::kBarSplit, SelectedNumber(IDC_SPLIT)); });
    On(IDC_GAP, Notify::SelChange, [this] { WriteItem(CF::kBarSweep, SelectedNumber(IDC_GAP)); });
    On(IDC_OFFSET, Notify::SelChange, [this] { WriteItem(CF::kBarOffset, SelectedNumber(IDC_OFFSET)); });
    On(IDC_DIRECTION, Notify::SelChange, [this] {
        // Goes to the sheet and not to the item, so it would affect all items of the sheet.
        Sheet().Record().SetI32(SF::kBarLayout, std::max(GetCurSel(IDC_DIRECTION), 0));
        Sheet().MarkDocumentModified();
    });
    On(IDC_OK, Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, Notify::Clicked, [this] { OnCancel(); });
}

bool CDlgSheetBarDat::OnInitDialog()
{
    // Two records are read below: r is the item's own, s is that of the sheet it shares with its
    // neighbours.
    CTreeRecord& r = Item().Record();
    const CTreeRecord& s = Sheet().Record();
    FillItemLists(IDC_SOURCE, IDC_CHANNEL);
    ShowItemDisplayCalc(IDC_DISPLAY_CALC);
    FillBarLists();
    // While names follow channels a typed name would not fit that rule, so the edit only displays
    // it.
    SetReadOnly(IDC_NAME, NamesFollowChannels());
    SetText(IDC_NAME, Item().Name());
    SelectClamped(IDC_DIRECTION, s.I32(SF::kBarLayout));
    // Stored in tens of the list index: 40 selects entry 4.
    SelectClamped(IDC_TRANSPARENCY, s.I32(SF::kTransparency) / 10);
    SetCheck(IDC_SHOW_D, s.I32(SF::kDCursor) != 0 ? 1 : 0);
    MakeToggles({IDC_SCALE});
    SetToggle(IDC_SCALE, s.I32(SF::kCommonScale));
    SelectClamped(IDC_SCALE_MODE, r.I32(CF::kScaleMode));
    ShowBarLimits(r);
    EnableLimits();
    SelectClamped(IDC_STYLE, r.I32(CF::kBarStyle));
    SelectClamped(IDC_DECIMALS, r.I32(CF::kBarDecimals));
    SelectNumber(IDC_SPLIT, r.I32(CF::kBarSplit));
    SelectNumber(IDC_GAP, r.I32(CF::kBarSweep));
    SelectNumber(IDC_OFFSET, r.I32(CF::kBarOffset));
    EnableMeterControls(r.I32(CF::kBarStyle));
    return true;
}

// Touches this item alone, unlike WriteAll on the sheet page, so the other items and the sheet
// keep their values.
void CDlgSheetBarDat::WriteItem(size_t offset, int32_t value)
{
    Item().Record().SetI32(offset, value);
    Item().MarkDocumentModified();
}

// Any mode other than 0 opens the limits of a single item, while the sheet's page opens them for
// mode 1 only.
void CDlgSheetBarDat::EnableLimits()
{
    const bool own = Item().Record().I32(CF::kScaleMode) != 0;
    Enable(IDC_YMIN, own);
    Enable(IDC_YMAX, own);
}

void CDlgSheetBarDat::OnLimitTyped(int id)
{
    if (!IsCreated() || !IsEnabled(id))
        return;
    CTreeRecord& r = Item().Record();
    // Any id other than IDC_YMIN is taken as the upper limit, so callers must pass one of the two
    // edits.
    const size_t field = id == IDC_YMIN ? CF::kFixedLow : CF::kFixedHigh;
    double value = 0;
    // Text that is not a number is dropped, and an unchanged value returns early so that merely
    // leaving the field does not mark the document as modified.
    if (!ReadNumber(id, value, FormatNumber(r.F64(field), "% .4f")) || value == r.F64(field))
        return;
    r.SetF64(field, value);
    Item().MarkDocumentModified();
}

void CDlgSheetBarDat::OnOK()
{
    // Enter can press the default button while an edit still has the focus, so its text may not
    // have been stored yet. If it has been, the second call finds the same value and does nothing.
    OnLimitTyped(IDC_YMAX);
    OnLimitTyped(IDC_YMIN);
    // Shows the limits as they now stand in the record, which replaces any text that was refused.
    ShowBarLimits(Item().Record());
    WriteName(IDC_NAME, 0);
    EndDialog(platform::IDOK);
}

void CDlgSheetBarDat::OnCancel()
{
    // Closing alone would keep the edits, since they are already in the tree; the snapshot has to
    // be put back first.
    Restore();
    EndDialog(platform::IDCANCEL);
}
