/*
 * Shows a spectrum sheet's display record as a settings page and writes the user's changes
 * straight back to it. Exchange moves values both ways: 0 loads the controls from the record, 1
 * stores them. An edit stores, may pass axis settings on to the channels, and then tells the owner
 * through the callback with code 4. While code fills the controls, m_editing is true, so that
 * their notices are not taken for user edits. As changes take effect at once, Cancel works by
 * copying back a snapshot of the records. The page runs either modally or as a child window that
 * is hidden, not destroyed, on closing.
 */
#include "graph/DisplaySetDlg.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSpectrum.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogNumbers.h"
#include "graph/DispSpectInf.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplayDevice.h"
#include "graph/GraphStrings.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

constexpr int IDC_NAME_LABEL = 1040, IDC_TRANSPARENCY_LABEL = 1030, IDC_DISPLAY_LABEL = 1034, IDC_MIN_LABEL = 2026,
              IDC_MAX_LABEL = 2027, IDC_SCALE_LABEL = 1039, IDC_FORMAT_LABEL = 1041;
// The Y axis's own labels: each axis's settings stand in a block of their own.
constexpr int IDC_Y_SCALE_LABEL = 2040, IDC_Y_FORMAT_LABEL = 2041, IDC_Y_MIN_LABEL = 2042, IDC_Y_MAX_LABEL = 2043;
// The page stands in a window's settings pane as narrow as the sheet pages:
// one column, each axis in three rows.
constexpr int kPageWidth = 320;
// Leaves the same margin of 8 as on the left, so full-width controls end at 312.
constexpr int kRight = kPageWidth - 8;
constexpr int kCursorTop = 384;
// With the cursor group shown the buttons start at 384 + 112 = 496; without it they move up to
// 384.
constexpr int kButtonsTop = kCursorTop + 112;
constexpr int kButtonsTopWithoutCursors = kCursorTop;
constexpr platform::COLORREF kToggleOn = 0x00FFFF;
// A name typed or made here: as many bytes as the record's CP932 field keeps.
constexpr size_t kNameBytes = 40;
// The smallest positive limit that FormatLimit can show with its four decimals. A logarithmic axis
// cannot start at zero or below.
constexpr double kLogFloor = 0.0001;

std::string S(uint32_t id) { return LoadGraphString(id); }

// Text of one number format in the lists, with the decimal mark of the current locale: 2 places
// give "#.##", or "#,##" where a comma is used; 0 places give "#".
std::string FormatText(int places)
{
    const lconv* lc = std::localeconv();
    const std::string mark = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    return places > 0 ? "#" + mark + std::string(size_t(places), '#') : "#";
}

} // namespace

CDisplaySetDlg::CDisplaySetDlg() : CSettingWnd(nullptr, S(10200), false) {}

// Closes the window while the members still exist. The colour buttons are attached to its
// controls, and members are destroyed only after this body has run.
CDisplaySetDlg::~CDisplaySetDlg() { Dialog::DestroyWindow(); }

// Joins scale and range into one mode number: linear gives 1 or 2, logarithmic 4 or 5. A
// logarithmic preset range is 3 + 1 + 1 = 5. A list without a selection, -1, counts as range 0.
int CDisplaySetDlg::XMode(bool log, int range) { return 3 * (log ? 1 : 0) + std::clamp(range, 0, 1) + 1; }

int CDisplaySetDlg::YMode(bool log, int range)
{
    // Indexed by the position in the Y range list, whose order differs from the mode numbers:
    // position 1 is mode 7 or 8, and position 2, the preset range, is 2 or 5.
    static const int linear[4] = {1, 7, 2, 3}, logarithmic[4] = {4, 8, 5, 6};
    if (range < 0 || range > 3)
        return 1;
    return log ? logarithmic[range] : linear[range];
}

// Reverse of XMode. A mode that XMode does not make, such as 3, is read as linear with range 0.
void CDisplaySetDlg::SplitXMode(int mode, bool& log, int& range)
{
    log = mode == 4 || mode == 5;
    range = mode == 2 || mode == 5 ? 1 : 0;
}

// Reverse of the tables in YMode; a new mode has to be added in both. Mode 1 and unknown numbers
// take the default branch.
void CDisplaySetDlg::SplitYMode(int mode, bool& log, int& range)
{
    switch (mode) {
    case 2: log = false, range = 2; break;
    case 3: log = false, range = 3; break;
    case 4: log = true, range = 0; break;
    case 5: log = true, range = 2; break;
    case 6: log = true, range = 3; break;
    case 7: log = false, range = 1; break;
    case 8: log = true, range = 1; break;
    default: log = false, range = 0; break;
    }
}

