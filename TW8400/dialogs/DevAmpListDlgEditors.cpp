// CDevAmpListDlg: the editors laid over the table's cells and what they
// write into the channels, the channel window, the balance and the unit's
// own actions.

#include "TW8400/dialogs/DevAmpListDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/UnitList.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanGroupDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogNumbers.h"
#include "platform/ui/Ui.h"

using platform::Rect;
using T = CAmpTW2200General;
using Dlg = CDevAmpListDlg;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr int kEditors[] = {Dlg::IDC_EDIT_NAME,       Dlg::IDC_EDIT_TYPE,       Dlg::IDC_EDIT_RANGE,
                            Dlg::IDC_EDIT_GAUGE,      Dlg::IDC_EDIT_RJC,        Dlg::IDC_EDIT_DECIMAL,
                            Dlg::IDC_EDIT_CONVERSION, Dlg::IDC_EDIT_INPUT_MIN,  Dlg::IDC_EDIT_INPUT_MAX,
                            Dlg::IDC_EDIT_OUTPUT_MIN, Dlg::IDC_EDIT_OUTPUT_MAX, Dlg::IDC_EDIT_UNIT};
// Editors that take a new selection at once.
constexpr int kCommitOnSelection[] = {Dlg::IDC_EDIT_TYPE, Dlg::IDC_EDIT_RANGE, Dlg::IDC_EDIT_RJC,
                                      Dlg::IDC_EDIT_DECIMAL, Dlg::IDC_EDIT_CONVERSION, Dlg::IDC_EDIT_UNIT};
// Two settings closer than this count as the same, so retyping what a cell already shows sends
// nothing: a stored 2.0 and a typed 2.000005 differ by 0.000005 and leave the channel alone.
constexpr double kSame = 0.00001;
constexpr int kOn = 1; // the "ON" item of the ON/OFF editors

bool IsSwitch(int32_t type) { return type == T::INPUT_DI || type == T::INPUT_CONTACT; }
// Input types without a measured quantity to scale. EditorFor uses this to withhold the decimal
// point, conversion and most scaling editors from them.
bool NoMeasure(int32_t type) { return type == T::INPUT_NONE || IsSwitch(type); }

// Null when the list control is missing or is no QTreeWidget, so callers test the result before
// using it.
QTreeWidget* TreeOf(const platform::Dialog& dlg) { return qobject_cast<QTreeWidget*>(dlg.Control(Dlg::IDC_LIST)); }

void Tell(uint32_t id, const std::string& caption = {})
{
    platform::GetUi().MessageBox(S(id), caption, platform::MB_OK | platform::MB_ICONERROR);
}

// The channel's four scaling values checked against its range in order;
// each refused one is stored as corrected. False when one was refused.
bool RecheckScaling(CAmpTW2200General& a)
{
    // A refusal does not end the run: the remaining values are still checked, and the result only
    // remembers that one of the four failed. After a refusal v holds the corrected value, which is
    // why it can be stored directly.
    bool all = true;
    double v = a.GetInputMin();
    if (!a.CheckAndSetInputMin(v)) {
        a.SetInputMin(v);
        all = false;
    }
    v = a.GetInputMax();
    if (!a.CheckAndSetInputMax(v)) {
        a.SetInputMax(v);
        all = false;
    }
    v = a.GetOutputMin();
    if (!a.CheckAndSetOutputMin(v)) {
        a.SetOutputMin(v);
        all = false;
    }
    v = a.GetOutputMax();
    if (!a.CheckAndSetOutputMax(v)) {
        a.SetOutputMax(v);
        all = false;
    }
    return all;
}

// An editor losing the focus to anything but its own pop-up list commits.
class CommitOnFocusOut : public QObject {
public:
    // The editor is passed as parent, so the filter is destroyed together with the editor it
    // watches.
    CommitOnFocusOut(std::function<void()> commit, QObject* parent) : QObject(parent), m_commit(std::move(commit)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Opening a combo box's drop-down takes the focus with PopupFocusReason; committing then
        // would hide the editor before the user could choose. Other reasons commit, switching to
        // another window included. The cast is valid only because the event type is tested first.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            m_commit();
        // False lets the editor handle the event itself as well; the filter only listens.
        return false;
    }

private:
    std::function<void()> m_commit;
};

} // namespace

