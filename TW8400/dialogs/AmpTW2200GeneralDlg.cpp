// CAmpTW2200GeneralDlg: the window, moving the channel's settings between
// the controls and the channel, and what the controls do.

#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;
using T = CAmpTW2200General;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Where the page sits, and the window's size around it.
constexpr int kPageLeft = 336;
constexpr int kPageTop = 6;
// The size the window starts with; OnInitDialog enlarges it when the page needs more room.
constexpr int kWidth = 912;
constexpr int kHeight = 420;
// Buttons are 28 high, so the row ends at 412, inside the starting height of 420.
constexpr int kButtonsTop = 384;
// Controls an open-mode-2 window leaves as they are.
constexpr int kKeptInMode2[] = {1056, 1072, 1091, 2089, 2160, 2209, 3078};
// Doubles differing by no more than this count as equal.
constexpr double kSame = 0.00001;

// Limits of 1.0 and 1.000001 are the same; 1.0 and 1.0001 are not.
bool Same(double a, double b) { return std::fabs(a - b) <= kSame; }

// Unlike the page's function of this name, this one leaves INPUT_NONE out, so the code that saves
// tests for it separately.
bool IsSwitchType(int32_t type) { return type == T::INPUT_DI || type == T::INPUT_CONTACT; }
// The types that have a range, decimals, a line colour and a use for the page; ShowForType hides
// these for the others.
bool HasMeasurement(int32_t type)
{
    return type == T::INPUT_VOLTAGE || type == T::INPUT_TC || type == T::INPUT_RTD || type == T::INPUT_STRAIN ||
           type == T::INPUT_PULSE;
}

// The window's caption names its channel.
std::string CaptionOf(const CAmp* channel)
{
    if (!channel)
        return S(IDS_TW8400_CHANNEL_CAPTION);
    char text[160];
    // The caption text is itself the format, so each translation of it must hold exactly one place
    // for a whole number. A longer result is cut to the buffer.
    std::snprintf(text, sizeof text, S(IDS_TW8400_CHANNEL_CAPTION_OF).c_str(), channel->GetChannelNo());
    return text;
}

