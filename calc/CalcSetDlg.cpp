/*
 * Shows the calculation channels of one CCalc in a list and lets the user add to them or change
 * them. Additions are requested through the callback, changes are made by the channel's own
 * dialog, and after either the list is rebuilt from the CCalc, which holds the real state.
 * OnInitDialog copies the records first, and Cancel uses those copies to undo what has been done
 * since. m_row ties the handlers together: it is the 0-based list row, while channels are numbered
 * from 1.
 */
#include "calc/CalcSetDlg.h"

#include <algorithm>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcFuncListDlg.h"
#include "calc/CalcStrings.h"
#include "framework/Settings.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {
constexpr int IDC_LABEL_KIND = 3012;
} // namespace

// calc may be null: the list then stays empty and there is nothing to roll back. message and owner
// are only kept to be handed to the channel dialogs.
CCalcSetDlg::CCalcSetDlg(CCalc* calc, platform::MessageTarget* parent, uint32_t message,
                         platform::MessageTarget* owner)
    : CChildDlg(parent, CalcString(3700), false), m_calc(calc), m_message(message), m_owner(owner)
{
}

// Runs while the members are still alive, which the handlers reach through their captured this.
CCalcSetDlg::~CCalcSetDlg() { Dialog::DestroyWindow(); }

void CCalcSetDlg::SetCallBack(CallBack callBack, void* context) { m_callBack.Set(callBack, context); }

// Code 2 carries a kind number, code 3 the address of a CALC_INF, and kNoticeChanged carries 0.
int CCalcSetDlg::DoCallBack(uint32_t code, intptr_t data) { return m_callBack(code, data); }

void CCalcSetDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_LABEL_KIND, ControlKind::Static, CalcString(3701), {8, 10, 130, 30}},
                 {IDC_KIND, ControlKind::DropList, {}, {134, 8, 520, 30}},
                 {IDC_ADD, ControlKind::Button, CalcString(3705), {528, 6, 640, 32}},
                 {IDC_LIST, ControlKind::ListView, {}, {8, 40, 640, 300}},
                 {IDC_CHANGE, ControlKind::Button, CalcString(3706), {8, 308, 150, 334}},
                 {IDC_REGISTERED, ControlKind::Button, CalcString(3707), {158, 308, 330, 334}},
                 {IDC_OK, ControlKind::DefaultButton, CalcString(3708), {452, 308, 544, 334}},
                 {IDC_CANCEL, ControlKind::Button, CalcString(3709), {548, 308, 640, 334}}},
                {648, 342});
}

