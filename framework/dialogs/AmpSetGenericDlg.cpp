/*
 * Edits the record of one channel in a fixed layout with an embedded page, m_scaling, for the two
 * conversion coefficients. OnInitDialog builds the decimal list and the page before the first
 * load, since UpdateDlgData writes to both. Saving goes straight into the channel's own record
 * through GetAmpInfPtr, after every check has passed. The apply button runs OnAmpApply, which
 * saves, lets the base raise its callback and then loads the controls again. A chosen colour waits
 * in m_color until a save.
 */
#include "framework/dialogs/AmpSetGenericDlg.h"

#include <QWidget>

#include <cstdio>

#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_NAME_LABEL = 2004;
// Stay editable while the rest of the window is disabled.
constexpr int kAlwaysEditable[] = {CAmpSetGenericDlg::IDC_UNIT_LABEL,  CAmpSetGenericDlg::IDC_UNIT,
                                   CAmpSetGenericDlg::IDC_CONVERSION_GROUP, CAmpSetGenericDlg::IDC_RANGE_GROUP,
                                   CAmpSetGenericDlg::IDC_MAX_LABEL,   CAmpSetGenericDlg::IDC_MIN_LABEL,
                                   CAmpSetGenericDlg::IDC_MAX,         CAmpSetGenericDlg::IDC_MIN};
} // namespace

// The strings are registered here because OnCreateControls looks them up later. The page object
// exists from now on, but its window is created in OnInitDialog.
CAmpSetGenericDlg::CAmpSetGenericDlg(platform::MessageTarget* parent)
    : CAmpSetDlg(IDD, parent), m_scaling(std::make_unique<CPhysConvABDlg>(this))
{
    RegisterDialogStrings();
}

// Takes the window down while m_scaling and the overrides of this class still exist; in the base
// destructors both would be gone.
CAmpSetGenericDlg::~CAmpSetGenericDlg() { Dialog::DestroyWindow(); }

int CAmpSetGenericDlg::Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                              platform::MessageTarget* messageWnd)
{
    return CAmpSetDlg::Create(channel, channelNo, parent, id, messageWnd);
}

void CAmpSetGenericDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_CHANNEL_LABEL, ControlKind::Static, {}, {10, 12, 70, 34}},
                 {IDC_NAME_LABEL, ControlKind::Static, DlgString(IDS_SIGNAL_NAME), {74, 12, 170, 34}},
                 {IDC_NAME, ControlKind::Edit, {}, {174, 10, 450, 34}},
                 {IDC_COLOR_LABEL, ControlKind::Static, DlgString(IDS_LINE_COLOR), {10, 46, 110, 70}},
                 {IDC_COLOR, ControlKind::Button, {}, {114, 44, 174, 70}},
                 {IDC_DECIMAL_LABEL, ControlKind::Static, DlgString(IDS_DECIMAL_POINT), {196, 46, 316, 70}},
                 {IDC_DECIMAL, ControlKind::DropList, {}, {320, 44, 450, 70}},
                 {IDC_CONVERSION_GROUP, ControlKind::GroupBox, DlgString(IDS_PHYS_CONVERSION), {4, 80, 456, 164}},
                 {IDC_UNIT_LABEL, ControlKind::Static, DlgString(IDS_UNIT), {348, 116, 390, 140}},
                 {IDC_UNIT, ControlKind::Edit, {}, {390, 114, 448, 138}},
                 {IDC_RANGE_GROUP, ControlKind::GroupBox, DlgString(IDS_DISPLAY_RANGE), {4, 172, 456, 236}},
                 {IDC_MAX_LABEL, ControlKind::Static, DlgString(IDS_MAX), {14, 198, 56, 222}},
                 {IDC_MAX, ControlKind::Edit, {}, {60, 196, 220, 220}},
                 {IDC_MIN_LABEL, ControlKind::Static, DlgString(IDS_MIN), {236, 198, 278, 222}},
                 {IDC_MIN, ControlKind::Edit, {}, {282, 196, 446, 220}},
                 {IDC_APPLY, ControlKind::Button, DlgString(IDS_DLG_APPLY), {266, 246, 356, 274}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CANCEL), {362, 246, 452, 274}}},
                {462, 282});
    // The colour button attaches to a control that must already exist, so this follows
    // AddControls.
    m_colorButton.SubclassDlgItem(IDC_COLOR, *this);
    On(IDC_COLOR, platform::Notify::Clicked, [this] { OnColorButton(); });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { OnAmpApply(); });
}

bool CAmpSetGenericDlg::OnInitDialog()
{
    CAmpSetDlg::OnInitDialog();
    // Emptied first, so that a repeated initialisation doesn't double the entries.
    ResetContent(IDC_DECIMAL);
    const char mark = char(GetDecimalPointCode());
    // The position in the list is the number of decimal places, which UpdateDlgData relies on:
    // with a comma as the mark, entry 2 reads "#,##". Reordering the forms would change what is
    // stored.
    for (std::string form : {"#", "#.#", "#.##", "#.###", "#.####"}) {
        for (char& c : form)
            if (c == '.')
                c = mark;
        AddString(IDC_DECIMAL, form);
    }
    if (m_scaling->Create(this)) {
        // Places the page inside the conversion group and left of the unit. A group at left 4, top
        // 80 gives 12 to 338 across and 96 to 148 down, while the unit label starts at 348 and the
        // group ends at 164.
        const Rect group = GetControlRect(IDC_CONVERSION_GROUP);
        m_scaling->MoveChild(Rect{group.left + 8, group.top + 16, group.left + 8 + 326, group.top + 16 + 52});
        m_scaling->ShowChild(true);
    }
    // Comes after the list is filled, because a selection can only be made among existing entries.
    UpdateDlgData(0);
    m_initialized = 1;
    NotifyOwnerResized();
    return false;
}