void Tell(const std::string& caption, uint32_t id)
{
    platform::GetUi().MessageBox(S(id), caption, platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace

// The channel is not known yet; Create brings it, together with the caption that names it.
CAmpTW2200GeneralDlg::CAmpTW2200GeneralDlg(platform::MessageTarget* parent)
    : CAmpSetDlgBase(kTemplate, parent, S(IDS_TW8400_CHANNEL_CAPTION))
{
}

CAmpTW2200GeneralDlg::CAmpTW2200GeneralDlg(CAmp* channel, int index, int enable, platform::MessageTarget* parent,
                                           uint32_t ownerMessage, platform::MessageTarget* ownerWindow)
    : CAmpSetDlgBase(channel, index, enable, kTemplate, parent, ownerMessage, ownerWindow, CaptionOf(channel)),
      m_enable(enable), m_modal(true)
{
    // Copied before the window exists, because filling the controls may change the channel.
    // OnInitDialog and Undo put this copy back, and ChannelChanged compares with it.
    if (channel)
        channel->GetAmpInf(*m_backup);
}

// The window goes here and not in a base destructor, so that virtual calls made on the way still
// reach this class and its members still exist.
CAmpTW2200GeneralDlg::~CAmpTW2200GeneralDlg() { Dialog::DestroyWindow(); }

// The TW2200 family's window has no OK and Cancel. Without a channel the full form is made.
bool CAmpTW2200GeneralDlg::IsReducedForm() const { return m_amp && m_amp->GetModel().IsTW2200(); }

int CAmpTW2200GeneralDlg::Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                                 platform::MessageTarget* messageWnd)
{
    // Stays set until OnInitDialog has filled the controls; while it is set, ApplyChannel does not
    // renew the backup. The flag and the title must be in place before the base makes the window.
    m_firstApplyPending = true;
    SetTitle(CaptionOf(channel));
    return CAmpSetDlgBase::Create(channel, channelNo, parent, id, messageWnd);
}

// ---- the window ----

void CAmpTW2200GeneralDlg::OnCreateControls()
{
    const bool reduced = IsReducedForm();
    // Rectangles are left, top, right, bottom. Which controls show for an input type is settled
    // later by ShowForType, and the places of the buttons here are provisional, since PlaceButtons
    // moves them.
    AddControls(*this,
                {{IDC_NAME_LABEL, ControlKind::Static, S(IDS_TW8400_CH_SIGNAL_NAME), {10, 12, 110, 34}},
                 {IDC_NAME, ControlKind::Edit, {}, {114, 10, 326, 34}},
                 {IDC_TYPE_LABEL, ControlKind::Static, S(IDS_TW8400_CH_INPUT_TYPE), {10, 44, 110, 66}},
                 {IDC_TYPE, ControlKind::DropList, {}, {114, 42, 326, 66}},
                 {IDC_RANGE_LABEL, ControlKind::Static, S(IDS_TW8400_COL_RANGE), {10, 76, 110, 98}},
                 {IDC_RANGE, ControlKind::DropList, {}, {114, 74, 326, 98}},
                 {IDC_DECIMAL_LABEL, ControlKind::Static, S(IDS_TW8400_CH_DECIMAL_POINT), {10, 108, 110, 130}},
                 {IDC_DECIMAL, ControlKind::DropList, {}, {114, 106, 326, 130}},
                 {IDC_COLOR_LABEL, ControlKind::Static, S(IDS_TW8400_CH_LINE_COLOR), {10, 140, 110, 162}},
                 {IDC_COLOR, ControlKind::Button, {}, {114, 138, 174, 164}},
                 {IDC_RJC, ControlKind::CheckBox, S(IDS_TW8400_CH_INTERNAL_RJC), {10, 172, 326, 196}},
                 {IDC_GAUGE_LABEL, ControlKind::Static, S(IDS_TW8400_CH_GAUGE_FACTOR), {10, 206, 110, 228}},
                 {IDC_GAUGE, ControlKind::Edit, {}, {114, 204, 184, 228}},
                 {IDC_BALANCE_LABEL, ControlKind::Static, S(IDS_TW8400_CH_BALANCE_VALUE), {10, 238, 110, 260}},
                 {IDC_BALANCE, ControlKind::Edit, {}, {114, 236, 184, 260}},
                 {IDC_INITIAL_BALANCE, ControlKind::Button, S(IDS_TW8400_CH_INITIAL_BALANCE), {190, 234, 326, 262}},
                 // The counter-clear controls of a pulse unit: never shown here.
                 {IDC_COUNT_LABEL, ControlKind::Static, S(IDS_TW8400_CLEAR_CYCLE), {10, 272, 150, 294}, kHidden},
                 {IDC_COUNT_PERIOD, ControlKind::Combo, {}, {154, 270, 234, 294}, kHidden},
                 {IDC_COUNT_S, ControlKind::Static, S(IDS_TW8400_CH_SECONDS), {238, 272, 252, 294}, kHidden},
                 {IDC_COUNT_EDIT, ControlKind::Edit, {}, {154, 300, 234, 324}, kHidden},
                 {IDC_COUNT_S2, ControlKind::Static, S(IDS_TW8400_CH_SECONDS), {238, 302, 252, 324}, kHidden},
                 {IDC_CLEAR_COUNTERS, ControlKind::Button, S(IDS_TW8400_CLEAR_COUNTERS), {190, 330, 326, 358},
                  kHidden},
                 {IDC_CHILD_PLACE, ControlKind::Static, {}, {kPageLeft, kPageTop, kPageLeft + 566, kPageTop + 370}},
                 {IDC_UNDO, ControlKind::Button, S(IDS_TW8400_UNDO), {0, kButtonsTop, 90, kButtonsTop + 28}},
                 {IDC_APPLY, ControlKind::Button, S(IDS_TW8400_APPLY), {96, kButtonsTop, 186, kButtonsTop + 28}}},
                {kWidth, kHeight});
    // Later code asks HasControl for these two buttons and does not test the model again.
    if (!reduced)
        AddControls(*this,
                    {{IDC_OK, ControlKind::Button, S(IDS_TW8400_OK), {192, kButtonsTop, 282, kButtonsTop + 28}},
                     {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {288, kButtonsTop, 378, kButtonsTop + 28}}},
                    {kWidth, kHeight});
}

bool CAmpTW2200GeneralDlg::OnInitDialog()
{
    CAmpSetDlgBase::OnInitDialog();
    ResetContent(IDC_DECIMAL);
    // With a decimal comma the third entry reads #,## and not #.##.
    const char mark = LocaleDecimalChar();
    // The row is the number of decimals: row 0 shows none and row 4 shows four. SelectDecimal and
    // the code that saves rely on this order.
    for (std::string form : {"#", "#.#", "#.##", "#.###", "#.####"}) {
        std::replace(form.begin(), form.end(), '.', mark);
        AddString(IDC_DECIMAL, form);
    }
    LimitText(*this, IDC_NAME, 41);
    ResetContent(IDC_TYPE);
    if (m_amp) {
        std::vector<int32_t> types;
        m_amp->GetOfferedInputTypes(types);
        // A recording's channel is shown as it was recorded: its units are
        // not known there, and a type missing from the list would be
        // replaced by the first one offered, changing the recording's
        // channel behind the user's back.
        const int32_t own = m_amp->GetInputType();
        // A type without a name is left out even then, as its entry would be blank.
        if (m_amp->GetOpenMode() == 2 && std::find(types.begin(), types.end(), own) == types.end() &&
            !T::GetInputTypeName(own).empty())
            types.push_back(own);
        for (int32_t type : types)
            SetItemData(IDC_TYPE, AddString(IDC_TYPE, T::GetInputTypeName(type)), uintptr_t(intptr_t(type)));
    }
    // Makes sure that a type is selected whenever the list has one; a save with nothing selected
    // would take the channel for a voltage input.
    if (GetCurSel(IDC_TYPE) < 0 && GetCount(IDC_TYPE) > 0)
        SetCurSel(IDC_TYPE, 0);
    m_color.SubclassDlgItem(IDC_COLOR, *this);
    m_color.SetOnColor(platform::RGB(255, 255, 255));
    m_gauge.SubclassDlgItem(IDC_GAUGE, *this);
    m_gauge.SetAllowDecimal(true);
    m_gauge.SetAllowMinus(false);
    m_gauge.SetDecimals(2);
    m_gauge.SetRange(1.0, 4.0);
    // Four characters hold the longest value the field allows, such as 2.05.
    m_gauge.SetLimitText(4);
    m_balance.SubclassDlgItem(IDC_BALANCE, *this);
    m_balance.SetAllowDecimal(false);
    m_balance.SetAllowMinus(true);
    m_balance.SetIntRange(-32768, 32768);
    // Six characters are what -32768 needs.
    m_balance.SetLimitText(6);

    // The page at the placeholder's corner, the window grown when it does not fit.
    m_page = std::make_unique<CAmpTW2200DispDataDlg>(this);
    // Only a page that was created is given to the base and shown. m_page stays set even if Create
    // fails, which is why ShowForType also asks IsCreated.
    if (m_page->Create(this)) {
        SetDisplay(m_page.get());
        const Rect place = GetControlRect(IDC_CHILD_PLACE);
        const platform::Size size = m_page->GetChildClientSize();
        m_page->MoveChild(Rect{place.left, place.top, place.left + size.cx, place.top + size.cy});
        m_page->ShowChild(true);
        if (QWidget* w = Widget()) {
            // A page 646 wide needs 336 + 646 + 4 = 986, more than the starting 912, so the window
            // grows. Each dimension can only grow here, never shrink.
            const int needW = place.left + size.cx + 4, needH = place.top + size.cy + 4;
            if (needW > w->width() || needH > w->height())
                w->setFixedSize(std::max(needW, w->width()), std::max(needH, w->height()));
        }
    }
    // The placeholder has served its purpose once the page stands at its corner.
    Show(IDC_CHILD_PLACE, false);
    // Must follow the resizing above, as the buttons are placed from the final width.
    PlaceButtons();

    // The handlers are attached once the lists are filled and the page has been made, so none of
    // them runs on a half-made window.
    On(IDC_TYPE, platform::Notify::SelChange, [this] { OnInputTypeChange(); });
    On(IDC_RANGE, platform::Notify::SelChange, [this] { OnRangeChange(); });
    On(IDC_DECIMAL, platform::Notify::SelChange, [this] { OnDecimalChange(); });
    On(IDC_COLOR, platform::Notify::Clicked, [this] { OnColorButton(); });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { OnAmpApply(); });
    On(IDC_UNDO, platform::Notify::Clicked, [this] { OnUndo(); });
    On(IDC_INITIAL_BALANCE, platform::Notify::Clicked, [this] { OnInitialBalance(); });
    On(IDC_CLEAR_COUNTERS, platform::Notify::Clicked, [this] { OnClearCounters(); });
    if (HasControl(IDC_OK)) {
        On(IDC_OK, platform::Notify::Clicked, [this] { OnOkButton(); });
        On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancelButton(); });
    }

    // Also fills the range list and the page, by way of OnInputTypeChange.
    UpdateDlgData(0);
    // The unit's length is checked as it is applied: a limit on the field
    // would cut the names of the listed units.
    if (m_page)
        m_page->UpdateDlgData(0);
    // Filling the controls may have changed the channel: it gets its record back.
    if (m_amp)
        m_amp->SetAmpInf(*m_backup);
    // From here on a successful apply renews the backup.
    m_firstApplyPending = false;
    // Last, because filling the controls also sets the state of the page's unit field, and the
    // enabling asked for at opening has to prevail.
    EnableDialog(m_enable);
    return true;
}