// ---- signals ----

void CDevAmpListDlg::ConnectSignals()
{
    // Several triggers end in CommitEditor for one editor: loss of focus, the Enter key and, for
    // some combo boxes, a new selection. They may follow one another for a single edit, and
    // CommitEditor ignores those that come while it runs or after the editor is hidden.
    QTreeWidget* tree = TreeOf(*this);
    if (tree) {
        QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this, tree](QTreeWidgetItem* item, int column) {
            OnClickCell(tree->indexOfTopLevelItem(item), column);
        });
        // An editor is placed over its cell once, by LayEditor, and does not follow it. When a
        // column changes width the editor is therefore hidden, while the balance buttons are laid
        // out again.
        QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [this] {
            HideEditors();
            LayExecuteButtons();
        });
        // The balance buttons move with their cells as the table scrolls sideways.
        QObject::connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, tree, [this] {
            HideEditors();
            LayExecuteButtons();
        });
    }
    On(IDC_LIST, platform::Notify::DoubleClick, [this](platform::NotifyInfo& info) { OnDoubleClickRow(info.item); });
    for (int id : kEditors) {
        QWidget* w = Control(id);
        if (!w)
            continue;
        w->installEventFilter(new CommitOnFocusOut([this, id] { CommitEditor(id); }, w));
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            QObject::connect(edit, &QLineEdit::returnPressed, edit, [this, id] { CommitEditor(id); });
        // Only an editable combo box has a line edit; the others have no Enter signal to connect
        // here.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, combo, [this, id] { CommitEditor(id); });
    }
    for (int id : kCommitOnSelection)
        On(id, platform::Notify::SelChange, [this, id] { CommitEditor(id); });
    // OnExecute counts rows from 1 while the control ids count from 0: button 1102 calls
    // OnExecute(1) and button 1105 calls OnExecute(4).
    for (int row = 0; row < kRows; ++row)
        On(IDC_EXECUTE_FIRST + row, platform::Notify::Clicked, [this, row] { OnExecute(row + 1); });
    if (HasControl(IDC_EXECUTE_ALL))
        On(IDC_EXECUTE_ALL, platform::Notify::Clicked, [this] { OnExecuteAll(); });
    On(IDC_BURNOUT, platform::Notify::Clicked, [this] { OnBurnout(); });
    On(IDC_CLEAR_COUNT, platform::Notify::Clicked, [this] { OnClearCount(); });
    On(IDC_GROUP_SETTINGS, platform::Notify::Clicked, [this] { OnGroupSettings(); });
}

// ---- opening an editor ----

int CDevAmpListDlg::EditorFor(int row, int column) const
{
    const CAmpTW2200General* amp = ChannelOfRow(row);
    if (!amp || !m_device)
        return 0;
    // The answer depends on the channel's present type and conversion, so the same column may open
    // an editor for one row and none for the next. A thermocouple without conversion, for example,
    // gets the unit and RJC editors but no input or output limits; with conversion on it gets
    // those as well.
    const int32_t type = amp->GetInputType();
    const bool conversion = amp->GetConversionOn() != 0;
    // Only the type and range columns depend on the device allowing settings; the others are
    // decided by the channel alone.
    const bool settings = m_device->IsSettingEnable() != 0;
    switch (column) {
    case kColName: return type != T::INPUT_NONE ? IDC_EDIT_NAME : 0;
    case kColType: return settings ? IDC_EDIT_TYPE : 0;
    case kColRange: return settings && type != T::INPUT_NONE ? IDC_EDIT_RANGE : 0;
    case kColGauge: return type == T::INPUT_STRAIN ? IDC_EDIT_GAUGE : 0;
    case kColRjc: return type == T::INPUT_TC ? IDC_EDIT_RJC : 0;
    case kColDecimal: return NoMeasure(type) ? 0 : IDC_EDIT_DECIMAL;
    case kColConversion: return NoMeasure(type) ? 0 : IDC_EDIT_CONVERSION;
    case kColInputMin: return conversion && !NoMeasure(type) ? IDC_EDIT_INPUT_MIN : 0;
    case kColInputMax: return conversion && !NoMeasure(type) ? IDC_EDIT_INPUT_MAX : 0;
    case kColOutputMin:
        // Unlike the other three limits, this one also opens for INPUT_DI with conversion on; of
        // the two switch types only INPUT_CONTACT is left out.
        return conversion && type != T::INPUT_NONE && type != T::INPUT_CONTACT ? IDC_EDIT_OUTPUT_MIN : 0;
    case kColOutputMax: return conversion && !NoMeasure(type) ? IDC_EDIT_OUTPUT_MAX : 0;
    case kColUnit:
        return (conversion && !NoMeasure(type)) || (!conversion && type == T::INPUT_TC) ? IDC_EDIT_UNIT : 0;
    default: return 0;
    }
}

