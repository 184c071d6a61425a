// CSheetDispView: the mouse and the commands the view handles itself. A left
// press selects the object under it; in design mode the object then follows
// the mouse and its new place is snapped into its layout; outside design mode
// a press on a label of the selected channel opens the in-place editor. A
// right press selects what lies under it for the context menu, whose scale,
// delete, copy and channel commands act on that object.

#include "app/sheetview/SheetDispView.h"

#include "app/sheetview/SheetViewIds.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetKinds.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/draw/RectTrackerEx.h"
#include "app/settings/DlgSheetInput.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "framework/dialogs/DialogNumbers.h"
#include "platform/core/Text.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/MdiFrame.h"

#include <cstdio>
#include <cstdlib>

using platform::Point;
using platform::Rect;

namespace {

namespace F = SheetChannelField;

TreePoint ToTree(Point p) { return TreePoint{p.x, p.y}; }

// A channel entry is one level below the window's objects (sheets, pictures, report objects).
bool IsEntryLevel(const CTreeData& node)
{
    return SheetKind::IsSheetChannel(node.Kind()) || node.Kind() == TreeKind::kMapChannel;
}

// Points on the edges are outside, unlike in PtInRectInclusive, so an empty rectangle holds no
// point at all and a selector strip without a size cannot be hit.
bool StrictlyInside(Point p, const Rect& r) { return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom; }

// Whether node is top or lies below it.
bool IsWithin(const CTreeData* node, const CTreeData* top)
{
    // A null node gives false, which lets ForgetSubtree pass its pointers without testing them.
    // The node itself counts as within.
    for (const CTreeData* n = node; n; n = n->Parent())
        if (n == top)
            return true;
    return false;
}

} // namespace

void CSheetDispView::RegisterContextCommands()
{
    OnCommand(ID_COPY_WINDOW, [this] {
        RequestCopy();
        Invalidate(false);
    });
    const std::pair<uint32_t, int> scales[] = {
        {ID_SCALE_AUTO, kScaleAuto}, {ID_SCALE_RANGE, kScaleRange}, {ID_SCALE_PRESET, kScalePreset}};
    for (const auto& [id, mode] : scales) {
        // The init capture gives each handler its own copy of the mode, which must outlive the
        // loop; a structured binding cannot be captured by its plain name before C++20.
        OnCommand(id, [this, mode = mode] { OnScaleMode(mode); });
        CommandTarget::OnUpdate(id, [this, mode = mode](platform::CommandUi& ui) { OnUpdateScaleMode(ui, mode); });
    }
    OnCommand(ID_DELETE_OBJECT, [this] { OnDeleteObject(); });
    CommandTarget::OnUpdate(ID_DELETE_OBJECT, [this](platform::CommandUi& ui) { OnUpdateDeleteObject(ui); });
    // Both delete commands run the same handler and differ in their update handlers, that is in
    // when they are enabled.
    OnCommand(ID_DELETE, [this] { OnDeleteObject(); });
    CommandTarget::OnUpdate(ID_DELETE, [this](platform::CommandUi& ui) { OnUpdateDelete(ui); });
    // One handler serves the whole range: the distance of the id from ID_CHANNEL_FIRST is the
    // channel index, as ChannelMenu numbers its items.
    OnCommandRange(ID_CHANNEL_FIRST, ID_CHANNEL_LAST, [this](uint32_t id) { OnMenuItemRange(id); });
}

CTreeData* CSheetDispView::ActiveLayout() const
{
    SheetViewDocument* doc = SheetDocument();
    return doc ? doc->SheetActiveLayout() : nullptr;
}

CTreeData* CSheetDispView::ObjectAt(Point p) const
{
    CTreeData* layout = ActiveLayout();
    return layout ? HitTestWindowObject(layout, ToTree(p)) : nullptr;
}

// Call this while the subtree still exists: IsWithin climbs the parents of each remembered
// pointer, which would be a read of freed memory once the nodes are gone.
void CSheetDispView::ForgetSubtree(const CTreeData* top)
{
    if (!top)
        return;
    for (CTreeData** p : {&m_pRememberedObject, &m_pCurrentMainObject, &m_pContextObject, &m_pLastSheetObject,
                          &m_pHitLabelEntry, &m_pCurrentGroup})
        if (IsWithin(*p, top))
            *p = nullptr;
    // The kept places are keyed by entry address. Dropping them all keeps a new entry at a reused
    // address from finding the places of an old one.
    m_textPlaces.clear();
}

