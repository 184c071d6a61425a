/*
 * Paints the active layout of a sheet window and keeps its selection, alarm blinking and number
 * format in step. OnDraw drives a paint: it fixes the output size, scale and fonts in members,
 * places the objects of a group through GetSelectedPart, then has DrawObjectGroup pass them to
 * SetUpSheetDrawInfo, which branches by node kind. Those members are shared state, so the helpers
 * count on the size having been set earlier in the same pass. Screen and clipboard output go
 * through a bitmap that OutputPicture delivers, while a printer is drawn on directly.
 */
#include "app/sheetview/SheetDispView.h"

#include "app/sheetview/LibrarySheetContext.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetKinds.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/draw/AlarmCheck.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ObjectLayout.h"
#include "app/draw/RectTrackerEx.h"
#include "app/draw/ReportObjects.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "graph/DrawInfo.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/Ui.h"
#include "sheet/SheetDrawInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;
using platform::Size;

namespace {

// The last screen picture of the active view, for the layout preview.
struct PreviewPixels {
    // OutputPicture sizes this to width * height * 4; it is empty, with both sizes 0, until an
    // active view has painted.
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
};

// One buffer serves all views; it is built on the first call, so it needs no start-up order.
PreviewPixels& Preview()
{
    static PreviewPixels pixels;
    return pixels;
}

// Blinks while an alarm holds: it advances once per alarm check that finds one.
uint16_t g_alarmSequence = 0;

// A colour or flag of the INI file: the value the text starts with in base,
// or fallback when it starts with none (or is not there).
int32_t ReadSetting(const char* section, const char* key, int32_t fallback, int base, const std::string& ini)
{
    // Blanks are trimmed first because std::from_chars does not skip leading white space; a value
    // of blanks then counts as missing.
    const std::string text(platform::TrimBlanks(platform::ProfileGetString(section, key, "", ini)));
    if (text.empty())
        return fallback;
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts no sign for an unsigned type.
    if (*first == '-' || *first == '+') {
        negative = *first == '-';
        ++first;
    }
    // std::from_chars does not know the 0x prefix: "0x1F" would stop at the x and give 0. A digit
    // must follow the prefix for it to be skipped, so a bare "0x" still reads as 0.
    if (base == 16 && last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
        first += 2;
    uint32_t value = 0;
    // Parsing as unsigned lets eight hex digits such as FFFFFFFF fit. Text after the number is
    // ignored, so "12abc" in base 10 gives 12.
    const auto [end, ec] = std::from_chars(first, last, value, base);
    // No digit at all, or a number too large for 32 bits, gives the fallback.
    if (end == first || ec != std::errc())
        return fallback;
    // The subtraction is unsigned, so it wraps instead of overflowing: "-1" gives 0u - 1 =
    // 0xFFFFFFFF, which becomes -1.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Reads the rectangle stored in the node, which is as current as the last layout calculation;
// OnDraw refreshes it through GetSelectedPart before drawing.
Rect ObjectRectOf(const CTreeData& node)
{
    const TreeRect r = node.ObjectRect();
    return Rect{r.left, r.top, r.right, r.bottom};
}

using SheetKind::IsDrawnMain;
using SheetKind::IsMainKind;
using SheetKind::IsReportObject;
using SheetKind::IsSheetChannel;

// FFT and map sheets have no case of their own and share the library colour through the default.
COLORREF FrameColourOf(int32_t kind)
{
    switch (kind) {
    case TreeKind::kYtSheet: return CSheetDispView::kYtColour;
    case TreeKind::kXySheet: return CSheetDispView::kXyColour;
    case TreeKind::kDigitalSheet: return CSheetDispView::kDigitalColour;
    case TreeKind::kBarSheet: return CSheetDispView::kBarColour;
    default: return CSheetDispView::kLibraryColour;
    }
}

// Fills the four strips of width b along the inside of rc.
void FillBorderStrips(DrawContext& dc, const Rect& rc, int b, COLORREF colour)
{
    // SetUpSheetDrawInfo passes 0 for an object whose frame is switched off.
    if (b <= 0)
        return;
    colour = MaskColorRGB(colour);
    // The strips overlap in the corners, which does not show because all four have the same
    // colour.
    dc.FillSolidRect(Rect{rc.left, rc.top, rc.right, rc.top + b}, colour);
    dc.FillSolidRect(Rect{rc.left, rc.bottom - b, rc.right, rc.bottom}, colour);
    dc.FillSolidRect(Rect{rc.left, rc.top, rc.left + b, rc.bottom}, colour);
    dc.FillSolidRect(Rect{rc.right - b, rc.top, rc.right, rc.bottom}, colour);
}

platform::Font SheetFont(int height)
{
    platform::Font f;
    f.height = height;
    f.weight = platform::FW_DONTCARE;
    return f;
}

} // namespace

CSheetDispView::CSheetDispView(COLORREF sheetBack) : m_crSheetBack(sheetBack)
{
    // The stored choice counts from 0 and the index from 1, so choice 0 becomes item 1.
    m_nSelectorIndex = SysData().m_nSelectorChoice + 1;
    RegisterContextCommands();
}

CSheetDispView::~CSheetDispView()
{
    // The buffer is shared, so the end of any view empties it; the next paint of the active view
    // fills it again. shrink_to_fit asks for the memory back, which clear alone keeps.
    PreviewPixels& p = Preview();
    p.bytes.clear();
    p.bytes.shrink_to_fit();
    p.width = p.height = 0;
}

// The returned reference is to the live buffer, so its content and size change with the next paint
// of the active view.
const std::vector<uint8_t>& CSheetDispView::LayoutPreview(int& width, int& height)
{
    width = Preview().width;
    height = Preview().height;
    return Preview().bytes;
}

// ---- window, colours, scaled output ---------------------------------------------------

void CSheetDispView::ReadColourSettings(const std::string& ini)
{
    // The present value is the fallback, so a missing or unreadable key leaves the colour as it
    // was. The digits are a COLORREF with red in the lowest byte: FF0000 is blue, not red.
    m_crSheetBack = COLORREF(ReadSetting("SHEETBACKCOLOR", "SHEET_BACK_COLOR", int32_t(m_crSheetBack), 16, ini));
    m_crGrid = COLORREF(ReadSetting("GRIDCOL", "SHEET_GRID_COLOR", int32_t(m_crGrid), 16, ini));
    // The title options are read in base 10, unlike the colours.
    m_bYtTitleInfo = ReadSetting("YTSHEETTITLEINFO", "YTSHEET_TITLE_INFO", m_bYtTitleInfo, 10, ini);
    m_bAnaTitleInfo = ReadSetting("ANASHEETTITLEINFO", "ANASHEET_TITLE_INFO", m_bAnaTitleInfo, 10, ini);
}

// Runs again for each object, so m_bCopyRequest has to stay set until OutputPicture; cleared
// earlier, the rest of a copy would be drawn at scale 1. The plain screen branch leaves the output
// size alone, since OnDraw has set it from the client area.
int CSheetDispView::SetUpScaledOutput(DrawContext& dc)
{
    if (dc.IsPrinting()) {
        ComputePrintedArea(dc);
        return m_bScaled;
    }
    if (m_bCopyRequest) {
        m_bScaled = 1;
        m_dScale = kCopyScale;
        m_nOutWidth = kCopyWidth;
        m_nOutHeight = kCopyHeight;
    } else {
        m_bScaled = 0;
        m_dScale = 1.0;
    }
    return m_bScaled;
}

// The fraction is dropped, so the copy scale of 1.8 gives a unit of 1.
int CSheetDispView::ScaleUnit() const { return std::max(1, int(m_dScale)); }

// Works out the printed rectangle, the smaller drawing area inside it and the scale. Everything is
// in device pixels of the page, and the results go into members that DrawPrintedPageFrame and the
// object drawing read.
void CSheetDispView::ComputePrintedArea(const DrawContext& dc)
{
    const int w = dc.GetDeviceCaps(platform::HORZRES);
    const int h = dc.GetDeviceCaps(platform::VERTRES);
    int m = 0, L = 0, T = 0, W = 0, H = 0;
    // The automatic layout fills the page less a twentieth on every side, whatever its
    // proportions. The horizontal margin alone goes on as m.
    if (SysData().m_bPrintAuto == 1) {
        const int mh = w / 20, mv = h / 20;
        W = w - 2 * mh;
        H = h - 2 * mv;
        L = mh;
        T = mv;
        m = mh;
    } else if (int64_t(3) * w <= int64_t(4) * h) {
        // A page no wider than 4:3 is limited by its width. For 4000 x 3000, m is 200, the area is
        // 3600 x 2700, and it starts at 200, 150.
        m = w / 20;
        W = w - 2 * m;
        H = W * 3 / 4;
        L = m;
        T = (h - H) / 2;
    } else {
        // A wider page is limited by its height and centred sideways. For 6000 x 3000, m is 150,
        // the area is again 3600 x 2700, and it starts at 1200, 150.
        m = h / 20;
        H = h - 2 * m;
        W = H * 4 / 3;
        L = (w - W) / 2;
        T = m;
    }
    m_rcPrinted = Rect{L, T, L + W, T + H};
    m_nPrintMargin = m;
    // The drawing area lies half a margin inside the outline. For the 4000 x 3000 page it is 3400
    // x 2500 at 300, 250.
    m_nOutWidth = W - m;
    m_nOutHeight = H - m;
    m_nOutX = L + m / 2;
    m_nOutY = T + m / 2;
    m_bScaled = 1;
    // A width of 3400 gives 3400 / 1024 + 1, about 4.32. The lower bound of 0 keeps the scale at 1
    // or more when the margins use up a tiny page.
    m_dScale = std::max(0, m_nOutWidth) / 1024.0 + 1.0;
}

void CSheetDispView::DrawPrintedOutline(DrawContext& dc) const
{
    const Rect& r = m_rcPrinted;
    // A pen of width 0 would not grow with the output, so the width is the whole part of the
    // scale, at least 1. The previous pen is put back at the end.
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, std::max(1, int(m_dScale)), 0});
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.SelectPen(old);
}

