/*
 * Copies chosen groups of settings from one device to others of the same device code, and can
 * adjust the time of the source and the listed devices together. SetData must supply the devices
 * before OnInitDialog, which fills the source list; the selected source then determines the
 * channels, the possible destinations and the enabled boxes. Every change of selection or check
 * box ends in CopyOkCheck, which enables the copy button only while CanCopy holds. Destination
 * rows carry a 1-based position in m_devices as item data, and OnOK and OnTimeAdjust use it to
 * find the devices again.
 */
#include "framework/dialogs/CopyDevSetDlg.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QWidget>

#include <cstdio>

#include "framework/Device.h"
#include "framework/dialogs/DevCopyParam.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

namespace {

constexpr int IDC_SOURCE_GROUP = 2306, IDC_DESTINATION_GROUP = 2307, IDC_CHANNEL_LABEL = 2308;

std::string DeviceText(int position, CDevice* device)
{
    char text[128];
    std::snprintf(text, sizeof text, "No%02d:%s", position, device->GetDevComment().c_str());
    return text;
}

} // namespace

// The comma expression registers the strings before the caption is looked up, since the base class
// needs the caption before the body runs.
CCopyDevSetDlg::CCopyDevSetDlg(platform::MessageTarget*)
    : Dialog((RegisterDialogStrings(), DlgString(IDS_COPY_CAPTION)))
{
}

// Takes the window down while the members are still alive, because the control handlers capture
// this.
CCopyDevSetDlg::~CCopyDevSetDlg() { DestroyWindow(); }

void CCopyDevSetDlg::SetData(CDevice* const* devices, int count)
{
    m_devices.clear();
    // Stops at the first null entry, so the list can be shorter than count. Only the pointers are
    // kept: the devices belong to the caller and must outlive their use here.
    for (int i = 0; devices && i < count && devices[i]; ++i)
        m_devices.push_back(devices[i]);
}

void CCopyDevSetDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_SOURCE_GROUP, ControlKind::GroupBox, DlgString(IDS_COPY_SOURCE), {8, 6, 452, 62}},
                 {IDC_SOURCE, ControlKind::DropList, {}, {18, 28, 442, 52}},
                 {IDC_DESTINATION_GROUP, ControlKind::GroupBox, DlgString(IDS_COPY_DESTINATION), {8, 68, 236, 296}},
                 {IDC_DESTINATIONS, ControlKind::ListBox, {}, {18, 90, 226, 286}},
                 {IDC_MEASURE, ControlKind::CheckBox, DlgString(IDS_COPY_MEASURE), {248, 78, 452, 100}},
                 {IDC_AMPLIFIER, ControlKind::CheckBox, DlgString(IDS_COPY_AMPLIFIER), {248, 104, 452, 126}},
                 {IDC_CHANNEL_LABEL, ControlKind::Static, DlgString(IDS_COPY_CHANNEL), {268, 132, 340, 154}},
                 {IDC_CHANNEL, ControlKind::DropList, {}, {344, 130, 452, 154}},
                 {IDC_TRIGGER, ControlKind::CheckBox, DlgString(IDS_COPY_TRIGGER), {248, 160, 452, 182}},
                 {IDC_SYSTEM, ControlKind::CheckBox, DlgString(IDS_COPY_SYSTEM), {248, 186, 452, 208}},
                 {IDC_ADJUST_TIME, ControlKind::Button, DlgString(IDS_COPY_ADJUST_TIME), {248, 230, 452, 258}},
                 {platform::IDOK, ControlKind::DefaultButton, DlgString(IDS_COPY_BUTTON), {266, 304, 356, 332}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CLOSE), {362, 304, 452, 332}}},
                {462, 342});
    if (auto* list = qobject_cast<QListWidget*>(Control(IDC_DESTINATIONS))) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        // Passing list as the context object ends the connection when the list widget is
        // destroyed.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { OnSelchangeListDevCopyDst(); });
    }
    On(IDC_SOURCE, platform::Notify::SelChange, [this] { OnSelchangeComboDevCopySrc(); });
    for (int id : {IDC_MEASURE, IDC_AMPLIFIER, IDC_TRIGGER, IDC_SYSTEM})
        On(id, platform::Notify::Clicked, [this] { OnCheckDevCopyAmp(); });
    On(IDC_CHANNEL, platform::Notify::SelChange, [this] { OnCheckDevCopyAmp(); });
    On(IDC_ADJUST_TIME, platform::Notify::Clicked, [this] { OnTimeAdjust(); });
}