// ---- scale modes, delete, channel change ------------------------------------------------------

int CSheetDispView::ScaleModeOf(const CTreeData& node) const { return node.Record().I32(F::kScaleMode); }

void CSheetDispView::OnScaleMode(int mode)
{
    // The object is looked up anew at the context point instead of through a remembered pointer,
    // so the command and its update handler judge the same place.
    CTreeData* object = ObjectAt(m_ptContext);
    SheetViewDocument* doc = SheetDocument();
    if (!object || !doc || !SheetKind::HasScaleModes(object->Kind())) {
        Invalidate(false);
        return;
    }
    // A channel entry and a sheet keep their scale mode in different record fields, so the level
    // decides which one is written.
    if (IsEntryLevel(*object)) {
        object->Record().SetI32(F::kScaleMode, mode);
    } else {
        // The sheet and as many of its first entries as it has checked ones.
        object->Record().SetI32(SheetField::kScaleMode, mode);
        int n = object->CountCheckedChildren();
        for (CTreeData* c = object->FirstChild(); c && n > 0; c = c->Next(), --n)
            c->Record().SetI32(F::kScaleMode, mode);
    }
    doc->MarkSheetModified();
    // The object may be selected already, and a plain select would then do nothing; reselecting
    // makes its settings page show the new mode.
    doc->ReselectSheetNode(object);
    Invalidate(false);
}

void CSheetDispView::OnUpdateScaleMode(platform::CommandUi& ui, int mode)
{
    CTreeData* object = ObjectAt(m_ptContext);
    if (!object || !SheetKind::HasScaleModes(object->Kind())) {
        ui.Enable(false);
        return;
    }
    ui.Enable(true);
    ui.SetCheck(ScaleModeOf(*object) == mode ? 1 : 0);
}

void CSheetDispView::OnDeleteObject()
{
    SheetViewDocument* doc = SheetDocument();
    if (!doc || !ActiveLayout())
        return;
    // One of the three is enough to go on, but none of them is what gets deleted: the document
    // removes its own selected object.
    if (ObjectAt(m_ptContext) || ObjectAt(m_ptRButton) || m_pRememberedObject)
        doc->DeleteSheetSelection();
}

void CSheetDispView::OnUpdateDeleteObject(platform::CommandUi& ui)
{
    CTreeData* object = ObjectAt(m_ptContext);
    // Outside design mode a sheet or another main object can go, but a single channel entry
    // cannot.
    ui.Enable(object && (SysData().IsDesignMode() || !IsEntryLevel(*object)));
}

void CSheetDispView::OnUpdateDelete(platform::CommandUi& ui)
{
    SheetViewDocument* doc = SheetDocument();
    const int type = doc ? doc->SheetDocumentType() : 0;
    ui.Enable(!(m_pRememberedObject && type != 0 && type != 1));
}

void CSheetDispView::OnMenuItemRange(uint32_t id)
{
    if (id < ID_CHANNEL_FIRST || id > ID_CHANNEL_LAST)
        return;
    // The selector strip's submenu, when the right press that opened it fell on the strip.
    if (m_bSelectorBox) {
        // The flag is used up by one choice, so that the next channel command goes to the
        // remembered entry again.
        m_bSelectorBox = 0;
        // The index counts from 1 and the shared choice from 0: the fifth item, ID_CHANNEL_FIRST +
        // 4, stores 5 and 4.
        m_nSelectorIndex = int(id - ID_CHANNEL_FIRST) + 1;
        SysData().m_nSelectorChoice = int(id - ID_CHANNEL_FIRST);
        return;
    }
    using namespace TreeKind;
    CTreeData* node = m_pRememberedObject;
    if (!node || !ActiveLayout())
        return;
    const int32_t k = node->Kind();
    // Just these kinds take a channel from the menu; with another object remembered the command
    // does nothing.
    if (k == kYtChannel || k == kXyChannel || k == kDigitalChannel || k == kBarChannel || k == kFftChannel)
        SetChannelOfNode(*node, int(id - ID_CHANNEL_FIRST));
}

