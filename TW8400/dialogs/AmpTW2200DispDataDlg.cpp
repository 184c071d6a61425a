/*
 * Moves a channel's conversion, unit and limits between its record, the page's own copies and the
 * controls, and turns raw live values into the output shown. SetData fills the copies and then the
 * controls; GetData reads the controls first and stores the copies in the channel and its record.
 * The unit list depends on the conversion switch and the input type, so it has to be made again
 * before a unit is selected in it. A live value is stored, announced by a posted message and
 * converted when that message is handled, with the page's copies and not the record.
 */
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/UnitList.h"
#include "TW8400/dialogs/AmpSetDlgBase.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/AmpInf.h"
#include "framework/dialogs/ConfirmDlg.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"

using T = CAmpTW2200General;

namespace {

// 0 degrees Celsius is 273.15 K; ConvertedValue adds or subtracts this.
constexpr double kKelvin = 273.15;
// The unit codes ConvertedValue can convert between, and the ones ResetUnit lets a thermocouple
// keep.
constexpr int32_t kCelsius = 5;
constexpr int32_t kFahrenheit = 6;
constexpr int32_t kKelvinUnit = 101;
// Controls that keep their state in open mode 2 (the conversion and the unit).
constexpr int kKeptInMode2[] = {2047, 2048, 2064, 2065, 2273, 2282, 2283, 2284};
// The two-point values as the fields show them.
constexpr int kIndicatorWidth = 280;

// Here INPUT_NONE counts as a switch type too: there is nothing to scale, so UpdateDlgData hides
// both panels for it.
bool IsSwitchType(int32_t type) { return type == T::INPUT_DI || type == T::INPUT_CONTACT || type == T::INPUT_NONE; }

// Two inputs the instrument takes as one (at the input's decimals).
bool SameInput(const CAmpTW2200General& amp, double a, double b)
{
    // The formatted texts are compared, not the numbers: at two decimals 1.001 and 1.002 both read
    // 1.00 and count as one input.
    const int32_t code = amp.GetInputDecimalCode();
    return T::FormatDataValue(a, code) == T::FormatDataValue(b, code);
}

} // namespace

CAmpTW2200DispDataDlg::CAmpTW2200DispDataDlg(CAmpSetDlgBase* owner) : CAmpDispDataDlg(owner), m_base(owner)
{
    // Live and held values are written with four decimals, so 1.5 reads 1.5000.
    m_format = "%.4f";
}

// The window goes while this class's part of the object still exists; in the base destructor
// virtual calls would no longer reach the overrides here.
CAmpTW2200DispDataDlg::~CAmpTW2200DispDataDlg() { Dialog::DestroyWindow(); }

// Null without an owner or while the owner has no channel, so the callers test the result before
// they use it.
CAmpTW2200General* CAmpTW2200DispDataDlg::Amp() const { return m_base ? m_base->Channel() : nullptr; }

// Goes by the page being initialized, not by its being on screen: a page that is merely hidden
// still has its controls read and written.
bool CAmpTW2200DispDataDlg::IsVisibleNow() const { return m_initialized != 0; }

bool CAmpTW2200DispDataDlg::UnitFieldOpen() const
{
    // A unit can be chosen with conversion on, or for a thermocouple, whose temperature converts
    // without any scaling. Otherwise the unit is the range's own.
    const CAmpTW2200General* amp = Amp();
    return m_conversionOn || (amp && amp->GetInputType() == T::INPUT_TC);
}

void CAmpTW2200DispDataDlg::OnCreateControls()
{
    // The base goes first, since the moves below need its controls to exist.
    CAmpDispDataDlg::OnCreateControls();
    // The indicator wide enough for its range texts and the values beside it.
    MoveControl(IDC_INDICATOR_PLACE, platform::Rect{358, 8, 358 + kIndicatorWidth, 308});
    // The button ends where the indicator ends: with a width of 280 it runs from 548 to 638.
    MoveControl(IDC_CLEAR, platform::Rect{358 + kIndicatorWidth - 90, 330, 358 + kIndicatorWidth, 358});
    // The page becomes 358 + 280 + 8 = 646 wide and keeps the height it had.
    if (QWidget* w = Widget())
        w->setFixedSize(358 + kIndicatorWidth + 8, w->height());
}