void CDevAmpListDlg::HideEditors()
{
    for (int id : kEditors)
        if (HasControl(id) && IsVisible(id))
            Show(id, false);
}

// Removes only the highlight in the table. m_editRow and m_editColumn stay as they are, so code
// running afterwards can still find the edited channel.
void CDevAmpListDlg::DeselectEdited()
{
    SelectRow(IDC_LIST, -1);
}

void CDevAmpListDlg::LayEditor(int id, int row, int column)
{
    QTreeWidget* tree = TreeOf(*this);
    QWidget* window = Widget();
    if (!tree || !window)
        return;
    // visualRect answers in the coordinates of the table's viewport, but the editor is placed in
    // the dialog's. With the viewport at (10, 60) in the window, a cell at (120, 40) measuring 80
    // by 20 gives the rectangle 130, 100, 210, 120.
    const QRect cell = tree->visualRect(tree->model()->index(row, column));
    const QPoint at = tree->viewport()->mapTo(window, cell.topLeft());
    MoveControl(id, Rect{at.x(), at.y(), at.x() + cell.width(), at.y() + cell.height()});
    Show(id, true);
    Enable(id, true);
    // Editor and table overlap, so the editor has to be brought to the front to be seen.
    if (QWidget* w = Control(id))
        w->raise();
    // The focus comes last, since a disabled control cannot take it. It is also needed for the
    // commit: an editor that never had the focus cannot lose it, and a click elsewhere would not
    // store its text.
    SetFocus(id);
}

