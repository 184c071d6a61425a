/*
 * Edits a channel's display settings and shows its live value on the same page. SetData loads a
 * record into the members and UpdateDlgData(0) carries them to the controls; GetData reads the
 * controls back through UpdateDlgData(1) and fills the record. Live values take another path:
 * DispValue stores the raw number and posts a message, and ShowValue then converts it, widens the
 * held extremes and writes the read-outs. Until OnInitDialog sets m_initialized the members alone
 * hold the settings, so SetData may come before the page is up.
 */
#include "framework/dialogs/AmpDispDataDlg.h"

#include <QWidget>

#include <algorithm>

#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/Texts.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "framework/dialogs/ConfirmDlg.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/Input.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"

using platform::ControlKind;
using platform::Rect;

namespace {

constexpr int IDC_INSTANT_GROUP = 2074, IDC_RANGE_GROUP = 2075, IDC_INPUT_CAPTION = 2076, IDC_OUTPUT_CAPTION = 2077,
              IDC_MAX_CAPTION = 2078, IDC_MIN_CAPTION = 2079;
// Controls that keep their state in open mode 2.
constexpr int kKeptInMode2[] = {2065, 2064, 2283, 2282, 2273, 2284, 2048, 2047};
// Channel record offsets of the display fields.
constexpr size_t kConvOn = 770, kConvType = 774, kInMax = 778, kInMin = 786, kOutMax = 794, kOutMin = 802,
                 kGradient = 810, kOffset = 818, kDispMax = 826, kDispMin = 834, kUnitCode = 842;

} // namespace

CAmpDispDataDlg::CAmpDispDataDlg(CAmpSetDlg* owner) : CChildDlg(owner), m_owner(owner) { RegisterDialogStrings(); }

// Called here, while virtual calls still reach this class's overrides; from a base destructor they
// no longer would.
CAmpDispDataDlg::~CAmpDispDataDlg() { Dialog::DestroyWindow(); }

// Asked of the owner at each use and not kept. It may be null, which callers must check.
CAmp* CAmpDispDataDlg::Channel() const { return m_owner ? m_owner->GetAmpPtr() : nullptr; }

std::string CAmpDispDataDlg::StandardUnitText() const
{
    const CAmp* channel = Channel();
    return channel ? GetUnitStr(channel->GetStdUnitCode()) : std::string();
}

bool CAmpDispDataDlg::Create(CAmpSetDlg* owner)
{
    if (owner)
        m_owner = owner;
    return CreateChild(m_owner);
}

void CAmpDispDataDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_USE_CONVERSION, ControlKind::CheckBox, DlgString(IDS_USE_PHYS_CONVERSION), {10, 8, 250, 32}},
                 {IDC_CONVERSION_TYPE, ControlKind::DropList, {}, {256, 8, 346, 32}},
                 {IDC_STATUS_LABEL, ControlKind::Static, DlgString(IDS_CURRENT_STATUS), {10, 38, 130, 58}},
                 {IDC_STATUS, ControlKind::Static, {}, {134, 38, 346, 58}},
                 {IDC_CONVERSION_FRAME, ControlKind::GroupBox, DlgString(IDS_PHYS_CONVERSION), {4, 62, 350, 172}},
                 {IDC_UNIT_CAPTION, ControlKind::Static, DlgString(IDS_UNIT), {10, 180, 70, 204}},
                 {IDC_UNIT, ControlKind::Combo, {}, {74, 180, 214, 204}},
                 {IDC_UNIT_LABEL, ControlKind::Static, "[V]", {220, 180, 346, 204}},
                 {IDC_INSTANT_GROUP, ControlKind::GroupBox, DlgString(IDS_INSTANT_VALUE), {4, 210, 350, 284}},
                 {IDC_INPUT_CAPTION, ControlKind::Static, DlgString(IDS_INPUT_VALUE), {12, 230, 120, 252}},
                 {IDC_INPUT_VALUE, ControlKind::Edit, {}, {124, 228, 254, 252}, kReadOnly},
                 {IDC_INPUT_UNIT, ControlKind::Static, {}, {258, 230, 344, 252}},
                 {IDC_OUTPUT_CAPTION, ControlKind::Static, DlgString(IDS_OUTPUT_VALUE), {12, 256, 120, 278}},
                 {IDC_OUTPUT_VALUE, ControlKind::Edit, {}, {124, 254, 254, 278}, kReadOnly},
                 {IDC_OUTPUT_UNIT, ControlKind::Static, {}, {258, 256, 344, 278}},
                 {IDC_RANGE_GROUP, ControlKind::GroupBox, DlgString(IDS_DISPLAY_RANGE), {4, 290, 350, 364}},
                 {IDC_MAX_CAPTION, ControlKind::Static, DlgString(IDS_MAX_DOT), {12, 310, 120, 332}},
                 {IDC_HELD_MAX, ControlKind::Edit, {}, {124, 308, 254, 332}, kReadOnly},
                 {IDC_HELD_MAX_UNIT, ControlKind::Static, {}, {258, 310, 344, 332}},
                 {IDC_MIN_CAPTION, ControlKind::Static, DlgString(IDS_MIN_DOT), {12, 336, 120, 358}},
                 {IDC_HELD_MIN, ControlKind::Edit, {}, {124, 334, 254, 358}, kReadOnly},
                 {IDC_HELD_MIN_UNIT, ControlKind::Static, {}, {258, 336, 344, 358}},
                 {IDC_INDICATOR_PLACE, ControlKind::Static, {}, {358, 8, 558, 308}},
                 {IDC_CLEAR, ControlKind::Button, DlgString(IDS_CLEAR), {468, 330, 558, 358}}},
                {566, 370});
    On(IDC_CLEAR, platform::Notify::Clicked, [this] { OnHoldClear(); });
    On(IDC_USE_CONVERSION, platform::Notify::Clicked, [this] { OnCheckUsePhysCnv(); });
    On(IDC_CONVERSION_TYPE, platform::Notify::SelChange, [this] { OnSelchangeConversionType(); });
}

bool CAmpDispDataDlg::OnInitDialog()
{
    // A format set before the page opened is kept; only an empty one is replaced by the default
    // text.
    if (m_format.empty())
        m_format = DlgString(IDS_VALUE_FORMAT);
    InitDialog();
    // Must be set before the next call, since UpdateDlgData returns at once while it is 0.
    m_initialized = 1;
    UpdateDlgData(0);
    return false;
}

void CAmpDispDataDlg::InitDialog()
{
    // The three child pages are made on demand and owned here; OnDestroyChild deletes them and
    // nulls the pointers, so a later InitDialog makes new ones.
    if (!m_indicator)
        m_indicator = new CConfirmDlg(this);
    if (m_indicator->Create(this)) {
        m_indicator->MoveChild(GetControlRect(IDC_INDICATOR_PLACE));
        m_indicator->SetValueFormatStr(m_format.c_str());
        m_indicator->ShowChild(true);
    }
    // The placeholder only supplied the indicator's rectangle and is hidden once that has been
    // read.
    Show(IDC_INDICATOR_PLACE, false);
    // Both conversion pages go to the same spot inside the frame, and the conversion type decides
    // which one is shown. With a frame at left 4, top 62, each starts at 12, 82 and ends at right
    // 338.
    const Rect frame = GetControlRect(IDC_CONVERSION_FRAME);
    if (!m_inOut)
        m_inOut = new CPhysConvInOutDlg(this);
    if (!m_ab)
        m_ab = new CPhysConvABDlg(this);
    if (m_inOut->Create(this))
        m_inOut->MoveChild(Rect{frame.left + 8, frame.top + 20, frame.left + 8 + 326, frame.top + 20 + 82});
    if (m_ab->Create(this))
        m_ab->MoveChild(Rect{frame.left + 8, frame.top + 20, frame.left + 8 + 326, frame.top + 20 + 52});
    // The order matters: the list index is used directly as m_conversionType, 0 for two points and
    // 1 for gradient and offset.
    ResetContent(IDC_CONVERSION_TYPE);
    AddString(IDC_CONVERSION_TYPE, DlgString(IDS_CONV_TWO_POINTS));
    AddString(IDC_CONVERSION_TYPE, DlgString(IDS_CONV_GRADIENT_OFFSET));
    MakeUnitList();
}

