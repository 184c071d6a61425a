/*
 * Turns the child nodes of a sheet into grid rows and writes the user's choices back into those
 * nodes' records. A fill keeps the sheet and the lists of choices, and later lookups go back to
 * both, so the order of rows must stay the order of nodes. A new selection in a cell's editor
 * arrives in OnEditorNotify, becomes a stored index in ApplyToPair or ApplyToSpectrum, and the
 * node's name is then shown again in column 0. Typed names go through StoreName when an edit ends.
 * SetupColumns must run before a fill, which writes into the columns it makes.
 */
#include "app/grid/ChannelList.h"

#include <algorithm>
#include <charconv>

#include "app/grid/GridCellCombo.h"
#include "app/grid/GridStrings.h"
#include "app/grid/InPlaceList.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeObject.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialog.h"

using namespace platform;

namespace {

// Fields of a channel node's record.
constexpr size_t kSource = 256;
// Counted from 0: for a device the channel number less one, for the calculation channels the
// position in list B.
constexpr size_t kIndex = 260;
// The X pair and its label are used for X-Y sheets only; there the pair above is the Y channel.
constexpr size_t kXSource = 264;
constexpr size_t kXIndex = 268;
constexpr size_t kXLabel = 512;
constexpr size_t kLabel = 544;
// Both label fields have this size: the X label at 512 ends at 544, where the other label begins,
// so a longer write would run into it.
constexpr size_t kLabelSize = 32;
constexpr size_t kDescription = 776;
constexpr size_t kDescriptionSize = 44;
// Counted from 1, unlike the indexes above.
constexpr size_t kSpectrumPosition = 836;

constexpr COLORREF kEnabledBack = 0xFFFFFF, kEnabledText = 0x000000;
constexpr COLORREF kDisabledBack = 0xC0C0C0, kDisabledText = 0xFFFFFF;

// The channel number of a device-list entry: the text from its third
// character to its first ':' ("CH12:..." gives 12); -1 when there is none.
int32_t EntryNumber(std::string_view entry)
{
    // Two leading characters and at least one more are needed before a number can follow.
    if (entry.size() < 3)
        return -1;
    // Without a colon the number is looked for in the whole rest of the entry.
    const size_t colon = entry.find(':', 2);
    const std::string_view digits = entry.substr(2, colon == std::string_view::npos ? std::string_view::npos : colon - 2);
    int32_t n = -1;
    // Reading stops at the first character that is no digit; an empty or overflowing number
    // reports an error and gives -1.
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || p == digits.data())
        return -1;
    return n;
}

// Compares whole texts; of equal entries the first one's position is returned.
int32_t PositionOf(const std::vector<std::string>& list, std::string_view text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

bool IsListedKind(int32_t kind)
{
    return kind == TreeKind::kYtSheet || kind == TreeKind::kXySheet || kind == TreeKind::kDigitalSheet ||
           kind == TreeKind::kFftSheet || kind == TreeKind::kBarSheet;
}

} // namespace

CChannelList::CChannelList() = default;

bool CChannelList::IsXy() const { return m_sheet && m_sheet->Kind() == TreeKind::kXySheet; }
bool CChannelList::IsFft() const { return m_sheet && m_sheet->Kind() == TreeKind::kFftSheet; }

void CChannelList::SetupColumns(bool xy)
{
    DeleteAllItems();
    for (CGridDefaultCell* cell : {GetDefaultCell(false, false), GetDefaultCell(true, false),
                                   GetDefaultCell(false, true), GetDefaultCell(true, true)})
        cell->SetHeight(20);
    // The columns share what is left after 16 units. With w = 300 a plain list gets 150 and 150,
    // an X-Y list 120, 90 and 90. The name column takes the rounding rest, and max() keeps a very
    // narrow window from giving negative widths.
    const int32_t w = GetClientRect().Width() - 16;
    auto heading = [this](int32_t col, uint32_t id) {
        GRID_ITEM item;
        item.row = 0;
        item.col = col;
        item.mask = GVIF_TEXT;
        item.text = GridString(id);
        SetItem(item);
    };
    if (!xy) {
        SetColumnCount(2);
        SetRowCount(1);
        SetFixedRowCount(1);
        heading(0, IDS_CHLIST_NAME);
        heading(1, IDS_CHLIST_CH);
        SetColumnWidth(0, std::max(0, w - w / 2));
        SetColumnWidth(1, std::max(0, w / 2));
    } else {
        SetColumnCount(3);
        SetRowCount(1);
        SetFixedRowCount(1);
        heading(0, IDS_CHLIST_NAME);
        heading(1, IDS_CHLIST_CHX);
        heading(2, IDS_CHLIST_CHY);
        const int32_t part = 3 * w / 10;
        SetColumnWidth(0, std::max(0, w - 2 * part));
        SetColumnWidth(1, std::max(0, part));
        SetColumnWidth(2, std::max(0, part));
    }
}

