/*
 * Edits the record of one calculation channel, with common fields above and below a middle band
 * that depends on the kind. OnCreateControls lays the bands out, OnInitDialog fills the lists from
 * the manager's devices, and Exchange then moves data between the channel's record, the member
 * variables and the controls. A derived dialog replaces the middle band through AddKindControls,
 * LoadKind, StoreKind and AfterStore. Apply stores and tells the channel's callback when the
 * record has changed. The channel must be set before the window is made, as Create and DoModal do,
 * because the start-up code reads its record.
 */
#include "calc/CalcChSetDlg.h"

#include "framework/dialogs/ComboByData.h"

#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChFormulaDlg.h"
#include "calc/CalcStrings.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

// Labels of the dialog, not reached by id from outside.
constexpr int IDC_LABEL_COMMENT = 3901, IDC_LABEL_DEVICE = 3902, IDC_LABEL_CHANNEL = 3903, IDC_LABEL_A = 3904,
              IDC_LABEL_B = 3905, IDC_LABEL_C = 3906, IDC_LABEL_UNIT = 3907, IDC_LABEL_DECIMALS = 3908,
              IDC_LABEL_MAX = 3909, IDC_LABEL_MIN = 3910;

// The formula dialog lays out its own band with 470 written out, so a change of this width has to
// be made there too.
constexpr int kWidth = 470;
constexpr int kRow = 28;

// Which of the fixed fields a kind shows, and the caption of B.
struct KindFields {
    // A bCaption of 0 means the plain letter B with a narrow label; other values are text ids.
    bool a, op, b, channel2, c, function, points;
    uint32_t bCaption;
};

// AddKindControls, DoDataExchange and StoreKind all ask here, which keeps them agreed on which
// controls exist. The formula kind falls to the default with no fields, since its own class adds
// them.
KindFields FieldsOf(int kind)
{
    switch (kind) {
    case CALC_TYPE_ARITHMETIC: return {true, true, true, true, true, false, false, 0};
    case CALC_TYPE_POWER: return {true, false, true, false, true, false, false, 3727};
    case CALC_TYPE_SQRT:
    case CALC_TYPE_LOG10:
    case CALC_TYPE_EXP:
    case CALC_TYPE_RMS: return {true, false, true, false, false, false, false, 3728};
    case CALC_TYPE_TRIG: return {true, false, true, false, false, true, false, 3728};
    case CALC_TYPE_MOVING_AVERAGE: return {false, false, false, false, false, false, true, 0};
    default: return {false, false, false, false, false, false, false, 0};
    }
}

// The position in this list is the sub-kind written to the record, so the order must stay.
// DoDataExchange also relies on 3 being the division.
const char* const kOperators[] = {"+", "-", "*", "/"};
// As with the operators, the position is what the record stores.
const char* const kFunctions[] = {"sin", "cos", "tan", "asin", "acos", "atan"};

} // namespace

// This is the order of the unit list. The dialog finds an entry by its code rather than its row,
// so the record does not depend on the order.
const int32_t CCalcChSetDlg::kUnitCodes[22] = {0x1,     0x10001, 0x2, 0x20002, 0x3,     0x20003, 0x4,     0x20004,
                                               0x5,     0x6,     0x7, 0x20007, 0x8,     0x10008, 0x9,     0xA,
                                               0xB,     0xC,     0x2000D, 0x2000E, 0x2000F, 0xD};

// The ids have gaps, so they cannot be computed from the kind: kind 8 gives 3011 and kind 9 gives
// 3014. Any other kind gives 0.
int CCalcChSetDlg::TemplateOf(int kind)
{
    static const int ids[] = {3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3011, 3014};
    return kind >= 0 && kind <= 9 ? ids[kind] : 0;
}

// Returns null for a kind outside 0 to 9, so the caller has to test the result. The formula kind
// is picked out first because it has a class of its own.
std::unique_ptr<CCalcChSetDlg> CCalcChSetDlg::Make(int kind, bool modal)
{
    if (kind == CALC_TYPE_FORMULA)
        return std::make_unique<CCalcChFormulaDlg>(modal);
    if (kind < 0 || kind > 9)
        return nullptr;
    return std::make_unique<CCalcChSetDlg>(kind, modal);
}

