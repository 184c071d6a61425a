#include "TW8400/dialogs/DeviceBRStepLevelDlg.h"

#include <cstdio>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/UnitList.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr double kLargestLevel = 9999999.9999;
constexpr int kLevelChars = 13;
constexpr int kCountChars = 10;
constexpr int kUnits = 30;
constexpr int kTop = 64;
constexpr int kRowHeight = 26;

void SetUpLevel(platform::Dialog& d, int id, CNumericEdit& field)
{
    field.SubclassDlgItem(id, d);
    field.SetAllowDecimal(true);
    field.SetAllowMinus(true);
    field.SetDecimals(4);
    field.SetRange(-kLargestLevel, kLargestLevel);
    field.SetLimitText(kLevelChars);
}

} // namespace

CDeviceBRStepLevelDlg::CDeviceBRStepLevelDlg(platform::MessageTarget*, bool editable, STEP_LEVEL_CND* record,
                                             CDevTW2200* device)
    : Dialog(S(IDS_TW8400_BR_STEP_CAPTION)), m_editable(editable), m_record(record), m_device(device)
{
}

void CDeviceBRStepLevelDlg::OnCreateControls()
{
    std::vector<ControlDef> controls = {
        {IDC_CHANNEL_LABEL, ControlKind::Static, "CH", {16, 14, 44, 36}},
        {IDC_CHANNEL, ControlKind::DropList, {}, {48, 10, 160, 36}},
        {IDC_HEAD_LEVEL, ControlKind::Static, S(IDS_TW8400_BR_STEP_TRIGGER_LEVEL), {76, 42, 250, 62}},
        {IDC_HEAD_RANGE, ControlKind::Static, S(IDS_TW8400_BR_STEP_RANGE), {254, 42, 450, 62}},
        {IDC_HEAD_COUNT, ControlKind::Static, S(IDS_TW8400_BR_STEP_COUNT), {454, 42, 560, 62}},
    };
    for (int row = 0; row < kRows; ++row) {
        const int y = kTop + row * kRowHeight;
        char no[32];
        std::snprintf(no, sizeof no, S(IDS_TW8400_BR_STEP_NO).c_str(), row + 1);
        controls.push_back({IDC_FIRST_ROW_LABEL + row, ControlKind::Static, no, {16, y + 2, 72, y + 22}});
        controls.push_back({kLevelIds[size_t(row)], ControlKind::Edit, {}, {76, y, 196, y + 22}});
        controls.push_back({IdOfLevelUnit(row), ControlKind::Static, "[V]", {200, y + 2, 250, y + 22}});
        controls.push_back({IdOfRange(row), ControlKind::Edit, {}, {254, y, 374, y + 22}});
        controls.push_back({IdOfRangeUnit(row), ControlKind::Static, "[V]", {378, y + 2, 450, y + 22}});
        controls.push_back({IdOfCount(row), ControlKind::Edit, {}, {454, y, 560, y + 22}});
        controls.push_back({IdOfOn(row), ControlKind::CheckBox, S(IDS_TW8400_BR_ON), {570, y, 630, y + 22}});
    }
    const int bottom = kTop + kRows * kRowHeight;
    controls.push_back({IDC_NOTE, ControlKind::Static, S(IDS_TW8400_BR_STEP_NOTE), {16, bottom + 6, 630, bottom + 26}});
    controls.push_back({IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {430, bottom + 34, 526, bottom + 62}});
    controls.push_back({IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {534, bottom + 34, 630, bottom + 62}});
    AddControls(*this, controls, {642, bottom + 72});
    for (int row = 0; row < kRows; ++row)
        On(IdOfOn(row), platform::Notify::Clicked, [this] { EnableRows(); });
    On(IDC_CHANNEL, platform::Notify::SelChange, [this] { ShowUnits(); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { EndDialog(0); });
}

bool CDeviceBRStepLevelDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (m_device) {
        const int units = std::min(kUnits, int(m_device->GetScannerNum()));
        for (int unit = 1; unit <= units; ++unit) {
            if (m_device->GetScannerType(unit) == 0)
                continue;
            for (int ch = 10 * (unit - 1) + 1; ch <= 10 * unit; ++ch) {
                CAmpTW2200General* amp = m_device->GetAmp(ch);
                if (!amp || amp->GetInputType() == CAmpTW2200General::INPUT_NONE)
                    continue;
                SetItemData(IDC_CHANNEL, AddString(IDC_CHANNEL, "CH" + std::to_string(ch)), uintptr_t(ch));
            }
        }
    }
    for (int row = 0; row < kRows; ++row) {
        SetUpLevel(*this, kLevelIds[size_t(row)], m_levels[size_t(row)]);
        SetUpLevel(*this, IdOfRange(row), m_ranges[size_t(row)]);
        CNumericEdit& count = m_counts[size_t(row)];
        count.SubclassDlgItem(IdOfCount(row), *this);
        count.SetAllowDecimal(false);
        count.SetAllowMinus(false);
        count.SetIntRange(1, INT32_MAX);
        count.SetLimitText(kCountChars);
    }
    Enable(IDC_CHANNEL, m_editable);
    Enable(IDC_OK, m_editable);
    const int32_t channel = m_record ? m_record->GetChannel() : 0;
    for (int i = 0; channel > 0 && i < GetCount(IDC_CHANNEL); ++i)
        if (int32_t(GetItemData(IDC_CHANNEL, i)) == channel)
            SetCurSel(IDC_CHANNEL, i);
    if (GetCurSel(IDC_CHANNEL) < 0 && GetCount(IDC_CHANNEL) > 0)
        SetCurSel(IDC_CHANNEL, 0);
    for (int row = 0; m_record && row < kRows; ++row) {
        const int n = row + 1;
        m_levels[size_t(row)].SetValue(m_record->GetTriggerLevel(n));
        m_ranges[size_t(row)].SetValue(m_record->GetAcceptableRange(n));
        m_counts[size_t(row)].SetValue(m_record->GetStoredCount(n));
        SetCheck(IdOfOn(row), m_record->GetEnable(n));
    }
    EnableRows();
    ShowUnits();
    return true;
}