int32_t CChannelList::SourceCount() const
{
    CTreeDocument* doc = m_sheet ? m_sheet->Document() : nullptr;
    return doc ? static_cast<int32_t>(doc->Devices().size()) : 0;
}

// Source 0 counts as a device even when the document has none. With three devices 0, 1 and 2 are
// devices, and 3 stands for the calculation channels.
bool CChannelList::IsDeviceSource(int32_t source) const
{
    return source == 0 || (source > 0 && source < SourceCount());
}

// Returns a reference into the members, so it must not be kept across a fill or SetDeviceLists().
// A further device without a list of its own gets the empty static one.
const std::vector<std::string>& CChannelList::ListOf(int32_t source) const
{
    static const std::vector<std::string> kNone;
    if (source == 0)
        return m_listA;
    if (!IsDeviceSource(source))
        return m_listB;
    return size_t(source) < m_deviceLists.size() ? m_deviceLists[size_t(source)] : kNone;
}

std::string CChannelList::ChannelText(int32_t source, int32_t index) const
{
    const std::vector<std::string>& list = ListOf(source);
    // A device's entries carry their channel numbers; the calculation
    // channels are taken by position.
    if (IsDeviceSource(source)) {
        // Found by number and not by position, so gaps in the list do no harm: index 11 looks for
        // the entry numbered 12, and a missing one gives an empty text.
        for (const std::string& entry : list)
            if (EntryNumber(entry) == index + 1)
                return entry;
        return {};
    }
    if (list.empty() || index < 0)
        return {};
    // An index past the end shows the last entry: 9 in a list of four shows the fourth.
    return index < static_cast<int32_t>(list.size()) ? list[size_t(index)] : list.back();
}

void CChannelList::FillFromSheet(CTreeData* sheet, Dialog& dialog, int32_t comboA, int32_t comboB, int32_t comboC)
{
    auto items = [&](int32_t id) {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.GetCount(id); ++i)
            out.push_back(dialog.GetItemText(id, i));
        return out;
    };
    FillFromSheet(sheet, items(comboA), items(comboB), items(comboC));
}

void CChannelList::FillFromSheet(CTreeData* sheet, const std::vector<std::string>& listA,
                                 const std::vector<std::string>& listB, const std::vector<std::string>& listC)
{
    // The old rows go before any of the early returns, so a null sheet or a kind that is not
    // listed leaves no data rows behind.
    DeleteScrollRows();
    // Must be set before IsFft(), IsXy() and ListOf(), which all read it.
    m_sheet = sheet;
    if (!sheet)
        return;
    CTreeDocument* doc = sheet->Document();
    m_namesFollowChannels = doc ? doc->NamesFollowChannels() : 0;
    if (!IsListedKind(sheet->Kind()))
        return;
    // Kept after the fill because a later choice is turned into an index by its place in these
    // lists.
    m_listA = listA;
    m_listB = listB;
    m_listC = listC;
    const bool fft = IsFft(), xy = IsXy();
    if (xy)
        m_namesFollowChannels = 0; // X-Y items keep their names
    for (CTreeData* node = sheet->FirstChild(); node; node = node->Next()) {
        // Every child gets a row, in sibling order; NodeOfRow() counts on this. A failed insert
        // ends the fill rather than skipping a node, which would shift all later rows.
        const int32_t row = InsertRow(node->Name());
        if (row < 0)
            break;
        const CTreeRecord& rec = node->Record();
        auto comboCell = [&](int32_t col, const std::vector<std::string>& options) {
            SetCellClass(row, col, CGridCellCombo::Class());
            if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col))) {
                combo->SetOptions(options);
                combo->SetStyle(CBS_DROPDOWNLIST);
            }
        };
        if (fft) {
            const std::string name = node->Name();
            // Shows the name without its first five characters: "ABCD:X1" gives "X1". A name of
            // five or fewer, or an empty list C, gives an empty cell.
            SetItemText(row, 1, m_listC.empty() || name.size() <= 5 ? std::string() : name.substr(5));
            SetRowHeight(row, 22);
            SetCellClass(row, 0, CGridCell::Class());
            comboCell(1, m_listC);
        } else if (xy) {
            SetItemText(row, 2, ChannelText(rec.I32(kSource), rec.I32(kIndex)));
            SetItemText(row, 1, ChannelText(rec.I32(kXSource), rec.I32(kXIndex)));
            SetRowHeight(row, 22);
            comboCell(1, ListOf(rec.I32(kXSource)));
            comboCell(2, ListOf(rec.I32(kSource)));
        } else {
            SetItemText(row, 1, ChannelText(rec.I32(kSource), rec.I32(kIndex)));
            SetRowHeight(row, 22);
            comboCell(1, ListOf(rec.I32(kSource)));
        }
        // Names that follow the channels can't be typed over, as the next choice of a device
        // channel would replace them.
        if (m_namesFollowChannels)
            SetItemState(row, 0, GetItemState(row, 0) | GVIS_READONLY);
    }
    // Filling the cells is not an edit by the user, so the flag is cleared at the end.
    SetModified(false);
    Refresh();
}

