/*
 * Runs the settings dialog of one display channel: it shows the channel's record and the
 * sheet-wide values of its display, and writes edits back at once rather than only on OK. Exchange
 * moves data both ways between records and controls. Most handlers end in StoreAndAnnounce, which
 * stores, refreshes the sheet's settings page and then notifies the display. m_editing is the
 * shared guard: it is set while code fills controls, so that the handlers this triggers do not
 * store half-filled values. Saved cursors are edited in the working copy m_saved, which must match
 * the list row for row. DoModal has to set the channel before anything else works.
 */
#include "graph/DisplayChannelSetDlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <clocale>

#include "analysis/AnalysisDevice.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogNumbers.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "graph/GraphStrings.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

// Longest limit text accepted, in characters, with sign and decimal point counted.
constexpr size_t kMaxText = 30;
constexpr size_t kMaxDecimals = 4;
constexpr size_t kMaxIntegerDigits = 6;
// A COLORREF holds blue, green and red from the high byte down, so this is yellow.
constexpr platform::COLORREF kToggleOn = 0x00FFFF;
// A name typed or made here: as many bytes as the record's CP932 field keeps.
constexpr size_t kNameBytes = 40;
// A logarithmic axis cannot reach zero or below, so limits are raised to at least this value when
// the scale becomes logarithmic.
constexpr double kLogFloor = 0.0001;
// The saved-cursor list: the name, whether shown, and the seven read-outs.
constexpr int kSavedColumns = 9;
// Ids of the static labels, needed only by the code that lays out, moves or hides them.
constexpr int IDC_ANALYSIS_LABEL = 1031, IDC_TRANSPARENCY_LABEL = 1030, IDC_DISPLAY_LABEL = 1034,
              IDC_X_LABEL = 1035, IDC_Y_LABEL = 1036, IDC_MIN_LABEL = 1037, IDC_MAX_LABEL = 1038,
              IDC_SCALE_LABEL = 1039, IDC_FORMAT_LABEL = 1041, IDC_CURSOR_LABEL = 1109, IDC_NAME_LABEL = 1029;

// The X range check of the FFT settings dialog reads this dialog's controls.
static_assert(CDisplayChannelSetDlg::IDC_X_MIN == CDisplaySetDlg::IDC_X_MIN &&
              CDisplayChannelSetDlg::IDC_X_MAX == CDisplaySetDlg::IDC_X_MAX &&
              CDisplayChannelSetDlg::IDC_X_SCALE == CDisplaySetDlg::IDC_X_SCALE);

// Plus signs, exponents, blanks and the decimal comma are all refused.
bool IsNumberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

std::string S(uint32_t id) { return LoadGraphString(id); }

// Makes the sample text of a number format: 0 places give "#", 2 places give "#.##". The mark
// comes from the current C locale, with "." when the locale supplies none.
std::string FormatText(int places)
{
    const lconv* lc = std::localeconv();
    const std::string mark = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    return places > 0 ? "#" + mark + std::string(size_t(places), '#') : "#";
}

} // namespace

CDisplayChannelSetDlg::CDisplayChannelSetDlg() : CSettingWnd(nullptr, S(10230), false) {}

// The body runs before the members are destroyed, so the window goes while the colour buttons
// attached to its controls still exist.
CDisplayChannelSetDlg::~CDisplayChannelSetDlg() { Dialog::DestroyWindow(); }

// Returns 0 for valid text, 1 for text that is too long or has a minus after the first place, 2
// for a foreign character. The first offending character decides: "1-x" gives 1, "1x-" gives 2.
// Empty text passes, and so do several decimal points, which CheckFormatString refuses.
int CDisplayChannelSetDlg::CheckBasicString(std::string_view text)
{
    if (text.size() > kMaxText)
        return 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && i > 0)
            return 1;
        if (!IsNumberChar(text[i]))
            return 2;
    }
    return 0;
}

// Stricter than CheckBasicString and with a single error code: at most one point, four decimals
// and six integer digits. "-123456.1234" passes, "1234567" and "1.23456" give 1, and empty text
// gives 0.
int CDisplayChannelSetDlg::CheckFormatString(std::string_view text)
{
    const size_t dot = text.find('.');
    if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos)
        return 1;
    if (dot != std::string_view::npos && text.size() - dot - 1 > kMaxDecimals)
        return 1;
    // The integer part without its sign.
    const std::string_view integer = text.substr(0, dot);
    // Without a point, substr takes the whole text as the integer part. One place is taken off for
    // a minus wherever it stands; the loop below refuses a minus that is not in front.
    const size_t digits = integer.size() - (integer.find('-') != std::string_view::npos ? 1 : 0);
    if (digits > kMaxIntegerDigits || text.size() > kMaxText)
        return 1;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '-' && i > 0) || !IsNumberChar(text[i]))
            return 1;
    return 0;
}

// Null until DoModal has set the channel, and also for a channel without an owner; callers must
// test the result.
CDisplayDevice* CDisplayChannelSetDlg::Display() const { return m_channel ? m_channel->GetOwner() : nullptr; }

// The members are set before the base class runs the dialog, because OnInitDialog already reads
// the channel through Display and Exchange.
int CDisplayChannelSetDlg::DoModal(CDisplayChannel* channel, platform::MessageTarget* parent, uint32_t message,
                                   platform::MessageTarget* window)
{
    m_channel = channel;
    m_message = message;
    m_window = window;
    m_parent = parent;
    // 2 means that no request is pending: OnTimer acts on 0 and 1 only and lets the timer run on.
    m_closeRequest = 2;
    return Dialog::DoModal();
}

