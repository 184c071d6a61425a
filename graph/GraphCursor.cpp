// Cursor lines of the spectrum graph and the read-outs between them.
#include "graph/GraphicsGraphWave.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>

#include "analysis/Wave.h"
#include "platform/ui/DrawContext.h"

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

// Turns the stored positions of cursor lines into samples and pixels, and draws the lines, their
// labels and the values measured between them. A table entry is led by a pixel, a sample index or
// a frequency: GetCursorInfo brings the three into step, while CursorSample reduces an entry to
// one shown sample at drawing time. DrawCursorLine walks neighbouring pairs of those samples, and
// DrawReadouts picks the read-outs of a pair from the bits of a style number. Saved pairs join at
// DrawReadouts with flags of their own. The read-outs measure m_wave, so callers with their own
// wave pass through ReadoutByPoints, which accepts only that one.
constexpr int kDash = 10;       // a dash of cursor and cross lines
constexpr int kDashPeriod = 13; // from one dash to the next
// Marks a failed lookup. Callers test for a negative x, which no sample index can have.
constexpr Point kNoPoint{-1, -1};

// The numbers are tied to the style bits: items 1 to 7 sit in bits 0 to 6 and kCross begins at bit
// 7, so reordering the list changes what a stored style means.
enum Item { kPosition = 1, kMaximum, kMinimum, kSpan, kLevel, kPeakToPeak, kArrow, kCross };

} // namespace

// Items up to kArrow give one bit, kCross gives the eight bits from bit 7 up, and any other item
// gives 0. A style of 0x45 has bits 0, 2 and 6 set, which are kPosition, kMinimum and kArrow.
int CGraphicsGraphWave::GetCursorStyle(int style, int item) const
{
    if (item >= kPosition && item <= kArrow)
        return (style >> (item - 1)) & 1;
    if (item == kCross)
        return (style >> 7) & 0xFF;
    return 0;
}

// Only the pointer is kept, so the table must outlive its use here, and later changes to it show
// at the next drawing. Null means no cursors.
void CGraphicsGraphWave::SetCursorInfo(std::vector<DISP_CURSOL_ARR>* table) { m_cursors = table; }

void CGraphicsGraphWave::SetCursorSaveInfo(const DISP_CURSOR_SAVE* saved, int count)
{
    // The old pairs go first, so a null pointer leaves the list empty rather than unchanged.
    m_saved.clear();
    if (!saved)
        return;
    // A negative count becomes 0, since the pointer range below must not run backwards. A count
    // that is too large is cut to kMaxSaved.
    count = std::clamp(count, 0, DISP_SPECT_CHANNEL_INF::kMaxSaved);
    m_saved.assign(saved, saved + count);
}

void CGraphicsGraphWave::SetCursorVisible(int visible) { m_cursorVisible = visible; }
int CGraphicsGraphWave::GetCursorVisible() const { return m_cursorVisible; }
void CGraphicsGraphWave::SetCursorStyle(int style) { m_cursorStyle = style; }
int CGraphicsGraphWave::GetCursorLineCount() const { return m_cursors ? int(m_cursors->size()) : 0; }

// --- conversions ----------------------------------------------------------------------

Point CGraphicsGraphWave::GetWaveDataPoint(const CGraphArea& area, const CWave* wave, Point pt) const
{
    const int n = SampleCount(wave);
    const int from = FirstShownSample();
    int i = FirstSampleAtColumn(area, wave, from, pt.x);
    if (i >= n)
        return kNoPoint;
    int column = Column(area, wave, i);
    // The sample found may lie beyond the right edge when samples are far apart. The one before it
    // is taken then, unless that would go below the first shown sample.
    if (column > area.m_plot.right && i > from) {
        --i;
        column = Column(area, wave, i);
    }
    return Point{i, column};
}

Point CGraphicsGraphWave::GetPixelDataPoint(const CGraphArea& area, const CWave* wave, int index) const
{
    const int n = SampleCount(wave);
    // Without samples the upper bound of the clamp below would be -1, less than its lower bound,
    // which std::clamp does not allow.
    if (n == 0)
        return Point{};
    return PixelOf(area, wave, std::clamp(index, 0, n - 1));
}

double CGraphicsGraphWave::GetHzWaveDataIndex(const CGraphArea&, const CWave* wave, int index) const
{
    return wave ? wave->GetX(index) : -1.0;
}

double CGraphicsGraphWave::GetHzCursorPos(const CGraphArea& area, const CWave* wave, Point pt) const
{
    // A pixel outside the plot counts as the nearest edge, whereas GetWaveDataPosstion turns such
    // a pixel away with -1.
    pt.x = std::clamp(pt.x, area.m_plot.left, area.m_plot.right);
    const Point data = GetWaveDataPoint(area, wave, pt);
    return data.x < 0 ? -1.0 : wave->GetX(data.x);
}