CTreeData* CChannelList::NodeOfRow(int32_t row) const
{
    if (!m_sheet || row < 1)
        return nullptr;
    // Row 0 is the heading, so row 1 is the first child and row 3 is two steps further. A row
    // beyond the last child gives null.
    CTreeData* node = m_sheet->FirstChild();
    for (int32_t i = 1; node && i < row; ++i)
        node = node->Next();
    return node;
}

// The source itself is never changed here: a choice only moves within the list of the source the
// record already names.
void CChannelList::ApplyToPair(CTreeData& node, size_t sourceOffset, size_t indexOffset, size_t labelOffset,
                               std::string_view text)
{
    CTreeRecord& rec = node.Record();
    const int32_t source = rec.I32(sourceOffset);
    // An empty choice resets the index but leaves the label and the name as they were.
    if (text.empty()) {
        rec.SetI32(indexOffset, 0);
        return;
    }
    if (IsDeviceSource(source)) {
        const int32_t number = EntryNumber(text);
        // For source 1 and "CH12:Temp" the index becomes 11 and the label "No2:CH12:Temp". A text
        // without a usable number falls back to index 0.
        rec.SetI32(indexOffset, number > 0 ? number - 1 : 0);
        // A project without devices lists its calculation channels first.
        const std::string label = source == SourceCount() ? GridString(IDS_CALCULATION) + ":"
                                                          : "No" + std::to_string(source + 1) + ":";
        const std::string full = label + std::string(text);
        PutCp932Field(rec.data() + labelOffset, kLabelSize, full);
        if (m_namesFollowChannels)
            node.SetName(full);
    } else {
        // A text that is not in list B selects its last entry, or 0 when the list is empty. Label
        // and name stay unchanged in this branch.
        const int32_t pos = PositionOf(m_listB, text);
        rec.SetI32(indexOffset, pos >= 0 ? pos : std::max<int32_t>(0, static_cast<int32_t>(m_listB.size()) - 1));
    }
}

void CChannelList::ApplyToSpectrum(CTreeData& node, int32_t row, std::string_view text)
{
    const int32_t pos = PositionOf(m_listC, text);
    if (pos < 0)
        return; // not one of the spectrum channels: the slot keeps its channel
    CTreeRecord& rec = node.Record();
    rec.SetI32(kSpectrumPosition, pos + 1);
    // The spectrum-analysis object is the first analysis group under the root.
    CTreeData* root = &node;
    while (root->Parent())
        root = root->Parent();
    CTreeData* group = root->FindNthChildOfKind(TreeKind::kAnalysisGroup, 0);
    CTreeObject* analysis = group ? group->Object() : nullptr;
    // The position is already stored at this point; without an analysis object only the new name
    // and description are left out.
    if (!analysis)
        return;
    const std::string name = analysis->GetDeviceName() + ":" + std::string(text);
    node.SetName(name);
    PutCp932Field(rec.data() + kDescription, kDescriptionSize, name);
    // Read back from the node, since SetName may have shortened the name.
    SetItemText(row, 0, node.Name());
    Refresh();
}