void CSheetDispView::DrawPrintedPageFrame(DrawContext& dc)
{
    DrawPrintedOutline(dc);
    // The outline is in page coordinates and so must come before this move; afterwards the objects
    // can be drawn from 0, 0 as on the screen.
    dc.SetViewportOrg(m_nOutX, m_nOutY);
}

// ---- selection ------------------------------------------------------------------------

CTreeData* CSheetDispView::GetSelectedPart(CTreeData& object, Rect* rect)
{
    // The rectangle is calculated before the selection is looked at, so it is brought up to date
    // for objects that are not selected as well. OnDraw relies on this side effect:
    // SetUpSheetDrawInfo reads the stored rectangle later.
    CalcNodeClientRect(m_nOutWidth, m_nOutHeight, object, m_bScaled);
    if (rect)
        *rect = ObjectRectOf(object);
    SheetViewDocument* doc = SheetDocument();
    CTreeData* selected = doc ? doc->SheetSelectedNode() : nullptr;
    if (!selected)
        return nullptr;
    if (selected == &object)
        return &object;
    // Only direct children are compared, which covers the channels of a sheet.
    for (CTreeData* c = object.FirstChild(); c; c = c->Next())
        if (c == selected)
            return c;
    return nullptr;
}

void CSheetDispView::OnSelectNode(CTreeData* node)
{
    bool accepted = false;
    if (node) {
        const int32_t k = node->Kind();
        if (IsMainKind(k)) {
            // Only a main object is remembered; choosing a channel or a report object leaves the
            // earlier one in place.
            m_pRememberedObject = node;
            accepted = true;
        } else if (IsSheetChannel(k) || IsReportObject(k)) {
            accepted = true;
        }
    }
    SheetViewDocument* doc = SheetDocument();
    if (!doc)
        return;
    // From here on the document's own selection counts, not the argument; node only decides
    // whether a repaint is asked for when the rectangle stays the same.
    CTreeData* selected = doc->SheetSelectedNode();
    if (!selected) {
        if (accepted)
            Invalidate(false);
        return;
    }
    CRectTrackerEx& tracker = doc->SheetSelectionTracker();
    CTreeData* framed = nullptr;
    // A channel has no frame of its own, so the frame goes round its sheet.
    if (IsSheetChannel(selected->Kind()))
        framed = selected->Parent();
    else if (IsMainKind(selected->Kind()) || IsReportObject(selected->Kind()))
        framed = selected;
    if (!framed) {
        // The selection is of a kind that takes no frame, so the tracker is emptied and does not
        // keep the rectangle of the previous object.
        tracker.m_rect = Rect{};
        tracker.m_nStyle = 0;
        tracker.m_nHandleSize = 0;
        if (accepted)
            Invalidate(false);
        return;
    }
    framed->CountSiblings();
    const Rect rc = ObjectRectOf(*framed);
    // A new rectangle is repainted even when node was not accepted, since the old frame is still
    // on the screen.
    if (rc != tracker.m_rect) {
        tracker.m_rect = rc;
        Invalidate(false);
    } else if (accepted) {
        Invalidate(false);
    }
}