// The title id follows the kind, for example 3503 for kind 2, except that the formula kind uses
// 3524. The window itself is made later, by Create or DoModal.
CCalcChSetDlg::CCalcChSetDlg(int kind, bool modal)
    : CSettingWnd(nullptr, CalcString(kind == CALC_TYPE_FORMULA ? 3524 : uint32_t(3501 + kind)), !modal),
      m_kind(kind), m_modal(modal)
{
}

// The window is destroyed here, while members such as m_colour, which is attached to one of its
// controls, still exist.
CCalcChSetDlg::~CCalcChSetDlg() { Dialog::DestroyWindow(); }

// Gives "#" for 0 places and "#.##" for 2, with the decimal mark of the current C locale, or a
// point when the locale names none.
std::string CCalcChSetDlg::DecimalFormatText(int places)
{
    const lconv* lc = std::localeconv();
    const std::string mark = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    std::string text = "#";
    if (places > 0)
        text += mark + std::string(size_t(places), '#');
    return text;
}

CCalc* CCalcChSetDlg::Manager() const { return m_channel ? m_channel->GetManager() : nullptr; }

// True means that the device and channel lists are part of the record. The formula dialog answers
// false: there they only supply numbers for inserted functions, and neither Exchange nor
// RefreshLists writes them back.
bool CCalcChSetDlg::HasSource() const { return true; }

int CCalcChSetDlg::Create(CCalcCh* channel, platform::MessageTarget* parent, uint32_t message,
                          platform::MessageTarget* owner)
{
    // Set before the window is made, because OnInitDialog reads the channel through RefreshLists
    // and Exchange.
    m_channel = channel;
    m_message = message;
    m_owner = owner;
    return CreateChild(parent) ? 1 : 0;
}

int CCalcChSetDlg::DoModal(CCalcCh* channel, platform::MessageTarget* parent, uint32_t message,
                           platform::MessageTarget* owner)
{
    m_channel = channel;
    m_message = message;
    m_owner = owner;
    m_parent = parent;
    return Dialog::DoModal();
}

void CCalcChSetDlg::OnCreateControls()
{
    std::vector<ControlDef> controls = {
        {IDC_LABEL_COMMENT, ControlKind::Static, CalcString(3712), {8, 10, 100, 30}},
        {IDC_COMMENT, ControlKind::Edit, {}, {104, 8, kWidth - 8, 30}},
        {IDC_LABEL_DEVICE, ControlKind::Static, CalcString(3717), {8, 38, 100, 58}},
        {IDC_DEVICE, ControlKind::DropList, {}, {104, 36, 300, 58}},
        {IDC_LABEL_CHANNEL, ControlKind::Static, CalcString(3702), {306, 38, 370, 58}},
        {IDC_CHANNEL, ControlKind::DropList, {}, {374, 36, kWidth - 8, 58}},
    };
    AddControls(*this, controls, {kWidth, 100});
    // The upper rows end at 58, so the kind's band starts at 66, and its height moves everything
    // below. A fixed kind's single row of 28 gives y = 100 and a total height of 224; the formula
    // band of 320 gives y = 392 and 516.
    const int kindHeight = AddKindControls(66);
    const int y = 66 + kindHeight + 6;
    const std::vector<ControlDef> common = {
        {IDC_LABEL_UNIT, ControlKind::Static, CalcString(3716), {8, y + 2, 100, y + 22}},
        {IDC_UNIT, ControlKind::Combo, {}, {104, y, 230, y + 22}},
        {IDC_LABEL_DECIMALS, ControlKind::Static, CalcString(3719), {240, y + 2, 350, y + 22}},
        {IDC_DECIMALS, ControlKind::DropList, {}, {354, y, kWidth - 8, y + 22}},
        {IDC_LABEL_MAX, ControlKind::Static, CalcString(3720), {8, y + kRow + 2, 100, y + kRow + 22}},
        {IDC_SCALE_MAX, ControlKind::Edit, {}, {104, y + kRow, 230, y + kRow + 22}},
        {IDC_LABEL_MIN, ControlKind::Static, CalcString(3721), {240, y + kRow + 2, 350, y + kRow + 22}},
        {IDC_SCALE_MIN, ControlKind::Edit, {}, {354, y + kRow, kWidth - 8, y + kRow + 22}},
        {IDC_COLOR, ControlKind::Button, CalcString(3718), {104, y + 2 * kRow, 230, y + 2 * kRow + 24}},
        {IDC_APPLY, ControlKind::Button, CalcString(3722), {kWidth - 4 * 88, y + 3 * kRow + 6, kWidth - 3 * 88 - 6, y + 3 * kRow + 32}},
        {IDC_UNDO, ControlKind::Button, CalcString(3723), {kWidth - 3 * 88, y + 3 * kRow + 6, kWidth - 2 * 88 - 6, y + 3 * kRow + 32}},
        {IDC_OK, ControlKind::DefaultButton, CalcString(3708), {kWidth - 2 * 88, y + 3 * kRow + 6, kWidth - 88 - 6, y + 3 * kRow + 32}},
        {IDC_CANCEL, ControlKind::Button, CalcString(3709), {kWidth - 88, y + 3 * kRow + 6, kWidth - 8, y + 3 * kRow + 32}},
    };
    AddControls(*this, common, {kWidth, y + 3 * kRow + 40});
}

