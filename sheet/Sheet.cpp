/*
 * Implements the base sheet: it keeps the device lists, the selection, the channels and the
 * settings dialog, and paints background, frame and title before handing the remaining area to
 * OnClientDraw. Changes to the device list end in one shared tail, which calls OnChangeDeviceList
 * and then has an open dialog reload. Channel dialogs report through CallBackProc, which ends in
 * PostToOwner, so nothing reaches the owner window until Init has supplied an owner and a non-zero
 * message. Derived sheets steer the rest through the hooks at the end.
 */
#include "sheet/Sheet.h"

#include <algorithm>
#include <string>

#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetCHHolder.h"
#include "sheet/SheetChannel.h"
#include "sheet/SheetDrawInfo.h"
#include "sheet/SheetSetDlg.h"

using platform::Rect;

// The holder exists from construction until the destructor, so the channel methods use it without
// a null check.
CSheet::CSheet() : m_holder(std::make_unique<CSheetCHHolder>()) {}

CSheet::~CSheet()
{
    // The dialog goes first: its window may still call back into the sheet.
    m_setDlg.reset();
    // Channels and their dialogs go while the device lists still stand. Left to the member order,
    // the lists would be destroyed first, because they are declared later.
    m_holder.reset();
}

int CSheet::GetSheetID() { return 0; }

int CSheet::Init(platform::MessageTarget* parent, platform::MessageTarget* owner, uint32_t message,
                 const SHEET_INFO* info, int number)
{
    m_parent = parent;
    m_owner = owner;
    m_message = message;
    m_number = number;
    if (info) {
        m_info = *info;
    } else {
        m_info.Clear();
        m_info.SetSetting1(100);
        m_info.SetSetting2(0);
        m_info.SetSetting3(0);
        m_info.SetName("Sheet" + std::to_string(number));
    }
    return 0;
}

int CSheet::Terminate() { return 0; }
SHEET_INFO CSheet::GetInfo() { return m_info; }
// Points into the sheet, so it is good only while the sheet lives. A name changed through it
// appears in the title bar at the next OnDraw.
SHEET_INFO* CSheet::GetInfoPtr() { return &m_info; }

// ---- devices ----------------------------------------------------------------------------------

int CSheet::AddDevice(CDevice* device)
{
    if (!device)
        return 0;
    m_devices.push_back(device);
    // The device is in both lists before OnChangeDevice runs, so an override can already find it
    // by index. It becomes the selection only while nothing else is selected.
    if (IsUsableDevice(device)) {
        m_usable.push_back(device);
        if (!m_selected) {
            m_selected = device;
            OnChangeDevice(nullptr, device);
        }
    }
    DeviceListChanged();
    return 0;
}

void CSheet::DeleteDevice(int index)
{
    CDevice* old = m_selected;
    // An index such as -1 thus means all devices. OnChangeDevice is then called even if nothing
    // was selected.
    if (index < 0 || size_t(index) >= m_devices.size()) {
        // Both lists go: a usable list kept here would hold devices the
        // program no longer has.
        m_devices.clear();
        m_usable.clear();
        m_selected = nullptr;
        OnChangeDevice(old, nullptr);
    } else {
        m_devices.erase(m_devices.begin() + index);
        // Rebuilt rather than searched: a device listed twice stays usable
        // exactly as often as the full list still holds it.
        RebuildUsable();
        // The selection moves only when its last entry has gone. With A, B, A all usable and A
        // selected, deleting index 0 leaves B, A and keeps A; deleting index 1 after that leaves
        // B, which is selected with OnChangeDevice(A, B).
        if (old && std::find(m_usable.begin(), m_usable.end(), old) == m_usable.end()) {
            m_selected = m_usable.empty() ? nullptr : m_usable.front();
            OnChangeDevice(old, m_selected);
        }
    }
    DeviceListChanged();
}

void CSheet::SetDeviceList(CDevice* const* list, int count)
{
    m_devices.clear();
    // A null list counts as empty and null entries are dropped. As AddDevice refuses null too, a
    // null from GetDevice(index) can only mean an index out of range.
    for (int i = 0; list && i < count; ++i)
        if (list[i])
            m_devices.push_back(list[i]);
    RebuildUsable();
    CDevice* old = m_selected;
    // A selection that is still usable survives the new list without a notice. Otherwise the first
    // usable device takes over; the inner test keeps a selection that was and stays empty from
    // raising OnChangeDevice.
    if (!old || std::find(m_usable.begin(), m_usable.end(), old) == m_usable.end()) {
        m_selected = m_usable.empty() ? nullptr : m_usable.front();
        if (m_selected != old)
            OnChangeDevice(old, m_selected);
    }
    DeviceListChanged();
}

CDevice* CSheet::GetDevice() { return m_selected; }

CDevice* CSheet::GetDevice(int index)
{
    return index >= 0 && size_t(index) < m_devices.size() ? m_devices[size_t(index)] : nullptr;
}

int CSheet::GetDeviceCount() { return int(m_devices.size()); }