void CAmpTW2200GeneralDlg::PlaceButtons()
{
    QWidget* w = Widget();
    if (!w)
        return;
    // Right-aligned along the bottom of the window as it finally is.
    int right = w->width() - 8;
    // From right to left in steps of 96, which leaves 6 between buttons 90 wide. In a window 986
    // wide Cancel runs from 888 to 978 and OK from 792 to 882. A button the form lacks takes no
    // room.
    for (int id : {int(IDC_CANCEL), int(IDC_OK), int(IDC_APPLY), int(IDC_UNDO)}) {
        if (!HasControl(id))
            continue;
        MoveControl(id, Rect{right - 90, kButtonsTop, right, kButtonsTop + 28});
        right -= 96;
    }
}

void CAmpTW2200GeneralDlg::OnDestroyChild()
{
    // A window not closed by OK leaves the channel's scaling as it was.
    if (!m_closedByOk && m_amp)
        m_amp->SetConversionOn(m_backup->GetUserScaleOn());
    CAmpSetDlgBase::OnDestroyChild();
    // The base lets go of the page before the page is destroyed, so that it is not left with a
    // pointer to a deleted object.
    SetDisplay(nullptr);
    m_page.reset();
}

void CAmpTW2200GeneralDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // The message only announces a value; the newest one is read from m_pendingValue, so a late
    // message does not bring back an old value.
    if (msg == kMsgShowValue) {
        if (m_page)
            m_page->DispValue(m_pendingValue.load());
        return;
    }
    // A count is turned into an input value first and then takes the same way through the page as
    // a measured one.
    if (msg == kMsgShowCount) {
        if (m_page && m_amp)
            m_page->DispValue(m_amp->InputValueOf(m_amp->GetLiveCount()));
        return;
    }
    CAmpSetDlgBase::OnMessage(msg, wParam, lParam);
}