// Divides by the frequency step and drops the fraction: a sampling frequency of 48000 over 4800
// raw values gives a step of 10, so 25 Hz yields 2. The result is not limited to the number of
// samples.
int CGraphicsGraphWave::GetFrequencyNumber(const CWave* wave, double hz) const
{
    if (!wave || wave->GetRawDataSize() <= 0)
        return 0;
    const double step = wave->GetSamplingFrequency() / wave->GetRawDataSize();
    if (step == 0.0 || !std::isfinite(step) || !std::isfinite(hz))
        return 0;
    // The limits are applied while the value is still a double, because converting one that does
    // not fit an int is undefined.
    return int(std::clamp(std::trunc(hz / step), double(INT_MIN / 2), double(INT_MAX / 2)));
}

int CGraphicsGraphWave::GetWaveIndexFromHz(const CGraphArea&, const CWave* wave, double hz) const
{
    // Frequencies rise with the index: the first at or above hz by halving.
    int lo = 0, hi = SampleCount(wave);
    // The answer stays within lo to hi. With samples at 0, 10, 20 and 30 and hz 15, mid 2 lowers
    // hi to 2, mid 1 raises lo to 2, and 2 is returned. A frequency above them all returns the
    // sample count, so callers must cap the result before using it as an index.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (wave->GetX(mid) < hz)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Point CGraphicsGraphWave::GetWaveDataFromHz(const CGraphArea& area, const CWave* wave, double hz) const
{
    const int n = SampleCount(wave);
    if (n == 0)
        return kNoPoint;
    return PixelOf(area, wave, std::min(GetWaveIndexFromHz(area, wave, hz), n - 1));
}

// Computes the index from the axis range instead of searching the samples, so the result can be
// negative or past the last sample. 0 is also the answer when the axis cannot be converted.
int CGraphicsGraphWave::GetDataFromPixcelPoint(const CGraphArea& area, const CWave* wave, int x) const
{
    if (!wave)
        return 0;
    const CRectDouble& r = area.m_range;
    const int width = area.m_plot.right - area.m_plot.left;
    if (width <= 0 || r.m_maxX == r.m_minX)
        return 0;
    if (!IsLogX()) {
        // Pixels from one sample to the next: a plot 500 wide over a range of 1000 with samples 10
        // apart gives 5. A pixel 52 to the right of sample 0 is then 10.4 samples along and
        // returns 10.
        const double perSample = wave->GetDeltaValueX() * width / (r.m_maxX - r.m_minX);
        if (perSample == 0.0)
            return 0;
        return int(std::clamp((x - Column(area, wave, 0)) / perSample, double(INT_MIN / 2), double(INT_MAX / 2)));
    }
    // A logarithm needs a value above 0, so a lower end at or below 0 is replaced by a small
    // positive one.
    const double minX = r.m_minX > 0.0 ? r.m_minX : 0.00001;
    if (!(r.m_maxX > 0.0))
        return 0;
    const double lmin = std::log10(minX), lmax = std::log10(r.m_maxX);
    // The pixel's share of the width is applied to the exponents. On a plot 300 wide from 1 to
    // 1000, a pixel 100 in from the left gives 10 to the power 1, so 10 Hz.
    return GetFrequencyNumber(wave, std::pow(10.0, lmin + (lmax - lmin) * (x - area.m_plot.left) / width));
}

int CGraphicsGraphWave::GetWaveDataPosstion(const CGraphArea& area, const CWave* wave, int x, int) const
{
    if (x < area.m_plot.left || x > area.m_plot.right)
        return -1;
    const int i = FirstSampleAtColumn(area, wave, FirstShownSample(), x);
    return i < SampleCount(wave) ? i : -1;
}

// Returns the column of the first shown sample and puts its frequency in x. When nothing is shown
// it returns -1 and leaves x as it was.
int CGraphicsGraphWave::GetGraphMinPosstion(const CGraphArea& area, const CWave* wave, double& x) const
{
    int first = 0, last = 0;
    ShownSamples(area, wave, first, last);
    if (first > last)
        return -1;
    x = wave->GetX(first);
    return Column(area, wave, first);
}

int CGraphicsGraphWave::GetGraphMaxPosstion(const CGraphArea& area, const CWave* wave, double& x) const
{
    int first = 0, last = 0;
    ShownSamples(area, wave, first, last);
    if (first > last)
        return -1;
    x = wave->GetX(last);
    return Column(area, wave, last);
}

// Both ends belong to the range, which is first cut to the samples that exist; an empty range
// gives -1. The caller must pass the smaller index first.
int CGraphicsGraphWave::ExtremeSample(int first, int last, const CWave* wave, bool largest) const
{
    first = std::max(first, 0);
    last = std::min(last, SampleCount(wave) - 1);
    if (first > last)
        return -1;
    int best = first;
    for (int i = first + 1; i <= last; ++i) {
        const double m = Magnitude(wave, i), b = Magnitude(wave, best);
        // Strict comparison keeps the earliest of equal samples: magnitudes 1, 3, 3 give index 1
        // as the largest.
        if (largest ? m > b : m < b)
            best = i;
    }
    return best;
}

int CGraphicsGraphWave::GetCursorMaxValue(int first, int last, const CWave* wave) const
{
    return ExtremeSample(first, last, wave, true);
}

int CGraphicsGraphWave::GetCursorMinValue(int first, int last, const CWave* wave) const
{
    return ExtremeSample(first, last, wave, false);
}

// The entry's mode names the member that leads: 2 the sample index, 3 the frequency, anything else
// the pixel. The entry itself is not changed. -1 means there is no sample to stand on.
int CGraphicsGraphWave::CursorSample(const CGraphArea& area, const DISP_CURSOL_ARR& line) const
{
    const int n = SampleCount(m_wave);
    if (n == 0)
        return -1;
    int i = 0;
    if (line.mode == 2) {
        i = line.data.x;
    } else if (line.mode == 3) {
        i = GetWaveIndexFromHz(area, m_wave, line.hz);
    } else {
        const Point data = GetWaveDataPoint(area, m_wave, line.point);
        if (data.x < 0)
            return -1;
        i = data.x;
    }
    // A line stands on one of the samples shown.
    int first = 0, last = 0;
    ShownSamples(area, m_wave, first, last);
    if (first > last)
        return -1;
    // This also catches an index outside the samples, such as the sample count that
    // GetWaveIndexFromHz returns for a frequency above them all. A line outside the shown range
    // therefore stands at its edge.
    return std::clamp(i, first, last);
}

// Lines are numbered from 1. The mode argument decides which member is converted, not the mode
// stored in the entry, and modes other than 2 and 3 return the stored pixel as it is.
Point CGraphicsGraphWave::GetCursorLineIndexPoints(int n, int mode, const CGraphArea& area, const CWave* wave) const
{
    if (!m_cursors || n < 1 || n > int(m_cursors->size()))
        return Point{};
    const DISP_CURSOL_ARR& line = (*m_cursors)[size_t(n) - 1];
    if (mode == 2)
        return GetPixelDataPoint(area, wave, line.data.x);
    if (mode == 3)
        return GetWaveDataFromHz(area, wave, line.hz);
    return line.point;
}

// Goes through CursorSample, so the point lies on a shown sample of m_wave, the same one
// DrawCursorLine uses. A bad line number or a missing sample gives a default point.
Point CGraphicsGraphWave::GetCursorLineData(const CGraphArea& area, int n) const
{
    if (!m_cursors || n < 1 || n > int(m_cursors->size()) || !GetWaveAvailable())
        return Point{};
    const int sample = CursorSample(area, (*m_cursors)[size_t(n) - 1]);
    return sample < 0 ? Point{} : PixelOf(area, m_wave, sample);
}

// Answers only for a table of exactly two lines; with any other number the result is a default
// point.
Point CGraphicsGraphWave::GetDrawCursorLinePoint(const CGraphArea& area, int n) const
{
    if (!m_cursors || m_cursors->size() != 2)
        return Point{};
    return GetCursorLineData(area, n);
}

Point CGraphicsGraphWave::GetDrawCursorLine(const Rect& band, int n)
{
    if (!m_wave)
        return Point{};
    return GetDrawCursorLinePoint(GetGraphArea(band), n);
}

// Works on the table passed in, which need not be the one given to SetCursorInfo. In each entry
// the member named by the mode stays in the lead and the others are derived from it. Entries are
// left alone while there is no spectrum.
void CGraphicsGraphWave::GetCursorInfo(std::vector<DISP_CURSOL_ARR>* table, const Rect& band)
{
    if (!table)
        return;
    const CGraphArea area = GetGraphArea(band);
    // The sample count is part of the test because the clamp in case 2 needs at least one sample.
    const bool ready = GetWaveAvailable() && SampleCount(m_wave) > 0;
    for (DISP_CURSOL_ARR& line : *table) {
        switch (line.mode) {
        case 1: {
            if (!ready)
                break;
            const Point data = GetWaveDataPoint(area, m_wave, line.point);
            if (data.x == -1 || data.y == -1)
                break;
            line.data = data;
            line.hz = m_wave->GetX(data.x);
            // The line snaps from the pixel it was given to the column of its sample; data.y holds
            // that column. point.y stays as it was.
            line.point.x = data.y;
            break;
        }
        case 2: {
            if (!ready)
                break;
            line.data.x = std::clamp(line.data.x, 0, SampleCount(m_wave) - 1);
            line.point = PixelOf(area, m_wave, line.data.x);
            // data.y takes the column, the same layout that GetWaveDataPoint returns in the other
            // cases.
            line.data.y = line.point.x;
            line.hz = m_wave->GetX(line.data.x);
            break;
        }
        case 3: {
            if (!ready)
                break;
            // The frequency itself is not rounded to a sample, so it survives a change of axis or
            // spectrum. Only the pixel and the data are worked out anew.
            line.point = GetWaveDataFromHz(area, m_wave, line.hz);
            const Point data = GetWaveDataPoint(area, m_wave, line.point);
            if (data.x >= 0)
                line.data = data;
            break;
        }
        default:
            // A new line keeps the frequency it was given; one placed
            // before there was a spectrum to place it on takes the one
            // under its pixel now, instead of falling to the first sample.
            if (!ready)
                break;
            if (line.hz < 0.0) {
                const double hz = GetHzCursorPos(area, m_wave, line.point);
                if (hz >= 0.0)
                    line.hz = hz;
            }
            // From the next call on, the frequency leads and case 3 fills in pixel and data. Since
            // the break above skips this line, an entry met without a spectrum keeps its mode and
            // is placed later.
            line.mode = 3;
            break;
        }
    }
}

// --- drawing ----------------------------------------------------------------------------

platform::COLORREF CGraphicsGraphWave::GetCPenCursorType(int item, int kind) const
{
    if (item < kPosition || item > kCross)
        return 0xC0C0C0;
    if (kind == 1)
        return m_lineColor;
    if (kind == 2) {
        switch (item) {
        case kPosition:
        case kCross:
        case kArrow: return m_cursorColor;
        case kMaximum:
        case kMinimum:
        case kPeakToPeak: return m_cursorStyleColor[0];
        default: return m_cursorStyleColor[1];
        }
    }
    return item == kArrow ? platform::RGB(192, 0, 0) : 0;
}

// The point x, y is the tip, and two strokes run back from it. As y grows downwards, direction 1
// points left, 2 right, 3 up and 4 down; any other value draws nothing.
void CGraphicsGraphWave::DrawArrowLine(DrawContext& dc, int x, int y, int direction, int item, int kind)
{
    // Integer arithmetic: a size of 6 would give strokes that spread 4 pixels to each side.
    const int s = kArrowSize, w = 2 * kArrowSize / 3;
    const platform::Pen pen{platform::PS_SOLID, 1, PColOf(dc, GetCPenCursorType(item, kind))};
    Point a, b;
    switch (direction) {
    case 1: a = {x + s, y - w}; b = {x + s, y + w}; break;
    case 2: a = {x - s, y - w}; b = {x - s, y + w}; break;
    case 3: a = {x - w, y + s}; b = {x + w, y + s}; break;
    case 4: a = {x - w, y - s}; b = {x + w, y - s}; break;
    default: return;
    }
    DrawLine(dc, x, y, a.x, a.y, pen);
    DrawLine(dc, x, y, b.x, b.y, pen);
}

// Tells whether a value may be drawn. Kind 1 wants the point inside the plot, kind 2 pulls y to
// the nearest edge, and kind 3 moves it to the bottom edge. y changes only when the answer is 1.
int CGraphicsGraphWave::CheckDrawMaxMinValue(const CGraphArea& area, int kind, int& y, int x) const
{
    const Rect& p = area.m_plot;
    const bool inColumns = x >= p.left && x <= p.right;
    switch (kind) {
    case 1: return area.InPlot(x, y) ? 1 : 0;
    case 2:
        if (!inColumns)
            return 0;
        y = std::clamp(y, p.top, p.bottom);
        return 1;
    case 3:
        if (!area.InPlot(x, y))
            return 0;
        y = p.bottom;
        return 1;
    default: return 0;
    }
}

// Returns the alignment for a text at x, y, or 0 for a text that is not to be drawn, so 0 cannot
// serve as an alignment here. Kinds 2, 3 and 4 may move y to an edge of the plot, and the caller
// must use the moved value.
int CGraphicsGraphWave::CheckDrawCursorValue(DrawContext& dc, const CGraphArea& area, std::string_view text, int kind,
                                             int& y, int x, bool firstLine) const
{
    const Rect& p = area.m_plot;
    const int w = dc.GetTextExtent(text).cx;
    const bool inColumns = x >= p.left && x <= p.right;
    const bool inRows = y >= p.top && y <= p.bottom;
    if (!inColumns)
        return 0;
    switch (kind) {
    case 1: return inRows ? ALIGN_BOTTOM : 0;
    case 2:
    case 3: {
        int align = kind == 2 ? ALIGN_BOTTOM : ALIGN_BOTTOM_RIGHT;
        if (y < p.top) {
            y = p.top;
            align = ALIGN_LEFT_TOP;
        } else if (y > p.bottom) {
            y = p.bottom;
        }
        // The text would run over the right edge. Adding 2 relies on the numbering of the
        // alignments, both from ALIGN_BOTTOM and from ALIGN_LEFT_TOP, so renumbering them breaks
        // this step.
        if (kind == 2 && x + w >= p.right)
            align += 2;
        if (kind == 3 && x - w <= p.left)
            align = ALIGN_BOTTOM;
        return align;
    }
    case 4:
        y = p.bottom;
        return ALIGN_CENTER;
    case 5: {
        if (!inRows)
            return 0;
        // Room at the edges comes first; only a text that fits on both sides is placed by whether
        // it belongs to the first line.
        if (x - w <= p.left)
            return ALIGN_BOTTOM;
        if (x + w >= p.right)
            return ALIGN_BOTTOM_RIGHT;
        return firstLine ? ALIGN_BOTTOM_RIGHT : ALIGN_BOTTOM;
    }
    case 6: return inRows ? (firstLine ? ALIGN_RIGHT_MIDDLE : ALIGN_LEFT_MIDDLE) : 0;
    default: return 0;
    }
}

// Takes vertical or horizontal lines only; anything not vertical is drawn level at from.y. The
// start must be the smaller coordinate, or the loop draws nothing.
void CGraphicsGraphWave::DrawDashedLine(DrawContext& dc, Point from, Point to, platform::COLORREF colour)
{
    const platform::Pen pen{platform::PS_SOLID, 1, colour};
    const bool vertical = from.x == to.x;
    const int start = vertical ? from.y : from.x, end = vertical ? to.y : to.x;
    for (int at = start; at < end; at += kDashPeriod) {
        // The last dash is cut at the end: from 0 to 30 the dashes are 0 to 10, 13 to 23 and 26 to
        // 30.
        const int stop = std::min(at + kDash, end);
        if (vertical)
            DrawLine(dc, from.x, at, from.x, stop, pen);
        else
            DrawLine(dc, at, from.y, stop, from.y, pen);
    }
}

void CGraphicsGraphWave::DrawCursorLineData(DrawContext& dc, const CGraphArea& area, int sample)
{
    const Point at = PixelOf(area, m_wave, sample);
    DrawDashedLine(dc, Point{at.x, area.m_plot.top}, Point{at.x, area.m_plot.bottom},
                   PColOf(dc, GetCPenCursorType(kCross, 2)));
}

// The row depends on the graph and on whether the number is odd or even. With a text height of 12,
// cursor 2 of the graph with index 1 starts at 2 + 3 * 12 = 38 below the top of the plot. Cursors
// 1 and 3 share a row.
void CGraphicsGraphWave::DrawCursorValue(DrawContext& dc, const CGraphArea& area, int number, int sample,
                                         int lineIndex)
{
    const Point at = PixelOf(area, m_wave, sample);
    const std::string text = "C" + std::to_string(number) + " " + GetScaleValue(Magnitude(m_wave, sample), 4);
    const Rect inside = Interior(area);
    // Labels of neighbouring lines and of graphs laid over one another
    // take rows of their own.
    const int y = area.m_plot.top + 2 + (2 * lineIndex + (number - 1) % 2) * m_textHeight;
    const int width = dc.GetTextExtent(text).cx;
    dc.SetTextColor(PColOf(dc, m_lineColor));
    // The label stands to the right of its line, and changes to the left side when it would pass
    // the inner right edge.
    if (at.x + 2 + width <= inside.right)
        PlaceText(dc, area, y, at.x + 2, text, ALIGN_LEFT_TOP);
    else
        PlaceText(dc, area, y, at.x - 2, text, ALIGN_RIGHT);
}

void CGraphicsGraphWave::DrawCursorLine(DrawContext& dc, const CGraphArea& area, int lineIndex)
{
    if (!GetWaveAvailable() || !m_cursorVisible || !m_cursors || m_cursors->size() < 2)
        return;
    const int count = int(m_cursors->size());
    // Each line pairs with the next: three cursors give read-outs for 1 to 2 and for 2 to 3. The
    // middle line is drawn twice in the same place.
    for (int n = 1; n < count; ++n) {
        const int s1 = CursorSample(area, (*m_cursors)[size_t(n) - 1]);
        const int s2 = CursorSample(area, (*m_cursors)[size_t(n)]);
        if (s1 < 0 || s2 < 0)
            continue;
        // Graphs laid over one another share the cursor lines, so only the first graph draws them.
        // Labels and read-outs follow for every graph.
        if (lineIndex == 0 && area.m_range.m_maxX != area.m_range.m_minX) {
            DrawCursorLineData(dc, area, s1);
            DrawCursorLineData(dc, area, s2);
        }
        DrawCursorValue(dc, area, n, s1, lineIndex);
        DrawCursorValue(dc, area, n + 1, s2, lineIndex);
        DrawReadouts(dc, area, s1, s2, m_cursorStyle);
    }
}

// Saved pairs get read-outs but no lines or labels. Their samples are not held to the shown range
// as those of CursorSample are, so a read-out may fall outside the plot and be left out.
void CGraphicsGraphWave::DrawCursorLineSaveData(DrawContext& dc, const CGraphArea& area)
{
    if (!GetWaveAvailable() || SampleCount(m_wave) == 0)
        return;
    const int n = SampleCount(m_wave);
    for (const DISP_CURSOR_SAVE& saved : m_saved) {
        if (saved.GetShown() != 1)
            continue;
        // A frequency above the last sample gives the sample count, which is capped to the last
        // index.
        const int s1 = std::min(GetWaveIndexFromHz(area, m_wave, saved.GetHz1()), n - 1);
        const int s2 = std::min(GetWaveIndexFromHz(area, m_wave, saved.GetHz2()), n - 1);
        DrawReadouts(dc, area, s1, s2, saved.GetFlags());
    }
}

// The arrow bit draws nothing by itself; it adds heads to the other read-outs. s1 belongs to the
// first line of the pair, which need not be the left one.
void CGraphicsGraphWave::DrawReadouts(DrawContext& dc, const CGraphArea& area, int s1, int s2, int style)
{
    const bool arrow = GetCursorStyle(style, kArrow) != 0;
    if (GetCursorStyle(style, kPosition)) {
        DrawScaleValueAt(dc, area, s1, true, arrow);
        DrawScaleValueAt(dc, area, s2, false, arrow);
    }
    if (GetCursorStyle(style, kCross))
        DrawCrossAt(dc, area, s1, s2, false);
    if (GetCursorStyle(style, kMaximum))
        DrawMaxAt(dc, area, s1, s2, arrow);
    if (GetCursorStyle(style, kMinimum))
        DrawMinAt(dc, area, s1, s2, arrow);
    if (GetCursorStyle(style, kSpan))
        DrawSpanAt(dc, area, s1, s2, arrow);
    if (GetCursorStyle(style, kLevel))
        DrawLevelAt(dc, area, s1, s2, arrow);
    if (GetCursorStyle(style, kPeakToPeak))
        DrawPeakToPeakAt(dc, area, s1, s2, arrow);
}

void CGraphicsGraphWave::DrawScaleValueAt(DrawContext& dc, const CGraphArea& area, int sample, bool firstLine,
                                          bool arrow)
{
    const Point at = PixelOf(area, m_wave, sample);
    if (!area.InPlot(at))
        return;
    const std::string text = GetScaleValue(Magnitude(m_wave, sample), 4);
    int y = at.y;
    const int align = CheckDrawCursorValue(dc, area, text, 6, y, at.x, firstLine);
    if (align == 0)
        return;
    // Kind 6 sets the first line's text to the left of its point and the second line's to the
    // right, so the gap is subtracted or added to match.
    const int x = (align == ALIGN_LEFT_MIDDLE || align == ALIGN_BOTTOM) ? at.x + m_textGap : at.x - m_textGap;
    dc.SetTextColor(PColOf(dc, GetCPenCursorType(kPosition, 1)));
    PlaceText(dc, area, y, x, text, eAlign(align));
    // The tip touches the sample and points towards the text: left for the first line, right for
    // the second.
    if (arrow)
        DrawArrowLine(dc, at.x, at.y, firstLine ? 1 : 2, kPosition, 1);
}

void CGraphicsGraphWave::DrawMaxAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow)
{
    // The lines may have been moved past each other, so the indices are put in order for the
    // search.
    const int i = GetCursorMaxValue(std::min(s1, s2), std::max(s1, s2), m_wave);
    if (i < 0)
        return;
    const Point at = PixelOf(area, m_wave, i);
    int y = at.y;
    // Kind 1 leaves y alone, so a maximum outside the plot gets neither text nor arrow.
    if (!CheckDrawMaxMinValue(area, 1, y, at.x))
        return;
    dc.SetTextColor(PColOf(dc, GetCPenCursorType(kMaximum, 2)));
    PlaceText(dc, area, y - m_textGap, at.x, "Max " + GetScaleValue(Magnitude(m_wave, i), 4), ALIGN_BOTTOM_CENTER);
    if (arrow)
        DrawArrowLine(dc, at.x, at.y, 3, kMaximum, 2);
}