CDevice* CSheet::GetUsableDevice(int index)
{
    return index >= 0 && size_t(index) < m_usable.size() ? m_usable[size_t(index)] : nullptr;
}

int CSheet::GetUsableDeviceCount() { return int(m_usable.size()); }

int CSheet::GetSelectedDeviceIndex()
{
    // A device listed twice is reported at its first position, whichever entry SelectDevice was
    // given.
    const auto it = std::find(m_usable.begin(), m_usable.end(), m_selected);
    return m_selected && it != m_usable.end() ? int(it - m_usable.begin()) : -1;
}

CDevice* CSheet::GetSelectedDevice() { return m_selected; }

CDevice* CSheet::SelectDevice(int index)
{
    // The index counts the usable list, not the full one: with A and B held and only B usable,
    // index 0 selects B.
    CDevice* device = GetUsableDevice(index);
    if (!device)
        return nullptr;
    CDevice* old = m_selected;
    m_selected = device;
    OnChangeDevice(old, device);
    return device;
}

void CSheet::RebuildUsable()
{
    // Asks IsUsableDevice anew for the whole list, so a device whose answer has changed since it
    // was added enters or leaves here as well.
    m_usable.clear();
    for (CDevice* d : m_devices)
        if (IsUsableDevice(d))
            m_usable.push_back(d);
}

void CSheet::DeviceListChanged()
{
    // The hook comes first, so that a derived sheet has updated its own state before the dialog
    // reloads from it.
    OnChangeDeviceList();
    RefreshDialog();
}

void CSheet::RefreshDialog()
{
    if (m_setDlg && m_setDlg->IsWindow())
        m_setDlg->UpdateDlgData(0);
}

// ---- channels --------------------------------------------------------------------------------

int CSheet::AddChannel()
{
    const SHEET_CHANNEL_INF empty;
    return AddChannel(&empty);
}

int CSheet::AddChannel(const SHEET_CHANNEL_INF* info)
{
    auto channel = std::make_unique<CSheetChannel>();
    channel->Init(this, info ? *info : SHEET_CHANNEL_INF{});
    // The plain pointer is kept because release hands ownership to the holder. The number is set
    // after Add, when the count includes the new channel, so the first one gets 1.
    CSheetChannel* added = channel.get();
    m_holder->Add(channel.release());
    added->SetChannel(m_holder->GetCount());
    return 0;
}

void CSheet::DeleteChannel(int index)
{
    if (m_holder->GetItem(index)) {
        m_holder->Remove(index);
        // Numbers follow positions, so that a number given to ShowSetting
        // still names the channel at that place.
        for (int i = index; i < m_holder->GetCount(); ++i)
            m_holder->GetItem(i)->SetChannel(i + 1);
        // Keeps the setting channel on the same channel after renumbering. With 3 stored, deleting
        // index 0 makes it 2, while deleting index 2 removes that very channel and falls back to
        // the sheet's own dialog.
        if (m_settingChannel > index + 1)
            --m_settingChannel;
        else if (m_settingChannel == index + 1)
            m_settingChannel = kSettingOwn;
    }
    RefreshDialog();
}

int CSheet::QueryDeleteChannel(int index)
{
    CSheetChannel* channel = m_holder->GetItem(index);
    // The base channel answers 0 to IsUsed, so 1 needs a channel class that overrides it. An index
    // outside the list also gives 0.
    return channel && channel->IsUsed() ? 1 : 0;
}

int CSheet::GetChannelCount() { return m_holder->GetCount(); }

SHEET_CHANNEL_INF* CSheet::GetChannelInfo(int index)
{
    CSheetChannel* channel = m_holder->GetItem(index);
    return channel ? channel->GetChannelInfo() : nullptr;
}

// ---- settings --------------------------------------------------------------------------------

int CSheet::GetSettingChannel() { return m_settingChannel; }

int CSheet::ShowSetting(int channel, platform::MessageTarget* parent)
{
    if (channel == kSettingOwn) {
        // Parent, message and owner matter only on this first call; later calls show the same
        // dialog again.
        if (!m_setDlg) {
            m_setDlg.reset(CreateSheetSetDlg(parent));
            if (m_setDlg)
                m_setDlg->Create(this, parent, m_message, m_owner);
        }
        if (m_setDlg)
            m_setDlg->ShowWindow(true);
        m_settingChannel = kSettingOwn;
    } else {
        // Channel numbers run from 1; the holder counts from 0.
        CSheetChannel* ch = m_holder->GetItem(channel - 1);
        // Returning here leaves the setting channel unchanged and posts nothing to the owner.
        if (!ch || ch->IsSettingShow())
            return 0;
        // The channel applies its dialog while showing it, so with the base dialog the owner is
        // sent SHEET_EVENT_APPLIED before SHEET_EVENT_SETTING_SHOWN.
        ch->ShowSetting(parent, m_message, m_owner);
        m_settingChannel = channel;
    }
    PostToOwner(SHEET_EVENT_SETTING_SHOWN, m_settingChannel);
    return 1;
}

