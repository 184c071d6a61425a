// CAnalyseDispView: the selection update, the context menus and the view's
// own commands. A right release where the button went down opens the
// window's menu for the object under it: its sheet's cursor and read-out
// marks, outside design mode the "Change channels" submenu of a picked
// channel or of the selector strip; a comment or line gets a menu of its own
// ("Edit", "Delete"). "Cursor display" and "Statistics calc" act on the sheet
// under the point where the menu opened.

#include "app/analysis/AnalyseDispView.h"

#include "app/sheetview/SheetViewIds.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetKinds.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DlgZoom.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "app/shell/WindowMenus.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/MdiFrame.h"

#include <cstdlib>
#include <iterator>

using platform::MenuEntry;
using platform::Point;

namespace {

// The window's menu. "Object channel change" keeps position 14: the channel
// submenu takes its place there.
const MenuEntry kContextMenu[] = {
    {0, ID_ANA_VIEW_CURSOR, nullptr, IDS_ANA_MENU_CURSOR_DISPLAY},
    {0, ID_ANA_READ_MAX, nullptr, IDS_ANA_CTX_READ_MAX},
    {0, ID_ANA_READ_MIN, nullptr, IDS_ANA_CTX_READ_MIN},
    {0, ID_ANA_READ_Y_DIFF, nullptr, IDS_ANA_CTX_READ_Y_DIFF},
    {0, ID_ANA_READ_X_DIFF, nullptr, IDS_ANA_CTX_READ_T_DIFF},
    {0, ID_ANA_VIEW_STATISTICS, nullptr, IDS_ANA_CTX_STATISTICS},
    {0, 0, "", 0},
    {0, ID_ANA_CASCADE, nullptr, IDS_ANA_CTX_SUPERPOSITION},
    {0, ID_ANA_WAVES_DATA_POPUP, nullptr, IDS_ANA_CTX_WAVES_DATA},
    {0, 0, "", 0},
    {0, ID_ANA_ADD_COMMENT, nullptr, IDS_ANA_CTX_COMMENT},
    {0, ID_ANA_ADD_LINE, nullptr, IDS_ANA_CTX_LINE},
    {0, 0, "", 0},
    {0, ID_ANA_DATA_DISPLAY_SETTINGS_HERE, nullptr, IDS_CTX_DATA_DISPLAY_SETTINGS},
    {0, ID_OBJECT_CHANNEL_CHANGE, nullptr, IDS_MENU_OBJECT_CHANNEL},
    {0, ID_COPY_WINDOW, nullptr, IDS_CTX_COPY_WINDOW},
    {0, ID_DELETE, nullptr, IDS_CTX_DELETE},
    {0, 0, nullptr, IDS_CTX_SCALE},
    {1, ID_SCALE_AUTO, nullptr, IDS_CTX_SCALE_AUTO},
    {1, ID_SCALE_RANGE, nullptr, IDS_CTX_SCALE_RANGE},
    {1, ID_SCALE_PRESET, nullptr, IDS_CTX_SCALE_PRESET},
    {0, 0, "", 0},
    {0, ID_ANA_VIEW_PRINT, nullptr, IDS_TB_PRINT},
};

// A comment's or line's menu.
const MenuEntry kEditMenu[] = {
    {0, ID_ANA_VIEW_EDIT, nullptr, IDS_ANA_CTX_EDIT},
    {0, ID_DELETE, nullptr, IDS_CTX_DELETE},
};

constexpr int kChannelItem = 14;
constexpr int kChannels = 32;

bool IsSheetKind(int32_t k)
{
    using namespace TreeKind;
    return k == kYtSheet || k == kXySheet || k == kDigitalSheet || k == kFftSheet || k == kBarSheet;
}

// The sheet of a sheet or of one of its channels; null for anything else.
CTreeData* SheetOf(CTreeData* node)
{
    if (!node)
        return nullptr;
    if (SheetKind::IsSheetChannel(node->Kind()))
        node = node->Parent();
    return node && IsSheetKind(node->Kind()) ? node : nullptr;
}

bool IsYt(const CTreeData* node)
{
    return node && (node->Kind() == TreeKind::kYtSheet || node->Kind() == TreeKind::kYtChannel);
}

} // namespace