// Only leaves a note; the dialog ends in OnTimer at the next tick of kCloseTimer, which the Delete
// button starts.
void CDisplayChannelSetDlg::RequestClose() { m_closeRequest = 0; }

// Adds the nine columns, then widens those that are too narrow and makes the dialog grow by the
// sum. It relies on the positions set by OnCreateControls and must run once, since each run
// inserts the columns again.
void CDisplayChannelSetDlg::InsertSavedColumns()
{
    // Saved cursors: the name, then whether shown and each read-out.
    const int width = std::max(GetControlRect(IDC_SAVED).Width() - 24, 100);
    int shares[kSavedColumns];
    for (int i = 0; i < kSavedColumns; ++i) {
        // The name gets two tenths and the other eight columns one tenth each. Taking differences
        // of rounded-down tenths loses no pixel: a width of 502 gives 100 for the name, then 50 or
        // 51 each, and the sum is exactly 502.
        shares[i] = i == 0 ? width * 2 / 10 : width * (i + 2) / 10 - width * (i + 1) / 10;
        InsertColumn(IDC_SAVED, i, S(uint32_t(15001 + i)), shares[i]);
    }
    // If the control is not a tree widget, the columns simply keep the shares given above.
    auto* list = qobject_cast<QTreeWidget*>(Control(IDC_SAVED));
    if (!list)
        return;
    // A share narrower than its heading at the font in use would cut the
    // heading ("Maximu"): the column takes the heading's own width.
    // The name column shows a saved cursor's own name ("Cursor information10")
    // whole, so that the rows are told apart.
    const int textMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Measured with the highest number a saved cursor can get, as that name is the widest of the
    // generated ones.
    shares[0] = std::max(shares[0], list->fontMetrics().horizontalAdvance(QString::fromStdString(
                                        S(15011) + std::to_string(DISP_SPECT_CHANNEL_INF::kMaxSaved))) +
                                        textMargin);
    int total = 0;
    for (int i = 0; i < kSavedColumns; ++i) {
        const int w = std::max(shares[i], list->header()->sectionSizeHint(i));
        list->setColumnWidth(i, w);
        total += w;
    }
    // The list (and the dialog with it) grows to show every column whole;
    // the controls along the right edge follow it.
    const int extra = total - width;
    if (extra <= 0)
        return;
    // Read before the loop, which changes the list's own right edge as its last step.
    const int right = GetControlRect(IDC_SAVED).right;
    for (const int id : {IDC_ADD_CHANNEL, IDC_ALLOCATE, IDC_DELETE, IDC_FORMAT_LABEL, IDC_X_FORMAT, IDC_Y_FORMAT,
                         IDC_SAVED}) {
        platform::Rect rc = GetControlRect(id);
        // Controls that end at the list's right edge are stretched and keep their left edge.
        if (rc.right == right) {
            rc.right += extra;
            MoveControl(id, rc);
        }
    }
    // The two closing buttons are shifted whole, so they keep their size.
    for (const int id : {IDC_OK, IDC_CLOSE}) {
        platform::Rect rc = GetControlRect(id);
        rc.left += extra;
        rc.right += extra;
        MoveControl(id, rc);
    }
    if (QWidget* w = Widget())
        w->setFixedSize(w->width() + extra, w->height());
}

// Polls the close request: 0 ends the dialog, 1 stops the timer and leaves the dialog open, and
// any other value waits for the next tick. The timer is stopped before EndDialog so that no
// further tick follows.
void CDisplayChannelSetDlg::OnTimer(uintptr_t id)
{
    if (id != kCloseTimer)
        return;
    if (m_closeRequest == 0) {
        KillTimer(kCloseTimer);
        EndDialog(kClosedOnRequest);
    } else if (m_closeRequest == 1) {
        KillTimer(kCloseTimer);
    }
}

