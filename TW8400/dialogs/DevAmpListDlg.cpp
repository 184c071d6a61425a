// CDevAmpListDlg: the window, the rows, the present values and enabling.
// The editors and the unit's actions are in DevAmpListDlgEditors.cpp.

#include "TW8400/dialogs/DevAmpListDlg.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogNumbers.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

using platform::ControlKind;
using platform::Rect;
using T = CAmpTW2200General;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Per column: its caption and the letters its width holds.
struct ColumnDef {
    uint32_t caption;
    // A minimum, not the final width: InsertColumns measures one letter more than this and widens
    // the column for longer texts.
    int letters;
};
// The position in this table is the column number, since InsertColumns pairs entry col with column
// col. SetListItemData also names columns by bare numbers, so moving an entry means changing those
// lists too.
constexpr ColumnDef kColumnDefs[CDevAmpListDlg::kColumns] = {
    {IDS_TW8400_COL_CHANNEL, 6},     {IDS_TW8400_COL_SIGNAL_NAME, 9},  {IDS_TW8400_COL_INPUT_TYPE, 8},
    {IDS_TW8400_COL_RANGE, 8},       {IDS_TW8400_COL_VALUE, 9},        {IDS_TW8400_COL_BALANCE_VALUE, 7},
    {IDS_TW8400_COL_BALANCE, 6},     {IDS_TW8400_COL_GAUGE, 7},        {IDS_TW8400_COL_RJC, 11},
    {IDS_TW8400_COL_DECIMAL, 6},     {IDS_TW8400_COL_CONVERSION, 5},   {IDS_TW8400_COL_INPUT_MIN, 8},
    {IDS_TW8400_COL_INPUT_MAX, 8},   {IDS_TW8400_COL_OUTPUT_MIN, 8},   {IDS_TW8400_COL_OUTPUT_MAX, 8},
    {IDS_TW8400_COL_UNIT, 7},        {IDS_TW8400_COL_COLOR, 7},
};
// Stands in a cell that does not apply to the channel's input type, and for a present value that
// is not known.
constexpr const char* kNoValue = "---";
constexpr int kMargin = 10;
// What the frames around a list take of the screen's width, the widest a
// list is without a screen to measure, and the narrowest it becomes.
constexpr int kScreenReserve = 120;
constexpr int kWidestWithoutScreen = 1400;
constexpr int kNarrowest = 640;
constexpr int kListTop = 34;
// The count-clear periods a pulse unit offers.
constexpr const char* kPeriods[] = {"1", "10000", "20000", "30000", "40000", "50000", "60000", "65280"};

// These inputs are on or off, so their rows show a present value but no range, scaling or unit.
bool IsSwitch(int32_t type) { return type == T::INPUT_DI || type == T::INPUT_CONTACT; }

// Gives null when the control is absent or is not a tree, so callers test the result before using
// it.
QTreeWidget* TreeOf(const platform::Dialog& dlg) { return qobject_cast<QTreeWidget*>(dlg.Control(CDevAmpListDlg::IDC_LIST)); }

} // namespace

CDevAmpListDlg::CDevAmpListDlg(platform::MessageTarget* parent) : CSettingWnd(parent, {}, true) {}

CDevAmpListDlg::~CDevAmpListDlg()
{
    // A running value display ends with the page (unless it was disabled).
    if (m_timer && (!IsCreated() || (Widget() && Widget()->isEnabled())))
        DispValue_ON_OFF(0);
    // The display is switched off above while the window still exists, because DispValue_ON_OFF
    // looks at the window's enabled state and kills its timer.
    Dialog::DestroyWindow();
}

// Sets up the state before CreateChild, because building the controls and rows already needs the
// device and first channel. The device is kept as a bare pointer and may still be used by the
// destructor, so it must outlive the page. A first channel below 1 becomes 1, and old values are
// emptied so that a reused page does not show them.
int CDevAmpListDlg::Create(CDevTW2200* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                           platform::MessageTarget* ownerWindow, int firstChannel)
{
    if (!device)
        return 0;
    m_device = device;
    m_first = std::max(firstChannel, 1);
    m_ownerMessage = ownerMessage;
    m_ownerWindow = ownerWindow;
    m_values.fill({});
    return CreateChild(parent) ? 1 : 0;
}

void CDevAmpListDlg::SetCallBackFunc(CallBack func, void* user)
{
    m_callBack = func;
    m_callBackUser = user;
}

int CDevAmpListDlg::DoCallBackFunc(uint32_t code, int32_t value)
{
    // With no callback set the answer is 1.
    return m_callBack ? m_callBack(code, value, m_callBackUser) : 1;
}

// Without a device this is false, so the page takes the TW8400 form.
bool CDevAmpListDlg::IsSeries2200() const { return m_device && m_device->GetModel().IsTW2200(); }

