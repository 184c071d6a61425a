/*
 * Lists the series of the loaded plug-ins, has each plug-in that can do so make its own connection
 * page, and shows the page of the selected entry. Opening fills the list and the pages and picks
 * the entry that fits the stored record; changing the selection swaps the visible page. OK asks
 * that page for its interface parameters and only then writes them, with the chosen series, into
 * the record. Closing frees the pages but leaves the record for GetConnectInf.
 */
#include "framework/dialogs/ConnectDevDlg.h"

#include <QWidget>

#include <algorithm>

#include "framework/ConnectInf.h"
#include "framework/PluginLoader.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_DEVICE_LABEL = 2158;
constexpr int32_t kVersionWord = 1;

// Whether the plug-in at table index makes devices of code.
bool OffersDeviceCode(int index, int32_t code)
{
    for (int d = 0; d < GetPlauginDevNum(index); ++d) {
        tPluginDevInf inf;
        if (GetPluginDevInf(index, &inf, d) && inf.GetDeviceCode() == code)
            return true;
    }
    return false;
}
} // namespace

CConnectDevDlg::CConnectDevDlg(platform::MessageTarget*)
    : Dialog((RegisterDialogStrings(), DlgString(IDS_CONNECT_CAPTION)))
{
}

// Destroying the window here lets a call of OnDestroy still reach this class's version; from a
// base destructor it no longer would.
CConnectDevDlg::~CConnectDevDlg() { DestroyWindow(); }

void CConnectDevDlg::SetConnectInf(const DevConnectBlock& inf) { m_connect = inf; }

int CConnectDevDlg::GetConnectInf(DevConnectBlock& inf) const
{
    if (m_connect.I32(devconnect::kSeriesOffset) < 1 || m_connect.I16(devconnect::kConnectOffset) == 0)
        return 0;
    inf = m_connect;
    return 1;
}

// An exact match of series and sub-id wins at once, otherwise the first entry of the series. With
// entries (5,1), (7,1), (7,2), a record of (7,2) gives 2, (7,9) gives 1 and (8,1) gives 0.
int CConnectDevDlg::PresetEntry() const
{
    const int32_t series = m_connect.I32(devconnect::kSeriesOffset);
    const int32_t subId = m_connect.I32(devconnect::kSubIdOffset);
    int sameSeries = -1;
    for (size_t i = 0; i < m_offered.size(); ++i) {
        if (m_offered[i].series.GetSeriesCode() != series)
            continue;
        if (m_offered[i].series.GetSubId() == subId)
            return int(i);
        if (sameSeries < 0)
            sameSeries = int(i);
    }
    // An empty list gives 0 as well, so the caller must check m_offered before using the result as
    // an index.
    return std::max(sameSeries, 0);
}

CConnectDevPage* CConnectDevDlg::GetPage(int index) const
{
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)] : nullptr;
}

void CConnectDevDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_DEVICE_LABEL, ControlKind::Static, DlgString(IDS_CONNECT_DEVICE), {12, 14, 92, 36}},
                 {IDC_DEVICE, ControlKind::DropList, {}, {96, 12, 452, 36}},
                 {IDC_PAGE_PLACE, ControlKind::Static, {}, {12, 46, 452, 282}, kHidden},
                 {platform::IDOK, ControlKind::DefaultButton, DlgString(IDS_CONNECT_BUTTON), {266, 292, 356, 320}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CANCEL), {362, 292, 452, 320}}},
                {464, 330});
    On(IDC_DEVICE, platform::Notify::SelChange, [this] { OnSelchangeComboSelDevice(); });
}

bool CConnectDevDlg::OnInitDialog()
{
    m_chosen = -1;
    const Rect pageRect = GetControlRect(IDC_PAGE_PLACE);
    m_offered.clear();
    m_tableIndex.clear();
    ResetContent(IDC_DEVICE);
    // Every loaded plug-in's series is offered: one project may hold
    // instruments of several families. The record's own series is chosen first.
    for (int i = 0; i < GetPluginNum(); ++i) {
        tPluginInf plugin;
        if (!GetPluginInf(i, &plugin))
            continue;
        // The list entries, m_offered, m_tableIndex and later m_pages share one order: the
        // selected position indexes them all. A skipped plug-in must therefore be left out of
        // each.
        m_offered.push_back(plugin);
        m_tableIndex.push_back(i);
        SetItemData(IDC_DEVICE, AddString(IDC_DEVICE, plugin.series.GetSeriesName()), uintptr_t(i));
    }
    const int preset = PresetEntry();
    if (m_offered.empty()) {
        Enable(platform::IDOK, false);
        return true;
    }
    // One slot for each offered entry, null until a page is made, so positions still match where a
    // plug-in makes no page.
    m_pages.assign(m_offered.size(), nullptr);
    for (size_t i = 0; i < m_offered.size(); ++i) {
        if (!m_offered[i].pCreateConnectWnd)
            continue;
        m_pages[i] = m_offered[i].pCreateConnectWnd(this);
        // Every page lies on the same hidden placeholder's rectangle; ShowConnectDevPage decides
        // which one is seen.
        if (m_pages[i])
            m_pages[i]->MoveChild(Rect{pageRect.left, pageRect.top, pageRect.right, pageRect.bottom});
    }
    m_chosen = preset;
    SetCurSel(IDC_DEVICE, preset);
    ShowGivenOnPage(preset);
    ShowConnectDevPage(preset);
    return true;
}