void CAmpTW2200DispDataDlg::InitDialog()
{
    CAmpDispDataDlg::InitDialog();
    // The indicator takes the whole of its wider place.
    if (m_indicator && m_indicator->Widget()) {
        // The rectangle is read back from the placeholder, so the indicator follows whatever
        // OnCreateControls set there.
        const platform::Rect place = GetControlRect(IDC_INDICATOR_PLACE);
        m_indicator->Widget()->setFixedSize(place.right - place.left, place.bottom - place.top);
        m_indicator->MoveChild(place);
    }
}

// ---- the unit ----

void CAmpTW2200DispDataDlg::MakeUnitList()
{
    // Emptied before the channel is tested, so a page without a channel offers no units.
    ResetContent(IDC_UNIT);
    const CAmpTW2200General* amp = Amp();
    if (!amp)
        return;
    // A thermocouple without scaling chooses only among the temperatures.
    const bool temperatures = amp->GetInputType() == T::INPUT_TC && !m_conversionOn;
    const CUnitList units(temperatures ? 1 : 0, amp->GetModel());
    // Each entry carries its unit code, and GetUnit and SetUnit go by that code, not by the row.
    // The cast through intptr_t lets a negative code come back unchanged.
    for (int32_t i = 0; i < units.GetCount(); ++i)
        SetItemData(IDC_UNIT, AddString(IDC_UNIT, units.GetName(i)), uintptr_t(intptr_t(units.GetCode(i))));
    // The unit cannot be chosen in this case; code 0 stands for the range's own.
    if (!m_conversionOn && !temperatures)
        m_unitCode = 0;
}

void CAmpTW2200DispDataDlg::GetUnit()
{
    const CAmpTW2200General* amp = Amp();
    // The field is closed here, so whatever it shows is not read.
    if (amp && !m_conversionOn && amp->GetInputType() != T::INPUT_TC) {
        m_unitCode = 0;
        m_unitText = m_defaultUnitText;
        return;
    }
    const int i = GetCurSel(IDC_UNIT);
    // No selected entry means a text of the user's own: it becomes code -1, and the text itself is
    // the unit's name.
    if (i < 0) {
        m_unitCode = -1;
        m_userUnitText = Dialog::GetText(IDC_UNIT);
        m_unitText = m_userUnitText;
        return;
    }
    m_unitCode = int32_t(intptr_t(GetItemData(IDC_UNIT, i)));
    // The entry with code 0 stands for the range's own unit, so that unit's name is shown instead
    // of the entry's text.
    m_unitText = m_unitCode == 0 ? m_defaultUnitText : Dialog::GetItemText(IDC_UNIT, i);
}

void CAmpTW2200DispDataDlg::SetUnit()
{
    const CAmpTW2200General* amp = Amp();
    // The range's own unit given by its code is looked up as 0, while m_unitCode keeps the code. A
    // user's text, -1, skips the search by code.
    const int32_t code = amp && m_unitCode != -1 && m_unitCode == amp->GetDefaultUnit() ? 0 : m_unitCode;
    for (int i = 0; code != -1 && i < GetCount(IDC_UNIT); ++i)
        if (int32_t(intptr_t(GetItemData(IDC_UNIT, i))) == code) {
            SetCurSel(IDC_UNIT, i);
            return;
        }
    // Reached for a user's text and for a code that is not in the list. A text that names a listed
    // unit turns into that unit, code included.
    const int byText = m_userUnitText.empty() ? -1 : FindStringExact(IDC_UNIT, -1, m_userUnitText);
    if (byText >= 0) {
        SetCurSel(IDC_UNIT, byText);
        m_unitCode = int32_t(intptr_t(GetItemData(IDC_UNIT, byText)));
        return;
    }
    // The selection is cleared before the text is written, so that GetUnit later finds no entry
    // and takes the text as the user's own.
    SetCurSel(IDC_UNIT, -1);
    Dialog::SetText(IDC_UNIT, m_userUnitText);
}