// The page shows one unit, found from its first channel; 0 means there is no device.
int CDevAmpListDlg::Unit() const { return m_device ? m_device->GetScannerNo(m_first) : 0; }

// Status 3 is the state SetEnable calls monitoring. While busy, the value display cannot be
// switched on and the timer sends no requests.
bool CDevAmpListDlg::IsBusy() const { return m_device && (m_device->IsRecording() || m_device->GetDeviceStatus() == 3); }

CAmp* CDevAmpListDlg::AmpOfRow(int row) const
{
    // Rows count from 0 and channels from 1: with m_first at 11, row 2 is channel 13.
    return m_device && row >= 0 && row < kRows ? m_device->GetAmpPtr(m_first + row) : nullptr;
}

CAmpTW2200General* CDevAmpListDlg::ChannelOfRow(int row) const
{
    // Null both for a missing amplifier and for one of another class; the rows show either as an
    // empty channel.
    return dynamic_cast<CAmpTW2200General*>(AmpOfRow(row));
}

// ---- the window ----

void CDevAmpListDlg::OnCreateControls()
{
    const bool tw2200 = IsSeries2200();
    // The positions here are provisional: FitList sizes the list to its columns and PlaceBelowList
    // then moves the controls under it.
    AddControls(*this,
                {{IDC_CAPTION, ControlKind::Static, S(tw2200 ? IDS_TW8400_LIST_CAPTION_2200 : IDS_TW8400_LIST_CAPTION),
                  {kMargin, 8, 260, 28}},
                 {IDC_MODULE_LABEL, ControlKind::Static, S(IDS_TW8400_LIST_MODULE_TYPE), {280, 8, 380, 28}},
                 {IDC_MODULE_NAME, ControlKind::Static, {}, {384, 8, 560, 28}},
                 {IDC_LIST, ControlKind::ListView, {}, {kMargin, kListTop, 900, 300}},
                 {IDC_ALL, ControlKind::CheckBox, S(IDS_TW8400_LIST_ALL), {kMargin, 310, 90, 334}},
                 {IDC_BURNOUT, ControlKind::CheckBox, S(IDS_TW8400_LIST_BURNOUT), {100, 310, 220, 334}},
                 {IDC_GROUP_SETTINGS, ControlKind::Button, S(IDS_TW8400_LIST_GROUP_SETTINGS), {230, 308, 370, 336}},
                 {IDC_CLEAR_LABEL, ControlKind::Static, S(IDS_TW8400_CLEAR_CYCLE), {390, 312, 540, 334}, kHidden},
                 {IDC_CLEAR_PERIOD, ControlKind::Combo, {}, {544, 310, 634, 334}, kHidden},
                 {IDC_CLEAR_COUNT, ControlKind::Button,
                  S(tw2200 ? IDS_TW8400_LIST_CLEAR_COUNT_2200 : IDS_TW8400_LIST_CLEAR_COUNT), {640, 308, 780, 336},
                  kHidden},
                 // The editors laid over a cell when it is clicked.
                 {IDC_EDIT_NAME, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_TYPE, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_RANGE, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_GAUGE, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_RJC, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_DECIMAL, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_CONVERSION, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_INPUT_MIN, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_INPUT_MAX, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_OUTPUT_MIN, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_OUTPUT_MAX, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_EDIT_UNIT, ControlKind::Combo, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_HIDDEN_EDIT, ControlKind::Edit, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_HIDDEN_NUMERIC, ControlKind::Combo, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_HIDDEN_COMBO1, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden},
                 {IDC_HIDDEN_COMBO2, ControlKind::DropList, {}, {0, 0, 80, 22}, kHidden}},
                {920, 350});
    // One button for each row, hidden and without a real place until LayExecuteButtons lays it
    // over the row's balance cell.
    for (int row = 0; row < kRows; ++row) {
        AddControl(IDC_EXECUTE_FIRST + row, ControlKind::Button,
                   S(tw2200 ? IDS_TW8400_LIST_EXECUTE_2200 : IDS_TW8400_LIST_EXECUTE), {}, kHidden);
        MoveControl(IDC_EXECUTE_FIRST + row, Rect{0, 0, 60, 20});
    }
    // This button does not exist on a TW2200, which is why other methods ask HasControl before
    // touching it.
    if (!tw2200) {
        AddControl(IDC_EXECUTE_ALL, ControlKind::Button, S(IDS_TW8400_LIST_EXECUTE_ALL), {}, kHidden);
        MoveControl(IDC_EXECUTE_ALL, Rect{790, 308, 930, 336});
    }
}

