// CAnalyseDispView: the mouse on an analysis window, where it differs from
// the acquisition window's. A press is refused while the window holds no
// data. In a Y-T graph a press on a cursor or on the position line moves it
// with the mouse; any other press there starts a zoom rectangle, which opens
// the zoom window on that part of the graph (or gives the open one the new
// part). A right drag over a Y-T graph or the thumbnail strip selects the
// time range to show. The thumbnail strip's position line and shown range
// follow the mouse, and a click on the time labels under the selected graph
// lets the user type the shown start or end. The scroll bars of the data
// table and the auto-run control take their presses first.

#include "app/analysis/AnalyseDispView.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoom.h"
#include "app/analysis/ScrollBars.h"
#include "platform/ui/SystemInfo.h"
#include "app/draw/DrawPrimitives.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "graph/DisplayDevice.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

using platform::Point;
using platform::Rect;

namespace {

// A COLORREF keeps red in its lowest byte and blue in its third, so 0x00FFFF is yellow (red plus
// green), 0x000080 a dark red and 0x0000FF full red.
constexpr platform::COLORREF kYellow = 0x00FFFF;
constexpr platform::COLORREF kZoomSelection = 0x000080;
constexpr platform::COLORREF kRangeSelection = 0x0000FF;
constexpr int kRangeSelectionTransparency = 50;
// A move this far from the press (in x or y) drags.
constexpr int kDragSlack = 2;

// The limit itself still counts as a click: with a slack of 2, a move by (2, 2) is not beyond,
// while (3, 0) is. One axis is enough, so a purely horizontal or vertical pull is a drag too.
bool Beyond(Point a, Point b) { return std::abs(a.x - b.x) > kDragSlack || std::abs(a.y - b.y) > kDragSlack; }

Rect PlotOf(const CTreeData& entry) { return SheetPainter::LoadRect(entry, SheetChannelField::kPlotRect); }

// The strip's rectangle lies in the layout record as four 32-bit values in a row, 4 bytes apart:
// left, top, right, bottom.
Rect StripOf(const CTreeData& layout)
{
    const CTreeRecord& r = layout.Record();
    return Rect{r.I32(LayoutEntryField::kStripRect), r.I32(LayoutEntryField::kStripRect + 4),
                r.I32(LayoutEntryField::kStripRect + 8), r.I32(LayoutEntryField::kStripRect + 12)};
}

// Maps a sample onto a pixel column counted from the strip's left end, so that the first sample
// falls on column 0 and the last on column width - 1. With 1001 samples on 101 pixels, sample 500
// gives 500 * 100 / 1000 = 50. Below two samples or two pixels a divisor here or in StripPosition
// would be 0 or negative, hence the early 0. The product is formed in 128 bits because position
// times width may exceed 64.
int32_t StripPixel(int64_t position, int64_t width, int64_t total)
{
    if (total < 2 || width < 2)
        return 0;
    return int32_t(__int128(std::clamp<int64_t>(position, 0, total - 1)) * (width - 1) / (total - 1));
}

int64_t StripPosition(int64_t pixel, int64_t width, int64_t total)
{
    if (total < 2 || width < 2)
        return 0;
    // The reverse of StripPixel: with 1001 samples on 101 pixels, column 50 gives 50 * 1000 / 100
    // = 500. Both directions cut the fraction off, so a sample sent to a pixel and back need not
    // return unchanged. A pixel left or right of the strip is held at the first or last sample.
    return std::clamp<int64_t>(int64_t(__int128(pixel) * (total - 1) / (width - 1)), 0, total - 1);
}

// 1 for the first of the sheet's channels.
int ChannelNumber(const CTreeData& entry)
{
    int n = 1;
    // Counts the siblings that come before the entry in its parent's child list, whatever their
    // kind: the third child gives 3. An entry without a parent gives 1.
    for (const CTreeData* c = entry.Parent() ? entry.Parent()->FirstChild() : nullptr; c && c != &entry; c = c->Next())
        ++n;
    return n;
}

// A press this close to the strip's position line, or to an edge of its
// shown range, takes it (the strip is too low for the trackers' own edge handles).
constexpr int kLineGrab = 6;
// The line gets the wider reach of the two, and the callers test it before the range, so a press
// near both takes the line.
constexpr int kEdgeGrab = 4;

// Which part of a strip tracker at r the point takes: its left or right
// edge, its middle, or nothing.
int StripHit(const Rect& r, Point p, int grab)
{
    using T = platform::RectTracker;
    // The top row belongs to the tracker and the bottom row does not. An all-zero rectangle means
    // there is no tracker to take.
    if (r == Rect{} || p.y < r.top || p.y >= r.bottom)
        return T::hitNothing;
    // A line has no edges, so left and right here only tell on which side of it the press fell:
    // with the line at 80, a press at 77 is hitLeft, 83 is hitRight, 80 is hitMiddle and 87
    // misses.
    if (r.left == r.right) // a line
        return std::abs(p.x - r.left) > grab ? T::hitNothing : p.x < r.left ? T::hitLeft : p.x > r.left ? T::hitRight
                                                                                                            : T::hitMiddle;
    // The right edge is tested before the left, so in a range narrower than the grab distance the
    // right edge wins: for a range from 50 to 52, a press at 51 takes the right one.
    if (std::abs(p.x - r.right) <= grab)
        return T::hitRight;
    if (std::abs(p.x - r.left) <= grab)
        return T::hitLeft;
    return r.left < p.x && p.x < r.right ? T::hitMiddle : T::hitNothing;
}

// Whether text starts with a number (after blanks), as the time labels read it.
bool StartsWithNumber(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    std::strtod(s, &end);
    // strtod leaves its end pointer at the start when it could read nothing. Trailing text does no
    // harm: "12abc" counts as 12, the same value atof takes from it in TimeTextToPosition.
    return end != s;
}

} // namespace

// ---- the shown range asked for ---------------------------------------------------------------