void CAmpDispDataDlg::MakeUnitList()
{
    ResetContent(IDC_UNIT);
    for (int code : kUnitCodes) {
        const std::string text = code == 0 ? GetUnitStr(0) : GetUnitStr(code);
        // The code travels as item data, because GetUnit and SetUnit work with codes and not with
        // list positions.
        SetItemData(IDC_UNIT, AddString(IDC_UNIT, text), uintptr_t(code));
    }
}

void CAmpDispDataDlg::OnDestroyChild()
{
    // Cleared before the child pages are deleted, so that UpdateDlgData does nothing from here on.
    // The settings stay in the members.
    m_initialized = 0;
    if (m_timer) {
        KillTimer(kValueTimer);
        m_timer = 0;
    }
    delete m_indicator;
    m_indicator = nullptr;
    delete m_inOut;
    m_inOut = nullptr;
    delete m_ab;
    m_ab = nullptr;
}

int CAmpDispDataDlg::SetData(const AMP_INF* rec)
{
    if (!rec)
        return 0;
    // Flag and type are normalised on the way in: any non-zero flag becomes 1, and any type other
    // than 1 becomes the two-point form.
    m_conversionOn = rec->I32(kConvOn) != 0 ? 1 : 0;
    m_conversionType = rec->I32(kConvType) == 1 ? 1 : 0;
    m_inMax = rec->F64(kInMax);
    m_inMin = rec->F64(kInMin);
    m_outMax = rec->F64(kOutMax);
    m_outMin = rec->F64(kOutMin);
    m_a = rec->F64(kGradient);
    m_b = rec->F64(kOffset);
    m_dispMax = rec->F64(kDispMax);
    m_dispMin = rec->F64(kDispMin);
    m_unitCode = rec->I32(kUnitCode);
    m_userUnitText = rec->GetUserUnit();
    m_defaultUnitText = StandardUnitText();
    // Without conversion the record's unit is dropped, so the page shows the channel's standard
    // unit.
    if (!m_conversionOn)
        m_unitCode = 0;
    // Code -1 stands for the user's own text, 0 for the channel's standard unit, and any other
    // value is looked up by GetUnitStr.
    if (m_unitCode == -1)
        m_unitText = m_userUnitText;
    else if (m_unitCode != 0)
        m_unitText = GetUnitStr(m_unitCode);
    else
        m_unitText = m_defaultUnitText;
    if (m_initialized)
        UpdateDlgData(0);
    return 1;
}

int CAmpDispDataDlg::GetData(AMP_INF* rec)
{
    if (!rec)
        return 0;
    // With no page up, the members go back as SetData or the defaults left them. The display range
    // (kDispMax, kDispMin) is not written, so rec keeps its own.
    if (m_initialized)
        UpdateDlgData(1);
    rec->SetF64(kInMax, m_inMax);
    rec->SetF64(kInMin, m_inMin);
    rec->SetF64(kOutMax, m_outMax);
    rec->SetF64(kOutMin, m_outMin);
    rec->SetUserUnit(m_userUnitText);
    rec->SetI32(kUnitCode, m_unitCode);
    rec->SetI32(kConvOn, m_conversionOn ? 1 : 0);
    rec->SetI32(kConvType, m_conversionType);
    rec->SetF64(kGradient, m_a);
    rec->SetF64(kOffset, m_b);
    return 1;
}

void CAmpDispDataDlg::EnableDialog(int enable)
{
    // The child pages are left out of the loop below, so this call does not switch them; a page
    // not yet created counts as id 0.
    const int pages[] = {m_inOut ? m_inOut->IdInParent() : 0, m_ab ? m_ab->IdInParent() : 0,
                         m_indicator ? m_indicator->IdInParent() : 0};
    const CAmp* channel = Channel();
    const bool mode2 = channel && channel->GetOpenMode() == 2;
    for (int id : ControlIds()) {
        if (std::find(std::begin(pages), std::end(pages), id) != std::end(pages))
            continue;
        if (mode2 && std::find(std::begin(kKeptInMode2), std::end(kKeptInMode2), id) != std::end(kKeptInMode2))
            continue;
        Enable(id, enable != 0);
    }
}

