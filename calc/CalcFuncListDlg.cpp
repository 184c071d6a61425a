/*
 * Shows the usable registered expressions in a list and hands the chosen record to the caller.
 * Rows are not entries: m_rows maps each row to its position in the function list, and is rebuilt
 * after every removal. Removals change only the list in memory until the dialog ends with OK;
 * cancelling leaves the file as it was.
 */
#include "calc/CalcFuncListDlg.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

#include "calc/CalcStrings.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

// The Delete key in the list removes the selected row.
class DeleteKeyFilter : public QObject {
public:
    DeleteKeyFilter(QObject* parent, CCalcFuncListDlg& dialog) : QObject(parent), m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            m_dialog.RemoveSelected();
            // Returning true ends the handling here, so the list itself does not see the key.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CCalcFuncListDlg& m_dialog;
};

} // namespace

CCalcFuncListDlg::CCalcFuncListDlg(std::string iniPath)
    : CChildDlg(nullptr, CalcString(3710), false), m_list(std::move(iniPath))
{
}

// The window goes while the members its handlers use still exist.
CCalcFuncListDlg::~CCalcFuncListDlg() { Dialog::DestroyWindow(); }

void CCalcFuncListDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_LIST, ControlKind::ListView, {}, {8, 8, 512, 260}},
                 {IDC_REMOVE, ControlKind::Button, CalcString(3715), {8, 268, 108, 294}},
                 {IDC_SELECT, ControlKind::DefaultButton, CalcString(3714), {320, 268, 412, 294}},
                 {platform::IDCANCEL, ControlKind::Button, CalcString(3709), {420, 268, 512, 294}}},
                {520, 302});
}

bool CCalcFuncListDlg::OnInitDialog()
{
    InsertColumn(IDC_LIST, 0, CalcString(3711), 30);
    InsertColumn(IDC_LIST, 1, CalcString(3712), 150);
    InsertColumn(IDC_LIST, 2, CalcString(3713), 300);
    m_list.Read();
    FillList();
    if (!m_rows.empty()) {
        // The handler that tracks the selection is connected further down, so the first row is
        // recorded by hand.
        m_selected = 0;
        SelectRow(IDC_LIST, 0);
    }
    On(IDC_LIST, platform::Notify::ItemChanged, [this](platform::NotifyInfo& info) { m_selected = info.item; });
    On(IDC_LIST, platform::Notify::DoubleClick, [this](platform::NotifyInfo& info) {
        const int row = info.item >= 0 ? info.item : GetSelectedRow(IDC_LIST);
        if (row >= 0 && row < int(m_rows.size())) {
            // Selected reads m_selected, so it must name the clicked row before the dialog ends.
            m_selected = row;
            OnOK();
        }
    });
    On(IDC_REMOVE, platform::Notify::Clicked, [this] { RemoveSelected(); });
    // The list is the filter's parent and deletes it with itself.
    if (QWidget* list = Control(IDC_LIST))
        list->installEventFilter(new DeleteKeyFilter(list, *this));
    return true;
}

void CCalcFuncListDlg::FillList()
{
    DeleteAllItems(IDC_LIST);
    // With entries 0 and 2 usable and 1 damaged, m_rows is {0, 2}: row 1 shows number 2 and stands
    // for entry 2.
    m_rows = m_list.Usable();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const CALC_INF& inf = m_list.Entries()[size_t(m_rows[r])].inf;
        InsertItem(IDC_LIST, int(r), std::to_string(r + 1));
        SetItemText(IDC_LIST, int(r), 1, inf.GetComment());
        SetItemText(IDC_LIST, int(r), 2, inf.GetFormula());
    }
}

void CCalcFuncListDlg::RemoveSelected()
{
    // The row is copied first, since refilling the list may raise ItemChanged, which overwrites
    // m_selected.
    const int row = GetSelectedRow(IDC_LIST) >= 0 ? GetSelectedRow(IDC_LIST) : m_selected;
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_list.Remove(m_rows[size_t(row)]);
    m_changed = true;
    FillList();
    // The row at the same place, or the new last row.
    m_selected = m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1);
    SelectRow(IDC_LIST, m_selected);
}

std::optional<CALC_INF> CCalcFuncListDlg::Selected() const
{
    // Works from the members and not the list control, so the answer does not depend on the window
    // still being there.
    if (m_selected < 0 || m_selected >= int(m_rows.size()))
        return std::nullopt;
    return m_list.Entries()[size_t(m_rows[size_t(m_selected)])].inf;
}

void CCalcFuncListDlg::OnOK()
{
    if (m_changed) {
        // A failed rewrite is reported, but the dialog still ends with OK and the chosen record
        // stays available.
        if (!m_list.Rewrite())
            platform::GetUi().MessageBox(CalcString(3733), {}, platform::MB_OK | platform::MB_ICONWARNING);
        m_changed = false;
    }
    EndDialog(platform::IDOK);
}

void CCalcFuncListDlg::OnCancel() { EndDialog(platform::IDCANCEL); }