void CSheetDispView::ForgetNode(const CTreeData& gone)
{
    // The loop runs over the addresses of the members so that a match can be cleared in place.
    for (CTreeData** p : {&m_pCurrentGroup, &m_pCurrentMainObject, &m_pRememberedObject})
        if (IsNodeWithin(*p, gone))
            *p = nullptr;
}

// The way back from OnSelectNode: there the object's rectangle goes into the tracker, here the
// tracker's rectangle goes into the object's layout. It does nothing unless the document is
// tracking the layout.
void CSheetDispView::SyncSelectionLayout()
{
    SheetViewDocument* doc = SheetDocument();
    if (!doc || !doc->SheetLayoutTracking())
        return;
    CTreeData* selected = doc->SheetSelectedNode();
    if (!selected)
        return;
    if (IsSheetChannel(selected->Kind()))
        selected = selected->Parent();
    // Tested again after the step from channel to sheet, as the parent may be null or of another
    // kind.
    if (!selected || !(IsMainKind(selected->Kind()) || IsReportObject(selected->Kind())))
        return;
    const Rect client = GetClientRect();
    // The document is marked as modified only when the calculation reports a change, so calls that
    // move nothing leave it unmodified.
    if (CalcNodeLayoutRect(client.Width(), client.Height(), *selected, doc->SheetSelectionTracker(), m_bScaled)) {
        doc->MarkSheetModified();
        Invalidate(false);
    }
}

// ---- refresh ----------------------------------------------------------------------------

bool CSheetDispView::FollowActiveLayout(bool force)
{
    SheetViewDocument* doc = SheetDocument();
    CTreeData* root = doc ? doc->SheetWindowRoot() : nullptr;
    if (!root)
        return false;
    CTreeData* active = nullptr;
    // The loop ends at the first checked child; further checked ones are ignored.
    for (CTreeData* c = root->FirstChild(); c && !active; c = c->Next())
        if (c->GetCheck() != 0)
            active = c;
    // With nothing checked, active is null and is stored as such; OnDraw then shows the background
    // without objects.
    if (active != doc->SheetActiveLayout()) {
        doc->SetSheetActiveLayout(active);
        return true;
    }
    return force;
}