// A load fills the members first and the controls only if the window exists. A save does the
// reverse, reading the controls into members and then the record.
int CAmpSetGenericDlg::UpdateDlgData(int save)
{
    CAmpSetDlg::UpdateDlgData(save);
    if (!m_channel)
        return 1;
    AMP_INF* rec = m_channel->GetAmpInfPtr();
    const std::string format = DlgString(IDS_VALUE_FORMAT);
    if (!save) {
        char label[64];
        std::snprintf(label, sizeof label, DlgString(IDS_CHANNEL_LABEL).c_str(), m_channelNo, "");
        m_channelLabel = label;
        m_name = rec->GetComment();
        m_color = rec->GetColor();
        m_colorButton.SetOffColor(m_color);
        m_unit = rec->GetFileUnit();
        m_scaling->SetData(rec->GetCoeffA(), rec->GetCoeffB());
        m_scaling->EnableCtrl(1);
        m_max = FormatDialogNumber(rec->GetDispUpper(), format.c_str());
        m_min = FormatDialogNumber(rec->GetDispLower(), format.c_str());
        m_decimal = rec->GetDecPoint();
        if (IsCreated()) {
            Dialog::SetText(IDC_CHANNEL_LABEL, m_channelLabel);
            Dialog::SetText(IDC_NAME, m_name);
            Dialog::SetText(IDC_UNIT, m_unit);
            Dialog::SetText(IDC_MAX, m_max);
            Dialog::SetText(IDC_MIN, m_min);
            // A value outside 0 to 4 selects nothing but stays in m_decimal. A record with 7
            // therefore gets 7 back on a save, unless the user picks an entry.
            SetCurSel(IDC_DECIMAL, m_decimal >= 0 && m_decimal <= 4 ? m_decimal : -1);
        }
        return 1;
    }
    // Without a window there are no controls to read, so the save succeeds and leaves the record
    // alone.
    if (!IsCreated())
        return 1;
    // Every field is checked before anything is stored: a refused field
    // leaves the whole record as it was.
    double a = 0, b = 0, max = 0, min = 0;
    // The page checks its own two fields; a refusal ends the save, and the 0 keeps Apply and
    // OnAmpApply from raising the callback.
    if (!m_scaling->GetData(a, b))
        return 0;
    if (!ParseWholeNumber(Dialog::GetText(IDC_MAX), max)) {
        SetFocus(IDC_MAX);
        return 0;
    }
    if (!ParseWholeNumber(Dialog::GetText(IDC_MIN), min)) {
        SetFocus(IDC_MIN);
        return 0;
    }
    const int decimal = GetCurSel(IDC_DECIMAL);
    m_name = Dialog::GetText(IDC_NAME);
    m_unit = Dialog::GetText(IDC_UNIT);
    m_max = Dialog::GetText(IDC_MAX);
    m_min = Dialog::GetText(IDC_MIN);
    // Keeps the loaded value when the list has no usable selection.
    if (decimal >= 0 && decimal <= 4)
        m_decimal = decimal;
    rec->SetComment(m_name); // cut to the field, never inside a character
    rec->SetColor(m_color);
    rec->SetFileUnit(m_unit);
    rec->SetCoeffA(a);
    rec->SetCoeffB(b);
    rec->SetDispUpper(max);
    rec->SetDispLower(min);
    rec->SetDecPoint(m_decimal);
    return 1;
}

// The base must run first: it may disable the very controls that are switched on again here,
// whatever enable says.
void CAmpSetGenericDlg::EnableDialog(int enable)
{
    CAmpSetDlg::EnableDialog(enable);
    // The display of a recorded channel stays adjustable.
    for (int id : kAlwaysEditable)
        Enable(id, true);
    // The page is itself a child control and needs its own switch besides that of its fields; an
    // id of 0 is skipped.
    if (m_scaling->IdInParent())
        Enable(m_scaling->IdInParent(), true);
    m_scaling->EnableCtrl(1);
}

// A refused field returns before the base is called, so the callback isn't raised and the user's
// typing isn't overwritten by the reload. Coming from Apply, the controls are saved a second time
// with the same values.
void CAmpSetGenericDlg::OnAmpApply()
{
    if (!m_initialized)
        return;
    if (!UpdateDlgData(1))
        return;
    CAmpSetDlg::OnAmpApply();
}

void CAmpSetGenericDlg::OnCancel()
{
    if (m_initialized)
        UpdateDlgData(0);
}

// The choice shows on the button at once but reaches the record only with the next save; a reload
// before that brings the old colour back. A cancelled chooser changes nothing.
void CAmpSetGenericDlg::OnColorButton()
{
    const std::optional<platform::COLORREF> chosen = platform::GetUi().ChooseColor(m_color);
    if (!chosen)
        return;
    m_color = *chosen;
    m_colorButton.SetOffColor(m_color);
}

void CAmpSetGenericDlg::OnSize(int, int) { NotifyOwnerResized(); }

// The base stops the timer and clears m_initialized first, so no tick or size report comes from a
// window half taken down. The page loses its window here, while its object lives as long as this
// one.
void CAmpSetGenericDlg::OnDestroyChild()
{
    CAmpSetDlg::OnDestroyChild();
    m_scaling->Dialog::DestroyWindow();
}
