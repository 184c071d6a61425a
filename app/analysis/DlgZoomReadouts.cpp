// DlgZoom: the sheet's two cursors in the window (placed, grabbed and
// dragged), their read-outs and interval statistics through the read-outs the
// view draws with, and the trigger mark.

#include "app/analysis/DlgZoom.h"

#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoomPass.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cstdint>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00A000;

// Saturates rather than wraps: an offset of 3,000,000,000 samples is stored as 2,147,483,647, not
// as a negative number.
int32_t Offset32(int64_t offset) { return int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)); }

} // namespace

// DrawYtSheet calls this on each paint once m_map is filled in, and before anything reads the
// cursors. It leaves A at or before B and works both 32-bit offsets out again from the view's
// first sample, so they stay right when the view's range moves.
void DlgZoom::PrepareCursors(CTreeData& sheet)
{
    using namespace SheetField;
    CTreeRecord& rec = sheet.Record();
    if (rec.I32(kCursorReset) != 0) {
        // Placed anew at a third and two thirds of the part shown.
        rec.SetI32(kCursorReset, 0);
        // Whole-number thirds: first 1000 and count 100 give 1033 and 1066. With a count below 3
        // both cursors land on the first shown sample.
        const int64_t first = m_map.First(), count = m_map.Count();
        rec.SetI64(kCursorA, first + count / 3);
        rec.SetI64(kCursorB, first + 2 * (count / 3));
    }
    int64_t a = rec.I64(kCursorA), b = rec.I64(kCursorB);
    if (a > b) {
        std::swap(a, b);
        rec.SetI64(kCursorA, a);
        rec.SetI64(kCursorB, b);
    }
    rec.SetI32(kCursorOffsetA, Offset32(a - m_map.viewFirst));
    rec.SetI32(kCursorOffsetB, Offset32(b - m_map.viewFirst));
}

// Moves the grabbed cursor to the sample under the mouse, using m_map as the last paint left it.
// The absolute position and the offset from the view's first sample are written together, as both
// describe the same cursor.
void DlgZoom::DragCursor(CTreeData& sheet)
{
    using namespace SheetField;
    if (m_nGrabbedCursor != 1 && m_nGrabbedCursor != 2)
        return;
    CTreeRecord& rec = sheet.Record();
    const int64_t offset = m_map.OffsetAt(m_ptCurrent.x);
    const bool first = m_nGrabbedCursor == 1;
    rec.SetI64(first ? kCursorA : kCursorB, m_map.viewFirst + offset);
    rec.SetI32(first ? kCursorOffsetA : kCursorOffsetB, Offset32(offset));
    // Dragged past the other cursor: the two change places, the grab goes with the one held.
    if (rec.I64(kCursorA) > rec.I64(kCursorB)) {
        // With A at 100 and B at 200, dragging cursor 1 to 250 leaves A at 200, B at 250 and
        // cursor 2 grabbed, so the next move carries on with the same line.
        const int64_t a = rec.I64(kCursorA), b = rec.I64(kCursorB);
        rec.SetI64(kCursorA, b);
        rec.SetI64(kCursorB, a);
        rec.SetI32(kCursorOffsetA, Offset32(b - m_map.viewFirst));
        rec.SetI32(kCursorOffsetB, Offset32(a - m_map.viewFirst));
        // Turns 1 into 2 and 2 into 1; the check at the top rules out other values.
        m_nGrabbedCursor = 3 - m_nGrabbedCursor;
    }
    // DrawRubberBand needs the press sheet, so clearing it keeps a cursor drag from also showing a
    // zoom band.
    m_pPressSheet = nullptr;
    SetCursor(platform::Cursor::SizeWE);
    if (m_pView)
        m_pView->Invalidate(false);
}

