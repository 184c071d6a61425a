#include "TW8400/dialogs/DeviceBodyRecordDlg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRPreTriggerCond.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRPreTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "framework/Amp.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

void Stop(const std::string& text) { platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONERROR); }

// Wide enough for the TW8400 family's four tabs side by side.
constexpr int kWidth = 640;
constexpr int kPageLeft = 16;
constexpr int kPageTop = 42;

} // namespace

CDeviceBodyRecordDlg::CDeviceBodyRecordDlg(platform::MessageTarget*, void* opener, CDevTW2200* device)
    : Dialog(S(IDS_TW8400_BR_CAPTION)), m_device(device), m_opener(opener),
      m_start(std::make_unique<CBRStartEndCond>(device, opener)),
      m_end(std::make_unique<CBRStartEndCond>(device, opener)),
      m_record(std::make_unique<CBRRecordCond>(device, opener)),
      m_preTrigger(std::make_unique<CBRPreTriggerCond>(device)), m_alarms(std::make_unique<BR_ALARM_TABLE>())
{
    m_start->SetAlarmTable(m_alarms.get());
    m_end->SetAlarmTable(m_alarms.get());
}

bool CDeviceBodyRecordDlg::IsTW2200() const { return m_device && m_device->GetModel().IsTW2200(); }

CDeviceBodyRecordDlg::~CDeviceBodyRecordDlg() { DestroyWindow(); }

void CDeviceBodyRecordDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_TABS, ControlKind::Tab, {}, {8, 8, kWidth - 8, 34}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {kWidth - 298, 372, kWidth - 208, 400}},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {kWidth - 202, 372, kWidth - 112, 400}},
                 {IDC_APPLY, ControlKind::Button, S(IDS_TW8400_APPLY), {kWidth - 106, 372, kWidth - 16, 400}}},
                {kWidth, 410});
    On(IDC_TABS, platform::Notify::SelChange, [this] { SwitchPage(); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { Write(false); });
}

bool CDeviceBodyRecordDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (m_device && m_device->GetDeviceStatus() == 0 && !m_device->IsInternalFile() &&
        m_device->GetTriggerState() == 0) {
        // The instrument's conditions, once per device; without them the
        // sheet shows what the device holds.
        if (m_device->GetTriggerInf_TW(1) != 1)
            Stop(S(IDS_TW8400_BR_READ_FAILED));
    }
    m_before.Take(m_device);
    m_start->LoadAlarmTable(CBRStartEndCond::kStart);
    m_start->Load(CBRStartEndCond::kStart);
    m_end->LoadAlarmTable(CBRStartEndCond::kEnd);
    m_end->Load(CBRStartEndCond::kEnd);
    if (!IsTW2200())
        m_preTrigger->Load();
    m_record->Load();
    m_startPage = std::make_unique<CDeviceBRStartEndDlg>(CDeviceBRStartEndDlg::kStartPage, this, m_start.get());
    m_conditionsPage = std::make_unique<CDeviceBRAssumptionDlg>(this, m_record.get(), m_start.get());
    m_endPage = std::make_unique<CDeviceBRStartEndDlg>(CDeviceBRStartEndDlg::kEndPage, this, m_end.get(), m_start.get());
    std::vector<CChildDlg*> pages = {m_startPage.get(), m_conditionsPage.get(), m_endPage.get()};
    if (!IsTW2200()) {
        m_preTriggerPage = std::make_unique<CDeviceBRPreTriggerDlg>(this, m_preTrigger.get(), m_alarms.get());
        pages.push_back(m_preTriggerPage.get());
    }
    for (CChildDlg* page : pages) {
        if (!page->CreateChild(this)) {
            Stop(S(IDS_TW8400_BR_READ_FAILED));
            continue;
        }
        const platform::Size size = page->GetChildClientSize();
        const int left = std::max(kPageLeft, (kWidth - size.cx) / 2);
        page->MoveChild(platform::Rect{left, kPageTop, left + size.cx, kPageTop + size.cy});
    }
    for (uint32_t id : {IDS_TW8400_BR_TAB_START, IDS_TW8400_BR_TAB_CONDITIONS, IDS_TW8400_BR_TAB_END})
        AddString(IDC_TABS, S(id));
    if (m_preTriggerPage)
        AddString(IDC_TABS, S(IDS_TW8400_BR_TAB_PRETRIGGER));
    SetCurSel(IDC_TABS, kTabStart);
    SwitchPage();
    return true;
}

bool CDeviceBodyRecordDlg::IsReadOnly() const
{
    return !m_device || m_device->GetDeviceStatus() != 0 || m_device->IsInternalFile();
}

bool CDeviceBodyRecordDlg::StartRepeatsDaily() const { return m_start->m_eachCycle && m_start->m_dateOn; }

void CDeviceBodyRecordDlg::SelectTab(int tab)
{
    SetCurSel(IDC_TABS, tab);
    SwitchPage();
}

