/*
 * Shows a table of statistics for the checked channels of one sheet, with a column for each
 * statistic ticked, and exports it as CSV. The ticks live as bits in the record of the sheet's
 * parent, and the columns are always rebuilt from that word. Calculation is a handshake over
 * m_state: 0 means the results are missing or stale, Execute sets 1 and redraws the views, and 3
 * marks finished results that later refreshes must not overwrite. SyncCursorRange drops the state
 * to 0 when the cursors or the number of shown channels change. SetTarget opens, switches and
 * hides the window.
 */
#include "app/settings/Dialog_CC_Calc.h"

#include "app/export/CsvText.h"
#include "app/settings/IntervalStatStrings.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TextFormat.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/sheetview/SheetFields.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/core/File.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

using platform::ControlKind;
using platform::Notify;

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 420;
// The list starts below the check boxes and cursor texts and ends above the buttons.
constexpr platform::Rect kListRect{8, 140, kWidth - 8, 376};
// Check boxes: four columns of this width.
constexpr int kCheckWidth = 184;

} // namespace

CDialog_CC_Calc::CDialog_CC_Calc() : platform::Dialog(IntervalStatString(IDS_STAT_CAPTION)) {}

CDialog_CC_Calc::~CDialog_CC_Calc() { DestroyWindow(); }

void CDialog_CC_Calc::OnCreateControls()
{
    using K = ControlKind;
    std::vector<ControlDef> controls;
    for (int b = 0; b < kStatistics; ++b) {
        // Four boxes to a row: box 5 stands in column 1 of row 1, at x = 192 and y = 32. The 15
        // boxes fill four rows and end at y = 102, above the cursor texts.
        const int x = 8 + (b % 4) * kCheckWidth, y = 8 + (b / 4) * 24;
        controls.push_back({IDC_FIRST_CHECK + b, K::CheckBox, IntervalStatString(IDS_STAT_COLUMN_FIRST + uint32_t(b)),
                            {x, y, x + kCheckWidth - 6, y + 22}});
    }
    controls.push_back({IDC_C1_LABEL, K::Static, IntervalStatString(IDS_STAT_C1), {8, 112, 40, 132}});
    controls.push_back({IDC_C1, K::Static, {}, {42, 112, 376, 132}});
    controls.push_back({IDC_C2_LABEL, K::Static, IntervalStatString(IDS_STAT_C2), {384, 112, 416, 132}});
    controls.push_back({IDC_C2, K::Static, {}, {418, 112, kWidth - 8, 132}});
    controls.push_back({IDC_LIST, K::ListView, {}, kListRect});
    controls.push_back({IDC_EXECUTE, K::Button, IntervalStatString(IDS_STAT_EXECUTE), {8, 384, 148, 412}});
    controls.push_back({IDC_CSV_SAVE, K::Button, IntervalStatString(IDS_STAT_CSV_SAVE), {156, 384, 296, 412}});
    controls.push_back({IDC_CLOSE, K::Button, IntervalStatString(IDS_STAT_CLOSE), {kWidth - 148, 384, kWidth - 8, 412}});
    AddControls(*this, controls, {kWidth, kHeight});
    // b is captured by value, so each handler keeps its own bit number.
    for (int b = 0; b < kStatistics; ++b)
        On(IDC_FIRST_CHECK + b, Notify::Clicked, [this, b] { OnCheck(b); });
    On(IDC_EXECUTE, Notify::Clicked, [this] { OnExecute(); });
    On(IDC_CSV_SAVE, Notify::Clicked, [this] { OnCsvSave(); });
    On(IDC_CLOSE, Notify::Clicked, [this] { OnClose(); });
}