// Writes a limit with up to four decimals and at least one: 12.5 becomes "12.5000" and then
// "12.5", while 100 becomes "100.0000", "100" and at last "100.0".
std::string CDisplaySetDlg::FormatLimit(double value)
{
    std::string text = DoubleToStr(value, "%6.4f");
    text.erase(0, text.find_first_not_of(' '));
    const size_t dot = text.find('.');
    // A text without a point just gets ".0"; one whose whole part takes 31 characters or more is
    // shown as "0".
    if (dot == std::string::npos || dot >= 31)
        return dot == std::string::npos ? text + ".0" : "0";
    // The text is known to hold a point here, so the loop stops there at the latest and cannot eat
    // the zeros of a whole part such as 100.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// Corrects a limit while it is typed, by dropping the last character if the text is not
// acceptable. At most one character goes in a call, and an empty text becomes "0".
std::string CDisplaySetDlg::CleanLimit(std::string text, bool log)
{
    if (text.empty())
        return "0";
    if (CDisplayChannelSetDlg::CheckFormatString(text) != 0)
        text.pop_back();
    else if (log && (text == "-" || StrToDouble(text.c_str()) < 0.0))
        text.pop_back();
    return text.empty() ? "0" : text;
}

// Returns the message id that tells why the range cannot be drawn, or 0 if it can. Equal ends
// pass. The logarithmic test comes first, so a minimum of 0 is reported as such even if the range
// is also inverted.
uint32_t CDisplaySetDlg::XRangeRefusal(double min, double max, bool log)
{
    if (log && min <= 0.0)
        return IDS_GRAPH_LOG_MINIMUM;
    return max < min ? IDS_GRAPH_RANGE_INVERTED : 0;
}

int CDisplaySetDlg::Create(CDisplayDevice* display, platform::MessageTarget* parent, uint32_t message,
                           platform::MessageTarget* window)
{
    // Set before the window is made, because OnInitDialog reads the display to choose and fill the
    // controls.
    m_display = display;
    m_message = message;
    m_window = window;
    return CreateChild(parent) ? 1 : 0;
}

int CDisplaySetDlg::DoModal(CDisplayDevice* display, platform::MessageTarget* parent, uint32_t message,
                            platform::MessageTarget* window)
{
    m_display = display;
    m_message = message;
    m_window = window;
    m_parent = parent;
    // OnOK and OnCancel look at this flag: while it is set they end the modal loop, otherwise they
    // only hide the page.
    m_modal = true;
    const int result = Dialog::DoModal();
    m_modal = false;
    return result;
}

void CDisplaySetDlg::SetCallBack(CallBack callBack, void* user) { m_callBack.Set(callBack, user); }

bool CDisplaySetDlg::CopySheetSettings(DISP_SPECT_INF&) const { return false; }

// Codes sent from this page: 2 from the add button, 4 after the records have changed, 7 from the
// delete button.
int CDisplaySetDlg::DoCallBack(uint32_t code, intptr_t data) { return m_callBack(code, data); }

void CDisplaySetDlg::OnCreateControls()
{
    std::vector<ControlDef> c = {
        {IDC_NAME_LABEL, ControlKind::Static, S(10201), {8, 6, kRight, 24}},
        {IDC_NAME, ControlKind::Edit, {}, {8, 26, kRight, 48}},
        {IDC_TRANSPARENCY_LABEL, ControlKind::Static, S(10202), {8, 60, 104, 78}},
        {IDC_TRANSPARENCY, ControlKind::DropList, {}, {108, 56, 194, 80}},
        {IDC_CASCADE, ControlKind::Button, S(10203), {8, 88, 104, 114}},
        {IDC_GRID, ControlKind::Button, S(10204), {110, 88, 206, 114}},
        {IDC_SCALE, ControlKind::Button, S(10205), {212, 88, kRight, 114}},
        {IDC_ADD_CHANNEL, ControlKind::Button, S(10206), {8, 122, 158, 148}},
        {IDC_DELETE, ControlKind::Button, S(10208), {164, 122, kRight, 148}},
        {IDC_ALLOCATE, ControlKind::Button, S(10207), {8, 154, kRight, 180}},
        {IDC_DISPLAY_LABEL, ControlKind::Static, S(10310), {8, 190, kRight, 208}},
    };
    // Each axis: its check box, scale and number format; the range mode;
    // the limits the preset range takes.
    struct Axis {
        int all, scale, range, min, max, format, scaleLabel, formatLabel, minLabel, maxLabel;
        uint32_t name;
    };
    // One row for each axis lets the loop below build both blocks alike; the order of the fields
    // must match the struct.
    const Axis axes[] = {
        {IDC_X_ALL, IDC_X_SCALE, IDC_X_RANGE, IDC_X_MIN, IDC_X_MAX, IDC_X_FORMAT, IDC_SCALE_LABEL, IDC_FORMAT_LABEL,
         IDC_MIN_LABEL, IDC_MAX_LABEL, 10311},
        {IDC_Y_ALL, IDC_Y_SCALE, IDC_Y_RANGE, IDC_Y_MIN, IDC_Y_MAX, IDC_Y_FORMAT, IDC_Y_SCALE_LABEL,
         IDC_Y_FORMAT_LABEL, IDC_Y_MIN_LABEL, IDC_Y_MAX_LABEL, 10312},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Axis& a = axes[i];
        // The X block starts at 212 and the Y block at 298. The last row of the Y block ends at
        // 376, just above the cursor group at 384.
        const int y = 212 + int(i) * 86;
        c.push_back({a.all, ControlKind::CheckBox, S(a.name), {8, y, 92, y + 22}});
        c.push_back({a.scaleLabel, ControlKind::Static, S(10322), {96, y + 2, 136, y + 20}});
        c.push_back({a.scale, ControlKind::DropList, {}, {140, y, 214, y + 24}});
        c.push_back({a.formatLabel, ControlKind::Static, S(10223), {220, y + 2, kRight, y + 20}});
        c.push_back({a.range, ControlKind::DropList, {}, {24, y + 28, 214, y + 52}});
        c.push_back({a.format, ControlKind::DropList, {}, {220, y + 28, kRight, y + 52}});
        c.push_back({a.minLabel, ControlKind::Static, S(10320), {24, y + 58, 54, y + 76}});
        c.push_back({a.min, ControlKind::Edit, {}, {58, y + 56, 136, y + 78}});
        c.push_back({a.maxLabel, ControlKind::Static, S(10321), {146, y + 58, 176, y + 76}});
        c.push_back({a.max, ControlKind::Edit, {}, {180, y + 56, 258, y + 78}});
    }
    c.push_back({IDC_CURSOR_LABEL, ControlKind::Static, S(10209), {8, kCursorTop + 4, 70, kCursorTop + 22}});
    c.push_back({IDC_READOUT, ControlKind::Button, S(10210), {74, kCursorTop, 154, kCursorTop + 26}});
    c.push_back({IDC_CURSOR_KIND, ControlKind::DropList, {}, {160, kCursorTop + 1, 260, kCursorTop + 25}});
    // The read-out items, three to a row.
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id) {
        // For example k = 4 falls in the second column of the second row: x = 8 + 102 = 110 and y
        // = 384 + 32 + 24 = 440.
        const int k = id - IDC_FLAG_FIRST, x = 8 + (k % 3) * 102, y = kCursorTop + 32 + (k / 3) * 24;
        c.push_back({id, ControlKind::CheckBox, S(uint32_t(10211 + k)), {x, y, x + 100, y + 22}});
    }
    c.push_back({IDC_OK, ControlKind::DefaultButton, S(10221), {124, kButtonsTop, 214, kButtonsTop + 26}});
    c.push_back({IDC_CANCEL, ControlKind::Button, S(10222), {220, kButtonsTop, kRight, kButtonsTop + 26}});
    AddControls(*this, c, {kPageWidth, kButtonsTop + 34});
}