// Remembers the cell as the edited one, then either lets the user choose a colour or fills the
// fitting editor from the channel and lays it over the cell. Nothing is written to a channel here
// except a colour; the other settings wait for CommitEditor, which finds the channel through
// m_editRow.
void CDevAmpListDlg::OnClickCell(int row, int column)
{
    if (m_editRow >= 0)
        DeselectEdited();
    m_editRow = row;
    m_editColumn = column;
    // A click that belongs to no top-level row arrives as row -1, because indexOfTopLevelItem
    // returns that for an item it does not find.
    if (row < 0 || column < 0) {
        m_editRow = m_editColumn = -1;
        HideEditors();
        return;
    }
    CAmpTW2200General* amp = ChannelOfRow(row);
    if (!amp) {
        HideEditors();
        return;
    }
    if (column == kColColor) {
        HideEditors();
        // Asked before the colour chooser opens, so the user does not pick a colour in vain.
        // ChangeChannels asks again, because the instrument may have become busy while the chooser
        // was open.
        if (!IsBusy())
            if (auto colour = platform::GetUi().ChooseColor(amp->GetAmpInfPtr()->GetColor())) {
                const uint32_t chosen = *colour;
                ChangeChannels([chosen](CAmpTW2200General& a) {
                    // With "ALL" some channels may already have the chosen colour; returning false
                    // keeps them from being sent again.
                    if (a.GetAmpInfPtr()->GetColor() == chosen)
                        return false;
                    a.SetColor(chosen);
                    return true;
                });
            }
        UpdateList(false);
        return;
    }
    const int editor = EditorFor(row, column);
    HideEditors();
    if (!editor)
        return;
    m_committing = true; // filling an editor is no change
    const std::string scale = S(IDS_TW8400_VALUE_FORMAT);
    switch (editor) {
    case IDC_EDIT_NAME: SetText(editor, amp->GetChannelComment()); break;
    case IDC_EDIT_TYPE: {
        ResetContent(editor);
        std::vector<int32_t> types;
        amp->GetOfferedInputTypes(types);
        for (int32_t t : types) {
            const int i = AddString(editor, T::GetInputTypeName(t));
            // The code passes through intptr_t so that a negative one survives the unsigned item
            // data: -1 is stored with all bits set and becomes -1 again when CommitEditor casts it
            // back.
            SetItemData(editor, i, uintptr_t(intptr_t(t)));
            if (t == amp->GetInputType())
                SetCurSel(editor, i);
        }
        break;
    }
    case IDC_EDIT_RANGE: {
        ResetContent(editor);
        std::vector<int32_t> ranges;
        T::GetRangeList(amp->GetInputType(), ranges);
        for (int32_t r : ranges) {
            const int i = AddString(editor, T::GetRangeName(r, amp->GetModel()));
            SetItemData(editor, i, uintptr_t(intptr_t(r)));
            if (r == amp->GetRange())
                SetCurSel(editor, i);
        }
        if (ranges.empty()) {
            // This early return has to release the guard itself. Left set, it would make
            // CommitEditor ignore each later edit.
            m_committing = false;
            return;
        }
        break;
    }
    // The record holds the gauge factor in hundredths: 205 is shown as "2.05".
    case IDC_EDIT_GAUGE: SetText(editor, FormatDialogNumber(amp->GetAmpInfPtr()->I32(82) / 100.0, "%.2f")); break;
    // The stored flag runs opposite to the editor: 0 is the "ON" item and any other value is item
    // 0. CommitEditor turns it round in the same way.
    case IDC_EDIT_RJC: SetCurSel(editor, amp->GetZerocon() == 0 ? kOn : 0); break;
    // The item's index is the number of decimals itself. A stored value beyond the list selects
    // the last item: with five items, 0 to 4, a stored 6 selects 4.
    case IDC_EDIT_DECIMAL: SetCurSel(editor, std::min(amp->GetDecimalPoint(), GetCount(editor) - 1)); break;
    case IDC_EDIT_CONVERSION: SetCurSel(editor, amp->GetConversionOn() ? kOn : 0); break;
    case IDC_EDIT_INPUT_MIN: SetText(editor, FormatDialogNumber(amp->GetInputMinOnUse(), scale.c_str())); break;
    case IDC_EDIT_INPUT_MAX: SetText(editor, FormatDialogNumber(amp->GetInputMaxOnUse(), scale.c_str())); break;
    case IDC_EDIT_OUTPUT_MIN: SetText(editor, FormatDialogNumber(amp->GetOutputMinOnUse(), scale.c_str())); break;
    case IDC_EDIT_OUTPUT_MAX: SetText(editor, FormatDialogNumber(amp->GetOutputMaxOnUse(), scale.c_str())); break;
    case IDC_EDIT_UNIT: {
        ResetContent(editor);
        const CUnitList units(amp->GetConversionOn() ? 0 : 1, amp->GetModel());
        // Code 0 in the list stands for the channel's default unit. A channel whose unit code
        // equals its default therefore selects the item with code 0, not one carrying the actual
        // code.
        const int32_t code = amp->GetUnitCode() == amp->GetDefaultUnit() ? 0 : amp->GetUnitCode();
        for (int32_t i = 0; i < units.GetCount(); ++i) {
            const int k = AddString(editor, units.GetName(i));
            SetItemData(editor, k, uintptr_t(intptr_t(units.GetCode(i))));
            if (units.GetCode(i) == code)
                SetCurSel(editor, k);
        }
        // Code -1 marks a unit the user typed, so no list item is selected and the text itself
        // goes into the editor.
        if (amp->GetUnitCode() == -1) {
            SetCurSel(editor, -1);
            SetText(editor, amp->GetUserUnit());
        }
        break;
    }
    default: break;
    }
    m_committing = false;
    LayEditor(editor, row, column);
}

// ---- committing an editor ----

