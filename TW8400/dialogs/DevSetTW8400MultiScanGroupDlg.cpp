/*
 * Lets the user sort modules into scan groups on a private copy of the device's scanner data.
 * OnInitDialog makes the copy, AssignGroup changes it and redraws the list, and OnOK carries the
 * group numbers over to the device. Until then the device is untouched, so Cancel has nothing to
 * undo. List rows count from 0 and units from 1, so row r stands for unit r + 1 throughout.
 */
#include "TW8400/dialogs/DevSetTW8400MultiScanGroupDlg.h"

#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/ScannerInfo.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/ListSelection.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr const char* kNoModule = "-----";
// A column is as wide as this many blanks in the list's font.
constexpr int kColumnBlanks = 42;

} // namespace

CDevSetTW8400MultiScanGroupDlg::CDevSetTW8400MultiScanGroupDlg(CDevTW2200* device, platform::MessageTarget*)
    : Dialog(S(IDS_TW8400_GROUP_CAPTION)), m_device(device)
{
}

CDevSetTW8400MultiScanGroupDlg::~CDevSetTW8400MultiScanGroupDlg() { DestroyWindow(); }

void CDevSetTW8400MultiScanGroupDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_HINT, ControlKind::Static, S(IDS_TW8400_GROUP_HINT), {8, 8, 400, 28}},
                 {IDC_LIST, ControlKind::ListView, {}, {8, 32, 400, 420}},
                 {IDC_APPLY_BOX, ControlKind::GroupBox, S(IDS_TW8400_GROUP_APPLY), {412, 26, 540, 162}},
                 {IDC_GROUP_0, ControlKind::Button, S(IDS_TW8400_GROUP_0), {424, 48, 528, 74}},
                 {IDC_GROUP_1, ControlKind::Button, S(IDS_TW8400_GROUP_1), {424, 82, 528, 108}},
                 {IDC_GROUP_2, ControlKind::Button, S(IDS_TW8400_GROUP_2), {424, 116, 528, 142}},
                 {platform::IDOK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {424, 358, 540, 386}},
                 {platform::IDCANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {424, 392, 540, 420}}},
                {548, 428});
    On(IDC_GROUP_0, platform::Notify::Clicked, [this] { AssignGroup(0); });
    On(IDC_GROUP_1, platform::Notify::Clicked, [this] { AssignGroup(1); });
    On(IDC_GROUP_2, platform::Notify::Clicked, [this] { AssignGroup(2); });
}

bool CDevSetTW8400MultiScanGroupDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // Without a device the copy is an empty one of the TW8400 model, so the list can still be
    // built.
    m_copy = std::make_unique<CScannerInfo>(m_device ? m_device->GetModel() : CInstrumentModel::TW8400());
    if (m_device)
        m_copy->Copy(m_device->GetScannerInfo());
    const std::string blanks(kColumnBlanks, ' ');
    const int width = CDevSetDlg::GetListColumnWidth(*this, IDC_LIST, blanks.c_str());
    InsertColumn(IDC_LIST, 0, S(IDS_TW8400_COLUMN_MODULE), width);
    InsertColumn(IDC_LIST, 1, S(IDS_TW8400_COLUMN_GROUP), width);
    AllowManySelected(*this, IDC_LIST);
    for (int32_t unit = 1; unit <= kUnits; ++unit) {
        char text[32];
        if (IsUsable(unit))
            std::snprintf(text, sizeof text, "CH.%d-%d", 10 * (unit - 1) + 1, 10 * unit);
        else
            std::snprintf(text, sizeof text, "%s", kNoModule);
        InsertItem(IDC_LIST, unit - 1, text);
    }
    ShowGroups();
    // A file the instrument recorded shows its groups; they cannot change.
    if (m_device && m_device->IsInternalFile()) {
        // Cancel stays enabled, so the window can still be closed. The casts give the list a
        // single element type, which the loop needs.
        for (int id : {int(IDC_GROUP_0), int(IDC_GROUP_1), int(IDC_GROUP_2), platform::IDOK})
            Enable(id, false);
    }
    return true;
}

bool CDevSetTW8400MultiScanGroupDlg::IsUsable(int32_t unit) const
{
    // Unit types 1 to 4 and -6 count as a module that can be grouped. Without a copy the type is
    // -1, so no unit is usable.
    const int32_t type = m_copy ? m_copy->GetUnitType(unit) : -1;
    return (type >= 1 && type <= 4) || type == -6;
}

void CDevSetTW8400MultiScanGroupDlg::ShowGroups()
{
    const std::string name = S(IDS_TW8400_COLUMN_GROUP);
    for (int32_t unit = 1; unit <= kUnits; ++unit) {
        char text[64];
        // IsUsable is false without a copy, so m_copy is not dereferenced when it is null.
        if (IsUsable(unit))
            std::snprintf(text, sizeof text, "%s%d", name.c_str(), m_copy->GetUnitFlag(unit));
        else
            std::snprintf(text, sizeof text, "%s", kNoModule);
        SetItemText(IDC_LIST, unit - 1, 1, text);
    }
}

void CDevSetTW8400MultiScanGroupDlg::AssignGroup(int group)
{
    const std::vector<int> rows = SelectedRows(*this, IDC_LIST);
    if (rows.empty()) {
        platform::GetUi().MessageBox(S(IDS_TW8400_SELECT_MODULE), {}, platform::MB_OK);
        return;
    }
    // Rows without a usable module may be selected too. Their group number changes in the copy,
    // but the list goes on showing dashes for them.
    for (int row : rows)
        if (row < kUnits && m_copy)
            m_copy->SetUnitFlag(row + 1, group);
    ShowGroups();
}

void CDevSetTW8400MultiScanGroupDlg::OnOK()
{
    if (m_device && m_copy) {
        CScannerInfo& info = m_device->GetScannerInfo();
        // The group numbers alone are taken over, not the rest of the copy. DoSettingScanGroup is
        // called once, after the last unit, so it works with the complete assignment.
        for (int32_t unit = 1; unit <= kUnits; ++unit)
            info.SetUnitFlag(unit, m_copy->GetUnitFlag(unit));
        m_device->DoSettingScanGroup();
    }
    EndDialog(0);
}

// The copy lives as long as the window does. A pointer taken from GetWorkingCopy must not be used
// after this, and the method returns null from here on.
void CDevSetTW8400MultiScanGroupDlg::OnDestroy() { m_copy.reset(); }