// Creates the controls from a table of id, kind, text and rectangle, the latter as left, top,
// right, bottom. OnInitDialog fills the lists and connects the handlers afterwards.
void CDisplayChannelSetDlg::OnCreateControls()
{
    std::vector<ControlDef> c = {
        {IDC_ANALYSIS_LABEL, ControlKind::Static, S(10302), {8, 10, 130, 30}},
        {IDC_ANALYSIS, ControlKind::DropList, {}, {134, 8, 400, 30}},
        {IDC_NAME_LABEL, ControlKind::Static, S(10316), {8, 38, 130, 58}},
        {IDC_NAME, ControlKind::Edit, {}, {134, 36, 400, 58}},
        {IDC_ADD_CHANNEL, ControlKind::Button, S(10206), {410, 6, 652, 30}},
        {IDC_ALLOCATE, ControlKind::Button, S(10207), {410, 34, 652, 58}},
        {IDC_DELETE, ControlKind::Button, S(10231), {410, 62, 652, 86}},
        {IDC_CASCADE, ControlKind::Button, S(10203), {8, 64, 98, 88}},
        {IDC_GRID, ControlKind::Button, S(10204), {104, 64, 194, 88}},
        {IDC_SCALE, ControlKind::Button, S(10205), {200, 64, 290, 88}},
        {IDC_TRANSPARENCY_LABEL, ControlKind::Static, S(10303), {8, 96, 130, 116}},
        {IDC_TRANSPARENCY, ControlKind::DropList, {}, {134, 94, 220, 116}},
        {IDC_DISPLAY_LABEL, ControlKind::Static, S(10310), {8, 124, 200, 144}},
        {IDC_SCALE_LABEL, ControlKind::Static, S(10322), {84, 146, 164, 166}},
        {IDC_MIN_LABEL, ControlKind::Static, S(10320), {366, 146, 456, 166}},
        {IDC_MAX_LABEL, ControlKind::Static, S(10321), {462, 146, 552, 166}},
        {IDC_FORMAT_LABEL, ControlKind::Static, S(10223), {558, 146, 652, 166}},
        {IDC_X_LABEL, ControlKind::Static, S(10311), {8, 170, 80, 190}},
        {IDC_X_SCALE, ControlKind::DropList, {}, {84, 168, 164, 190}},
        {IDC_X_RANGE, ControlKind::DropList, {}, {170, 168, 360, 190}},
        {IDC_X_MIN, ControlKind::Edit, {}, {366, 168, 456, 190}},
        {IDC_X_MAX, ControlKind::Edit, {}, {462, 168, 552, 190}},
        {IDC_X_FORMAT, ControlKind::DropList, {}, {558, 168, 652, 190}},
        {IDC_Y_LABEL, ControlKind::Static, S(10312), {8, 198, 80, 218}},
        {IDC_Y_SCALE, ControlKind::DropList, {}, {84, 196, 164, 218}},
        {IDC_Y_RANGE, ControlKind::DropList, {}, {170, 196, 360, 218}},
        {IDC_Y_MIN, ControlKind::Edit, {}, {366, 196, 456, 218}},
        {IDC_Y_MAX, ControlKind::Edit, {}, {462, 196, 552, 218}},
        {IDC_Y_FORMAT, ControlKind::DropList, {}, {558, 196, 652, 218}},
        {IDC_CURSOR_LABEL, ControlKind::Static, S(10209), {8, 232, 80, 252}},
        {IDC_READOUT, ControlKind::Button, S(10210), {84, 228, 164, 254}},
        {IDC_CURSOR_KIND, ControlKind::DropList, {}, {170, 230, 260, 252}},
        {IDC_SAVE, ControlKind::Button, S(10232), {8, 290, 120, 314}},
        {IDC_UNSAVE, ControlKind::Button, S(10233), {8, 318, 120, 342}},
        {IDC_SAVED, ControlKind::ListView, {}, {126, 288, 652, 410}},
        {IDC_OK, ControlKind::DefaultButton, S(10221), {460, 420, 552, 446}},
        {IDC_CLOSE, ControlKind::Button, S(10234), {558, 420, 652, 446}},
    };
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id) {
        // The check boxes stand 92 apart and are 88 wide, with consecutive text ids. The third
        // one, for example, spans 192 to 280 and takes text 10213.
        const int x = 8 + (id - IDC_FLAG_FIRST) * 92;
        c.push_back({id, ControlKind::CheckBox, S(uint32_t(10211 + id - IDC_FLAG_FIRST)), {x, 260, x + 88, 282}});
    }
    AddControls(*this, c, {660, 454});
}