// ---- channel <-> controls ----

int CAmpTW2200GeneralDlg::UpdateDlgData(int save)
{
    CAmpSetDlg::UpdateDlgData(save);
    // Without a channel or a window there is nothing to move. The result is 1, because callers
    // take 0 as a refusal.
    if (!m_amp || !IsCreated())
        return 1;
    // A reference to the channel's own record, so a write to rec changes the channel at once, as
    // its setters do.
    AMP_INF& rec = *m_amp->GetAmpInfPtr();
    if (!save) {
        // The selection handlers run as part of the filling below; this flag keeps them from
        // marking the channel as edited by the user.
        m_filling = true;
        m_color.SetOffColor(rec.GetColor());
        SelectDecimal();
        SetText(IDC_NAME, rec.GetComment());
        const int32_t type = m_amp->GetInputType();
        int select = -1;
        for (int i = 0; i < GetCount(IDC_TYPE); ++i)
            if (int32_t(intptr_t(GetItemData(IDC_TYPE, i))) == type)
                select = i;
        // A type the place does not offer shows the first one offered.
        SetCurSel(IDC_TYPE, select >= 0 ? select : (GetCount(IDC_TYPE) > 0 ? 0 : -1));
        // Makes the range list for the type and refills the page. If the type shown is not the
        // channel's own, this also stores it in the channel.
        OnInputTypeChange();
        // The stored value is the reverse of the box: 0 is checked, and anything else is not.
        SetCheck(IDC_RJC, m_amp->GetZerocon() == 0 ? 1 : 0);
        if (m_page)
            m_page->SetData(&rec);
        SetRangeLabel();
        m_filling = false;
        return 1;
    }
    const int32_t type = GetCurSel(IDC_TYPE) >= 0 ? int32_t(intptr_t(GetItemData(IDC_TYPE, GetCurSel(IDC_TYPE))))
                                                 : T::INPUT_VOLTAGE;
    // The gauge and balance fields show only for a strain input, so only there does a bad text
    // stop the save; for other types the user could not see the field to mend it.
    const bool strain = type == T::INPUT_STRAIN;
    // Every typed number is checked before anything is stored.
    double gauge = m_amp->GetGaugeRate();
    // For other types the channel's factor is read again, so that nothing of the failed reading is
    // stored.
    if (!ParseTypedNumber(GetText(IDC_GAUGE), gauge)) {
        if (strain) {
            SetFocus(IDC_GAUGE);
            Tell(Title(), IDS_TW8400_PARAMETER_REFUSED);
            return 0;
        }
        gauge = m_amp->GetGaugeRate();
    }
    int balance = m_amp->GetBalance();
    if (!GetInt(IDC_BALANCE, balance) && strain) {
        SetFocus(IDC_BALANCE);
        Tell(Title(), IDS_TW8400_PARAMETER_REFUSED);
        return 0;
    }
    // Asked while the channel is still untouched. The page has already put the focus on the field
    // in question, so only the message is left to give.
    if (m_page && type != T::INPUT_NONE && !IsSwitchType(type))
        if (const uint32_t why = m_page->TypedScalingRefusal()) {
            Tell(Title(), why);
            return 0;
        }
    // A save the checks refuse leaves the channel as it was.
    const AMP_INF before = rec;
    rec.SetColor(m_color.GetOffColor());
    // No selection, -1, becomes no decimals.
    m_amp->SetDecimalPoint(std::max(GetCurSel(IDC_DECIMAL), 0));
    rec.SetComment(GetText(IDC_NAME));
    m_amp->SetInputType(type);
    if (type != T::INPUT_NONE && !IsSwitchType(type)) {
        if (GetCurSel(IDC_RANGE) >= 0)
            m_amp->SetRange(int32_t(intptr_t(GetItemData(IDC_RANGE, GetCurSel(IDC_RANGE)))));
        // Repeated after the type and the range are stored, so that the user's choice of decimals
        // has the last word over both.
        m_amp->SetDecimalPoint(std::max(GetCurSel(IDC_DECIMAL), 0));
        // Comes after the type and range, because the checks that follow measure the page's values
        // against the channel's new range and decimals.
        if (m_page)
            m_page->GetData(&rec);
        // On a refusal the whole record goes back, type and range included, and the coefficients
        // are made again from the restored values.
        if (!ApplyCheck()) {
            rec = before;
            m_amp->GetCalcCoeff();
            return 0;
        }
        // The checks may have corrected the unit or the limits, so the page is filled again from
        // what the channel now keeps.
        if (m_page)
            m_page->SetData(&rec);
    }
    // Runs for switch inputs and INPUT_NONE as well, with the limits the channel holds by now,
    // corrections included.
    m_amp->SetSclCnv(m_amp->GetInputMax(), m_amp->GetInputMin(), m_amp->GetOutputMax(), m_amp->GetOutputMin());
    // The display range follows the scaling, and the indicator draws on it.
    if (m_page && type != T::INPUT_NONE && !IsSwitchType(type))
        m_page->SetDisplayRange(rec.GetDispUpper(), rec.GetDispLower());
    // The gauge factor only from its own bounds (the field keeps them too).
    m_amp->SetGaugeRate(strain ? std::clamp(gauge, 1.0, 4.0) : gauge);
    // A typed -40000 is stored as -32768, and the field is rewritten to show it.
    balance = std::clamp(balance, -32768, 32768);
    m_amp->SetBalance(balance);
    SetText(IDC_BALANCE, std::to_string(balance));
    m_amp->SetZerocon(GetCheck(IDC_RJC) ? 0 : 1);
    return 1;
}

