/*
 * Runs the advanced dialog of one data item of an X-Y sheet. Channel, scale and name settings go
 * into the item's record, while drawing method, grid, cursor and common scale go into the parent
 * sheet's. Many controls write at once, so the constructor copies the records beforehand and
 * Cancel puts them back. OK stores what is still only in the edits, namely the grid spacing, the
 * names and the enabled limits, and then closes. One table per axis lets the same handlers serve X
 * and Y.
 */
#include "app/settings/DlgSheetXYDat.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"

#include <algorithm>

namespace {

namespace SF = SheetField;
namespace CF = SheetChannelField;
using platform::ControlKind;
using platform::Notify;

// Row of the scale mode list, and the value stored for it, that enables the limit edits.
constexpr int32_t kPresetMode = 2;

// The controls and fields of one axis of the item.
struct Axis {
    // Offsets in the item's record. The name is a fixed field of CF::kNameSize bytes in code page
    // 932, the other fields are numbers.
    size_t source, channel, name, mode, high, low, decimals;
    int sourceList, channelList, nameEdit, calcBox, modeList, highEdit, lowEdit, decimalList;
};
constexpr Axis kX{CF::kXDevice,  CF::kXChannel, CF::kXName, CF::kXScaleMode, CF::kXFixedHigh, CF::kXFixedLow,
                  CF::kXDecimals, CDlgSheetXYDat::IDC_X_SOURCE, CDlgSheetXYDat::IDC_X_CHANNEL,
                  CDlgSheetXYDat::IDC_X_NAME, CDlgSheetXYDat::IDC_X_CALC, CDlgSheetXYDat::IDC_X_SCALE_MODE,
                  CDlgSheetXYDat::IDC_X_MAX, CDlgSheetXYDat::IDC_X_MIN, CDlgSheetXYDat::IDC_X_DECIMALS};
constexpr Axis kY{CF::kDevice,    CF::kChannel,  CF::kYName, CF::kScaleMode, CF::kFixedHigh, CF::kFixedLow,
                  CF::kYDecimals, CDlgSheetXYDat::IDC_Y_SOURCE, CDlgSheetXYDat::IDC_Y_CHANNEL,
                  CDlgSheetXYDat::IDC_Y_NAME, CDlgSheetXYDat::IDC_Y_CALC, CDlgSheetXYDat::IDC_Y_SCALE_MODE,
                  CDlgSheetXYDat::IDC_Y_MAX, CDlgSheetXYDat::IDC_Y_MIN, CDlgSheetXYDat::IDC_Y_DECIMALS};

// Returns a reference to one of the two constants above, which live as long as the program, so
// handlers may keep it.
const Axis& AxisOf(bool x) { return x ? kX : kY; }

} // namespace

// The item must already hang below its sheet, since its parent is dereferenced here.
CDlgSheetXYDat::CDlgSheetXYDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner)
    : CDlgSheetPage(item, *item.Parent(), parent, owner, SettingsString(IDS_SET_XY_ADVANCED), false)
{
    // Taken before any control exists, so the copies predate everything the dialog can write,
    // including the limits ShowLimits may fill in while the page is being set up.
    Snapshot();
}

CDlgSheetXYDat::~CDlgSheetXYDat() { DestroyWindow(); }