bool CAnalyseDispView::ExecutePositionRequest()
{
    // Turns one pending wish, either a strip drag or a typed or selected range, into new start,
    // end and current samples in the window's record. The source is chosen by the interaction
    // mode, reduced to a request code with up to two positions, and the switch then applies it so
    // that the range stays inside the recording and at least one sample long. The result tells
    // whether anything moved.
    CAnalyseDoc* doc = Doc();
    CTreeData* window = doc ? doc->GetWindowNode() : nullptr;
    const int64_t n = doc ? doc->GetTotalSamples() : 0;
    if (!window || !doc->GetActiveDisplayNode() || n < 2)
        return false;
    CTreeRecord& r = window->Record();
    const int64_t oldStart = r.I64(CAnalyseDoc::kDisplayStart), oldEnd = r.I64(CAnalyseDoc::kDisplayEnd);
    const int64_t oldCurrent = r.I64(CAnalyseDoc::kDisplayCurrent);
    int64_t start = oldStart, end = oldEnd, current = oldCurrent;
    const int32_t w = doc->m_nThumbWidth;

    int code = 0;
    int64_t a = 0, b = 0;
    const int mode = doc->m_nInteractionMode;
    if (mode >= 1 && mode <= 3) {
        // The strip's position line follows the mouse.
        code = CAutoRunCtrl::kRequestPosition;
        // Modes 1 to 3 come from a press on the position line and act on every call, so the line
        // and the shown range move while the button is still down.
        a = StripPosition(doc->m_nThumbCursor, w, n);
    } else if (mode >= 4 && mode <= 6) {
        // The shown range's edges move once the mouse let go of them.
        if (doc->m_bInteractionReset) {
            // Until the reset flag is set the code stays 0 and the switch leaves through its
            // default, with the record untouched. Only the edge named by the mode is taken from
            // its pixel; the other keeps its exact sample, which a trip through the strip's pixels
            // could shift.
            a = StripPosition(doc->m_nThumbStart, w, n);
            b = StripPosition(doc->m_nThumbEnd, w, n);
            code = mode == 4 ? CAnalyseDoc::kRequestStart : mode == 5 ? CAnalyseDoc::kRequestEnd
                                                                      : CAnalyseDoc::kRequestRange;
            // The end is built from the stored span and not from the right edge's pixel, whose
            // rounding could change the length. With a span of 300 and 1000 samples, a start at
            // 200 gives the end 500; a start at 900 is cut to the last sample, 999.
            if (mode == 6) // moved whole: it keeps its length
                b = std::min(a + std::max<int64_t>(doc->m_nInteractionSpan, 1), n - 1);
        }
    } else {
        code = doc->m_nDispRequest;
        a = doc->m_nRequestPos;
        b = doc->m_nRequestEnd;
        // A request is used once. While a strip drag is active this branch is not reached, so a
        // request set meanwhile waits for a later call.
        doc->m_nDispRequest = 0;
    }
    // This stands after the branch above because modes 4 to 6 need the flag to see that the drag
    // has ended. Clearing mode and flag together makes the next call look at ordinary requests
    // again.
    if (doc->m_bInteractionReset) {
        doc->m_bInteractionReset = false;
        doc->m_nInteractionMode = 0;
    }

    switch (code) {
    case CAutoRunCtrl::kRequestPosition: {
        // The shown range moves with the position, keeping its length.
        const int64_t length = std::clamp<int64_t>(end - start, 0, n - 1);
        // For a range of 100 to 300, position 350 lies past the end and moves the range to 150 to
        // 350; position 40 lies before the start and gives 40 to 240. A position inside the range
        // leaves both ends alone.
        current = std::clamp<int64_t>(a, 0, n - 1);
        if (current < start) {
            start = current;
            end = std::min(start + length, n - 1);
        } else if (current > end) {
            end = current;
            start = std::max<int64_t>(end - length, 0);
        }
        break;
    }
    case CAnalyseDoc::kRequestStart:
        // The start stops one sample short of the end: with the end at 300, a request for 500
        // gives 299. The current position is pushed along if the new start passes it.
        start = std::clamp<int64_t>(a, 0, std::max<int64_t>(end - 1, 0));
        current = std::max(current, start);
        break;
    case CAnalyseDoc::kRequestEnd:
        // The mirror of the start: the end stays at least one sample after the start and at most
        // on the last sample, n - 1, and pulls the current position back with it.
        end = std::clamp<int64_t>(b, std::min(start + 1, n - 1), n - 1);
        current = std::min(current, end);
        break;
    case CAnalyseDoc::kRequestRange:
        start = std::clamp<int64_t>(a, 0, n - 1);
        end = std::clamp<int64_t>(b, 0, n - 1);
        if (start > end)
            std::swap(start, end);
        // Both ends on one sample would be a range of length 0. It grows to the left where it can:
        // 40 to 40 becomes 39 to 40, while 0 to 0 has no sample before it and becomes 0 to 1.
        if (start == end) {
            if (start == 0)
                end = 1;
            else
                --start;
        }
        current = std::clamp(current, start, end);
        break;
    default:
        return false;
    }
    r.SetI64(CAnalyseDoc::kDisplayStart, start);
    r.SetI64(CAnalyseDoc::kDisplayEnd, end);
    r.SetI64(CAnalyseDoc::kDisplayCurrent, current);
    // The strip's pixels are worked out again from the samples just stored, so the trackers show
    // the range as it was limited and not where the mouse left them. This happens even when the
    // record did not change.
    doc->m_nThumbStart = StripPixel(start, w, n);
    doc->m_nThumbEnd = StripPixel(end, w, n);
    doc->m_nThumbCursor = StripPixel(current, w, n);
    return start != oldStart || end != oldEnd || current != oldCurrent;
}

void CAnalyseDispView::ApplyStripDrag()
{
    CAnalyseDoc* doc = Doc();
    // A false result means the record already held these values or there was nothing to apply; the
    // caches are then left alone and nothing is redrawn. Otherwise the loop runs up to and
    // including the device count, since the last index is the calculation cache.
    if (!doc || !ExecutePositionRequest())
        return;
    // The caches follow the new range (the calculation cache too).
    for (int d = 0; d <= doc->GetDeviceCount(); ++d)
        doc->NormalizeDisplayRange(d);
    Invalidate(false);
}

// ---- left button ---------------------------------------------------------------------------------

bool CAnalyseDispView::PressTableBars(uint32_t flags, Point pt)
{
    // A bar takes the press only while the table shows it.
    CAnalyseDoc* doc = Doc();
    // Both bars are offered the press, and whether one took it is read from its pressed part
    // afterwards. The value OnButtonDown returns is the scroll position and says nothing about a
    // hit.
    bool hit = false;
    if (doc && doc->m_pScrollBar64 && m_bBar64Shown) {
        m_nScrollPos64 = doc->m_pScrollBar64->OnButtonDown(flags, pt.x, pt.y);
        hit = doc->m_pScrollBar64->GetPressedPart() != ViewScrollBar::kNoPart;
    }
    if (doc && doc->m_pScrollBar32 && m_bBar32Shown) {
        m_nScrollPos32 = doc->m_pScrollBar32->OnButtonDown(flags, pt.x, pt.y);
        hit = hit || doc->m_pScrollBar32->GetPressedPart() != ViewScrollBar::kNoPart;
    }
    if (hit)
        Invalidate(false);
    return hit;
}

void CAnalyseDispView::OnLButtonDblClk(uint32_t flags, Point pt)
{
    // A quick second click on a bar comes as a double click: it is one
    // more press of the bar, never a switch of the design mode.
    if (PressTableBars(flags, pt))
        return;
    CSheetDispView::OnLButtonDblClk(flags, pt);
}

