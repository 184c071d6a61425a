/*
 * Edits the sheets of one channel type under a tree group: the user picks or adds a sheet, sets
 * how many of its slots are shown and opens the page for a sheet or slot. The dialog creates and
 * deletes no nodes itself; it sends requests to its owner and then reads the tree again. m_sheet,
 * m_channel and m_number are the shared state, and m_channel must be cleared whenever m_sheet
 * changes, before EnsureSlots runs. FillObjectNo and FillNumber choose the sheet and the count,
 * and FillChannelList and UpdateControls then bring the controls into line.
 */
#include "app/settings/DisplayObjSetDlg.h"

#include "analysis/AnaChannelInf.h"
#include "analysis/AnalysisDevice.h"
#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/grid/ChannelList.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "platform/ui/Ui.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace {

using namespace TreeKind;
using platform::ControlKind;
using platform::Notify;

struct TypeEntry {
    int32_t type;
    uint32_t caption;
};
// The channel types this dialog knows; IsKnownType and CaptionOf both go by this table. A new type
// needs an entry here and a sheet kind one below its own, as SheetKind counts on.
constexpr TypeEntry kTypes[] = {{kYtChannel, IDS_SET_ADD_YT_CAPTION},
                                {kXyChannel, IDS_SET_ADD_XY_CAPTION},
                                {kDigitalChannel, IDS_SET_ADD_DIGITAL_CAPTION},
                                {kFftChannel, IDS_SET_ADD_FFT_CAPTION},
                                {kBarChannel, IDS_SET_ADD_BAR_CAPTION}};

// The count EnsureSlots(true) sets, whatever number of slots is checked.
constexpr int kFixedNumber = 8;
// Bounds the requests of one EnsureSlots call.
constexpr int kMaxAddAttempts = 300;

// The caption of the dialog for a type code.
uint32_t CaptionOf(int32_t type)
{
    for (const TypeEntry& t : kTypes)
        if (t.type == type)
            return t.caption;
    // An unknown type still gets a caption, so the constructor can always build the dialog.
    return IDS_SET_ERROR_TYPE;
}

CTreeData* TopOf(CTreeData& node)
{
    // A node without a parent is its own top.
    CTreeData* top = &node;
    while (top->Parent())
        top = top->Parent();
    return top;
}

} // namespace

CDisplayObjSetDlg::CDisplayObjSetDlg(CTreeData& group, int32_t typeCode, platform::MessageTarget* parent,
                                     platform::MessageTarget* owner)
    : CDlgSettingsPage(group, parent, owner, SettingsString(CaptionOf(typeCode)), false), m_group(group),
      m_type(typeCode)
{
}

CDisplayObjSetDlg::~CDisplayObjSetDlg()
{
    // Closed here, while m_list and the other members still exist; they are destroyed only after
    // this body.
    DestroyWindow();
}

bool CDisplayObjSetDlg::IsKnownType() const
{
    return std::any_of(std::begin(kTypes), std::end(kTypes), [this](const TypeEntry& t) { return t.type == m_type; });
}

bool CDisplayObjSetDlg::IsFft() const { return m_type == kFftChannel; }
bool CDisplayObjSetDlg::IsXy() const { return m_type == kXyChannel; }

int32_t CDisplayObjSetDlg::SheetKind() const
{
    // Each channel kind is numbered one above the kind of its sheet, so subtracting 1 finds the
    // sheet. Renumbering the kinds would break this. An unknown type is reported and treated as a
    // Y-T sheet.
    if (IsKnownType())
        return m_type - 1;
    platform::GetUi().MessageBox(SettingsString(IDS_SET_SHEET_TYPE_ERROR), {}, platform::MB_OK);
    return kYtSheet;
}

int CDisplayObjSetDlg::SlotCount() const
{
    // An FFT sheet has a single slot. Otherwise the wide number applies only if the host's maximum
    // equals it exactly; any other maximum gives kSlots.
    if (IsFft())
        return 1;
    return m_group.Host().MaxChannelCount() == kSlotsWide ? kSlotsWide : kSlots;
}

std::vector<CTreeData*> CDisplayObjSetDlg::SheetsOfKind() const
{
    std::vector<CTreeData*> sheets;
    // The same fallback as in SheetKind, but without the message, since this runs on every refill.
    const int32_t kind = IsKnownType() ? m_type - 1 : kYtSheet;
    for (CTreeData* n = m_group.FirstChild(); n; n = n->Next())
        if (n->Kind() == kind)
            sheets.push_back(n);
    return sheets;
}