// Item i gets the id ID_CHANNEL_FIRST + i, which OnMenuItemRange turns back into i, so count must
// not exceed the command range. A checked of -1 ticks no item.
platform::Menu CSheetDispView::ChannelMenu(int count, int checked)
{
    platform::Menu channels;
    for (int i = 0; i < count; ++i) {
        char text[16];
        // Two digits up to CH99 (i = 98), three from CH100 (i = 99).
        std::snprintf(text, sizeof text, i < 99 ? "CH%02d" : "CH%03d", i + 1);
        channels.AppendMenu(platform::MF_STRING | (i == checked ? platform::MF_CHECKED : 0), ID_CHANNEL_FIRST + i,
                            text);
    }
    return channels;
}

// Replaces the menu item at position with the channel list. In design mode, with nothing
// remembered, on X-Y objects, or when neither the selector strip nor a single channel is meant,
// the menu stays as it is.
void CSheetDispView::AddChannelSubmenu(platform::Menu& menu, uint32_t position, int count) const
{
    CTreeData* remembered = m_pRememberedObject;
    if (SysData().IsDesignMode() || !remembered)
        return;
    using namespace TreeKind;
    const int32_t k = remembered->Kind();
    if (k == kXySheet || k == kXyChannel)
        return;
    const bool channel = k == kYtChannel || k == kDigitalChannel || k == kFftChannel || k == kBarChannel;
    if (!m_bSelectorBox && !channel)
        return;
    int checked = -1;
    // The strip comes before the entry when the tick is chosen. Its index counts from 1, so index
    // 5 ticks item 4; an index of 0 gives -1 and ticks nothing.
    if (StrictlyInside(m_ptRButton, m_rcSelector) || StrictlyInside(m_ptContext, m_rcSelector))
        checked = m_nSelectorIndex - 1;
    else if (channel)
        checked = remembered->Record().I32(F::kChannel);
    // Delete and insert use the same position, so the items after it keep their places.
    menu.DeleteMenu(position, platform::MF_BYPOSITION);
    menu.InsertPopup(position, platform::MF_BYPOSITION, ShellString(IDS_CHANGE_CHANNELS), ChannelMenu(count, checked));
}

// ---- right button ------------------------------------------------------------------------------

void CSheetDispView::OnRButtonDown(uint32_t, Point pt)
{
    // Reset before the early return below, so a press without a layout cannot leave the flag of an
    // earlier press standing.
    m_bSelectorBox = 0;
    m_ptRButton = pt;
    // 0 means no right press is being followed, 1 pressed, 2 dragged. It becomes 1 only when there
    // is a layout, and OnMouseMove raises it to 2.
    m_nRightDrag = 0;
    SheetViewDocument* doc = SheetDocument();
    CTreeData* layout = ActiveLayout();
    if (!doc || !layout)
        return;
    m_nRightDrag = 1;
    CTreeData* hit = HitTestWindowObject(layout, ToTree(pt));
    // A press elsewhere clears the context object but leaves the remembered one, which the channel
    // and delete commands still use.
    if (hit && SheetKind::IsDrawnMain(hit->Kind())) {
        m_pRememberedObject = hit;
        m_pContextObject = hit;
    } else {
        m_pContextObject = nullptr;
    }
    if (hit)
        doc->SelectSheetNode(hit);
    CTreeData* root = doc->SheetWindowRoot();
    const bool hasLayout = root && root->FindNthChildOfKind(TreeKind::kWindowEntry, 0);
    // The strip counts only where the selection tracker does not claim the point and the window
    // has a layout entry.
    if (doc->SheetSelectionTracker().HitTest(pt) < 0 && hasLayout && StrictlyInside(pt, m_rcSelector))
        m_bSelectorBox = 1;
}

// ---- left button and double click ----------------------------------------------------------------

void CSheetDispView::OnLButtonDblClk(uint32_t, Point pt)
{
    // A double click on an object switches the window's design mode, as the command does.
    if (!ObjectAt(pt))
        return;
    platform::ChildFrame* frame = GetParentFrame();
    if (platform::MdiFrame* main = frame ? frame->GetMainFrame() : nullptr)
        main->SendCommand(ID_DESIGN_MODE);
}

bool CSheetDispView::TrackSelection(Point p)
{
    SheetViewDocument* doc = SheetDocument();
    CTreeData* selected = doc ? doc->SheetSelectedNode() : nullptr;
    if (!selected)
        return false;
    CRectTrackerEx& tracker = doc->SheetSelectionTracker();
    // The document lends the same tracker for whatever is selected, so the bounds and the mode are
    // set afresh before each drag: the client area may have changed size and the selection its
    // kind.
    tracker.m_rcBound = GetClientRect();
    tracker.m_nMode = TrackerModeOf(*selected);
    tracker.SetUpHandles();
    // A click that moved nothing leaves the layout as it is (no snapping either).
    const Rect before = tracker.m_rect;
    return tracker.Track(*this, p) && tracker.m_rect != before;
}