bool CSheetDispView::RunAlarmCheck(const std::string& timeText)
{
    SheetViewDocument* doc = SheetDocument();
    if (!doc)
        return false;
    std::vector<CTreeData*> devices;
    for (int d = 0; d < doc->SheetDeviceCount(); ++d)
        devices.push_back(doc->SheetDeviceNode(d));
    CTreeData* group = doc->SheetAlarmGroup();
    // Without an alarm group the check counts as finding no alarm, so a colour still showing is
    // taken away below.
    m_bAlarmShown = group ? CheckAlarmLimits(int(devices.size()), devices.data(), group, timeText) : 0;
    if (m_bAlarmShown) {
        ++g_alarmSequence;
        // OnDraw uses the alarm colour while the number shown is odd. With one view checking, 1
        // shows the colour, 2 the normal background, 3 the colour again.
        if (g_alarmSequence != m_nAlarmSeqShown) {
            m_nAlarmSeqShown = g_alarmSequence;
            return true;
        }
        return false;
    }
    // The alarm has gone: setting the number to 0 asks for one last redraw without the colour, and
    // later quiet checks return false.
    if (m_nAlarmSeqShown != 0) {
        m_nAlarmSeqShown = 0;
        return true;
    }
    return false;
}

void SheetViewDocument::ResetSheetCalc()
{
    // A document without a calculation object has nothing to reset.
    if (CCalc* calc = SheetCalc())
        calc->ResetCalc();
}

// ---- the drawing pass ---------------------------------------------------------------------

void CSheetDispView::OnDraw(DrawContext& dc)
{
    SheetViewDocument* doc = SheetDocument();
    COLORREF back = BackgroundColour();
    if (m_bAlarmShown && (m_nAlarmSeqShown & 1))
        back = kAlarmBackground;
    const Rect client = GetClientRect();
    const bool printing = dc.IsPrinting();
    CTreeData* root = doc ? doc->SheetWindowRoot() : nullptr;
    if (root && doc->SheetDeviceCount() > 0) {
        CTreeData* first = doc->SheetDeviceNode(0);
        if (CDevice* device = first ? first->Device() : nullptr) {
            const DEVICE_TIME t = device->GetRecStartTime();
            const int32_t words[7] = {t.second, t.minute, t.hour, t.day, t.month, t.year, t.microsecond};
            // Seven 32-bit words are stored one after another with the seconds first, so the year
            // lands at offset 20 and the microseconds at 24. The first device alone supplies the
            // time.
            for (size_t i = 0; i < 7; ++i)
                root->Record().SetI32(WindowField::kRecStartTime + 4 * i, words[i]);
        }
    }
    // Done at every paint, before any sheet is drawn.
    if (root)
        doc->ResetSheetCalc();
    // The texts' places are those of this paint (printing keeps the screen's).
    if (!printing && !m_bCopyRequest)
        m_textPlaces.clear();
    // BeginPass is not asked when there is no root. A screen paint that stops here still fills the
    // window, because OnEraseBackground leaves the erasing to this method; a printed page stays
    // untouched.
    if (!root || !BeginPass(dc)) {
        if (!printing)
            dc.FillSolidRect(client, back);
        return;
    }

    std::unique_ptr<DrawContext> memory;
    DrawContext* target = &dc;
    if (!printing) {
        // The copy has a fixed size, so it does not depend on how large the window is.
        const Size size = m_bCopyRequest ? Size{kCopyWidth, kCopyHeight} : client.GetSize();
        if (size.cx <= 0 || size.cy <= 0)
            return;
        // The bitmap is kept from paint to paint while its size fits. A copy replaces it with one
        // of 1600 x 1200, and the window paint after it makes a new one unless the window has that
        // same size.
        if (m_picture.IsNull() || m_picture.GetSize() != size) {
            platform::Bitmap fresh;
            // Created in a local first, so a failure leaves m_picture as it was and the window
            // gets the plain background.
            if (!fresh.Create(size.cx, size.cy)) {
                dc.FillSolidRect(client, back);
                return;
            }
            m_picture = fresh;
        }
        memory = std::make_unique<DrawContext>(m_picture);
        memory->SetRecorder(m_recorder);
        target = memory.get();
        m_nOutX = m_nOutY = 0;
        m_nOutWidth = size.cx;
        m_nOutHeight = size.cy;
        if (m_bCopyRequest) {
            // The copy stands on white whatever the window's background or alarm colour is.
            target->FillSolidRect(Rect{0, 0, size.cx, size.cy}, 0xFFFFFF);
            m_dScale = kCopyScale;
            m_bScaled = 1;
        } else {
            target->FillSolidRect(Rect{0, 0, size.cx, size.cy}, back);
            m_dScale = 1.0;
            m_bScaled = 0;
        }
    } else {
        // The area comes first, since the page frame draws m_rcPrinted and moves to the origin
        // calculated here.
        ComputePrintedArea(dc);
        DrawPrintedPageFrame(dc);
    }

    CTreeData* layout = doc->SheetActiveLayout();
    if (layout && IsReadyToDraw()) {
        // The fonts grow with the output: 1600 x 1200 gives 2800 / 180 = 15 and a large font of
        // 22. A sum below 1980 gives the minimum of 10 and 15.
        m_nSmallFont = std::max(10, (m_nOutWidth + m_nOutHeight) / 180);
        m_nLargeFont = m_nSmallFont * 3 / 2;
        CTreeData* sheets = nullptr;
        CTreeData* pictures = nullptr;
        CTreeData* report = nullptr;
        // The first child of each kind is taken, and the search ends once all three are found.
        for (CTreeData* c = layout->FirstChild(); c && !(sheets && pictures && report); c = c->Next()) {
            if (c->Kind() == TreeKind::kSheetGroup && !sheets)
                sheets = c;
            else if (c->Kind() == TreeKind::kPictureGroup && !pictures)
                pictures = c;
            else if (c->Kind() == TreeKind::kReport && !report)
                report = c;
        }
        CTreeData* selectedPart = nullptr;
        // The order of this list is the stacking of the groups: pictures lie under sheets, and
        // sheets under the report. An unchecked group is skipped whole, so a selection inside it
        // gets no frame.
        for (CTreeData* group : {pictures, sheets, report}) {
            if (!group || group->GetCheck() == 0)
                continue;
            // The whole group is placed before any of it is drawn; the search goes on after a hit
            // because the remaining objects need their rectangles too.
            for (CTreeData* c = group->FirstChild(); c; c = c->Next())
                if (CTreeData* part = GetSelectedPart(*c))
                    selectedPart = part;
            if (group == sheets)
                DrawSheetGroup(*group, *target);
            else
                DrawObjectGroup(*group, *target);
        }
        // Drawn after all the groups, so no object can cover the frame.
        if (selectedPart)
            DrawSelectionFrame(*selectedPart, *target);
        if (!printing || PrintsFurniture())
            DrawWindowFurniture(*layout, *target);
    }

    if (!printing) {
        // The context drawing on m_picture is closed before the bitmap is put on the screen or the
        // clipboard.
        memory.reset();
        OutputPicture(dc);
    }
}