// ---- adding sheets and slots ---------------------------------------------------------------------

void CDisplayObjSetDlg::AddSheet(bool refresh)
{
    // The request passes the address of a local array, so the owner must have finished with it
    // when SendRequest returns.
    const intptr_t request[2] = {reinterpret_cast<intptr_t>(&m_group), intptr_t(SheetKind())};
    SendRequest(Owner(), kAddUnder, reinterpret_cast<intptr_t>(request));
    // Without a window there are no lists to fill, so the last sheet of the kind is taken directly
    // as the new one.
    if (!IsCreated()) {
        const std::vector<CTreeData*> sheets = SheetsOfKind();
        m_sheet = sheets.empty() ? nullptr : sheets.back();
        m_channel = nullptr;
        EnsureSlots(false);
        return;
    }
    if (!m_sheet) {
        const std::vector<CTreeData*> sheets = SheetsOfKind();
        m_sheet = sheets.empty() ? nullptr : sheets.back();
    }
    // Selects the last entry, where an added sheet is expected, and points m_sheet at it.
    FillObjectNo(false);
    // The old slot may belong to another sheet; cleared, it makes EnsureSlots take the first slot
    // of this one.
    m_channel = nullptr;
    EnsureSlots(false);
    if (refresh)
        FillChannelList();
    UpdateControls();
}

void CDisplayObjSetDlg::EnsureSlots(bool fixed)
{
    if (!m_sheet) {
        platform::GetUi().MessageBox(SettingsString(IDS_SET_NO_SHEET), {}, platform::MB_OK);
        return;
    }
    const int limit = SlotCount();
    const intptr_t request[2] = {reinterpret_cast<intptr_t>(m_sheet), intptr_t(m_type)};
    // An empty sheet gets its first slot here, and its check mark is left as the owner set it. The
    // slots added in the loop below are unchecked instead.
    if (!m_sheet->FirstChild())
        SendRequest(Owner(), kAddUnder, reinterpret_cast<intptr_t>(request));
    if (!m_channel)
        m_channel = m_sheet->FirstChild();
    // Each request adds one slot at the end; one that adds nothing ends the walk.
    for (int attempt = 0; attempt < kMaxAddAttempts && m_sheet->CountChildren() < limit; ++attempt) {
        // With a limit of 8 and 3 slots present, five requests add the rest. The count is compared
        // after each one, so an owner that refuses ends the loop at once rather than after 300
        // attempts.
        const int before = m_sheet->CountChildren();
        SendRequest(Owner(), kAddUnder, reinterpret_cast<intptr_t>(request));
        if (m_sheet->CountChildren() == before)
            break;
        // Unchecked, so filling up a sheet does not raise the number of channels shown.
        if (CTreeData* added = m_sheet->LastChild())
            added->Record().SetCheck(0);
    }
    if (!m_channel)
        m_channel = m_sheet->FirstChild();
    // Checked slots are the ones shown, so their number is the count offered to the user.
    m_number = fixed ? kFixedNumber : m_sheet->CountCheckedChildren();
    m_channelIndex = 0;
}

// ---- the dialog ----------------------------------------------------------------------------------