void CAmpDispDataDlg::GetUnit()
{
    // Relies on m_conversionOn being current, which is why UpdateDlgData reads the check box
    // before it calls this.
    if (!m_conversionOn) {
        m_unitCode = 0;
        m_unitText = StandardUnitText();
        return;
    }
    const int i = GetCurSel(IDC_UNIT);
    // No selected entry means that the text was typed by hand, which makes it a user unit with
    // code -1.
    if (i < 0) {
        m_unitCode = -1;
        m_userUnitText = Dialog::GetText(IDC_UNIT);
        // At most 9 characters fit the channel record.
        if (m_userUnitText.size() > 9) {
            size_t cut = 9;
            // The size is in bytes, so the cut must not split a UTF-8 character. For eight ASCII
            // letters followed by "µm" (11 bytes), byte 9 is the second byte of "µ"; cut steps
            // back to 8, and the whole "µ" is dropped with what follows it.
            while (cut > 0 && (uint8_t(m_userUnitText[cut]) & 0xC0) == 0x80)
                --cut;
            m_userUnitText.resize(cut);
        }
        m_unitText = m_userUnitText;
        return;
    }
    const int code = int(GetItemData(IDC_UNIT, i));
    m_unitCode = code;
    m_unitText = code == 0 ? StandardUnitText() : GetUnitStr(code);
}

void CAmpDispDataDlg::SetUnit()
{
    const CAmp* channel = Channel();
    // -1 is the user's own unit, never the channel's standard one.
    const int code = channel && m_unitCode != -1 && m_unitCode == channel->GetStdUnitCode() ? 0 : m_unitCode;
    // A code equal to the channel's standard unit is looked for as 0: if the standard code is 9
    // and m_unitCode is 9, the entry holding 0 is selected, not the one holding 9. Code -1 matches
    // no entry here and goes on to the text.
    for (int i = 0; i < GetCount(IDC_UNIT); ++i)
        if (code != -1 && int(GetItemData(IDC_UNIT, i)) == code) {
            SetCurSel(IDC_UNIT, i);
            return;
        }
    // A user text that equals a list entry is turned into that entry, so m_unitCode changes from
    // -1 to the entry's code.
    const int byText = m_userUnitText.empty() ? -1 : FindStringExact(IDC_UNIT, -1, m_userUnitText);
    if (byText >= 0) {
        SetCurSel(IDC_UNIT, byText);
        m_unitCode = int(GetItemData(IDC_UNIT, byText));
        return;
    }
    // The selection is cleared so that GetUnit later finds no index and takes the text as the
    // user's unit.
    SetCurSel(IDC_UNIT, -1);
    Dialog::SetText(IDC_UNIT, m_userUnitText);
}