// ---- between the page and the record ----

int CAmpTW2200DispDataDlg::SetData(const AMP_INF* rec)
{
    // Without a record or a channel nothing changes and the result is 0. The input limits come
    // from the page's channel and the rest mostly from rec, so rec should be that channel's own
    // record, as the callers here pass it.
    CAmpTW2200General* amp = Amp();
    if (!rec || !amp)
        return 0;
    m_conversionOn = rec->GetUserScaleOn() ? 1 : 0;
    const int32_t mode = rec->GetUserScaleMode();
    // A stored mode that is neither of the two becomes kNoKind: UpdateDlgData then selects nothing
    // in the kind list but still shows the two-point panel.
    m_kind = mode == kTwoPoints ? kTwoPoints : mode == kGainOffset ? kGainOffset : kNoKind;
    m_conversionType = m_kind == kGainOffset ? 1 : 0;
    m_a = rec->GetUserGain();
    m_b = rec->GetUserOffset();
    m_dispMax = rec->GetDispUpper();
    m_dispMin = rec->GetDispLower();
    m_userUnitText = rec->GetUserUnit();
    m_inMax = amp->GetInputMaxOnUse();
    m_inMin = amp->GetInputMinOnUse();
    if (m_conversionOn) {
        // Y1 is the output at the upper end and Y2 the one at the lower end.
        m_outMax = rec->GetY1();
        m_outMin = rec->GetY2();
    } else {
        // Without conversion the output limits are the range's default limits, expressed by the
        // channel in its output unit.
        m_outMax = amp->ConvertUnitForOutput(T::GetRangeDefaultMax(amp->GetRange(), amp->GetModel()));
        m_outMin = amp->ConvertUnitForOutput(T::GetRangeDefaultMin(amp->GetRange(), amp->GetModel()));
    }
    m_unitCode = rec->GetUnitCode();
    // A unit of the user's own needs conversion; without it the unit falls back to the range's
    // own.
    if (m_unitCode == -1 && !m_conversionOn)
        m_unitCode = 0;
    m_defaultUnitText = GetUnitCodeName(amp->GetDefaultUnit());
    if (UnitFieldOpen()) {
        m_unitText = m_unitCode == -1  ? m_userUnitText
                     : m_unitCode != 0 ? GetUnitCodeName(m_unitCode)
                                       : m_defaultUnitText;
    } else {
        m_unitCode = 0;
        m_unitText = m_defaultUnitText;
    }
    m_clearRequest = 1;
    if (IsVisibleNow())
        UpdateDlgData(0);
    return 1;
}