// Fills the lists first, then prepares the buttons and the saved list, connects the handlers and
// loads the records last, because Exchange selects rows that must already exist.
bool CDisplayChannelSetDlg::OnInitDialog()
{
    // The row number equals the number of decimals, so a selected row can be stored directly as
    // the format.
    for (int places = 0; places <= DISP_SPECT_INF::kMaxFormat; ++places) {
        AddString(IDC_X_FORMAT, FormatText(places));
        AddString(IDC_Y_FORMAT, FormatText(places));
    }
    // Row 0 is the linear and row 1 the logarithmic scale; the rest of this dialog goes by the
    // row, not by the item data.
    for (const int id : {IDC_X_SCALE, IDC_Y_SCALE}) {
        SetItemData(id, AddString(id, S(50001)), 1);
        SetItemData(id, AddString(id, S(50002)), 2);
    }
    SetItemData(IDC_X_RANGE, AddString(IDC_X_RANGE, S(50105)), 1);
    SetItemData(IDC_X_RANGE, AddString(IDC_X_RANGE, S(50106)), 2);
    // The order of the rows differs from that of the numbers they carry. Row 2 is the one that
    // opens the typed Y limits; for X it is row 1.
    const std::pair<uint32_t, int> yRanges[] = {{50101, 1}, {50104, 4}, {50102, 2}, {50103, 3}};
    for (const auto& [id, data] : yRanges)
        SetItemData(IDC_Y_RANGE, AddString(IDC_Y_RANGE, S(id)), uintptr_t(data));
    AddString(IDC_CURSOR_KIND, S(50107));
    AddString(IDC_CURSOR_KIND, S(50108));
    // Eleven rows in steps of ten, so row times ten is the percentage; Exchange depends on this.
    for (int percent = 0; percent <= 100; percent += 10)
        AddString(IDC_TRANSPARENCY, std::to_string(percent) + "%");
    LimitTextCp932(IDC_NAME, kNameBytes);
    // The analysis channels: "AS<n>:<comment>", carrying n.
    CDisplayDevice* display = Display();
    CAnalysisDevice* analysis = display ? display->GetAnalysisDevice() : nullptr;
    // Analysis channels count from 1. A channel without a record is still listed, with an empty
    // comment.
    for (int n = 1; analysis && n <= analysis->GetChannelCount(); ++n) {
        const ANA_CHANNEL_INF* ana = analysis->GetChannelInfo(n);
        SetItemData(IDC_ANALYSIS, AddString(IDC_ANALYSIS, "AS" + std::to_string(n) + ":" + (ana ? ana->GetComment() : "")),
                    uintptr_t(n));
    }
    CColorButton* toggles[] = {&m_cascade, &m_grid, &m_scale, &m_readout};
    const int toggleIds[] = {IDC_CASCADE, IDC_GRID, IDC_SCALE, IDC_READOUT};
    for (int i = 0; i < 4; ++i) {
        toggles[i]->SubclassDlgItem(toggleIds[i], *this);
        toggles[i]->SetButtonType(CColorButton::kCheck);
        toggles[i]->SetOnColor(kToggleOn);
    }
    InsertSavedColumns();
    SetLabelEditing(IDC_SAVED, true);
    // Outside the recorded mode the whole cursor part is hidden. It begins at 228 in the layout
    // and the closing buttons at 420, so raising them by 190 puts them at 230, and the dialog
    // loses the same height.
    if (!display || display->GetOnLineMode() != CAnalysisDevice::kOnLineRecorded) {
        for (const int id : {IDC_CURSOR_LABEL, IDC_READOUT, 1046, 1047, 1048, 1049, 1050, 1051, 1052, IDC_CURSOR_KIND,
                             IDC_SAVE, IDC_UNSAVE, IDC_SAVED})
            Show(id, false);
        Enable(IDC_SAVE, false);
        Enable(IDC_UNSAVE, false);
        for (const int id : {IDC_OK, IDC_CLOSE}) {
            platform::Rect rc = GetControlRect(id);
            rc.top -= 190;
            rc.bottom -= 190;
            MoveControl(id, rc);
        }
        if (QWidget* w = Widget())
            w->setFixedSize(w->width(), w->height() - 190);
    }

    for (const int id : {IDC_CASCADE, IDC_GRID, IDC_SCALE})
        On(id, platform::Notify::Clicked, [this] {
            StoreAndAnnounce();
        });
    // The dependent controls are switched first, so they already match the new state when the
    // display is told.
    On(IDC_READOUT, platform::Notify::Clicked, [this] {
        EnableCursorPart();
        StoreAndAnnounce();
    });
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        On(id, platform::Notify::Clicked, [this] { StoreAndAnnounce(); });
    for (const int id : {IDC_TRANSPARENCY, IDC_CURSOR_KIND, IDC_X_RANGE, IDC_Y_RANGE})
        On(id, platform::Notify::SelChange, [this] {
            if (m_editing)
                return;
            // The limit fields accept input only while their axis is on the typed range. Both axes
            // are set each time because the four lists share this handler.
            Enable(IDC_X_MIN, GetCurSel(IDC_X_RANGE) == 1);
            Enable(IDC_X_MAX, GetCurSel(IDC_X_RANGE) == 1);
            Enable(IDC_Y_MIN, GetCurSel(IDC_Y_RANGE) == 2);
            Enable(IDC_Y_MAX, GetCurSel(IDC_Y_RANGE) == 2);
            StoreAndAnnounce();
        });
    // The formats go straight into the sheet's record and are not announced. Exchange loads them
    // but does not store them, so this handler is where the dialog writes them. A missing
    // selection, -1, becomes 0.
    for (const int id : {IDC_X_FORMAT, IDC_Y_FORMAT})
        On(id, platform::Notify::SelChange, [this, id] {
            if (CDisplayDevice* d = Display(); d && !m_editing) {
                if (id == IDC_X_FORMAT)
                    d->GetInfo2()->SetXFormat(std::max(GetCurSel(id), 0));
                else
                    d->GetInfo2()->SetYFormat(std::max(GetCurSel(id), 0));
            }
        });
    On(IDC_X_SCALE, platform::Notify::SelChange, [this] { OnScaleChange(true); });
    On(IDC_Y_SCALE, platform::Notify::SelChange, [this] { OnScaleChange(false); });
    for (const int id : {IDC_X_MIN, IDC_X_MAX, IDC_Y_MIN, IDC_Y_MAX}) {
        On(id, platform::Notify::Change, [this, id] { OnLimitChange(id); });
        On(id, platform::Notify::KillFocus, [this, id] { OnLimitLeft(id); });
    }
    // The name is stored when the field is left, and only if it differs from the record, so merely
    // passing through the field causes no redraw.
    On(IDC_NAME, platform::Notify::KillFocus, [this] {
        if (m_channel && !m_editing && GetText(IDC_NAME) != m_channel->GetChannelInfo()->GetName())
            StoreAndAnnounce();
    });
    On(IDC_ANALYSIS, platform::Notify::SelChange, [this] { OnAnalysisChannel(); });
    On(IDC_ADD_CHANNEL, platform::Notify::Clicked, [this] {
        // Stored before the callback runs, so that it finds the current edits in the records.
        Exchange(1);
        if (CDisplayDevice* d = Display())
            CDisplayDevice::CallBackFunc(2, 0, d);
    });
    On(IDC_ALLOCATE, platform::Notify::Clicked, [this] { Allocate(); });
    On(IDC_DELETE, platform::Notify::Clicked, [this] {
        // The dialog is not ended inside its own button handler. The timer is started first, so
        // that a RequestClose made during or after the callback is noticed at a tick 200 ms later.
        SetTimer(kCloseTimer, 200);
        if (CDisplayDevice* d = Display())
            CDisplayDevice::CallBackFunc(7, 0, d);
    });
    On(IDC_SAVE, platform::Notify::Clicked, [this] { SaveCursors(); });
    On(IDC_UNSAVE, platform::Notify::Clicked, [this] { DeleteSaved(); });
    // Also fires while FillSaved builds the rows; RebuildSavedFromList then returns early because
    // m_editing is set.
    On(IDC_SAVED, platform::Notify::ItemChanged, [this](platform::NotifyInfo& info) {
        // The row becomes current before it is selected.
        Enable(IDC_UNSAVE, info.item >= 0);
        RebuildSavedFromList();
    });
    On(IDC_SAVED, platform::Notify::HeaderClick, [this](platform::NotifyInfo& info) { OnColumnClick(info.column); });
    On(IDC_SAVED, platform::Notify::EndLabelEdit, [this](platform::NotifyInfo& info) {
        // An empty name or a row outside m_saved leaves the stored name as it was.
        if (info.item < 0 || info.item >= int(m_saved.size()) || info.text.empty())
            return;
        std::string name = info.text;
        // Cut to the bytes the record can keep; the same shortened text goes to the record, the
        // cell and the notification, so the three agree.
        name = platform::FitCp932(name, DISP_CURSOR_SAVE::kNameSize - 1);
        m_saved[size_t(info.item)].SetName(name);
        SetItemText(IDC_SAVED, info.item, 0, name);
        info.text = name;
        StoreAndAnnounce();
    });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CLOSE, platform::Notify::Clicked, [this] { OnCancel(); });

    // The analysis channel shown is the one the list selects.
    if (m_channel && GetCount(IDC_ANALYSIS) > 0) {
        DISP_SPECT_CHANNEL_INF* inf = m_channel->GetChannelInfo();
        // If the recorded channel is not in the list, row 0 stays chosen and the record is changed
        // to that row's channel, so record and list never start out different.
        int row = 0;
        for (int i = 0; i < GetCount(IDC_ANALYSIS); ++i)
            if (int(GetItemData(IDC_ANALYSIS, i)) == inf->GetDataChannel())
                row = i;
        SetCurSel(IDC_ANALYSIS, row);
        inf->SetDataChannel(int(GetItemData(IDC_ANALYSIS, row)));
    }
    Exchange(0);
    Enable(IDC_UNSAVE, false);
    return true;
}

