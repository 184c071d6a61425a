// CursorReadouts: the cursors of a Y-T sheet on one channel's trace, their
// read-outs (values, differences, maximum, minimum, peak to peak) and the
// interval statistics between them.

#include "app/analysis/CursorReadouts.h"

#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgData.h"
#include "app/draw/ScaleText.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

constexpr platform::COLORREF kBlack = 0x000000;

std::string Fixed4(double v) { return FixedValueText(v, 4); }

// Dashes of length every period along a line from (x, y) in direction (dx, dy), count of them.
void Dashes(DrawContext& dc, int x, int y, int dx, int dy, int length, int period, int count)
{
    for (int i = 0; i < count; ++i) {
        const int sx = x + dx * period * i, sy = y + dy * period * i;
        dc.MoveTo(sx, sy);
        dc.LineTo(sx + dx * length, sy + dy * length);
    }
}

// The comparisons are strict, so a point on the plot's border counts as outside.
bool Inside(const Rect& r, Point p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

// The read-out texts of one cursor pair, laid out so that none covers
// another or leaves the plot's width (where the scale labels stand): each
// piece of text goes to its own place by its mark when that is free, else
// to the mark's other side (a lone text), else a line at a time below or
// above; a caption and its value move together.
class ReadoutTextLayout {
public:
    // x and y are the mark's point and code is the placement relative to it. The same code
    // measures the box and later draws the text, so the two agree.
    struct Piece {
        std::string text;
        int x, y, code;
    };
    // placedBefore: what no text may cover.
    ReadoutTextLayout(DrawContext& dc, const Rect& bounds, int height, std::vector<Rect> placedBefore)
        : m_dc(dc), m_bounds(bounds), m_height(height), m_placed(std::move(placedBefore))
    {
    }
    // Tries the given side, then the mirrored one, at each vertical shift. The first place that
    // covers nothing and lies within the plot's height wins; failing that, the first that covers
    // nothing; failing that, the original place, overlap and all.
    void Place(std::vector<Piece> pieces, bool mayMirror)
    {
        // Empty texts would reserve boxes for nothing, and Union needs at least one piece to start
        // from.
        std::erase_if(pieces, [](const Piece& p) { return p.text.empty(); });
        if (pieces.empty())
            return;
        std::vector<std::vector<Piece>> sides{pieces};
        if (mayMirror) {
            // The unmirrored pieces were copied into sides above, so changing the codes in place
            // leaves that first candidate intact.
            for (Piece& p : pieces)
                p.code = Mirrored(p.code);
            sides.push_back(pieces);
        }
        // A text 12 high moves in lines of 14, so the shifts run 0, 14, -14, 28, -28 up to 112
        // either way, trying below before above.
        const int line = m_height + std::max(1, m_height / 6);
        std::vector<int> shifts{0};
        for (int k = 1; k <= 8; ++k) {
            shifts.push_back(k * line);
            shifts.push_back(-k * line);
        }
        const std::vector<Piece>* chosen = nullptr;
        Point offset;
        bool chosenInside = false;
        for (int dy : shifts) {
            for (const std::vector<Piece>& side : sides) {
                // The move is worked out for the union of the pieces and applied to each, which
                // keeps a caption and its value together.
                const int dx = FitAcross(Union(side, 0, dy));
                const Rect box = Union(side, dx, dy);
                if (Covers(box))
                    continue;
                const bool inside = box.top >= m_bounds.top && box.bottom <= m_bounds.bottom;
                // Keeps the first clear place as a fallback and lets only a place inside the
                // plot's height replace it.
                if (!chosen || (inside && !chosenInside)) {
                    chosen = &side;
                    offset = Point{dx, dy};
                    chosenInside = inside;
                }
                if (inside)
                    break;
            }
            if (chosenInside)
                break;
        }
        if (!chosen) {
            // With no clear place left the text is still shown, moved just enough to fit the
            // width.
            chosen = &sides.front();
            offset = Point{FitAcross(Union(*chosen, 0, 0)), 0};
        }
        for (const Piece& p : *chosen) {
            const Rect box = Box(p, offset.x, offset.y);
            // Reserving the box here is what makes later calls keep clear of this text, so the
            // order of calls sets which text gets its preferred place.
            m_placed.push_back(box);
            m_texts.push_back({p.text, Point{p.x + offset.x, p.y + offset.y}, p.code, m_height, box, Rect{}});
        }
    }

    // The texts placed, in order.
    std::vector<CursorReadouts::PlacedText>& Texts() { return m_texts; }

private:
    // Codes without a counterpart come back unchanged, so mirroring them just tries the same place
    // twice.
    static int Mirrored(int code)
    {
        switch (code) {
        case 0: return 1;
        case 1: return 0;
        case 2: return 3;
        case 3: return 2;
        case 5: return 7;
        case 7: return 5;
        default: return code;
        }
    }
    Rect Box(const Piece& p, int dx, int dy) const
    {
        return PlaceTextRect(p.x + dx, p.y + dy, p.code, DeviceTextExtent(m_dc, p.text, m_height, true), nullptr);
    }
    Rect Union(const std::vector<Piece>& pieces, int dx, int dy) const
    {
        Rect u = Box(pieces.front(), dx, dy);
        for (const Piece& p : pieces) {
            const Rect b = Box(p, dx, dy);
            u = Rect{std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
                     std::max(u.bottom, b.bottom)};
        }
        return u;
    }
    // The move across that keeps box within the bounds' width (its left edge first).
    int FitAcross(const Rect& box) const
    {
        // In bounds 0 to 200 a box from 180 to 230 moves by -30. One from 180 to 430 is too wide,
        // so it moves by -180: its left edge stays visible and its right end runs over.
        if (box.right > m_bounds.right)
            return std::max(m_bounds.right - box.right, m_bounds.left - box.left);
        return box.left < m_bounds.left ? m_bounds.left - box.left : 0;
    }
    bool Covers(const Rect& box) const
    {
        // Boxes that merely touch at an edge do not count as covering each other.
        return std::any_of(m_placed.begin(), m_placed.end(), [&](const Rect& r) {
            return box.left < r.right && r.left < box.right && box.top < r.bottom && r.top < box.bottom;
        });
    }

    DrawContext& m_dc;
    Rect m_bounds;
    int m_height;
    std::vector<Rect> m_placed;
    std::vector<CursorReadouts::PlacedText> m_texts;
};

} // namespace