void CSheetDispView::OnLButtonDown(uint32_t, Point pt)
{
    m_ptLastClick = pt;
    // A left press ends the selector's claim, so a later channel command goes to the remembered
    // entry.
    m_bSelectorBox = 0;
    SheetViewDocument* doc = SheetDocument();
    CTreeData* layout = ActiveLayout();
    if (!doc || !layout)
        return;
    CTreeData* object = HitTestWindowObject(layout, ToTree(pt));
    if (object && SheetKind::IsDrawnMain(object->Kind())) {
        m_pLastSheetObject = object;
        m_pRememberedObject = object;
    } else {
        m_pLastSheetObject = nullptr;
    }
    if (!object) {
        // A press on empty ground selects the layout, unless the tracker claims the point; then
        // the selection stays.
        if (doc->SheetSelectionTracker().HitTest(pt) < 0)
            doc->SelectSheetNode(layout);
        return;
    }
    // This must come before the label handling: the hit tests look for labels of the document's
    // selected entry, not of the object under the mouse.
    doc->SelectSheetNode(object);
    if (SysData().IsDesignMode()) {
        // The flag is up just for the drag and the write back into the layout, and must come down
        // whether or not anything moved. The return after it keeps the label editor out of design
        // mode.
        doc->SetSheetLayoutTracking(true);
        if (TrackSelection(pt))
            SyncSelectionLayout();
        doc->SetSheetLayoutTracking(false);
        Invalidate(false);
        return;
    }
    CTreeData* selected = doc->SheetSelectedNode();
    if (!selected)
        return;
    if (selected->Kind() == TreeKind::kYtChannel) {
        EditYtLabel(pt, object);
    } else if (selected->Kind() == TreeKind::kXyChannel) {
        EditXyLabel(pt, object);
        Invalidate(false);
    } else {
        EditOtherLabel(pt, selected);
    }
}

// text changes only when the editor is closed with OK; a cancel returns false and leaves it as it
// was.
bool CSheetDispView::RunLabelEditor(std::string& text, Point screen)
{
    CDlgSheetInput editor;
    editor.SetText(text);
    editor.SetPosition(screen.x, screen.y);
    if (editor.DoModal() != platform::IDOK)
        return false;
    text = editor.GetText();
    return true;
}

// text is a working copy, and apply runs only after OK. The editor opens at the label's lower left
// corner, in screen coordinates.
void CSheetDispView::EditLabel(const Rect& at, std::string text, const std::function<void(const std::string&)>& apply,
                               CTreeData* clicked)
{
    if (RunLabelEditor(text, ClientToScreen(Point{at.left, at.bottom})))
        apply(text);
    // Done after a cancel too: the callers have moved the selection to the label's entry, which on
    // a shared plot can be another one than the clicked object.
    if (SheetViewDocument* doc = SheetDocument())
        doc->ReselectSheetNode(clicked);
    Invalidate(false);
}

void CSheetDispView::EditYtLabel(Point p, CTreeData* clicked)
{
    SheetViewDocument* doc = SheetDocument();
    // The hit test must run before the entry is read, because it fills m_pHitLabelEntry. A code of
    // 0 means that the pointer may stem from an earlier hit.
    const int hit = HitTestChannelLabels(p);
    CTreeData* entry = m_pHitLabelEntry;
    if (!doc || hit == 0 || !entry)
        return;
    doc->SelectSheetNode(entry);
    if (hit == 1) {
        // The callback holds the bare entry pointer, so the entry must stay in the tree until the
        // modal editor has closed.
        EditLabel(GetNameLabelRect(*entry), entry->Name(), [entry](const std::string& text) {
            // The field keeps 63 bytes and its NUL; a longer name is cut
            // before a character, never inside one.
            entry->SetName(text);
            entry->MarkDocumentModified();
        }, clicked);
        return;
    }
    // A value hit is 4 for the lower end or 5 for the upper one.
    const bool upper = hit == 5;
    EditLabel(upper ? GetUpperValueRect(*entry) : GetLowerValueRect(*entry), GetScaleValueText(*entry, upper, true),
              [this, entry, upper](const std::string& text) {
                  ApplyScaleValue(*entry, upper, true, ParseLeadingNumber(text));
              },
              clicked);
}