int CAmpTW2200DispDataDlg::GetData(AMP_INF* rec)
{
    CAmpTW2200General* amp = Amp();
    if (!rec || !amp)
        return 0;
    // Controls first, so that the copies stored below hold what the page shows. A page not yet
    // initialized stores the copies it has.
    if (IsVisibleNow())
        UpdateDlgData(1);
    // This asks the switch as the record still holds it, before the page's is stored below. When
    // conversion is only now being switched on, the limits reach the channel through
    // CheckAndSetScaling, which the channel window runs next.
    if (rec->GetUserScaleOn()) {
        // Through the channel, so that the integer forms follow.
        amp->SetInputMax(m_inMax);
        amp->SetInputMin(m_inMin);
        amp->SetOutputMax(m_outMax);
        amp->SetOutputMin(m_outMin);
    }
    rec->SetUserScaleOn(m_conversionOn ? 1 : 0);
    // Only the first nine bytes are stored; a shorter or empty text passes whole.
    rec->SetUserUnit(m_userUnitText.substr(0, 9));
    // The range's own unit by its code or as 0 is one unit: the record keeps its form.
    const int32_t stored = rec->GetUnitCode();
    const int32_t own = amp->GetDefaultUnit();
    // With own code 5, a stored 5 and a page code of 0 write nothing, nor do a stored 0 and a page
    // code of 5; a page code of 6 is written. Otherwise the channel window, which compares codes,
    // would see a change where there is none.
    if (!(m_unitCode == stored || (m_unitCode == 0 && stored == own) || (stored == 0 && m_unitCode == own)))
        rec->SetUnitCode(m_unitCode);
    rec->SetUserScaleMode(m_kind);
    rec->SetUserGain(m_a);
    rec->SetUserOffset(m_b);
    // Comes after the switch, kind, gain and offset are stored, so that the coefficients are made
    // from the new settings.
    if (m_conversionOn)
        amp->GetCalcCoeff();
    // ResetUnit renews the range in the channel, which leaves the page's copies of the limits
    // stale, so they are read back.
    if (amp->GetModel().IsTW2200() && !m_conversionOn) {
        ResetUnit(false);
        m_inMax = amp->GetInputMax();
        m_inMin = amp->GetInputMin();
        m_outMax = amp->GetOutputMax();
        m_outMin = amp->GetOutputMin();
    }
    return 1;
}

void CAmpTW2200DispDataDlg::Refresh()
{
    CAmpTW2200General* amp = Amp();
    if (!amp)
        return;
    // The page's edits go into the channel first, because SetData below fills the page from the
    // channel and would drop them.
    GetData(amp->GetAmpInfPtr());
    if (amp->GetModel().IsTW2200())
        ResetUnit(amp->GetConversionOn() != 0);
    // The list comes before SetData, which looks for the channel's unit in it.
    MakeUnitList();
    SetData(amp->GetAmpInfPtr());
    Enable(IDC_UNIT, UnitFieldOpen());
}

void CAmpTW2200DispDataDlg::ResetUnit(bool conversionOn)
{
    CAmpTW2200General* amp = Amp();
    if (!amp)
        return;
    if (!conversionOn) {
        const int32_t code = amp->GetUnitCode();
        // A thermocouple with code 6 keeps it, while a voltage channel with code 6 goes back to
        // its default unit. A thermocouple with code 0 gets its default unit's code written out.
        const bool keep = amp->GetInputType() == T::INPUT_TC &&
                          (code == kCelsius || code == kFahrenheit || code == kKelvinUnit);
        if (!keep)
            amp->SetUnitCode(amp->GetDefaultUnit());
        // The decimals are read before the range is renewed and set again after it, so that the
        // renewal cannot cost the user's choice.
        const int decimals = amp->GetDecimalPoint();
        amp->ReNewRange();
        amp->SetDecimalPoint(decimals);
    }
    // This goes by the page's own switch, not by the parameter, and returns at once when that
    // switch is off.
    CheckAndSetScaling();
}

uint32_t CAmpTW2200DispDataDlg::TypedScalingRefusal()
{
    // The check box itself is asked, since this runs before the controls are read into
    // m_conversionOn.
    if (!IsVisibleNow() || !GetCheck(IDC_USE_CONVERSION))
        return 0;
    // Row 1 of the list is gain and offset; row 0 and no selection both count as two points.
    const bool gain = GetCurSel(IDC_CONVERSION_TYPE) == kGainOffset;
    platform::Dialog* panel = gain ? static_cast<platform::Dialog*>(m_ab) : static_cast<platform::Dialog*>(m_inOut);
    if (!panel)
        return 0;
    const std::vector<int> ids =
        gain ? std::vector<int>{CPhysConvABDlg::IDC_A, CPhysConvABDlg::IDC_B}
             : std::vector<int>{CPhysConvInOutDlg::IDC_IN_MIN, CPhysConvInOutDlg::IDC_IN_MAX,
                                CPhysConvInOutDlg::IDC_OUT_MIN, CPhysConvInOutDlg::IDC_OUT_MAX};
    std::vector<double> v(ids.size());
    // The first field that is no number ends the search and gets the focus, so the user mends one
    // field at a time.
    for (size_t i = 0; i < ids.size(); ++i)
        if (!ParseTypedNumber(panel->GetText(ids[i]), v[i])) {
            panel->SetFocus(ids[i]);
            return IDS_TW8400_PARAMETER_REFUSED;
        }
    const CAmpTW2200General* amp = Amp();
    // By the order of ids, v[0] and v[1] are the input minimum and maximum. The slope between two
    // points divides by their difference, so they may not be one. Without a channel its decimals
    // are unknown and the test is passed over.
    if (!gain && amp && SameInput(*amp, v[0], v[1])) {
        panel->SetFocus(CPhysConvInOutDlg::IDC_IN_MAX);
        return IDS_TW8400_SCALING_SAME_INPUTS;
    }
    return 0;
}