// Follows the read-out button alone, so it has to run after each change of that button, by click
// or by Exchange.
void CDisplayChannelSetDlg::EnableCursorPart()
{
    const bool on = m_readout.GetCheck() != 0;
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        Enable(id, on);
    Enable(IDC_CURSOR_KIND, on);
    Enable(IDC_SAVE, on);
}

// With store 0 the records are loaded into the controls, otherwise the controls are written to the
// records. It returns 1 even when there is no channel, display or window and nothing was done, so
// the result tells nothing. It neither announces nor refreshes the sheet's page; callers do that.
int CDisplayChannelSetDlg::Exchange(int store)
{
    CDisplayDevice* display = Display();
    if (!m_channel || !display || !IsCreated())
        return 1;
    DISP_SPECT_CHANNEL_INF* inf = m_channel->GetChannelInfo();
    DISP_SPECT_INF* sheet = display->GetInfo2();
    if (!store) {
        // Keeps the handlers quiet until all controls are filled; otherwise the first change would
        // store the old contents of the remaining ones.
        m_editing = true;
        SetText(IDC_NAME, platform::FitCp932(inf->GetName(), kNameBytes));
        bool log = false;
        int range = 0;
        // The record keeps scale and range as one mode number; it is split into the rows of two
        // lists here and joined again by XMode and YMode when storing.
        CDisplaySetDlg::SplitXMode(inf->GetXMode(), log, range);
        SetCurSel(IDC_X_SCALE, log ? 1 : 0);
        SetCurSel(IDC_X_RANGE, range);
        CDisplaySetDlg::SplitYMode(inf->GetYMode(), log, range);
        SetCurSel(IDC_Y_SCALE, log ? 1 : 0);
        SetCurSel(IDC_Y_RANGE, range);
        SetText(IDC_X_MIN, CDisplaySetDlg::FormatLimit(inf->GetXMin()));
        SetText(IDC_X_MAX, CDisplaySetDlg::FormatLimit(inf->GetXMax()));
        SetText(IDC_Y_MIN, CDisplaySetDlg::FormatLimit(inf->GetYMin()));
        SetText(IDC_Y_MAX, CDisplaySetDlg::FormatLimit(inf->GetYMax()));
        Enable(IDC_X_MIN, GetCurSel(IDC_X_RANGE) == 1);
        Enable(IDC_X_MAX, GetCurSel(IDC_X_RANGE) == 1);
        Enable(IDC_Y_MIN, GetCurSel(IDC_Y_RANGE) == 2);
        Enable(IDC_Y_MAX, GetCurSel(IDC_Y_RANGE) == 2);
        m_cascade.SetCheck(sheet->GetCascade() ? 1 : 0);
        m_grid.SetCheck(sheet->GetGrid() ? 1 : 0);
        m_scale.SetCheck(sheet->GetScale() ? 1 : 0);
        m_readout.SetCheck(sheet->GetReadoutOn() ? 1 : 0);
        // Values between the steps are rounded down: 35 selects row 3, and the next store writes
        // 30.
        SetCurSel(IDC_TRANSPARENCY, std::clamp(sheet->GetTransparency() / 10, 0, 10));
        // The low seven bits are the read-out check boxes, first box in bit 0; the cursor kind
        // sits above them. A value of 133 is 128 + 4 + 1: the first and third boxes are checked
        // and the second kind is selected.
        const int flags = sheet->GetCursorFlags();
        for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
            SetCheck(id, (flags >> (id - IDC_FLAG_FIRST)) & 1);
        SetCurSel(IDC_CURSOR_KIND, std::clamp((flags >> 7) & 0xFF, 0, 1));
        SetCurSel(IDC_X_FORMAT, std::clamp(sheet->GetXFormat(), 0, DISP_SPECT_INF::kMaxFormat));
        SetCurSel(IDC_Y_FORMAT, std::clamp(sheet->GetYFormat(), 0, DISP_SPECT_INF::kMaxFormat));
        for (const int id : {IDC_CASCADE, IDC_GRID, IDC_SCALE, IDC_READOUT})
            Invalidate(id);
        EnableCursorPart();
        // The dialog works on a copy; changes reach the record only with the next store.
        m_saved = inf->GetSavedList();
        FillSaved();
        m_editing = false;
        return 1;
    }
    inf->SetName(platform::FitCp932(GetText(IDC_NAME), kNameBytes));
    if (const int row = GetCurSel(IDC_ANALYSIS); row >= 0)
        inf->SetDataChannel(int(GetItemData(IDC_ANALYSIS, row)));
    inf->SetXMode(CDisplaySetDlg::XMode(GetCurSel(IDC_X_SCALE) == 1, GetCurSel(IDC_X_RANGE)));
    inf->SetYMode(CDisplaySetDlg::YMode(GetCurSel(IDC_Y_SCALE) == 1, GetCurSel(IDC_Y_RANGE)));
    // An X range that cannot be drawn stays as stored until it is corrected.
    if (CDisplaySetDlg::XRangeRefusal(LimitOf(IDC_X_MIN), LimitOf(IDC_X_MAX), GetCurSel(IDC_X_SCALE) == 1) == 0) {
        inf->SetXMin(LimitOf(IDC_X_MIN));
        inf->SetXMax(LimitOf(IDC_X_MAX));
    }
    inf->SetYMin(LimitOf(IDC_Y_MIN));
    inf->SetYMax(LimitOf(IDC_Y_MAX));
    sheet->SetCascade(m_cascade.GetCheck());
    sheet->SetGrid(m_grid.GetCheck());
    sheet->SetScale(m_scale.GetCheck());
    const int t = GetCurSel(IDC_TRANSPARENCY);
    // Without a selected row 100 percent is stored.
    sheet->SetTransparency(t >= 0 ? t * 10 : 100);
    int flags = 0;
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        flags |= (GetCheck(id) ? 1 : 0) << (id - IDC_FLAG_FIRST);
    flags |= std::max(GetCurSel(IDC_CURSOR_KIND), 0) << 7;
    sheet->SetCursorFlags(flags);
    sheet->SetReadoutOn(m_readout.GetCheck());
    const int count = std::min<int>(int(m_saved.size()), DISP_SPECT_CHANNEL_INF::kMaxSaved);
    inf->SetSavedCount(count);
    // All slots are written, not just the used ones: those past the count are marked as freed, so
    // a deleted cursor leaves nothing behind in the record.
    for (int i = 0; i < DISP_SPECT_CHANNEL_INF::kMaxSaved; ++i) {
        DISP_CURSOR_SAVE saved;
        if (i < count)
            saved = m_saved[size_t(i)];
        else
            saved.MarkFreed();
        inf->SetSaved(i, saved);
    }
    return 1;
}