void CGraphicsGraphWave::DrawMinAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow)
{
    const int i = GetCursorMinValue(std::min(s1, s2), std::max(s1, s2), m_wave);
    if (i < 0)
        return;
    const Point at = PixelOf(area, m_wave, i);
    int y = at.y;
    if (!CheckDrawMaxMinValue(area, 1, y, at.x))
        return;
    dc.SetTextColor(PColOf(dc, GetCPenCursorType(kMinimum, 2)));
    // The hyphen is part of the label, not a sign of the value. The text hangs below the point,
    // opposite to the one of DrawMaxAt.
    PlaceText(dc, area, y + m_textGap, at.x, "Min-" + GetScaleValue(Magnitude(m_wave, i), 4), ALIGN_CENTER);
    if (arrow)
        DrawArrowLine(dc, at.x, at.y, 4, kMinimum, 2);
}

// Draws a vertical leg from a to the height of b and a level leg from there to b. Both are tested
// before either is drawn, so the result is the whole figure or nothing, and false tells the caller
// to leave out heads and text too.
bool CGraphicsGraphWave::DrawDimensionL(DrawContext& dc, const CGraphArea& area, Point a, Point b,
                                        platform::COLORREF colour)
{
    Point v1, v2, h1, h2;
    if (!area.InArea(a, Point{a.x, b.y}, v1, v2) || !area.InArea(Point{a.x, b.y}, b, h1, h2))
        return false;
    const platform::Pen pen{platform::PS_SOLID, 1, colour};
    DrawLine(dc, v1.x, v1.y, v2.x, v2.y, pen);
    DrawLine(dc, h1.x, h1.y, h2.x, h2.y, pen);
    return true;
}