bool CCopyDevSetDlg::OnInitDialog()
{
    ResetContent(IDC_SOURCE);
    for (size_t i = 0; i < m_devices.size(); ++i)
        AddString(IDC_SOURCE, DeviceText(int(i) + 1, m_devices[i]));
    SetCurSel(IDC_SOURCE, m_devices.empty() ? -1 : 0);
    // The order matters: the channel list must be filled before SetItemEnable counts its rows, and
    // the button is judged last, when all its inputs are settled.
    SetChannelData();
    SetDevDstList();
    SetItemEnable();
    CopyOkCheck();
    return true;
}

CDevice* CCopyDevSetDlg::Source() const
{
    const int i = GetCurSel(IDC_SOURCE);
    // Rows were added in the order of m_devices, so the row is the index. Sorting the source list
    // would break this.
    return i >= 0 && size_t(i) < m_devices.size() ? m_devices[size_t(i)] : nullptr;
}

void CCopyDevSetDlg::SetChannelData()
{
    ResetContent(IDC_CHANNEL);
    CDevice* source = Source();
    if (!source)
        return;
    for (int c = 1; c <= source->GetAmpNum(); ++c) {
        if (!source->IsAmpExist(c))
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "Ch%02d", c);
        // Missing amplifiers leave gaps, so the channel number is kept as item data: with only
        // amplifiers 1 and 3 present, row 1 holds 3.
        SetItemData(IDC_CHANNEL, AddString(IDC_CHANNEL, text), uintptr_t(c));
    }
    if (GetCount(IDC_CHANNEL) > 0) {
        SetCurSel(IDC_CHANNEL, 0);
        Enable(IDC_CHANNEL, GetCheck(IDC_AMPLIFIER) != 0);
    } else {
        Enable(IDC_CHANNEL, false);
        Enable(IDC_AMPLIFIER, false);
    }
}

void CCopyDevSetDlg::SetDevDstList()
{
    ResetContent(IDC_DESTINATIONS);
    CDevice* source = Source();
    if (!source)
        return;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        // Leaves out the source itself and devices with another code. If the second of three
        // devices is skipped this way and the first is the source, the third becomes row 0 with
        // position 3 and the text "No03:".
        if (m_devices[i] == source || m_devices[i]->GetDeviceCode() != source->GetDeviceCode())
            continue;
        SetItemData(IDC_DESTINATIONS, AddString(IDC_DESTINATIONS, DeviceText(int(i) + 1, m_devices[i])),
                    uintptr_t(i + 1));
    }
    if (auto* list = qobject_cast<QListWidget*>(Control(IDC_DESTINATIONS)))
        list->clearSelection();
    // A refilled list has nothing selected, so there is nothing to copy to yet.
    Enable(platform::IDOK, false);
}

void CCopyDevSetDlg::SetItemEnable()
{
    CDevice* source = Source();
    if (!source) {
        for (int id : {IDC_MEASURE, IDC_AMPLIFIER, IDC_TRIGGER, IDC_SYSTEM, IDC_CHANNEL})
            Enable(id, false);
        return;
    }
    // One bit per group the source can copy: 1 measure, 2 amplifier, 4 trigger, 8 system. Flags of
    // 5 enable measure and trigger only. The amplifier box also needs a channel to exist, and the
    // channel list needs that box ticked.
    const int flags = source->GetCopySettingParamFlag();
    const bool channels = GetCount(IDC_CHANNEL) > 0;
    Enable(IDC_MEASURE, flags & 1);
    Enable(IDC_AMPLIFIER, (flags & 2) && channels);
    Enable(IDC_CHANNEL, (flags & 2) && channels && GetCheck(IDC_AMPLIFIER));
    Enable(IDC_TRIGGER, flags & 4);
    Enable(IDC_SYSTEM, flags & 8);
}

bool CCopyDevSetDlg::CanCopy() const
{
    CDevice* source = Source();
    if (!source || SelectedDestinations().empty())
        return false;
    // The flags are tested along with the ticks because disabling a box does not clear it, so a
    // tick may remain from an earlier source.
    const int flags = source->GetCopySettingParamFlag();
    return ((flags & 1) && GetCheck(IDC_MEASURE)) ||
           ((flags & 2) && GetCheck(IDC_AMPLIFIER) && GetCurSel(IDC_CHANNEL) >= 0) ||
           ((flags & 4) && GetCheck(IDC_TRIGGER)) || ((flags & 8) && GetCheck(IDC_SYSTEM));
}