bool CAnalyseDispView::OnMouseWheel(uint32_t, int delta, Point pt)
{
    // Over a data table the wheel scrolls its rows, as its bar's arrows do.
    CAnalyseDoc* doc = Doc();
    if (!doc || !doc->m_pScrollBar64 || !m_bBar64Shown || !m_rcTable.Contains(pt) || SysData().IsDesignMode())
        return false;
    // The wheel may report less than a whole notch of 120, so the rest is carried over. Two turns
    // of 80 give 0 notches and then 1, with 40 left. Integer division cuts toward zero, so a turn
    // the other way adds up in the same manner.
    m_nWheelDelta += delta;
    const int notches = m_nWheelDelta / 120;
    m_nWheelDelta -= notches * 120;
    // A partial turn is still reported as handled, because the table has already counted it.
    if (notches == 0)
        return true;
    ScrollBar64& bar = *doc->m_pScrollBar64;
    // A positive delta turns away from the user and lowers the position, toward the first rows.
    // Each notch moves at least one row, even where the system setting gives 0 or less. The
    // position is read back from the bar on the next line, so the view keeps what the bar
    // accepted.
    bar.SetPosition(bar.GetPosition() - int64_t(notches) * std::max(1, platform::GetWheelScrollLines()));
    m_nScrollPos64 = bar.GetPosition();
    Invalidate(false);
    return true;
}

void CAnalyseDispView::OnLButtonDown(uint32_t flags, Point pt)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    // All four points start at the press, before any test that may refuse it. After a refused
    // press the rectangle of an open zoom window is therefore overwritten here, and OnLButtonUp
    // restores it from the saved previous points.
    m_mouse.press = m_mouse.current = m_mouse.first = m_mouse.second = pt;
    if (doc->GetTotalSamples() == 0) {
        SysData().SetLastErrorText(AnalyseString(IDS_ANA_NO_DATA), kYellow);
        return;
    }
    // Marks the press as this view's own. A press refused above for want of data does not get
    // here, and OnLButtonUp tells the two apart by this flag.
    m_mouse.pressPending = true;
    // A mode still set belongs to a zoom drag that has not ended; this press starts nothing new.
    if (m_mouse.mode != 0) {
        m_mouse.selectionNode = nullptr;
        Invalidate(false);
        return;
    }
    if (PressTableBars(flags, pt))
        return;
    CTreeData* layout = ActiveLayout();
    // The strip and the auto-run control are tried only where no object and no handle of the
    // selected sheet lies under the mouse, so those keep priority over them.
    if (layout && !ObjectAt(pt) && doc->SheetSelectionTracker().HitTest(pt) < 0) {
        if (PressStripTrackers(pt))
            return;
        if (doc->m_autoRun.OnButtonDown(pt))
            Invalidate(false);
    }
    CSheetDispView::OnLButtonDown(flags, pt);
    // A line of an FFT graph is taken where it was pressed: the first move
    // of a quick drag may land beyond the line's reach.
    m_mouse.fftLine = 0;
    if (CTreeData* object = layout && !SysData().IsDesignMode() ? ObjectAt(pt) : nullptr;
        object && (object->Kind() == TreeKind::kFftSheet || object->Kind() == TreeKind::kFftChannel))
        if (CDisplayDevice* display = SelectedFftDisplay())
            m_mouse.fftLine = display->GetOnCursorLine(pt);
    // In "Data display" and on a sheet of divided display no zoom rectangle is drawn.
    if (doc->GetWaveMode() == 0 || m_bDivDisplay == 1)
        m_mouse.mode = 0;
}

// Translates the part that was hit into the interaction mode ExecutePositionRequest works by: 1 to
// 3 for the position line, 4 for the range's start, 5 for its end, 6 for the whole range. The line
// is tested first because it can lie inside the range, whose middle would otherwise take the
// press. m_mouse.stripTracker remembers which tracker runs: 1 for the line, 2 for the range.
bool CAnalyseDispView::PressStripTrackers(Point pt)
{
    CAnalyseDoc* doc = Doc();
    int mode = 0;
    const int line = StripHit(doc->m_thumbLine.m_rect, pt, kLineGrab);
    if (line != platform::RectTracker::hitNothing) {
        mode = line == platform::RectTracker::hitRight ? 2 : line == platform::RectTracker::hitLeft ? 1 : 3;
        doc->m_thumbLine.BeginTrack(line, pt, false);
        m_mouse.stripTracker = 1;
    } else {
        const int area = StripHit(doc->m_thumbArea.m_rect, pt, kEdgeGrab);
        if (area == platform::RectTracker::hitNothing)
            return false;
        mode = area == platform::RectTracker::hitRight ? 5 : area == platform::RectTracker::hitLeft ? 4 : 6;
        doc->m_thumbArea.BeginTrack(area, pt, false);
        m_mouse.stripTracker = 2;
    }
    doc->SetInteractionMode(mode);
    return true;
}

// Decides what a press in a Y-T channel begins. If it hits a cursor or the position line,
// pickSheet is set and OnMouseMove moves that line; otherwise mode becomes 1, a zoom rectangle
// that has not moved yet. pickSheet is cleared first, so after any early return no line is held.
void CAnalyseDispView::PickInGraph(Point p, CTreeData* clicked)
{
    CAnalyseDoc* doc = Doc();
    m_mouse.pickSheet = nullptr;
    if (!doc || !clicked || clicked->Kind() != TreeKind::kYtChannel || !clicked->Parent())
        return;
    CTreeData& sheet = *clicked->Parent();
    const Rect plot = PlotOf(*clicked);
    const AnalyseDisplayRange shown = doc->GetDisplayRange();
    const CTreeRecord& rec = sheet.Record();
    // The range must be the member and not a local: the tracker is handed its address, and
    // OnMouseMove reads the moved cursors and position back from the same place after each Track.
    DataAreaRange& range = m_mouse.pickRange;
    // A cursor beyond the shown range is grabbed where it is drawn, at the edge.
    const auto [a, b] = ShownCursors(rec, shown);
    range = DataAreaRange{shown.first, shown.last, shown.current, a, b, rec.I32(SheetField::kCursorShown) != 0};
    if (doc->GetWaveMode() == 1 &&
        doc->m_dataArea.SetupPick(plot, &range, p) != CRectTrackerDataArea::kNone) {
        m_mouse.pickSheet = &sheet;
        return;
    }
    doc->m_dataArea.m_nPick = CRectTrackerDataArea::kNone;
    m_mouse.mode = 1;
    m_mouse.selectionNode = nullptr;
    // Only a press between the plot's left and right sides names the sheet to zoom; one beside the
    // plot, such as on the scale, still sets mode 1 for the label test that follows.
    if (plot.left <= p.x && p.x <= plot.right) {
        m_mouse.zoomSheet = &sheet;
        m_mouse.graphLeft = plot.left;
        m_mouse.graphRight = plot.right;
    }
}