void CGraphicsGraphWave::DrawSpanAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow)
{
    const Point a = PixelOf(area, m_wave, s1), b = PixelOf(area, m_wave, s2);
    if (!DrawDimensionL(dc, area, a, b, PColOf(dc, GetCPenCursorType(kSpan, 2))))
        return;
    if (arrow) {
        // The level leg runs at the height of b, so its heads sit at the corner and at b. They
        // point outwards whichever line is on the left.
        if (area.InPlot(a.x, b.y))
            DrawArrowLine(dc, a.x, b.y, a.x <= b.x ? 1 : 2, kSpan, 2);
        if (area.InPlot(b))
            DrawArrowLine(dc, b.x, b.y, a.x <= b.x ? 2 : 1, kSpan, 2);
    }
    const int m = int((a.x + b.x) * 0.5);
    if (!area.InPlot(m, b.y))
        return;
    dc.SetTextColor(PColOf(dc, GetCPenCursorType(kSpan, 2)));
    // The difference keeps its sign: a first line at 300 and a second at 100 give -200.0000.
    PlaceText(dc, area, b.y, m + 1, GetScaleValue(m_wave->GetX(s2) - m_wave->GetX(s1), 4), ALIGN_CENTER);
}

void CGraphicsGraphWave::DrawLevelAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow)
{
    const Point a = PixelOf(area, m_wave, s1), b = PixelOf(area, m_wave, s2);
    if (!DrawDimensionL(dc, area, a, b, PColOf(dc, GetCPenCursorType(kLevel, 2))))
        return;
    if (arrow) {
        // Each head points away from the other end.
        if (area.InPlot(a))
            DrawArrowLine(dc, a.x, a.y, a.y >= b.y ? 4 : 3, kLevel, 2);
        if (area.InPlot(a.x, b.y))
            DrawArrowLine(dc, a.x, b.y, a.y >= b.y ? 3 : 4, kLevel, 2);
    }
    // The text stands halfway down the vertical leg, which runs in the column of the first line.
    const int m = int((a.y + b.y) * 0.5);
    if (!area.InPlot(a.x, m))
        return;
    dc.SetTextColor(PColOf(dc, GetCPenCursorType(kLevel, 2)));
    // Unlike the span, the level difference is shown without a sign, so swapping the lines does
    // not change it.
    const double level = std::fabs(Magnitude(m_wave, s1) - Magnitude(m_wave, s2));
    PlaceText(dc, area, m, a.x + 1, GetScaleValue(level, 4), ALIGN_LEFT_MIDDLE);
}