bool CAmpTW2200GeneralDlg::ApplyCheck()
{
    // Without a page there is no unit or scaling to check, which counts as passed.
    if (!m_page || !m_amp)
        return true;
    int32_t code = m_page->GetPageUnitCode();
    std::string text = m_page->GetShownUnit();
    // Only a unit of the user's own is checked, as a listed one has a code of its own.
    if (code == -1 && !T::CheckScaleUnit(*m_amp->GetAmpInfPtr(), code, text)) {
        // The corrected unit is what the channel keeps, and what the field shows.
        Tell(Title(), IDS_TW8400_BAD_UNIT);
        // A bad unit does not stop the save: the user is told, the corrected unit is stored and
        // the scaling is checked next. If the correction gave a listed code, the field follows
        // when the caller fills the page again.
        m_amp->SetUnitCode(code);
        m_amp->GetAmpInfPtr()->SetUserUnit(text);
        if (code == -1)
            m_page->SetText(CAmpDispDataDlg::IDC_UNIT, text);
    }
    bool refused = false;
    // False alone means that a value was out of range and has been corrected: the user is told,
    // and the save goes on. Only refused stops it, for a field that is no number or two inputs
    // that became one.
    if (!m_page->CheckAndSetScaling(&refused)) {
        Tell(Title(), IDS_TW8400_PARAMETER_REFUSED);
        if (refused)
            return false;
    }
    return true;
}