void CAnalyseDispView::EditYtLabel(Point p, CTreeData* clicked)
{
    // The pick comes first because it decides whether an editor may open at all. It may also leave
    // mode at 1, which has to be taken back below once an editor has run.
    PickInGraph(p, clicked);
    // A cursor being moved opens no editor under it.
    if (m_mouse.pickSheet)
        return;
    CAnalyseDoc* doc = Doc();
    if (!doc || doc->GetWaveMode() != 1 || m_bDivDisplay != 0)
        return;
    bool edited = false;
    if (HitTestChannelLabels(p) != 0) {
        CSheetDispView::EditYtLabel(p, clicked);
        edited = true;
    } else {
        edited = EditTimeLabel(p);
    }
    // The editor took the press and its release: no zoom rectangle follows.
    if (edited)
        m_mouse.mode = 0;
    Invalidate(false);
}

void CAnalyseDispView::EditOtherLabel(Point p, CTreeData* selected)
{
    CAnalyseDoc* doc = Doc();
    if (selected && selected->Kind() == TreeKind::kFftChannel) {
        EditFftLabel(p, *selected);
        Invalidate(false);
        return;
    }
    // The time labels lie under the graph, outside every channel's band.
    if (doc && selected && selected->Kind() == TreeKind::kYtSheet && doc->GetWaveMode() == 1 && m_bDivDisplay == 0 &&
        EditTimeLabel(p))
        Invalidate(false);
}

// Converts a time in seconds to a sample number. The unit says what the interval is counted in: -1
// for microseconds, 0 for milliseconds, 1 for seconds. For example "0.25" with an interval of 10
// ms gives 0.25 * 1000 / 10 = 25. An unknown unit or an interval of 0 gives 0.
int64_t CAnalyseDispView::TimeTextToPosition(const std::string& text, int64_t interval, int unit)
{
    const double seconds = std::atof(text.c_str());
    // strtod and atof also accept words such as "nan". A NaN would pass through std::clamp
    // unchanged, and converting it to an integer is undefined, so it ends here.
    if (interval == 0 || !std::isfinite(seconds))
        return 0;
    const double perSecond = unit == -1 ? 1000000.0 : unit == 0 ? 1000.0 : unit == 1 ? 1.0 : 0.0;
    if (perSecond == 0.0)
        return 0;
    double p = seconds * perSecond / double(interval);
    // A time typed as the labels show it lands on its record, not one short
    // of it by the rounding of the division (1.5 s at 500 us is record 3000).
    const double nearest = std::round(p);
    if (std::abs(p - nearest) <= 1e-9 * std::max(1.0, std::abs(p)))
        p = nearest;
    // Far beyond any recording: held where a 64-bit position still holds it.
    constexpr double kLimit = 9.0e18;
    // The limit lies below 2^63, about 9.22e18, so the conversion to int64_t stays defined. A
    // fraction that was not rounded above is cut off: 24.7 gives record 24.
    return int64_t(std::clamp(std::trunc(p), -kLimit, kLimit));
}

// Gives the sample for a typed start or end, moved to the nearest one the other end allows, or -1
// when nothing would change. With 100 to 300 shown, a start typed at sample 300 or later becomes
// 299, and an end typed at 50 becomes 101. EditTimeLabel makes no request for -1.
int64_t CAnalyseDispView::RequestedTime(const std::string& text, bool start) const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return -1;
    const int64_t n = doc->GetTotalSamples();
    const AnalyseDisplayRange shown = doc->GetDisplayRange();
    int64_t p = TimeTextToPosition(text, doc->GetSamplingDisp(), doc->GetSamplingDispUnit());
    // One record at least and the whole recording at most between the start and the end.
    if (start) {
        p = std::max<int64_t>(p, 0);
        const int64_t e = shown.last;
        if (e - p < 1)
            p = e - 1;
        else if (e - p >= n)
            p = e - (n - 1);
    } else {
        p = std::min(p, n - 1);
        const int64_t s = shown.first;
        if (p - s < 1)
            p = s + 1;
        else if (p - s >= n)
            p = s + (n - 1);
    }
    return p != (start ? shown.first : shown.last) && p >= 0 ? p : -1;
}

// The result says whether the press belonged to a time label, not whether the range changes. A
// cancelled editor or unusable text also returns true, so EditYtLabel drops the zoom rectangle in
// these cases too.
bool CAnalyseDispView::EditTimeLabel(Point p)
{
    CAnalyseDoc* doc = Doc();
    if (!doc || m_rcSelectedGraph.IsEmpty())
        return false;
    const Rect startLabel = GetStartTimeLabelRect(), endLabel = GetEndTimeLabelRect();
    const bool start = PtInRectInclusive(p.x, p.y, startLabel);
    if (!start && !PtInRectInclusive(p.x, p.y, endLabel))
        return false;
    const Rect& at = start ? startLabel : endLabel;
    const AnalyseDisplayRange shown = doc->GetDisplayRange();
    std::string text = TimeText(start ? shown.first : shown.last);
    if (!RunLabelEditor(text, ClientToScreen(Point{at.left, at.bottom})))
        return true;
    if (!StartsWithNumber(text)) {
        SysData().SetLastErrorText("\"" + text + "\" is not a time in seconds: the shown range stays as it is", kYellow);
        return true;
    }
    const int64_t requested = RequestedTime(text, start);
    if (requested >= 0) {
        // The request is only left in the document here; ExecutePositionRequest carries it out
        // later. Code and field must match: it reads m_nRequestPos for a new start and
        // m_nRequestEnd for a new end.
        doc->m_nDispRequest = start ? CAnalyseDoc::kRequestStart : CAnalyseDoc::kRequestEnd;
        (start ? doc->m_nRequestPos : doc->m_nRequestEnd) = requested;
    }
    return true;
}