// Runs for each drawable channel after its trace; high and low are that channel's value range and
// scale its read-outs through Place.
void DlgZoom::DrawCursorsAndReadouts(SheetPass& pass, CTreeData& entry, double high, double low)
{
    using namespace SheetField;
    const CTreeRecord& sheetRec = pass.sheet.Record();
    if (sheetRec.I32(kCursorShown) == 0)
        return;
    DrawContext& dc = pass.dc;
    const AnalyseChannel& ch = pass.channel;
    const Place place(m_map, high, low);
    const uint32_t options = uint32_t(sheetRec.I32(kReadoutMask));
    const int64_t a = sheetRec.I64(kCursorA), b = sheetRec.I64(kCursorB);
    // A cursor outside the part shown would draw its lines across the margins.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(m_rcGraph);
    const CursorRange found =
        m_readouts.Draw(dc, ch, options, true, pass.labelHeight, m_rcGraph, place, a, b);
    dc.RestoreDC(saved);
    CTreeRecord& rec = entry.Record();
    // The extremes found between the cursors are kept in the channel's own record, not the
    // sheet's, since each channel has its own.
    rec.SetI64(SheetChannelField::kMaxPos, found.maxPos);
    rec.SetI64(SheetChannelField::kMinPos, found.minPos);

    // The time between the cursors along the graph's top, once.
    const int xa = m_readouts.CursorX(0), xb = m_readouts.CursorX(1);
    const auto inside = [&](int x) { return x > m_rcGraph.left && x < m_rcGraph.right; };
    // DrawYtChannel has already counted the current channel, so 1 means the first. Both cursors
    // must lie strictly inside the graph, or neither line nor time is drawn.
    if ((options & kReadTDiff) && pass.drawn == 1 && inside(xa) && inside(xb)) {
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kGreen});
        dc.MoveTo(xa, m_rcGraph.top);
        dc.LineTo(xb, m_rcGraph.top);
        dc.SelectPen(old);
        DrawDeviceText(dc, (xa + xb) / 2, m_rcGraph.top, 6, TimeText(b > a ? b - a : a - b), kGreen,
                       pass.labelHeight, true);
    }

    // The channel's further read-outs, within the graph.
    int count = rec.I32(SheetChannelField::kSavedCount);
    // A count out of range drops the whole list instead of being cut to the limit, and keeps the
    // loop below within the record's kMaxSaved entries.
    if (count > SheetChannelField::kMaxSaved || count < 0) {
        rec.SetI32(SheetChannelField::kSavedCount, 0);
        count = 0;
    }
    const int clipped = dc.SaveDC();
    dc.IntersectClipRect(m_rcGraph);
    for (int i = 0; i < count; ++i) {
        // Entries lie one after another at a fixed size; the other kSaved offsets count from the
        // start of the entry.
        const size_t at = SheetChannelField::kSavedEntries + SheetChannelField::kSavedSize * size_t(i);
        if (rec.I32(at + SheetChannelField::kSavedShown) == 0)
            continue;
        m_readouts.Draw(dc, ch, uint32_t(rec.I32(at + SheetChannelField::kSavedMask)), false, pass.labelHeight,
                        m_rcGraph, place, rec.I64(at + SheetChannelField::kSavedA),
                        rec.I64(at + SheetChannelField::kSavedB), true, rec.I64(at + SheetChannelField::kSavedMaxPos),
                        rec.I64(at + SheetChannelField::kSavedMinPos));
    }
    dc.RestoreDC(clipped);
}

// Called per drawable channel: the line is drawn each time, the "T" and the time only for the
// first or a lone channel, and the bit levels for each logic channel.
void DlgZoom::DrawTriggerMark(SheetPass& pass, double, double, bool first)
{
    const int64_t trigger = pass.doc.GetTriggerAddr();
    // Both ends count as shown: a trigger on the first or last shown sample is still marked.
    if (pass.sheet.Record().I32(SheetField::kTriggerPoint) == 0 || trigger < m_map.First() || trigger > m_map.Last())
        return;
    DrawContext& dc = pass.dc;
    const int x = m_map.SampleX(trigger);
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kRed});
    dc.MoveTo(x, m_rcGraph.top);
    dc.LineTo(x, m_rcGraph.bottom);
    dc.SelectPen(old);
    const int lh = pass.labelHeight;
    if (first || pass.channels == 1) {
        DrawDeviceText(dc, x, m_rcGraph.top, 6, "T", kRed, lh, true);
        DrawDeviceText(dc, x + 2, m_rcGraph.top, 0, TimeText(trigger), kRed, lh, true);
    }
    const AnalyseChannel& ch = pass.channel;
    if (!ch.Logic() || !ch.cache)
        return;
    // Each shown bit's level at the trigger, in the middle of its band.
    DISP_SAMPLE s;
    ch.cache->GetSample(s, trigger, ch.index);
    const int lanes = LogicLaneCount(ch.dataType);
    const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);
    const int mask = cached ? cached->nBitMask : 0;
    for (int lane = 0; lane < lanes; ++lane) {
        // A mask of 0 shows every lane; a mask of 5 shows lanes 0 and 2 only. Skipped lanes keep
        // their band, so the others do not move.
        if (mask != 0 && !((mask >> lane) & 1))
            continue;
        // Each lane takes 6 of 6 * lanes parts, with its middle 3 parts in: 8 lanes on a height of
        // 480 give 30, 90 and so on to 450 before Row applies the zoom. DrawYtChannel places the
        // lane numbers by the same formula, so the two must change together.
        const int y = pass.place.Row(double(3 + 6 * lane) * m_rcGraph.Height() / (6 * lanes));
        DrawDeviceText(dc, x + 2, y, 7, ((s.rawUpper >> lane) & 1) ? "1" : "0", pass.colour, lh, true);
    }
}
