/*
 * Edits a bar sheet and passes its scale and style on to the data items below it. List handlers go
 * through WriteAll, which stores one value in the sheet and in each item, while direction, title
 * and frame belong to the sheet alone. The controls are loaded from the sheet's record once their
 * lists are filled. Changes reach the tree as they are made, and adding an item or deleting the
 * sheet is posted to the parent window.
 */
#include "app/settings/DlgSheetBar.h"

#include "app/draw/ChannelWalk.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

#include <algorithm>

namespace {

namespace SF = SheetField;
namespace CF = SheetChannelField;
using platform::ControlKind;
using platform::Notify;

// The scale mode with typed limits, and also its index in the mode list. On this page it is the
// one mode that leaves the limit edits enabled.
constexpr int32_t kSpecificValue = 1;

} // namespace

CDlgSheetBar::CDlgSheetBar(CTreeData& sheet, platform::MessageTarget* owner)
    : CDlgBarPage(sheet, sheet, owner, owner, SettingsString(IDS_SET_BAR_PAGE), true)
{
    Create();
}

CDlgSheetBar::~CDlgSheetBar() { DestroyWindow(); }

void CDlgSheetBar::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_GRAPH_SHEET_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_CH_GROUP, K::GroupBox, S(IDS_SET_CH_GROUP), {6, 56, 314, 138}},
        {IDC_DATA_ADDITION, K::Button, S(IDS_SET_DATA_ADDITON), {14, 74, 140, 98}},
        {IDC_DIRECTION_LABEL, K::Static, S(IDS_SET_DIRECTION), {146, 77, 210, 95}},
        {IDC_DIRECTION, K::DropList, {}, {214, 74, 306, 98}},
        {IDC_AUTO_ALLOCATION, K::Button, S(IDS_SET_AUTOMATED_ALLOCATION), {14, 104, 306, 128}},
        {IDC_SHEET_DELETE, K::Button, S(IDS_SET_SHEET_DELETE), {6, 146, 110, 186}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {118, 149, 220, 167}},
        {IDC_TRANSPARENCY, K::DropList, {}, {224, 146, 314, 170}},
        {IDC_SHOW_TITLE, K::CheckBox, S(IDS_SET_SHOW_TITLE), {6, 194, 150, 214}},
        {IDC_SHOW_FRAME, K::CheckBox, S(IDS_SET_SHOW_FRAME), {156, 194, 314, 214}},
        {IDC_SHOW_D, K::CheckBox, S(IDS_SET_SHOW_D_VALUE), {6, 218, 150, 238}},
        {IDC_SCALE_GROUP, K::GroupBox, S(IDS_SET_BAR_SCALE_GROUP), {6, 246, 314, 362}},
        {IDC_SCALE, K::Button, S(IDS_SET_DISPLAY), {14, 264, 104, 288}},
        {IDC_SCALE_MODE, K::DropList, {}, {110, 264, 306, 288}},
        {IDC_YMIN_LABEL, K::Static, S(IDS_SET_YMIN), {14, 298, 52, 316}},
        {IDC_YMIN, K::Edit, {}, {56, 296, 150, 318}},
        {IDC_YMAX_LABEL, K::Static, S(IDS_SET_YMAX), {158, 298, 198, 316}},
        {IDC_YMAX, K::Edit, {}, {202, 296, 306, 318}},
        {IDC_SPLIT_LABEL, K::Static, S(IDS_SET_SPLIT), {14, 330, 52, 348}},
        {IDC_SPLIT, K::DropList, {}, {56, 327, 120, 351}},
        {IDC_DECIMAL_LABEL, K::Static, S(IDS_SET_DECIMAL_POINT), {126, 330, 218, 348}},
        {IDC_DECIMALS, K::DropList, {}, {222, 327, 306, 351}},
        {IDC_STYLE_GROUP, K::GroupBox, S(IDS_SET_BAR_STYLE_GROUP), {6, 370, 314, 454}},
        {IDC_STYLE, K::DropList, {}, {14, 388, 306, 412}},
        {IDC_GAP_LABEL, K::Static, S(IDS_SET_GAP), {14, 423, 52, 441}},
        {IDC_GAP, K::DropList, {}, {56, 420, 130, 444}},
        {IDC_OFFSET_LABEL, K::Static, S(IDS_SET_OFFSET), {140, 423, 196, 441}},
        {IDC_OFFSET, K::DropList, {}, {200, 420, 274, 444}},
    }, {320, 460});

    // The transparency list and the "D" box are placed above but get no handler in this method, so
    // look in the base class for what they write.
    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kBarSheet); });
    On(IDC_SCALE, Notify::Clicked, [this] { OnScaleDisplay(); });
    On(IDC_SCALE_MODE, Notify::SelChange, [this] { OnScaleMode(); });
    for (int id : {IDC_YMIN, IDC_YMAX})
        On(id, Notify::KillFocus, [this, id] { OnLimitTyped(id); });
    // Split, gap and offset store the number chosen in the list, whereas decimals and style store
    // the index of the entry.
    On(IDC_SPLIT, Notify::SelChange, [this] { WriteAll(SF::kBarSplit, CF::kBarSplit, SelectedNumber(IDC_SPLIT)); });
    On(IDC_DECIMALS, Notify::SelChange,
       [this] { WriteAll(SF::kBarDecimals, CF::kBarDecimals, std::max(GetCurSel(IDC_DECIMALS), 0)); });
    On(IDC_STYLE, Notify::SelChange, [this] {
        // A list with nothing selected reports a negative index, which is stored as 0.
        const int32_t style = std::max(GetCurSel(IDC_STYLE), 0);
        WriteAll(SF::kBarStyle, CF::kBarStyle, style);
        // Gap and offset belong to the meter style, so they are switched along with it.
        EnableMeterControls(style);
    });
    On(IDC_GAP, Notify::SelChange, [this] { WriteAll(SF::kBarSweep, CF::kBarSweep, SelectedNumber(IDC_GAP)); });
    On(IDC_OFFSET, Notify::SelChange,
       [this] { WriteAll(SF::kBarOffset, CF::kBarOffset, SelectedNumber(IDC_OFFSET)); });
    On(IDC_DIRECTION, Notify::SelChange, [this] {
        // Only the sheet has a layout field, so no item is written here.
        Sheet().Record().SetI32(SF::kBarLayout, std::max(GetCurSel(IDC_DIRECTION), 0));
        Sheet().MarkDocumentModified();
    });
    On(IDC_SHOW_TITLE, Notify::Clicked, [this] {
        // The record keeps an "off" flag, hence the reversed value: ticked writes 0.
        Sheet().Record().SetI32(SF::kBarTitleOff, GetCheck(IDC_SHOW_TITLE) != 0 ? 0 : 1);
        Sheet().MarkDocumentModified();
    });
    On(IDC_SHOW_FRAME, Notify::Clicked, [this] {
        Sheet().Record().SetI32(SF::kBarFrameOff, GetCheck(IDC_SHOW_FRAME) != 0 ? 0 : 1);
        Sheet().MarkDocumentModified();
    });
    On(IDC_DATA_ADDITION, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, 0); });
    On(IDC_AUTO_ALLOCATION, Notify::Clicked, [this] {
        AssignSheetChannelsFromFirst(Sheet());
        Sheet().MarkDocumentModified();
    });
    // Posted because the deletion concerns the sheet this page is showing; the handler returns
    // first.
    On(IDC_SHEET_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgSheetBar::OnInitDialog()
{
    CTreeRecord& r = Sheet().Record();
    // The lists need their entries before the Select calls below can find anything to select.
    FillBarLists();
    SetText(IDC_NAME, Sheet().Name());
    SelectClamped(IDC_DIRECTION, r.I32(SF::kBarLayout));
    // The list goes in steps of ten: a stored 30 selects index 3, and so does 35.
    SelectClamped(IDC_TRANSPARENCY, r.I32(SF::kTransparency) / 10);
    SetCheck(IDC_SHOW_FRAME, r.I32(SF::kBarFrameOff) == 0 ? 1 : 0);
    SetCheck(IDC_SHOW_TITLE, r.I32(SF::kBarTitleOff) == 0 ? 1 : 0);
    SetCheck(IDC_SHOW_D, r.I32(SF::kDCursor) != 0 ? 1 : 0);
    // The button has to be made a toggle before its state can be set.
    MakeToggles({IDC_SCALE});
    SetToggle(IDC_SCALE, r.I32(SF::kCommonScale));
    SelectClamped(IDC_SCALE_MODE, r.I32(SF::kScaleMode));
    EnableLimits();
    ShowBarLimits(r);
    SelectClamped(IDC_DECIMALS, r.I32(SF::kBarDecimals));
    SelectClamped(IDC_STYLE, r.I32(SF::kBarStyle));
    // Selected by number and not by index, to match how the handlers store these three.
    SelectNumber(IDC_SPLIT, r.I32(SF::kBarSplit));
    SelectNumber(IDC_GAP, r.I32(SF::kBarSweep));
    SelectNumber(IDC_OFFSET, r.I32(SF::kBarOffset));
    EnableMeterControls(r.I32(SF::kBarStyle));
    return true;
}

void CDlgSheetBar::OnOK()
{
    CTreeRecord& r = Sheet().Record();
    double value = 0;
    // A limit that cannot be read leaves the stored one alone. The space in "% .4f" holds the
    // place of a plus sign, so 1.5 is shown as " 1.5000" and lines up with "-1.5000".
    if (ReadNumber(IDC_YMAX, value, FormatNumber(r.F64(CF::kFixedHigh), "% .4f")))
        r.SetF64(CF::kFixedHigh, value);
    if (ReadNumber(IDC_YMIN, value, FormatNumber(r.F64(CF::kFixedLow), "% .4f")))
        r.SetF64(CF::kFixedLow, value);
    WriteName(IDC_NAME, TreeKind::kBarSheet);
    Sheet().MarkDocumentModified();
}

// Takes two offsets because a setting sits at different places in the sheet and item records.
// Items can be changed one at a time in their own dialog, so they may differ from the sheet until
// the next call here makes them equal again.
void CDlgSheetBar::WriteAll(size_t sheetOffset, size_t itemOffset, int32_t value)
{
    Sheet().Record().SetI32(sheetOffset, value);
    ForEachItem([=](CTreeRecord& item) { item.SetI32(itemOffset, value); });
    Sheet().MarkDocumentModified();
}

// Decides by the stored mode and not by the list, so a new mode must be in the record before this
// is called.
void CDlgSheetBar::EnableLimits()
{
    const bool specific = Sheet().Record().I32(SF::kScaleMode) == kSpecificValue;
    Enable(IDC_YMIN, specific);
    Enable(IDC_YMAX, specific);
}

void CDlgSheetBar::OnScaleMode()
{
    CTreeRecord& r = Sheet().Record();
    const int32_t mode = std::max(GetCurSel(IDC_SCALE_MODE), 0);
    if (mode == kSpecificValue) {
        double low = r.F64(CF::kFixedLow), high = r.F64(CF::kFixedHigh);
        // Both limits are read before anything is written. If either fails, the list goes back to
        // the stored mode and neither the sheet nor its items have changed.
        if (!ReadNumber(IDC_YMIN, low, FormatNumber(low, "% .4f")) ||
            !ReadNumber(IDC_YMAX, high, FormatNumber(high, "% .4f"))) {
            SelectClamped(IDC_SCALE_MODE, r.I32(SF::kScaleMode));
            return;
        }
        // Limits lie at the same offsets in sheet and item records, which is why the channel field
        // names serve for both.
        r.SetF64(CF::kFixedLow, low);
        r.SetF64(CF::kFixedHigh, high);
        ForEachItem([=](CTreeRecord& item) {
            item.SetF64(CF::kFixedLow, low);
            item.SetF64(CF::kFixedHigh, high);
        });
    }
    // Stored ahead of the two display calls below, since EnableLimits reads the mode back from the
    // record.
    r.SetI32(SF::kScaleMode, mode);
    ForEachItem([mode](CTreeRecord& item) { item.SetI32(CF::kScaleMode, mode); });
    ShowBarLimits(r);
    EnableLimits();
    Sheet().MarkDocumentModified();
}

void CDlgSheetBar::OnLimitTyped(int id)
{
    // Focus can also leave an edit while the page is not fully built, and a disabled edit holds no
    // limit typed by the user; neither may be stored.
    if (!IsCreated() || !IsEnabled(id))
        return;
    WriteSheetLimit(id, id == IDC_YMIN);
}
