/*
 * Edits the alarm table given to the constructor in place while the window is open. Opening fills
 * the list and the fields from the table; SaveAlarmSettings writes the fields back, and
 * EditAlarmDetail passes the table on to the detail window. Because the table changes before OK is
 * pressed, a copy taken in the constructor lets Cancel undo everything. Channels count from 1 and
 * alarms from 0, while list rows count from 0 and column 0 holds the channel number. Most
 * differences between the two families hang on IsTW2200.
 */
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"

#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/DeviceBRDetailAlarmDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Column widths are given as a number of blanks in the list's own font, so they follow the font
// and not a pixel count.
int BlanksWide(const platform::Dialog& d, int id, int n) { return d.MeasureText(id, std::string(size_t(n), ' ')).cx; }

// The index in this array is the alarm index that GetFlag and SetFlag take, so the order matters.
constexpr int kFlags[] = {CDeviceBRAlarmDlg::IDC_FLAG_1, CDeviceBRAlarmDlg::IDC_FLAG_2, CDeviceBRAlarmDlg::IDC_FLAG_3,
                          CDeviceBRAlarmDlg::IDC_FLAG_4};
constexpr uint32_t kAlarmHeads[] = {IDS_TW8400_BR_ALARM_1, IDS_TW8400_BR_ALARM_2, IDS_TW8400_BR_ALARM_3,
                                    IDS_TW8400_BR_ALARM_4};
// The units of the TW8400 family that take an alarm output.
constexpr int32_t kOutputUnitType = 4;
constexpr int32_t kUnits8400 = 30;

// The code goes into the table and the name into the drop list. The code travels as item data
// because list positions differ from it: "OR(LATCH)" is the third entry of the TW8400 list,
// position 2, but its code is 3.
struct Output {
    int32_t code;
    const char* name;
};
constexpr Output kOutputs8400[] = {{0, "OFF"}, {1, "OR"}, {3, "OR(LATCH)"}};
constexpr Output kOutputs2200[] = {{0, "OFF"}, {1, "OR"}, {2, "AND"}, {3, "OR(LATCH)"}, {4, "AND(LATCH)"}};

void Stop(uint32_t id) { platform::GetUi().MessageBox(S(id), {}, platform::MB_OK | platform::MB_ICONERROR); }

} // namespace

// The copy is made here, before anything can edit the table, and a null table gets none. A group
// other than 1 counts as 0.
CDeviceBRAlarmDlg::CDeviceBRAlarmDlg(BR_ALARM_TABLE* table, platform::MessageTarget*, bool readOnly,
                                     CDevTW2200* device, int group)
    : Dialog(S(IDS_TW8400_BR_ALARM_CAPTION)), m_table(table),
      m_original(table ? std::make_unique<BR_ALARM_TABLE>(*table) : nullptr), m_readOnly(readOnly),
      m_device(device), m_group(group == 1 ? 1 : 0)
{
}

// Without a device the window behaves as for the TW8400 family.
bool CDeviceBRAlarmDlg::IsTW2200() const { return m_device && m_device->GetModel().IsTW2200(); }

void CDeviceBRAlarmDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_LIST, ControlKind::ListView, {}, {12, 12, 708, 330}},
                 {IDC_PASS_COUNT_LABEL, ControlKind::Static, S(IDS_TW8400_BR_PASS_COUNT), {12, 344, 104, 366}},
                 {IDC_PASS_COUNT, ControlKind::DropList, {}, {108, 340, 180, 366}},
                 {IDC_OUTPUT_LABEL, ControlKind::Static, S(IDS_TW8400_BR_OUTPUT), {200, 344, 256, 366}},
                 {IDC_OUTPUT, ControlKind::DropList, {}, {260, 340, 400, 366}},
                 {IDC_FLAG_1, ControlKind::CheckBox, "1", {420, 342, 460, 366}},
                 {IDC_FLAG_2, ControlKind::CheckBox, "2", {464, 342, 504, 366}},
                 {IDC_FLAG_3, ControlKind::CheckBox, "3", {508, 342, 548, 366}},
                 {IDC_FLAG_4, ControlKind::CheckBox, "4", {552, 342, 592, 366}},
                 {IDC_MODIFY, ControlKind::Button, S(IDS_TW8400_BR_MODIFY), {12, 380, 112, 408}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {512, 380, 608, 408}},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {614, 380, 708, 408}}},
                {720, 418});
    On(IDC_MODIFY, platform::Notify::Clicked, [this] { EditAlarmDetail(); });
    // A double click does not pass through the "modify" button, so disabling that button would not
    // stop it; hence the check here.
    On(IDC_LIST, platform::Notify::DoubleClick, [this] {
        if (!m_readOnly)
            EditAlarmDetail();
    });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
}