void CDlgSheetXYDat::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // The source and channel lists of an axis share one rectangle, with the source list hidden.
    // Hidden controls are still created, because the code below addresses them by id: OnInitDialog
    // sets the cascade toggle and RebuildAxisName writes the name edits.
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_XY_DATA_NAME), {8, 10, 140, 28}},
        {IDC_NAME, K::Edit, {}, {144, 8, 392, 30}},
        {IDC_X_GROUP, K::GroupBox, S(IDS_SET_X_CHANNEL), {8, 38, 392, 176}},
        {IDC_X_CALC, K::CheckBox, S(IDS_SET_DISPLAY_CALCULATION), {18, 56, 382, 76}},
        {IDC_X_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {18, 84, 100, 102}},
        {IDC_X_SOURCE, K::DropList, {}, {104, 82, 382, 106}, kHidden},
        {IDC_X_CHANNEL, K::DropList, {}, {104, 82, 382, 106}},
        {IDC_X_SCALE_MODE, K::DropList, {}, {18, 114, 180, 138}},
        {IDC_X_DECIMALS, K::DropList, {}, {186, 114, 272, 138}},
        {IDC_X_NAME, K::Edit, {}, {278, 114, 382, 138}, kHidden},
        {IDC_X_MAX_LABEL, K::Static, S(IDS_SET_MAX), {18, 148, 54, 166}},
        {IDC_X_MAX, K::Edit, {}, {58, 146, 180, 168}},
        {IDC_X_MIN_LABEL, K::Static, S(IDS_SET_MIN), {190, 148, 224, 166}},
        {IDC_X_MIN, K::Edit, {}, {228, 146, 350, 168}},
        {IDC_Y_GROUP, K::GroupBox, S(IDS_SET_Y_CHANNEL), {8, 182, 392, 320}},
        {IDC_Y_CALC, K::CheckBox, S(IDS_SET_DISPLAY_CALCULATION), {18, 200, 382, 220}},
        {IDC_Y_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {18, 228, 100, 246}},
        {IDC_Y_SOURCE, K::DropList, {}, {104, 226, 382, 250}, kHidden},
        {IDC_Y_CHANNEL, K::DropList, {}, {104, 226, 382, 250}},
        {IDC_Y_SCALE_MODE, K::DropList, {}, {18, 258, 180, 282}},
        {IDC_Y_DECIMALS, K::DropList, {}, {186, 258, 272, 282}},
        {IDC_Y_NAME, K::Edit, {}, {278, 258, 382, 282}, kHidden},
        {IDC_Y_MAX_LABEL, K::Static, S(IDS_SET_MAX), {18, 292, 54, 310}},
        {IDC_Y_MAX, K::Edit, {}, {58, 290, 180, 312}},
        {IDC_Y_MIN_LABEL, K::Static, S(IDS_SET_MIN), {190, 292, 224, 310}},
        {IDC_Y_MIN, K::Edit, {}, {228, 290, 350, 312}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {400, 10, 510, 28}},
        {IDC_TRANSPARENCY, K::DropList, {}, {514, 8, 600, 32}},
        {IDC_COMMON_SCALE_ITEM, K::Button, S(IDS_SET_CH), {610, 8, 660, 32}},
        {IDC_SCALE, K::Button, S(IDS_SET_ALL_SET), {666, 8, 792, 32}},
        {IDC_METHOD_LABEL, K::Static, S(IDS_SET_DRAWING_METHOD), {400, 42, 510, 60}},
        {IDC_DRAWING_METHOD, K::DropList, {}, {514, 40, 600, 64}},
        {IDC_SHEET_DELETE, K::Button, {}, {400, 250, 410, 260}, kHidden},
        {IDC_CASCADE, K::Button, {}, {414, 250, 424, 260}, kHidden},
        {IDC_DATA_ADDITION, K::Button, {}, {428, 250, 438, 260}, kHidden},
        {IDC_OK, K::DefaultButton, S(IDS_SET_OK), {600, 330, 690, 356}},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {696, 330, 786, 356}},
    }, {800, 364});
    // The grid group brings its own display toggle here, as the table above has none.
    PlaceGridGroup(400, 72, 792, true, true);
    PlaceXyCursorGroup(400, 182, 792);

    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kXyChannel); });
    for (bool x : {true, false}) {
        const Axis& a = AxisOf(x);
        // The axis is captured by value, so a handler keeps its own x after the loop has moved on.
        On(a.channelList, Notify::SelChange, [this, x] { OnChannel(x); });
        On(a.sourceList, Notify::SelChange, [this, x] { OnSource(x); });
        On(a.calcBox, Notify::Clicked, [this, x] { OnDisplayCalculation(x); });
        On(a.modeList, Notify::SelChange, [this, x] { OnScaleMode(x); });
        // Capturing a by reference is sound only because it refers to a constant of static
        // lifetime. A local copy of the table entry would dangle once this function returns.
        On(a.decimalList, Notify::SelChange, [this, &a] {
            Item().Record().SetI32(a.decimals, std::max(GetCurSel(a.decimalList), 0));
            Item().MarkDocumentModified();
        });
        On(a.nameEdit, Notify::KillFocus, [this, x] { StoreAxisName(x); });
    }
    // The Y limits are kept when their edit is left, the X limits with OK.
    for (int id : {IDC_Y_MAX, IDC_Y_MIN})
        On(id, Notify::KillFocus, [this, id] {
            // Nothing is stored unless the window exists and the node is still an X-Y data item,
            // since the offsets below are valid for that kind of record only.
            if (!IsCreated() || Item().Kind() != TreeKind::kXyChannel)
                return;
            const size_t field = id == IDC_Y_MAX ? kY.high : kY.low;
            double value = 0;
            // A text that cannot be read as a number leaves the stored limit and the document's
            // modified state alone.
            if (!ReadNumber(id, value, FormatNumber(Item().Record().F64(field), "% .4f"), 29))
                return;
            Item().Record().SetF64(field, value);
            Item().MarkDocumentModified();
        });
    // Drawing method, cascade and cursor display belong to the sheet. Changing them here affects
    // its other items too, so the change is reported on the sheet.
    On(IDC_DRAWING_METHOD, Notify::SelChange, [this] {
        Sheet().Record().SetI32(SF::kDots, std::max(GetCurSel(IDC_DRAWING_METHOD), 0));
        Sheet().MarkDocumentModified();
    });
    On(IDC_CASCADE, Notify::Clicked, [this] {
        FlipFlag(Sheet(), SF::kOverlay, IDC_CASCADE);
        Sheet().MarkDocumentModified();
    });
    On(IDC_SCALE, Notify::Clicked, [this] { OnAllSet(); });
    // The flag of this item alone, unlike the button before it, which switches the sheet and its
    // other items.
    On(IDC_COMMON_SCALE_ITEM, Notify::Clicked, [this] {
        FlipFlag(Item(), CF::kScaleTexts, IDC_COMMON_SCALE_ITEM);
        Item().MarkDocumentModified();
    });
    On(IDC_CURSOR_DISPLAY, Notify::Clicked, [this] {
        Sheet().Record().SetI32(SF::kCursorShown, GetToggle(IDC_CURSOR_DISPLAY) != 0 ? 1 : 0);
        Sheet().MarkDocumentModified();
    });
    On(IDC_CURSOR_KIND, Notify::SelChange, [this] { OnXyCursorKind(); });
    On(IDC_OK, Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, Notify::Clicked, [this] { OnCancel(); });
}