void CSheetDispView::OutputPicture(DrawContext& dc)
{
    // A copy pass puts nothing on the window, so the request is dropped and another paint is asked
    // for, which draws the window at its own size.
    if (m_bCopyRequest) {
        platform::SetClipboardImage(m_picture);
        m_bCopyRequest = 0;
        Invalidate(false);
        return;
    }
    dc.DrawBitmap(Rect{0, 0, m_nOutWidth, m_nOutHeight}, m_picture);
    if (!IsMainActiveView())
        return;
    PreviewPixels& p = Preview();
    if (p.width != m_nOutWidth || p.height != m_nOutHeight) {
        p.bytes.clear();
        p.width = m_nOutWidth;
        p.height = m_nOutHeight;
    }
    // Multiplied as size_t so that large sizes do not overflow an int; 800 x 600 takes 1,920,000
    // bytes.
    p.bytes.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    m_picture.GetBits(p.bytes.data(), p.bytes.size());
}

bool CSheetDispView::IsMainActiveView() const
{
    // A view without a parent frame, or a frame without a main window, counts as not active.
    platform::ChildFrame* frame = GetParentFrame();
    platform::MdiFrame* main = frame ? frame->GetMainFrame() : nullptr;
    return main && main->GetActiveView() == this;
}

bool CSheetDispView::PrintsFurniture() const { return SysData().m_bPrintThumbnail == 1; }

int CSheetDispView::TrackerModeOf(const CTreeData& part)
{
    switch (part.Kind()) {
    case TreeKind::kLine: return CRectTrackerEx::kModeLine;
    case TreeKind::kComment: return CRectTrackerEx::kModeHorizontal;
    case TreeKind::kCameraSheet:
    case TreeKind::kCameraSheet2:
        // The camera sheet's own record chooses the mode; a value outside 0 to 2 falls back to 0,
        // as for the other kinds.
        switch (part.Record().I32(LayoutField::kCameraSizing)) {
        case 0: return CRectTrackerEx::kModeCorners;
        case 1: return 4;
        case 2: return 7;
        default: return 0;
        }
    default: return 0;
    }
}

void CSheetDispView::DrawSelectionFrame(CTreeData& part, DrawContext& dc)
{
    SheetViewDocument* doc = SheetDocument();
    const int32_t kind = part.Kind();
    CTreeData* framed = IsSheetChannel(kind) && part.Parent() ? part.Parent() : &part;
    Rect rc = ObjectRectOf(*framed);
    const int style = TrackerModeOf(part);
    CRectTrackerEx& tracker = doc->SheetSelectionTracker();
    tracker.m_rect = rc;
    tracker.m_nMode = style;
    // Scaled output, meaning a printed page or the clipboard copy, carries no visible selection
    // marks.
    if (m_bScaled)
        return;
    const bool design = SysData().IsDesignMode() != 0;
    // The two colours of each ring are for the top left and the bottom right edges. Light and dark
    // change places between the outer and the inner ring, which gives a raised ridge; it is yellow
    // in design mode and grey otherwise.
    const COLORREF outer[2] = {design ? 0x7FFFFFu : 0xFFFFFFu, design ? 0x007F7Fu : 0x7F7F7Fu};
    const COLORREF middle[2] = {design ? 0x00FFFFu : 0xFFFFFFu, design ? 0x00FFFFu : 0xFFFFFFu};
    const COLORREF inner[2] = {design ? 0x007F7Fu : 0x7F7F7Fu, design ? 0x7FFFFFu : 0xFFFFFFu};
    if (style == 2) {
        dc.Draw3dRect(rc, middle[0], middle[1]);
    } else if (style != 1) {
        // Each ring lies one pixel further in: with the left edge at 100 they stand at 101, 102
        // and 103.
        for (const COLORREF* ring : {outer, middle, inner}) {
            rc.Deflate(1);
            dc.Draw3dRect(rc, ring[0], ring[1]);
        }
    }
    if (design) {
        const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
        tracker.DrawTracker(dc);
        dc.SetBkMode(oldMode);
    }
}