// A size of 12 gives strokes 6 long and 3 to each side: a left head at (50, 50) runs to (56, 47)
// and (56, 53). The lower limits keep a tiny size visible.
void DrawArrowHead(DrawContext& dc, Point tip, int direction, int size)
{
    // Directions: 0 left, 1 right, 2 up, 3 down; the head opens behind its tip.
    const int s = std::max(2, size / 2);
    const int half = std::max(1, s / 2);
    Point a, b;
    switch (direction) {
    case 0: a = {tip.x + s, tip.y - half}; b = {tip.x + s, tip.y + half}; break;
    case 1: a = {tip.x - s, tip.y - half}; b = {tip.x - s, tip.y + half}; break;
    case 2: a = {tip.x - half, tip.y + s}; b = {tip.x + half, tip.y + s}; break;
    default: a = {tip.x - half, tip.y - s}; b = {tip.x + half, tip.y - s}; break;
    }
    dc.MoveTo(tip);
    dc.LineTo(a);
    dc.MoveTo(tip);
    dc.LineTo(b);
}

// ---- the statistics request ------------------------------------------------------------

void CursorReadouts::TakeRequest(const CTreeData& sheet)
{
    uint32_t mask = 0;
    int requested = 0;
    const bool pending = SysData().TakeIntervalStatRequest(&sheet, mask, requested) == 2;
    SetStatistics(mask, pending, requested != 0);
    // SetStatistics leaves the row alone, so it restarts here for the first channel of each sheet.
    m_row = 0;
}