bool CDlgSheetXYDat::OnInitDialog()
{
    // r is the item's record and s the sheet's. The controls below take their values from one or
    // the other, depending on where their handlers store them.
    const CTreeRecord& r = Item().Record();
    const CTreeRecord& s = Sheet().Record();
    FillDecimalCombo(IDC_X_DECIMALS);
    FillDecimalCombo(IDC_Y_DECIMALS);
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillCombo(IDC_DRAWING_METHOD, {IDS_SET_LINE, IDS_SET_DOT});
    FillCombo(IDC_CURSOR_KIND, {IDS_SET_NORMAL, IDS_SET_CROSS});
    FillScaleModeCombo(IDC_X_SCALE_MODE);
    FillScaleModeCombo(IDC_Y_SCALE_MODE);
    FillLists(true);
    FillLists(false);
    SetText(IDC_NAME, Item().Name());
    SelectClamped(IDC_X_DECIMALS, r.I32(kX.decimals));
    SelectClamped(IDC_Y_DECIMALS, r.I32(kY.decimals));
    if (IsAnalysis()) {
        SetCheck(IDC_D_CURSOR, s.I32(SF::kDCursor) != 0);
        SetCurSel(IDC_CURSOR_KIND, (s.U32(SF::kReadoutMask) & kCrossBit) != 0 ? 1 : 0);
    } else {
        // Nothing is shifted up here, unlike on the sheet's page: in this column only the dialog's
        // closing buttons show below the cursor group.
        HideCursorControls();
    }
    const bool readOnly = NamesFollowChannels();
    for (bool x : {true, false}) {
        const Axis& a = AxisOf(x);
        SetReadOnly(a.nameEdit, readOnly);
        SetText(a.nameEdit, platform::GetCp932Field(r.data() + a.name, CF::kNameSize));
        SelectClamped(a.modeList, r.I32(a.mode));
        SetCheck(a.calcBox, r.I32(a.source) == CalcSource() ? 1 : 0);
        // The box stays usable without calculation channels if the item still points at them, so
        // that the user can uncheck it and return to a device.
        Enable(a.calcBox, HasCalcChannels() || r.I32(a.source) == CalcSource());
    }
    EnableLimits();
    ShowLimits();
    SelectClamped(IDC_TRANSPARENCY, s.I32(SF::kTransparency) / 10);
    SelectClamped(IDC_DRAWING_METHOD, s.I32(SF::kDots));
    // The hidden cascade button is included, because its state is set below like that of the
    // visible ones.
    MakeToggles({IDC_SCALE, IDC_GRID, IDC_CURSOR_DISPLAY, IDC_CASCADE, IDC_COMMON_SCALE_ITEM});
    ShowGrid();
    SetToggle(IDC_CURSOR_DISPLAY, s.I32(SF::kCursorShown));
    SetToggle(IDC_GRID, s.I32(SF::kGrid));
    SetToggle(IDC_SCALE, s.I32(SF::kCommonScale));
    SetToggle(IDC_CASCADE, s.I32(SF::kOverlay));
    SetToggle(IDC_COMMON_SCALE_ITEM, r.I32(CF::kScaleTexts));
    return true;
}