// The handlers here set the flag when the user changes the type, range or decimals; applying and
// undoing clear it. A typed name or gauge factor does not set it.
bool CAmpTW2200GeneralDlg::IsEditing() const { return m_editing.load(); }

bool CAmpTW2200GeneralDlg::ChannelChanged() const
{
    // The caller must have tested m_channel. The backup is the state at opening or at the last
    // apply, so this tells whether there is anything to send.
    const AMP_INF& a = *m_channel->GetAmpInfPtr();
    const AMP_INF& b = *m_backup;
    // Whole numbers and texts must match exactly. The limits below go through Same, since they
    // pass through the text of the fields and can come back slightly different.
    if (a.GetComment() != b.GetComment() || a.GetColor() != b.GetColor() || a.GetDecPoint() != b.GetDecPoint() ||
        a.I32(114) != b.I32(114) || a.GetAmpType() != b.GetAmpType() || a.I32(70) != b.I32(70) ||
        a.GetUserScaleOn() != b.GetUserScaleOn() || a.GetUnitCode() != b.GetUnitCode() ||
        a.I32(82) != b.I32(82) || a.I32(90) != b.I32(90) || a.I32(98) != b.I32(98))
        return true;
    if (!Same(a.GetX1(), b.GetX1()) || !Same(a.GetX2(), b.GetX2()) || !Same(a.GetY1(), b.GetY1()) ||
        !Same(a.GetY2(), b.GetY2()))
        return true;
    // A unit of the user's own counts by its text.
    return a.GetUnitCode() == -1 && a.GetUserUnit() != b.GetUserUnit();
}

// ---- apply, undo, OK, Cancel ----

bool CAmpTW2200GeneralDlg::ApplyChannel()
{
    // Tested before the controls are read, so a refusal here leaves the channel untouched and the
    // user's entries in the window.
    if (m_dev && (m_dev->IsRecording() || m_dev->GetDeviceStatus() == 3)) {
        Tell(Title(), IDS_TW8400_INSTRUMENT_BUSY);
        return false;
    }
    // The user has already been told why, and the channel is as it was before the save.
    if (UpdateDlgData(1) == 0)
        return false;
    // Nothing to send counts as success, so OK can still close the window.
    if (!m_channel || !ChannelChanged()) {
        m_editing = false;
        return true;
    }
    // Undo then goes back to the settings last applied, not to those the window opened with.
    if (!m_firstApplyPending)
        m_channel->GetAmpInf(*m_backup);
    m_editing = false;
    // A result of 0 is told to the user and returned as false, which keeps the window open when
    // this came from OK.
    if (m_channel->DoCallBackFunc(6, 0) == 0) {
        Tell(Title(), IDS_TW8400_CHANNEL_NOT_SENT);
        return false;
    }
    return true;
}

int CAmpTW2200GeneralDlg::Apply() { return ApplyChannel() ? 1 : 0; }

void CAmpTW2200GeneralDlg::OnAmpApply() { ApplyChannel(); }

void CAmpTW2200GeneralDlg::OnUndo()
{
    if (!m_amp)
        return;
    // The record goes back first, because the controls are then filled from it.
    m_amp->SetAmpInf(*m_backup);
    m_editing = false;
    UpdateDlgData(0);
}

void CAmpTW2200GeneralDlg::OnOkButton()
{
    // Set before applying and taken back on failure. OnDestroyChild reads it and puts the old
    // scaling switch back unless the window was closed by OK.
    m_closedByOk = true;
    if (!ApplyChannel()) {
        m_closedByOk = false;
        return;
    }
    // A modal window ends with its result for the caller; a modeless one is only hidden, so its
    // controls and page stay.
    if (m_modal)
        EndDialog(platform::IDOK);
    else
        ShowWindow(false);
}

void CAmpTW2200GeneralDlg::OnCancelButton()
{
    // For a modal window the scaling switch is put back in OnDestroyChild, since m_closedByOk is
    // still false.
    if (m_modal)
        EndDialog(platform::IDCANCEL);
    else
        ShowWindow(false);
}