// Parses the text as it stands in the field now, which may differ from the record until the field
// is left.
double CDisplayChannelSetDlg::LimitOf(int id) const { return StrToDouble(GetText(id).c_str()); }

// Call it after storing, as it passes on no values, just the display. Without a display it does
// nothing.
void CDisplayChannelSetDlg::Announce()
{
    if (CDisplayDevice* d = Display())
        CDisplayDevice::CallBackFunc(4, 0, d);
}

// The order matters: the records are written first, because both the sheet's page and the display
// take their values from them.
void CDisplayChannelSetDlg::StoreAndAnnounce()
{
    if (m_editing)
        return;
    Exchange(1);
    HandToSheetDialog();
    Announce();
}

// The sheet's settings page, when there is one, takes the sheet-wide values
// this dialog stores, so that its next change does not write older ones back.
void CDisplayChannelSetDlg::HandToSheetDialog()
{
    CDisplayDevice* display = Display();
    CDisplaySetDlg* page = display ? display->GetSettingDialog() : nullptr;
    if (!page)
        return;
    // A copy, so that the values handed over stay those just stored, whatever the page's setters
    // do to the live record.
    const DISP_SPECT_INF sheet = *display->GetInfo2();
    page->SetToggles(sheet.GetCascade(), sheet.GetGrid(), sheet.GetScale(), sheet.GetTransparency());
    page->SetReadout(sheet.GetCursorFlags(), sheet.GetReadoutOn());
    page->Exchange(0);
}