void CSheetDispView::DrawObjectGroup(CTreeData& group, DrawContext& dc)
{
    // SetUpSheetDrawInfo and LibraryContextOf take the sheet options from this group, so it must
    // be set before the first child is drawn.
    m_pCurrentGroup = &group;
    std::vector<CTreeData*> children;
    for (CTreeData* c = group.FirstChild(); c; c = c->Next())
        children.push_back(c);
    std::vector<char> pending(children.size(), 1);
    CTreeData* lastDrawn = nullptr;
    // A selection sort that draws as it goes: each pass takes the lowest order still pending.
    // Orders 5, 2 and hidden draw the second child first and number it 0, then the first as 1; the
    // hidden one keeps its value.
    for (size_t pass = 0; pass < children.size(); ++pass) {
        size_t best = children.size();
        int32_t bestOrder = 0;
        for (size_t j = 0; j < children.size(); ++j) {
            if (!pending[j])
                continue;
            const int32_t order = children[j]->Record().I32(CTreeRecord::kDrawOrder);
            if (order >= kHiddenOrder)
                continue;
            // The strict comparison lets children of equal order keep their order in the tree.
            if (best == children.size() || order < bestOrder) {
                best = j;
                bestOrder = order;
            }
        }
        // Only hidden children are left.
        if (best == children.size())
            break;
        CTreeData& node = *children[best];
        SetUpSheetDrawInfo(node, dc);
        // Unchecked children are numbered too, although SetUpSheetDrawInfo draws nothing for them,
        // so they keep their place in the stack.
        node.Record().SetI32(CTreeRecord::kDrawOrder, int32_t(pass));
        pending[best] = 0;
        if (IsDrawnMain(node.Kind()))
            lastDrawn = &node;
    }
    // A group without sheets (pictures, the report) leaves the request for the sheets.
    if (m_bReselectPending && lastDrawn) {
        // Cleared before the call, so one request leads to one reselection even if selecting a
        // node comes back here.
        m_bReselectPending = 0;
        Reselect(lastDrawn);
    }
}

void CSheetDispView::Reselect(CTreeData* lastDrawn)
{
    SheetViewDocument* doc = SheetDocument();
    // Read before it is overwritten, because the choice below depends on the old object. The new
    // one is recorded even when there is no document.
    CTreeData* previous = m_pCurrentMainObject;
    m_pCurrentMainObject = lastDrawn;
    if (!doc)
        return;
    // A channel stands for its sheet.
    if (previous && IsSheetChannel(previous->Kind()) && previous->Parent())
        doc->SelectSheetNode(previous->Parent());
    else
        doc->SelectSheetNode(lastDrawn);
}

// ---- one object ------------------------------------------------------------------------------

void CSheetDispView::SetUpSheetDrawInfo(CTreeData& node, DrawContext& dc)
{
    using namespace TreeKind;
    // Must come before the border is worked out, which depends on the scale.
    SetUpScaledOutput(dc);
    if (node.GetCheck() == 0)
        return;
    Rect rc = ObjectRectOf(node);
    const int32_t kind = node.Kind();
    // Outside a group pass there may be no current group, and the node's parent takes its place.
    const SheetOptions options = SheetOptionsOf(node, m_pCurrentGroup ? m_pCurrentGroup : node.Parent());
    int border = 0;
    // Four pixels on the screen; the copy scale of 1.8 gives int(7.2) = 7. With the frame off it
    // stays 0, and the sheet's content uses the whole rectangle.
    if (!options.frameOff)
        border = m_bScaled ? int(m_dScale * 4.0) : 4;
    auto frame = [&](COLORREF colour) {
        // The strips come first because the edge lines lie on the same outer pixels.
        FillBorderStrips(dc, rc, border, colour);
        if (options.frameOff)
            return;
        if (m_bScaled)
            DrawFrame3d(int(m_dScale), dc, rc, colour, 0);
        else
            dc.Draw3dRect(rc, 0xFFFFFF, 0x000000);
    };
    switch (kind) {
    case kYtSheet:
    case kXySheet:
    case kDigitalSheet:
    case kBarSheet:
        frame(FrameColourOf(kind));
        DrawSheet(node, dc);
        break;
    case kCameraSheet:
        // The camera object draws its own frame, so the shared one is not used here.
        DrawCameraObject(node, dc);
        break;
    case kFftSheet: {
        frame(kLibraryColour);
        // The display runs the analysis object it shows; that object lives
        // under the project's analysis group, not above the sheet.
        int64_t position = 0;
        // In a state without a position the analysis is not run, but the sheet is still drawn
        // below.
        if (FftPosition(position))
            if (CTreeObject* display = node.Object())
                display->DoProcess(position);
        DrawFftSheet(node, rc, border, dc);
        break;
    }
    case kMapSheet:
        // The device list is brought up to date before the sheet is drawn from it.
        node.UpdateMapSheetDevices();
        frame(kLibraryColour);
        DrawMapSheet(node, rc, border, dc);
        break;
    case kPicture:
        DrawPicture(node, rc, dc);
        break;
    case kComment:
        DrawComment(node, rc, dc);
        break;
    case kLine:
        DrawLineObject(dc, node, rc.TopLeft(), rc.BottomRight(), std::max(1, int(m_dScale)),
                       (m_nOutWidth + m_nOutHeight) / 100);
        break;
    default:
        break;
    }
}