bool CDeviceBRAlarmDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const bool tw2200 = IsTW2200();
    InsertColumn(IDC_LIST, 0, "CH", BlanksWide(*this, IDC_LIST, 12));
    for (int a = 0; a < BR_ALARM_TABLE::kAlarms; ++a)
        InsertColumn(IDC_LIST, a + 1, S(kAlarmHeads[a]), BlanksWide(*this, IDC_LIST, tw2200 ? 37 : 30));
    AllowManySelected(*this, IDC_LIST);
    const int count = brchannel::ListedChannels(m_device);
    for (int n = 1; n <= count; ++n)
        InsertItem(IDC_LIST, n - 1, std::to_string(n));
    for (int n = 1; n <= 99; ++n) {
        const int item = AddString(IDC_PASS_COUNT, std::to_string(n));
        SetItemData(IDC_PASS_COUNT, item, uintptr_t(n));
    }
    // The first entry is the fallback: the search below moves the selection only when it finds the
    // stored value.
    SetCurSel(IDC_PASS_COUNT, 0);
    if (tw2200) {
        for (const Output& o : kOutputs2200)
            SetItemData(IDC_OUTPUT, AddString(IDC_OUTPUT, o.name), uintptr_t(o.code));
    } else {
        for (const Output& o : kOutputs8400)
            SetItemData(IDC_OUTPUT, AddString(IDC_OUTPUT, o.name), uintptr_t(o.code));
    }
    SetCurSel(IDC_OUTPUT, 0);
    if (count > 0)
        SelectRows(*this, IDC_LIST, {0});
    // The TW8400 family keeps no flags of its own here.
    for (int id : kFlags)
        Show(id, tw2200);
    FillCells();
    if (m_table) {
        for (int i = 0; i < BR_ALARM_TABLE::kAlarms; ++i)
            SetCheck(kFlags[i], m_table->GetFlag(m_group, i) ? 1 : 0);
        // Looks for the entry by its item data, not by position, since output codes have gaps on
        // the TW8400 family.
        for (int id : {int(IDC_PASS_COUNT), int(IDC_OUTPUT)}) {
            const int32_t value = id == IDC_PASS_COUNT ? m_table->GetPassCount() : m_table->GetOutputCode();
            for (int i = 0; i < GetCount(id); ++i)
                if (int32_t(GetItemData(id, i)) == value)
                    SetCurSel(id, i);
        }
    }
    OnRowsSelected(*this, IDC_LIST, [this] { UpdateModify(); });
    if (m_readOnly)
        for (int id : {int(IDC_FLAG_1), int(IDC_FLAG_2), int(IDC_FLAG_3), int(IDC_FLAG_4), int(IDC_PASS_COUNT), int(IDC_OUTPUT), int(IDC_OK),
                       int(IDC_MODIFY)})
            Enable(id, false);
    UpdateModify();
    return true;
}

// Takes a channel number from 1. A skipped input type rules the channel out in both families.
bool CDeviceBRAlarmDlg::IsEditable(int ch) const
{
    if (brchannel::IsSkipped(brchannel::TypeOf(m_device, ch)))
        return false;
    // The TW8400 family's channel is usable only on a usable unit.
    return IsTW2200() || (m_device && m_device->IsScannerUsable(m_device->GetScannerNo(ch)));
}

// Builds the text from the level with its unit, the direction and, on the TW8400 family, the
// output. A level of 1.5 starts the cell with "1.5000" and the channel's unit.
std::string CDeviceBRAlarmDlg::CellText(int ch, int a) const
{
    if (!m_table || !IsEditable(ch))
        return "-----";
    const int32_t kind = m_table->GetKind(ch, a);
    if (kind == 0)
        return S(IDS_TW8400_BR_OFF);
    const int32_t type = brchannel::TypeOf(m_device, ch);
    // A contact is only open or closed, so it shows no level and has its own direction words.
    const bool contact = brchannel::IsContact(type);
    std::string text;
    if (!contact) {
        char level[96];
        std::snprintf(level, sizeof level, "%.4f%s", double(m_table->GetLevel(ch, a)),
                      brchannel::UnitText(m_device, ch).c_str());
        text = level;
    }
    // Kind 0 has returned above; 1 is the falling or opening alarm, and any other value reads as
    // rising or closing.
    if (kind == 1)
        text += contact ? S(IDS_TW8400_BR_OPEN_L) : S(IDS_TW8400_BR_ALARM_DOWN);
    else
        text += contact ? S(IDS_TW8400_BR_CLOSE_H) : S(IDS_TW8400_BR_ALARM_UP);
    const int32_t module = m_table->GetModule(ch, a);
    if (!IsTW2200() && module > 0) {
        char output[96];
        // The format comes from the string table, so its text must keep two int conversions, the
        // module first and the output channel second.
        std::snprintf(output, sizeof output, S(IDS_TW8400_BR_MODULE_TEXT).c_str(), int(module),
                      int(m_table->GetOutputChannel(ch, a)));
        text += output;
    }
    return text;
}