// Callers must set m_editing around this. Filling cells raises change notifications, and
// RebuildSavedFromList would then read rows whose cells are still blank and clear their flags.
void CDisplayChannelSetDlg::FillSaved()
{
    DeleteAllItems(IDC_SAVED);
    for (size_t r = 0; r < m_saved.size(); ++r) {
        const DISP_CURSOR_SAVE& s = m_saved[r];
        InsertItem(IDC_SAVED, int(r), s.GetName());
        SetItemText(IDC_SAVED, int(r), 1, s.GetShown() ? "ON" : "OFF");
        // Bit 0 belongs to column 2 and bit 6 to column 8: flags of 5 put a star in columns 2 and
        // 4.
        for (int bit = 0; bit < 7; ++bit)
            SetItemText(IDC_SAVED, int(r), 2 + bit, (s.GetFlags() >> bit) & 1 ? "*" : "-");
    }
    // No row is chosen until the user chooses one.
    SelectRow(IDC_SAVED, -1);
    Enable(IDC_UNSAVE, false);
}

// The reverse of FillSaved: reads the shown state and the seven flags back from the cell texts.
// Names and frequencies are not touched. It stops at the shorter of the copy and the list.
void CDisplayChannelSetDlg::RebuildSavedFromList()
{
    if (m_editing)
        return;
    for (size_t r = 0; r < m_saved.size() && int(r) < GetItemCount(IDC_SAVED); ++r) {
        DISP_CURSOR_SAVE& s = m_saved[r];
        s.SetShown(GetItemText(IDC_SAVED, int(r), 1) == "ON" ? 1 : 0);
        int flags = 0;
        for (int bit = 0; bit < 7; ++bit)
            flags |= (GetItemText(IDC_SAVED, int(r), 2 + bit) == "*" ? 1 : 0) << bit;
        s.SetFlags(flags);
    }
}

// Appends the current cursor frequencies and read-out choices as a new entry. It returns false,
// changing nothing, without a channel, when list and copy differ in length, or when the record is
// full.
bool CDisplayChannelSetDlg::SaveCursors()
{
    // The eleventh is refused: the record holds ten.
    if (!m_channel || int(m_saved.size()) != GetItemCount(IDC_SAVED) ||
        int(m_saved.size()) >= DISP_SPECT_CHANNEL_INF::kMaxSaved)
        return false;
    DISP_CURSOR_SAVE s;
    s.SetShown(m_readout.GetCheck());
    int flags = 0;
    for (int id = IDC_FLAG_FIRST; id <= IDC_FLAG_LAST; ++id)
        flags |= (GetCheck(id) ? 1 : 0) << (id - IDC_FLAG_FIRST);
    s.SetFlags(flags);
    s.SetHz1(m_channel->GetCorsorDataHz(1));
    s.SetHz2(m_channel->GetCorsorDataHz(2));
    // Numbered by the new length: with three entries saved, the next one ends in 4.
    s.SetName(S(15011) + std::to_string(m_saved.size() + 1));
    m_saved.push_back(s);
    m_editing = true;
    FillSaved();
    m_editing = false;
    StoreAndAnnounce();
    return true;
}

// Asks for confirmation first and looks up the row afterwards, so without a selected row an agreed
// deletion still changes nothing.
void CDisplayChannelSetDlg::DeleteSaved()
{
    if (platform::GetUi().MessageBox(S(15010), {}, platform::MB_OKCANCEL) != platform::IDOK)
        return;
    const int row = GetSelectedRow(IDC_SAVED);
    if (row < 0 || row >= int(m_saved.size()))
        return;
    // Later entries move up one place. Going from ten to nine, the following store marks the tenth
    // slot as freed.
    m_saved.erase(m_saved.begin() + row);
    m_editing = true;
    FillSaved();
    m_editing = false;
    Enable(IDC_UNSAVE, false);
    StoreAndAnnounce();
}

// A click on a heading acts on the selected row: column 0 switches everything, column 1 the shown
// state, columns 2 to 8 a single read-out. The cells are changed first and m_saved is rebuilt from
// them, so the cell texts must stay exactly "ON", "OFF", "*" and "-".
void CDisplayChannelSetDlg::OnColumnClick(int column)
{
    const int row = GetSelectedRow(IDC_SAVED);
    if (row < 0 || row >= int(m_saved.size()) || column < 0 || column > 8)
        return;
    if (column == 0) {
        // The shown state alone decides the direction: a row that is OFF turns fully on, even if
        // some read-outs had a star already.
        const bool on = GetItemText(IDC_SAVED, row, 1) != "ON";
        SetItemText(IDC_SAVED, row, 1, on ? "ON" : "OFF");
        for (int c = 2; c <= 8; ++c)
            SetItemText(IDC_SAVED, row, c, on ? "*" : "-");
    } else if (column == 1) {
        SetItemText(IDC_SAVED, row, 1, GetItemText(IDC_SAVED, row, 1) == "ON" ? "OFF" : "ON");
    } else {
        SetItemText(IDC_SAVED, row, column, GetItemText(IDC_SAVED, row, column) == "*" ? "-" : "*");
    }
    RebuildSavedFromList();
    StoreAndAnnounce();
}

// Cleans the text at each keystroke but does not store it; that waits until the field is left.
// Only the X limits are cleaned by the logarithmic rule.
void CDisplayChannelSetDlg::OnLimitChange(int id)
{
    if (m_editing)
        return;
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (!edit)
        return;
    const bool logX = (id == IDC_X_MIN || id == IDC_X_MAX) && GetCurSel(IDC_X_SCALE) == 1;
    const std::string typed = edit->text().toStdString();
    const std::string kept = CDisplaySetDlg::CleanLimit(typed, logX);
    // The text is replaced only when cleaning changed it, since this puts the caret at the end.
    // setText raises the change notification again, and m_editing stops that second pass.
    if (kept != typed) {
        m_editing = true;
        edit->setText(QString::fromStdString(kept));
        edit->setCursorPosition(int(kept.size()));
        m_editing = false;
    }
}