void CDeviceBodyRecordDlg::SwitchPage()
{
    const int tab = GetCurSel(IDC_TABS);
    m_startPage->ShowChild(tab == kTabStart);
    m_conditionsPage->ShowChild(tab == kTabConditions);
    m_endPage->ShowChild(tab == kTabEnd);
    if (m_preTriggerPage)
        m_preTriggerPage->ShowChild(tab == kTabPreTrigger);
    if (m_firstSelection) {
        m_startPage->SaveStartConditions();
        m_endPage->SaveStartConditions();
        m_conditionsPage->StorePage();
        m_conditionsPage->ReapplyEnabling();
    }
    // What the start page shows now decides the others.
    m_startPage->SaveStartConditions();
    if (StartRepeatsDaily()) {
        // A start every day has no end of its own.
        m_end->m_levelTrigger = m_end->m_dateOn = m_end->m_alarmOn = m_end->m_remoteOn = 0;
        if (m_firstSelection || tab == kTabEnd)
            m_endPage->LoadStartConditions();
    }
    if (IsReadOnly()) {
        const bool internal = m_device && m_device->IsInternalFile();
        m_startPage->EnableStartControls(internal ? CDeviceBRStartEndDlg::kStateView : CDeviceBRStartEndDlg::kStateOff);
        if (internal)
            m_conditionsPage->EnableControls(CDeviceBRAssumptionDlg::kStateView);
        else
            m_conditionsPage->EnableControls(CDeviceBRAssumptionDlg::kStateView);
        m_endPage->EnableStartControls(internal && !StartRepeatsDaily() ? CDeviceBRStartEndDlg::kStateView
                                                                        : CDeviceBRStartEndDlg::kStateOff);
        Enable(IDC_OK, false);
        Enable(IDC_APPLY, false);
    } else if (StartRepeatsDaily()) {
        m_endPage->EnableStartControls(CDeviceBRStartEndDlg::kStateLocked);
        m_conditionsPage->EnableControls(CDeviceBRAssumptionDlg::kStateTimerOnly);
    } else {
        m_endPage->EnableStartControls(CDeviceBRStartEndDlg::kStateEdit);
        m_conditionsPage->EnableControls(CDeviceBRAssumptionDlg::kStateEdit);
    }
    m_endPage->NormaliseDate();
    m_endPage->NormaliseTime();
    m_firstSelection = false;
    m_lastTab = tab;
}

void CDeviceBodyRecordDlg::Collect()
{
    m_unwritten = true;
    m_startPage->SaveStartConditions();
    m_start->Save(CBRStartEndCond::kStart);
    m_start->SaveAlarmTable(CBRStartEndCond::kStart);
    m_endPage->SaveStartConditions();
    if (StartRepeatsDaily())
        m_end->m_levelTrigger = m_end->m_dateOn = m_end->m_alarmOn = m_end->m_remoteOn = 0;
    m_end->Save(CBRStartEndCond::kEnd);
    m_end->SaveAlarmTable(CBRStartEndCond::kEnd);
    m_conditionsPage->StorePage();
    m_conditionsPage->ReapplyEnabling();
    m_record->Save();
    if (m_preTriggerPage) {
        m_preTriggerPage->SavePage();
        m_preTrigger->Save();
    }
}

bool CDeviceBodyRecordDlg::Write(bool closing)
{
    if (!m_device || IsReadOnly())
        return false;
    // A start already past would never come: nothing is written and the
    // sheet stays on the start page.
    if (m_startPage->TellIfStartInPast()) {
        SelectTab(kTabStart);
        return false;
    }
    Collect();
    const int result = m_device->SetTriggerInf_TW(1);
    if (result == 1) {
        m_device->SetTriggerState(3);
        // What the instrument now holds is what a later Cancel keeps.
        m_before.Take(m_device);
        m_unwritten = false;
    } else {
        // Name the setting the instrument refused; the sheet keeps the user's values.
        std::string text = S(closing ? IDS_TW8400_BR_WRITE_FAILED : IDS_TW8400_PARAMETER_REFUSED);
        const std::string mnemonic = m_device->GetDriver() ? m_device->GetDriver()->GetLastMnemonic() : std::string();
        if (!mnemonic.empty()) {
            char at[256];
            std::snprintf(at, sizeof at, S(IDS_TW8400_BR_WRITE_FAILED_AT).c_str(), mnemonic.c_str());
            text += "\n";
            text += at;
        }
        Stop(text);
    }
    NotifyDevice();
    return result == 1;
}

void CDeviceBodyRecordDlg::NotifyDevice()
{
    int ch = 0;
    if (m_device->GetModel().IsTW2200()) {
        ch = 1;
    } else {
        for (int32_t unit = 1; unit <= 30 && ch == 0; ++unit)
            if (m_device->IsScannerUsable(unit))
                ch = m_device->Get1stChOnUnit(unit);
    }
    if (CAmp* amp = ch > 0 ? m_device->GetAmpPtr(ch) : nullptr)
        amp->DoCallBackFunc(6, 0);
}

void CDeviceBodyRecordDlg::OnCancel()
{
    if (m_unwritten)
        m_before.Restore();
    EndDialog(0);
}

void CDeviceBodyRecordDlg::OnOK()
{
    if (!IsReadOnly() && !Write(true))
        return;
    EndDialog(0);
}