void CDisplayObjSetDlg::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // The four hidden lists are stores, not controls for the user: FillHiddenLists fills them with
    // channel names and the channel list reads them by their ids. There is no OK button, as the
    // handlers change the tree at once.
    Place({
        {IDC_OBJECT_LABEL, K::Static, S(IDS_SET_OBJECT_NO), {10, 14, 130, 32}},
        {IDC_OBJECT_NO, K::DropList, {}, {134, 10, 330, 34}},
        {IDC_NUMBER_LABEL, K::Static, S(IDS_SET_NUMBER), {10, 44, 130, 62}},
        {IDC_NUMBER, K::DropList, {}, {134, 40, 230, 64}},
        {IDC_ADD, K::DefaultButton, S(IDS_SET_ADD), {420, 10, 550, 34}},
        {IDC_DELETE, K::Button, S(IDS_SET_DELETE), {420, 40, 550, 64}},
        {IDC_SOURCES, K::DropList, {}, {10, 380, 20, 390}, kHidden},
        {IDC_DEVICE_CHANNELS, K::DropList, {}, {24, 380, 34, 390}, kHidden},
        {IDC_CALC_CHANNELS, K::DropList, {}, {38, 380, 48, 390}, kHidden},
        {IDC_SPECTRUM_CHANNELS, K::DropList, {}, {52, 380, 62, 390}, kHidden},
        {IDC_AUTO_ALLOCATION, K::Button, S(IDS_SET_AUTO_ALLOCATION), {10, 342, 250, 368}},
        {IDC_ADVANCED, K::Button, S(IDS_SET_ADVANCED), {300, 342, 450, 368}},
        {platform::IDCANCEL, K::Button, S(IDS_SET_CLOSE), {456, 342, 550, 368}},
    }, {560, 378});
    On(IDC_OBJECT_NO, Notify::SelChange, [this] { OnObjectNo(); });
    On(IDC_NUMBER, Notify::SelChange, [this] { OnNumber(); });
    On(IDC_ADD, Notify::Clicked, [this] { OnAdd(); });
    On(IDC_DELETE, Notify::Clicked, [this] { OnDelete(); });
    On(IDC_ADVANCED, Notify::Clicked, [this] { OnAdvanced(); });
    On(IDC_AUTO_ALLOCATION, Notify::Clicked, [this] { OnAutoAllocation(); });
}

bool CDisplayObjSetDlg::OnInitDialog()
{
    Enable(IDC_AUTO_ALLOCATION, !IsXy() && !IsFft());
    Enable(IDC_NUMBER, !IsFft());
    // The channel list stands where the template keeps its frame.
    m_list = std::make_unique<CChannelList>();
    const platform::Rect listPlace{13, 76, 547, 334};
    m_list->Create(listPlace, this, IDC_CHANNEL_LIST);
    MoveControl(IDC_CHANNEL_LIST, listPlace);
    // The columns share the list's width: its client takes its size now,
    // not when the dialog first shows.
    if (QWidget* grid = m_list->Widget()) {
        // sendEvent runs the grid's handler before it returns, so the size is in place when
        // SetupColumns is called below.
        QResizeEvent resize(grid->size(), QSize());
        QCoreApplication::sendEvent(grid, &resize);
    }
    m_list->SetSingleRowSelection(true);
    m_list->SetupColumns(IsXy());
    // Opens on the last sheet of the kind; m_sheet stays null if there is none.
    FillObjectNo(false);
    if (!m_sheet) {
        AddSheet(false);
        // The owner may have added nothing. The rest of the dialog needs a sheet, so it closes
        // instead of opening empty.
        if (!m_sheet) {
            EndDialog(1);
            return false;
        }
        FillObjectNo(false);
        EnsureSlots(true);
        if (!m_sheet) {
            platform::GetUi().MessageBox(SettingsString(IDS_SET_ADD_SHEET_ERROR), {}, platform::MB_OK);
            EndDialog(1);
            return false;
        }
        if (!m_channel) {
            EndDialog(1);
            return false;
        }
    }
    FillNumber();
    // An existing sheet may hold fewer slots than the limit; it is filled up before the list shows
    // it. This also sets m_channelIndex to 0, so the next line fetches the first slot.
    EnsureSlots(false);
    m_channel = m_sheet ? m_sheet->GetChild(m_channelIndex) : nullptr;
    if (!m_channel) {
        EndDialog(1);
        return false;
    }
    FillChannelList();
    RequestPage(m_sheet);
    UpdateControls();
    return true;
}

void CDisplayObjSetDlg::FillObjectNo(bool keepIndex)
{
    // Read before the list is emptied, which would lose the selection.
    const int kept = GetCurSel(IDC_OBJECT_NO);
    ResetContent(IDC_OBJECT_NO);
    // Cleared first, so with no sheet left the pointer does not go on naming an old one.
    m_sheet = nullptr;
    const std::vector<CTreeData*> sheets = SheetsOfKind();
    for (CTreeData* s : sheets)
        AddString(IDC_OBJECT_NO, s->Name());
    if (sheets.empty()) {
        m_objectIndex = -1;
        return;
    }
    // Keeping the index moves on to a neighbour after a deletion: with three sheets and the last
    // one deleted, index 2 is cut to 1; with the first one deleted, index 0 now names the next
    // sheet.
    m_objectIndex = keepIndex ? std::clamp(kept, 0, int(sheets.size()) - 1) : int(sheets.size()) - 1;
    SetCurSel(IDC_OBJECT_NO, m_objectIndex);
    m_sheet = sheets[size_t(m_objectIndex)];
}

