// CAnalyseDoc: the display commands of the analysis window's menus, toolbar
// and view context menu, and the update handlers that keep their check marks
// in step with the sheet they act on. Most commands select a node and let
// the settings switcher build its page; the sheet commands leave a request
// that the switcher applies through the page's own buttons, so that a menu
// command and a click in the page change a sheet alike. A command whose item
// shows checked turns its option off.

#include "app/analysis/AnalyseDoc.h"

#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseIds.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Command.h"
#include "platform/ui/MdiFrame.h"

namespace {

// Binds the menu, toolbar and context-menu ids to handlers through the tables kReadouts and
// kMethods, which RegisterDisplayCommands walks. IsCommandChecked reads the picked sheet's record
// and serves twice: for the check marks, and for choosing whether a click asks for on or off. The
// handlers write no display field themselves; they fill words of m_nRequest, mark the node
// modified and call OpenSettingsDialog, so the words must stand before that call. With no sheet
// picked, the cursor and display-method commands fall back to the first Y-T sheet found in the
// tree.
bool IsYt(const CTreeData* n) { return n && (n->Kind() == TreeKind::kYtSheet || n->Kind() == TreeKind::kYtChannel); }
bool IsXy(const CTreeData* n) { return n && (n->Kind() == TreeKind::kXySheet || n->Kind() == TreeKind::kXyChannel); }

// The sheet a current sheet or sheet channel stands for.
const CTreeData* SheetOf(const CTreeData* n)
{
    // Kinds other than the two channel kinds come back unchanged, so a result may still be no
    // sheet at all; callers test it with IsYt or IsXy. A channel without a parent gives null.
    if (!n)
        return nullptr;
    if (n->Kind() == TreeKind::kYtChannel || n->Kind() == TreeKind::kXyChannel)
        return n->Parent();
    return n;
}

// One row per cursor readout. Menu item and toolbar button share the row's request word and bit,
// so both ask for the same change and show the same check mark.
struct ReadoutCommand {
    uint32_t menu;
    uint32_t toolbar; // 0: none
    CAnalyseDoc::RequestWord word;
    uint32_t bit;     // 0: the cursor display itself
};

constexpr ReadoutCommand kReadouts[] = {
    {ID_ANA_CURSOR, ID_ANA_CURSOR_TB, CAnalyseDoc::kReqCursor, 0},
    {ID_ANA_READ_VALUE, 0, CAnalyseDoc::kReqPosition, SheetField::kReadValue},
    {ID_ANA_READ_MAX, ID_ANA_READ_MAX_TB, CAnalyseDoc::kReqMax, SheetField::kReadMax},
    {ID_ANA_READ_MIN, ID_ANA_READ_MIN_TB, CAnalyseDoc::kReqMin, SheetField::kReadMin},
    {ID_ANA_READ_Y_DIFF, ID_ANA_READ_Y_DIFF_TB, CAnalyseDoc::kReqYDiff, SheetField::kReadYDiff},
    {ID_ANA_READ_X_DIFF, ID_ANA_READ_X_DIFF_TB, CAnalyseDoc::kReqXDiff, SheetField::kReadTDiff},
};

struct MethodCommand {
    uint32_t id;
    CAnalyseDoc::RequestWord word;
};

constexpr MethodCommand kMethods[] = {
    {ID_ANA_DIVIDED, CAnalyseDoc::kReqDivided},
    {ID_ANA_CASCADE, CAnalyseDoc::kReqCascade},
    {ID_ANA_DIV, CAnalyseDoc::kReqDiv},
};

// Gives 0 for a word that has no row in kMethods, such as the readout words.
uint32_t MethodId(CAnalyseDoc::RequestWord word)
{
    for (const MethodCommand& m : kMethods)
        if (m.word == word)
            return m.id;
    return 0;
}

} // namespace

CTreeData* CAnalyseDoc::CommandSheet() const
{
    CAnalyseDispView* view = View();
    return view ? view->CurrentSheet() : nullptr;
}