void CursorReadouts::SetStatistics(uint32_t mask, bool pending, bool requested)
{
    m_mask = mask;
    m_pending = pending;
    // A calculation counts only while the dialog is attached to this sheet, so m_requested implies
    // m_pending.
    m_requested = pending && requested;
    m_statTexts = {};
    m_cursorTexts = {};
}

void CursorReadouts::SendRow(const std::string& channelName)
{
    if (!m_pending)
        return;
    // Text 0 is filled last, as FindRange and ComputeStatistics fill the places after it while the
    // channel is drawn.
    m_statTexts[0] = channelName;
    if (SysData().m_pIntervalStatDlg)
        SysData().m_pIntervalStatDlg->SetResultRow(m_row, m_cursorTexts.data(), m_statTexts.data());
    // The row advances even when no dialog took it, so rows stay in step with the channels. The
    // cursor texts are kept, since they hold for the whole sheet.
    ++m_row;
    m_statTexts = {};
}

// ---- the texts of a sheet's pairs ------------------------------------------------------

void CursorReadouts::HoldTexts(std::vector<Rect> keepClear, std::optional<platform::COLORREF> background)
{
    m_holding = true;
    m_keepClear = std::move(keepClear);
    m_textBackground = background;
    // Drops the boxes of the sheet before, which would otherwise push this sheet's texts aside.
    m_textRects.clear();
    m_held.clear();
}

void CursorReadouts::Emit(DrawContext& dc, std::vector<PlacedText> texts)
{
    if (!m_holding) {
        for (const PlacedText& t : texts)
            DrawDeviceText(dc, t.at.x, t.at.y, t.code, t.text, kBlack, t.height, true);
        return;
    }
    // The clip is recorded now because the context may have another one by the time DrawTexts
    // runs.
    const Rect clip = dc.GetClipBox();
    for (PlacedText& t : texts) {
        t.clip = clip;
        // The box is copied before the text is moved away; Draw reads these boxes to keep the next
        // channel's texts clear.
        m_textRects.push_back(t.box);
        m_held.push_back(std::move(t));
    }
}

void CursorReadouts::DrawTexts(DrawContext& dc)
{
    for (const PlacedText& t : m_held) {
        // Saved and restored for each text, since intersecting only narrows a clip and one text's
        // clip would otherwise cut the next.
        const int saved = dc.SaveDC();
        if (!t.clip.IsEmpty())
            dc.IntersectClipRect(t.clip);
        if (m_textBackground)
            dc.FillSolidRect(t.box, *m_textBackground);
        DrawDeviceText(dc, t.at.x, t.at.y, t.code, t.text, kBlack, t.height, true);
        dc.RestoreDC(saved);
    }
    // The boxes in m_textRects may stay, as Draw looks at them only while holding and HoldTexts
    // clears them.
    m_held.clear();
    m_holding = false;
}

void CursorReadouts::EndRequest(const CTreeData& sheet)
{
    if (m_pending)
        SysData().EndIntervalStatRequest(&sheet);
}

// ---- one cursor pair --------------------------------------------------------------------