bool CDevAmpListDlg::OnInitDialog()
{
    CSettingWnd::OnInitDialog();
    // -1 in both means no cell is being edited.
    m_editRow = m_editColumn = -1;
    LimitText(*this, IDC_EDIT_NAME, 41);
    LimitText(*this, IDC_EDIT_GAUGE, IsSeries2200() ? 4 : 6);
    LimitText(*this, IDC_HIDDEN_EDIT, 6);
    ResetContent(IDC_HIDDEN_NUMERIC);
    // OFF is added first, so in both lists index 0 is off and index 1 is on.
    for (const char* text : {"OFF", "ON"}) {
        AddString(IDC_EDIT_RJC, S(std::string(text) == "ON" ? IDS_TW8400_ON : IDS_TW8400_OFF));
        AddString(IDC_EDIT_CONVERSION, S(std::string(text) == "ON" ? IDS_TW8400_ON : IDS_TW8400_OFF));
    }
    const char mark = LocaleDecimalChar();
    // The list index equals the number of decimals: index 2 is " #.##". The forms are written with
    // a point and changed to the locale's decimal mark before they are added.
    for (std::string form : {" #", " #.#", " #.##", " #.###", " #.####"}) {
        std::replace(form.begin(), form.end(), '.', mark);
        AddString(IDC_EDIT_DECIMAL, form);
    }
    const int unit = Unit();
    const bool tw2200 = IsSeries2200();
    if (tw2200) {
        for (int id : {IDC_MODULE_LABEL, IDC_MODULE_NAME, IDC_GROUP_SETTINGS})
            Show(id, false);
        for (int id : {IDC_CLEAR_LABEL, IDC_CLEAR_PERIOD, IDC_CLEAR_COUNT})
            Show(id, false);
    } else {
        SetText(IDC_MODULE_NAME, m_device && m_device->IsScannerUsable(unit) ? m_device->GetScannerTypeName(unit)
                                                                           : kNoValue);
        // Scanner type 4 is the pulse unit. The count-clear controls show for it alone, and
        // UpdateList later relies on their visibility when it fills in the period.
        const bool pulse = m_device && m_device->GetScannerType(unit) == 4;
        for (int id : {IDC_CLEAR_LABEL, IDC_CLEAR_PERIOD, IDC_CLEAR_COUNT})
            Show(id, pulse);
        m_period.SubclassDlgItem(IDC_CLEAR_PERIOD, *this);
        m_period.SetAllowDecimal(false);
        m_period.SetAllowMinus(false);
        m_period.SetRange(TW8400_DEVICE_SETTINGS::kPulsePeriodMin, TW8400_DEVICE_SETTINGS::kPulsePeriodMax);
        if (pulse) {
            ResetContent(IDC_CLEAR_PERIOD);
            for (const char* p : kPeriods)
                AddString(IDC_CLEAR_PERIOD, p);
            SetCurSel(IDC_CLEAR_PERIOD, 0);
        }
        const int32_t type = m_device ? m_device->GetScannerType(unit) : 0;
        // The button for all channels goes with scanner types 2 and 3; without a device the type
        // is 0 and it stays hidden.
        Show(IDC_EXECUTE_ALL, type == 2 || type == 3);
    }
    m_list.SubclassDlgItem(IDC_LIST, *this);
    // From here the order matters. Columns come before rows, because the rows fill their cells;
    // FitList needs the column widths and a row's height; PlaceBelowList needs the list's final
    // rectangle and ends by laying the execute buttons over it.
    InsertColumns();
    m_list.SetColumnType(kColColor, CAmpListCtrl::kColor);
    m_list.SetSelectOK(true);
    UpdateList(true);
    FitList();
    PlaceBelowList();
    ConnectSignals();
    return true;
}

std::vector<std::string> CDevAmpListDlg::WidestCellTexts(int column) const
{
    // Range names depend on the model, so without a device the TW8400's are measured.
    const CInstrumentModel& model = m_device ? m_device->GetModel() : CInstrumentModel::TW8400();
    std::vector<std::string> texts;
    switch (column) {
    case kColChannel: texts = {"CH300"}; break;
    case kColType:
        for (int32_t type : {T::INPUT_NONE, T::INPUT_VOLTAGE, T::INPUT_TC, T::INPUT_RTD, T::INPUT_DI, T::INPUT_STRAIN,
                             T::INPUT_PULSE, T::INPUT_CONTACT})
            texts.push_back(T::GetInputTypeName(type));
        break;
    case kColRange:
        for (int32_t range = 0; range <= 25; ++range)
            texts.push_back(T::GetRangeName(range, model));
        break;
    case kColValue:
    case kColInputMin:
    case kColInputMax:
    case kColOutputMin:
    // The five number columns share one sample, a negative five-digit number in the format their
    // cells use.
    case kColOutputMax: texts = {FormatDialogNumber(-20000.0, S(IDS_TW8400_VALUE_FORMAT).c_str())}; break;
    case kColBalanceValue: texts = {"-32768"}; break;
    case kColDecimal: texts = {" #.####"}; break;
    // The other columns give no sample; their letter count and caption alone set the width.
    default: break;
    }
    return texts;
}