void CAmpTW2200GeneralDlg::OnInitialBalance()
{
    if (!m_amp)
        return;
    // Only a recording stops the balance; unlike ApplyChannel, this does not ask for status 3.
    if (m_dev && m_dev->IsRecording()) {
        Tell(Title(), IDS_TW8400_INSTRUMENT_BUSY);
        return;
    }
    if (!m_amp->DoInitialBalance())
        Tell(Title(), IDS_TW8400_BALANCE_FAILED);
    // Written after a failure too, so the field shows the balance the channel holds in either
    // case.
    SetText(IDC_BALANCE, std::to_string(m_amp->GetBalance()));
}

void CAmpTW2200GeneralDlg::OnColorButton()
{
    // A cancelled choice gives no colour and changes nothing. The button alone holds the new
    // colour until a save stores it in the record.
    if (auto chosen = platform::GetUi().ChooseColor(m_color.GetOffColor()))
        m_color.SetOffColor(*chosen);
}

void CAmpTW2200GeneralDlg::OnClearCounters()
{
    if (m_amp)
        m_amp->SetCountClear(m_amp->GetChannelNo(), 0);
}

// ---- the selection handlers ----

void CAmpTW2200GeneralDlg::OnInputTypeChange()
{
    if (!m_amp)
        return;
    const int sel = GetCurSel(IDC_TYPE);
    if (sel >= 0) {
        const int32_t type = int32_t(intptr_t(GetItemData(IDC_TYPE, sel)));
        // Stored only when it differs, so choosing the same type again neither resets the channel
        // nor counts as an edit.
        if (type != m_amp->GetInputType()) {
            m_amp->SetInputType(type);
            m_editing = !m_filling;
        }
    }
    // Asked of the channel and not of the list, so that the ranges below fit the type the channel
    // has now, even with nothing selected.
    const int32_t type = m_amp->GetInputType();
    // Each type has its own ranges, so the list is made anew; for INPUT_NONE it stays empty.
    ResetContent(IDC_RANGE);
    if (type != T::INPUT_NONE) {
        std::vector<int32_t> ranges;
        T::GetRangeList(type, ranges);
        for (int32_t r : ranges) {
            const int i = AddString(IDC_RANGE, T::GetRangeName(r, m_amp->GetModel()));
            SetItemData(IDC_RANGE, i, uintptr_t(intptr_t(r)));
            // When the channel's range is not among those offered, no row is selected here, and
            // OnRangeChange then keeps the channel's range.
            if (r == m_amp->GetRange())
                SetCurSel(IDC_RANGE, i);
        }
    }
    // Called directly to bring the decimals and the page in line with the new type and its range.
    OnRangeChange();
    // The record keeps the factor in hundredths: 205 shows as 2.05.
    SetText(IDC_GAUGE, FormatDialogNumber(m_amp->GetAmpInfPtr()->I32(82) / 100.0, "%.2f"));
    SetText(IDC_BALANCE, std::to_string(m_amp->GetBalance()));
    SetRangeLabel();
    SelectDecimal();
    // Comes after OnRangeChange, whose refill of the page shows panels by the page's own rules;
    // the type decides last.
    ShowForType(type);
}

void CAmpTW2200GeneralDlg::OnRangeChange()
{
    if (!m_amp)
        return;
    const int sel = GetCurSel(IDC_RANGE);
    if (sel >= 0) {
        const int32_t range = int32_t(intptr_t(GetItemData(IDC_RANGE, sel)));
        if (range != m_amp->GetRange()) {
            m_amp->SetRange(range);
            // An edit marked earlier is kept: OnInputTypeChange calls this after marking a change
            // of type, which must not be lost.
            m_editing = m_editing || !m_filling;
        }
    }
    ShowForType(m_amp->GetInputType());
    SelectDecimal();
    RefreshPage();
}

void CAmpTW2200GeneralDlg::RefreshPage()
{
    if (!m_page || !m_amp)
        return;
    // The list comes first, as SetData selects the unit in it. Unlike the page's Refresh, nothing
    // is read from the page beforehand, so entries not yet stored give way to the channel's
    // values.
    m_page->MakeUnitList();
    m_page->SetData(m_amp->GetAmpInfPtr());
}

void CAmpTW2200GeneralDlg::OnDecimalChange()
{
    if (!m_amp)
        return;
    // The page's entries go into the channel first, because SetData at the end fills the page from
    // the channel and would drop them.
    if (m_page)
        m_page->GetData(m_amp->GetAmpInfPtr());
    // Runs while the channel still has its old decimals. The result is not needed, since
    // ApplyCheck tells the user itself.
    ApplyCheck();
    m_amp->SetDecimalPoint(std::max(GetCurSel(IDC_DECIMAL), 0));
    m_editing = true;
    if (m_page)
        m_page->SetData(m_amp->GetAmpInfPtr());
}

