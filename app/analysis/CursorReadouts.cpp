// CAnalyseDispView: the cursors of a Y-T sheet on one channel's trace, their
// read-outs (values, differences, maximum, minimum, peak to peak) and the
// interval statistics between them.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

using namespace SheetColour;

namespace {


std::string Fixed4(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Dashes of length every period along a line from (x, y) in direction (dx, dy), count of them.
void Dashes(DrawContext& dc, int x, int y, int dx, int dy, int length, int period, int count)
{
    for (int i = 0; i < count; ++i) {
        const int sx = x + dx * period * i, sy = y + dy * period * i;
        dc.MoveTo(sx, sy);
        dc.LineTo(sx + dx * length, sy + dy * length);
    }
}

} // namespace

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

CAnalyseDispView::ReadoutRange CAnalyseDispView::DrawCursorReadouts(DrawContext& dc, const Channel& ch,
                                                                    uint32_t options, bool guides, int labelHeight,
                                                                    const Rect& plot, double high, double low,
                                                                    int64_t a, int64_t b, bool storedExtremes,
                                                                    int64_t maxPos, int64_t minPos)
{
    using namespace SheetField;
    ReadoutRange range;
    CAnalyseDoc* doc = Doc();
    if (!doc || !ch.cache || ch.index < 0)
        return range;
    const AnalyseDisplayRange shown = doc->GetDisplayRange();
    const int w = plot.Width(), h = plot.Height();
    const int unit = std::max(1, int(OutputScale()));
    const int64_t span = shown.last - shown.first;
    auto xOf = [&](int64_t pos) {
        if (span <= 0)
            return plot.left;
        const __int128 x = __int128(pos - shown.first) * w / span;
        return plot.left + int(std::clamp<__int128>(x, -(1 << 24), 1 << 24));
    };
    auto yOf = [&](int status, double v) {
        if (status == 2)
            return plot.bottom;
        if (status != 0)
            return plot.top;
        return plot.top + h - std::clamp(ValueRow(v, low, high, h), -h, 2 * h);
    };
    auto text = [&](int x, int y, int code, const std::string& t) {
        if (!t.empty())
            DrawDeviceText(dc, x, y, code, t, kBlack, std::max(1, labelHeight), true);
    };
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, unit, kBlack});

    DISP_SAMPLE sa, sb;
    ch.cache->GetSample(sa, a, ch.index);
    ch.cache->GetSample(sb, b, ch.index);
    const Point pa{xOf(a), yOf(sa.result, sa.upper)};
    const Point pb{xOf(b), yOf(sb.result, sb.upper)};
    const int arrow = std::max(4, labelHeight);

    if (guides) {
        Dashes(dc, pa.x, plot.top, 0, 1, 10, 13, (h + 9) / 10);
        Dashes(dc, pb.x, plot.top, 0, 1, 5, 8, (h + 4) / 5);
        m_cursorX = {pa.x, pb.x};
        m_cursorTime = {TimeText(a), TimeText(b)};
        if (options & kReadoutCross) {
            const int right = plot.right;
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
        if (m_statPending) {
            const int unitCode = doc->GetSamplingDispUnit();
            const char* suffix = unitCode == -1 ? " us" : unitCode == 0 ? " ms" : unitCode == 1 ? " s" : "";
            m_cursorTexts = {m_cursorTime[0] + suffix, m_cursorTime[1] + suffix};
        }
    }

    if (options & kReadValue) {
        const std::string va = FormatValue(ch, sa.upper, sa.result);
        const std::string vb = FormatValue(ch, sb.upper, sb.result);
        if (options & kReadoutCross) {
            text(plot.left, pa.y, 5, va);
            text(plot.right, pb.y, 7, vb);
        } else {
            text(pa.x - arrow, pa.y, 5, va);
            text(pb.x + arrow, pb.y, 7, vb);
        }
        if (options & kReadArrow) {
            DrawArrowHead(dc, pa, 0, arrow);
            DrawArrowHead(dc, pb, 1, arrow);
        }
    }
    if (options & (kReadYDiff | kReadTDiff)) {
        dc.MoveTo(pa);
        dc.LineTo(pa.x, pb.y);
        dc.LineTo(pb);
    }
    if (options & kReadYDiff) {
        if (options & kReadArrow) {
            const bool aAbove = pa.y < pb.y;
            DrawArrowHead(dc, pa, aAbove ? 2 : 3, arrow);
            DrawArrowHead(dc, Point{pa.x, pb.y}, aAbove ? 3 : 2, arrow);
        }
        text(pa.x + unit, (pa.y + pb.y) / 2, 7, FormatValue(ch, std::fabs(sb.upper - sa.upper), 0));
    }
    if (options & kReadTDiff) {
        if (options & kReadArrow) {
            const bool aLeft = pa.x < pb.x;
            DrawArrowHead(dc, Point{pa.x, pb.y}, aLeft ? 0 : 1, arrow);
            DrawArrowHead(dc, pb, aLeft ? 1 : 0, arrow);
        }
        text((pa.x + pb.x) / 2, pb.y, 4, TimeText(b > a ? b - a : a - b));
    }

    if (storedExtremes) {
        DISP_SAMPLE smax, smin;
        ch.cache->GetSample(smax, maxPos, ch.index);
        ch.cache->GetSample(smin, minPos, ch.index);
        range.maxPos = maxPos;
        range.minPos = minPos;
        range.maximum = smax.upper;
        range.minimum = smin.lower;
    } else {
        DISP_SAMPLE extremes;
        ch.cache->GetMaxMin(extremes, a, b, ch.index);
        range.maxPos = extremes.upperPos;
        range.minPos = extremes.lowerPos;
        range.maximum = extremes.upper;
        range.minimum = extremes.lower;
        if (m_statPending) {
            using namespace IntervalStat;
            const uint32_t mask = m_statMask;
            if (mask & kValueA)
                m_statTexts[1] = Fixed4(sa.upper);
            if (mask & kValueB)
                m_statTexts[2] = Fixed4(sb.upper);
            if (mask & kMaximum)
                m_statTexts[3] = Fixed4(range.maximum);
            if (mask & kMinimum)
                m_statTexts[4] = Fixed4(range.minimum);
            if (mask & kTDiff)
                m_statTexts[5] = TimeText(b > a ? b - a : a - b);
            if (mask & kYDiff)
                m_statTexts[6] = Fixed4(std::fabs(sb.upper - sa.upper));
            if (mask & kPeakPeak)
                m_statTexts[7] = Fixed4(range.maximum - range.minimum);
            if (m_statRequested)
                ComputeIntervalStatistics(ch, range, a, b);
        }
    }

    const Point pmax{xOf(range.maxPos), yOf(0, range.maximum)};
    const Point pmin{xOf(range.minPos), yOf(0, range.minimum)};
    if (options & kReadMax) {
        if (options & kReadArrow)
            DrawArrowHead(dc, pmax, 2, arrow);
        text(pmax.x, pmax.y, 2, AnalyseString(IDS_ANA_MARK_MAX));
        text(pmax.x, pmax.y, 3, FormatValue(ch, range.maximum, 0));
    }
    if (options & kReadMin) {
        if (options & kReadArrow)
            DrawArrowHead(dc, pmin, 3, arrow);
        text(pmin.x, pmin.y, 1, AnalyseString(IDS_ANA_MARK_MIN));
        text(pmin.x, pmin.y, 0, FormatValue(ch, range.minimum, 0));
    }
    if (options & kReadPeakPeak) {
        dc.MoveTo(pmin);
        dc.LineTo(pmin.x, pmax.y);
        dc.LineTo(pmax);
        if (options & kReadArrow) {
            DrawArrowHead(dc, pmin, 3, arrow);
            DrawArrowHead(dc, Point{pmin.x, pmax.y}, 2, arrow);
        }
        const int y = pmin.y + (pmax.y - pmin.y) / 2;
        text(pmin.x - unit, y, 5, AnalyseString(IDS_ANA_MARK_PP));
        text(pmin.x + unit, y, 7, FormatValue(ch, range.maximum - range.minimum, 0));
    }
    m_zoomOptionsShown = options;
    dc.SelectPen(oldPen);
    return range;
}