void CDevAmpListDlg::InsertColumns()
{
    const int32_t unitType = m_device ? m_device->GetScannerType(Unit()) : 0;
    // The cells are drawn in the font of the list's painter, a letter W in
    // from each side: their texts are measured so.
    platform::Bitmap canvas;
    // Nothing is drawn here. The small bitmap exists so that a draw context, and with it the
    // cells' font, can be measured.
    canvas.Create(4, 4);
    platform::DrawContext cell(canvas);
    // Room for a letter W on both sides plus 6 pixels: a W of 12 pixels gives an inset of 30.
    const int inset = 2 * cell.GetTextExtent("W").cx + 6;
    for (int col = 0; col < kColumns; ++col) {
        const uint32_t caption = col == kColRange && unitType == 4 && !IsSeries2200() ? IDS_TW8400_COL_MODE
                                                                                      : kColumnDefs[col].caption;
        const std::string heading = S(caption);
        // The column holds its letters, and never cuts its caption or its longest text.
        int width = MeasureText(IDC_LIST, std::string(size_t(kColumnDefs[col].letters + 1), 'A')).cx;
        // The widest of three claims wins. If the letters take 56 pixels, the caption 48 and the
        // longest text 40 with an inset of 30, the claims are 56, 64 and 70, and the column
        // becomes 70 wide.
        width = std::max(width, MeasureText(IDC_LIST, heading).cx + 16);
        for (const std::string& text : WidestCellTexts(col))
            width = std::max(width, cell.GetTextExtent(text).cx + inset);
        m_list.InsertColumn(col, heading, platform::LVCFMT_CENTER, width);
    }
}

int CDevAmpListDlg::RowWidth() const
{
    const QTreeWidget* tree = TreeOf(*this);
    if (!tree)
        return 0;
    int w = 0;
    for (int c = 0; c < tree->columnCount(); ++c)
        w += tree->columnWidth(c);
    return w;
}

int CDevAmpListDlg::RowHeight() const
{
    const QTreeWidget* tree = TreeOf(*this);
    // Falls back to 22 pixels when there are no rows to measure, or below when the row has no
    // height yet, so that FitList still reserves a sensible space.
    if (!tree || tree->topLevelItemCount() == 0)
        return 22;
    const int h = tree->visualItemRect(tree->topLevelItem(0)).height();
    return h > 0 ? h : 22;
}