void CAnalyseDispView::RegisterMenuCommands()
{
    OnCommand(ID_ANA_VIEW_CURSOR, [this] { OnCursorDisplay(); });
    CommandTarget::OnUpdate(ID_ANA_VIEW_CURSOR, [this](platform::CommandUi& ui) { OnUpdateCursorDisplay(ui); });
    OnCommand(ID_ANA_VIEW_STATISTICS, [this] { OnStatisticsCalc(); });
    CommandTarget::OnUpdate(ID_ANA_VIEW_STATISTICS, [this](platform::CommandUi& ui) { OnUpdateStatisticsCalc(ui); });
    OnCommand(ID_ANA_VIEW_EDIT, [this] { OnEditObject(); });
    OnCommand(ID_ANA_VIEW_PRINT, [this] { OnFilePrint(); });
}

// ---- selection ---------------------------------------------------------------------------------

void CAnalyseDispView::OnSelectNode(CTreeData* node)
{
    // The read-out dialog belongs to one sheet: the one it was made for stays
    // as it is; a Y-T sheet with its cursors shown takes it over. The sheet
    // is known by the node itself, so two sheets of one name stay apart.
    CAnalyseDoc* doc = Doc();
    CTreeData* selected = doc ? doc->GetCurrentNode() : nullptr;
    if (selected && selected->Kind() == TreeKind::kYtSheet && doc->GetDataDialogSheet() != selected &&
        selected->Record().I32(SheetField::kCursorShown) != 0)
        doc->ShowDataDialog(*selected);
    CSheetDispView::OnSelectNode(node);
}

void CAnalyseDispView::ForgetSubtree(const CTreeData* top)
{
    CSheetDispView::ForgetSubtree(top);
    if (IsNodeWithin(m_pEditObject, *top))
        m_pEditObject = nullptr;
}

bool CAnalyseDispView::RefreshSelectionAndAlarms()
{
    CAnalyseDoc* doc = Doc();
    CTreeData* window = doc ? doc->GetWindowNode() : nullptr;
    if (!window)
        return false;
    bool changed = false;
    if (SysData().IsDesignMode())
        SyncSelectionLayout();
    if (m_bRedrawRequest) {
        m_bRedrawRequest = 0;
        changed = true;
    }
    // Alarms are checked at the shown position: an active one blinks, the
    // refresh that clears the last one redraws once more.
    if (RunAlarmCheck(TimeText(doc->GetDisplayRange().current)))
        changed = true;
    return changed;
}

// ---- the context menus ----------------------------------------------------------------------------

platform::Menu CAnalyseDispView::BuildContextMenu()
{
    RegisterWindowMenuStrings();
    RegisterShellStrings();
    (void)AnalyseString(IDS_ANA_CTX_EDIT); // registers the analysis texts
    if (m_pEditObject)
        return platform::Menu::FromTable(kEditMenu, std::size(kEditMenu), kShellModule);
    platform::Menu menu = platform::Menu::FromTable(kContextMenu, std::size(kContextMenu), kShellModule);
    CTreeData* remembered = RememberedObject();
    if (CTreeData* sheet = SheetOf(remembered)) {
        const CTreeRecord& r = sheet->Record();
        const auto mark = [&menu](uint32_t id, bool on) {
            menu.CheckMenuItem(id, platform::MF_BYCOMMAND | (on ? platform::MF_CHECKED : platform::MF_UNCHECKED));
        };
        const uint32_t bits = uint32_t(r.I32(SheetField::kReadoutMask));
        mark(ID_ANA_VIEW_CURSOR, r.I32(SheetField::kCursorShown) != 0);
        mark(ID_ANA_READ_MAX, (bits & SheetField::kReadMax) != 0);
        mark(ID_ANA_READ_MIN, (bits & SheetField::kReadMin) != 0);
        mark(ID_ANA_READ_Y_DIFF, (bits & SheetField::kReadYDiff) != 0);
        mark(ID_ANA_READ_X_DIFF, (bits & SheetField::kReadTDiff) != 0);
    }
    AddChannelSubmenu(menu, kChannelItem, kChannels);
    return menu;
}

