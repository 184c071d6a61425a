/*
 * Lays out the settings page of an X-Y sheet, fills it from the sheet's record and stores a change
 * as soon as a control reports it. Name, grid, drawing method and cursor settings go into the
 * sheet alone, while scale modes and decimal places are also copied into its data items. The X and
 * Y axes share their code through a small table of field offsets and control ids. The handlers
 * store first and mark the document modified afterwards, and the limit edits are enabled from the
 * stored mode, so the record has to be written before they are refreshed.
 */
#include "app/settings/DlgSheetXY.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

#include <algorithm>

namespace {

namespace SF = SheetField;
namespace CF = SheetChannelField;
using platform::ControlKind;
using platform::Notify;

// The scale mode is stored as the row of its list, and row 2 is the one in which the limits are
// typed. In other modes the limit edits are disabled.
constexpr int32_t kPresetMode = 2;
constexpr int kCursorGroupTop = 142;
// Also the top of the grid group. The difference to kCursorGroupTop, 202 - 142 = 60, is the
// distance the lower controls move up when the cursor group is hidden, so both numbers must change
// together with the layout.
constexpr int kBelowCursorGroup = 202;

// The fields and edits of one axis.
struct Axis {
    // Offsets of a data item's fields that are used on the sheet's record too, so one table entry
    // serves both. This holds as long as the two records keep these fields at the same places.
    size_t mode, high, low;
    int modeList, highEdit, lowEdit;
};
constexpr Axis kX{CF::kXScaleMode, CF::kXFixedHigh, CF::kXFixedLow, CDlgSheetXY::IDC_X_SCALE_MODE,
                  CDlgSheetXY::IDC_X_MAX, CDlgSheetXY::IDC_X_MIN};
constexpr Axis kY{CF::kScaleMode, CF::kFixedHigh, CF::kFixedLow, CDlgSheetXY::IDC_Y_SCALE_MODE,
                  CDlgSheetXY::IDC_Y_MAX, CDlgSheetXY::IDC_Y_MIN};

} // namespace

// The page edits the sheet itself, so the sheet is passed both as the node and as the sheet, and
// the owner is also the parent.
CDlgSheetXY::CDlgSheetXY(CTreeData& sheet, platform::MessageTarget* owner)
    : CDlgSheetPage(sheet, sheet, owner, owner, SettingsString(IDS_SET_XY_PAGE), true)
{
    // Called in this constructor and not in a base one, where virtual calls would not reach this
    // class's overrides yet.
    Create();
}

// The window goes while the object is still whole, as the handlers hold a pointer to it.
CDlgSheetXY::~CDlgSheetXY() { DestroyWindow(); }