void CDeviceBRAlarmDlg::FillCells()
{
    const int count = GetItemCount(IDC_LIST);
    for (int n = 1; n <= count; ++n)
        for (int a = 0; a < BR_ALARM_TABLE::kAlarms; ++a)
            SetItemText(IDC_LIST, n - 1, a + 1, CellText(n, a));
}

// Looser than IsEditable: a channel on an unusable unit still enables the button, and
// EditAlarmDetail then refuses it with a message.
void CDeviceBRAlarmDlg::UpdateModify()
{
    if (m_readOnly)
        return;
    bool any = false;
    for (int row : SelectedRows(*this, IDC_LIST))
        any = any || !brchannel::IsSkipped(brchannel::TypeOf(m_device, row + 1));
    Enable(IDC_MODIFY, any);
}

void CDeviceBRAlarmDlg::SaveAlarmSettings()
{
    if (!m_table || m_readOnly)
        return;
    if (IsTW2200())
        for (int i = 0; i < BR_ALARM_TABLE::kAlarms; ++i)
            m_table->SetFlag(m_group, i, GetCheck(kFlags[i]) ? 1 : 0);
    // With nothing selected the pass count in the table stays, whereas the output below falls back
    // to 0, "OFF".
    const int pass = GetCurSel(IDC_PASS_COUNT);
    if (pass >= 0)
        m_table->SetPassCount(int32_t(GetItemData(IDC_PASS_COUNT, pass)));
    const int output = GetCurSel(IDC_OUTPUT);
    m_table->SetOutputCode(output >= 0 ? int32_t(GetItemData(IDC_OUTPUT, output)) : 0);
}

void CDeviceBRAlarmDlg::EditAlarmDetail()
{
    if (!m_table || m_readOnly)
        return;
    // Brings the table up to date with the fields before the detail window gets it. Cancel can
    // still take this back.
    SaveAlarmSettings();
    // Channels of one input type and range are edited together.
    std::vector<int> taken;
    bool mixed = false;
    for (int row : SelectedRows(*this, IDC_LIST)) {
        const int ch = row + 1;
        if (!IsEditable(ch))
            continue;
        if (taken.empty()) {
            taken.push_back(ch);
            continue;
        }
        // Each further channel is compared with the first one taken. If channels 1 and 2 match but
        // 3 has another range, the whole edit is refused, not just channel 3. A missing amplifier
        // counts as a mismatch.
        CAmpTW2200General* first = m_device->GetAmp(taken.front());
        CAmpTW2200General* amp = m_device->GetAmp(ch);
        if (first && amp && first->GetInputType() == amp->GetInputType() && first->GetRange() == amp->GetRange())
            taken.push_back(ch);
        else
            mixed = true;
    }
    if (mixed) {
        Stop(IDS_TW8400_BR_MIXED_CHANNELS);
        return;
    }
    if (taken.empty()) {
        Stop(IDS_TW8400_BR_NO_CHANNEL);
        return;
    }
    std::vector<int> rows;
    for (int ch : taken)
        rows.push_back(ch - 1);
    // Narrows the selection to the channels that will really change, dropping the rows passed over
    // above.
    SelectRows(*this, IDC_LIST, rows);
    std::vector<int32_t> modules;
    // Collects the units that can drive an output: unit 1 alone on a TW2200, units 1 to 30
    // otherwise.
    const int32_t units = IsTW2200() ? 1 : kUnits8400;
    for (int32_t unit = 1; unit <= units; ++unit)
        if (m_device->GetScannerType(unit) == kOutputUnitType)
            modules.push_back(unit);
    CDeviceBRDetailAlarmDlg detail(this, m_device, taken.front(), m_table, modules);
    if (detail.DoModal() != 0) {
        // The detail window edits the first channel only; its whole block is then copied to the
        // rest. With channels 3, 5 and 6 taken, the block of 3 overwrites those of 5 and 6.
        uint8_t block[BR_ALARM_TABLE::kBlockSize];
        m_table->GetBlock(taken.front(), block);
        for (size_t i = 1; i < taken.size(); ++i)
            m_table->SetBlock(taken[i], block);
    }
    FillCells();
    SetFocus(IDC_LIST);
}

void CDeviceBRAlarmDlg::OnOK()
{
    if (m_readOnly)
        return;
    // Each condition keeps its own flags: the other group is left alone.
    SaveAlarmSettings();
    EndDialog(1);
}

// Puts back the whole table, including what the detail window changed in the meantime.
void CDeviceBRAlarmDlg::OnCancel()
{
    if (m_table && m_original)
        *m_table = *m_original;
    EndDialog(0);
}