bool CSheetDispView::FftPosition(int64_t& position) const
{
    // The position is a fixed -1 or -2 depending on the kind of run state; in the remaining states
    // it is left unset and must not be read.
    switch (SysData().m_nRunState) {
    case RUNSTATE_MONITOR:
    case RUNSTATE_DEV_RECORD:
    case RUNSTATE_DEV_RECORD_END:
        position = -1;
        return true;
    case RUNSTATE_PC_RECORD:
    case RUNSTATE_PC_RECORD_END:
        position = -2;
        return true;
    default:
        return false;
    }
}

void CSheetDispView::FillSheetRange(CSheetDrawInfo& info) const
{
    // The recording test is a range, so it depends on the numeric order of the run states: any
    // value from RUNSTATE_DEV_RECORD to RUNSTATE_PC_RECORD_END counts as recording.
    const int state = SysData().m_nRunState;
    if (state == RUNSTATE_MONITOR)
        info.SetDispMode(SHEET_DISP_MONITOR);
    else if (state >= RUNSTATE_DEV_RECORD && state <= RUNSTATE_PC_RECORD_END)
        info.SetDispMode(SHEET_DISP_RECORD);
    else
        info.SetDispMode(SHEET_DISP_IDLE);
}

std::unique_ptr<CSheetDrawInfo> CSheetDispView::NewSheetDrawInfo() const { return std::make_unique<CSheetDrawInfo>(); }

platform::COLORREF CSheetDispView::LabelColourOn(COLORREF back)
{
    // The weights add up to 1000, so the limit is a brightness of 128. Grey 0x606060 gives 96000
    // and white text; 0x808080 gives exactly 128000 and black text.
    const int r = int(back & 0xFF), g = int((back >> 8) & 0xFF), b = int((back >> 16) & 0xFF);
    return 299 * r + 587 * g + 114 * b >= 128000 ? 0x000000 : 0xFFFFFF;
}

LibrarySheetContext CSheetDispView::LibraryContextOf(CTreeData& node, const Rect& rect, DrawContext& dc) const
{
    const SheetOptions options = SheetOptionsOf(node, m_pCurrentGroup ? m_pCurrentGroup : node.Parent());
    const bool map = node.Kind() == TreeKind::kMapSheet;
    LibrarySheetContext c;
    // The context holds a pointer to dc, so it may not outlive the drawing context.
    c.dc = &dc;
    c.rect = rect;
    c.unit = int(m_dScale);
    // A map sheet draws on black with the default grid colour; the graph
    // takes the window's sheet colours.
    c.back = map ? 0 : m_crSheetBack;
    c.frameLine = map ? 0x606060 : m_crGrid;
    // The graph writes its axis numbers in the label colour straight onto
    // the sheet: white on a dark sheet, black on a light one.
    c.labelFont = LabelColourOn(c.back);
    c.titleBarBack = kTitleBarColour;
    c.titleBarVisible = options.titleOff ? 0 : 1;
    c.frameLineVisible = options.frameOff ? 0 : 1;
    c.printerMode = m_bScaled;
    c.titleInfo = m_bAnaTitleInfo;
    c.large = SheetFont(m_nLargeFont);
    c.medium = SheetFont((m_nSmallFont + m_nLargeFont) / 2);
    c.small = SheetFont(m_nSmallFont);
    // One flag for every child in tree order, unchecked ones included, so that an index here is
    // the child's position.
    for (CTreeData* child = node.FirstChild(); child; child = child->Next())
        c.channelVisible.push_back(child->GetCheck() != 0 ? 1 : 0);
    // The large font's height is the upper limit, and a narrow sheet gets less. At scale 1 with
    // fonts 16 and 24, a width of 400 gives min(24, 40) = 24, and a width of 40 gives min(24, 22)
    // = 22.
    c.titleBarHeight = std::min(m_nLargeFont, rect.Width() / 20 + int(4 * m_dScale) + m_nSmallFont);
    return c;
}

void CSheetDispView::DrawFftSheet(CTreeData& node, Rect rc, int border, DrawContext& dc)
{
    // rc is a copy, so shrinking it to the inside of the border leaves the caller's rectangle
    // alone.
    rc.Deflate(border);
    CTreeObject* display = node.Object();
    if (!display)
        return;
    const LibrarySheetContext context = LibraryContextOf(node, rc, dc);
    CDrawInfo info;
    FillLibrarySheetContext(info, context);
    display->OnDrawGraph(&info);
}