// Answers from the picked sheet only, without the fallback of ReadoutSheet; with nothing picked,
// every id reads as unchecked.
bool CAnalyseDoc::IsCommandChecked(uint32_t id) const
{
    const CTreeData* sheet = SheetOf(CommandSheet());
    if (!sheet)
        return false;
    const CTreeRecord& r = sheet->Record();
    // The fields below are read whatever the node's kind is; these two flags keep values from a
    // record of another kind from counting.
    const bool yt = IsYt(sheet), xy = IsXy(sheet);
    const bool cascade = r.I32(SheetField::kOverlay) != 0;
    const bool div = yt && r.I32(SheetField::kDivDisplay) != 0;
    // The toolbar's cascade button has an id of its own that is not in kMethods; it is read as the
    // menu item.
    if (id == ID_ANA_CASCADE_TB)
        id = ID_ANA_CASCADE;
    switch (id) {
    // Divided has no field of its own: it is the state with both overlay and div at 0. With both
    // set, none of the three items shows checked. An X-Y sheet has div taken as false, so it knows
    // only divided and cascade.
    case ID_ANA_DIVIDED: return (yt || xy) && !cascade && !div;
    case ID_ANA_CASCADE: return (yt || xy) && cascade && !div;
    case ID_ANA_DIV: return yt && !cascade && div;
    default: break;
    }
    // The test for toolbar 0 keeps a row without a button from matching an id of 0.
    for (const ReadoutCommand& c : kReadouts)
        if (id == c.menu || (c.toolbar != 0 && id == c.toolbar)) {
            if (!yt)
                return false;
            // The cursor display is a field of its own, while the readouts are single bits of one
            // shared mask; hence bit 0 selects the other field.
            return c.bit == 0 ? r.I32(SheetField::kCursorShown) != 0 : (r.U32(SheetField::kReadoutMask) & c.bit) != 0;
        }
    return false;
}

// A picked node is returned whatever its kind, so the result can be a channel or an X-Y sheet, and
// callers must check Kind(). Null means nothing is picked and no Y-T sheet was found.
CTreeData* CAnalyseDoc::ReadoutSheet() const
{
    if (CTreeData* current = CommandSheet())
        return current;
    // No sheet picked yet (a recording just opened): the cursor commands act
    // on the window's first Y-T sheet, as the display-method commands do, so
    // that the first click shows the cursors.
    CTreeData* layout = GetActiveDisplayNode();
    CTreeData* top = layout ? layout : m_tree.windowRoot;
    return top ? top->FindNodeOfKind(TreeKind::kYtSheet, 0) : nullptr;
}

std::array<int64_t, 2> CAnalyseDoc::GetCursorRange() const
{
    CTreeData* sheet = ReadoutSheet();
    if (sheet && sheet->Kind() != TreeKind::kYtSheet) {
        CTreeData* layout = GetActiveDisplayNode();
        CTreeData* top = layout ? layout : m_tree.windowRoot;
        sheet = top ? top->FindNodeOfKind(TreeKind::kYtSheet, 0) : nullptr;
    }
    // Without a Y-T sheet both ends are the window's current position, so callers still get an
    // ordered pair.
    if (!sheet) {
        const int64_t at = WindowI64(kDisplayCurrent);
        return {at, at};
    }
    // The two cursors may stand in either order; the lower comes first. A at 500 and B at 200 give
    // {200, 500}.
    const int64_t a = sheet->Record().I64(SheetField::kCursorA), b = sheet->Record().I64(SheetField::kCursorB);
    return {std::min(a, b), std::max(a, b)};
}

// Null is a normal answer: the analysis group may be absent, and ImportDisplaySettings sets
// analysisRoot to null while it rebuilds the tree.
CAnalysisDevice* CAnalyseDoc::GetAnalysis() const
{
    CTreeObject* object = m_tree.analysisRoot ? m_tree.analysisRoot->Object() : nullptr;
    return object ? object->GetAnalysis() : nullptr;
}