bool CAmpTW2200DispDataDlg::CheckAndSetScaling(bool* refused)
{
    if (refused)
        *refused = false;
    CAmpTW2200General* amp = Amp();
    // With nothing to scale the result is true, and refused stays false.
    if (!amp || !m_conversionOn)
        return true;
    // The page's copies serve as they are until the panel can be read; then its fields replace
    // them, in the same order: input minimum and maximum, output minimum and maximum.
    double v[4] = {m_inMin, m_inMax, m_outMin, m_outMax};
    if (m_inOut && IsVisibleNow()) {
        const int ids[4] = {CPhysConvInOutDlg::IDC_IN_MIN, CPhysConvInOutDlg::IDC_IN_MAX,
                            CPhysConvInOutDlg::IDC_OUT_MIN, CPhysConvInOutDlg::IDC_OUT_MAX};
        for (int i = 0; i < 4; ++i)
            if (!ParseTypedNumber(m_inOut->GetText(ids[i]), v[i])) {
                if (refused)
                    *refused = true;
                m_inOut->SetFocus(ids[i]);
                return false;
            }
    }
    // What the channel held before, for a pair of inputs that has to be refused after it was
    // stored.
    const double before[4] = {amp->GetInputMin(), amp->GetInputMax(), amp->GetOutputMin(), amp->GetOutputMax()};
    bool ok = true;
    // In order: each check sees the values stored before it.
    if (!amp->CheckAndSetInputMin(v[0]))
        ok = false;
    // Stored whether or not the check passed, since the check of the maximum goes by the minimum
    // already in the channel.
    amp->SetInputMin(v[0]);
    if (!amp->CheckAndSetInputMax(v[1]))
        ok = false;
    amp->SetInputMax(v[1]);
    if (!amp->CheckAndSetOutputMin(v[2]))
        ok = false;
    amp->SetOutputMin(v[2]);
    if (!amp->CheckAndSetOutputMax(v[3]))
        ok = false;
    amp->SetOutputMax(v[3]);
    if (SameInput(*amp, v[0], v[1])) {
        // Corrected into one input (a maximum below the minimum, both
        // beyond one end of the range): no conversion can be made of it.
        amp->SetInputMin(before[0]);
        amp->SetInputMax(before[1]);
        amp->SetOutputMin(before[2]);
        amp->SetOutputMax(before[3]);
        if (refused)
            *refused = true;
        if (m_inOut && IsVisibleNow())
            m_inOut->SetFocus(CPhysConvInOutDlg::IDC_IN_MAX);
        return false;
    }
    m_inMin = v[0];
    m_inMax = v[1];
    m_outMin = v[2];
    m_outMax = v[3];
    // The fields get the values as stored, so a correction becomes visible. The result can be
    // false even so: it then tells of a correction, with all four values in the channel.
    if (m_inOut)
        m_inOut->SetData(m_inMin, m_inMax, m_outMin, m_outMax);
    return ok;
}

// ---- the controls ----