void CAnalyseDispView::OnMouseMove(uint32_t flags, Point pt)
{
    CAnalyseDoc* doc = Doc();
    if (!doc) {
        CSheetDispView::OnMouseMove(flags, pt);
        return;
    }
    bool changed = false;
    if (doc->m_pScrollBar64 && doc->m_pScrollBar64->IsDragging()) {
        const int64_t before = m_nScrollPos64;
        m_nScrollPos64 = doc->m_pScrollBar64->OnMouseMove(flags, pt.x, pt.y);
        changed = before != m_nScrollPos64;
    }
    if (doc->m_pScrollBar32 && doc->m_pScrollBar32->IsDragging()) {
        const int32_t before = m_nScrollPos32;
        m_nScrollPos32 = doc->m_pScrollBar32->OnMouseMove(flags, pt.x, pt.y);
        changed = changed || before != m_nScrollPos32;
    }
    const bool left = (flags & platform::MK_LBUTTON) != 0, right = (flags & platform::MK_RBUTTON) != 0;
    // With neither button down no drag can be running, so whatever a release elsewhere left behind
    // is cleared. Otherwise a later press would find mode still set and be turned away by
    // OnLButtonDown.
    if (ActiveLayout() && !left && !right) {
        if (std::exchange(m_mouse.dragSheet, nullptr))
            changed = true;
        m_mouse.mode = 0;
        m_mouse.pickSheet = nullptr;
    }
    // The left drags exclude one another in this order: a strip tracker, a held cursor or position
    // line, then the zoom rectangle. The cast binds the reference to the document's own tracker,
    // so TrackTo moves that one.
    if (left && m_mouse.stripTracker != 0) {
        platform::RectTracker& tracker = m_mouse.stripTracker == 1 ? static_cast<platform::RectTracker&>(doc->m_thumbLine)
                                                                   : doc->m_thumbArea;
        tracker.TrackTo(pt);
        ApplyStripDrag();
    } else if (left && m_mouse.pickSheet) {
        if (doc->m_dataArea.Track(pt.x)) {
            CTreeRecord& rec = m_mouse.pickSheet->Record();
            const DataAreaRange& r = m_mouse.pickRange;
            // Only the cursor dragged moves: the other keeps its sample even
            // where it lies beyond the shown range.
            if (doc->m_dataArea.m_nPick == CRectTrackerDataArea::kCursor1)
                rec.SetI64(SheetField::kCursorA, r.cursor1);
            else if (doc->m_dataArea.m_nPick == CRectTrackerDataArea::kCursor2)
                rec.SetI64(SheetField::kCursorB, r.cursor2);
            if (CTreeData* window = doc->GetWindowNode())
                window->Record().SetI64(CAnalyseDoc::kDisplayCurrent, r.current);
            if (m_pZoomWnd)
                m_pZoomWnd->Refresh();
            changed = true;
        }
    } else if (left) {
        m_mouse.current = pt;
        // Mode goes from 1 to 2 once the mouse has left the slack around the press, and that is
        // what separates a zoom from a click. In a wave mode other than 1, or on a divided
        // display, it falls to 0 instead and the zoom is given up.
        if (Beyond(pt, m_mouse.press)) {
            m_mouse.second = pt;
            if (m_mouse.mode == 1)
                m_mouse.mode = doc->GetWaveMode() == 1 && m_bDivDisplay != 1 ? 2 : 0;
        }
    }
    if (right) {
        m_mouse.dragCurrent = pt;
        if (m_mouse.dragSheet)
            changed = true;
    }
    if (ActiveLayout() && !SysData().IsDesignMode()) {
        CTreeData* object = ObjectAt(pt);
        // A marker taken keeps following the mouse beyond its channel's band.
        if (m_mouse.markerEntry) {
            if (TrackSheetMarker(flags, pt, m_mouse.markerEntry, 0))
                changed = true;
        } else if (object && object->Kind() == TreeKind::kXyChannel && HitTestXYLabels(pt) == 0 &&
                   TrackSheetMarker(flags, pt, object, 0)) {
            changed = true;
        }
        if (MoveFftCursor(flags, pt, object))
            changed = true;
    }
    if ((m_mouse.mode == 1 || m_mouse.mode == 2) && (m_mouse.zoomSheet || m_mouse.dragSheet)) {
        m_mouse.selectionNode = doc->GetCurrentNode();
        changed = true;
    }
    if (changed)
        Invalidate(false);
    CSheetDispView::OnMouseMove(flags, pt);
}

void CAnalyseDispView::OnLButtonUp(uint32_t flags, Point pt)
{
    CAnalyseDoc* doc = Doc();
    if (!doc) {
        CSheetDispView::OnLButtonUp(flags, pt);
        return;
    }
    bool changed = false;
    if (doc->m_pScrollBar64 && doc->m_pScrollBar64->OnButtonUp() != 0)
        changed = true;
    if (doc->m_pScrollBar32 && doc->m_pScrollBar32->OnButtonUp() != 0)
        changed = true;
    if (doc->m_autoRun.OnButtonUp(pt))
        changed = true;
    if (m_mouse.stripTracker != 0) {
        platform::RectTracker& tracker = m_mouse.stripTracker == 1 ? static_cast<platform::RectTracker&>(doc->m_thumbLine)
                                                                   : doc->m_thumbArea;
        // The order counts. The tracker takes the release point first, and the reset is requested
        // before ApplyStripDrag because modes 4 to 6 change the range only when the reset flag is
        // set. Applied earlier, the drag of an edge would have no effect.
        tracker.TrackTo(pt);
        tracker.EndTrack(true);
        m_mouse.stripTracker = 0;
        doc->RequestInteractionReset();
        ApplyStripDrag();
    }
    m_mouse.pickSheet = nullptr;
    m_mouse.markerEntry = nullptr;
    doc->m_dataArea.m_nPick = CRectTrackerDataArea::kNone;

    const bool pressed = std::exchange(m_mouse.pressPending, false);
    // Without this branch a release whose press was refused, or went to another window, would
    // leave the zoom rectangle at the wrong points while the zoom window still shows the old part.
    if (m_pZoomWnd && !pressed) {
        // The press was not this view's: the last zoom's rectangle stays.
        m_mouse.first = m_mouse.previousFirst;
        m_mouse.second = m_mouse.previousSecond;
        m_mouse.mode = 0;
        if (changed)
            Invalidate(false);
        CSheetDispView::OnLButtonUp(flags, pt);
        return;
    }
    if (Beyond(pt, m_mouse.press))
        m_mouse.second = pt;
    // The press never became a drag, so the points it overwrote go back to those of the last zoom
    // that was carried out.
    if (m_mouse.mode == 1) {
        m_mouse.first = m_mouse.previousFirst;
        m_mouse.second = m_mouse.previousSecond;
        changed = true;
    } else if (m_mouse.mode == 2 && m_mouse.zoomSheet) {
        EndZoomRectangle(pt);
        changed = true;
    }
    m_mouse.mode = 0;
    m_mouse.selectionNode = nullptr;
    // An open zoom window still refers to this sheet, so its rectangle stays tied to it; without a
    // window the sheet is let go.
    if (!m_pZoomWnd)
        m_mouse.zoomSheet = nullptr;
    if (changed)
        Invalidate(false);
    CSheetDispView::OnLButtonUp(flags, pt);
}

// Opens or updates the zoom window, provided the press point lies strictly inside the plot of a
// channel of the very sheet the drag began on and that sheet is checked. The release point may lie
// anywhere. The previous points are saved only after the window was shown, so a drag turned down
// here does not replace what a later click restores.
void CAnalyseDispView::EndZoomRectangle(Point)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* object = ObjectAt(m_mouse.first);
    if (!doc || !object || object->Kind() != TreeKind::kYtChannel || !object->Parent() ||
        object->Parent() != m_mouse.zoomSheet || m_mouse.zoomSheet->GetCheck() == 0)
        return;
    const Rect g = PlotOf(*object);
    const Point a = m_mouse.first;
    if (!(g.left < a.x && a.x < g.right && g.top < a.y && a.y < g.bottom))
        return;
    const ZoomMath::ZoomRequest request = ZoomMath::ZoomFromDrag(g, m_mouse.first, m_mouse.second);
    ShowZoomWindow(*this, *m_mouse.zoomSheet, request, ChannelNumber(*object));
    m_mouse.previousFirst = m_mouse.first;
    m_mouse.previousSecond = m_mouse.second;
}