void CAnalyseDoc::OnReadoutToggle(uint32_t id, RequestWord word)
{
    CTreeData* current = ReadoutSheet();
    if (!current)
        return;
    // Must come before IsCommandChecked, which reads the view's current sheet. Otherwise a sheet
    // found by the fallback would read as unchecked, and a click would ask for on even where the
    // option is already on.
    if (current != CommandSheet())
        if (CAnalyseDispView* view = View())
            view->SetCurrentSheet(current);
    m_nRequest[word] = IsCommandChecked(id) ? kRequestOff : kRequestOn;
    // The readout fields are in the sheet's record, so a command given on a channel goes to its
    // parent.
    if (current->Kind() == TreeKind::kYtChannel && current->Parent()) {
        CTreeData* sheet = current->Parent();
        sheet->MarkDocumentModified();
        // Forced: the sheet may already be current while the view stood on its channel.
        OpenSettingsDialog(sheet, 1);
        if (CAnalyseDispView* view = View())
            view->SetCurrentSheet(sheet);
    } else {
        current->MarkDocumentModified();
        OpenSettingsDialog(current, 1);
    }
}

void CAnalyseDoc::OnDisplayMethod(uint32_t id, RequestWord word)
{
    // The three items are exclusive: the own one turns on, the others off.
    if (IsCommandChecked(id)) {
        // Provisional, like the words set in the other branch: the switch further down may
        // overwrite them once the sheet is known.
        m_nRequest[word] = kRequestOff;
    } else {
        for (const MethodCommand& m : kMethods)
            if (m.word != word && IsCommandChecked(m.id))
                m_nRequest[m.word] = 0;
        m_nRequest[word] = kRequestOn;
    }
    CTreeData* current = CommandSheet();
    CTreeData* sheet = nullptr;
    bool searched = false;
    if (!current) {
        // No sheet at hand: the window's first Y-T sheet, made when there is none.
        CTreeData* window = m_tree.windowRoot;
        if (!window)
            return;
        // The window root becomes current before AddNode, which is given no parent; the search
        // after it starts from m_pCurrentNode, wherever that then stands.
        SetCurrentNode(window, 0);
        sheet = window->FindNodeOfKind(TreeKind::kYtSheet, 0);
        if (!sheet) {
            AddNode(0);
            sheet = m_pCurrentNode ? m_pCurrentNode->FindNodeOfKind(TreeKind::kYtSheet, 0) : nullptr;
        }
        if (!sheet) {
            // The words were set before the sheet was looked for. Left standing, they would be
            // pending for a settings page this command was not meant for.
            ClearRequests();
            return;
        }
        searched = true;
    } else {
        const int32_t k = current->Kind();
        // Div exists for Y-T sheets only. On an X-Y sheet or channel it finds no sheet here, and
        // the requests are dropped.
        const bool divCommand = word == kReqDiv;
        if (k == TreeKind::kYtSheet || (k == TreeKind::kXySheet && !divCommand))
            sheet = current;
        else if (k == TreeKind::kYtChannel || (k == TreeKind::kXyChannel && !divCommand))
            sheet = current->Parent();
        if (!sheet) {
            ClearRequests();
            return;
        }
    }
    const CTreeRecord& r = sheet->Record();
    const bool cascade = r.I32(SheetField::kOverlay) != 0;
    const bool div = sheet->Kind() == TreeKind::kYtSheet && r.I32(SheetField::kDivDisplay) != 0;
    // Settles the words from the sheet's two fields. Divided clicked with overlay 0 and div 0:
    // kRequestOff from above becomes kRequestAlready. With overlay 0 and div 1: Divided ends as
    // kRequestAlready and Div as kRequestOn. With overlay 1 and div 0: no case applies, so Divided
    // stays kRequestOn and Cascade 0.
    switch (word) {
    case kReqDivided:
        if (!cascade)
            m_nRequest[kReqDivided] = kRequestAlready;
        if (div)
            m_nRequest[kReqDiv] = kRequestOn;
        break;
    case kReqCascade:
        if (cascade)
            m_nRequest[kReqCascade] = kRequestAlready;
        if (div)
            m_nRequest[kReqDiv] = kRequestOn;
        break;
    default:
        if (cascade)
            m_nRequest[kReqCascade] = kRequestOn;
        if (div)
            m_nRequest[kReqDiv] = kRequestAlready;
        break;
    }
    sheet->MarkDocumentModified();
    OpenSettingsDialog(sheet, searched ? 0 : 1);
}

