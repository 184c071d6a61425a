#include "TW8400/dialogs/DeviceBRTriggerDlg.h"

#include <algorithm>
#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// A column as wide as n blanks and two more.
int BlanksWide(const platform::Dialog& d, int id, int n) { return d.MeasureText(id, std::string(size_t(n + 2), ' ')).cx; }

} // namespace

CDeviceBRTriggerDlg::CDeviceBRTriggerDlg(platform::MessageTarget*, CDevTW2200* device,
                                         std::vector<BR_CHANNEL_TRIGGER>* channels)
    : Dialog(S(IDS_TW8400_BR_TRIGGER_CAPTION)), m_device(device), m_channels(channels)
{
}

bool CDeviceBRTriggerDlg::IsViewOnly() const { return m_device && m_device->IsInternalFile(); }

void CDeviceBRTriggerDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_TRIGGER_CAPTION), {8, 6, 552, 372}},
                 {IDC_LIST, ControlKind::ListView, {}, {20, 28, 540, 330}},
                 {IDC_SELECT_ALL, ControlKind::Button, S(IDS_TW8400_BR_SELECT_ALL), {20, 338, 130, 364}},
                 {IDC_RELEASE, ControlKind::Button, S(IDS_TW8400_BR_RELEASE), {136, 338, 246, 364}},
                 {IDC_MODIFY, ControlKind::Button, S(IDS_TW8400_BR_MODIFY), {252, 338, 362, 364}},
                 {IDC_MODULE_LIST, ControlKind::Button, S(IDS_TW8400_BR_MODULE_LIST), {368, 338, 478, 364}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {452, 380, 552, 408}}},
                {560, 418});
    On(IDC_SELECT_ALL, platform::Notify::Clicked, [this] {
        std::vector<int> all(size_t(GetItemCount(IDC_LIST)));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        SelectRows(*this, IDC_LIST, all);
    });
    On(IDC_RELEASE, platform::Notify::Clicked, [this] { SelectRows(*this, IDC_LIST, {}); });
    On(IDC_MODIFY, platform::Notify::Clicked, [this] { Modify(); });
    On(IDC_LIST, platform::Notify::DoubleClick, [this] { Modify(); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
}

bool CDeviceBRTriggerDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    Show(IDC_MODULE_LIST, false);
    const uint32_t heads[] = {IDS_TW8400_BR_CH_HEAD, IDS_TW8400_BR_TRIGGER_HEAD, IDS_TW8400_BR_RANGE_HEAD,
                              IDS_TW8400_BR_LEVEL_HEAD, IDS_TW8400_BR_UNIT_HEAD};
    const int blanks[] = {10, 15, 15, 28, 14};
    for (int c = 0; c < 5; ++c)
        InsertColumn(IDC_LIST, c, S(heads[c]), BlanksWide(*this, IDC_LIST, blanks[c]));
    AllowManySelected(*this, IDC_LIST);
    // The list shows every channel the family can have; the condition has
    // a trigger only for those the device holds.
    m_work.assign(size_t(brchannel::ListedChannels(m_device)), BR_CHANNEL_TRIGGER{});
    if (m_channels)
        std::copy_n(m_channels->begin(), std::min(m_channels->size(), m_work.size()), m_work.begin());
    FillRows();
    if (!m_work.empty())
        SelectRows(*this, IDC_LIST, {0});
    OnRowsSelected(*this, IDC_LIST, [this] { UpdateModify(); });
    if (IsViewOnly())
        for (int id : {int(IDC_SELECT_ALL), int(IDC_RELEASE), int(IDC_MODIFY), int(IDC_MODULE_LIST)})
            Enable(id, false);
    UpdateModify();
    return true;
}

void CDeviceBRTriggerDlg::FillRows()
{
    const bool tw2200 = m_device && m_device->GetModel().IsTW2200();
    const bool fresh = GetItemCount(IDC_LIST) != int(m_work.size());
    if (fresh)
        DeleteAllItems(IDC_LIST);
    for (int n = 1; n <= int(m_work.size()); ++n) {
        const int row = n - 1;
        const BR_CHANNEL_TRIGGER& t = m_work[size_t(row)];
        const int32_t type = brchannel::TypeOf(m_device, n);
        std::string cells[5];
        cells[kColumnCh] = std::to_string(n);
        if (brchannel::IsSkipped(type)) {
            cells[kColumnTrigger] = S(IDS_TW8400_BR_SKIP);
        } else {
            cells[kColumnTrigger] = S(t.kind != 0 ? IDS_TW8400_BR_ON : IDS_TW8400_BR_OFF);
            if (t.kind != 0) {
                const bool contact = brchannel::IsContact(type);
                if (contact)
                    cells[kColumnRange] = S(t.kind == 1 ? (tw2200 ? IDS_TW8400_BR_OPEN_L : IDS_TW8400_BR_OPEN)
                                                        : (tw2200 ? IDS_TW8400_BR_CLOSE_H : IDS_TW8400_BR_CLOSE));
                else
                    cells[kColumnRange] = S(t.kind == 1 ? IDS_TW8400_BR_LEVEL_BELOW : IDS_TW8400_BR_LEVEL_ABOVE);
                if (!contact) {
                    char level[64];
                    std::snprintf(level, sizeof level, "%.4f", double(t.level));
                    cells[kColumnLevel] = level;
                }
                cells[kColumnUnit] = brchannel::UnitText(m_device, n);
            }
        }
        if (fresh)
            InsertItem(IDC_LIST, row, cells[0]);
        for (int c = 0; c < 5; ++c)
            SetItemText(IDC_LIST, row, c, cells[c]);
    }
}

void CDeviceBRTriggerDlg::UpdateModify()
{
    if (IsViewOnly())
        return;
    bool any = false;
    for (int row : SelectedRows(*this, IDC_LIST))
        any = any || !brchannel::IsSkipped(brchannel::TypeOf(m_device, row + 1));
    Enable(IDC_MODIFY, any);
}

void CDeviceBRTriggerDlg::Modify()
{
    if (IsViewOnly())
        return;
    const std::vector<int> selected = SelectedRows(*this, IDC_LIST);
    const int lastVisible = LastVisibleRow(*this, IDC_LIST);
    // Channels not in use keep no trigger.
    std::vector<int> rows;
    for (int row : selected)
        if (!brchannel::IsSkipped(brchannel::TypeOf(m_device, row + 1)))
            rows.push_back(row);
    if (rows.empty())
        return;
    CDeviceBRDetailTriggerDlg detail(this, m_device, rows, &m_work);
    detail.DoModal();
    FillRows();
    SelectRows(*this, IDC_LIST, selected);
    ShowRow(*this, IDC_LIST, std::min(lastVisible, GetItemCount(IDC_LIST) - 1));
}

void CDeviceBRTriggerDlg::OnOK()
{
    if (m_channels)
        std::copy_n(m_work.begin(), std::min(m_channels->size(), m_work.size()), m_channels->begin());
    EndDialog(0);
}