void CAmpTW2200GeneralDlg::SelectDecimal()
{
    // The five rows stand for 0 to 4 decimals, so a channel with 6 shows the last row. An empty
    // list gives -1, no selection.
    if (m_amp)
        SetCurSel(IDC_DECIMAL, std::min(m_amp->GetDecimalPoint(), GetCount(IDC_DECIMAL) - 1));
}

void CAmpTW2200GeneralDlg::SetRangeLabel()
{
    // A pulse input chooses among modes, so the caption of the same list changes with it.
    const bool pulse = m_amp && m_amp->GetAmpType() == T::INPUT_PULSE;
    SetText(IDC_RANGE_LABEL, S(pulse ? IDS_TW8400_COL_MODE : IDS_TW8400_COL_RANGE));
}

void CAmpTW2200GeneralDlg::ShowForType(int32_t type)
{
    const bool measure = HasMeasurement(type);
    // A switch input keeps its name field but none of the measuring controls; INPUT_NONE shows
    // neither.
    const bool named = measure || IsSwitchType(type);
    Show(IDC_NAME_LABEL, named);
    Show(IDC_NAME, named);
    for (int id : {IDC_RANGE_LABEL, IDC_RANGE, IDC_DECIMAL_LABEL, IDC_DECIMAL, IDC_COLOR_LABEL, IDC_COLOR})
        Show(id, measure);
    Show(IDC_RJC, type == T::INPUT_TC);
    for (int id : {IDC_GAUGE_LABEL, IDC_GAUGE, IDC_BALANCE_LABEL, IDC_BALANCE, IDC_INITIAL_BALANCE})
        Show(id, type == T::INPUT_STRAIN);
    for (int id : {IDC_COUNT_LABEL, IDC_COUNT_PERIOD, IDC_COUNT_S, IDC_COUNT_EDIT, IDC_COUNT_S2, IDC_CLEAR_COUNTERS})
        Show(id, false);
    // The page is absent while the window is first being set up, and may exist without having been
    // created.
    if (!m_page || !m_page->IsCreated())
        return;
    // The page's own controls, but for its conversion panels (the page shows
    // them by its kind) and its placeholder. Its unit caption goes with the
    // rest: alone it would name nothing.
    const int panels[] = {m_page->GetInOutPage() ? m_page->GetInOutPage()->IdInParent() : 0,
                          m_page->GetABPage() ? m_page->GetABPage()->IdInParent() : 0};
    for (int id : m_page->ControlIds()) {
        if (id == CAmpDispDataDlg::IDC_INDICATOR_PLACE ||
            std::find(std::begin(panels), std::end(panels), id) != std::end(panels))
            continue;
        m_page->Show(id, measure);
    }
    // For a measuring type the panels are left alone, since the page picks one by its kind; here
    // both must go.
    if (!measure) {
        if (m_page->GetInOutPage())
            m_page->GetInOutPage()->ShowChild(false);
        if (m_page->GetABPage())
            m_page->GetABPage()->ShowChild(false);
    }
    // The same rule as the page's UnitFieldOpen, but asked of the channel's switch and not the
    // page's. The callers have tested m_amp before they come here.
    m_page->Enable(CAmpDispDataDlg::IDC_UNIT, type == T::INPUT_TC || m_amp->GetConversionOn() != 0);
}

// ---- enabling ----

void CAmpTW2200GeneralDlg::EnableDialog(int enable)
{
    // Kept even before the window exists, because OnInitDialog applies it at its end.
    m_enable = enable;
    if (!IsCreated()) {
        if (m_page)
            m_page->EnableDialog(enable);
        return;
    }
    const int page = m_page ? m_page->IdInParent() : 0;
    const bool mode2 = m_amp && m_amp->GetOpenMode() == 2;
    for (int id : ControlIds()) {
        // Disabling the page as a whole would disable what is inside it too, including the
        // controls it keeps open in mode 2, so the page gets its own call below.
        if (page != 0 && id == page)
            continue;
        // In open mode 2 hidden controls are passed over along with the listed ones.
        if (mode2 && (std::find(std::begin(kKeptInMode2), std::end(kKeptInMode2), id) != std::end(kKeptInMode2) ||
                      !IsVisible(id)))
            continue;
        Enable(id, enable != 0);
    }
    if (m_page)
        m_page->EnableDialog(enable);
}