void CAnalyseDoc::OnAddReportObject(RequestWord word)
{
    CTreeData* window = m_tree.windowRoot;
    if (!window)
        return;
    SetCurrentNode(window, 0);
    CTreeData* report = window->FindNodeOfKind(TreeKind::kReport, 0);
    // A window without a report gets one through AddNode, and the search is repeated because
    // AddNode's result is not used.
    if (!report) {
        AddNode(0);
        report = window->FindNodeOfKind(TreeKind::kReport, 0);
    }
    if (!report)
        return;
    report->MarkDocumentModified();
    // Set only once a report is known to exist, so the early returns leave no request behind. The
    // words and m_pReportNode must be in place before OpenSettingsDialog.
    m_nRequest[kReqReport] = 1;
    m_nRequest[word] = 1;
    m_pReportNode = report;
    OpenSettingsDialog(report, 0);
}

void CAnalyseDoc::OnDataDisplaySettings()
{
    CTreeData* window = m_tree.windowRoot;
    if (!window)
        return;
    SetCurrentNode(window, 0);
    CTreeData* entry = window->FirstChild();
    CTreeData* first = entry ? entry->FirstChild() : nullptr;
    // Opens the second child of the window's first child: of children A, B, C it is B. With fewer
    // than two children nothing opens.
    if (first && first->Next())
        OpenSettingsDialog(first->Next(), 0);
}

void CAnalyseDoc::OnDataDisplaySettingsHere()
{
    CAnalyseDispView* view = View();
    CTreeData* current = view ? view->CurrentSheet() : nullptr;
    if (view && current && view->IsContextMenuOpen()) {
        // Cleared on first use, so a later call that does not come from an open context menu takes
        // the general path.
        view->SetContextMenuOpen(false);
        const int32_t k = current->Kind();
        const bool channel = k == TreeKind::kYtChannel || k == TreeKind::kXyChannel ||
                             k == TreeKind::kDigitalChannel || k == TreeKind::kFftChannel ||
                             k == TreeKind::kBarChannel;
        // If one of these conditions fails, the command falls through to the window-wide settings
        // page.
        if (channel && SysData().IsDesignMode() == 0 && view->ContextNode() && m_pOwnerWnd) {
            // The frame opens the channel's advanced page as a settings page asks for it.
            const auto frame = reinterpret_cast<intptr_t>(m_pOwnerWnd);
            // Kept in a member because the posted message carries only its address; a local would
            // be gone when the frame reads it.
            m_advancedRequest = AdvancedRequest{frame, frame, current};
            m_pOwnerWnd->Post(0x0400 + 102, 2, reinterpret_cast<intptr_t>(&m_advancedRequest));
            return;
        }
    }
    OnDataDisplaySettings();
}

void CAnalyseDoc::OpenDeviceItem(int32_t kind)
{
    CTreeData* root = m_tree.deviceRoot;
    if (!root)
        return;
    SetCurrentNode(root, 0);
    // A device tree without this kind opens no page, though the device root has become the current
    // node by then.
    if (CTreeData* node = root->FindNodeOfKind(kind, 0)) {
        node->MarkDocumentModified();
        OpenSettingsDialog(node, 0);
    }
}

void CAnalyseDoc::SetWaveModeCommand(int mode)
{
    m_nWaveMode = mode;
    // The main window shows the mode on the toolbar's waveform/data button.
    CAnalyseDispView* view = View();
    platform::ChildFrame* frame = view ? view->GetParentFrame() : nullptr;
    // The picture number is the reverse of the mode: mode 1 sends 0, mode 0 sends 1. Without a
    // view, frame or main window only the button is left out; the mode still changes.
    if (platform::MdiFrame* main = frame ? frame->GetMainFrame() : nullptr)
        main->OnMessage(WM_WAVE_BUTTON_PICTURE, mode == 1 ? 0 : 1, 0);
    platform::Document::UpdateAllViews(nullptr);
    if (view)
        view->Invalidate(true);
}

void CAnalyseDoc::OnUpdateReadout(platform::CommandUi& ui, uint32_t id) const
{
    const CTreeData* current = ReadoutSheet();
    if (!current)
        return;
    // ReadoutSheet's fallback keeps these items enabled before a sheet is picked, so the first
    // click can reach the handler.
    ui.Enable(IsYt(current));
    ui.SetCheck(IsCommandChecked(id) ? 1 : 0);
}

