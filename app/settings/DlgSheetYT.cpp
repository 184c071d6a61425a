/*
 * Shows one Y-T sheet's settings and stores edits as soon as they are made. Opening the page fills
 * the controls from the sheet's record; after that the handlers write back into the same record
 * and mark the document modified. Scale mode, preset limits and decimal places are also copied to
 * the data items through ForEachItem, so the sheet's value replaces whatever an item had of its
 * own. Windows that are not analysis windows lose the cursor group, and the rest of the page moves
 * up.
 */
#include "app/settings/DlgSheetYT.h"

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

// The list index of the scale mode that uses typed limits. OnScaleMode stores the index as the
// mode, so this entry has to stay third in the scale list.
constexpr int32_t kPresetMode = 2;
// The cursor group's place: a window without cursors closes the gap.
constexpr int kCursorGroupTop = 142;
constexpr int kBelowCursorGroup = 296;

} // namespace

// The page passes the sheet both as its node and as its sheet. The two flags are set before
// Create() so that they already hold when the window is built. Virtual calls made from this body
// reach the overrides of this class, not those of a class derived from it.
CDlgSheetYT::CDlgSheetYT(CTreeData& sheet, platform::MessageTarget* owner)
    : CDlgSheetPage(sheet, sheet, owner, owner, SettingsString(IDS_SET_YT_PAGE), true)
{
    m_hasReadouts = true;
    m_hasStatistics = true;
    Create();
}

CDlgSheetYT::~CDlgSheetYT() { DestroyWindow(); }

