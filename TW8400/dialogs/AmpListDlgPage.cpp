/*
 * Manages the channel lists of one case: makes a list when its tab is first chosen, places it
 * below the tabs and forwards the frame's calls to the current one. Create fixes the number of
 * lists before the window exists, and OnInitDialog then adds the tabs and the first list, whose
 * size determines the page's. Switching commits the old list, stops and hides it, then brings the
 * new one to the page's state before showing it. m_owned keeps the lists alive, and m_published
 * with m_current lets other threads find the current list.
 */
#include "TW8400/dialogs/AmpListDlgPage.h"

#include <QWidget>

#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;
using platform::Rect;

namespace {

constexpr int kTabHeight = 26;
constexpr int kInset = 4;

} // namespace

AmpListDlgPage::AmpListDlgPage(platform::MessageTarget* parent, int caseIndex)
    : CChildDlg(parent, {}, true), m_case(caseIndex)
{
}

AmpListDlgPage::~AmpListDlgPage()
{
    for (auto& p : m_published)
        p = nullptr;
    Dialog::DestroyWindow();
}

bool AmpListDlgPage::IsSeries2200() const { return m_device && m_device->GetModel().IsTW2200(); }

int AmpListDlgPage::Create(CDevTW2200* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                           platform::MessageTarget* ownerWindow)
{
    if (!device)
        return 0;
    m_device = device;
    m_ownerMessage = ownerMessage;
    m_ownerWindow = ownerWindow;
    // Six units a case on the TW8400 series, one list on the TW2200 series,
    // none without the instrument's unit information.
    m_lists = device->GetScannerNum() <= 0 ? 0 : IsSeries2200() ? 1 : kMaxLists;
    // m_lists must be set by now, as OnInitDialog loops over it and CreateListDlg checks against
    // it.
    return CreateChild(parent) ? 1 : 0;
}

void AmpListDlgPage::SetCallBackFunc(CDevAmpListDlg::CallBack func, void* user)
{
    m_callBack = func;
    m_callBackUser = user;
    for (auto& list : m_owned)
        if (list)
            list->SetCallBackFunc(func, user);
}

void AmpListDlgPage::OnCreateControls()
{
    AddControls(*this, {{IDC_TABS, ControlKind::Tab, {}, {kInset, kInset, 400, kInset + kTabHeight}}}, {600, 400});
}

bool AmpListDlgPage::OnInitDialog()
{
    CChildDlg::OnInitDialog();
    On(IDC_TABS, platform::Notify::SelChange, [this] { OnChangeDlg(GetCurSel(IDC_TABS)); });
    if (IsSeries2200()) {
        // One list: the tabs are out of sight and out of reach.
        Show(IDC_TABS, false);
        Enable(IDC_TABS, false);
    } else {
        for (int i = 0; i < m_lists; ++i) {
            // Units count from 1 across the cases: in case 2, tab index 3 is unit 3 + 12 + 1 = 16,
            // so the tab names channels 151 and 160.
            const int unit = i + 6 * m_case + 1;
            char text[32];
            std::snprintf(text, sizeof text, LoadModuleString(IDS_TW8400_UNIT_TAB).c_str(), 10 * unit - 9, 10 * unit);
            AddString(IDC_TABS, text);
        }
    }
    if (CDevAmpListDlg* first = CreateListDlg(0)) {
        // PageSize measures list 0, so it is asked only once that list exists.
        const platform::Size size = PageSize();
        if (QWidget* w = Widget())
            w->setFixedSize(size.cx, size.cy);
        MoveControl(IDC_TABS, Rect{kInset, kInset, size.cx - kInset, kInset + kTabHeight});
        first->ShowChild(true);
    }
    return true;
}

void AmpListDlgPage::OnDestroyChild()
{
    for (auto& p : m_published)
        p = nullptr;
    for (auto& list : m_owned)
        list.reset();
}

int AmpListDlgPage::FirstChannelOf(int i) const
{
    if (IsSeries2200())
        return 1;
    const int unit = i + 6 * m_case + 1;
    return 10 * unit - 9;
}

platform::Size AmpListDlgPage::PageSize() const
{
    const CDevAmpListDlg* list = GetCAmpListDlg(0);
    // Without list 0 a 600 by 300 area stands in; with tabs the page is then 608 wide and 32 + 300
    // + 4 = 336 high.
    const platform::Size inner = list ? list->GetChildClientSize() : platform::Size{600, 300};
    const int top = IsSeries2200() ? 0 : kInset + kTabHeight + 2;
    return platform::Size{inner.cx + 2 * kInset, top + inner.cy + kInset};
}

