/*
 * Edits a private copy of the alarm table, one alarm at a time, through a single set of controls.
 * The constructor copies the table into m_work; OnInitDialog fills the lists, works out the level
 * bounds and shows the first alarm. A change of alarm runs SaveAlarmItem for the one on screen
 * before ShowAlarmItem loads the next, and m_current names the alarm the controls stand for. Both
 * that change and OK stop first at a level out of range. Accept then copies the channel's block
 * back to the caller's table, which Cancel leaves untouched.
 */
#include "TW8400/dialogs/DeviceBRDetailAlarmDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Indexed by alarm from 0, so the ids must stay in the order of the alarms.
constexpr int kAlarmButtons[] = {CDeviceBRDetailAlarmDlg::IDC_ALARM_1, CDeviceBRDetailAlarmDlg::IDC_ALARM_2,
                                 CDeviceBRDetailAlarmDlg::IDC_ALARM_3, CDeviceBRDetailAlarmDlg::IDC_ALARM_4};
constexpr int kOutputChannels = 4;

} // namespace

// The table stays the caller's and must remain valid until the dialog ends, since Accept writes
// through the pointer.
CDeviceBRDetailAlarmDlg::CDeviceBRDetailAlarmDlg(platform::MessageTarget*, CDevTW2200* device, int ch,
                                                 BR_ALARM_TABLE* table, std::vector<int32_t> modules)
    : Dialog(S(IDS_TW8400_BR_ALARM_DETAIL_CAPTION)), m_device(device), m_ch(ch), m_table(table),
      m_modules(std::move(modules))
{
    if (m_table)
        m_work = *m_table;
}

// Without a device the answer is false, so the module and output lists are shown as for a TW8400.
bool CDeviceBRDetailAlarmDlg::IsTW2200() const { return m_device && m_device->GetModel().IsTW2200(); }

bool CDeviceBRDetailAlarmDlg::IsContact() const { return brchannel::IsContact(brchannel::TypeOf(m_device, m_ch)); }

void CDeviceBRDetailAlarmDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_TYPE_NAME, ControlKind::Static, {}, {16, 12, 136, 34}},
                 {IDC_RANGE_NAME, ControlKind::Static, {}, {140, 12, 290, 34}},
                 {IDC_SCALING, ControlKind::Static, {}, {294, 12, 430, 34}},
                 {IDC_ALARM_1, ControlKind::Radio, "1", {16, 44, 62, 68}, platform::Dialog::kGroup},
                 {IDC_ALARM_2, ControlKind::Radio, "2", {66, 44, 112, 68}},
                 {IDC_ALARM_3, ControlKind::Radio, "3", {116, 44, 162, 68}},
                 {IDC_ALARM_4, ControlKind::Radio, "4", {166, 44, 212, 68}},
                 {IDC_KIND_LABEL, ControlKind::Static, S(IDS_TW8400_BR_ALARM_KIND), {16, 84, 136, 106}},
                 {IDC_KIND, ControlKind::DropList, {}, {140, 80, 280, 106}},
                 {IDC_LEVEL_LABEL, ControlKind::Static, S(IDS_TW8400_BR_ALARM_LEVEL), {16, 118, 136, 140}},
                 {IDC_LEVEL, ControlKind::Edit, {}, {140, 114, 280, 140}},
                 {IDC_UNIT, ControlKind::Static, {}, {286, 118, 360, 140}},
                 {IDC_LEVEL_RANGE, ControlKind::Static, {}, {140, 146, 430, 168}},
                 {IDC_MODULE_LABEL, ControlKind::Static, S(IDS_TW8400_BR_OUTPUT_MODULE), {16, 184, 136, 206}},
                 {IDC_MODULE, ControlKind::DropList, {}, {140, 180, 220, 206}},
                 {IDC_MODULE_ALARM, ControlKind::Static, S(IDS_TW8400_BR_ALARM_NUMBER), {226, 184, 290, 206}},
                 {IDC_OUTPUT_CHANNEL_LABEL, ControlKind::Static, S(IDS_TW8400_BR_OUTPUT_CH), {16, 218, 136, 240}},
                 {IDC_OUTPUT_CHANNEL, ControlKind::DropList, {}, {140, 214, 220, 240}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {234, 256, 330, 284}},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {336, 256, 430, 284}}},
                {440, 294});
    for (int a = 0; a < BR_ALARM_TABLE::kAlarms; ++a)
        On(kAlarmButtons[a], platform::Notify::Clicked, [this, a] { SelectAlarm(a); });
    // Wired to Accept, because OnOK is overridden to do nothing.
    On(IDC_OK, platform::Notify::Clicked, [this] { Accept(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { EndDialog(0); });
}

bool CDeviceBRDetailAlarmDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    CAmpTW2200General* amp = m_device ? m_device->GetAmp(m_ch) : nullptr;
    const int32_t type = brchannel::TypeOf(m_device, m_ch);
    SetText(IDC_TYPE_NAME, CAmpTW2200General::GetInputTypeName(type));
    SetText(IDC_RANGE_NAME, amp ? amp->GetRangeName() : std::string());
    SetText(IDC_SCALING, amp && amp->GetConversionOn() ? "(" + S(IDS_TW8400_BR_ENABLE_SCALING) + ")" : std::string());
    struct Kind {
        uint32_t text;
        int32_t kind;
    };
    const bool contact = IsContact();
    // The kind travels as item data, so the order here matters only on screen: 2 is above or
    // CLOSE, 1 below or OPEN, 0 off.
    const Kind kinds[] = {{contact ? IDS_TW8400_BR_CLOSE_H : IDS_TW8400_BR_ALARM_ABOVE, 2},
                          {contact ? IDS_TW8400_BR_OPEN_L : IDS_TW8400_BR_ALARM_BELOW, 1},
                          {IDS_TW8400_BR_OFF, 0}};
    for (const Kind& k : kinds)
        SetItemData(IDC_KIND, AddString(IDC_KIND, S(k.text)), uintptr_t(k.kind));
    SetCurSel(IDC_KIND, 0);
    if (contact) {
        for (int id : {int(IDC_LEVEL_LABEL), int(IDC_LEVEL_RANGE), int(IDC_UNIT), int(IDC_LEVEL)})
            Show(id, false);
    } else if (amp) {
        const std::string unit = amp->GetAmpUnitStr();
        const CInstrumentModel& model = m_device->GetModel();
        const bool scaled = amp->GetConversionOn() != 0;
        // With scaling on, the bounds are the scaled output limits; otherwise they are the default
        // limits of the range, converted for output.
        m_max = scaled ? amp->GetOutputMax() : amp->ConvertUnitForOutput(CAmpTW2200General::GetRangeDefaultMax(amp->GetRange(), model));
        m_min = scaled ? amp->GetOutputMin() : amp->ConvertUnitForOutput(CAmpTW2200General::GetRangeDefaultMin(amp->GetRange(), model));
        // std::clamp needs the lower bound first: a scale falling from 100 to 0 gives m_min 100
        // and m_max 0, swapped here to 0 and 100.
        if (m_min > m_max)
            std::swap(m_min, m_max); // a falling scale still has its lower bound first
        char range[192];
        // The module string is the format itself, so its text must take a double, a string, a
        // double and a string in that order.
        std::snprintf(range, sizeof range, S(IDS_TW8400_BR_ALARM_RANGE).c_str(), m_min, unit.c_str(), m_max,
                      unit.c_str());
        SetText(IDC_LEVEL_RANGE, range);
        SetText(IDC_UNIT, unit);
        m_level.SubclassDlgItem(IDC_LEVEL, *this);
        m_level.SetAllowDecimal(true);
        m_level.SetAllowMinus(true);
        m_level.SetDecimals(4);
        m_level.SetRange(m_min, m_max);
        // A starting value only; ShowAlarmItem(0) below puts the first alarm's stored level over
        // it.
        m_level.SetValue(std::clamp(amp->GetInputMinOnUse(), m_min, m_max));
        m_level.SetKeepOutOfRange(true);
    }
    if (IsTW2200()) {
        for (int id : {int(IDC_OUTPUT_CHANNEL_LABEL), int(IDC_OUTPUT_CHANNEL), int(IDC_MODULE), int(IDC_MODULE_LABEL),
                       int(IDC_MODULE_ALARM)})
            Show(id, false);
    } else {
        // The blank entry takes index 0, so the index of an entry equals its output channel number
        // and SaveAlarmItem can store the index itself.
        AddString(IDC_OUTPUT_CHANNEL, "");
        for (int c = 1; c <= kOutputChannels; ++c)
            AddString(IDC_OUTPUT_CHANNEL, std::to_string(c));
        // Entry 0 is blank here too, but the others are unit numbers: with modules 2 and 5, unit 5
        // sits at index 2.
        AddString(IDC_MODULE, "");
        for (int32_t module : m_modules)
            AddString(IDC_MODULE, std::to_string(module));
    }
    CheckRadioButton(IDC_ALARM_1, IDC_ALARM_4, IDC_ALARM_1);
    // Comes last, since it needs the filled lists and the bounds set above.
    ShowAlarmItem(0);
    return true;
}