platform::Menu CAnalyseDispView::PrepareContextMenu(Point up)
{
    SetContextPoint(up);
    CTreeData* object = ObjectAt(m_ptRButton);
    m_pEditObject = object && SheetKind::IsReportObject(object->Kind()) ? object : nullptr;
    SetContextNode(object);
    SetContextMenuOpen(true);
    return BuildContextMenu();
}

void CAnalyseDispView::OnContextMenu(Point screen)
{
    // A release away from the press ended a drag (a time range, a zoom
    // rectangle): no menu then.
    const Point up = ScreenToClient(screen);
    if (RightDragState() == 2 || std::abs(up.x - m_ptRButton.x) > 2 || std::abs(up.y - m_ptRButton.y) > 2)
        return;
    if (!ActiveLayout())
        return;
    platform::Menu menu = PrepareContextMenu(up);
    platform::ChildFrame* frame = GetParentFrame();
    if (platform::MdiFrame* main = frame ? frame->GetMainFrame() : nullptr)
        main->TrackPopupMenu(menu, screen);
    m_bPopupDone = 1;
    SetContextMenuOpen(false);
    // The submenus and the edit menu belong to the press that opened them.
    m_bSelectorBox = 0;
    m_pEditObject = nullptr;
}

// ---- the view's commands --------------------------------------------------------------------------

void CAnalyseDispView::OnCursorDisplay()
{
    CAnalyseDoc* doc = Doc();
    CTreeData* object = ObjectAt(ContextPoint());
    CTreeData* sheet = SheetOf(object);
    if (doc && sheet && IsYt(object)) {
        CTreeRecord& r = sheet->Record();
        r.SetI32(SheetField::kCursorShown, r.I32(SheetField::kCursorShown) != 0 ? 0 : 1);
        sheet->MarkDocumentModified();
        // The read-out dialog follows the cursors of its sheet, as with the
        // window's own "Cursor display".
        if (r.I32(SheetField::kCursorShown) != 0) {
            if (doc->GetDataDialogSheet() != sheet)
                doc->ShowDataDialog(*sheet);
        } else if (doc->GetDataDialogSheet() == sheet) {
            doc->CloseDataDialog();
        }
        doc->ReselectSheetNode(object);
    }
    Invalidate(false);
}

void CAnalyseDispView::OnUpdateCursorDisplay(platform::CommandUi& ui)
{
    CTreeData* object = ObjectAt(ContextPoint());
    const bool yt = IsYt(object);
    ui.Enable(yt);
    if (yt)
        ui.SetCheck(SheetOf(object)->Record().I32(SheetField::kCursorShown) != 0 ? 1 : 0);
}

void CAnalyseDispView::OnStatisticsCalc()
{
    CAnalyseDoc* doc = Doc();
    CTreeData* object = ObjectAt(ContextPoint());
    CTreeData* sheet = SheetOf(object);
    if (!doc || !sheet) {
        Invalidate(false);
        return;
    }
    const int state = SysData().GetIntervalStatState(sheet);
    SysData().m_nIntervalStatShow = state == 0 ? 1 : 0;
    doc->ReselectSheetNode(object);
    SysData().ShowIntervalStatDialog(state == 0 ? sheet : nullptr, state == 0 ? 1 : 0);
    Invalidate(false);
}

void CAnalyseDispView::OnUpdateStatisticsCalc(platform::CommandUi& ui)
{
    const CTreeData* sheet = SheetOf(ObjectAt(ContextPoint()));
    ui.Enable(sheet && sheet->Record().I32(SheetField::kCursorShown) != 0);
}

void CAnalyseDispView::OnEditObject()
{
    CAnalyseDoc* doc = Doc();
    if (doc && ActiveLayout() && m_pEditObject)
        doc->ReselectSheetNode(m_pEditObject);
}

void CAnalyseDispView::OnDeleteObject()
{
    // The zoom window draws from the tree that is about to change.
    if (m_pZoomWnd)
        m_pZoomWnd->OnCancel();
    m_pEditObject = nullptr;
    CSheetDispView::OnDeleteObject();
}