void CDisplayObjSetDlg::FillNumber()
{
    // The entry chosen stands for the sheet at its position: two sheets of
    // one name are still told apart.
    const std::vector<CTreeData*> sheets = SheetsOfKind();
    const int index = GetCurSel(IDC_OBJECT_NO);
    if (index >= 0 && index < int(sheets.size()))
        m_sheet = sheets[size_t(index)];
    m_number = m_sheet ? m_sheet->CountCheckedChildren() : 0;
    ResetContent(IDC_NUMBER);
    // Starts at 0 and includes the limit, so an entry's index is the number it shows. OnNumber
    // relies on this.
    for (int i = 0; i <= SlotCount(); ++i)
        AddString(IDC_NUMBER, std::to_string(i));
    SetCurSel(IDC_NUMBER, std::clamp(m_number, 0, SlotCount()));
}

void CDisplayObjSetDlg::FillHiddenLists()
{
    ChannelDocument* doc = ChannelDocumentOf(m_group);
    std::vector<std::vector<std::string>> deviceLists;
    if (doc) {
        // Each device's channels, for the items of the devices after the first.
        for (int d = 0; d < doc->GetDeviceCount(); ++d) {
            // The visible-to-code combo serves as scratch space: each pass fills it with one
            // device's channels, which are then copied out.
            FillChannelCombo(*doc, *this, IDC_SOURCES, IDC_DEVICE_CHANNELS, d, 0, true);
            std::vector<std::string>& entries = deviceLists.emplace_back();
            for (int i = 0; i < GetCount(IDC_DEVICE_CHANNELS); ++i)
                entries.push_back(GetItemText(IDC_DEVICE_CHANNELS, i));
        }
        // Filled once more for device 0, because the loop leaves the last device's channels in it.
        FillChannelCombo(*doc, *this, IDC_SOURCES, IDC_DEVICE_CHANNELS, 0, 0, true);
        // The index one past the last device selects the calculated channels.
        FillChannelCombo(*doc, *this, IDC_SOURCES, IDC_CALC_CHANNELS, doc->GetDeviceCount(), 0, true);
    } else {
        ResetContent(IDC_DEVICE_CHANNELS);
        ResetContent(IDC_CALC_CHANNELS);
    }
    if (m_list)
        m_list->SetDeviceLists(std::move(deviceLists));
    // The spectrum channels of the tree's spectrum analysis, "AS<n>:<name>".
    ResetContent(IDC_SPECTRUM_CHANNELS);
    // The analysis group hangs below the root of the tree, not below this dialog's group. Without
    // an analysis object the spectrum list stays empty.
    CTreeData* group = TopOf(m_group)->FindNthChildOfKind(kAnalysisGroup, 0);
    CAnalysisDevice* analysis = group && group->Object() ? group->Object()->GetAnalysis() : nullptr;
    if (!analysis)
        return;
    for (int i = 1; i <= analysis->GetChannelCount(); ++i) {
        const ANA_CHANNEL_INF* inf = analysis->GetChannelInfo(i);
        const int row = AddString(IDC_SPECTRUM_CHANNELS,
                                  "AS" + std::to_string(i) + ":" + (inf ? inf->GetComment() : std::string()));
        // Channel numbers start at 1 and rows at 0, so the number is stored with the entry.
        SetItemData(IDC_SPECTRUM_CHANNELS, row, uintptr_t(i));
    }
    SetCurSel(IDC_SPECTRUM_CHANNELS, 0);
}

void CDisplayObjSetDlg::FillChannelList()
{
    if (!m_list)
        return;
    // Comes first, since FillFromSheet is given the ids of the hidden lists. m_number must be
    // current as well, because it decides which rows are enabled.
    FillHiddenLists();
    m_list->FillFromSheet(m_sheet, *this, IDC_DEVICE_CHANNELS, IDC_CALC_CHANNELS, IDC_SPECTRUM_CHANNELS);
    m_list->EnableRows(m_number);
}

void CDisplayObjSetDlg::UpdateControls()
{
    const bool sheet = m_sheet != nullptr;
    Enable(IDC_NUMBER, sheet && !IsFft());
    Enable(IDC_DELETE, sheet);
    Enable(IDC_ADVANCED, sheet);
    Enable(IDC_AUTO_ALLOCATION, sheet && !IsXy() && !IsFft());
    // Without a sheet the selection is cleared with -1.
    SetCurSel(IDC_NUMBER, sheet ? std::clamp(m_number, 0, SlotCount()) : -1);
}