bool CDisplaySetDlg::OnInitDialog()
{
    // The position in the list is the number of decimal places, so Exchange can store the
    // selection as it is.
    for (int places = 0; places <= DISP_SPECT_INF::kMaxFormat; ++places) {
        AddString(IDC_X_FORMAT, FormatText(places));
        AddString(IDC_Y_FORMAT, FormatText(places));
    }
    // The linear scale must come first and the logarithmic one second: position 1 is read as
    // logarithmic throughout this page.
    for (const int id : {IDC_X_SCALE, IDC_Y_SCALE}) {
        AddString(id, S(50001));
        AddString(id, S(50002));
    }
    AddString(IDC_X_RANGE, S(50105));
    AddString(IDC_X_RANGE, S(50106));
    // The order of these strings has to match the tables in YMode, which are indexed by the
    // selection.
    for (const uint32_t id : {50101u, 50104u, 50102u, 50103u})
        AddString(IDC_Y_RANGE, S(id));
    AddString(IDC_CURSOR_KIND, S(50107));
    AddString(IDC_CURSOR_KIND, S(50108));
    // Steps of ten make the position equal to the percentage divided by ten, which is how Exchange
    // selects an item.
    for (int percent = 0; percent <= 100; percent += 10)
        AddString(IDC_TRANSPARENCY, std::to_string(percent) + "%");
    LimitTextCp932(IDC_NAME, kNameBytes);
    CColorButton* toggles[] = {&m_cascade, &m_grid, &m_scale, &m_readout};
    const int toggleIds[] = {IDC_CASCADE, IDC_GRID, IDC_SCALE, IDC_READOUT};
    for (int i = 0; i < 4; ++i) {
        // The toggles are attached before the first Exchange(0) below, which sets their state
        // through these objects.
        toggles[i]->SubclassDlgItem(toggleIds[i], *this);
        toggles[i]->SetButtonType(CColorButton::kCheck);
        toggles[i]->SetOnColor(kToggleOn);
    }
    // The cursor settings apply only to a display in recorded mode. Otherwise the group is
    // disabled and hidden, and Exchange leaves its part of the record alone.
    if (!m_display || m_display->GetOnLineMode() != CAnalysisDevice::kOnLineRecorded) {
        Enable(IDC_READOUT, false);
        for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
            Enable(id, false);
        Enable(IDC_CURSOR_KIND, false);
        for (const int id : {IDC_CURSOR_LABEL, IDC_READOUT, 1046, 1047, 1048, 1049, 1050, 1051, 1052, IDC_CURSOR_KIND})
            Show(id, false);
        // The buttons take the hidden group's place: no empty band in the pane.
        MoveControl(IDC_OK, {124, kButtonsTopWithoutCursors, 214, kButtonsTopWithoutCursors + 26});
        MoveControl(IDC_CANCEL, {220, kButtonsTopWithoutCursors, kRight, kButtonsTopWithoutCursors + 26});
        if (QWidget* w = Widget())
            w->setFixedSize(kPageWidth, kButtonsTopWithoutCursors + 34);
    }

    for (const int id : {IDC_CASCADE, IDC_GRID, IDC_SCALE, IDC_READOUT})
        On(id, platform::Notify::Clicked, [this] { Apply(); });
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        On(id, platform::Notify::Clicked, [this] { Apply(); });
    for (const int id : {IDC_TRANSPARENCY, IDC_X_RANGE, IDC_Y_RANGE, IDC_X_FORMAT, IDC_Y_FORMAT, IDC_CURSOR_KIND})
        On(id, platform::Notify::SelChange, [this] {
            // Exchange selects items in these lists while loading; without this test the
            // half-loaded page would be stored over the record.
            if (m_editing)
                return;
            // The new selection may open or close the limit fields. PassToChannels runs before
            // Apply, so the channels already hold the new values when the owner is told.
            EnableAxes();
            PassToChannels();
            Apply();
        });
    On(IDC_X_SCALE, platform::Notify::SelChange, [this] { OnScaleChange(true); });
    On(IDC_Y_SCALE, platform::Notify::SelChange, [this] { OnScaleChange(false); });
    for (const int id : {IDC_X_MIN, IDC_X_MAX, IDC_Y_MIN, IDC_Y_MAX}) {
        On(id, platform::Notify::Change, [this, id] { OnLimitChange(id); });
        On(id, platform::Notify::KillFocus, [this, id] { OnLimitLeft(id); });
    }
    On(IDC_NAME, platform::Notify::KillFocus, [this] {
        // Leaving the field unchanged stores nothing and causes no notice to the owner.
        if (m_display && GetText(IDC_NAME) != m_display->GetInfo2()->GetSheetName())
            Apply();
    });
    On(IDC_X_ALL, platform::Notify::Clicked, [this] { OnAllAxis(IDC_X_ALL); });
    On(IDC_Y_ALL, platform::Notify::Clicked, [this] { OnAllAxis(IDC_Y_ALL); });
    On(IDC_ADD_CHANNEL, platform::Notify::Clicked, [this] {
        // The page is stored before the owner acts, so that it works with the current settings,
        // and loaded again after, as the owner may have changed the record.
        Exchange(1);
        DoCallBack(2, 0);
        Exchange(0);
    });
    On(IDC_ALLOCATE, platform::Notify::Clicked, [this] { Allocate(); });
    On(IDC_DELETE, platform::Notify::Clicked, [this] { DoCallBack(7, 0); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
    Exchange(0);
    // Taken while the records still hold what they held on opening; Cancel goes back to this
    // state.
    TakeSnapshot();
    return true;
}

// The axis controls can be used only while the axis is set for all channels, and the limits only
// when a preset range is chosen as well.
void CDisplaySetDlg::EnableAxes()
{
    const bool x = GetCheck(IDC_X_ALL) != 0, y = GetCheck(IDC_Y_ALL) != 0;
    for (const int id : {IDC_X_SCALE, IDC_X_RANGE, IDC_X_FORMAT})
        Enable(id, x);
    for (const int id : {IDC_Y_SCALE, IDC_Y_RANGE, IDC_Y_FORMAT})
        Enable(id, y);
    // The preset range is position 1 in the X list but position 2 in the Y list.
    const bool xPreset = x && GetCurSel(IDC_X_RANGE) == 1;
    const bool yPreset = y && GetCurSel(IDC_Y_RANGE) == 2;
    Enable(IDC_X_MIN, xPreset);
    Enable(IDC_X_MAX, xPreset);
    Enable(IDC_Y_MIN, yPreset);
    Enable(IDC_Y_MAX, yPreset);
}

int CDisplaySetDlg::Exchange(int store)
{
    if (!m_display || !IsCreated())
        return 1;
    DISP_SPECT_INF* inf = m_display->GetInfo2();
    // The cursor fields are exchanged only in recorded mode. In other modes their controls are
    // never loaded, and storing them would overwrite the recorded flags.
    const bool cursors = m_display->GetOnLineMode() == CAnalysisDevice::kOnLineRecorded;
    if (!store) {
        m_editing = true;
        SetText(IDC_NAME, inf->GetSheetName());
        // The list has eleven items, so the value is cut to tens: 47 selects "40%". Values outside
        // 0 to 100 select the nearest end.
        SetCurSel(IDC_TRANSPARENCY, std::clamp(inf->GetTransparency() / 10, 0, 10));
        m_cascade.SetCheck(inf->GetCascade() ? 1 : 0);
        m_grid.SetCheck(inf->GetGrid() ? 1 : 0);
        m_scale.SetCheck(inf->GetScale() ? 1 : 0);
        bool log = false;
        int range = 0;
        SplitXMode(inf->GetXAxisMode(), log, range);
        SetCurSel(IDC_X_SCALE, log ? 1 : 0);
        SetCurSel(IDC_X_RANGE, range);
        SplitYMode(inf->GetYAxisMode(), log, range);
        SetCurSel(IDC_Y_SCALE, log ? 1 : 0);
        SetCurSel(IDC_Y_RANGE, range);
        const double limits[4] = {inf->GetXMin(), inf->GetXMax(), inf->GetYMin(), inf->GetYMax()};
        const int ids[4] = {IDC_X_MIN, IDC_X_MAX, IDC_Y_MIN, IDC_Y_MAX};
        for (int i = 0; i < 4; ++i)
            SetText(ids[i], FormatLimit(limits[i]));
        SetCurSel(IDC_X_FORMAT, std::clamp(inf->GetXFormat(), 0, DISP_SPECT_INF::kMaxFormat));
        SetCurSel(IDC_Y_FORMAT, std::clamp(inf->GetYFormat(), 0, DISP_SPECT_INF::kMaxFormat));
        SetCheck(IDC_X_ALL, inf->GetXAll() ? 1 : 0);
        SetCheck(IDC_Y_ALL, inf->GetYAll() ? 1 : 0);
        if (cursors) {
            // Each check box has one bit, counted from IDC_FLAG_FIRST, and the cursor kind starts
            // at bit 7. A value of 133 = 128 + 4 + 1 checks the first and third boxes and selects
            // kind 1.
            const int flags = inf->GetCursorFlags();
            for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
                SetCheck(id, (flags >> (id - IDC_FLAG_FIRST)) & 1);
            SetCurSel(IDC_CURSOR_KIND, std::clamp((flags >> 7) & 0xFF, 0, 1));
            m_readout.SetCheck(inf->GetReadoutOn() ? 1 : 0);
        }
        for (const int id : {IDC_CASCADE, IDC_GRID, IDC_SCALE, IDC_READOUT})
            Invalidate(id);
        // Comes after the check boxes and range lists have been loaded, since it decides by their
        // state.
        EnableAxes();
        m_editing = false;
        return 1;
    }
    inf->SetSheetName(platform::FitCp932(GetText(IDC_NAME), kNameBytes));
    // The number at the start of the item: "100%" counts 100, nothing too.
    const std::string percent = GetCurSel(IDC_TRANSPARENCY) >= 0 ? GetItemText(IDC_TRANSPARENCY, GetCurSel(IDC_TRANSPARENCY)) : "100";
    inf->SetTransparency(std::clamp(int(ParseLeadingNumber(percent)), 0, 100));
    inf->SetCascade(m_cascade.GetCheck());
    inf->SetGrid(m_grid.GetCheck());
    inf->SetScale(m_scale.GetCheck());
    inf->SetXAxisMode(XMode(GetCurSel(IDC_X_SCALE) == 1, GetCurSel(IDC_X_RANGE)));
    inf->SetYAxisMode(YMode(GetCurSel(IDC_Y_SCALE) == 1, GetCurSel(IDC_Y_RANGE)));
    // An X range that cannot be drawn stays as stored until it is corrected.
    if (XRangeRefusal(LimitOf(IDC_X_MIN), LimitOf(IDC_X_MAX), GetCurSel(IDC_X_SCALE) == 1) == 0) {
        // Both ends are stored together or not at all, so the record does not get a mix of an old
        // and a new end.
        inf->SetXMin(LimitOf(IDC_X_MIN));
        inf->SetXMax(LimitOf(IDC_X_MAX));
    }
    inf->SetYMin(LimitOf(IDC_Y_MIN));
    inf->SetYMax(LimitOf(IDC_Y_MAX));
    // A list without a selection gives -1, which is stored as 0 places.
    inf->SetXFormat(std::max(GetCurSel(IDC_X_FORMAT), 0));
    inf->SetYFormat(std::max(GetCurSel(IDC_Y_FORMAT), 0));
    inf->SetXAll(GetCheck(IDC_X_ALL));
    inf->SetYAll(GetCheck(IDC_Y_ALL));
    if (cursors) {
        // The flags are built anew from the controls, in the layout read above: first and third
        // box with kind 1 give 1 + 4 + 128 = 133.
        int flags = 0;
        for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
            flags |= (GetCheck(id) ? 1 : 0) << (id - IDC_FLAG_FIRST);
        flags |= std::max(GetCurSel(IDC_CURSOR_KIND), 0) << 7;
        inf->SetCursorFlags(flags);
        inf->SetReadoutOn(m_readout.GetCheck());
    }
    return 1;
}

double CDisplaySetDlg::LimitOf(int id) const { return StrToDouble(GetText(id).c_str()); }

int CDisplaySetDlg::Apply()
{
    // The record has to be up to date before the callback, because the owner is told only that
    // something changed, not what.
    Exchange(1);
    DoCallBack(4, 0);
    return 0;
}

// The hand-overs from a channel's dialog first reload every control from
// the record, so that storing writes back nothing older than what that
// dialog stored meanwhile.
void CDisplaySetDlg::SetToggles(int cascade, int grid, int scale, int transparency)
{
    if (!m_display || !IsCreated())
        return;
    Exchange(0);
    m_cascade.SetCheck(cascade ? 1 : 0);
    m_grid.SetCheck(grid ? 1 : 0);
    m_scale.SetCheck(scale ? 1 : 0);
    // Changed only after the reload above, which would otherwise put the old values back into
    // these controls.
    SetCurSel(IDC_TRANSPARENCY, std::clamp(transparency / 10, 0, 10));
    Exchange(1);
}

void CDisplaySetDlg::SetReadout(int flags, int display)
{
    // Outside recorded mode Exchange skips the cursor fields, so there would be nothing to store.
    if (!m_display || !IsCreated() || m_display->GetOnLineMode() != CAnalysisDevice::kOnLineRecorded)
        return;
    Exchange(0);
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        SetCheck(id, (flags >> (id - IDC_FLAG_FIRST)) & 1);
    SetCurSel(IDC_CURSOR_KIND, std::clamp((flags >> 7) & 0xFF, 0, 1));
    m_readout.SetCheck(display ? 1 : 0);
    Exchange(1);
}

void CDisplaySetDlg::OnLimitChange(int id)
{
    if (m_editing)
        return;
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (!edit)
        return;
    // Only the X limits are held to values that are not negative while typing; the Y limits are
    // checked for their form alone.
    const bool logX = (id == IDC_X_MIN || id == IDC_X_MAX) && GetCurSel(IDC_X_SCALE) == 1;
    const std::string typed = edit->text().toStdString();
    const std::string kept = CleanLimit(typed, logX);
    // The field is written only if the text was corrected, as writing moves the text cursor.
    // setText raises the change notice again, and m_editing stops that second round.
    if (kept != typed) {
        m_editing = true;
        edit->setText(QString::fromStdString(kept));
        edit->setCursorPosition(int(kept.size()));
        m_editing = false;
    }
}

// Returns true if the X range in d must not be stored, whether or not a message was shown. leaving
// is the id of the field being left, or 0 for OK. With a minimum of 500 over a maximum of 100,
// leaving a field is silent, but OK shows the message.
bool CDisplaySetDlg::RefuseXRange(platform::Dialog& d, int leaving, const std::string& title)
{
    const auto limit = [&d](int id) { return StrToDouble(d.GetText(id).c_str()); };
    const uint32_t why = XRangeRefusal(limit(IDC_X_MIN), limit(IDC_X_MAX), d.GetCurSel(IDC_X_SCALE) == 1);
    if (why == 0)
        return false;
    // Leaving one end of an inverted range, the user is most likely on the
    // way to the other end: it is not taken, and said only on OK. A minimum
    // a log axis cannot show is said as the minimum is left.
    if (leaving == 0 || (why == IDS_GRAPH_LOG_MINIMUM && leaving == IDC_X_MIN))
        platform::GetUi().MessageBox(S(why), title, platform::MB_OK | platform::MB_ICONWARNING);
    return true;
}

void CDisplaySetDlg::OnLimitLeft(int id)
{
    if (!m_display || m_editing)
        return;
    const DISP_SPECT_INF* inf = m_display->GetInfo2();
    // The position of the field in the recorded array below; 0 and 1 are the X ends.
    const int slot = id == IDC_X_MIN ? 0 : id == IDC_X_MAX ? 1 : id == IDC_Y_MIN ? 2 : 3;
    // A range that cannot be drawn is not stored; what was typed stays for
    // the user to correct, in this field or the other.
    if (slot <= 1 && RefuseXRange(*this, id, S(10200)))
        return;
    const double recorded[4] = {inf->GetXMin(), inf->GetXMax(), inf->GetYMin(), inf->GetYMax()};
    // A field left with its recorded value does nothing, so moving through the fields does not
    // make the owner redraw.
    if (LimitOf(id) != recorded[slot]) {
        Exchange(1);
        PassToChannels();
        DoCallBack(4, 0);
    }
}

void CDisplaySetDlg::OnScaleChange(bool x)
{
    if (m_editing)
        return;
    const int scale = x ? IDC_X_SCALE : IDC_Y_SCALE;
    // Only the change to a logarithmic scale needs new limits; those of a logarithmic axis remain
    // valid on a linear one.
    if (GetCurSel(scale) == 1) {
        const int lo = x ? IDC_X_MIN : IDC_Y_MIN, hi = x ? IDC_X_MAX : IDC_Y_MAX;
        double low = LimitOf(lo);
        // A negative X minimum is replaced by the start of the first channel's wave when there is
        // one. Without a channel, -5 is raised to kLogFloor below.
        if (x && low < 0.0 && m_display && m_display->GetChannelCount() > 0)
            low = m_display->GetWaveStartX(1);
        // The texts are set by code here, so OnLimitChange must not treat them as typing.
        m_editing = true;
        SetText(lo, FormatLimit(std::max(low, kLogFloor)));
        SetText(hi, FormatLimit(std::max(LimitOf(hi), kLogFloor)));
        m_editing = false;
    }
    PassToChannels();
    Apply();
}

void CDisplaySetDlg::OnAllAxis(int id)
{
    // Asks only when the box is being switched on, since that overwrites the channels' own axis
    // settings. If the user declines, the box is cleared again and the steps below run with the
    // axis off.
    if (GetCheck(id) &&
        platform::GetUi().MessageBox(S(10219), {}, platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
        SetCheck(id, 0);
    EnableAxes();
    Exchange(1);
    PassToChannels();
    DoCallBack(4, 0);
}

// While "X axis" or "Y axis" is on, that axis's settings go to every channel.
void CDisplaySetDlg::PassToChannels()
{
    if (!m_display)
        return;
    // Stores the page first, because the channels are filled from the record and not from the
    // controls.
    Exchange(1);
    const DISP_SPECT_INF* inf = m_display->GetInfo2();
    for (int n = 1; n <= m_display->GetChannelCount(); ++n) {
        DISP_SPECT_CHANNEL_INF* ch = m_display->GetChannelInfo(n);
        if (!ch)
            continue;
        // Mode and limits are copied, but not the number format, which stays a setting of the
        // sheet.
        if (inf->GetXAll()) {
            ch->SetXMode(inf->GetXAxisMode());
            ch->SetXMin(inf->GetXMin());
            ch->SetXMax(inf->GetXMax());
        }
        if (inf->GetYAll()) {
            ch->SetYMode(inf->GetYAxisMode());
            ch->SetYMin(inf->GetYMin());
            ch->SetYMax(inf->GetYMax());
        }
    }
}

// Gives the display channels consecutive analysis channels, starting with the one the first
// channel shows, and names them after it.
void CDisplaySetDlg::Allocate()
{
    CAnalysisDevice* analysis = m_display ? m_display->GetAnalysisDevice() : nullptr;
    if (!analysis || m_display->GetChannelCount() < 1)
        return;
    const int count = analysis->GetChannelCount();
    int next = std::max(m_display->GetChannelInfo(1)->GetDataChannel(), 1);
    // Stops at whichever runs out first. If channel 1 shows analysis channel 3 of 4, then channels
    // 1 and 2 get 3 and 4, and later ones keep what they had.
    for (int n = 1; n <= m_display->GetChannelCount() && next <= count; ++n, ++next) {
        DISP_SPECT_CHANNEL_INF* ch = m_display->GetChannelInfo(n);
        const ANA_CHANNEL_INF* ana = analysis->GetChannelInfo(next);
        ch->SetDataChannel(next);
        // Device name, number and comment are joined by colons, as in "device:AS3:comment"; the
        // comment is empty if there is no information on the channel.
        std::string name = analysis->GetDeviceName() + ":AS" + std::to_string(next) + ":" + (ana ? ana->GetComment() : "");
        ch->SetName(platform::FitCp932(name, kNameBytes));
    }
    Apply();
}

void CDisplaySetDlg::OnOK()
{
    // A refused range keeps the page open with the typed values, so that the user can correct
    // them.
    if (RefuseXRange(*this, 0, S(10200)))
        return;
    Exchange(1);
    PassToChannels();
    Apply();
    if (m_modal)
        EndDialog(platform::IDOK);
    else
        ShowWindow(false);
}

void CDisplaySetDlg::ShowWindow(bool show)
{
    // Shown again, the page shows the record as it is now: another dialog
    // may have changed it while the page was hidden.
    if (show) {
        Exchange(0);
        // Cancel therefore goes back to the state at the last showing, not to that of the first
        // opening.
        TakeSnapshot();
    }
    CSettingWnd::ShowWindow(show);
}

// Lays the records end to end as bytes: the sheet's first, then each channel's by number.
// RestoreSnapshot walks the same layout, so the two must change together.
void CDisplaySetDlg::TakeSnapshot()
{
    m_snapshot.clear();
    if (!m_display)
        return;
    const DISP_SPECT_INF* inf = m_display->GetInfo2();
    m_snapshot.assign(inf->data(), inf->data() + inf->size());
    for (int n = 1; n <= m_display->GetChannelCount(); ++n)
        if (const DISP_SPECT_CHANNEL_INF* ch = m_display->GetChannelInfo(n))
            m_snapshot.insert(m_snapshot.end(), ch->data(), ch->data() + ch->size());
}

void CDisplaySetDlg::RestoreSnapshot()
{
    // A snapshot shorter than the sheet's record, as when none was taken, restores nothing.
    if (!m_display || m_snapshot.size() < DISP_SPECT_INF::kSize)
        return;
    // Channels added meanwhile keep their records; those there before go back.
    const bool changed = [&] {
        DISP_SPECT_INF* inf = m_display->GetInfo2();
        // Compared before copying, as afterwards the two would be equal.
        bool any = std::memcmp(inf->data(), m_snapshot.data(), inf->size()) != 0;
        std::memcpy(inf->data(), m_snapshot.data(), inf->size());
        size_t at = DISP_SPECT_INF::kSize;
        // Ends with the channels or with the snapshot, whichever is shorter: with two channels
        // saved and three now, the third does not fit and is left alone.
        for (int n = 1; n <= m_display->GetChannelCount() && at + DISP_SPECT_CHANNEL_INF::kSize <= m_snapshot.size();
             ++n, at += DISP_SPECT_CHANNEL_INF::kSize) {
            DISP_SPECT_CHANNEL_INF* ch = m_display->GetChannelInfo(n);
            // Once a difference is found the comparison is skipped, but the copy below still runs
            // for each remaining channel.
            any = any || std::memcmp(ch->data(), m_snapshot.data() + at, ch->size()) != 0;
            std::memcpy(ch->data(), m_snapshot.data() + at, ch->size());
        }
        return any;
    }();
    // The owner is told only if the copy altered something, so cancelling an untouched page causes
    // no redraw.
    if (changed)
        DoCallBack(4, 0);
}

void CDisplaySetDlg::OnCancel()
{
    // The records go back first and the controls are loaded from them after; in the other order
    // the page would keep showing the cancelled values.
    RestoreSnapshot();
    Exchange(0);
    if (m_modal)
        EndDialog(platform::IDCANCEL);
    else
        ShowWindow(false);
}

void CDisplaySetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    // Lets others ask by message for the controls to be loaded again after they have changed the
    // record; edits not yet stored are lost.
    if (msg == kMsgReload)
        Exchange(0);
}