int CCalcChSetDlg::AddKindControls(int top)
{
    const KindFields f = FieldsOf(m_kind);
    std::vector<ControlDef> c;
    const int y = top, b = top + 22;
    if (f.points) {
        // The label id is shared with the A field below, which works because no kind shows both.
        c.push_back({IDC_LABEL_A, ControlKind::Static, CalcString(3726), {8, y + 2, 100, b}});
        c.push_back({IDC_POINTS, ControlKind::Edit, {}, {104, y, 200, b}});
    }
    if (f.a) {
        c.push_back({IDC_LABEL_A, ControlKind::Static, "A", {8, y + 2, 28, b}});
        c.push_back({IDC_A, ControlKind::Edit, {}, {30, y, 118, b}});
    }
    if (f.op)
        c.push_back({IDC_OPERATOR, ControlKind::DropList, {}, {124, y, 176, b}});
    if (f.function)
        c.push_back({IDC_FUNCTION, ControlKind::DropList, {}, {124, y, 200, b}});
    if (f.b) {
        // Without an operator list B starts at 206, clear of the function list that ends at 200.
        // Arithmetic gets its edit from 204 to 292, before the second channel at 298; a captioned
        // B gets 280 to 368, before C at 376.
        const int x = f.op ? 182 : 206;
        const std::string caption = f.bCaption ? CalcString(f.bCaption) : std::string("B");
        const int w = f.bCaption ? 70 : 18;
        c.push_back({IDC_LABEL_B, ControlKind::Static, caption, {x, y + 2, x + w, b}});
        c.push_back({IDC_B, ControlKind::Edit, {}, {x + w + 4, y, x + w + 92, b}});
    }
    if (f.channel2)
        c.push_back({IDC_CHANNEL2, ControlKind::DropList, {}, {298, y, 380, b}});
    if (f.c) {
        const int x = f.op ? 386 : 376;
        c.push_back({IDC_LABEL_C, ControlKind::Static, "C", {x, y + 2, x + 16, b}});
        c.push_back({IDC_C, ControlKind::Edit, {}, {x + 20, y, kWidth - 8, b}});
    }
    AddControls(*this, c, {kWidth, top + kRow});
    return c.empty() ? 0 : kRow;
}