void CConnectDevDlg::ShowGivenOnPage(int index)
{
    CConnectDevPage* page = GetPage(index);
    if (!m_showGiven || !page)
        return;
    // Another family's page would take parameters of an interface it may not have.
    if (m_offered[size_t(index)].series.GetSeriesCode() != m_connect.I32(devconnect::kSeriesOffset))
        return;
    tConnectInf given;
    given.SetBytes(0, m_connect.data() + devconnect::kConnectOffset, tConnectInf::kSize);
    // A record without an interface has nothing the user gave.
    if (given.GetKind() != 0)
        page->SetData(&given);
}

void CConnectDevDlg::ShowConnectDevPage(int index)
{
    // All pages are hidden first, since they share one place; an entry without a page then leaves
    // the area empty.
    for (CConnectDevPage* page : m_pages)
        if (page)
            page->ShowChild(false);
    if (index < 0) {
        Enable(platform::IDOK, false);
        return;
    }
    if (size_t(index) >= m_pages.size())
        return;
    if (m_pages[size_t(index)])
        m_pages[size_t(index)]->ShowChild(true);
}

void CConnectDevDlg::OnSelchangeComboSelDevice()
{
    m_chosen = GetCurSel(IDC_DEVICE);
    ShowConnectDevPage(m_chosen);
}

void CConnectDevDlg::OnOK()
{
    // The selection is read again here rather than relying on the last change notice.
    m_chosen = GetCurSel(IDC_DEVICE);
    if (m_chosen < 0 || size_t(m_chosen) >= m_offered.size()) {
        platform::GetUi().MessageBox(DlgString(IDS_NO_RECORDER_SELECTED), "", platform::MB_OK);
        return;
    }
    CConnectDevPage* page = GetPage(m_chosen);
    // Nothing to ask the interface parameters of: no connection can be made.
    if (!page) {
        platform::GetUi().MessageBox(DlgString(IDS_NO_CONNECT_PAGE), "", platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // Starts from the record's present parameters, so whatever a page leaves unwritten keeps its
    // old value. Working on a copy leaves m_connect untouched when the page refuses.
    tConnectInf connect;
    connect.SetBytes(0, m_connect.data() + devconnect::kConnectOffset, tConnectInf::kSize);
    // A page that refuses what was typed has said why: the dialog stays.
    if (!page->GetData(&connect))
        return;
    const tPluginInf& plugin = m_offered[size_t(m_chosen)];
    // A device code of another plug-in would make that plug-in's device: the
    // chosen plug-in then makes it by its series.
    if (!OffersDeviceCode(m_tableIndex[size_t(m_chosen)], m_connect.I32(devconnect::kDeviceCodeOffset)))
        m_connect.SetI32(devconnect::kDeviceCodeOffset, 0);
    m_connect.SetI32(devconnect::kSeriesOffset, plugin.series.GetSeriesCode());
    m_connect.SetI32(636, kVersionWord);
    m_connect.SetI32(devconnect::kSubIdOffset, plugin.series.GetSubId());
    m_connect.SetBytes(devconnect::kConnectOffset, connect.data(), tConnectInf::kSize);
    EndDialog(platform::IDOK);
}

void CConnectDevDlg::OnDestroy()
{
    // The plug-in that made a page frees it through its own destructor.
    for (CConnectDevPage* page : m_pages) {
        if (!page)
            continue;
        // The window is taken down while the page object is still whole, and only then is the
        // object deleted.
        page->Dialog::DestroyWindow();
        delete page;
    }
    // Emptied so that GetPage gives null after closing instead of a freed page.
    m_pages.clear();
    m_offered.clear();
    m_tableIndex.clear();
}