bool CDialog_CC_Calc::OnInitDialog()
{
    // Taken before SetTarget adds a sheet name; otherwise the names would pile up in the title
    // with every change of sheet.
    m_baseTitle = Title();
    if (QWidget* w = Widget()) {
        // A tool window over the program's main window, shown without taking
        // the focus from the analysis window the user works in.
        CPlatformApp* app = GetPlatformApp();
        CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        QWidget* parent = frame ? frame->Widget() : nullptr;
        // Qt hides a widget when its parent is set, so the window stays invisible until
        // ShowWindow(true).
        w->setParent(parent, Qt::Tool);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        if (parent)
            w->move(parent->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    UpdateCalcButton();
    return true;
}

// ---- the target ------------------------------------------------------------------------

uint32_t CDialog_CC_Calc::Selection() const
{
    // The word is stored with the sheet's parent, so without a target or a parent nothing is
    // selected. The mask keeps the low 15 bits, so stray higher bits never name a statistic that
    // has no column.
    const CTreeData* group = m_target ? m_target->Parent() : nullptr;
    return group ? uint32_t(group->Record().I32(kSelectionOffset)) & ((1u << kStatistics) - 1) : 0;
}

void CDialog_CC_Calc::SetSelection(uint32_t word)
{
    // Without a parent record the new word is dropped, and the next Selection() still returns 0.
    if (CTreeData* group = m_target ? m_target->Parent() : nullptr) {
        group->Record().SetI32(kSelectionOffset, int32_t(word));
        group->MarkDocumentModified();
    }
}

void CDialog_CC_Calc::SetTarget(CTreeData* node)
{
    // Created first, because the steps below write into the controls and the title needs
    // m_baseTitle, which OnInitDialog fills.
    Create();
    if (!node) {
        m_target = nullptr;
        ShowWindow(false);
        return;
    }
    // Compared before m_target is overwritten, or no change would ever be seen.
    const bool changed = node != m_target;
    m_target = node;
    SetTitle(FormatText("%s [ %s ]", {m_baseTitle, node->Name()}));
    ShowSelection();
    // Done for an unchanged sheet too, since another sheet of the same group may have altered the
    // shared word. It also empties the rows and sets m_state back to 0.
    RebuildColumns();
    if (changed) {
        // Another sheet's rows and results mean nothing here.
        RebuildRows();
        SetText(IDC_C1, {});
        SetText(IDC_C2, {});
        // Taking the new sheet's cursors now keeps the next SyncCursorRange from treating them as
        // moved.
        m_cursors = {SheetCursor(0), SheetCursor(1)};
    }
    UpdateCalcButton();
    ShowWindow(true);
}

void CDialog_CC_Calc::ShowWindow(bool on)
{
    // GetShowState reports this value: 5 while shown, 0 while hidden.
    m_show = on ? 5 : 0;
    if (QWidget* w = Widget())
        w->setVisible(on);
}

int64_t CDialog_CC_Calc::SheetCursor(int i) const
{
    return m_target ? m_target->Record().I64(i == 0 ? SheetField::kCursorA : SheetField::kCursorB) : 0;
}

std::vector<CTreeData*> CDialog_CC_Calc::ShownChannels() const
{
    // The order of the children is the order of the rows: row i of the list belongs to the i-th
    // checked channel.
    std::vector<CTreeData*> shown;
    for (CTreeData* c = m_target ? m_target->FirstChild() : nullptr; c; c = c->Next())
        if (c->GetCheck() != 0)
            shown.push_back(c);
    return shown;
}

void CDialog_CC_Calc::ShowSelection()
{
    const uint32_t word = Selection();
    for (int b = 0; b < kStatistics; ++b)
        SetCheck(IDC_FIRST_CHECK + b, (word >> b) & 1u);
}

void CDialog_CC_Calc::RebuildColumns()
{
    // Column 0 names the channel; the selected statistics follow in ascending bit order. With word
    // 5, bits 0 and 2 become columns 1 and 2. SetResultRow counts its columns by the same rule, so
    // the two must change together.
    std::vector<std::string> titles = {IntervalStatString(IDS_STAT_CH_NUMBER)};
    const uint32_t word = Selection();
    for (int b = 0; b < kStatistics; ++b)
        if ((word >> b) & 1u)
            titles.push_back(IntervalStatString(IDS_STAT_COLUMN_FIRST + uint32_t(b)));
    // The rows are built anew under their new columns.
    DeleteAllItems(IDC_LIST);
    if (auto* list = qobject_cast<QTreeWidget*>(Control(IDC_LIST)))
        list->setColumnCount(0);
    // An equal share of the list each, but never less than the title needs:
    // the list scrolls rather than cut a title.
    const int share = (kListRect.Width() - 4) / int(titles.size());
    // The channel column is always there, so the share never divides by zero. Three titles get
    // (744 - 4) / 3 = 246 pixels each, or more where a title with its 16 pixels of margin is
    // wider.
    for (size_t i = 0; i < titles.size(); ++i) {
        std::string& t = titles[i];
        t = t.substr(0, platform::Cp932FitLength(t, 63));
        InsertColumn(IDC_LIST, int(i), t, std::max(share, MeasureText(IDC_LIST, t).cx + 16));
    }
    // No channel count equals -1, so the rows count as outdated until RebuildRows sets the real
    // number.
    m_rows = -1;
    RebuildRows();
}

void CDialog_CC_Calc::RebuildRows()
{
    DeleteAllItems(IDC_LIST);
    const std::vector<CTreeData*> shown = ShownChannels();
    for (size_t i = 0; i < shown.size(); ++i)
        InsertItem(IDC_LIST, int(i), shown[i]->Name());
    m_rows = int(shown.size());
    // The new rows hold only names, so any earlier calculation has to be asked for again.
    m_state = 0;
}

// ---- the drawing code's requests ---------------------------------------------------------

uint32_t CDialog_CC_Calc::SyncCursorRange()
{
    if (!m_target)
        return 0;
    // A channel shown or hidden since the last drawing changes the count; the rows are rebuilt
    // before results are handed in by row number.
    if (int(ShownChannels().size()) != m_rows)
        RebuildRows();
    // Results of another interval no longer answer the user's question.
    const std::array<int64_t, 2> now{SheetCursor(0), SheetCursor(1)};
    if (now != m_cursors) {
        m_cursors = now;
        m_state = 0;
    }
    return Selection();
}

// Execute is offered only in state 0, so it stays disabled while a calculation is pending and
// after it has finished.
void CDialog_CC_Calc::UpdateCalcButton() { Enable(IDC_EXECUTE, m_target && m_state == 0); }

void CDialog_CC_Calc::SetResultRow(int row, const std::string* cursorTexts2, const std::string* texts16)
{
    if (!IsCreated())
        return;
    // Both arrays are optional: cursorTexts2 holds two texts, texts16 the channel's text followed
    // by one for each of the 15 statistics. A row outside the list is ignored, but the cursor
    // texts are still taken.
    if (cursorTexts2) {
        SetText(IDC_C1, cursorTexts2[0]);
        SetText(IDC_C2, cursorTexts2[1]);
    }
    if (!texts16 || row < 0 || row >= GetItemCount(IDC_LIST))
        return;
    SetItemText(IDC_LIST, row, 0, texts16[0]);
    const uint32_t word = Selection();
    // texts16 is indexed by statistic, the list by selected statistic. With bits 0 and 7 set,
    // texts16[1] goes to column 1 and texts16[8] to column 2.
    int column = 1;
    for (int i = 1; i <= kStatistics; ++i) {
        if (!((word >> (i - 1)) & 1u))
            continue;
        // A finished calculation keeps its interval statistics while the
        // drawing refreshes the read-outs at the cursors.
        if (!(i >= 8 && m_state == 3))
            SetItemText(IDC_LIST, row, column, texts16[i]);
        // Counted for a kept cell as well, or the following texts would land one column too far
        // left.
        ++column;
    }
}

// ---- the controls ------------------------------------------------------------------------

void CDialog_CC_Calc::OnCheck(int bit)
{
    uint32_t word = Selection();
    if (GetCheck(IDC_FIRST_CHECK + bit))
        word |= 1u << bit;
    else
        word &= ~(1u << bit);
    // Stored before the columns are rebuilt, because RebuildColumns reads the word back from the
    // record.
    SetSelection(word);
    RebuildColumns();
    m_state = 0;
    UpdateCalcButton();
    if (m_target && m_target->Document())
        m_target->Document()->UpdateAllViews();
}

void CDialog_CC_Calc::OnExecute()
{
    if (!m_target)
        return;
    // The request is only noted here; the redraw below lets the drawing code find it and hand back
    // the rows. Set after the redraw, it would go unseen until the next one.
    m_state = 1;
    UpdateCalcButton();
    if (CTreeDocument* doc = m_target->Document())
        doc->UpdateAllViews();
}

void CDialog_CC_Calc::OnClose()
{
    // The window is only hidden and its target let go, so it can be given a sheet again later.
    SetTarget(nullptr);
    // The sheet pages show the statistics as switched off.
    SysData().m_nIntervalStatShow = 0;
}

// Cancelling takes the same way as the Close button, so the show flag in the settings is cleared
// too.
void CDialog_CC_Calc::OnCancel() { OnClose(); }

// ---- the CSV file --------------------------------------------------------------------------

std::string CDialog_CC_Calc::NamePart(const std::string& text)
{
    // "12:30:05.250" becomes "123005250".
    std::string kept;
    for (const char c : text)
        if (c != '/' && c != ':' && c != '-' && c != '.' && c != ' ')
            kept += c;
    // Cut at a whole UTF-8 character.
    size_t n = std::min(kept.size(), kNamePartBytes);
    // A byte of the form 10xxxxxx continues a character. If one starting at byte 62 runs past byte
    // 63, n steps back to 62 and the whole character is left out.
    while (n > 0 && n < kept.size() && (uint8_t(kept[n]) & 0xC0) == 0x80)
        --n;
    return kept.substr(0, n);
}

std::string CDialog_CC_Calc::DefaultCsvName() const
{
    // Sheet "S1" with cursors "00:01.5" and "00:02.0" gives "S1_00015-00020.csv".
    const std::string sheet = m_target ? m_target->Name() : std::string();
    return sheet + "_" + NamePart(GetText(IDC_C1)) + "-" + NamePart(GetText(IDC_C2)) + ".csv";
}

std::vector<std::string> CDialog_CC_Calc::ColumnTitles() const
{
    std::vector<std::string> titles;
    // Read from the list's header, so the titles are those shown, after any shortening in
    // RebuildColumns.
    if (const auto* list = qobject_cast<QTreeWidget*>(Control(IDC_LIST)))
        for (int c = 0; c < list->columnCount(); ++c)
            titles.push_back(list->headerItem()->text(c).toStdString());
    return titles;
}

std::vector<std::vector<std::string>> CDialog_CC_Calc::Rows() const
{
    std::vector<std::vector<std::string>> rows;
    // Each row gets as many cells as there are titles, so the lines of the CSV table match its
    // heading.
    const size_t columns = ColumnTitles().size();
    for (int r = 0; r < GetItemCount(IDC_LIST); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (size_t c = 0; c < columns; ++c)
            row.push_back(GetItemText(IDC_LIST, r, int(c)));
    }
    return rows;
}

std::string CDialog_CC_Calc::CsvText(char sep) const
{
    const std::string sheet = m_target ? m_target->Name() : std::string();
    // The texts come from the controls, so the file holds what the window shows, whether or not a
    // calculation has run.
    std::string text = csvtext::TextLine({sheet, GetText(IDC_C1), GetText(IDC_C2)}, sep);
    text += csvtext::TextLine(ColumnTitles(), sep);
    for (const std::vector<std::string>& row : Rows())
        text += csvtext::TextLine(row, sep);
    return text;
}

bool CDialog_CC_Calc::WriteCsv(const std::string& path, std::string* error) const
{
    // Written for people and their spreadsheets as the data export writes:
    // UTF-8, the separator the locale's spreadsheets split on.
    return platform::WriteFileAtomic(path, CsvText(csvtext::CsvStyle::ForPeople().separator), error);
}

bool CDialog_CC_Calc::OnCsvSave()
{
    platform::FileRequest request;
    request.open = false;
    request.filter = IntervalStatString(IDS_STAT_CSV_FILTER);
    request.defaultExt = "csv";
    request.fileName = DefaultCsvName();
    request.overwritePrompt = true;
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    // Cancelling returns false without a message; a failed write also returns false, but tells the
    // user the path and the reason.
    if (!answer)
        return false;
    std::string error;
    if (WriteCsv(answer->path, &error))
        return true;
    platform::GetUi().MessageBox(FormatText(IntervalStatString(IDS_STAT_SAVE_FAILED), {answer->path, error}), {},
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

// ---- the program's one window ---------------------------------------------------------------

std::unique_ptr<IntervalStatDialog> MakeIntervalStatDialog() { return std::make_unique<CDialog_CC_Calc>(); }