bool CCalcSetDlg::OnInitDialog()
{
    for (const int kind : kKinds) {
        // Kinds 0 to 8 have their titles at 3501 to 3509. Kind 9 would fall on 3510, an expression
        // format, so its title is taken from 3524.
        const int row = AddString(IDC_KIND, CalcString(kind == 9 ? 3524 : uint32_t(3501 + kind)));
        // The row is not the kind: row 0 holds kind 9 and row 1 holds kind 0. The item data keeps
        // the real number for AddChannel.
        SetItemData(IDC_KIND, row, uintptr_t(kind));
    }
    SetCurSel(IDC_KIND, 0);
    // Column widths are multiples of a blank's width; at least 1 keeps them above zero if the
    // measurement gives 0.
    const int blank = std::max(1, MeasureText(IDC_LIST, " ").cx);
    InsertColumn(IDC_LIST, 0, CalcString(3702), blank * 16);
    // The kinds' titles are read whole: the column is never narrower than the longest.
    int typeWidth = blank * 26;
    for (const int kind : kKinds)
        typeWidth = std::max(typeWidth, MeasureText(IDC_LIST, CalcString(kind == 9 ? 3524 : uint32_t(3501 + kind))).cx + 16);
    InsertColumn(IDC_LIST, 1, CalcString(3703), typeWidth);
    InsertColumn(IDC_LIST, 2, CalcString(3704), blank * 122);
    On(IDC_LIST, platform::Notify::ItemChanged, [this](platform::NotifyInfo& info) {
        // A notice without an item leaves the last row in force.
        if (info.item >= 0)
            m_row = info.item;
    });
    On(IDC_LIST, platform::Notify::DoubleClick, [this](platform::NotifyInfo& info) {
        if (info.item >= 0)
            m_row = info.item;
        ChangeSetting();
    });
    On(IDC_ADD, platform::Notify::Clicked, [this] { AddChannel(); });
    On(IDC_CHANGE, platform::Notify::Clicked, [this] { ChangeSetting(); });
    On(IDC_REGISTERED, platform::Notify::Clicked, [this] { AddRegistered(); });
    On(IDC_OK, platform::Notify::Clicked, [this] { EndDialog(platform::IDOK); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
    // The records are copied, not pointed to, so later edits in the channels do not reach them.
    m_opened.clear();
    for (int n = 1; m_calc && n <= m_calc->GetCalcChNum(); ++n)
        if (const CALC_INF* inf = m_calc->GetCalcInfPtr(n))
            m_opened.push_back(*inf);
    FillList();
    return true;
}

void CCalcSetDlg::FillList()
{
    if (!IsCreated())
        return;
    DeleteAllItems(IDC_LIST);
    const int count = m_calc ? m_calc->GetCalcChNum() : 0;
    for (int n = 1; n <= count; ++n) {
        CCalcCh* channel = m_calc->GetCalcCh(n);
        std::string title, formula;
        channel->GetFuncTitle(title);
        channel->GetCalcFormula(formula);
        InsertItem(IDC_LIST, n - 1, "F" + std::to_string(n));
        SetItemText(IDC_LIST, n - 1, 1, title);
        SetItemText(IDC_LIST, n - 1, 2, formula);
    }
    // Keeps the row inside the list after channels have gone: row 5 with 3 channels left becomes
    // 2, and an empty list gives 0.
    m_row = std::clamp(m_row, 0, std::max(count - 1, 0));
    if (count > 0)
        SelectRow(IDC_LIST, m_row);
}

void CCalcSetDlg::Reload()
{
    if (!IsCreated())
        return;
    // m_kindIndex changes only in AddChannel, so the combo returns to the kind last added, not to
    // a choice made since.
    SetCurSel(IDC_KIND, m_kindIndex);
    FillList();
}

void CCalcSetDlg::AddChannel()
{
    // No selection is a negative index and counts as the first row, the formula.
    m_kindIndex = std::max(GetCurSel(IDC_KIND), 0);
    DoCallBack(2, intptr_t(GetItemData(IDC_KIND, m_kindIndex)));
    // The new channel is the one to change next.
    if (m_calc)
        m_row = std::max(m_calc->GetCalcChNum() - 1, 0);
    FillList();
}

void CCalcSetDlg::ChangeSetting()
{
    // Row 0 is channel 1. Without such a channel the method ends before a dialog is made.
    CCalcCh* channel = m_calc ? m_calc->GetCalcCh(m_row + 1) : nullptr;
    if (!channel)
        return;
    std::unique_ptr<CCalcChSetDlg> dialog = CCalcChSetDlg::Make(channel->GetCalcInfPtr()->GetType(), true);
    if (dialog)
        dialog->DoModal(channel, this, m_message, m_owner);
    FillList();
}

void CCalcSetDlg::AddRegistered()
{
    CCalcFuncListDlg list(GetIniFileName());
    if (list.DoModal() == platform::IDOK) {
        if (const std::optional<CALC_INF> inf = list.Selected()) {
            // The address is that of a local copy which ends with this block, so the receiver must
            // copy the record during the call.
            DoCallBack(3, reinterpret_cast<intptr_t>(&*inf));
            if (m_calc)
                m_row = std::max(m_calc->GetCalcChNum() - 1, 0);
        }
    }
    FillList();
}

// Nothing is left to store: additions and changes reached the CCalc when they were made.
void CCalcSetDlg::OnOK() { EndDialog(platform::IDOK); }

void CCalcSetDlg::OnCancel()
{
    // The roll-back comes before Reload so that the list is filled from the restored channels.
    RollBack();
    Reload();
    EndDialog(platform::IDCANCEL);
}

void CCalcSetDlg::RollBack()
{
    if (!m_calc)
        return;
    bool changed = false;
    // Channels are only ever appended here: those beyond the first ones are new.
    while (m_calc->GetCalcChNum() > int(m_opened.size())) {
        // Deleting from the end leaves the numbers of the remaining channels alone: with 2 opened
        // and 4 present, channel 4 goes, then 3.
        m_calc->DeleteCalcCh(m_calc->GetCalcChNum());
        changed = true;
    }
    for (size_t i = 0; i < m_opened.size(); ++i) {
        CCalcCh* channel = m_calc->GetCalcCh(int(i) + 1);
        const CALC_INF* now = channel ? channel->GetCalcInfPtr() : nullptr;
        // Records are compared byte by byte; an untouched channel is not set again and causes no
        // notice.
        if (!now || std::equal(now->data(), now->data() + now->size(), m_opened[i].data()))
            continue;
        channel->SetCalcInf(m_opened[i]);
        changed = true;
    }
    // One notice covers the whole roll-back, however many channels it changed.
    if (changed)
        DoCallBack(CCalc::kNoticeChanged, 0);
}

void CCalcSetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kMsgReload)
        Reload();
}