void CDisplayChannelSetDlg::OnLimitLeft(int id)
{
    if (!m_channel || m_editing)
        return;
    const DISP_SPECT_CHANNEL_INF* inf = m_channel->GetChannelInfo();
    // A range that cannot be drawn is not stored; what was typed stays for
    // the user to correct, in this field or the other.
    if ((id == IDC_X_MIN || id == IDC_X_MAX) && CDisplaySetDlg::RefuseXRange(*this, id, S(10230)))
        return;
    // Any id other than the first three is taken as the Y maximum. Comparing with the record
    // avoids an announcement when nothing changed.
    const double recorded = id == IDC_X_MIN ? inf->GetXMin()
                            : id == IDC_X_MAX ? inf->GetXMax()
                            : id == IDC_Y_MIN ? inf->GetYMin()
                                              : inf->GetYMax();
    if (LimitOf(id) != recorded)
        StoreAndAnnounce();
}

// Turning an axis logarithmic makes its limits positive before they are stored; turning it linear
// leaves them alone.
void CDisplayChannelSetDlg::OnScaleChange(bool x)
{
    if (m_editing)
        return;
    if (GetCurSel(x ? IDC_X_SCALE : IDC_Y_SCALE) == 1) {
        const int lo = x ? IDC_X_MIN : IDC_Y_MIN, hi = x ? IDC_X_MAX : IDC_Y_MAX;
        double low = LimitOf(lo);
        // A negative X minimum is replaced by the start of the wave, which is then still raised to
        // the floor. A minimum of exactly 0 skips this step and becomes 0.0001, as does a Y
        // minimum of -5.
        if (x && low < 0.0 && Display() && m_channel)
            low = Display()->GetWaveStartX(m_channel->GetChannel());
        m_editing = true;
        SetText(lo, CDisplaySetDlg::FormatLimit(std::max(low, kLogFloor)));
        SetText(hi, CDisplaySetDlg::FormatLimit(std::max(LimitOf(hi), kLogFloor)));
        m_editing = false;
    }
    StoreAndAnnounce();
}

// Choosing another analysis channel also replaces the name, including one typed by the user, with
// device, number and comment. The name is set before the store so that both reach the record
// together.
void CDisplayChannelSetDlg::OnAnalysisChannel()
{
    CDisplayDevice* display = Display();
    CAnalysisDevice* analysis = display ? display->GetAnalysisDevice() : nullptr;
    const int row = GetCurSel(IDC_ANALYSIS);
    if (!analysis || row < 0 || m_editing)
        return;
    const int n = int(GetItemData(IDC_ANALYSIS, row));
    const ANA_CHANNEL_INF* ana = analysis->GetChannelInfo(n);
    const std::string name = analysis->GetDeviceName() + ":AS" + std::to_string(n) + ":" + (ana ? ana->GetComment() : "");
    m_editing = true;
    SetText(IDC_NAME, platform::FitCp932(name, kNameBytes));
    m_editing = false;
    StoreAndAnnounce();
}

// Gives this display channel and those after it consecutive analysis channels with matching names.
// If channel 2 shows AS3 and both sides have four channels, channels 2, 3 and 4 get AS3, AS4 and
// AS4, because the last one repeats.
void CDisplayChannelSetDlg::Allocate()
{
    CDisplayDevice* display = Display();
    CAnalysisDevice* analysis = display ? display->GetAnalysisDevice() : nullptr;
    if (!analysis || !m_channel)
        return;
    // Stores the selection first, since the run starts from the recorded analysis channel and the
    // reload at the end would drop unsaved input.
    Exchange(1);
    const int count = analysis->GetChannelCount();
    int a = m_channel->GetChannelInfo()->GetDataChannel();
    for (int j = std::max(m_channel->GetChannel(), 1); j <= display->GetChannelCount(); ++j, ++a) {
        const int n = std::min(a, count);
        DISP_SPECT_CHANNEL_INF* inf = display->GetChannelInfo(j);
        const ANA_CHANNEL_INF* ana = analysis->GetChannelInfo(n);
        inf->SetDataChannel(n);
        inf->SetName(platform::FitCp932(
            analysis->GetDeviceName() + ":AS" + std::to_string(n) + ":" + (ana ? ana->GetComment() : ""), kNameBytes));
    }
    Exchange(0);
    Announce();
}

// With an X range that is refused, the dialog stays open and nothing is stored.
void CDisplayChannelSetDlg::OnOK()
{
    if (m_channel && CDisplaySetDlg::RefuseXRange(*this, 0, S(10230)))
        return;
    Exchange(1);
    Announce();
    EndDialog(platform::IDOK);
}

// Drops only input not yet stored, by loading the records again. Changes the handlers have already
// stored remain in force.
void CDisplayChannelSetDlg::OnCancel()
{
    Exchange(0);
    EndDialog(platform::IDCANCEL);
}

// A reload request replaces the contents of all controls with the records, so text typed but not
// yet stored is lost.
void CDisplayChannelSetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kMsgReload)
        Exchange(0);
}