void CDevAmpListDlg::ChangeChannels(const std::function<bool(CAmpTW2200General&)>& change)
{
    CAmpTW2200General* edited = ChannelOfRow(m_editRow);
    if (!edited)
        return;
    if (IsBusy()) {
        // The instrument takes no setting now: nothing changes.
        Tell(IDS_TW8400_INSTRUMENT_BUSY);
        return;
    }
    // The type is read before the first change, because the change may itself be a new input type.
    // If the edited channel's type were read again in the loop, rows after it would be compared
    // with the new type and be missed.
    const int32_t type = edited->GetInputType();
    std::vector<int> changed;
    if (GetCheck(IDC_ALL)) {
        for (int row = 0; row < kRows; ++row) {
            CAmpTW2200General* amp = ChannelOfRow(row);
            // Example with "ALL" and row 2 edited: a disabled row 4 of the same type is skipped,
            // whereas row 2 is changed even when disabled. The call to change stands last, so it
            // runs only on channels that passed the other tests.
            if (amp && amp->GetInputType() == type && (amp->GetAmpEnable() || row == m_editRow) && change(*amp))
                changed.push_back(row);
        }
    } else if (change(*edited)) {
        changed.push_back(m_editRow);
    }
    bool told = false;
    // Sending begins only after the channels have been changed, and a failure does not stop the
    // rest from being sent. The user is told once, however many rows fail.
    for (int row : changed)
        if (!TW2Apply(row) && !told) {
            Tell(IDS_TW8400_CHANNEL_NOT_SENT);
            told = true;
        }
    for (int row : changed)
        SetListItemData(row);
    // A new input type may have turned a row into a strain channel or away from one, which decides
    // whether it offers a balance button.
    LayExecuteButtons();
}

// Sends one row. A row without a channel counts as success, since there is nothing to send. The
// busy test is repeated here because the state may have changed since ChangeChannels looked; the
// table is then rewritten from the channels and the row reported as not sent.
bool CDevAmpListDlg::TW2Apply(int row)
{
    CAmp* amp = AmpOfRow(row);
    if (!amp)
        return true;
    if (IsBusy()) {
        UpdateList(false);
        return false;
    }
    return amp->DoCallBackFunc(6, 0) != 0;
}