// ---- scale values typed at the labels --------------------------------------------------------------

bool CAnalyseDispView::ShownRangeOf(const CTreeData& entry, bool firstAxis, double& high, double& low) const
{
    CAnalyseDoc* doc = Doc();
    const CTreeRecord& r = entry.Record();
    const Channel ch = ResolveChannel(r.I32(firstAxis ? SheetChannelField::kDevice : SheetChannelField::kXDevice),
                                      r.I32(firstAxis ? SheetChannelField::kChannel : SheetChannelField::kXChannel));
    if (!doc || !ch.cache || ch.index < 0)
        return false;
    // The lock is held until the function returns, so the channel pointer stays usable and both
    // extremes are copied from the same state of the cache.
    CAnalyseDoc::DisplayLock lock(*doc);
    const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);
    if (!cached || !cached->hasSheetExtremes)
        return false;
    high = cached->dSheetMax;
    low = cached->dSheetMin;
    return true;
}

// An automatically scaled channel shows the extremes found in its data, so the label offers these
// for editing. If the cache has none yet, or the scale is of another kind, the base class supplies
// the value.
double CAnalyseDispView::ScaleValueShown(const CTreeData& entry, bool upper, bool firstAxis) const
{
    const int mode = entry.Record().I32(firstAxis ? SheetChannelField::kScaleMode : SheetChannelField::kXScaleMode);
    double high = 0.0, low = 0.0;
    if (mode == kScaleAuto && ShownRangeOf(entry, firstAxis, high, low))
        return upper ? high : low;
    return CSheetDispView::ScaleValueShown(entry, upper, firstAxis);
}

// Typing one end of a scale must not move the other, so the other end is written as a fixed value
// before the base class sets the typed one. For an automatic channel showing -5 to 5, typing 10 at
// the top first stores -5 as the fixed low. In a mode other than automatic or range, the stored
// fixed value is left as it is.
void CAnalyseDispView::ApplyScaleValue(CTreeData& entry, bool upper, bool firstAxis, double value)
{
    namespace F = SheetChannelField;
    CTreeRecord& r = entry.Record();
    const int mode = r.I32(firstAxis ? F::kScaleMode : F::kXScaleMode);
    // The end not typed keeps what the channel showed.
    const size_t other = firstAxis ? (upper ? F::kFixedLow : F::kFixedHigh) : (upper ? F::kXFixedLow : F::kXFixedHigh);
    double high = 0.0, low = 0.0;
    if (mode == kScaleAuto && ShownRangeOf(entry, firstAxis, high, low))
        r.SetF64(other, upper ? low : high);
    else if (mode == kScaleRange)
        r.SetF64(other, r.F64(firstAxis ? (upper ? F::kRangeLow : F::kRangeHigh)
                                        : (upper ? F::kXRangeLow : F::kXRangeHigh)));
    CSheetDispView::ApplyScaleValue(entry, upper, firstAxis, value);
}

// ---- right button --------------------------------------------------------------------------------

void CAnalyseDispView::OnRButtonDown(uint32_t flags, Point pt)
{
    CSheetDispView::OnRButtonDown(flags, pt);
    // Cleared before the tests below, so a press that hits neither a graph nor the strip cannot go
    // on with an earlier drag.
    m_mouse.dragSheet = nullptr;
    CAnalyseDoc* doc = Doc();
    CTreeData* layout = ActiveLayout();
    if (!doc || !layout)
        return;
    m_mouse.dragStart = m_mouse.dragCurrent = pt;
    CTreeData* hit = ObjectAt(pt);
    if (hit && hit->Kind() == TreeKind::kYtChannel && hit->Parent()) {
        const Rect plot = PlotOf(*hit);
        if (plot.left <= pt.x && pt.x <= plot.right && doc->GetWaveMode() == 1) {
            // dragSheet also tells the two kinds of right drag apart: it holds the Y-T sheet for a
            // drag over a graph, and the layout node itself for one over the thumbnail strip.
            // EndRightDrag and the drawing rely on this.
            m_mouse.dragSheet = hit->Parent();
            m_mouse.dragLeft = plot.left;
            m_mouse.dragRight = plot.right;
        }
    } else if (!hit && doc->SheetSelectionTracker().HitTest(pt) < 0) {
        const Rect strip = StripOf(*layout);
        if (!strip.IsEmpty() && PtInRectInclusive(pt.x, pt.y, strip)) {
            m_mouse.dragSheet = layout;
            m_mouse.dragLeft = strip.left;
            m_mouse.dragRight = strip.right;
        }
    }
    Invalidate(false);
}

// Turns a finished right drag into a range request for ExecutePositionRequest. The sheet is taken
// out first, so the drag is over whichever way the function returns. True means there was a drag,
// even if the recording is too short to select from.
bool CAnalyseDispView::EndRightDrag(Point pt)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* sheet = std::exchange(m_mouse.dragSheet, nullptr);
    const bool dragged = RightDragState() == 2 || Beyond(pt, m_mouse.dragStart);
    if (!doc || !sheet || !dragged)
        return false;
    const int64_t n = doc->GetTotalSamples();
    const int width = m_mouse.dragRight - m_mouse.dragLeft;
    Invalidate(false);
    if (n < 2 || width <= 0)
        return true;
    int x1 = std::clamp(m_mouse.dragStart.x, m_mouse.dragLeft, m_mouse.dragRight);
    int x2 = std::clamp(pt.x, m_mouse.dragLeft, m_mouse.dragRight);
    if (x1 > x2)
        std::swap(x1, x2);
    // A graph covers the shown range and the strip the whole recording, so the same pixel means
    // different samples. At 50 of 200 pixels, a graph showing 200 to 400 gives 200 + 50 * 200 /
    // 200 = 250, while the strip of a recording of 1001 samples gives 50 * 1000 / 200 = 250.
    auto position = [&](int x) -> int64_t {
        const int64_t offset = x - m_mouse.dragLeft;
        if (sheet->Kind() == TreeKind::kYtSheet) {
            const AnalyseDisplayRange shown = doc->GetDisplayRange();
            return shown.first + int64_t(__int128(offset) * (shown.last - shown.first) / width);
        }
        return int64_t(__int128(offset) * (n - 1) / width);
    };
    int64_t start = std::clamp<int64_t>(position(x1), 0, n - 1);
    int64_t end = std::clamp<int64_t>(position(x2), 0, n - 1);
    // A narrow drag on few samples can end on the sample it began on. The range then grows by one
    // sample, to the left unless it sits at 0.
    if (start == end) {
        if (start == 0)
            end = 1;
        else
            --start;
    }
    doc->m_nRequestPos = start;
    doc->m_nRequestEnd = end;
    doc->m_nDispRequest = CAnalyseDoc::kRequestRange;
    return true;
}