CursorRange CursorReadouts::Draw(DrawContext& dc, const AnalyseChannel& ch, uint32_t options, bool guides,
                                 int labelHeight, const Rect& plot, const ReadoutPlace& place, int64_t a, int64_t b,
                                 bool storedExtremes, int64_t maxPos, int64_t minPos)
{
    using namespace SheetField;
    CAnalyseDoc* doc = m_view.Doc();
    // Without a document or a cached channel nothing is drawn, and the caller gets a range of
    // zeros.
    if (!doc || !ch.cache || ch.index < 0)
        return {};
    const int unit = std::max(1, place.Unit());
    const bool onlyInside = place.OnlyInside();
    // Held, the texts keep clear of the labels and of the texts of the
    // sheet's other channels, which may share the plot.
    std::vector<Rect> before;
    if (m_holding) {
        before = m_keepClear;
        before.insert(before.end(), m_textRects.begin(), m_textRects.end());
    }
    ReadoutTextLayout texts(dc, plot, std::max(1, labelHeight), std::move(before));
    using Piece = ReadoutTextLayout::Piece;
    auto arrow = [&](Point tip, int direction, int size) {
        if (!onlyInside || Inside(plot, tip))
            DrawArrowHead(dc, tip, direction, size);
    };
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, unit, kBlack});

    DISP_SAMPLE sa, sb;
    ch.cache->GetSample(sa, a, ch.index);
    ch.cache->GetSample(sb, b, ch.index);
    // The status goes along with the value, so a reading out of range is marked at the plot's edge
    // instead of at a meaningless height.
    const Point pa{place.X(a), place.Y(sa.result, sa.upper)};
    const Point pb{place.X(b), place.Y(sb.result, sb.upper)};
    const int arrowSize = std::max(4, labelHeight);

    if (guides)
        DrawGuides(dc, options, plot, pa, pb, a, b);

    const bool showA = !onlyInside || Inside(plot, pa);
    const bool showB = !onlyInside || Inside(plot, pb);
    if ((options & kReadValue) && (options & kReadArrow)) {
        arrow(pa, 0, arrowSize);
        arrow(pb, 1, arrowSize);
    }
    if (options & (kReadYDiff | kReadTDiff)) {
        // An angled path from a straight to b's height, then across to b: the upright leg is the
        // value difference and the level leg the time difference.
        dc.MoveTo(pa);
        dc.LineTo(pa.x, pb.y);
        dc.LineTo(pb);
    }
    if ((options & kReadYDiff) && (options & kReadArrow)) {
        // Device y grows downward, so the smaller y is the higher point. With a at 40 and b at 90
        // the heads point up at 40 and down at 90, outward along the leg.
        const bool aAbove = pa.y < pb.y;
        arrow(pa, aAbove ? 2 : 3, arrowSize);
        arrow(Point{pa.x, pb.y}, aAbove ? 3 : 2, arrowSize);
    }
    if ((options & kReadTDiff) && (options & kReadArrow)) {
        const bool aLeft = pa.x < pb.x;
        arrow(Point{pa.x, pb.y}, aLeft ? 0 : 1, arrowSize);
        arrow(pb, aLeft ? 1 : 0, arrowSize);
    }

    // Besides finding the extremes this fills the dialog's statistic texts, so it runs even when
    // no maximum or minimum is to be shown.
    const CursorRange range = FindRange(ch, a, b, sa.upper, sb.upper, storedExtremes, maxPos, minPos);
    // An extreme is placed by its value alone, hence the status of 0.
    const Point pmax{place.X(range.maxPos), place.Y(0, range.maximum)};
    const Point pmin{place.X(range.minPos), place.Y(0, range.minimum)};
    const bool showMax = (options & kReadMax) && (!onlyInside || Inside(plot, pmax));
    const bool showMin = (options & kReadMin) && (!onlyInside || Inside(plot, pmin));
    if (showMax && (options & kReadArrow))
        DrawArrowHead(dc, pmax, 2, arrowSize);
    if (showMin && (options & kReadArrow))
        DrawArrowHead(dc, pmin, 3, arrowSize);
    // Halfway up the line drawn at the minimum's x: with the minimum at y 90 and the maximum at 30
    // the text stands at 60.
    const Point ppMark{pmin.x, pmin.y + (pmax.y - pmin.y) / 2};
    if (options & kReadPeakPeak) {
        dc.MoveTo(pmin);
        dc.LineTo(pmin.x, pmax.y);
        dc.LineTo(pmax);
        if (options & kReadArrow) {
            arrow(pmin, 3, arrowSize);
            arrow(Point{pmin.x, pmax.y}, 2, arrowSize);
        }
    }

    // The texts, the cursors' values first: each keeps clear of those before it.
    if (options & kReadValue) {
        const std::string va = m_view.FormatValue(ch, sa.upper, sa.result);
        const std::string vb = m_view.FormatValue(ch, sb.upper, sb.result);
        // Crossed values belong to fixed plot edges and so may not change sides; uncrossed ones
        // may.
        const bool cross = (options & kReadoutCross) != 0;
        // Crossed, the values stand at the plot's edges, inside it: the
        // scale labels stand outside.
        if (showA)
            texts.Place({cross ? Piece{va, plot.left + unit, pa.y, 7} : Piece{va, pa.x - arrowSize, pa.y, 5}}, !cross);
        if (showB)
            texts.Place({cross ? Piece{vb, plot.right - unit, pb.y, 5} : Piece{vb, pb.x + arrowSize, pb.y, 7}}, !cross);
    }
    if (showMax)
        texts.Place({{AnalyseString(IDS_ANA_MARK_MAX), pmax.x, pmax.y, 2},
                    {m_view.FormatValue(ch, range.maximum, 0), pmax.x, pmax.y, 3}},
                   false);
    if (showMin)
        texts.Place({{AnalyseString(IDS_ANA_MARK_MIN), pmin.x, pmin.y, 1},
                    {m_view.FormatValue(ch, range.minimum, 0), pmin.x, pmin.y, 0}},
                   false);
    if ((options & kReadPeakPeak) && (!onlyInside || Inside(plot, ppMark)))
        texts.Place({{AnalyseString(IDS_ANA_MARK_PP), ppMark.x - unit, ppMark.y, 5},
                    {m_view.FormatValue(ch, range.maximum - range.minimum, 0), ppMark.x + unit, ppMark.y, 7}},
                   false);
    // A lone text beside the upright leg, so it may move to the leg's other side when its place is
    // taken.
    if (options & kReadYDiff)
        texts.Place({{m_view.FormatValue(ch, std::fabs(sb.upper - sa.upper), 0), pa.x + unit, (pa.y + pb.y) / 2, 7}},
                   true);
    // The cursors may stand in either order: 500 and 200 give a difference of 300 samples.
    if (options & kReadTDiff)
        texts.Place({{m_view.TimeText(b > a ? b - a : a - b), (pa.x + pb.x) / 2, pb.y, 4}}, false);
    m_optionsShown = options;
    // Comes after all of this pair's lines, so even texts drawn at once lie on top of them.
    Emit(dc, std::move(texts.Texts()));
    dc.SelectPen(oldPen);
    return range;
}