void CAnalyseDispView::SetStatistics(uint32_t mask, bool pending, bool requested)
{
    m_statMask = mask;
    m_statPending = pending;
    m_statRequested = pending && requested;
    m_statTexts = {};
    m_cursorTexts = {};
}

void CAnalyseDispView::ComputeIntervalStatistics(const Channel& ch, const ReadoutRange& range, int64_t first,
                                                 int64_t last)
{
    if (!ch.cache || ch.index < 0)
        return;
    // Cursors handed over in reverse order stand for the same interval.
    if (first > last)
        std::swap(first, last);
    CAnalyseDoc* doc = Doc();
    if (doc)
        doc->SetWaitCursor(true);
    IntervalStatistics stats(range.maximum, range.maxPos, range.minimum, range.minPos);
    constexpr int kChunk = DispDevData::kMaxValues;
    for (int64_t at = std::max<int64_t>(first, 0); at <= last;) {
        const int count = int(std::min<int64_t>(last - at + 1, kChunk));
        const DISP_VALUE* values = ch.cache->GetValues(at + count - 1, count, ch.index);
        if (!values)
            break;
        for (int i = 0; i < count; ++i)
            if (values[i].valid)
                stats.Add(at + i, values[i].value);
        at += count;
    }
    stats.FillTexts(m_statMask, m_statTexts.data());
    if (doc)
        doc->SetWaitCursor(false);
}