// Takes the open editor's content into the channel or channels. Only a visible editor commits,
// which makes a second trigger for the same edit harmless: Enter hides the editor, and the loss of
// focus that follows finds nothing to do.
void CDevAmpListDlg::CommitEditor(int id)
{
    if (m_committing || !HasControl(id) || !IsVisible(id))
        return;
    // Set before the editor is hidden, because hiding it or opening a message box takes the focus
    // away and would call this method again in the middle of the commit.
    m_committing = true;
    Show(id, false);
    const std::string text = GetText(id);
    const int sel = GetCurSel(id);
    // Without a selected item the data is 0, which could pass for a real code. The list cases
    // therefore test sel, not data.
    const uintptr_t data = sel >= 0 ? GetItemData(id, sel) : 0;
    switch (id) {
    case IDC_EDIT_NAME:
        ChangeChannels([&](CAmpTW2200General& a) {
            AMP_INF& rec = *a.GetAmpInfPtr();
            const std::string before = rec.GetComment();
            rec.SetComment(text);
            // Compared after storing, so the test sees the name in the form the record keeps; a
            // text that ends up the same there is not sent.
            return rec.GetComment() != before;
        });
        break;
    case IDC_EDIT_TYPE:
        if (sel >= 0)
            ChangeChannels([t = int32_t(intptr_t(data))](CAmpTW2200General& a) { return a.SetInputType(t) != 0; });
        break;
    case IDC_EDIT_RANGE:
        if (sel >= 0)
            ChangeChannels([r = int32_t(intptr_t(data))](CAmpTW2200General& a) {
                if (a.GetRange() == r)
                    return false;
                a.SetRange(r);
                return true;
            });
        break;
    case IDC_EDIT_DECIMAL:
        if (sel >= 0)
            ChangeChannels([sel](CAmpTW2200General& a) {
                if (a.GetDecimalPoint() == sel)
                    return false;
                a.SetDecimalPoint(sel);
                return true;
            });
        break;
    case IDC_EDIT_RJC:
        if (sel >= 0)
            ChangeChannels([external = sel == kOn ? 0 : 1](CAmpTW2200General& a) {
                if (a.GetZerocon() == external)
                    return false;
                a.SetZerocon(external);
                return true;
            });
        break;
    case IDC_EDIT_CONVERSION:
        if (sel >= 0)
            ChangeChannels([this, on = sel == kOn ? 1 : 0](CAmpTW2200General& a) {
                if ((a.GetConversionOn() != 0) == (on != 0))
                    return false;
                if (on == 0 && IsSeries2200()) {
                    // Without scaling this family's unit is its range's (a thermocouple keeps C, F or K).
                    const int32_t code = a.GetUnitCode();
                    if (a.GetInputType() != T::INPUT_TC || (code != 5 && code != 6 && code != 101))
                        a.SetUnitCode(a.GetDefaultUnit());
                }
                a.SetConversionOn(on);
                if (on == 0) {
                    // ReNewRange sets the range up afresh, so the decimals are saved before it and
                    // put back after it to keep the user's choice.
                    const int decimals = a.GetDecimalPoint();
                    a.ReNewRange();
                    a.SetDecimalPoint(decimals);
                }
                // The four values within the range, their integer forms with them.
                RecheckScaling(a);
                a.SetIniDispInf(a.GetInputMax(), 1, 1);
                return true;
            });
        break;
    case IDC_EDIT_INPUT_MIN:
    case IDC_EDIT_INPUT_MAX:
    case IDC_EDIT_OUTPUT_MIN:
    case IDC_EDIT_OUTPUT_MAX: {
        double typed = 0;
        // The text is parsed once, before a channel is touched, so an unreadable number changes
        // nothing, with or without "ALL".
        if (!ParseTypedNumber(text, typed)) {
            Tell(IDS_TW8400_NOT_A_NUMBER);
            break;
        }
        bool refused = false;
        ChangeChannels([&](CAmpTW2200General& a) {
            // Each channel starts from the typed number. The check may correct v to suit one
            // channel's range, and that correction must not carry over to the next channel.
            double v = typed;
            bool ok = true;
            double stored = 0;
            void (T::*set)(double) = nullptr;
            switch (id) {
            case IDC_EDIT_INPUT_MIN: ok = a.CheckAndSetInputMin(v); stored = a.GetInputMin(); set = &T::SetInputMin; break;
            case IDC_EDIT_INPUT_MAX: ok = a.CheckAndSetInputMax(v); stored = a.GetInputMax(); set = &T::SetInputMax; break;
            case IDC_EDIT_OUTPUT_MIN: ok = a.CheckAndSetOutputMin(v); stored = a.GetOutputMin(); set = &T::SetOutputMin; break;
            default: ok = a.CheckAndSetOutputMax(v); stored = a.GetOutputMax(); set = &T::SetOutputMax; break;
            }
            // Gathered over the channels so that one message follows the whole run instead of one
            // for each channel.
            refused = refused || !ok;
            if (std::fabs(v - stored) <= kSame)
                return false;
            (a.*set)(v);
            a.SetIniDispInf(a.GetInputMin(), 1, 1);
            a.GetCalcCoeff();
            return true;
        });
        if (refused)
            Tell(IDS_TW8400_PARAMETER_REFUSED);
        break;
    }
    case IDC_EDIT_GAUGE: {
        double typed = 0;
        if (!ParseTypedNumber(text, typed)) {
            Tell(IDS_TW8400_NOT_A_NUMBER);
            break;
        }
        // A gauge factor outside 1 to 4 is moved to the nearer limit without a message: 0.5
        // becomes 1.0 and 5.5 becomes 4.0.
        const double gauge = std::clamp(typed, 1.0, 4.0);
        ChangeChannels([gauge](CAmpTW2200General& a) {
            // The type is tested again here although the editor opens only for strain channels, so
            // the change holds to that rule whichever channel it is given.
            if (a.GetInputType() != T::INPUT_STRAIN || std::fabs(a.GetGaugeRate() - gauge) <= kSame)
                return false;
            a.SetGaugeRate(gauge);
            return true;
        });
        break;
    }
    case IDC_EDIT_UNIT: {
        CAmpTW2200General* edited = ChannelOfRow(m_editRow);
        if (!edited)
            break;
        // A chosen item brings its code and name; text typed without an item gets code -1 and is
        // checked as a user unit below.
        int32_t code = sel >= 0 ? int32_t(intptr_t(data)) : -1;
        std::string unit = sel >= 0 ? GetItemText(id, sel) : text;
        if (code == -1 && !T::CheckScaleUnit(*edited->GetAmpInfPtr(), code, unit))
            Tell(IDS_TW8400_BAD_UNIT); // the corrected unit is what is kept
        // Code 0 means the default unit, so its name is taken from the edited channel. With "ALL"
        // the same name goes to the other channels too.
        if (code == 0)
            unit = GetUnitCodeName(edited->GetDefaultUnit());
        ChangeChannels([&](CAmpTW2200General& a) {
            const bool tc = a.GetInputType() == T::INPUT_TC;
            // Without conversion only a thermocouple may change its unit, the same condition under
            // which EditorFor opens this column.
            if (!tc && !a.GetConversionOn())
                return false;
            // Only the first nine bytes of the text are compared: "kilogram/cm2" counts as
            // unchanged when the channel holds "kilogram/" under the same code.
            if (a.GetUnitCode() == code && a.GetUserUnit() == unit.substr(0, 9))
                return false;
            a.SetUnitCode(code);
            a.SetUserUnit(unit);
            // For a thermocouple without conversion the range goes with the unit, so it is renewed
            // after the unit is set. The decimals are kept across this as they are when conversion
            // is switched off.
            if (tc && !a.GetConversionOn()) {
                const int decimals = a.GetDecimalPoint();
                a.ReNewRange();
                a.SetDecimalPoint(decimals);
            }
            RecheckScaling(a);
            return true;
        });
        break;
    }
    default: break;
    }
    DeselectEdited();
    m_committing = false;
}