void CursorReadouts::DrawGuides(DrawContext& dc, uint32_t options, const Rect& plot, Point pa, Point pb, int64_t a,
                                int64_t b)
{
    const int h = plot.Height();
    // Both lines have gaps of 3, but a's dashes are 10 long and b's 5, which tells the cursors
    // apart.
    Dashes(dc, pa.x, plot.top, 0, 1, 10, 13, (h + 9) / 10);
    Dashes(dc, pb.x, plot.top, 0, 1, 5, 8, (h + 4) / 5);
    m_cursorX = {pa.x, pb.x};
    m_cursorTime = {m_view.TimeText(a), m_view.TimeText(b)};
    if (options & SheetField::kReadoutCross) {
        const int right = plot.right;
        // The count is only an upper limit; the break ends the line at the plot's edge. From 40 to
        // 200 the dashes start at 40, 55 and so on, and the last, at 190, ends exactly at 200.
        for (int i = 0; i < std::max(0, right / 10); ++i) {
            const int x0 = plot.left + 15 * i;
            if (x0 >= right)
                break;
            dc.MoveTo(x0, pa.y);
            dc.LineTo(std::min(x0 + 10, right), pa.y);
        }
        for (int i = 0; i < std::max(0, right / 5); ++i) {
            const int x0 = plot.left + 10 * i;
            if (x0 >= right)
                break;
            dc.MoveTo(x0, pb.y);
            dc.LineTo(std::min(x0 + 5, right), pb.y);
        }
    }
    // The statistics name the cursors by their times in the sampling
    // interval's unit, as the Cursor View does: the sheet's time texts are
    // in seconds and cannot take that unit's suffix.
    CAnalyseDoc* doc = m_view.Doc();
    if (m_pending && doc) {
        const int64_t interval = doc->GetSamplingDisp();
        const int unit = doc->GetSamplingDispUnit();
        m_cursorTexts = {CDlgData::TimeText(a, interval, unit), CDlgData::TimeText(b, interval, unit)};
    }
}