// The result is not needed here: OnContextMenu measures the distance from the press itself and
// opens no menu after a drag.
void CAnalyseDispView::OnRButtonUp(uint32_t, Point pt) { EndRightDrag(pt); }

// ---- cursor shapes --------------------------------------------------------------------------------

void CAnalyseDispView::ResetZoomFactors()
{
    m_zoom.hZoom = 1.0;
    m_zoom.vZoom = 1.0;
}

// The tests run from a drag in progress to what merely lies under the mouse, and the first match
// sets the shape. A held cursor or marker thus keeps its shape when the mouse leaves it for
// another object.
bool CAnalyseDispView::OnSetCursor(Point pt)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return CSheetDispView::OnSetCursor(pt);
    if (SysData().IsDesignMode()) {
        if (CSheetDispView::OnSetCursor(pt))
            return true;
        // Outside every tracker the view shows its graphs unzoomed.
        ResetZoomFactors();
        return false;
    }
    // dragSheet is set by the right press itself, so the cross appears before the mouse has moved;
    // a zoom rectangle shows it from mode 2 on.
    if ((m_mouse.mode == 2 && m_mouse.zoomSheet) || m_mouse.dragSheet) {
        ResetZoomFactors();
        SetCursor(platform::Cursor::Cross);
        return true;
    }
    if (m_mouse.pickSheet || m_mouse.stripTracker == 1) {
        SetCursor(platform::Cursor::SizeWE);
        return true;
    }
    CTreeData* object = ObjectAt(pt);
    if (m_mouse.markerEntry ||
        (object && object->Kind() == TreeKind::kXyChannel && HitTestXYLabels(pt) == 0 && OnSheetMarker(*object, pt))) {
        SetCursor(platform::Cursor::SizeAll);
        return true;
    }
    if (object && (object->Kind() == TreeKind::kFftSheet || object->Kind() == TreeKind::kFftChannel) &&
        m_mouse.mode == 0) {
        CDisplayDevice* display = SelectedFftDisplay();
        if (display && (m_mouse.fftLine != 0 || display->GetOnCursorLine(pt) != 0)) {
            SetCursor(platform::Cursor::SizeWE);
            return true;
        }
    }
    if (object && object->Kind() == TreeKind::kYtChannel && object->Parent() && doc->GetWaveMode() == 1 &&
        m_mouse.mode == 0) {
        const AnalyseDisplayRange shown = doc->GetDisplayRange();
        const CTreeRecord& rec = object->Parent()->Record();
        const auto [a, b] = ShownCursors(rec, shown);
        DataAreaRange range{shown.first, shown.last, shown.current, a, b, rec.I32(SheetField::kCursorShown) != 0};
        // A tracker of its own is used for the test, so moving over a graph leaves the document's
        // tracker and its current pick as they are.
        CRectTrackerDataArea probe;
        if (probe.Setup(PlotOf(*object), &range, pt) != CRectTrackerDataArea::kNone) {
            SetCursor(platform::Cursor::SizeWE);
            return true;
        }
    }
    if (!object) {
        const int line = StripHit(doc->m_thumbLine.m_rect, pt, kLineGrab);
        const int area = line == platform::RectTracker::hitNothing ? StripHit(doc->m_thumbArea.m_rect, pt, kEdgeGrab)
                                                                   : line;
        if (area != platform::RectTracker::hitNothing) {
            // When the line was hit, area was copied from line, so the two are equal and even its
            // middle gives the sideways arrow. Otherwise the range was hit: its edges give the
            // sideways arrow and its middle the four-way one.
            SetCursor(line == area || area != platform::RectTracker::hitMiddle ? platform::Cursor::SizeWE
                                                                                : platform::Cursor::SizeAll);
            return true;
        }
    }
    // Outside every tracker the view shows its graphs unzoomed.
    ResetZoomFactors();
    return CSheetDispView::OnSetCursor(pt);
}

// ---- X-Y read-out marker and the FFT graph ----------------------------------------------------

namespace {

constexpr int kMarkerSlack = 3;
constexpr int kPerMille = 1000;

// The plot travels with the marker's point because TrackSheetMarker needs it to turn a mouse
// position back into thousandths.
struct MarkerPlace {
    Rect plot;
    Point at;
};

// Where the read-out texts of an X-Y channel sit; false when its sheet shows none.
bool MarkerOf(const CTreeData& entry, MarkerPlace& out)
{
    const CTreeData* sheet = entry.Parent();
    if (entry.Kind() != TreeKind::kXyChannel || !sheet || sheet->Record().I32(SheetField::kReadoutTexts) == 0)
        return false;
    out.plot = PlotOf(entry);
    const int w = out.plot.Width(), h = out.plot.Height();
    // TrackSheetMarker divides by both sizes and relies on this test.
    if (w == 0 || h == 0)
        return false;
    const CTreeRecord& r = entry.Record();
    // The place is stored in thousandths of the plot, x from the left and y upward from the
    // bottom, so it keeps its relative position when the graph is resized. In a plot with left
    // 100, bottom 300, width 400 and height 200, the values 250 and 250 give the point (200, 250).
    out.at = Point{out.plot.left + int(int64_t(r.I32(SheetChannelField::kReadoutX)) * w / kPerMille),
                   out.plot.bottom - int(int64_t(r.I32(SheetChannelField::kReadoutY)) * h / kPerMille)};
    return true;
}

} // namespace

bool CAnalyseDispView::OnSheetMarker(const CTreeData& entry, Point p) const
{
    MarkerPlace m;
    return MarkerOf(entry, m) && std::abs(p.x - m.at.x) <= kMarkerSlack && std::abs(p.y - m.at.y) <= kMarkerSlack;
}