int CSheet::HideSetting()
{
    // Before any ShowSetting the stored value is 0; position -1 then finds no channel, and the
    // call still succeeds and stores kSettingOwn.
    if (m_settingChannel == kSettingOwn) {
        if (m_setDlg && m_setDlg->IsWindow()) {
            m_setDlg->Apply();
            m_setDlg->ShowWindow(false);
        }
    } else if (CSheetChannel* ch = m_holder->GetItem(m_settingChannel - 1)) {
        // On a refusal the setting channel stays as it is, so a later HideSetting tries the same
        // channel again.
        if (!ch->HideSetting())
            return 0;
    }
    m_settingChannel = kSettingOwn;
    return 1;
}

int CSheet::GetSettingSize(CSize& size)
{
    if (m_settingChannel == kSettingOwn)
        return m_setDlg && m_setDlg->GetClientSize(size) ? 1 : 0;
    CSheetChannel* ch = m_holder->GetItem(m_settingChannel - 1);
    return ch ? ch->GetSettingSize(size) : 0;
}

// ---- drawing -------------------------------------------------------------------------------

void CSheet::OnDraw(CSheetDrawInfo* info)
{
    if (!info || !info->GetDC())
        return;
    platform::DrawContext& dc = *info->GetDC();
    const Rect sheet = info->GetSheetRect();
    Rect work = sheet;
    // The lines are drawn on the rectangle's own coordinates, so right and bottom step in by one.
    // A sheet of 0, 0, 100, 50 gives 0, 0, 99, 49.
    work.right -= 1;
    work.bottom -= 1;
    dc.FillSolidRect(work, info->GetBackColor());

    if (info->GetFrameLineVisible()) {
        // Sunken: dark along the top and left, light along the bottom and right.
        const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x000000});
        dc.MoveTo(work.right, work.top);
        dc.LineTo(work.left, work.top);
        dc.LineTo(work.left, work.bottom);
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0xFFFFFF});
        dc.MoveTo(work.left, work.bottom);
        dc.LineTo(work.right, work.bottom);
        dc.LineTo(work.right, work.top);
        dc.SelectPen(oldPen);
        work.Deflate(1);
    }

    if (info->GetTitleBarVisible()) {
        const int frame = info->GetSheetFrameLineSize();
        Rect bar = work;
        bar.left += frame;
        bar.right += frame;
        bar.top += frame;
        bar.bottom = bar.top + info->GetTitleBarHeight();
        dc.FillSolidRect(bar, info->GetTitleBarBackColor());
        if (info->GetFrameLineVisible()) {
            const platform::Pen oldPen = dc.SelectPen(
                platform::Pen{platform::PS_SOLID, info->GetBorderLineSize(), info->GetTitleBarFontColor()});
            dc.MoveTo(bar.left, bar.bottom);
            dc.LineTo(bar.right, bar.bottom);
            dc.SelectPen(oldPen);
        }
        const platform::Font* font = info->GetMediumFont();
        // Without a medium font the title uses the context's current font. Reading that font here
        // lets the restore below work in both cases.
        const platform::Font oldFont = font ? dc.SelectFont(*font) : dc.GetFont();
        const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
        const platform::COLORREF oldColour = dc.SetTextColor(info->GetTitleBarFontColor());
        dc.TextOut(bar.left + 2, bar.top + 2, m_info.GetName());
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
        dc.SelectFont(oldFont);
        // Title height plus one for the line beneath: with a height of 20 and a top of 1 inside
        // the frame, the client area starts at 22.
        work.top += info->GetTitleBarHeight() + 1;
    }

    // Stored before OnClientDraw, so an override can already read both rectangles. It receives a
    // pointer to the member, so any change it makes is what GetClientRect returns afterwards.
    m_sheetRect = sheet;
    m_clientRect = work;
    OnClientDraw(info, &m_clientRect);
}

int CSheet::GetChannelRect(int, Rect&) { return 1; }

int CSheet::CallBackProc(uint32_t event, int32_t value)
{
    if (event == SHEET_EVENT_ADD_CHANNEL)
        AddChannel();
    // A requested channel is in the holder by now, so an owner handling the event finds it
    // counted.
    PostToOwner(event, value);
    return 0;
}

int CSheet::SendMessageA(ENUM_SHEET_EVNTS, uint32_t, int32_t) { return 0; }

void CSheet::PostToOwner(uint32_t event, int32_t value)
{
    if (m_owner && m_message)
        m_owner->Post(m_message, event, value);
}

// ---- what derived sheets override ---------------------------------------------------------

CSheetSetDlg* CSheet::CreateSheetSetDlg(platform::MessageTarget* parent) { return new CSheetSetDlg(parent); }
// Accepts every device, so the usable list equals the full one until a derived sheet narrows it.
bool CSheet::IsUsableDevice(CDevice*) { return true; }
void CSheet::OnClientDraw(CSheetDrawInfo*, Rect*) {}
void CSheet::OnChangeDevice(CDevice*, CDevice*) {}
void CSheet::OnChangeDeviceList() {}