// ---- channels ------------------------------------------------------------------------------------

void CDlgSheetXYDat::FillLists(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    const CTreeRecord& r = Item().Record();
    // Source and channel come from the record, so callers store a new source before they refill
    // the lists.
    FillChannelLists(a.sourceList, a.channelList, r.I32(a.source), r.I32(a.channel));
}

// Names the axis after its channel. The label uses the text of the selected row, so the channel
// list must be filled and have its selection first. Source 1, for example, gives "No2:" followed
// by that text.
void CDlgSheetXYDat::RebuildAxisName(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    const std::string name = ChannelLabel(a.channelList, Item().Record().I32(a.source));
    platform::PutCp932Field(Item().Record().data() + a.name, CF::kNameSize, name);
    // Read back from the record and not taken from the label, so the edit shows what the fixed
    // field really holds.
    SetText(a.nameEdit, platform::GetCp932Field(Item().Record().data() + a.name, CF::kNameSize));
}

// Stores a typed axis name. It runs when the edit loses the focus and again from OnOK, so a name
// that is still being typed when OK is chosen is not lost.
void CDlgSheetXYDat::StoreAxisName(bool xAxis)
{
    if (!IsCreated())
        return;
    const Axis& a = AxisOf(xAxis);
    const std::string cp932 = platform::Utf8ToCp932(GetText(a.nameEdit));
    // A character of code page 932 can take two bytes, so the place to cut is left to
    // Cp932FitLength. The copy below has no bound of its own: kAxisNameChars must not exceed
    // CF::kNameSize.
    const std::string fitted = cp932.substr(0, platform::Cp932FitLength(cp932, kAxisNameChars));
    // Leaving the edit without a change must not mark the document modified. The comparison is
    // made on the encoded and shortened text, as that is what would be stored.
    if (fitted == platform::RawField(Item().Record().data() + a.name, CF::kNameSize))
        return;
    // The field is cleared first because the copy writes no terminator. Otherwise "CH1" stored
    // over "CH10" would still read "CH10".
    std::fill_n(Item().Record().data() + a.name, CF::kNameSize, uint8_t(0));
    std::copy(fitted.begin(), fitted.end(), Item().Record().data() + a.name);
    Item().MarkDocumentModified();
}

// Stores the channel of the selected row and renames the axis after it. Without a selection
// nothing changes.
void CDlgSheetXYDat::OnChannel(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    const int row = GetCurSel(a.channelList);
    if (row < 0)
        return;
    CTreeRecord& r = Item().Record();
    // A row is not a channel number by itself. ChannelOfRow translates it for the stored source,
    // which therefore has to be up to date.
    r.SetI32(a.channel, ChannelOfRow(row, r.I32(a.source)));
    RebuildAxisName(xAxis);
    Item().MarkDocumentModified();
}

void CDlgSheetXYDat::OnSource(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    // The row is the source number. The channel number stays as it was, and the refill below uses
    // it to select a row for the new source.
    Item().Record().SetI32(a.source, std::max(GetCurSel(a.sourceList), 0));
    FillLists(xAxis);
    RebuildAxisName(xAxis);
    Item().MarkDocumentModified();
}