void CDlgSheetYT::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // The positions are those of an analysis window. The space from 296 down to the scale group at
    // 376 is left for the grid group placed below, and the read-outs go inside the cursor group.
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_YT_SHEET_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {6, 56, 120, 76}},
        {IDC_TRANSPARENCY, K::DropList, {}, {124, 54, 204, 78}},
        {IDC_CASCADE, K::Button, S(IDS_SET_CASCADE), {6, 84, 156, 108}},
        {IDC_GRID, K::Button, S(IDS_SET_GRID), {162, 84, 314, 108}},
        {IDC_SCALE, K::Button, S(IDS_SET_SCALE), {6, 112, 156, 136}},
        {IDC_DIV_DISPLAY, K::Button, S(IDS_SET_DIV_DISPLAY), {162, 112, 314, 136}},
        {IDC_CURSOR_GROUP, K::GroupBox, S(IDS_SET_CURSOR_GROUP), {6, kCursorGroupTop, 314, 290}},
        {IDC_CURSOR_DISPLAY, K::Button, S(IDS_SET_DISPLAY), {14, 160, 104, 184}},
        {IDC_TRIG_POINT, K::Button, S(IDS_SET_TRIG_POINT), {108, 160, 204, 184}},
        {IDC_D_CURSOR, K::CheckBox, S(IDS_SET_D_CURSOR), {210, 162, 306, 182}},
        {IDC_STATISTICS, K::Button, S(IDS_SET_STATISTICS), {14, 188, 160, 212}},
        {IDC_CURSOR_KIND, K::DropList, {}, {166, 188, 306, 212}},
        {IDC_SCALE_GROUP, K::GroupBox, S(IDS_SET_SCALE_GROUP), {6, 376, 314, 460}},
        {IDC_SCALE_MODE, K::DropList, {}, {14, 394, 190, 418}},
        {IDC_YMIN_LABEL, K::Static, S(IDS_SET_YMIN), {14, 428, 52, 446}},
        {IDC_YMIN, K::Edit, {}, {56, 426, 150, 448}},
        {IDC_YMAX_LABEL, K::Static, S(IDS_SET_YMAX), {158, 428, 198, 446}},
        {IDC_YMAX, K::Edit, {}, {202, 426, 306, 448}},
        {IDC_DECIMAL_LABEL, K::Static, S(IDS_SET_DECIMAL_POINT), {6, 468, 120, 488}},
        {IDC_DECIMALS, K::DropList, {}, {124, 466, 204, 490}},
        {IDC_DATA_ADDITION, K::Button, S(IDS_SET_Y_DATA_ADDITION), {6, 498, 156, 538}},
        {IDC_SHEET_DELETE, K::Button, S(IDS_SET_SHEET_DELETE), {162, 498, 314, 538}},
        {IDC_AUTO_ALLOCATION, K::Button, S(IDS_SET_AUTO_ALLOCATION), {6, 544, 314, 568}},
    }, {320, 574});
    PlaceReadouts(14, 218, 3, 98, 94);
    PlaceGridGroup(6, kBelowCursorGroup, 314, false, false);

    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kYtSheet); });
    On(IDC_CURSOR_DISPLAY, Notify::Clicked, [this] { OnCursorDisplay(); });
    On(IDC_TRIG_POINT, Notify::Clicked, [this] {
        FlipFlag(Sheet(), SF::kTriggerPoint, IDC_TRIG_POINT);
        Sheet().MarkDocumentModified();
    });
    On(IDC_CASCADE, Notify::Clicked, [this] { OnCascade(); });
    On(IDC_DIV_DISPLAY, Notify::Clicked, [this] { OnDivDisplay(); });
    On(IDC_SCALE, Notify::Clicked, [this] {
        FlipFlag(Sheet(), SF::kCommonScale, IDC_SCALE);
        Sheet().MarkDocumentModified();
    });
    On(IDC_DECIMALS, Notify::SelChange, [this] { OnDecimals(); });
    On(IDC_SCALE_MODE, Notify::SelChange, [this] { OnScaleMode(); });
    // The id is captured by value because the loop variable is gone by the time the field loses
    // focus.
    for (int id : {IDC_YMIN, IDC_YMAX})
        On(id, Notify::KillFocus, [this, id] { OnLimitTyped(id); });
    // Adding an item and deleting the sheet are only requested from the parent; the page changes
    // no tree nodes itself.
    On(IDC_DATA_ADDITION, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, 0); });
    On(IDC_AUTO_ALLOCATION, Notify::Clicked, [this] { OnAutoAllocation(); });
    On(IDC_SHEET_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgSheetYT::OnInitDialog()
{
    // The lists are filled before anything is selected in them, since an empty list has no entry
    // to select.
    const CTreeRecord& r = Sheet().Record();
    FillDecimalCombo(IDC_DECIMALS);
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillCombo(IDC_CURSOR_KIND, {IDS_SET_NORMAL, IDS_SET_CROSS});
    FillScaleModeCombo(IDC_SCALE_MODE);
    SetText(IDC_NAME, Sheet().Name());
    // The list goes in steps of ten and integer division drops the rest: a stored 30 or 35 both
    // select entry 3.
    SelectClamped(IDC_TRANSPARENCY, r.I32(SF::kTransparency) / 10);
    SelectClamped(IDC_DECIMALS, r.I32(SF::kDecimals));
    MakeToggles({IDC_CURSOR_DISPLAY, IDC_TRIG_POINT, IDC_STATISTICS, IDC_CASCADE, IDC_DIV_DISPLAY, IDC_GRID,
                 IDC_SCALE});
    ShowGrid();
    if (IsAnalysis()) {
        SetToggle(IDC_CURSOR_DISPLAY, r.I32(SF::kCursorShown));
        SetUpStatistics();
        SetCheck(IDC_D_CURSOR, r.I32(SF::kDCursor) != 0);
        SetToggle(IDC_TRIG_POINT, r.I32(SF::kTriggerPoint));
        ShowReadoutMask();
    } else {
        HideCursorControls();
        // Without the cursor group everything from 296 down moves up by 296 - 142 = 154, so the
        // grid group starts where the cursors were.
        ShiftUp(kBelowCursorGroup, kBelowCursorGroup - kCursorGroupTop);
    }
    SetToggle(IDC_GRID, r.I32(SF::kGrid));
    SetToggle(IDC_SCALE, r.I32(SF::kCommonScale));
    SetToggle(IDC_CASCADE, r.I32(SF::kOverlay));
    SetToggle(IDC_DIV_DISPLAY, r.I32(SF::kDivDisplay));
    SelectClamped(IDC_SCALE_MODE, r.I32(SF::kScaleMode));
    EnableLimits();
    ShowLimits();
    SetTimer(kStatisticsTimer, kStatisticsMs);
    return true;
}

// Stores what may still sit in the edit fields without a focus change. Unlike the item's dialog it
// ends nothing, as the page stays in the settings pane.
void CDlgSheetYT::OnOK()
{
    ReadGridSteps();
    WriteName(IDC_NAME, 0);
}

// ---- toggles the window's commands share -------------------------------------------------------

void CDlgSheetYT::OnCascade()
{
    FlipFlag(Sheet(), SF::kOverlay, IDC_CASCADE);
    Sheet().MarkDocumentModified();
}

void CDlgSheetYT::OnDivDisplay()
{
    FlipFlag(Sheet(), SF::kDivDisplay, IDC_DIV_DISPLAY);
    Sheet().MarkDocumentModified();
}

void CDlgSheetYT::OnCursorDisplay()
{
    CTreeRecord& r = Sheet().Record();
    // The flag is written first, then CursorDisplayChanged brings the controls into line with it.
    r.SetI32(SF::kCursorShown, r.I32(SF::kCursorShown) != 0 ? 0 : 1);
    CursorDisplayChanged(false);
    Sheet().MarkDocumentModified();
}

// ---- scale ---------------------------------------------------------------------------------------

void CDlgSheetYT::EnableLimits()
{
    const bool preset = Sheet().Record().I32(SF::kScaleMode) == kPresetMode;
    Enable(IDC_YMIN, preset);
    Enable(IDC_YMAX, preset);
}

void CDlgSheetYT::ShowLimits()
{
    CTreeRecord& r = Sheet().Record();
    // Mode 0 clears the sheet's own limits, so both fields read zero. The limits held by the data
    // items are not touched here.
    if (r.I32(SF::kScaleMode) == 0) {
        r.SetF64(CF::kFixedHigh, 0.0);
        r.SetF64(CF::kFixedLow, 0.0);
    }
    ShowNumber(IDC_YMAX, r.F64(CF::kFixedHigh), "% .4f");
    ShowNumber(IDC_YMIN, r.F64(CF::kFixedLow), "% .4f");
}

void CDlgSheetYT::OnScaleMode()
{
    CTreeRecord& r = Sheet().Record();
    // GetCurSel gives a negative index when nothing is selected; that counts as mode 0.
    const int32_t mode = std::max(GetCurSel(IDC_SCALE_MODE), 0);
    if (mode != kPresetMode) {
        r.SetI32(SF::kScaleMode, mode);
        ForEachItem([mode](CTreeRecord& item) { item.SetI32(CF::kScaleMode, mode); });
    } else {
        // Both limits must read as numbers before anything is stored. If one fails, the list goes
        // back to the mode still in the record, and neither sheet nor items have changed.
        double low = r.F64(CF::kFixedLow), high = r.F64(CF::kFixedHigh);
        if (!ReadNumber(IDC_YMIN, low, FormatNumber(low, "% .4f")) ||
            !ReadNumber(IDC_YMAX, high, FormatNumber(high, "% .4f"))) {
            SelectClamped(IDC_SCALE_MODE, r.I32(SF::kScaleMode));
            return;
        }
        r.SetI32(SF::kScaleMode, mode);
        r.SetF64(CF::kFixedLow, low);
        r.SetF64(CF::kFixedHigh, high);
        // Items receive the limits along with the mode, so all of them draw to the same scale. In
        // the other modes only the mode is copied and their limits stay.
        ForEachItem([=](CTreeRecord& item) {
            item.SetF64(CF::kFixedLow, low);
            item.SetF64(CF::kFixedHigh, high);
            item.SetI32(CF::kScaleMode, mode);
        });
    }
    EnableLimits();
    ShowLimits();
    Sheet().MarkDocumentModified();
}

void CDlgSheetYT::OnLimitTyped(int id)
{
    // A field can lose focus while the window is being built or taken down; such a call must not
    // write.
    if (!IsCreated())
        return;
    WriteSheetLimit(id, id == IDC_YMIN);
}

void CDlgSheetYT::OnDecimals()
{
    const int32_t index = std::max(GetCurSel(IDC_DECIMALS), 0);
    Sheet().Record().SetI32(SF::kDecimals, index);
    ForEachItem([index](CTreeRecord& item) { item.SetI32(CF::kDecimals, index); });
    Sheet().MarkDocumentModified();
}

void CDlgSheetYT::OnAutoAllocation()
{
    AssignSheetChannelsFromFirst(Sheet());
    Sheet().MarkDocumentModified();
}