void CAnalyseDoc::OnUpdateDisplayMethod(platform::CommandUi& ui, RequestWord word) const
{
    // With no sheet picked, the item's state is not touched here.
    const CTreeData* current = CommandSheet();
    if (!current)
        return;
    ui.Enable(word == kReqDiv ? IsYt(current) : IsYt(current) || IsXy(current));
    ui.SetCheck(IsCommandChecked(MethodId(word)) ? 1 : 0);
}

void CAnalyseDoc::RegisterDisplayCommands()
{
    for (const ReadoutCommand& c : kReadouts)
        for (uint32_t id : {c.menu, c.toolbar}) {
            if (id == 0)
                continue;
            // The lambdas outlive the loop, so id and word are captured by value and not through
            // the reference c.
            OnCommand(id, [this, id, word = c.word] { OnReadoutToggle(id, word); });
            OnUpdate(id, [this, id](platform::CommandUi& ui) { OnUpdateReadout(ui, id); });
        }
    for (const MethodCommand& m : kMethods) {
        OnCommand(m.id, [this, m] { OnDisplayMethod(m.id, m.word); });
        OnUpdate(m.id, [this, word = m.word](platform::CommandUi& ui) { OnUpdateDisplayMethod(ui, word); });
    }
    // Handed on under the menu's id, so button and menu item follow the same path.
    OnCommand(ID_ANA_CASCADE_TB, [this] { OnDisplayMethod(ID_ANA_CASCADE, kReqCascade); });
    OnUpdate(ID_ANA_CASCADE_TB, [this](platform::CommandUi& ui) { OnUpdateDisplayMethod(ui, kReqCascade); });
    for (uint32_t id : {ID_ANA_ADD_COMMENT, ID_ANA_ADD_COMMENT_TB})
        OnCommand(id, [this] { OnAddReportObject(kReqAddComment); });
    for (uint32_t id : {ID_ANA_ADD_LINE, ID_ANA_ADD_LINE_TB})
        OnCommand(id, [this] { OnAddReportObject(kReqAddLine); });
    OnCommand(ID_ANA_DISPLAY_SETTINGS, [this] {
        if (CTreeData* window = m_tree.windowRoot) {
            SetCurrentNode(window, 0);
            if (window->FirstChild())
                OpenSettingsDialog(window->FirstChild(), 0);
        }
    });
    for (uint32_t id : {ID_ANA_DATA_DISPLAY_SETTINGS, ID_ANA_DATA_DISPLAY_SETTINGS_TB})
        OnCommand(id, [this] { OnDataDisplaySettings(); });
    OnCommand(ID_ANA_DATA_DISPLAY_SETTINGS_HERE, [this] { OnDataDisplaySettingsHere(); });
    OnCommand(ID_WAVES_DISPLAY, [this] { SetWaveModeCommand(1); });
    OnCommand(ID_DATA_DISPLAY, [this] { SetWaveModeCommand(0); });
    // Toggles: mode 0 becomes 1, and any other value becomes 0.
    for (uint32_t id : {ID_TB_WAVE_DATA, ID_ANA_WAVES_DATA_POPUP})
        OnCommand(id, [this] { SetWaveModeCommand(m_nWaveMode == 0 ? 1 : 0); });
    OnCommand(ID_ANA_TRIGGER_SETTINGS, [this] { OpenDeviceItem(TreeKind::kDeviceItem2); });
    OnCommand(ID_ANA_SYSTEM_SETTINGS, [this] { OpenDeviceItem(TreeKind::kDeviceItem3); });
    OnCommand(ID_ANA_DELETE, [this] { DeleteCurrentNode(); });
    for (uint32_t id : {ID_ANA_ADD_COMMENT_TB, ID_ANA_ADD_LINE_TB, ID_TB_CHANNEL_ANALYSE})
        OnUpdate(id, [](platform::CommandUi& ui) { ui.Enable(true); });
    // DeleteCurrentNode acts on the document's current node, not the view's picked sheet, so the
    // item follows m_pCurrentNode and its kind.
    OnUpdate(ID_ANA_DELETE, [this](platform::CommandUi& ui) {
        ui.Enable(m_pCurrentNode && IsDeletableKind(m_pCurrentNode->Kind()));
    });
}