void CDevAmpListDlg::FitList()
{
    QTreeWidget* tree = TreeOf(*this);
    if (!tree)
        return;
    const int header = tree->header()->sizeHint().height();
    int width = RowWidth() + tree->frameWidth() * 2 + 2;
    // Room for kRows rows is reserved even when the list is empty. That is why the vertical scroll
    // bar can be switched off next.
    int height = header + RowHeight() * kRows + tree->frameWidth() * 2 + 4;
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All columns in view where the screen is wide enough; else the table
    // scrolls sideways within what the screen holds.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() - kScreenReserve : kWidestWithoutScreen;
    // On a screen with 1280 usable pixels the limit is 1160, so a row of 1500 makes a list 1160
    // wide that scrolls sideways. On a 700 pixel screen the limit of 580 is raised to 640.
    if (width > widest) {
        width = std::max(widest, kNarrowest);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The horizontal bar takes its height from inside the frame; without this addition it
        // would cover part of the last row.
        height += tree->horizontalScrollBar()->sizeHint().height();
    } else {
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    MoveControl(IDC_LIST, Rect{kMargin, kListTop, kMargin + width, kListTop + height});
}

void CDevAmpListDlg::PlaceBelowList()
{
    const Rect list = GetControlRect(IDC_LIST);
    const int top = list.bottom + 8;
    auto place = [&](int id, int left, int width, int height = 28) {
        // The test lets the same list of calls serve both families.
        if (HasControl(id))
            MoveControl(id, Rect{left, top, left + width, top + height});
    };
    place(IDC_ALL, kMargin, 80, 26);
    place(IDC_BURNOUT, 100, 120, 26);
    place(IDC_GROUP_SETTINGS, 230, 140);
    place(IDC_CLEAR_LABEL, 390, 150, 26);
    place(IDC_CLEAR_PERIOD, 544, 90, 26);
    place(IDC_CLEAR_COUNT, 640, 140);
    // "Execute all channel" one step below the rest.
    if (HasControl(IDC_EXECUTE_ALL))
        MoveControl(IDC_EXECUTE_ALL, Rect{kMargin, top + 36, kMargin + 180, top + 64});
    // The rightmost control above ends at 640 + 140 = 780, so with the margin the page is at least
    // 790 wide even beside a narrower list.
    const int right = std::max(list.right + kMargin, 790);
    if (QWidget* w = Widget())
        w->setFixedSize(right, top + 72);
    // The buttons are placed in window coordinates, so they are laid again once the list has its
    // final place.
    LayExecuteButtons();
}

void CDevAmpListDlg::OnDestroyChild()
{
    // Stops the timer without asking the driver to end its measuring; that request belongs to
    // DispValue_ON_OFF(0).
    OnStopTimer();
    m_values.fill({});
    // Undoes the SubclassDlgItem calls of OnInitDialog, so neither wrapper stays attached to a
    // control of the closed window.
    m_list.Detach();
    m_period.Detach();
}

// ---- rows ----

void CDevAmpListDlg::UpdateList(bool insert)
{
    if (!IsCreated())
        return;
    // With insert the rows are rebuilt from nothing; without it the present rows are refreshed in
    // place.
    if (insert) {
        DeleteAllItems(IDC_LIST);
        // A device without its unit information has no rows.
        if (m_device && m_device->GetScannerNum() > 0)
            for (int row = 0; row < kRows; ++row) {
                InsertItem(IDC_LIST, row, "");
                // The row data is the channel's place in the page counted from 1, the same
                // counting UpdateList_OneCh takes.
                SetRowData(IDC_LIST, row, uintptr_t(row + 1));
            }
    }
    // Goes by the rows in the list and not by kRows, so a list left empty above is skipped.
    for (int row = 0; row < GetItemCount(IDC_LIST); ++row)
        SetListItemData(row);
    LayExecuteButtons();
}

int CDevAmpListDlg::UpdateDlgData()
{
    UpdateList(false);
    return 1;
}

void CDevAmpListDlg::UpdateList_OneCh(int channelInPage)
{
    // A position outside the list changes no row; the buttons are laid again in either case.
    if (channelInPage >= 1 && channelInPage <= GetItemCount(IDC_LIST))
        SetListItemData(channelInPage - 1);
    LayExecuteButtons();
}

void CDevAmpListDlg::SetCell(int row, int column, const std::string& text)
{
    // An unchanged text is not written again, which spares the list needless updates when values
    // arrive repeatedly.
    if (GetItemText(IDC_LIST, row, column) != text)
        SetItemText(IDC_LIST, row, column, text);
}

std::string CDevAmpListDlg::CellText(int row, int column) const { return GetItemText(IDC_LIST, row, column); }

// Fills one row from its channel, in one of three forms: no amplifier, a channel with little to
// show (no input, a switch input or one not sampled), or a full measuring channel. Each form also
// sets m_executeShown for the row, which LayExecuteButtons reads afterwards, so callers lay the
// buttons once the rows are done.
void CDevAmpListDlg::SetListItemData(int row)
{
    char text[64];
    std::snprintf(text, sizeof text, "CH%d", m_first + row);
    SetCell(row, kColChannel, text);
    CAmpTW2200General* amp = ChannelOfRow(row);
    const bool tw2200 = IsSeries2200();
    if (!amp) {
        // These are the columns other than channel (0), input type (2), balance button (6) and
        // colour (16), which are handled apart.
        for (int col : {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
            SetCell(row, col, kNoValue);
        SetCell(row, kColType, "");
        // The colour cell holds its colour as hexadecimal text; white stands for a row without a
        // channel.
        std::snprintf(text, sizeof text, "%X", 0xFFFFFFu);
        SetCell(row, kColColor, text);
        m_executeShown[size_t(row)] = false;
    } else {
        const int32_t type = amp->GetInputType();
        const bool none = type == T::INPUT_NONE;
        // At a fast scan, channels 6 .. 10 of a TW8400 unit are not measured.
        const bool unsampled = !tw2200 && m_device && !m_device->IsSamplingRateSupport(row + 1);
        SetCell(row, kColType, T::GetInputTypeName(type));
        // A channel without input does not show its stored comment; its name becomes dashes
        // further down.
        if (!none)
            SetCell(row, kColName, amp->GetChannelComment());
        std::snprintf(text, sizeof text, "%08X", amp->GetAmpInfPtr()->GetColor());
        SetCell(row, kColColor, text);
        if (none || IsSwitch(type) || unsampled) {
            if (none)
                SetCell(row, kColName, kNoValue);
            // The present value, column 4, is missing from this list because a switch input that
            // is sampled still shows one.
            for (int col : {3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
                SetCell(row, col, kNoValue);
            SetCell(row, kColValue, none || unsampled ? kNoValue : m_values[size_t(row)]);
            m_executeShown[size_t(row)] = false;
        } else {
            const bool strain = type == T::INPUT_STRAIN;
            const std::string format = S(IDS_TW8400_VALUE_FORMAT);
            SetCell(row, kColRange, amp->GetRangeName());
            SetCell(row, kColValue, m_values[size_t(row)]);
            std::snprintf(text, sizeof text, "%d", amp->GetBalance());
            SetCell(row, kColBalanceValue, strain ? text : kNoValue);
            // The gauge value is stored in hundredths: a held 210 shows as 2.10.
            SetCell(row, kColGauge, strain ? FormatDialogNumber(amp->GetAmpInfPtr()->I32(82) / 100.0, "%.2f") : kNoValue);
            // The stored flag runs the other way round from the text: 0 shows as ON. The column
            // applies to thermocouple inputs alone.
            SetCell(row, kColRjc, type == T::INPUT_TC ? S(amp->GetZerocon() == 0 ? IDS_TW8400_ON : IDS_TW8400_OFF)
                                                      : kNoValue);
            SetCell(row, kColDecimal, amp->GetDecimalPointString(amp->GetDecimalPoint()));
            SetCell(row, kColConversion, S(amp->GetConversionOn() ? IDS_TW8400_ON : IDS_TW8400_OFF));
            SetCell(row, kColInputMin, FormatDialogNumber(amp->GetInputMinOnUse(), format.c_str()));
            SetCell(row, kColInputMax, FormatDialogNumber(amp->GetInputMaxOnUse(), format.c_str()));
            SetCell(row, kColOutputMin, FormatDialogNumber(amp->GetOutputMinOnUse(), format.c_str()));
            SetCell(row, kColOutputMax, FormatDialogNumber(amp->GetOutputMaxOnUse(), format.c_str()));
            SetCell(row, kColUnit, amp->GetAmpUnitStr());
            // Balancing concerns strain inputs, so the execute button appears on their rows and on
            // no others.
            m_executeShown[size_t(row)] = strain;
        }
    }
    // The unit's burn-out detection; a pulse unit's period with its first channel.
    if (tw2200) {
        SetCheck(IDC_BURNOUT, m_device && m_device->GetBurnOutSetting() ? 1 : 0);
    } else if (m_device) {
        // This setting belongs to the unit and not to the row, so refreshing any row brings the
        // check box up to date.
        SetCheck(IDC_BURNOUT, m_device->IsValidBurnOut(Unit()) && m_device->GetBurnOutSetting() ? 1 : 0);
        // Units hold ten channels, so channels 1, 11, 21 and so on are the first of theirs: with
        // m_first at 11, row 0 gives 11 % 10 = 1. The visibility test confines this to pulse
        // units, and a unit number outside 1 to 30 shows a period of 1.
        if ((m_first + row) % 10 == 1 && IsVisible(IDC_CLEAR_PERIOD)) {
            const int unit = Unit();
            SetText(IDC_CLEAR_PERIOD, std::to_string(unit >= 1 && unit <= 30 ? m_device->GetPulsePeriodValue(unit) : 1));
        }
    }
}

// Puts the balance buttons over their cells. They are placed in the window and do not move with
// the list's contents, so this has to run after each change of the rows, the list's place or its
// scrolling.
void CDevAmpListDlg::LayExecuteButtons()
{
    QTreeWidget* tree = TreeOf(*this);
    QWidget* window = Widget();
    if (!tree || !window)
        return;
    const QRect view = tree->viewport()->rect();
    for (int row = 0; row < kRows; ++row) {
        const int id = IDC_EXECUTE_FIRST + row;
        QWidget* button = Control(id);
        if (!button)
            continue;
        // A button stands in its cell while the cell is in view.
        const QRect cell = row < tree->topLevelItemCount()
                               ? tree->visualRect(tree->model()->index(row, kColBalance))
                               : QRect();
        // The cell must lie wholly inside the viewport. A button on a half-scrolled cell would
        // stick out over the list's edge, so it is hidden instead.
        const bool inView = m_executeShown[size_t(row)] && !cell.isEmpty() && view.contains(cell);
        button->setVisible(inView);
        if (!inView)
            continue;
        const QPoint at = tree->viewport()->mapTo(window, cell.topLeft());
        // One pixel is left free on each side, so a cell of 60 by 22 gets a button of 58 by 20 and
        // its border stays visible.
        MoveControl(id, Rect{at.x() + 1, at.y() + 1, at.x() + cell.width() - 1, at.y() + cell.height() - 1});
        // The list covers the same area, so the button has to be brought to the front.
        button->raise();
    }
}

// ---- present values ----

void CDevAmpListDlg::SetInputVal(int flag, const int32_t* raw)
{
    // A non-zero flag or missing data drops the call, and the values shown stay as they are.
    // Otherwise raw must hold at least kRows numbers.
    if (flag != 0 || !raw)
        return;
    {
        // The values can arrive on the device's worker, so the raw numbers are copied under the
        // lock and nothing of the window is touched here.
        std::lock_guard hold(m_rawLock);
        std::copy(raw, raw + kRows, m_raw.begin());
        m_rawFresh = true;
    }
    // OnMessage converts and shows the values; the 0 asks for all rows.
    Post(kMsgReloadSetting, 1, 0);
}

void CDevAmpListDlg::ConvertValues()
{
    std::array<int32_t, kRows> raw;
    {
        std::lock_guard hold(m_rawLock);
        // Two sets may arrive before the first message is handled. That message then converts the
        // newer set, and the second finds nothing fresh and leaves.
        if (!m_rawFresh)
            return;
        // Copied out so that the lock is not held during the slower formatting below.
        raw = m_raw;
        m_rawFresh = false;
    }
    // OnTimer measures the instrument's silence from this moment.
    m_lastValues = std::chrono::steady_clock::now();
    for (int row = 0; row < kRows; ++row) {
        const CAmpTW2200General* amp = ChannelOfRow(row);
        // A value has the decimals its row's "Decimal Point" column names.
        m_values[size_t(row)] = !amp || amp->GetInputType() == T::INPUT_NONE
                                    ? kNoValue
                                    : FormatDialogNumber(amp->Calc(raw[size_t(row)]), amp->GetSclDispFmt().c_str());
    }
}

std::string CDevAmpListDlg::GetValueText(int row) const
{
    return row >= 0 && row < kRows ? m_values[size_t(row)] : std::string();
}

void CDevAmpListDlg::UpdateInpVal(int row)
{
    if (!m_device || !IsCreated())
        return;
    const bool tw2200 = IsSeries2200();
    for (int r = 0; r < GetItemCount(IDC_LIST); ++r) {
        // row counts from 1, and 0 means all rows.
        if (row != 0 && r != row - 1)
            continue;
        if (!m_device->IsAmpExist(m_first + r))
            continue;
        // Repeats the rule of SetListItemData, so that new values do not fill in a channel the
        // present scan rate leaves out.
        const bool shown = tw2200 || m_device->IsSamplingRateSupport(r + 1);
        SetCell(r, kColValue, shown ? m_values[size_t(r)] : kNoValue);
    }
}

// Replaces the stored values as well as the cells; otherwise the next refresh of a row would bring
// the old reading back.
void CDevAmpListDlg::ShowValueSilence()
{
    for (std::string& v : m_values)
        v = kNoValue;
    UpdateInpVal(0);
}

// Switches the live values on or off. The timer is the sign that they are running: switching on
// keeps a timer already set, and switching off without one does nothing, so repeated calls do no
// harm.
void CDevAmpListDlg::DispValue_ON_OFF(int on)
{
    if (on) {
        if (!m_device || IsBusy())
            return;
        if (IsCreated() && Widget() && !Widget()->isEnabled())
            return;
        if (m_device->GetUpdateValueEnableSuspend() || !IsCreated())
            return;
        // TW2200: the instrument must be free for live values; TW8400: a driver.
        if (IsSeries2200() ? !m_device->DMY_IsRecording() : !m_device->GetDriver())
            return;
        if (!m_timer && SetTimer(kValueTimer, kValuePeriodMs))
            m_timer = kValueTimer;
        m_device->DMY_InitInstantVal();
        m_device->DMY_OpenDevice();
        // The age counts from switching on, and no request has gone out yet, so the first tick
        // does not take the instrument for silent.
        m_lastValues = std::chrono::steady_clock::now();
        m_valuesAsked = false;
        return;
    }
    if (!m_timer)
        return;
    // A disabled page ignores the request and its timer keeps running; the destructor makes the
    // same exception.
    if (IsCreated() && Widget() && !Widget()->isEnabled())
        return;
    // The timer stops before the driver is told to end measuring, so no further request follows
    // that order.
    OnStopTimer();
    if (!m_device)
        return;
    // The driver is fetched again inside because the TW2200 side of the condition says nothing
    // about whether one exists.
    if (IsSeries2200() ? m_device->DMY_IsRecording() != 0 : m_device->GetDriver() != nullptr)
        if (CDriverTW2200* driver = m_device->GetDriver())
            driver->StopMeasureMode(1);
}

void CDevAmpListDlg::OnStopTimer()
{
    if (m_timer)
        KillTimer(kValueTimer);
    // Cleared even when no timer ran, so the method can be called at any time.
    m_timer = 0;
}

void CDevAmpListDlg::OnTimer(uintptr_t id)
{
    // A tick during recording or monitoring is passed over, but the timer goes on and requests
    // resume afterwards.
    if (id != kValueTimer || !m_device || IsBusy())
        return;
    bool any = false;
    for (int row = 0; row < kRows && !any; ++row)
        any = m_device->IsAmpExist(m_first + row) != 0;
    // A page without a single amplifier asks for nothing.
    if (!any)
        return;
    // The instrument answers on the device's worker; a silent one leaves
    // the values old, and old values show as unknown.
    const auto age = std::chrono::steady_clock::now() - m_lastValues;
    // Values count as stale only after a request has been made. The dashes then stay until
    // ConvertValues takes in a new set.
    if (m_valuesAsked && age > std::chrono::milliseconds(kValueStaleMs))
        ShowValueSilence();
    // A TW8400 request also carries the first channel in its upper 16 bits: channel 11 adds 11 *
    // 65536 = 720896 to kValueRequest. The shift is done unsigned to keep clear of signed
    // overflow.
    const int32_t request = IsSeries2200() ? kValueRequest : int32_t((uint32_t(m_first) << 16) + kValueRequest);
    DoCallBackFunc(5, request);
    m_valuesAsked = true;
}

// ---- messages and enabling ----

void CDevAmpListDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgReloadSetting) {
        // wParam chooses how much is renewed: 1 the present values, 10 the one row at position
        // lParam, anything else all rows.
        if (wParam == 1) {
            ConvertValues();
            UpdateInpVal(int(lParam));
        } else if (wParam == 10) {
            if (lParam >= 1 && lParam <= kRows)
                UpdateList_OneCh(int(lParam));
        } else {
            UpdateList(false);
        }
        return;
    }
    if (msg == kMsgEnableSetting) {
        // An lParam of -1, as EnableSetting sends it, switches the window as a whole; any other
        // value goes through the controls one by one in SetEnable.
        if (lParam == -1) {
            if (QWidget* w = Widget())
                w->setEnabled(wParam != 0);
        } else {
            SetEnable(wParam != 0 ? 1 : 0, 0);
        }
        return;
    }
    if (msg == CAmpListCtrl::kMsgEndHScroll || msg == CAmpListCtrl::kMsgEndVScroll) {
        // An open editor lies over a cell that has just moved, so it is closed, while the buttons
        // follow their cells.
        HideEditors();
        LayExecuteButtons();
    }
}

void CDevAmpListDlg::EnableSetting(int flag)
{
    // The change takes effect when the posted message is handled, not by the time this returns.
    if (IsWindow())
        Post(kMsgEnableSetting, uintptr_t(flag), -1);
}

void CDevAmpListDlg::SetEnable(int enable, int)
{
    // Remembered even without a window or device, when no control can be switched yet.
    m_enable = enable;
    if (!IsCreated() || !m_device)
        return;
    const bool mode2 = m_device->GetOpenMode() == 2;
    // In open mode 2 the first two of these are switched on whatever enable says; the others keep
    // their present state.
    static constexpr int kKeptInMode2[] = {IDC_ALL, IDC_EDIT_UNIT, IDC_EDIT_INPUT_MAX, IDC_EDIT_OUTPUT_MAX,
                                           IDC_EDIT_INPUT_MIN, IDC_EDIT_OUTPUT_MIN, IDC_LIST,
                                           IDC_EDIT_CONVERSION, IDC_EDIT_DECIMAL, IDC_CAPTION};
    for (int id : ControlIds()) {
        if (mode2) {
            if (id == IDC_ALL || id == IDC_EDIT_UNIT) {
                Enable(id, true);
                continue;
            }
            if (std::find(std::begin(kKeptInMode2), std::end(kKeptInMode2), id) != std::end(kKeptInMode2))
                continue;
        } else if (id == IDC_LIST) {
            // Outside mode 2 the list is passed over, so disabling the settings does not by itself
            // disable the table.
            continue;
        }
        Enable(id, enable != 0);
    }
    // While the instrument monitors, the balance stays at hand.
    const bool monitoring = !m_device->IsRecording() && m_device->GetDeviceStatus() == 3 && !enable;
    // Comes after the loop because it switches some controls back on. A TW2200 regains the list
    // alone; a TW8400 also gets its balance buttons and the gauge editor.
    if (monitoring) {
        Enable(IDC_LIST, true);
        if (!IsSeries2200()) {
            for (int row = 0; row < kRows; ++row)
                Enable(IDC_EXECUTE_FIRST + row, true);
            Enable(IDC_EDIT_GAUGE, true);
            if (HasControl(IDC_EXECUTE_ALL))
                Enable(IDC_EXECUTE_ALL, true);
        }
    }
    // Has the last word on this box: the loop treats it like the others, but it may be used only
    // where the unit supports burn-out detection.
    if (!IsSeries2200())
        Enable(IDC_BURNOUT, m_device->IsValidBurnOut(Unit()) && enable != 0);
}