void CDeviceBRStepLevelDlg::EnableRows()
{
    for (int row = 0; row < kRows; ++row) {
        Enable(IdOfOn(row), m_editable);
        const bool on = m_editable && GetCheck(IdOfOn(row)) != 0;
        for (int id : {kLevelIds[size_t(row)], IdOfRange(row), IdOfCount(row)})
            Enable(id, on);
    }
}

void CDeviceBRStepLevelDlg::ShowUnits()
{
    std::string caption = "[]";
    const int sel = GetCurSel(IDC_CHANNEL);
    if (sel >= 0 && m_device)
        if (CAmpTW2200General* amp = m_device->GetAmp(int(GetItemData(IDC_CHANNEL, sel))))
            caption = "[" + GetUnitCodeName(amp->GetUnitCodeOutput()) + "]";
    for (int row = 0; row < kRows; ++row) {
        SetText(IdOfLevelUnit(row), caption);
        SetText(IdOfRangeUnit(row), caption);
    }
}

void CDeviceBRStepLevelDlg::OnOK()
{
    if (!m_editable || !m_record) {
        EndDialog(0);
        return;
    }
    const int sel = GetCurSel(IDC_CHANNEL);
    m_record->SetChannel(sel >= 0 ? int32_t(GetItemData(IDC_CHANNEL, sel)) : 0);
    for (int row = 0; row < kRows; ++row) {
        const int n = row + 1;
        const bool on = GetCheck(IdOfOn(row)) != 0;
        m_record->SetEnable(n, on ? 1 : 0);
        // A step that is off keeps what it held.
        if (!on)
            continue;
        m_levels[size_t(row)].ValidateText();
        m_ranges[size_t(row)].ValidateText();
        m_counts[size_t(row)].ValidateText();
        m_record->SetTriggerLevel(n, GetWindowDouble(*this, kLevelIds[size_t(row)]));
        m_record->SetAcceptableRange(n, GetWindowDouble(*this, IdOfRange(row)));
        m_record->SetStoredCount(n, LeadingInteger(GetText(IdOfCount(row))));
    }
    EndDialog(0);
}