void CAmpDispDataDlg::UpdateDlgData(int save)
{
    if (!m_initialized)
        return;
    const char* format = m_format.empty() ? "%12.4f" : m_format.c_str();
    if (save) {
        // Read before GetUnit, which picks the standard unit whenever conversion is off.
        m_conversionOn = GetCheck(IDC_USE_CONVERSION) ? 1 : 0;
        GetUnit();
        const int type = GetCurSel(IDC_CONVERSION_TYPE);
        // No selection (-1) falls back to the two-point form.
        m_conversionType = type == 1 ? 1 : 0;
        if (m_conversionType == 0 && m_inOut) {
            // The two-point page takes each minimum before its maximum, while the PhysConv
            // functions take the maximum first; mixing up the two orders would swap the ends of
            // the ranges without any compile error.
            m_inOut->GetData(m_inMin, m_inMax, m_outMin, m_outMax);
            // The gradient form follows the two points.
            PhysConv_InOutToAB(m_inMax, m_inMin, m_outMax, m_outMin, m_a, m_b);
        } else if (m_conversionType == 1 && m_ab) {
            // When the page returns 0, the two points keep their former values.
            if (m_ab->GetData(m_a, m_b))
                // The live conversion uses the two points: they follow the gradient.
                PhysConv_ABToInOut(m_a, m_b, m_inMax, m_inMin, m_outMax, m_outMin);
        }
    } else {
        SetCheck(IDC_USE_CONVERSION, m_conversionOn);
        SetCurSel(IDC_CONVERSION_TYPE, m_conversionType);
        if (m_inOut) {
            m_inOut->SetData(m_inMin, m_inMax, m_outMin, m_outMax);
            m_inOut->ShowChild(m_conversionType == 0);
        }
        if (m_ab) {
            m_ab->SetData(m_a, m_b);
            m_ab->ShowChild(m_conversionType == 1);
        }
        SetUnit();
        if (m_indicator) {
            m_indicator->SetRange(m_dispMax, m_dispMin);
            m_indicator->SetUnit(m_unitText.c_str());
        }
        // Reads the check box and the type list back from the controls, so both must already be
        // set above. It also sets the status text and which controls are enabled.
        OnCheckUsePhysCnv();
    }
    // Done in both directions, because a save can change the unit as well.
    WriteUnitLabels();
    Dialog::SetText(IDC_HELD_MAX, FormatDialogNumber(m_heldMax, format));
    Dialog::SetText(IDC_HELD_MIN, FormatDialogNumber(m_heldMin, format));
}

void CAmpDispDataDlg::WriteUnitLabels()
{
    const std::string bracketed = "[" + m_unitText + "]";
    for (int id : {IDC_UNIT_LABEL, IDC_HELD_MAX_UNIT, IDC_HELD_MIN_UNIT, IDC_OUTPUT_UNIT})
        Dialog::SetText(id, bracketed);
    // The input is what the channel measures, whatever the conversion makes of it.
    Dialog::SetText(IDC_INPUT_UNIT, "[" + m_defaultUnitText + "]");
}

void CAmpDispDataDlg::OnCheckUsePhysCnv()
{
    // Takes effect at once for live values, since ShowValue tests this member; no save is needed.
    m_conversionOn = GetCheck(IDC_USE_CONVERSION) ? 1 : 0;
    const bool on = m_conversionOn != 0;
    if (m_inOut)
        m_inOut->EnableCtrl(on);
    if (m_ab)
        m_ab->EnableCtrl(on);
    Enable(IDC_CONVERSION_TYPE, on);
    Enable(IDC_UNIT, on);
    Dialog::SetText(IDC_STATUS, on ? Dialog::GetItemText(IDC_CONVERSION_TYPE, GetCurSel(IDC_CONVERSION_TYPE))
                                   : DlgString(IDS_PHYS_CONVERSION_OFF));
    OnCheckUsePhysCnvChild();
}

void CAmpDispDataDlg::OnSelchangeConversionType()
{
    // Only the view changes here. m_conversionType and the numbers follow at the next
    // UpdateDlgData(1), so live values keep using the two points held until then.
    const bool gradient = GetCurSel(IDC_CONVERSION_TYPE) == 1;
    if (m_ab)
        m_ab->ShowChild(gradient);
    if (m_inOut)
        m_inOut->ShowChild(!gradient);
    if (m_conversionOn)
        Dialog::SetText(IDC_STATUS, Dialog::GetItemText(IDC_CONVERSION_TYPE, GetCurSel(IDC_CONVERSION_TYPE)));
}

void CAmpDispDataDlg::SetValueFormatStr(const char* format)
{
    // Null is stored as an empty format, for which the number fields fall back to "%12.4f". An
    // empty format is not passed on, so the indicator keeps the one it had.
    m_format = format ? format : "";
    if (!m_format.empty() && m_indicator)
        m_indicator->SetValueFormatStr(format);
}

void CAmpDispDataDlg::DispValue(const char* text)
{
    if (text)
        DispValue(ParseLeadingNumber(text));
}

