/*
 * Holds one channel's values and runs its settings dialog. The dialog is made on the first
 * ShowSetting and afterwards only hidden and shown again, and m_settingShown records which of the
 * two applies. HideSetting depends on the dialog's Apply, and its result decides whether the
 * owning sheet may leave the channel's settings.
 */
#include "sheet/SheetChannel.h"

#include "framework/dialogs/SettingWnd.h"
#include "sheet/SheetChannelSetDlg.h"

CSheetChannel::CSheetChannel() = default;
CSheetChannel::~CSheetChannel() = default;

CSheetChannel::CSheetChannel(const CSheetChannel& other)
    : m_sheet(other.m_sheet), m_number(other.m_number), m_info(other.m_info), m_settingShown(other.m_settingShown),
      m_itemData(other.m_itemData)
{
}

CSheetChannel& CSheetChannel::operator=(const CSheetChannel& other)
{
    // The dialog is owned: two channels holding one would both delete it.
    if (this != &other) {
        m_sheet = other.m_sheet;
        m_number = other.m_number;
        m_info = other.m_info;
        m_settingShown = other.m_settingShown;
        m_itemData = other.m_itemData;
    }
    return *this;
}

void CSheetChannel::SetChannel(int number) { m_number = number; }
int CSheetChannel::GetChannel() { return m_number; }

void CSheetChannel::Init(CSheet* sheet, const SHEET_CHANNEL_INF& info)
{
    m_sheet = sheet;
    m_info = info;
}

SHEET_CHANNEL_INF* CSheetChannel::GetChannelInfo() { return &m_info; }

int CSheetChannel::SetItemData(uint32_t data)
{
    m_itemData = data;
    return 0;
}

uint32_t CSheetChannel::GetItemData() { return m_itemData; }

int CSheetChannel::ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner)
{
    // Parent, message and owner reach the dialog only when it is made; later calls reuse it with
    // the values it got then.
    if (!m_setDlg) {
        m_setDlg = std::make_unique<CSheetChannelSetDlg>(parent);
        m_setDlg->Create(this, parent, message, owner);
    }
    m_setDlg->Apply();
    m_setDlg->ShowWindow(true);
    m_settingShown = 1;
    return 1;
}

int CSheetChannel::HideSetting()
{
    // With no dialog there is nothing to apply, so hiding counts as done.
    if (!m_setDlg) {
        m_settingShown = 0;
        return 1;
    }
    // A result of 0 leaves the dialog visible and the flag set, and CSheet::HideSetting passes the
    // refusal on.
    const int applied = m_setDlg->Apply();
    if (applied) {
        m_setDlg->ShowWindow(false);
        m_settingShown = 0;
    }
    return applied;
}

int CSheetChannel::GetSettingSize(CSize& size) { return m_setDlg && m_setDlg->GetClientSize(size) ? 1 : 0; }
int CSheetChannel::IsSettingShow() { return m_settingShown; }
int CSheetChannel::IsUsed() { return 0; }