void CSheetDispView::DrawMapSheet(CTreeData& node, Rect rc, int border, DrawContext& dc)
{
    rc.Deflate(border);
    // Without the mapping product the sheet still draws itself: its frame,
    // title and the words that say why there is no map, rather than a
    // black box that says nothing.
    CTreeObject* sheet = node.Object();
    if (!sheet)
        return;
    const LibrarySheetContext context = LibraryContextOf(node, rc, dc);
    // Made through the virtual method so that a derived view can supply its own type; it lives
    // until the sheet has been drawn.
    std::unique_ptr<CSheetDrawInfo> info = NewSheetDrawInfo();
    FillLibrarySheetContext(*info, context);
    FillSheetRange(*info);
    sheet->OnDrawSheet(info.get());
}

void CSheetDispView::DrawPicture(CTreeData& node, const Rect& rc, DrawContext& dc)
{
    CTreeObject* picture = node.Object();
    platform::Bitmap bitmap;
    // A missing, failed or empty picture draws nothing, and the object has no frame to show in its
    // place.
    if (!picture || !picture->GetPicture(bitmap) || bitmap.IsNull())
        return;
    // The picture is stretched onto the object; with scaled output through a
    // copy of its own, as a printer cannot read back a bitmap it was given.
    const int oldMode = dc.SetStretchBltMode(platform::COLORONCOLOR);
    dc.DrawBitmap(rc, bitmap);
    dc.SetStretchBltMode(oldMode);
}

// The leading :: is required: inside the class the plain name finds this member, whose parameters
// come in another order.
void CSheetDispView::DrawComment(CTreeData& node, const Rect& rc, DrawContext& dc) { ::DrawComment(dc, node, rc); }

void CSheetDispView::DrawCameraObject(CTreeData& node, DrawContext& dc)
{
    const Rect rc = ObjectRectOf(node);
    constexpr int b = 4;
    // Black stays visible whenever one of the returns below is taken, so a camera without an image
    // still shows as a framed box.
    dc.FillSolidRect(rc, 0);
    FillBorderStrips(dc, rc, b, 0x808080);
    if (m_bScaled)
        DrawFrame3d(int(m_dScale), dc, rc, 0xFFFFFF, 0);
    else
        dc.Draw3dRect(rc, 0xFFFFFF, 0);
    SheetViewDocument* doc = SheetDocument();
    // The device number comes from the stored record and may no longer fit the document, so it is
    // checked against the device count before use.
    const int32_t number = node.Record().I32(LayoutField::kCameraDevice);
    CTreeData* deviceNode =
        doc && number >= 0 && number < doc->SheetDeviceCount() ? doc->SheetDeviceNode(number) : nullptr;
    CDevice* device = deviceNode ? deviceNode->Device() : nullptr;
    DEVICE_IMAGE_INFO image{};
    if (!device || !device->GetImageInfo(&image) || image.width <= 0 || image.height <= 0)
        return;
    platform::Bitmap bitmap;
    if (!bitmap.Create(image.width, image.height))
        return;
    {
        // The inner block ends this context before the bitmap is drawn elsewhere. The device draws
        // at the image's own size, and the scaling to the sheet happens afterwards in one step.
        DrawContext imageDc(bitmap);
        Rect whole{0, 0, image.width, image.height};
        device->DrawImage(&imageDc, &whole, CameraImagePosition(), nullptr);
    }
    Rect inside = rc;
    inside.Deflate(b);
    const int oldMode = dc.SetStretchBltMode(platform::HALFTONE);
    dc.DrawBitmap(inside, bitmap);
    dc.SetStretchBltMode(oldMode);
}

// ---- furniture --------------------------------------------------------------------------------

void CSheetDispView::DrawWindowFurniture(CTreeData& layout, DrawContext& dc)
{
    // Only a window entry carries the selector strip; for another kind m_rcSelector keeps its last
    // value.
    if (layout.Kind() != TreeKind::kWindowEntry)
        return;
    SetUpScaledOutput(dc);
    const int w = m_nOutWidth, h = m_nOutHeight;
    // Whole-number fractions of the output: 1000 x 500 gives left 19, top 9, right 981 and bottom
    // 31.
    const int L = w / 50 - 1, T = h / 50 - 1, R = w - L, B = 3 * h / 50 + 1;
    m_rcSelector = Rect{L, T, R, B};
    dc.Draw3dRect(m_rcSelector, 0x000000, 0xFFFFFF);
}

bool CSheetDispView::RunDecimalPointDialog()
{
    // Leaving the dialog without OK changes no channel and asks for no repaint.
    if (GetSettingsPages().RunModalPage(SettingsPageKind::DecimalPoint, nullptr, nullptr, nullptr) != platform::IDOK)
        return false;
    const int places = SysData().m_nDecimalPoint;
    if (SheetViewDocument* doc = SheetDocument()) {
        for (int d = 0; d < doc->SheetDeviceCount(); ++d) {
            CTreeData* node = doc->SheetDeviceNode(d);
            // Amplifier channels are numbered from 1, so the loop includes GetAmpNum itself.
            if (CDevice* device = node ? node->Device() : nullptr)
                for (int ch = 1; ch <= device->GetAmpNum(); ++ch)
                    device->SetAmpDecPoint(ch, places);
        }
        if (CCalc* calc = doc->SheetCalc())
            calc->SetDecimalPoint(places);
    }
    // The repaint is asked for even without a document.
    Invalidate(false);
    return true;
}