intptr_t CChannelList::OnEditorNotify(GRID_NMHDR& hdr, uint32_t keyFlags)
{
    const intptr_t result = CGridCtrl::OnEditorNotify(hdr, keyFlags);
    // The code is checked before the cast below, which relies on this notification being the head
    // of a GRID_NOTIFY.
    if (hdr.code != GVN_EDITORSELCHANGE || !hdr.editor)
        return result;
    const GRID_NOTIFY& n = reinterpret_cast<const GRID_NOTIFY&>(hdr);
    // Neither the heading row nor the name column holds a channel choice.
    if (n.row <= 0 || n.col <= 0)
        return result;
    CTreeData* node = NodeOfRow(n.row);
    if (!node)
        return result;
    std::string text = hdr.editor->GetWindowText();
    const std::string cp = Utf8ToCp932(text);
    if (cp.size() > 64) // at most 64 bytes, as the window text was read
        text = Cp932ToUtf8(std::string_view(cp).substr(0, Cp932FitLength(cp, 64)));
    if (IsFft()) {
        // Spectrum slots are found in list C and use a field of their own, so they bypass the
        // source and index pairs.
        ApplyToSpectrum(*node, n.row, text);
    } else if (n.col == 1) {
        if (IsXy())
            ApplyToPair(*node, kXSource, kXIndex, kXLabel, text);
        else
            ApplyToPair(*node, kSource, kIndex, kLabel, text);
    } else if (n.col == 2 && IsXy()) {
        ApplyToPair(*node, kSource, kIndex, kLabel, text);
    } else {
        // Leaves before the document is marked modified, since nothing was written.
        return result;
    }
    node->FixNameDbcsTail();
    node->MarkDocumentModified();
    // The choice may have renamed the node, so its name cell is refreshed from the node.
    SetItemText(n.row, 0, node->Name());
    Refresh();
    return result;
}

void CChannelList::StoreName(int32_t row, std::string_view text)
{
    CTreeData* node = NodeOfRow(row);
    // An unchanged name ends here, so leaving a cell without typing does not mark the document
    // modified. It also lets StopEditing() and FinishCellEdit() both call this for one edit.
    if (!node || node->Name() == text)
        return;
    node->SetName(text); // 63 bytes and the NUL, never half a character
    node->FixNameDbcsTail();
    node->MarkDocumentModified();
}

void CChannelList::StopEditing()
{
    // The base class ends the edit first; only then is the cell's text read as the name.
    CGridCtrl::StopEditing();
    const CCellID cell = GetFocusCell();
    if (IsValid(cell) && cell.row >= 1 && cell.col == 0)
        StoreName(cell.row, GetItemText(cell.row, 0));
}

void CChannelList::FinishCellEdit(int32_t row, int32_t col, std::string_view text)
{
    CGridCtrl::FinishCellEdit(row, col, text);
    // The name goes into the node as soon as its edit ends: a dialog closed
    // right after the edit keeps it too.
    if (col == 0 && row >= 1)
        StoreName(row, GetItemText(row, 0));
}

// A double click on a cell that is not disabled goes to the dialog's button and does not reach the
// base class; other clicks are handled there as usual.
void CChannelList::OnLButtonDblClk(uint32_t flags, Point pt)
{
    const CCellID cell = GetCellFromPoint(pt);
    if (IsValid(cell) && !(GetItemState(cell.row, cell.col) & GVIS_DISABLED)) {
        if (Dialog* parent = GetParentDialog())
            parent->Fire(kAdvancedButton, Notify::Clicked);
        return;
    }
    CGridCtrl::OnLButtonDblClk(flags, pt);
}

void CChannelList::EnableRow(int32_t row, bool enable)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const int32_t lastCol = IsXy() ? 2 : 1;
    auto change = [&](int32_t col, uint32_t bits) {
        if (col >= GetColumnCount())
            return;
        const uint32_t state = GetItemState(row, col);
        SetItemState(row, col, enable ? state & ~bits : state | bits);
    };
    // Only the disabled bit changes on the name cell. Clearing its read-only bit as well would
    // make names editable that a fill has locked because they follow the channels.
    change(0, GVIS_DISABLED);
    for (int32_t col = 1; col <= lastCol; ++col)
        change(col, GVIS_DISABLED | GVIS_READONLY);
    for (int32_t col = 0; col < GetColumnCount(); ++col) {
        SetItemBkColour(row, col, enable ? kEnabledBack : kDisabledBack);
        SetItemFgColour(row, col, enable ? kEnabledText : kDisabledText);
    }
    Refresh();
}

void CChannelList::EnableRows(int32_t n)
{
    if (n == 0 && GetRowCount() <= 1)
        return;
    // With three data rows, n = 1 enables row 1 and disables rows 2 and 3; n = 0 disables all, and
    // a larger n is cut to the last row.
    const int32_t last = std::min(n, GetRowCount() - 1);
    for (int32_t row = 1; row < GetRowCount(); ++row)
        EnableRow(row, row <= last);
    Refresh();
}

int32_t CChannelList::GetSelectedChannelIndex() const
{
    const CELL_RANGE range = GetSelectedCellRange();
    const int32_t row = range.minRow - 1;
    // Grid row 3 gives slot 2. The heading or an invalid range gives 0, so a result of 0 does not
    // prove that the first slot is selected.
    return range.minRow < 1 || row < 0 || !range.IsValid() ? 0 : row;
}