void CAmpTW2200DispDataDlg::UpdateDlgData(int save)
{
    if (!IsVisibleNow())
        return;
    CAmpTW2200General* amp = Amp();
    const int32_t type = amp ? amp->GetInputType() : T::INPUT_NONE;
    if (save) {
        m_conversionOn = GetCheck(IDC_USE_CONVERSION) ? 1 : 0;
        GetUnit();
        const int sel = GetCurSel(IDC_CONVERSION_TYPE);
        m_kind = sel == 0 ? kTwoPoints : sel == 1 ? kGainOffset : kNoKind;
        m_conversionType = m_kind == kGainOffset ? 1 : 0;
        // Only the chosen kind's panel is read, so the values of the other kind survive a change
        // of kind. With no kind chosen the two-point panel is read.
        if (m_kind == kGainOffset && m_ab) {
            m_ab->GetData(m_a, m_b);
        } else if (m_inOut) {
            double v[4];
            m_inOut->GetData(v[0], v[1], v[2], v[3]);
            m_inMin = v[0];
            m_inMax = v[1];
            m_outMin = v[2];
            m_outMax = v[3];
        }
    } else {
        SetCurSel(IDC_CONVERSION_TYPE, m_kind == kNoKind ? -1 : m_kind);
        // An input without a scale hides both panels, whatever kind is stored.
        const bool panels = !IsSwitchType(type);
        if (m_ab) {
            m_ab->SetData(m_a, m_b);
            m_ab->ShowChild(panels && m_kind == kGainOffset);
        }
        if (m_inOut) {
            m_inOut->SetData(m_inMin, m_inMax, m_outMin, m_outMax);
            m_inOut->ShowChild(panels && m_kind != kGainOffset);
        }
        SetCheck(IDC_USE_CONVERSION, m_conversionOn);
        Dialog::SetText(IDC_STATUS, LoadModuleString(m_conversionOn ? IDS_TW8400_CONVERSION_ON : IDS_TW8400_CONVERSION_OFF));
        const bool on = m_conversionOn != 0;
        if (m_inOut)
            m_inOut->EnableCtrl(on);
        if (m_ab)
            m_ab->EnableCtrl(on);
        Enable(IDC_CONVERSION_TYPE, on);
        // SetUnit searches the list as it stands, so MakeUnitList must have run for the present
        // input type and switch.
        SetUnit();
        Enable(IDC_UNIT, UnitFieldOpen());
        if (m_indicator) {
            m_indicator->SetRange(m_dispMax, m_dispMin);
            m_indicator->SetUnit(m_unitText.c_str());
        }
    }
    // Done in both directions, because reading the controls may have changed the unit too.
    WriteUnitLabels();
    Dialog::SetText(IDC_HELD_MAX, FormatDialogNumber(m_heldMax, m_format.c_str()));
    Dialog::SetText(IDC_HELD_MIN, FormatDialogNumber(m_heldMin, m_format.c_str()));
}

void CAmpTW2200DispDataDlg::OnCheckUsePhysCnvChild()
{
    // The page's own box: the unit field and its list follow it at once.
    Dialog::SetText(IDC_STATUS, LoadModuleString(m_conversionOn ? IDS_TW8400_CONVERSION_ON : IDS_TW8400_CONVERSION_OFF));
    // The switch decides between the temperatures and the full list, so the list is made again
    // before SetUnit looks for the unit in it.
    MakeUnitList();
    SetUnit();
    Enable(IDC_UNIT, UnitFieldOpen());
}

