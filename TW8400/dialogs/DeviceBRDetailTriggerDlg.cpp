/*
 * Presents one trigger and applies the answer to a whole selection of rows. OnInitDialog takes the
 * level bounds and the choice between contact and level layout from the first row, then
 * ShowTrigger and EnableControls fill and grey the fields. OnOK reads the controls once and writes
 * through Trigger straight into the caller's vector. Nothing is written before that, so Cancel has
 * nothing to undo.
 */
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"

#include <algorithm>
#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Room for a sign, five digits, the point and four decimals, as in -99999.9999.
constexpr int kLevelChars = 11;
constexpr int kLevelDecimals = 4;

} // namespace

CDeviceBRDetailTriggerDlg::CDeviceBRDetailTriggerDlg(platform::MessageTarget*, CDevTW2200* device,
                                                     std::vector<int> rows, std::vector<BR_CHANNEL_TRIGGER>* triggers)
    : Dialog(S(IDS_TW8400_BR_TRIGGER_DETAIL_CAPTION)), m_device(device), m_rows(std::move(rows)),
      m_triggers(triggers)
{
}

// The pointer leads into the vector and holds only until that is resized. With no rows selected
// FirstChannel gives 0, which arrives here as row -1 and yields null.
BR_CHANNEL_TRIGGER* CDeviceBRDetailTriggerDlg::Trigger(int row)
{
    if (!m_triggers || row < 0 || row >= int(m_triggers->size()))
        return nullptr;
    return &(*m_triggers)[size_t(row)];
}

void CDeviceBRDetailTriggerDlg::OnCreateControls()
{
    const bool tw2200 = m_device && m_device->GetModel().IsTW2200();
    // The contact group covers the same area as the range and level groups together; OnInitDialog
    // leaves just one of the two sets visible.
    AddControls(*this,
                {{IDC_ENABLE, ControlKind::CheckBox, S(IDS_TW8400_BR_TRIGGER_ENABLE), {16, 10, 220, 34}},
                 {IDC_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_TRIGGER_CAPTION), {8, 38, 392, 150}},
                 {IDC_RANGE_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_RANGE_GROUP), {20, 60, 150, 138}},
                 {IDC_UP, ControlKind::Radio, S(IDS_TW8400_BR_UP), {34, 80, 130, 104}, platform::Dialog::kGroup},
                 {IDC_DOWN, ControlKind::Radio, S(IDS_TW8400_BR_DOWN), {34, 106, 130, 130}},
                 {IDC_LEVEL_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_LEVEL_GROUP), {160, 60, 380, 138}},
                 {IDC_LEVEL, ControlKind::Edit, {}, {174, 90, 300, 114}},
                 {IDC_UNIT, ControlKind::Static, {}, {306, 92, 374, 114}},
                 {IDC_CONTACT_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_CONTACT_GROUP), {20, 60, 380, 138}},
                 {IDC_OPEN, ControlKind::Radio, S(tw2200 ? IDS_TW8400_BR_OPEN_L : IDS_TW8400_BR_OPEN),
                  {34, 90, 180, 114}, platform::Dialog::kGroup},
                 {IDC_CLOSE, ControlKind::Radio, S(tw2200 ? IDS_TW8400_BR_CLOSE_H : IDS_TW8400_BR_CLOSE),
                  {196, 90, 360, 114}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {190, 160, 290, 188}},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {296, 160, 392, 188}}},
                {400, 198});
    On(IDC_ENABLE, platform::Notify::Clicked, [this] {
        // For a channel of a skipped type the click does not change which fields are enabled.
        if (brchannel::IsSkipped(brchannel::TypeOf(m_device, FirstChannel())))
            return;
        EnableControls();
    });
    On(IDC_UP, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_UP, IDC_DOWN, IDC_UP); });
    On(IDC_DOWN, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_UP, IDC_DOWN, IDC_DOWN); });
    On(IDC_OPEN, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OPEN, IDC_CLOSE, IDC_OPEN); });
    On(IDC_CLOSE, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OPEN, IDC_CLOSE, IDC_CLOSE); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { EndDialog(0); });
}

bool CDeviceBRDetailTriggerDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const int ch = FirstChannel();
    double low = 0, high = 0;
    // These bounds serve the edit field only; OnOK asks for those of each row again.
    brchannel::TriggerBounds(m_device, ch, low, high);
    m_level.SubclassDlgItem(IDC_LEVEL, *this);
    m_level.SetAllowDecimal(true);
    m_level.SetAllowMinus(true);
    m_level.SetDecimals(kLevelDecimals);
    m_level.SetRange(low, high);
    m_level.SetLimitText(kLevelChars);
    // Set before ShowTrigger, which fills the level only when the channel is not a contact.
    m_contact = brchannel::IsContact(brchannel::TypeOf(m_device, ch));
    for (int id : {int(IDC_CONTACT_GROUP), int(IDC_OPEN), int(IDC_CLOSE)})
        Show(id, m_contact);
    for (int id : {int(IDC_RANGE_GROUP), int(IDC_UP), int(IDC_DOWN), int(IDC_LEVEL_GROUP), int(IDC_LEVEL), int(IDC_UNIT)})
        Show(id, !m_contact);
    const BR_CHANNEL_TRIGGER* t = Trigger(ch - 1);
    // A missing trigger counts as off, like kind 0.
    SetCheck(IDC_ENABLE, t && t->kind != 0 ? 1 : 0);
    ShowTrigger();
    EnableControls();
    return true;
}

void CDeviceBRDetailTriggerDlg::ShowTrigger()
{
    const BR_CHANNEL_TRIGGER* t = Trigger(FirstChannel() - 1);
    const int32_t kind = t ? t->kind : 0;
    // Kind 1 is below or OPEN. Anything else, 0 included, marks above or CLOSE, so a trigger that
    // was off starts from kind 2 when the box is ticked.
    CheckRadioButton(IDC_UP, IDC_DOWN, kind == 1 ? IDC_DOWN : IDC_UP);
    CheckRadioButton(IDC_OPEN, IDC_CLOSE, kind == 1 ? IDC_OPEN : IDC_CLOSE);
    if (!m_contact) {
        m_level.SetValue(t ? double(t->level) : 0.0);
        SetText(IDC_UNIT, brchannel::UnitText(m_device, FirstChannel()));
    }
}

// Greys the fields without clearing them, so unticking the box and ticking it again brings back
// the same choice.
void CDeviceBRDetailTriggerDlg::EnableControls()
{
    const bool on = GetCheck(IDC_ENABLE) != 0;
    Enable(IDC_FRAME, on);
    for (int id : {int(IDC_RANGE_GROUP), int(IDC_UP), int(IDC_DOWN), int(IDC_LEVEL_GROUP), int(IDC_LEVEL),
                   int(IDC_UNIT), int(IDC_CONTACT_GROUP), int(IDC_OPEN), int(IDC_CLOSE)})
        Enable(id, on);
}

void CDeviceBRDetailTriggerDlg::OnOK()
{
    // Stays 0 when the box is unticked, which switches the trigger off in the selected rows.
    int32_t kind = 0;
    double level = 0;
    if (GetCheck(IDC_ENABLE)) {
        if (m_contact) {
            kind = GetCheck(IDC_OPEN) ? 1 : 2;
        } else {
            kind = GetCheck(IDC_DOWN) ? 1 : 2;
            m_level.ValidateText();
            level = GetWindowDouble(*this, IDC_LEVEL);
        }
    }
    // m_contact was taken from the first row and decides for all of them.
    for (int row : m_rows) {
        BR_CHANNEL_TRIGGER* t = Trigger(row);
        if (!t)
            continue;
        t->kind = kind;
        // A trigger switched off keeps its stored level, so the level is there again the next time
        // the dialog opens.
        if (kind != 0 && !m_contact) {
            // Each channel keeps the level inside its own range.
            double low = 0, high = 0;
            brchannel::TriggerBounds(m_device, row + 1, low, high);
            // A typed 50 is stored as 50 for a channel of 0 to 100, but as 10 for one of -10 to
            // 10.
            t->level = float(std::clamp(level, low, high));
        }
    }
    if (!m_contact) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", level);
        SetText(IDC_LEVEL, text);
    }
    // Cancel ends with 0 as well, so the result does not tell the two apart; the outcome lies in
    // the vector.
    EndDialog(0);
}