void CAmpDispDataDlg::DispValue(double value)
{
    // Stored before the message is posted, so the handler finds it. There is one slot and no
    // queue: if 1, 9 and 3 arrive before the page handles a message, ShowValue sees only 3, and 9
    // never reaches the held maximum.
    m_rawValue.store(value);
    Post(kMsgShowValueSetting, 0, 0);
}

void CAmpDispDataDlg::UpdateValueEnable(int on)
{
    if (on) {
        // m_timer is set only when SetTimer succeeds, so repeated calls start no second timer and
        // a failed start can be tried again.
        if (!m_timer && SetTimer(kValueTimer, m_timerPeriod))
            m_timer = kValueTimer;
    } else if (m_timer) {
        KillTimer(kValueTimer);
        m_timer = 0;
    }
}

void CAmpDispDataDlg::SetDefaultUnit(const char* unit)
{
    m_defaultUnitText = unit ? unit : "";
    // Only a page showing the standard unit follows the new text; a chosen or user unit stays.
    if (m_unitCode == 0)
        m_unitText = m_defaultUnitText;
    UpdateDlgData(0);
}

void CAmpDispDataDlg::OnTimer(uintptr_t id)
{
    CAmp* channel = Channel();
    // No request is made while the channel is absent or disabled.
    if (id == kValueTimer && channel && channel->GetAmpEnable())
        channel->DoCallBackFunc(7, 5);
}

void CAmpDispDataDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kMsgShowValueSetting)
        ShowValue();
}

void CAmpDispDataDlg::HoldValue(double value)
{
    const char* format = m_format.empty() ? "%12.4f" : m_format.c_str();
    // The request is 1 from the start, so the first value becomes both extremes instead of being
    // compared with the initial 0. The values 5, 7, 3 after "Clear" give a maximum of 7 and a
    // minimum of 3; without this step, 5 and 7 alone would show a minimum of 0.
    if (m_clearRequest) {
        m_heldMax = m_heldMin = value;
        Dialog::SetText(IDC_HELD_MAX, FormatDialogNumber(m_heldMax, format));
        Dialog::SetText(IDC_HELD_MIN, FormatDialogNumber(m_heldMin, format));
        m_clearRequest = 0;
        return;
    }
    if (value > m_heldMax) {
        m_heldMax = value;
        Dialog::SetText(IDC_HELD_MAX, FormatDialogNumber(m_heldMax, format));
    }
    if (value < m_heldMin) {
        m_heldMin = value;
        Dialog::SetText(IDC_HELD_MIN, FormatDialogNumber(m_heldMin, format));
    }
}

void CAmpDispDataDlg::ShowValue()
{
    const double raw = m_rawValue.load();
    if (m_conversionOn) {
        const CAmp* channel = Channel();
        // Without a channel the value is interpolated between the two points: input 0 to 10,
        // output 100 to 200 and raw 2.5 give 100 + 100 * 2.5 / 10 = 125. Equal input points give
        // 0, which avoids a division by zero.
        m_shownValue = channel ? channel->UserConversion(m_inMax, m_inMin, m_outMax, m_outMin, raw)
                               : (m_inMax == m_inMin ? 0.0
                                                     : m_outMin + (m_outMax - m_outMin) * (raw - m_inMin) / (m_inMax - m_inMin));
    } else {
        m_shownValue = raw;
    }
    const char* format = m_format.empty() ? "%12.4f" : m_format.c_str();
    // Runs before the check for the page, so the extremes are tracked even when it is not up. They
    // hold converted values, and those taken before a change of conversion stay until "Clear".
    HoldValue(m_shownValue);
    if (!m_initialized)
        return;
    if (m_indicator) {
        m_indicator->SetConversionOn(m_conversionOn);
        m_indicator->SetMaxMinVal(m_heldMax, m_heldMin);
        m_indicator->DispVal(m_shownValue);
    }
    Dialog::SetText(IDC_INPUT_VALUE, FormatDialogNumber(raw, format));
    Dialog::SetText(IDC_OUTPUT_VALUE, FormatDialogNumber(m_shownValue, format));
}