void CGraphicsGraphWave::DrawPeakToPeakAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow)
{
    const int lo = std::min(s1, s2), hi = std::max(s1, s2);
    const int iMax = GetCursorMaxValue(lo, hi, m_wave), iMin = GetCursorMinValue(lo, hi, m_wave);
    if (iMax < 0 || iMin < 0)
        return;
    const Point top = PixelOf(area, m_wave, iMax), bottom = PixelOf(area, m_wave, iMin);
    const Rect& p = area.m_plot;
    // The dimension stands just right of the right-hand line, or left of the
    // left-hand one when there is no room; its ends reach over to the levels.
    const int right = std::max(PixelOf(area, m_wave, s1).x, PixelOf(area, m_wave, s2).x);
    const int left = std::min(PixelOf(area, m_wave, s1).x, PixelOf(area, m_wave, s2).x);
    const int gap = kArrowSize;
    // With a gap of 6, a plot from 50 to 450 and lines at 100 and 445, the right side would give
    // 451, which is not below 449, so the dimension goes to 94. The maximum keeps it inside the
    // left edge.
    const int x = right + gap < p.right - 1 ? right + gap : std::max(left - gap, p.left + 1);
    // Extremes above or below the plot are drawn at its edge. The printed value still comes from
    // the samples, so it can be larger than the drawn height suggests.
    const int yTop = std::clamp(top.y, p.top, p.bottom), yBottom = std::clamp(bottom.y, p.top, p.bottom);
    const platform::COLORREF colour = PColOf(dc, GetCPenCursorType(kPeakToPeak, 2));
    const platform::Pen pen{platform::PS_SOLID, 1, colour};
    Point a, b;
    // The three strokes are tested one by one, so losing one does not remove the others, unlike in
    // DrawDimensionL.
    if (area.InArea(Point{top.x, yTop}, Point{x, yTop}, a, b))
        DrawLine(dc, a.x, a.y, b.x, b.y, pen);
    if (area.InArea(Point{bottom.x, yBottom}, Point{x, yBottom}, a, b))
        DrawLine(dc, a.x, a.y, b.x, b.y, pen);
    if (area.InArea(Point{x, yTop}, Point{x, yBottom}, a, b))
        DrawLine(dc, a.x, a.y, b.x, b.y, pen);
    if (arrow) {
        DrawArrowLine(dc, x, yTop, 3, kPeakToPeak, 2);
        DrawArrowLine(dc, x, yBottom, 4, kPeakToPeak, 2);
    }
    dc.SetTextColor(colour);
    const double pp = Magnitude(m_wave, iMax) - Magnitude(m_wave, iMin);
    PlaceText(dc, area, (yTop + yBottom) / 2, x + 3, "P-P " + GetScaleValue(pp, 4), ALIGN_LEFT_MIDDLE);
}