void CDlgSheetXY::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // Rectangles are left, top, right, bottom. The table leaves the band from 138 to 282 free for
    // the cursor group and the grid group, which are placed after it.
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_XY_SHEET_NAME), {6, 6, 404, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 404, 48}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {6, 56, 130, 76}},
        {IDC_TRANSPARENCY, K::DropList, {}, {134, 54, 214, 78}},
        {IDC_METHOD_LABEL, K::Static, S(IDS_SET_DRAWING_METHOD), {6, 86, 130, 106}},
        {IDC_DRAWING_METHOD, K::DropList, {}, {134, 84, 214, 108}},
        {IDC_CASCADE, K::Button, S(IDS_SET_CASCADE), {6, 114, 132, 138}},
        {IDC_GRID, K::Button, S(IDS_SET_GRID), {138, 114, 264, 138}},
        {IDC_SCALE, K::Button, S(IDS_SET_SCALE), {270, 114, 404, 138}},
        {IDC_SCALE_GROUP, K::GroupBox, S(IDS_SET_SCALE_GROUP), {6, 282, 404, 386}},
        {IDC_MIN_HEADING, K::Static, S(IDS_SET_YMIN), {176, 300, 238, 318}},
        {IDC_MAX_HEADING, K::Static, S(IDS_SET_YMAX), {242, 300, 304, 318}},
        {IDC_X_ROW_LABEL, K::Static, S(IDS_SET_X_CHANNEL), {14, 324, 58, 342}},
        {IDC_X_SCALE_MODE, K::DropList, {}, {62, 322, 172, 346}},
        {IDC_X_MIN, K::Edit, {}, {176, 323, 238, 345}},
        {IDC_X_MAX, K::Edit, {}, {242, 323, 304, 345}},
        {IDC_X_DECIMALS, K::DropList, {}, {308, 322, 396, 346}},
        {IDC_Y_ROW_LABEL, K::Static, S(IDS_SET_Y_CHANNEL), {14, 354, 58, 372}},
        {IDC_Y_SCALE_MODE, K::DropList, {}, {62, 352, 172, 376}},
        {IDC_Y_MIN, K::Edit, {}, {176, 353, 238, 375}},
        {IDC_Y_MAX, K::Edit, {}, {242, 353, 304, 375}},
        {IDC_Y_DECIMALS, K::DropList, {}, {308, 352, 396, 376}},
        {IDC_DATA_ADDITION, K::Button, S(IDS_SET_XY_DATA_ADDITION), {6, 394, 196, 434}},
        {IDC_SHEET_DELETE, K::Button, S(IDS_SET_SHEET_DELETE), {202, 394, 404, 434}},
    }, {410, 440});
    PlaceXyCursorGroup(6, kCursorGroupTop + 2, 404);
    PlaceGridGroup(6, kBelowCursorGroup, 404, false, true);

    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kXySheet); });
    On(IDC_CURSOR_KIND, Notify::SelChange, [this] { OnXyCursorKind(); });
    On(IDC_CURSOR_DISPLAY, Notify::Clicked, [this] {
        // Stores the state the button shows as 0 or 1. Grid and scale below go through FlipFlag
        // instead, which works on the record's field.
        Sheet().Record().SetI32(SF::kCursorShown, GetToggle(IDC_CURSOR_DISPLAY) != 0 ? 1 : 0);
        Sheet().MarkDocumentModified();
    });
    On(IDC_CASCADE, Notify::Clicked, [this] { OnCascade(); });
    // The init captures make copies, because C++17 does not let a lambda capture a structured
    // binding by its plain name.
    for (auto [id, field] : {std::pair{int(IDC_GRID), SF::kGrid}, std::pair{int(IDC_SCALE), SF::kCommonScale}})
        On(id, Notify::Clicked, [this, id = id, field = field] {
            FlipFlag(Sheet(), field, id);
            Sheet().MarkDocumentModified();
        });
    On(IDC_DRAWING_METHOD, Notify::SelChange, [this] {
        // The row is the stored value: 0 for lines, 1 for dots, in the order OnInitDialog fills
        // the list. A negative row, meaning no selection, is stored as 0.
        Sheet().Record().SetI32(SF::kDots, std::max(GetCurSel(IDC_DRAWING_METHOD), 0));
        Sheet().MarkDocumentModified();
    });
    On(IDC_X_DECIMALS, Notify::SelChange, [this] { OnDecimals(true); });
    On(IDC_Y_DECIMALS, Notify::SelChange, [this] { OnDecimals(false); });
    On(IDC_X_SCALE_MODE, Notify::SelChange, [this] { OnScaleMode(true); });
    On(IDC_Y_SCALE_MODE, Notify::SelChange, [this] { OnScaleMode(false); });
    for (int id : {IDC_X_MIN, IDC_X_MAX, IDC_Y_MIN, IDC_Y_MAX})
        On(id, Notify::KillFocus, [this, id] { OnLimitTyped(id); });
    // The page does not change the tree itself. Adding an item and deleting the sheet are requests
    // to the parent window.
    On(IDC_DATA_ADDITION, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, 0); });
    On(IDC_SHEET_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgSheetXY::OnInitDialog()
{
    // The lists are filled before a row is selected in them, and the buttons are made toggles
    // before their state is set.
    const CTreeRecord& r = Sheet().Record();
    FillDecimalCombo(IDC_X_DECIMALS);
    FillDecimalCombo(IDC_Y_DECIMALS);
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillCombo(IDC_DRAWING_METHOD, {IDS_SET_LINE, IDS_SET_DOT});
    FillCombo(IDC_CURSOR_KIND, {IDS_SET_NORMAL, IDS_SET_CROSS});
    FillScaleModeCombo(IDC_X_SCALE_MODE);
    FillScaleModeCombo(IDC_Y_SCALE_MODE);
    SetText(IDC_NAME, Sheet().Name());
    SelectClamped(IDC_X_DECIMALS, r.I32(kXDecimals));
    SelectClamped(IDC_Y_DECIMALS, r.I32(kYDecimals));
    MakeToggles({IDC_CURSOR_DISPLAY, IDC_CASCADE, IDC_GRID, IDC_SCALE});
    ShowGrid();
    SetToggle(IDC_GRID, r.I32(SF::kGrid));
    SetToggle(IDC_SCALE, r.I32(SF::kCommonScale));
    SetToggle(IDC_CASCADE, r.I32(SF::kOverlay));
    // The list goes in steps of ten: a stored 30 selects row 3, and so does 35, since the division
    // drops the rest.
    SelectClamped(IDC_TRANSPARENCY, r.I32(SF::kTransparency) / 10);
    SelectClamped(IDC_DRAWING_METHOD, r.I32(SF::kDots));
    if (IsAnalysis()) {
        SetToggle(IDC_CURSOR_DISPLAY, r.I32(SF::kCursorShown));
        SetCheck(IDC_D_CURSOR, r.I32(SF::kDCursor) != 0);
        // The cursor kind lives in the read-out mask as one bit, 0x1000. When it is set, row 1
        // (cross) is selected, otherwise row 0 (normal).
        SetCurSel(IDC_CURSOR_KIND, (r.U32(SF::kReadoutMask) & kCrossBit) != 0 ? 1 : 0);
    } else {
        HideCursorControls();
        // Closes the gap of the hidden cursor group: the scale group, for example, goes from top
        // 282 to 222. The threshold equals the grid group's top, so that group moves as well.
        ShiftUp(kBelowCursorGroup, kBelowCursorGroup - kCursorGroupTop);
    }
    SelectClamped(IDC_Y_SCALE_MODE, r.I32(kY.mode));
    SelectClamped(IDC_X_SCALE_MODE, r.I32(kX.mode));
    EnableLimits();
    ShowLimits();
    return true;
}

// Stores the edits that may still hold the focus and leaves the page open, as it is part of a
// pane.
void CDlgSheetXY::OnOK()
{
    ReadGridSteps();
    WriteName(IDC_NAME, 0);
}

void CDlgSheetXY::OnCascade()
{
    FlipFlag(Sheet(), SF::kOverlay, IDC_CASCADE);
    Sheet().MarkDocumentModified();
}

// Reads the stored mode and not the list's row, so a new mode must be in the record before this is
// called.
void CDlgSheetXY::EnableLimits()
{
    for (const Axis& a : {kX, kY}) {
        const bool preset = Sheet().Record().I32(a.mode) == kPresetMode;
        Enable(a.highEdit, preset);
        Enable(a.lowEdit, preset);
    }
}

void CDlgSheetXY::ShowLimits()
{
    // Not const, because PresetFromRange may write: limits that are both 0 are replaced by the
    // axis range before they are shown. The format keeps a place for the sign, so 10 appears as "
    // 10.0000" and -10 as "-10.0000".
    CTreeRecord& r = Sheet().Record();
    for (bool x : {false, true}) {
        const Axis& a = x ? kX : kY;
        PresetFromRange(r, x);
        ShowNumber(a.highEdit, r.F64(a.high), "% .4f");
        ShowNumber(a.lowEdit, r.F64(a.low), "% .4f");
    }
}

// Applies the chosen mode of an axis to the sheet and its items. A mode other than preset changes
// the mode alone and leaves the stored limits for a later return to preset. Preset takes the
// limits from the edits along with the mode.
void CDlgSheetXY::OnScaleMode(bool xAxis)
{
    const Axis& a = xAxis ? kX : kY;
    CTreeRecord& r = Sheet().Record();
    const int32_t mode = std::max(GetCurSel(a.modeList), 0);
    if (mode != kPresetMode) {
        r.SetI32(a.mode, mode);
        ForEachItem([&a, mode](CTreeRecord& item) { item.SetI32(a.mode, mode); });
    } else {
        double low = r.F64(a.low), high = r.F64(a.high);
        // Both texts are read before anything is written, so a bad one cannot leave half a change.
        // With mode 0 stored, choosing preset while the maximum reads "abc" puts the list back to
        // row 0 and leaves the sheet and its items as they were.
        if (!ReadNumber(a.lowEdit, low, FormatNumber(low, "% .4f")) ||
            !ReadNumber(a.highEdit, high, FormatNumber(high, "% .4f"))) {
            SelectClamped(a.modeList, r.I32(a.mode));
            return;
        }
        r.SetI32(a.mode, mode);
        r.SetF64(a.low, low);
        r.SetF64(a.high, high);
        ForEachItem([&a, mode, low, high](CTreeRecord& item) {
            item.SetF64(a.low, low);
            item.SetF64(a.high, high);
            item.SetI32(a.mode, mode);
        });
    }
    EnableLimits();
    Sheet().MarkDocumentModified();
}

void CDlgSheetXY::OnLimitTyped(int id)
{
    // Focus may leave an edit when the page's window is not fully there; such a notification must
    // not write to the record.
    if (!IsCreated())
        return;
    const bool x = id == IDC_X_MIN || id == IDC_X_MAX;
    const Axis& a = x ? kX : kY;
    // The id picks the axis first and then its maximum or minimum, so one handler serves the four
    // edits.
    const size_t field = id == a.highEdit ? a.high : a.low;
    CTreeRecord& r = Sheet().Record();
    double value = 0;
    if (!ReadNumber(id, value, FormatNumber(r.F64(field), "% .4f")))
        return;
    // The items take the limit; the sheet's own limits stay as they are.
    const int32_t mode = r.I32(a.mode);
    const std::vector<CTreeData*> items = Items(Sheet());
    if (items.empty())
        return;
    for (CTreeData* item : items) {
        item->Record().SetF64(field, value);
        // The sheet's mode goes along with the limit, so an item that had been given another mode
        // on its own page follows the sheet again.
        item->Record().SetI32(a.mode, mode);
    }
    Sheet().MarkDocumentModified();
}

void CDlgSheetXY::OnDecimals(bool xAxis)
{
    const int32_t index = std::max(GetCurSel(xAxis ? IDC_X_DECIMALS : IDC_Y_DECIMALS), 0);
    // The sheet keeps its decimal places at offsets of its own, 728 and 732, and the items at
    // different fields. That is why two offsets are chosen here and the axis table is not used.
    Sheet().Record().SetI32(xAxis ? kXDecimals : kYDecimals, index);
    const size_t itemField = xAxis ? CF::kXDecimals : CF::kYDecimals;
    ForEachItem([itemField, index](CTreeRecord& item) { item.SetI32(itemField, index); });
    Sheet().MarkDocumentModified();
}
