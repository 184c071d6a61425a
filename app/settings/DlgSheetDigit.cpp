#include "app/settings/DlgSheetDigit.h"

#include "app/draw/ChannelWalk.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"

using platform::ControlKind;
using platform::Notify;

CDlgSheetDigit::CDlgSheetDigit(CTreeData& sheet, platform::MessageTarget* owner)
    : CDlgSheetPage(sheet, sheet, owner, owner, SettingsString(IDS_SET_DIGITAL_PAGE), true)
{
    Create();
}

CDlgSheetDigit::~CDlgSheetDigit() { DestroyWindow(); }

void CDlgSheetDigit::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_DIGITAL_SHEET_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_TRANSPARENCY_LABEL, K::Static, S(IDS_SET_TRANSPARENCY), {6, 59, 120, 77}},
        {IDC_TRANSPARENCY, K::DropList, {}, {124, 56, 214, 80}},
        {IDC_DATA_ADDITION, K::Button, S(IDS_SET_DATA_ADDITION), {6, 90, 156, 130}},
        {IDC_SHEET_DELETE, K::Button, S(IDS_SET_SHEET_DELETE), {162, 90, 314, 130}},
        {IDC_AUTO_ALLOCATION, K::Button, S(IDS_SET_AUTOMATED_ALLOCATION), {6, 136, 314, 160}},
    }, {320, 166});
    BindSharedControls();
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kDigitalSheet); });
    On(IDC_DATA_ADDITION, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, 0); });
    On(IDC_SHEET_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
    On(IDC_AUTO_ALLOCATION, Notify::Clicked, [this] {
        AssignSheetChannelsFromFirst(Sheet());
        Sheet().MarkDocumentModified();
    });
}

bool CDlgSheetDigit::OnInitDialog()
{
    FillTransparencyCombo(IDC_TRANSPARENCY);
    SetText(IDC_NAME, Sheet().Name());
    SelectClamped(IDC_TRANSPARENCY, Sheet().Record().I32(SheetField::kTransparency) / 10);
    return true;
}

void CDlgSheetDigit::OnOK() { WriteName(IDC_NAME, TreeKind::kDigitalSheet); }