// Switches the axis between calculation channels and devices. The calculation source is numbered
// after the devices: with two devices these are 0 and 1, and checking the box stores 2. Unchecking
// goes back to source 0, whichever device was in use before.
void CDlgSheetXYDat::OnDisplayCalculation(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    Item().Record().SetI32(a.source, GetCheck(a.calcBox) != 0 ? CalcSource() : 0);
    FillLists(xAxis);
    // The old channel number belongs to another source, so the first row is taken, and OnChannel
    // then stores its channel and the name.
    if (GetCount(a.channelList) > 0)
        SetCurSel(a.channelList, 0);
    OnChannel(xAxis);
    // Needed although OnChannel marks the document too: with an empty list that method returns
    // early, yet the source has already changed.
    Item().MarkDocumentModified();
}

// ---- scale ---------------------------------------------------------------------------------------

void CDlgSheetXYDat::EnableLimits()
{
    // Goes by the item's own mode, which may differ from the sheet's.
    for (bool x : {true, false}) {
        const Axis& a = AxisOf(x);
        const bool preset = Item().Record().I32(a.mode) == kPresetMode;
        Enable(a.highEdit, preset);
        Enable(a.lowEdit, preset);
    }
}

void CDlgSheetXYDat::ShowLimits()
{
    CTreeRecord& r = Item().Record();
    for (bool x : {true, false}) {
        const Axis& a = AxisOf(x);
        // May write to the record: if both limits are 0 they take the axis range, so a preset
        // scale does not start out with no extent.
        PresetFromRange(r, x);
        ShowNumber(a.highEdit, r.F64(a.high), "% .4f");
        ShowNumber(a.lowEdit, r.F64(a.low), "% .4f");
    }
}

// Changes the mode of this item alone and reads no limits, unlike the sheet's page. The edits are
// enabled after the mode is stored, because EnableLimits looks at the record.
void CDlgSheetXYDat::OnScaleMode(bool xAxis)
{
    const Axis& a = AxisOf(xAxis);
    Item().Record().SetI32(a.mode, std::max(GetCurSel(a.modeList), 0));
    EnableLimits();
    Item().MarkDocumentModified();
}

void CDlgSheetXYDat::OnAllSet()
{
    // Every other item follows the sheet's new common scale; this one
    // keeps its own choice.
    const int32_t own = Item().Record().I32(CF::kScaleTexts);
    FlipFlag(Sheet(), SF::kCommonScale, IDC_SCALE);
    Sheet().SetCommonFlagToChannels();
    // SetCommonFlagToChannels overwrites this item's flag as well, so it was saved before the
    // call. If the sheet goes from 0 to 1 while this item has 0, its siblings get 1 and it gets
    // its 0 back.
    Item().Record().SetI32(CF::kScaleTexts, own);
    SetToggle(IDC_COMMON_SCALE_ITEM, own);
    Sheet().MarkDocumentModified();
}

// ---- ending --------------------------------------------------------------------------------------

void CDlgSheetXYDat::OnOK()
{
    // Spacing and names are taken from the edits here because OK can be reached while one of them
    // still has unsaved text.
    ReadGridSteps();
    WriteName(IDC_NAME, 0);
    StoreAxisName(true);
    StoreAxisName(false);
    CTreeRecord& r = Item().Record();
    for (bool x : {false, true}) {
        const Axis& a = AxisOf(x);
        for (auto [edit, field] : {std::pair{a.highEdit, a.high}, std::pair{a.lowEdit, a.low}}) {
            double value = 0;
            // Limits are taken from enabled edits only, that is, for an axis in preset mode. A
            // text that is not a number keeps the stored limit and does not stop the dialog from
            // closing.
            if (IsEnabled(edit) && ReadNumber(edit, value, FormatNumber(r.F64(field), "% .4f"), 29))
                r.SetF64(field, value);
        }
    }
    // Called less for the display than for PresetFromRange: if 0 was entered for both limits, the
    // record gets the axis range before the dialog closes.
    ShowLimits();
    Item().MarkDocumentModified();
    EndDialog(platform::IDOK);
}

void CDlgSheetXYDat::OnCancel()
{
    // The handlers have already written to the sheet and its items, so closing alone would keep
    // those changes. The copies from the constructor must go back before the dialog ends.
    Restore();
    EndDialog(platform::IDCANCEL);
}