void CAmpTW2200DispDataDlg::EnableDialog(int enable)
{
    const CAmpTW2200General* amp = Amp();
    const bool mode2 = amp && amp->GetOpenMode() == 2;
    // The panels' control numbers, with 0 for a panel that does not exist. The loop passes them
    // over, because EnableCtrl below handles them.
    const int pages[] = {m_inOut ? m_inOut->IdInParent() : 0, m_ab ? m_ab->IdInParent() : 0,
                         m_indicator ? m_indicator->IdInParent() : 0};
    for (int id : ControlIds()) {
        if (std::find(std::begin(pages), std::end(pages), id) != std::end(pages) && id != 0)
            continue;
        if (mode2 && std::find(std::begin(kKeptInMode2), std::end(kKeptInMode2), id) != std::end(kKeptInMode2))
            continue;
        Enable(id, enable != 0);
    }
    // Set after the loop, so it overrides what the loop did to this field. In open mode 2 the unit
    // can stay open even with enable 0; otherwise it needs both.
    Enable(IDC_UNIT, mode2 ? UnitFieldOpen() : enable != 0 && UnitFieldOpen());
    const bool panels = m_conversionOn && (mode2 || enable != 0);
    if (m_inOut)
        m_inOut->EnableCtrl(panels);
    if (m_ab)
        m_ab->EnableCtrl(panels);
    if (QWidget* w = Widget())
        w->update();
}

// ---- live values ----

void CAmpTW2200DispDataDlg::SetDisplayRange(double max, double min)
{
    // Kept as well as drawn, because UpdateDlgData sets the indicator's range again from these
    // copies.
    m_dispMax = max;
    m_dispMin = min;
    if (m_indicator)
        m_indicator->SetRange(max, min);
}

double CAmpTW2200DispDataDlg::ConvertedValue(double raw) const
{
    const CAmpTW2200General* amp = Amp();
    if (!amp)
        return raw;
    // The channel's formula is given the page's limits, so edits show before they are applied.
    if (m_conversionOn)
        return amp->UserConversion(m_inMax, m_inMin, m_outMax, m_outMin, raw);
    const int32_t standard = amp->GetDefaultUnit();
    const int32_t unit = m_unitCode == 0 ? standard : m_unitCode;
    if (standard == kCelsius && unit == kKelvinUnit)
        return raw + kKelvin;
    if (standard == kKelvinUnit && unit == kCelsius)
        return raw - kKelvin;
    // 25 C gives 25 * 1.8 + 32 = 77 F.
    if (standard == kCelsius && unit == kFahrenheit)
        return raw * 1.8 + 32.0;
    // 298.15 K is 25 C, which gives 77 F.
    if (standard == kKelvinUnit && unit == kFahrenheit)
        return (raw - kKelvin) * 1.8 + 32.0;
    // The value stays as it is when both units are the same, when the unit is the user's own text,
    // or for a pair not listed above.
    return raw;
}

void CAmpTW2200DispDataDlg::DispValue(double value)
{
    // Stored before the message is posted, so that the handler finds it. Values that arrive faster
    // than messages are handled replace one another, and the latest is shown.
    m_rawValue.store(value);
    Post(kMsgShowValueSetting, 0, 0);
}

void CAmpTW2200DispDataDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgShowValueSetting) {
        ShowLiveValue();
        return;
    }
    CAmpDispDataDlg::OnMessage(msg, wParam, lParam);
}

void CAmpTW2200DispDataDlg::ShowLiveValue()
{
    // Read once, so that the hold, the indicator and both fields show the same value even if a new
    // one arrives meanwhile.
    const double raw = m_rawValue.load();
    m_lastRaw = raw;
    m_shownValue = ConvertedValue(raw);
    const char* format = m_format.c_str();
    // The hold and the indicator show the output, in the unit they are
    // labelled with and on the display range's scale: a raw input drawn
    // there would read as an output it is not.
    HoldValue(m_shownValue);
    // Left only after the hold, so that the highest and lowest outputs are kept up before the
    // controls are ready.
    if (!IsVisibleNow())
        return;
    if (m_indicator) {
        m_indicator->SetConversionOn(m_conversionOn);
        m_indicator->SetMaxMinVal(m_heldMax, m_heldMin);
        m_indicator->DispVal(m_shownValue);
    }
    Dialog::SetText(IDC_OUTPUT_VALUE, FormatDialogNumber(m_shownValue, format));
    Dialog::SetText(IDC_INPUT_VALUE, FormatDialogNumber(raw, format));
}