void CDisplayObjSetDlg::RequestPage(CTreeData* node)
{
    // The receiver gets only integers, so this is converted to its MessageTarget base first: with
    // several bases the addresses can differ. The node may be null, as after the last sheet is
    // deleted.
    const intptr_t request[3] = {reinterpret_cast<intptr_t>(static_cast<platform::MessageTarget*>(this)),
                                 reinterpret_cast<intptr_t>(Owner()), reinterpret_cast<intptr_t>(node)};
    SendRequest(Owner(), kOpenAdvanced, reinterpret_cast<intptr_t>(request));
}

// ---- handlers ------------------------------------------------------------------------------------

void CDisplayObjSetDlg::OnObjectNo()
{
    // FillNumber moves m_sheet to the chosen entry, so it must run before the slots are completed
    // and listed.
    FillNumber();
    m_channel = nullptr;
    EnsureSlots(false);
    FillChannelList();
    UpdateControls();
    RequestPage(m_sheet);
}

void CDisplayObjSetDlg::OnNumber()
{
    if (!m_sheet)
        return;
    // No selection counts as 0, which unchecks every slot.
    m_number = std::max(GetCurSel(IDC_NUMBER), 0);
    int i = 0;
    // Always checks the leading slots: choosing 3 checks slots 0 to 2 and clears the rest,
    // whatever was checked before.
    for (CTreeData* n = m_sheet->FirstChild(); n; n = n->Next(), ++i)
        n->Record().SetCheck(i < m_number ? kTreeChecked : 0);
    m_sheet->MarkDocumentModified();
    if (m_list)
        m_list->EnableRows(m_number);
}

void CDisplayObjSetDlg::OnAdd()
{
    // If the owner adds nothing, AddSheet falls back to the last existing sheet.
    m_sheet = nullptr;
    AddSheet(true);
    Enable(IDC_NUMBER, m_sheet && !IsFft());
    UpdateControls();
    RequestPage(m_sheet);
}

void CDisplayObjSetDlg::OnDelete()
{
    if (m_sheet) {
        const intptr_t request[1] = {reinterpret_cast<intptr_t>(m_sheet)};
        SendRequest(Owner(), kDeleteNode, reinterpret_cast<intptr_t>(request));
    }
    // The old m_sheet may be gone after the request, so it is replaced here before anything reads
    // it.
    FillObjectNo(true);
    if (m_sheet) {
        FillNumber();
        // The old slot went with its sheet, so it must not reach EnsureSlots.
        m_channel = nullptr;
        EnsureSlots(false);
        UpdateControls();
        FillChannelList();
    } else {
        Enable(IDC_NUMBER, false);
        m_channel = nullptr;
        m_number = 0;
        if (m_list)
            m_list->FillFromSheet(nullptr, {}, {}, {});
        UpdateControls();
    }
    RequestPage(m_sheet);
}

void CDisplayObjSetDlg::OnAdvanced()
{
    if (!m_sheet || !m_list)
        return;
    // The page opens for the slot whose row is selected; without such a slot nothing happens.
    m_channelIndex = m_list->GetSelectedChannelIndex();
    m_channel = m_sheet->GetChild(m_channelIndex);
    if (!m_channel)
        return;
    RequestPage(m_channel);
    if (IsFft()) {
        // The number list is disabled for FFT, so the count is taken from the slot's check mark
        // after the page request.
        m_number = m_sheet->CountCheckedChildren();
    } else {
        m_sheet->MarkDocumentModified();
    }
    // Refilled to show what the page may have changed in the slot.
    FillChannelList();
    UpdateControls();
}

void CDisplayObjSetDlg::OnAutoAllocation()
{
    if (!m_sheet || !m_list)
        return;
    if (!IsXy() && !IsFft()) {
        // Allocation starts at the selected slot, or is handed the sheet itself when no slot
        // matches the selection.
        CTreeData* from = m_sheet->GetChild(m_list->GetSelectedChannelIndex());
        AssignSheetChannelsFromFirst(from ? *from : *m_sheet);
        m_sheet->MarkDocumentModified();
    }
    FillChannelList();
}