void CSheetDispView::EditXyLabel(Point p, CTreeData* clicked)
{
    SheetViewDocument* doc = SheetDocument();
    const int hit = HitTestXYLabels(p);
    CTreeData* entry = m_pHitLabelEntry;
    if (!doc || hit == 0 || !entry)
        return;
    doc->SelectSheetNode(entry);
    if (hit == 1) {
        // m_nHitLabelAxis is set together with code 1 alone, so it is read in this branch only.
        const size_t nameAt = m_nHitLabelAxis == 0 ? F::kXName : F::kYName;
        EditLabel(GetAxisLabelRect(*entry, m_nHitLabelAxis),
                  platform::GetCp932Field(entry->Record().data() + nameAt, F::kNameSize),
                  [entry, nameAt](const std::string& text) {
                      // 31 bytes and the NUL, never splitting a character.
                      platform::PutCp932Field(entry->Record().data() + nameAt, F::kNameSize, text);
                      // The bytes were written straight into the record, so the change is reported
                      // here; for scale values ApplyScaleValue does it.
                      entry->MarkDocumentModified();
                  },
                  clicked);
        return;
    }
    // 2 and 3 the X axis's lower and upper end, 4 and 5 the Y axis's.
    const bool upper = hit == 3 || hit == 5;
    // Code 3, for example, gives upper true and firstAxis false, the X axis's upper end; code 4
    // gives the Y axis's lower end.
    const bool firstAxis = hit >= 4;
    const Rect at = hit == 2 ? GetXYValueRectBottom(*entry)
                    : hit == 3 ? GetXYValueRectLeft(*entry)
                    : hit == 4 ? GetXYValueRectRight(*entry)
                               : GetXYValueRectTop(*entry);
    EditLabel(at, GetScaleValueText(*entry, upper, firstAxis),
              [this, entry, upper, firstAxis](const std::string& text) {
                  ApplyScaleValue(*entry, upper, firstAxis, ParseLeadingNumber(text));
              },
              clicked);
}

// ---- moves, cursor, keys ------------------------------------------------------------------------

void CSheetDispView::OnMouseMove(uint32_t flags, Point pt)
{
    if (!ActiveLayout())
        return;
    if (flags & platform::MK_RBUTTON) {
        // A drag begins at 3 pixels in either direction: from (100, 100), a move to (102, 102) is
        // still a click, while (103, 100) is a drag. Once at 2, the state stays there until a move
        // without the button or a new press.
        if (m_nRightDrag == 1 && (std::abs(pt.x - m_ptRButton.x) > 2 || std::abs(pt.y - m_ptRButton.y) > 2))
            m_nRightDrag = 2;
    } else {
        m_nRightDrag = 0;
    }
    CTreeData* object = ObjectAt(pt);
    // The hit test stands last because it also records the hit row, axis and entry; it runs just
    // for X-Y entries outside design mode. A hit asks for a repaint.
    if (object && object->Kind() == TreeKind::kXyChannel && !SysData().IsDesignMode() && HitTestXYLabels(pt))
        Invalidate(false);
}

// True means the cursor has been set here; false leaves the choice to the caller. In design mode
// the tracker decides.
bool CSheetDispView::OnSetCursor(Point pt)
{
    SheetViewDocument* doc = SheetDocument();
    if (!doc)
        return false;
    if (SysData().IsDesignMode())
        return doc->SheetSelectionTracker().SetCursor(*this, pt);
    CTreeData* object = ObjectAt(pt);
    if (!object)
        return false;
    // The hit tests start from the selected entry, so the labels of a sheet where nothing is
    // selected do not bring up the text cursor.
    const bool label = (object->Kind() == TreeKind::kYtChannel && HitTestChannelLabels(pt) != 0) ||
                       (object->Kind() == TreeKind::kXyChannel && HitTestXYLabels(pt) != 0);
    if (!label)
        return false;
    SetCursor(platform::Cursor::IBeam);
    return true;
}

void CSheetDispView::OnKeyDown(uint32_t vk, uint32_t, uint32_t)
{
    // The key takes the same path as the delete commands, so it too needs a layout and an object
    // at one of the two stored points or a remembered one.
    if (vk == platform::VK_DELETE)
        OnDeleteObject();
}