void CCopyDevSetDlg::CopyOkCheck() { Enable(platform::IDOK, CanCopy()); }

void CCopyDevSetDlg::OnSelchangeComboDevCopySrc()
{
    SetChannelData();
    SetDevDstList();
    SetItemEnable();
    CopyOkCheck();
}

void CCopyDevSetDlg::OnSelchangeListDevCopyDst() { CopyOkCheck(); }

void CCopyDevSetDlg::OnCheckDevCopyAmp()
{
    SetItemEnable();
    CopyOkCheck();
}

void CCopyDevSetDlg::SelectDestinations(const std::vector<int>& entries)
{
    auto* list = qobject_cast<QListWidget*>(Control(IDC_DESTINATIONS));
    if (!list)
        return;
    {
        // Holds back the list's own signals so that the handler runs once, after the block, and
        // not for each row. Rows already selected stay selected, and a row out of range is skipped
        // because item() gives null.
        const QSignalBlocker block(list);
        for (int i : entries)
            if (QListWidgetItem* item = list->item(i))
                item->setSelected(true);
    }
    OnSelchangeListDevCopyDst();
}

std::vector<int> CCopyDevSetDlg::SelectedDestinations() const
{
    std::vector<int> rows;
    auto* list = qobject_cast<QListWidget*>(Control(IDC_DESTINATIONS));
    if (!list)
        return rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CCopyDevSetDlg::OnOK()
{
    auto say = [](uint32_t id) { platform::GetUi().MessageBox(DlgString(id), "", platform::MB_OK); };
    CDevice* source = Source();
    if (!source)
        return say(IDS_COPY_NO_SOURCE);
    if (GetCount(IDC_DESTINATIONS) == 0)
        return say(IDS_COPY_NO_DESTINATIONS);
    const std::vector<int> rows = SelectedDestinations();
    if (rows.empty())
        return say(IDS_COPY_NONE_SELECTED);
    // Refuses the whole copy when too many rows are selected, before any device is touched.
    if (rows.size() > size_t(kMaxDevices))
        return say(IDS_COPY_TOO_MANY);
    std::vector<CDevice*> destinations;
    for (int row : rows) {
        // The row number is no index into m_devices, since the list was filtered; the stored
        // position is, less one.
        const uintptr_t position = GetItemData(IDC_DESTINATIONS, row);
        if (position >= 1 && position <= m_devices.size())
            destinations.push_back(m_devices[position - 1]);
    }
    tDevCopyParam param;
    param.measure = GetCheck(IDC_MEASURE) ? 1 : 0;
    const int channel = GetCurSel(IDC_CHANNEL);
    // Channel numbers start at 1, so 0 is free to mean that no amplifier channel is to be copied.
    param.channel = GetCheck(IDC_AMPLIFIER) && channel >= 0 ? int32_t(GetItemData(IDC_CHANNEL, channel)) : 0;
    param.trigger = GetCheck(IDC_TRIGGER) ? 1 : 0;
    param.system = GetCheck(IDC_SYSTEM) ? 1 : 0;
    // A result other than 0 is reported as a failure; success shows no message.
    if (source->CopySetting(destinations.data(), int(destinations.size()), &param) != 0)
        say(IDS_COPY_FAILED);
}

void CCopyDevSetDlg::OnTimeAdjust()
{
    CDevice* source = Source();
    if (!source)
        return;
    std::vector<CDevice*> devices;
    // Takes the listed devices whether selected or not, and stops one short of kMaxDevices to
    // leave room for the source, which is added last.
    for (int row = 0; row < GetCount(IDC_DESTINATIONS) && devices.size() < size_t(kMaxDevices) - 1; ++row) {
        const uintptr_t position = GetItemData(IDC_DESTINATIONS, row);
        if (position >= 1 && position <= m_devices.size())
            devices.push_back(m_devices[position - 1]);
    }
    devices.push_back(source);
    platform::GetUi().MessageBox(DlgString(IDS_TIME_SYNC_CONFIRM), "", platform::MB_OK);
    const int result = source->SetTimeAdjustAll(devices.data(), int(devices.size()));
    platform::GetUi().MessageBox(DlgString(result == 0 ? IDS_TIME_SYNC_DONE : IDS_TIME_SYNC_FAILED), "",
                                 platform::MB_OK);
}