void AmpListDlgPage::PlaceList(CDevAmpListDlg& list) const
{
    const platform::Size size = list.GetChildClientSize();
    const int top = IsSeries2200() ? kInset : kInset + kTabHeight + 2;
    list.MoveChild(Rect{kInset, top, kInset + size.cx, top + size.cy});
}

CDevAmpListDlg* AmpListDlgPage::GetCAmpListDlg(int i) const
{
    return i >= 0 && i < kMaxLists ? m_published[size_t(i)].load() : nullptr;
}

CDevAmpListDlg* AmpListDlgPage::CreateListDlg(int i)
{
    // m_lists, not kMaxLists, is the limit: it is 1 on the TW2200 series and 0 when the device
    // reports no scanner.
    if (i < 0 || i >= m_lists)
        return nullptr;
    if (CDevAmpListDlg* made = GetCAmpListDlg(i))
        return made;
    auto list = std::make_unique<CDevAmpListDlg>(this);
    list->SetCallBackFunc(m_callBack, m_callBackUser);
    if (!list->Create(m_device, this, m_ownerMessage, m_ownerWindow, FirstChannelOf(i)))
        return nullptr;
    list->ShowChild(false);
    PlaceList(*list);
    // Published only after Create and placing are done, so other threads do not get a half-made
    // list.
    m_published[size_t(i)] = list.get();
    m_owned[size_t(i)] = std::move(list);
    return m_owned[size_t(i)].get();
}

int AmpListDlgPage::GetCurListDlgNo() const { return IsSeries2200() ? 0 : m_current.load(); }

bool AmpListDlgPage::IsStatusEditable() const
{
    return m_device && m_device->IsSettingIdle() && m_device->GetOpenMode() != 2 && !m_device->GetMonitorFlag();
}

void AmpListDlgPage::OnChangeDlg(int i)
{
    // Comes before the checks, so open editors are committed even when the tab stays the same.
    Apply();
    if (IsSeries2200() || i < 0 || i >= m_lists || i == m_current.load())
        return;
    if (CDevAmpListDlg* old = GetCAmpListDlg(m_current.load())) {
        old->DispValue_ON_OFF(0);
        old->ShowChild(false);
    }
    CDevAmpListDlg* list = CreateListDlg(i);
    if (!list)
        return;
    // From here on SetInputVal reaches the new list.
    m_current = i;
    if (GetCurSel(IDC_TABS) != i)
        SetCurSel(IDC_TABS, i);
    // Asks the device afresh, as its state may have changed while another list was current.
    list->SetEnable(IsStatusEditable() ? 1 : 0, 0);
    list->EnableSetting(m_settingFlag);
    // On a hidden page the list stays hidden and idle; BaseShowSetting(true) shows and starts it
    // later.
    if (m_shown) {
        list->ShowChild(true);
        list->UpdateDlgData();
        list->DispValue_ON_OFF(1);
    }
}

void AmpListDlgPage::BaseShowSetting(bool show)
{
    // Kept even when there is no list, since OnChangeDlg reads it.
    m_shown = show;
    ShowChild(show);
    CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo());
    if (!list)
        return;
    // A list shown rewrites its rows and reads its values; hidden, it stops.
    list->ShowChild(show);
    if (show)
        list->UpdateDlgData();
    list->DispValue_ON_OFF(show ? 1 : 0);
}

void AmpListDlgPage::SetEnable(int enable, int)
{
    m_enable = enable;
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->SetEnable(enable, 0);
}

void AmpListDlgPage::EnableSetting(int flag)
{
    // Kept for the list that OnChangeDlg brings up next.
    m_settingFlag = flag;
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->EnableSetting(flag);
}

void AmpListDlgPage::SetInputVal(int flag, const int32_t* raw)
{
    // Other threads may come here: the current index and the list pointer are both atomics, and
    // values arriving without a list are dropped.
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->SetInputVal(flag, raw);
}

int AmpListDlgPage::UpdateDlgData()
{
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        return list->UpdateDlgData();
    return 1;
}

void AmpListDlgPage::DispValue_ON_OFF(int on)
{
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->DispValue_ON_OFF(on);
}

void AmpListDlgPage::OnChangedCH()
{
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->OnChangedCH();
}

void AmpListDlgPage::OnStopTimer()
{
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->OnStopTimer();
}

int AmpListDlgPage::Apply()
{
    if (CDevAmpListDlg* list = GetCAmpListDlg(GetCurListDlgNo()))
        list->Apply();
    return 1;
}