bool CCalcChSetDlg::OnInitDialog()
{
    // The row number is the number of places, which DoDataExchange reads and writes as an index,
    // so the entries must start at 0 and have no gaps.
    for (int places = 0; places <= CALC_INF::kMaxDecimalPlaces; ++places)
        AddString(IDC_DECIMALS, DecimalFormatText(places));
    if (HasControl(IDC_OPERATOR))
        for (const char* op : kOperators)
            AddString(IDC_OPERATOR, op);
    if (HasControl(IDC_FUNCTION) && m_kind == CALC_TYPE_TRIG)
        for (const char* fn : kFunctions)
            AddString(IDC_FUNCTION, fn);
    m_colour.SubclassDlgItem(IDC_COLOR, *this);
    FillUnits();
    // The comment and unit go to the record in CP932: the limits count its bytes.
    LimitTextCp932(IDC_COMMENT, kCommentChars);
    LimitTextCp932(IDC_UNIT, kUnitChars);
    On(IDC_APPLY, platform::Notify::Clicked, [this] { Apply(); });
    On(IDC_UNDO, platform::Notify::Clicked, [this] { Exchange(0); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { Close(platform::IDCANCEL); });
    // Channels belong to a device, so a new device refills both channel lists; arithmetic takes
    // its second channel from the same device.
    On(IDC_DEVICE, platform::Notify::SelChange, [this] {
        const int device = SelectedData(IDC_DEVICE);
        FillChannels(IDC_CHANNEL, device);
        if (HasControl(IDC_CHANNEL2) && m_kind == CALC_TYPE_ARITHMETIC)
            FillChannels(IDC_CHANNEL2, device);
    });
    On(IDC_COLOR, platform::Notify::Clicked, [this] { ChooseColour(); });
    m_initialised = true;
    // The lists must be filled before Exchange(0), which selects the record's device, channel and
    // unit among their rows.
    RefreshLists();
    Exchange(0);
    return true;
}

void CCalcChSetDlg::FillUnits()
{
    ResetContent(IDC_UNIT);
    for (const int32_t code : kUnitCodes) {
        const int i = AddString(IDC_UNIT, GetUnitStr(code));
        // Going through uint32_t avoids sign extension when the code is widened; Exchange casts it
        // back to int32_t before comparing.
        SetItemData(IDC_UNIT, i, uintptr_t(uint32_t(code)));
    }
}

void CCalcChSetDlg::FillDevices()
{
    ResetContent(IDC_DEVICE);
    CCalc* calc = Manager();
    int widest = 0;
    // Without a manager the list stays empty. A null device still gets its row, so the number
    // shown stays the index plus 1, while the item data holds the 0-based index.
    for (int i = 0; calc && i < calc->GetDeviceCount(); ++i) {
        DEVICE_COMMON common;
        if (CDevice* device = calc->GetDevice(i))
            device->GetDeviceCommonInf(common);
        const std::string text = "No." + std::to_string(i + 1) + ":" + common.GetComment();
        const int row = AddString(IDC_DEVICE, text);
        SetItemData(IDC_DEVICE, row, uintptr_t(i));
        widest = std::max(widest, MeasureText(IDC_DEVICE, text).cx + 24);
    }
    SetDroppedWidth(IDC_DEVICE, widest);
}

// Disabled channels are left out, so a row number says nothing about the channel: with channel 1
// disabled, row 0 is CH02 and carries 2 as its data. A null device leaves the list empty.
void CCalcChSetDlg::FillChannels(int id, int deviceIndex)
{
    ResetContent(id);
    CCalc* calc = Manager();
    CDevice* device = calc ? calc->GetDevice(deviceIndex) : nullptr;
    const int count = device ? device->GetAmpNum() : 0;
    char text[16];
    for (int ch = 1; ch <= count; ++ch) {
        if (!device->GetAmpEnable(ch))
            continue;
        std::snprintf(text, sizeof text, "CH%02d", ch);
        const int row = AddString(id, text);
        SetItemData(id, row, uintptr_t(ch));
    }
}

// The callers use the result as item data, a device index or channel number, and not as a row.
int CCalcChSetDlg::SelectByData(int id, int data) { return SelectComboByData(*this, id, data); }

int CCalcChSetDlg::SelectedData(int id) const { return ComboSelectedData(*this, id); }

void CCalcChSetDlg::RefreshLists()
{
    if (!IsCreated() || !m_channel)
        return;
    FillDevices();
    // The changes go into a copy, so the channel's record can be compared with it at the end and
    // set only when they differ.
    CALC_INF inf = *m_channel->GetCalcInfPtr();
    const int device = SelectByData(IDC_DEVICE, inf.GetDeviceIndex());
    FillChannels(IDC_CHANNEL, device);
    const int channel = SelectByData(IDC_CHANNEL, inf.GetChannel());
    if (HasControl(IDC_CHANNEL2) && m_kind == CALC_TYPE_ARITHMETIC) {
        FillChannels(IDC_CHANNEL2, device);
        inf.SetChannel2(SelectByData(IDC_CHANNEL2, inf.GetChannel2()));
    }
    // The selection can differ from the record when a device or channel is not listed, and the
    // record then follows the lists. Without any device it is left alone, so its source is not
    // lost while the list is empty.
    if (HasSource() && GetCount(IDC_DEVICE) > 0) {
        inf.SetDeviceIndex(device);
        if (GetCount(IDC_CHANNEL) > 0)
            inf.SetChannel(channel);
        if (std::memcmp(inf.data(), m_channel->GetCalcInfPtr()->data(), CALC_INF::kSize) != 0)
            m_channel->SetCalcInf(inf);
    }
}

int CCalcChSetDlg::Refresh(int)
{
    RefreshLists();
    return 1;
}

// Runs in both directions; the range checks apply only while saving, and Fail gives the message
// for a refused value.
void CCalcChSetDlg::DoDataExchange(platform::DataExchange& dx)
{
    const KindFields f = FieldsOf(m_kind);
    dx.Text(IDC_COMMENT, m_comment);
    if (f.points) {
        dx.Text(IDC_POINTS, m_points);
        if (dx.Saving() && (m_points < 1 || m_points > CALC_INF::kMaxPoints))
            dx.Fail(CalcString(3732));
    }
    if (f.a)
        dx.Text(IDC_A, m_a);
    if (f.c)
        dx.Text(IDC_C, m_c);
    // The operator has to be read before B, because the test for a zero divisor below uses the
    // operator just chosen.
    if (f.op)
        dx.CBIndex(IDC_OPERATOR, m_operator);
    if (f.function)
        dx.CBIndex(IDC_FUNCTION, m_function);
    if (f.b) {
        dx.Text(IDC_B, m_b);
        // Dividing by a B of 0 could never give a value.
        if (dx.Saving() && f.op && m_operator == 3 && m_b == 0.0)
            dx.Fail(CalcString(3731));
    }
    dx.Text(IDC_SCALE_MAX, m_scaleMax);
    dx.Text(IDC_SCALE_MIN, m_scaleMin);
    dx.CBIndex(IDC_DECIMALS, m_decimals);
    dx.MinMax(m_decimals, 0, CALC_INF::kMaxDecimalPlaces);
}

void CCalcChSetDlg::LoadKind(const CALC_INF& inf)
{
    m_a = inf.GetA();
    m_b = inf.GetB();
    m_c = inf.GetC();
    m_points = inf.GetPoints();
    // The sub-kind is a list index for arithmetic and trigonometric channels only. A formula
    // channel keeps the result of its check in that field, so other kinds load 0.
    m_operator = m_kind == CALC_TYPE_ARITHMETIC ? inf.GetSubType() : 0;
    m_function = m_kind == CALC_TYPE_TRIG ? inf.GetSubType() : 0;
}

// Writes just the fields this kind shows; the rest of the record keeps its values.
void CCalcChSetDlg::StoreKind(CALC_INF& inf)
{
    const KindFields f = FieldsOf(m_kind);
    if (f.points) {
        inf.SetPoints(m_points);
        return;
    }
    if (f.a)
        inf.SetA(m_a);
    if (f.b)
        inf.SetB(m_b);
    if (f.c)
        inf.SetC(m_c);
    // The limits are the first and last row of kOperators, so an index of -1 would be stored as 0.
    if (f.op)
        inf.SetSubType(std::clamp(m_operator, 0, 3));
    if (f.function)
        inf.SetSubType(std::clamp(m_function, 0, 5));
    if (f.channel2) {
        const int ch2 = SelectedData(IDC_CHANNEL2);
        // With no channel selected the record keeps the one it had.
        if (ch2 > 0)
            inf.SetChannel2(ch2);
    }
}

// With store 0 the record goes to the controls, otherwise the controls go to the record. The
// result is 0 only when a typed value is refused; without a window or a channel there is nothing
// to move, and that counts as success.
int CCalcChSetDlg::Exchange(int store)
{
    if (!IsCreated() || !m_channel)
        return 1;
    if (!store) {
        const CALC_INF& inf = *m_channel->GetCalcInfPtr();
        m_comment = inf.GetComment();
        LoadKind(inf);
        m_scaleMax = inf.GetScaleMax();
        m_scaleMin = inf.GetScaleMin();
        m_decimals = std::clamp(inf.GetDecimalPlaces(), 0, CALC_INF::kMaxDecimalPlaces);
        UpdateData(false);
        // The unit: the entry carrying the record's code, else its text as typed.
        int row = -1;
        for (int i = 0; i < GetCount(IDC_UNIT); ++i)
            if (int32_t(GetItemData(IDC_UNIT, i)) == inf.GetUnitCode())
                row = i;
        SetCurSel(IDC_UNIT, row);
        if (row < 0)
            SetText(IDC_UNIT, inf.GetUnit());
        SelectByData(IDC_DEVICE, inf.GetDeviceIndex());
        SelectByData(IDC_CHANNEL, inf.GetChannel());
        m_colourValue = inf.GetColour();
        m_colour.SetOffColor(m_colourValue);
        Invalidate(IDC_COLOR);
        return 1;
    }
    // A refused value ends the store before the record is touched, so nothing is taken over in
    // part.
    if (!UpdateData(true))
        return 0;
    const CALC_INF before = *m_channel->GetCalcInfPtr();
    CALC_INF inf = before;
    inf.SetComment(m_comment);
    const std::string unit = GetText(IDC_UNIT);
    inf.SetUnit(platform::FitCp932(unit, kUnitChars));
    const int row = GetCurSel(IDC_UNIT);
    // A row may still be selected although its text was edited, so the code is kept only when both
    // agree. Otherwise -1 is stored, which matches no list entry, and the next load shows the unit
    // as text.
    inf.SetUnitCode(row >= 0 && GetItemText(IDC_UNIT, row) == unit ? int32_t(GetItemData(IDC_UNIT, row)) : -1);
    if (HasSource()) {
        // A list without a selection leaves the record's device or channel as it was.
        if (const int device = SelectedData(IDC_DEVICE); device >= 0)
            inf.SetDeviceIndex(device);
        if (const int channel = SelectedData(IDC_CHANNEL); channel > 0)
            inf.SetChannel(channel);
    }
    StoreKind(inf);
    inf.SetColour(m_colourValue);
    inf.SetScaleMax(m_scaleMax);
    inf.SetScaleMin(m_scaleMin);
    inf.SetDecimalPlaces(m_decimals);
    // The record has to be in the channel before AfterStore, since the formula check works on the
    // channel's own record.
    m_channel->SetCalcInf(inf);
    m_storedFault = !AfterStore();
    // A formula that does not check is not taken: the channel keeps what
    // it had (Cancel then leaves it so), the dialog what the user typed.
    if (m_storedFault)
        m_channel->SetCalcInf(before);
    // A faulty formula also returns 1; Apply looks at m_storedFault to tell it from a record that
    // was kept.
    return 1;
}

int CCalcChSetDlg::Apply()
{
    if (!m_channel)
        return 0;
    // This must be a copy: Exchange replaces the record behind the pointer, and the comparison
    // below needs the old bytes. Code 5 is sent only when they differ, so applying twice without
    // an edit reports once.
    const CALC_INF before = *m_channel->GetCalcInfPtr();
    if (!Exchange(1))
        return 0;
    if (std::memcmp(before.data(), m_channel->GetCalcInfPtr()->data(), CALC_INF::kSize) != 0)
        m_channel->DoCallBackFunc(5, 0);
    return m_storedFault ? 0 : 1;
}

// Changes only the dialog's own colour and the button; the record gets it with the next store, and
// a reload brings the old one back. A cancelled choice changes nothing.
void CCalcChSetDlg::ChooseColour()
{
    if (const auto chosen = platform::GetUi().ChooseColor(m_colourValue)) {
        m_colourValue = *chosen;
        m_colour.SetOffColor(m_colourValue);
        Invalidate(IDC_COLOR);
    }
}

// A modeless dialog is only hidden, so its window and controls remain for the next showing and
// result is not used.
void CCalcChSetDlg::Close(int result)
{
    if (m_modal)
        EndDialog(result);
    else
        ShowWindow(false);
}

void CCalcChSetDlg::OnOK()
{
    // A fault the store showed keeps the dialog open, its caret at the fault.
    m_storedFault = false;
    Apply();
    if (!m_storedFault)
        Close(platform::IDOK);
}

void CCalcChSetDlg::OnCancel()
{
    // Puts the record's values back into the controls first, because a modeless window keeps them
    // while hidden.
    Exchange(0);
    Close(platform::IDCANCEL);
}

// A reload replaces whatever was typed but not applied. It does not refill the device and channel
// lists; Refresh does that.
void CCalcChSetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kMsgReload)
        Exchange(0);
}