CursorRange CursorReadouts::FindRange(const AnalyseChannel& ch, int64_t a, int64_t b, double valueA, double valueB,
                                      bool storedExtremes, int64_t maxPos, int64_t minPos)
{
    CursorRange range;
    // Stored positions are read back as they are, with no search between the cursors, and this
    // path leaves the statistic texts untouched.
    if (storedExtremes) {
        DISP_SAMPLE smax, smin;
        ch.cache->GetSample(smax, maxPos, ch.index);
        ch.cache->GetSample(smin, minPos, ch.index);
        range.maxPos = maxPos;
        range.minPos = minPos;
        range.maximum = smax.upper;
        range.minimum = smin.lower;
        return range;
    }
    DISP_SAMPLE extremes;
    // One call yields both extremes with their positions: the upper part of the result is the
    // maximum, the lower part the minimum.
    ch.cache->GetMaxMin(extremes, a, b, ch.index);
    range.maxPos = extremes.upperPos;
    range.minPos = extremes.lowerPos;
    range.maximum = extremes.upper;
    range.minimum = extremes.lower;
    if (!m_pending)
        return range;
    using namespace IntervalStat;
    // Each statistic has a fixed place in the row, so one not selected leaves its text empty
    // rather than moving the others up. Place 0 is left for the channel name.
    if (m_mask & kValueA)
        m_statTexts[1] = Fixed4(valueA);
    if (m_mask & kValueB)
        m_statTexts[2] = Fixed4(valueB);
    if (m_mask & kMaximum)
        m_statTexts[3] = Fixed4(range.maximum);
    if (m_mask & kMinimum)
        m_statTexts[4] = Fixed4(range.minimum);
    if (m_mask & kTDiff)
        m_statTexts[5] = m_view.TimeText(b > a ? b - a : a - b);
    if (m_mask & kYDiff)
        m_statTexts[6] = Fixed4(std::fabs(valueB - valueA));
    if (m_mask & kPeakPeak)
        m_statTexts[7] = Fixed4(range.maximum - range.minimum);
    // The pass over every sample runs only for a pending calculation, not at each repaint with the
    // dialog attached.
    if (m_requested)
        ComputeStatistics(ch, range, a, b);
    return range;
}

void CursorReadouts::ComputeStatistics(const AnalyseChannel& ch, const CursorRange& range, int64_t first,
                                       int64_t last)
{
    // The method is public, so it checks the channel itself instead of relying on Draw's check.
    if (!ch.cache || ch.index < 0)
        return;
    // Cursors handed over in reverse order stand for the same interval.
    if (first > last)
        std::swap(first, last);
    CAnalyseDoc* doc = m_view.Doc();
    if (doc)
        doc->SetWaitCursor(true);
    // Starts from the extremes already found, so the pass below need not search for them.
    IntervalStatistics stats(range.maximum, range.maxPos, range.minimum, range.minPos);
    constexpr int kChunk = DispDevData::kMaxValues;
    // Reads the interval in pieces of at most kChunk values, both ends included. With pieces of
    // 1000, samples 0 to 2499 would come as 1000, 1000 and 500. A negative start is raised to 0.
    for (int64_t at = std::max<int64_t>(first, 0); at <= last;) {
        const int count = int(std::min<int64_t>(last - at + 1, kChunk));
        // GetValues is given the last sample of the piece and the count, so values[0] belongs to
        // sample at.
        const DISP_VALUE* values = ch.cache->GetValues(at + count - 1, count, ch.index);
        // A failed read ends the pass, and the texts then describe the samples read so far.
        if (!values)
            break;
        for (int i = 0; i < count; ++i)
            if (values[i].valid)
                stats.Add(at + i, values[i].value);
        at += count;
    }
    // Runs after a cut-short pass as well, and the wait cursor is taken back on that path too.
    stats.FillTexts(m_mask, m_statTexts.data());
    if (doc)
        doc->SetWaitCursor(false);
}