// Phase 1 is the press, which takes the marker if the point lies on it; phase 0 is a move, which
// drags a marker already taken. In both, true means the marker is under the mouse or being
// dragged. A move without the left button, or for another channel, lets the marker go.
bool CAnalyseDispView::TrackSheetMarker(uint32_t flags, Point p, CTreeData* entry, int phase)
{
    MarkerPlace m;
    if (!entry || !MarkerOf(*entry, m)) {
        if (phase == 0)
            m_mouse.markerEntry = nullptr;
        return false;
    }
    const bool on = OnSheetMarker(*entry, p);
    const bool left = (flags & platform::MK_LBUTTON) != 0;
    if (phase == 1) {
        if (on && left)
            m_mouse.markerEntry = entry;
        return on;
    }
    if (!left || m_mouse.markerEntry != entry) {
        m_mouse.markerEntry = nullptr;
        return on;
    }
    // Held inside the plot, where the drawing would put it anyway.
    const int w = m.plot.Width(), h = m.plot.Height();
    CTreeRecord& r = entry->Record();
    // The reverse of MarkerOf: in a plot with left 100 and width 400, x 200 gives 100 * 1000 / 400
    // = 250. A mouse outside the plot gives 0 or 1000, its nearest edge.
    const int x = int(std::clamp<int64_t>(int64_t(p.x - m.plot.left) * kPerMille / w, 0, kPerMille));
    const int y = int(std::clamp<int64_t>(int64_t(m.plot.bottom - p.y) * kPerMille / h, 0, kPerMille));
    // Comparing first keeps a move that changes nothing from marking the document as modified.
    if (x != r.I32(SheetChannelField::kReadoutX) || y != r.I32(SheetChannelField::kReadoutY)) {
        r.SetI32(SheetChannelField::kReadoutX, x);
        r.SetI32(SheetChannelField::kReadoutY, y);
        entry->MarkDocumentModified();
    }
    return true;
}

void CAnalyseDispView::EditXyLabel(Point p, CTreeData* clicked)
{
    if (clicked && clicked->Kind() == TreeKind::kXyChannel && HitTestXYLabels(p) == 0) {
        // Off every label: the press may take the read-out texts' marker.
        TrackSheetMarker(platform::MK_LBUTTON, p, clicked, 1);
        return;
    }
    CSheetDispView::EditXyLabel(p, clicked);
}

CDisplayDevice* CAnalyseDispView::SelectedFftDisplay() const
{
    // The display is that of the selected node's FFT sheet, which need not be the object under the
    // mouse; callers test the object's kind themselves.
    CAnalyseDoc* doc = Doc();
    CTreeData* selected = doc ? doc->GetCurrentNode() : nullptr;
    CTreeObject* sheet = selected ? selected->FindFftSheet() : nullptr;
    return sheet ? sheet->GetDisplay() : nullptr;
}

// Drags a line of the FFT graph. Leaving the graph or starting a zoom lets the line go. While none
// is held each move looks for one again, so a drag that began beside a line can pick it up on the
// way.
bool CAnalyseDispView::MoveFftCursor(uint32_t flags, Point pt, CTreeData* object)
{
    const bool overFft =
        object && (object->Kind() == TreeKind::kFftSheet || object->Kind() == TreeKind::kFftChannel);
    CDisplayDevice* display = overFft && m_mouse.mode == 0 ? SelectedFftDisplay() : nullptr;
    if (!display) {
        m_mouse.fftLine = 0;
        return false;
    }
    if (m_mouse.fftLine == 0)
        m_mouse.fftLine = display->GetOnCursorLine(pt);
    // Only the left button alone drags the line it took.
    if (flags != platform::MK_LBUTTON) {
        m_mouse.fftLine = 0;
        return false;
    }
    display->SetCursorPoint(m_mouse.fftLine, pt);
    return true;
}

bool CAnalyseDispView::EditFftLabel(Point p, CTreeData& selected)
{
    CTreeObject* sheet = selected.FindFftSheet();
    CDisplayDevice* display = sheet ? sheet->GetDisplay() : nullptr;
    if (!display)
        return false;
    const int graph = display->GetAnalysisChannel(p);
    const int item = display->GetAnalysisItemIndex(p);
    // Item 0 means that no label lies at the point; false then tells the caller that no editor was
    // opened.
    if (item == 0)
        return false;
    std::string text = display->GetAnalysisItemName(graph, item);
    // The display checks what was typed and says itself what it refused.
    if (RunLabelEditor(text, ClientToScreen(display->GetAnalysisItemPoint(graph, item))))
        display->SetAnalysisItemName(graph, item, text);
    return true;
}

// ---- what the drawing shows of a drag ----------------------------------------------------------------

void CAnalyseDispView::DrawMouseSelection(platform::DrawContext& dc, const CTreeData& sheet, const Rect& plot, int k,
                                          int transparency)
{
    if (m_bScaled || plot.IsEmpty())
        return;
    Rect r;
    platform::COLORREF colour = kZoomSelection;
    // The press point must lie in this plot, so of all the sheet's graphs only the one where the
    // drag began shows the rectangle.
    if (m_mouse.mode == 2 && m_mouse.zoomSheet == &sheet && PtInRectInclusive(m_mouse.first.x, m_mouse.first.y, plot)) {
        // The zoom rectangle, in the graph the press hit.
        r = Rect{std::min(m_mouse.first.x, m_mouse.second.x), std::min(m_mouse.first.y, m_mouse.second.y),
                 std::max(m_mouse.first.x, m_mouse.second.x), std::max(m_mouse.first.y, m_mouse.second.y)};
    } else if (m_mouse.dragSheet == &sheet && RightDragState() == 2 && (k == 0 || sheet.Record().I32(SheetField::kOverlay) == 0)) {
        // The time range a right drag selects, over every graph of the sheet.
        const int x = std::clamp(m_mouse.dragCurrent.x, m_mouse.dragLeft, m_mouse.dragRight);
        // The start needs no limiting, since OnRButtonDown accepted it only between the plot's
        // sides. The moving end is held there, so the mark stops at the edge as the range from
        // EndRightDrag does.
        r = Rect{std::min(m_mouse.dragStart.x, x), plot.top, std::max(m_mouse.dragStart.x, x), plot.bottom};
        colour = kRangeSelection;
        transparency = kRangeSelectionTransparency;
    } else {
        return;
    }
    // A zoom drag may end outside the graph; what is drawn is its overlap with the plot. If they
    // share no area, left is no longer below right, or top below bottom, and nothing is filled.
    r = Rect{std::max(r.left, plot.left), std::max(r.top, plot.top), std::min(r.right, plot.right),
             std::min(r.bottom, plot.bottom)};
    if (r.left < r.right && r.top < r.bottom)
        FillRectAlpha(dc, r, colour, std::clamp(transparency, 0, 100));
}

void CAnalyseDispView::DrawStripSelection(platform::DrawContext& dc, const Rect& strip)
{
    CAnalyseDoc* doc = Doc();
    // The strip's drag is known by dragSheet being the layout node; during a drag over a graph it
    // holds a sheet and nothing is drawn here. A press that has not moved far enough to count as a
    // drag draws nothing either.
    if (m_bScaled || !doc || !m_mouse.dragSheet || m_mouse.dragSheet != doc->GetActiveDisplayNode() ||
        RightDragState() != 2)
        return;
    const int x = std::clamp(m_mouse.dragCurrent.x, m_mouse.dragLeft, m_mouse.dragRight);
    Rect r{std::min(m_mouse.dragStart.x, x), strip.top, std::max(m_mouse.dragStart.x, x), strip.bottom};
    if (r.left < r.right)
        FillRectAlpha(dc, r, kRangeSelection, kRangeSelectionTransparency);
}