// Commits the cell last clicked if its column is listed. EditorFor is asked again since the
// channel may no longer offer that editor, and CommitEditor does nothing if the editor is not
// open.
void CDevAmpListDlg::OnEnter()
{
    static constexpr int kEnterColumns[] = {kColName, kColRange, kColRjc, kColConversion, kColInputMin,
                                            kColInputMax, kColOutputMin, kColOutputMax, kColUnit};
    if (std::find(std::begin(kEnterColumns), std::end(kEnterColumns), m_editColumn) == std::end(kEnterColumns))
        return;
    if (const int id = EditorFor(m_editRow, m_editColumn))
        CommitEditor(id);
}

// Returns 1 even if a commit had to tell the user of a refused value, so the result does not show
// that the edits were taken.
int CDevAmpListDlg::Apply()
{
    // An open editor commits as it would on losing the focus.
    for (int id : kEditors)
        if (HasControl(id) && IsVisible(id))
            CommitEditor(id);
    CommitCountClearPeriod();
    return 1;
}

// ---- the channel window ----

void CDevAmpListDlg::OnDoubleClickRow(int row)
{
    if (row < 0 || !AmpOfRow(row))
        return;
    // OnChangedCH finds its channel through m_editRow, so the row has to be set first.
    m_editRow = row;
    OnChangedCH();
}

void CDevAmpListDlg::OnChangedCH()
{
    CAmpTW2200General* amp = ChannelOfRow(m_editRow);
    if (!amp)
        return;
    HideEditors();
    CAmpTW2200GeneralDlg dlg(amp, amp->GetChannelNo(), m_enable, this, m_ownerMessage, m_ownerWindow);
    // The channel's live values reach the window while it runs.
    amp->SetValueDlg(&dlg);
    dlg.DoModal();
    // The window is a local object: the channel must let go of its address before this method
    // returns, or its next value would go to a destroyed window.
    amp->SetValueDlg(nullptr);
    UpdateList(false);
}

// ---- balance and the unit's actions ----

