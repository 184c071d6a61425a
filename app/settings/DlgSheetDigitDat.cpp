#include "app/settings/DlgSheetDigitDat.h"

#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

using platform::ControlKind;
using platform::Notify;

CDlgSheetDigitDat::CDlgSheetDigitDat(CTreeData& item, platform::MessageTarget* parent,
                                     platform::MessageTarget* owner)
    : CDlgSheetPage(item, *item.Parent(), parent, owner, SettingsString(IDS_SET_DIGITAL_ADVANCED), false)
{
    Snapshot();
}

CDlgSheetDigitDat::~CDlgSheetDigitDat() { DestroyWindow(); }

void CDlgSheetDigitDat::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_DIGITAL_DATA_NAME), {8, 10, 130, 28}},
        {IDC_NAME, K::Edit, {}, {134, 8, 392, 30}},
        {IDC_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {8, 39, 130, 57}},
        {IDC_SOURCE, K::DropList, {}, {134, 36, 392, 60}, kHidden},
        {IDC_CHANNEL, K::DropList, {}, {134, 36, 392, 60}},
        {IDC_DISPLAY_CALC, K::CheckBox, S(IDS_SET_DISPLAY_CALCULATION), {134, 66, 392, 86}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {8, 97, 130, 115}},
        {IDC_TRANSPARENCY, K::DropList, {}, {134, 94, 224, 118}},
        {IDC_SHEET_DELETE, K::Button, {}, {8, 130, 20, 140}, kHidden},
        {IDC_DATA_ADDITION, K::Button, {}, {24, 130, 36, 140}, kHidden},
        {IDC_AUTO_ALLOCATION_ITEM, K::Button, {}, {40, 130, 52, 140}, kHidden},
        {IDC_OK, K::DefaultButton, S(IDS_SET_OK), {206, 130, 296, 156}},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {302, 130, 392, 156}},
    }, {400, 164});
    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kDigitalChannel); });
    On(IDC_CHANNEL, Notify::SelChange, [this] { OnItemChannel(IDC_CHANNEL, IDC_NAME); });
    On(IDC_SOURCE, Notify::SelChange, [this] { OnItemSource(IDC_SOURCE, IDC_CHANNEL, IDC_NAME); });
    On(IDC_DISPLAY_CALC, Notify::Clicked,
       [this] { OnItemDisplayCalc(IDC_DISPLAY_CALC, IDC_SOURCE, IDC_CHANNEL, IDC_NAME); });
    On(IDC_OK, Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, Notify::Clicked, [this] { OnCancel(); });
}

bool CDlgSheetDigitDat::OnInitDialog()
{
    FillTransparencyCombo(IDC_TRANSPARENCY);
    FillItemLists(IDC_SOURCE, IDC_CHANNEL);
    ShowItemDisplayCalc(IDC_DISPLAY_CALC);
    // A device source whose lists name no channel leaves nothing to switch.
    if (Item().Record().I32(SheetChannelField::kDevice) != CalcSource() && GetCount(IDC_CHANNEL) == 0)
        Enable(IDC_DISPLAY_CALC, false);
    SetReadOnly(IDC_NAME, NamesFollowChannels());
    SetText(IDC_NAME, Item().Name());
    SelectClamped(IDC_TRANSPARENCY, Sheet().Record().I32(SheetField::kTransparency) / 10);
    return true;
}

void CDlgSheetDigitDat::OnOK()
{
    WriteName(IDC_NAME, 0);
    EndDialog(platform::IDOK);
}

void CDlgSheetDigitDat::OnCancel()
{
    Restore();
    EndDialog(platform::IDCANCEL);
}