// Draws a level dashed line across the plot at the height of each of the two samples, leaving out
// a height outside the plot. The unnamed bool is there so that the signature fits ReadoutAt.
void CGraphicsGraphWave::DrawCrossAt(DrawContext& dc, const CGraphArea& area, int s1, int s2, bool)
{
    const Rect& p = area.m_plot;
    for (int s : {s1, s2}) {
        const int y = PixelOf(area, m_wave, s).y;
        if (y >= p.top && y <= p.bottom)
            DrawDashedLine(dc, Point{p.left, y}, Point{p.right, y}, PColOf(dc, GetCPenCursorType(kCross, 2)));
    }
}

int CGraphicsGraphWave::SampleOfColumn(const CGraphArea& area, int x) const
{
    return GetWaveDataPosstion(area, m_wave, x, 0);
}

// Shared path of the public read-outs that take points. Only the x of each point counts; the
// heights come from the samples. The functions behind draw read m_wave, so a different wave is
// refused rather than measured wrongly.
void CGraphicsGraphWave::ReadoutByPoints(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                         Point p2, int arrow, ReadoutAt draw)
{
    // The columns of the two lines' points give the samples between them.
    if (wave != m_wave || !GetWaveAvailable())
        return;
    const int s1 = SampleOfColumn(area, p1.x), s2 = SampleOfColumn(area, p2.x);
    // Both columns must lead to a sample; a point outside the plot gives -1 and drops the whole
    // read-out.
    if (s1 >= 0 && s2 >= 0)
        (this->*draw)(dc, area, s1, s2, arrow != 0);
}

void CGraphicsGraphWave::DrawCursorMaxValue(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                            Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawMaxAt);
}

void CGraphicsGraphWave::DrawCursorMinValue(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                            Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawMinAt);
}

// Shows the distance along the frequency axis, signed from p1 to p2.
void CGraphicsGraphWave::DrawCursorFVolumValue(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                               Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawSpanAt);
}

// Shows the difference in magnitude between the two lines' own samples, not between the extremes
// that lie between them.
void CGraphicsGraphWave::DrawCursorYVolumValue(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                               Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawLevelAt);
}

void CGraphicsGraphWave::DrawCursorPPVolumValue(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                                Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawPeakToPeakAt);
}

// The arrow argument has no effect here, because DrawCrossAt ignores it.
void CGraphicsGraphWave::DrawCursorCrossLine(DrawContext& dc, const CGraphArea& area, const CWave* wave, Point p1,
                                             Point p2, int arrow)
{
    ReadoutByPoints(dc, area, wave, p1, p2, arrow, &CGraphicsGraphWave::DrawCrossAt);
}