void CDeviceBRDetailAlarmDlg::ShowAlarmItem(int a)
{
    const int32_t kind = m_work.GetKind(m_ch, a);
    for (int i = 0; i < GetCount(IDC_KIND); ++i)
        if (int32_t(GetItemData(IDC_KIND, i)) == kind)
            SetCurSel(IDC_KIND, i);
    // A stored level outside the present range shows as the nearer bound, and the next save keeps
    // that: 15 in a range of -10 to 10 becomes 10.
    if (!IsContact())
        m_level.SetValue(std::clamp(double(m_work.GetLevel(m_ch, a)), m_min, m_max));
    if (IsTW2200())
        return;
    const int32_t module = m_work.GetModule(m_ch, a);
    const auto at = std::find(m_modules.begin(), m_modules.end(), module);
    // Module 0 means no output. A unit that is not in m_modules is shown the same way, with both
    // lists blank.
    if (module > 0 && at != m_modules.end()) {
        SetCurSel(IDC_MODULE, int(at - m_modules.begin()) + 1);
        // A stored channel outside 1 to 4 goes to the nearer end, so 0 shows as 1.
        SetCurSel(IDC_OUTPUT_CHANNEL, std::clamp(m_work.GetOutputChannel(m_ch, a), 1, kOutputChannels));
    } else {
        SetCurSel(IDC_MODULE, 0);
        SetCurSel(IDC_OUTPUT_CHANNEL, 0);
    }
}

// Must run while the controls still show alarm a. A contact channel keeps its stored level, and a
// TW2200 its stored module and output channel, because those fields are hidden there.
void CDeviceBRDetailAlarmDlg::SaveAlarmItem(int a)
{
    const int kind = GetCurSel(IDC_KIND);
    // With nothing selected the index is negative, which is stored as 0, off.
    m_work.SetKind(m_ch, a, kind >= 0 ? int32_t(GetItemData(IDC_KIND, kind)) : 0);
    if (!IsContact()) {
        m_level.ValidateText();
        m_work.SetLevel(m_ch, a, float(std::clamp(GetWindowDouble(*this, IDC_LEVEL), m_min, m_max)));
    }
    if (IsTW2200())
        return;
    const int module = GetCurSel(IDC_MODULE);
    // The index is not the unit number, so the number is read back from the text of the entry; the
    // blank entry gives 0.
    m_work.SetModule(m_ch, a, module > 0 ? int32_t(std::atoi(GetItemText(IDC_MODULE, module).c_str())) : 0);
    m_work.SetOutputChannel(m_ch, a, std::max(GetCurSel(IDC_OUTPUT_CHANNEL), 0));
}

// The contact test comes first because m_level is not attached to a field on such a channel.
bool CDeviceBRDetailAlarmDlg::LevelRefused()
{
    // A level beyond the channel's range is never sent as the range's end.
    return !IsContact() && TellIfOutOfRange(m_level, S(IDS_TW8400_BR_ALARM_LEVEL));
}

void CDeviceBRDetailAlarmDlg::SelectAlarm(int a)
{
    if (a < 0 || a >= BR_ALARM_TABLE::kAlarms)
        return;
    if (LevelRefused()) {
        // The controls still hold the alarm in m_current, so the mark goes back to its button.
        CheckRadioButton(IDC_ALARM_1, IDC_ALARM_4, kAlarmButtons[m_current]);
        return;
    }
    // Must come before m_current changes, or the values on screen would be stored under the newly
    // chosen alarm.
    SaveAlarmItem(m_current);
    m_current = a;
    CheckRadioButton(IDC_ALARM_1, IDC_ALARM_4, kAlarmButtons[a]);
    ShowAlarmItem(a);
}

void CDeviceBRDetailAlarmDlg::Accept()
{
    if (LevelRefused())
        return; // the dialog stays open with the level as typed
    SaveAlarmItem(m_current);
    if (m_table) {
        // Only this channel's block is copied, so the other channels keep what the table holds
        // now, not what it held when the dialog opened.
        uint8_t block[BR_ALARM_TABLE::kBlockSize];
        m_work.GetBlock(m_ch, block);
        m_table->SetBlock(m_ch, block);
    }
    // 1 tells OK from the 0 of Cancel.
    EndDialog(1);
}