void CDevAmpListDlg::OnExecute(int row)
{
    // row counts from 1 here, unlike most row arguments of this class; the channel is looked up
    // with row - 1.
    if (!m_device || row < 1 || row > kRows)
        return;
    if (m_device->IsRecording()) {
        Tell(IDS_TW8400_INSTRUMENT_BUSY);
        return;
    }
    const bool all = GetCheck(IDC_ALL) != 0;
    bool ok = true;
    if (!IsSeries2200()) {
        // The device takes 0 for the whole unit and 1 to 10 for a single channel, which is why
        // rows are counted from 1.
        ok = m_device->DoInitialBalance(Unit(), all ? 0 : row) != 0;
        m_device->TellChannelsChanged();
    } else {
        // This family balances channel by channel, not while it monitors.
        CAmpTW2200General* edited = ChannelOfRow(row - 1);
        if (m_device->GetDeviceStatus() == 3 || !edited)
            return;
        for (int r = 0; r < kRows; ++r) {
            CAmpTW2200General* amp = ChannelOfRow(r);
            // With "ALL" this picks channels as ChangeChannels does: same type, and either enabled
            // or the row whose button was pressed. Otherwise only that row counts; button 3 gives
            // r == 2.
            const bool target = all ? amp && amp->GetInputType() == edited->GetInputType() &&
                                          (amp->GetAmpEnable() || r == row - 1)
                                    : r == row - 1;
            // A failed channel does not stop the others from being balanced; one message at the
            // end covers them.
            if (target && amp && !amp->DoInitialBalance())
                ok = false;
        }
    }
    if (all)
        UpdateList(false);
    else
        UpdateList_OneCh(row);
    if (!ok)
        Tell(IDS_TW8400_BALANCE_FAILED);
}

void CDevAmpListDlg::OnExecuteAll()
{
    if (!m_device)
        return;
    if (m_device->IsRecording()) {
        Tell(IDS_TW8400_INSTRUMENT_BUSY);
        return;
    }
    // For the 2200 series the test ends at the first operand, so DoAllInitialBalance is not
    // called. The channels are told and the table rewritten in both cases.
    const bool ok = IsSeries2200() || m_device->DoAllInitialBalance(Unit()) != 0;
    m_device->TellChannelsChanged();
    UpdateList(false);
    if (!ok)
        Tell(IDS_TW8400_BALANCE_FAILED);
}

void CDevAmpListDlg::OnBurnout()
{
    if (!m_device)
        return;
    // The device keeps the setting first, and the driver is then sent what the device holds.
    // Without a driver the setting is only kept.
    m_device->SetBurnOutSetting(GetCheck(IDC_BURNOUT));
    if (CDriverTW2200* driver = m_device->GetDriver(); driver && !driver->SetBurnOut(m_device->GetBurnOutSetting()))
        Tell(IDS_TW8400_CHANNEL_NOT_SENT);
}

void CDevAmpListDlg::CommitCountClearPeriod()
{
    if (!m_device || IsSeries2200() || !HasControl(IDC_CLEAR_PERIOD) || !IsVisible(IDC_CLEAR_PERIOD))
        return;
    int period = 0;
    // A period that cannot be read as a whole number leaves the stored one in force.
    if (!GetInt(IDC_CLEAR_PERIOD, period))
        return;
    const int unit = Unit();
    // Only units 1 to 30 have a period. An unchanged one is not sent, so repeated calls of Apply
    // do not trouble the instrument.
    if (unit < 1 || unit > 30 || m_device->GetPulsePeriodValue(unit) == period)
        return;
    m_device->SetPulsePeriodValue(unit, period);
    if (CDriverTW2200* driver = m_device->GetDriver(); driver && !driver->SetPulseInput(unit, period))
        Tell(IDS_TW8400_CHANNEL_NOT_SENT);
}

void CDevAmpListDlg::OnClearCount()
{
    if (!m_device || IsSeries2200())
        return;
    // Without a driver nothing is sent and no message appears; the message is only for a driver
    // that reports failure.
    if (CDriverTW2200* driver = m_device->GetDriver(); driver && !driver->ClearUnitPulseCount(Unit()))
        Tell(IDS_TW8400_CHANNEL_NOT_SENT);
}

void CDevAmpListDlg::OnGroupSettings()
{
    if (!m_device)
        return;
    CDevSetTW8400MultiScanGroupDlg dlg(m_device, this);
    dlg.DoModal();
}
