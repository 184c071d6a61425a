/*
 * Draws one spectrum as a graph. Draw turns the band into a plot rectangle and data range through
 * GetGraphArea, then runs its steps over that one area. Samples become pixels through Column and
 * PixelOf; the way back is a binary search over columns. Two lists keep texts apart: one for the
 * scale texts around the plot, one for those inside it, which other graphs may share. DrawScale
 * notes point and string of the editable texts, and SetDrawTextItemArea later makes the rectangles
 * that CheckItemInArea searches, so hit tests answer for the last draw.
 */
#include "graph/GraphicsGraphWave.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/Wave.h"
#include "platform/ui/DrawContext.h"

using platform::DrawContext;
using platform::Point;
using platform::Rect;

CGraphicsGraphWave::CGraphicsGraphWave() = default;
CGraphicsGraphWave::~CGraphicsGraphWave() = default;

// This form puts nothing on the sheet and reports 0; the graph comes from the overload that also
// takes a line index and digit counts.
int CGraphicsGraphWave::Draw(DrawContext&, const Rect&) { return 0; }

// The margins take effect at the next GetGraphArea, which both Draw and GetItemLabelName call.
void CGraphicsGraphWave::SetMargin(int top, int bottom, int left, int right)
{
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginLeft = left;
    m_marginRight = right;
}

void CGraphicsGraphWave::SetWave(CWave* wave) { m_wave = wave; }
void CGraphicsGraphWave::SetLineThickness(int thickness) { m_lineThickness = thickness; }
void CGraphicsGraphWave::SetLineColor(platform::COLORREF colour) { m_lineColor = colour; }
void CGraphicsGraphWave::SetScaleModeX(int mode) { m_scaleModeX = mode; }
void CGraphicsGraphWave::SetScaleModeY(int mode) { m_scaleModeY = mode; }
void CGraphicsGraphWave::SetShowGrid(int show) { m_showGrid = show; }
void CGraphicsGraphWave::SetSimpleGrid(int simple) { m_simpleGrid = simple; }
void CGraphicsGraphWave::SetScaleShowModeX(int mode) { m_scaleShowModeX = mode; }
void CGraphicsGraphWave::SetScaleShowModeY(int mode) { m_scaleShowModeY = mode; }
void CGraphicsGraphWave::SetScaleShowModeMax(int mode) { m_scaleShowModeMax = mode; }
void CGraphicsGraphWave::SetScaleShowValueModeX(int mode) { m_valueModeX = mode; }
void CGraphicsGraphWave::SetScaleShowValueModeY(int mode) { m_valueModeY = mode; }
void CGraphicsGraphWave::SetSpecificationMaxValueY(double v) { m_specMaxY = v; }
void CGraphicsGraphWave::SetSpecificationMinValueY(double v) { m_specMinY = v; }
void CGraphicsGraphWave::SetSpecificationMaxValueX(double v) { m_specMaxX = v; }
void CGraphicsGraphWave::SetSpecificationMinValueX(double v) { m_specMinX = v; }
void CGraphicsGraphWave::SetVisible(int visible) { m_visible = visible; }
int CGraphicsGraphWave::GetVisible() const { return m_visible; }
void CGraphicsGraphWave::SetFrameLineColor(platform::COLORREF colour) { m_frameLineColor = colour; }
void CGraphicsGraphWave::SetLabelFontColor(platform::COLORREF colour) { m_labelFontColor = colour; }
// The text is copied into the graph's own string, so the caller's buffer need not outlive the
// call.
void CGraphicsGraphWave::SetComment(std::string_view comment) { m_comment = comment; }
void CGraphicsGraphWave::SetWindowName(std::string_view name) { m_windowName = name; }
void CGraphicsGraphWave::SetFftType(int type) { m_fftType = type; }
int CGraphicsGraphWave::GetFftType() const { return m_fftType; }
void CGraphicsGraphWave::SetCursorColor(platform::COLORREF colour) { m_cursorColor = colour; }
void CGraphicsGraphWave::SetCursorStyleColor1(platform::COLORREF colour) { m_cursorStyleColor[0] = colour; }
void CGraphicsGraphWave::SetCursorStyleColor2(platform::COLORREF colour) { m_cursorStyleColor[1] = colour; }
void CGraphicsGraphWave::SetCursorStyleColor3(platform::COLORREF colour) { m_cursorStyleColor[2] = colour; }
void CGraphicsGraphWave::SetPrinterMode(int mode) { m_printerMode = mode; }
void CGraphicsGraphWave::SetPrinterScale(double scale) { m_printerScale = scale; }
double CGraphicsGraphWave::GetPrinterScale() const { return m_printerScale; }
int CGraphicsGraphWave::SetScalePointX(int x) { return x; }
int CGraphicsGraphWave::SetScalePointY(int y) { return y; }

// Besides answering callers, this is the gate each drawing step here tests first; a missing wave
// counts as not available.
int CGraphicsGraphWave::GetWaveAvailable() const { return m_wave ? m_wave->GetAvailable() : 0; }

double CGraphicsGraphWave::GetWaveStartPointGetX() const { return m_wave ? m_wave->GetX(1) : 0.0001; }

// The range goes straight to the wave and is not remembered here, so the wave must be set before
// this call for it to have an effect.
void CGraphicsGraphWave::SetSpecificationMaxMin(double from, double to)
{
    if (m_wave)
        m_wave->SetSpecificationMaxMin(from, to);
}

// --- samples and pixels ---------------------------------------------------------

int CGraphicsGraphWave::SampleCount(const CWave* wave)
{
    if (!wave)
        return 0;
    // The smaller of the two sizes keeps an index below it inside both: view 1025 and raw 1000
    // give 1000. A negative size counts as 0.
    return std::max(0, std::min(wave->GetViewDataSize(), wave->GetRawDataSize()));
}

// The length of the complex value: 3 + 4i gives 5. The index is not checked here, so callers keep
// it within SampleCount.
double CGraphicsGraphWave::Magnitude(const CWave* wave, int i) { return std::abs(wave->GetYComplexData(i)); }

int CGraphicsGraphWave::Column(const CGraphArea& area, const CWave* wave, int i) const
{
    // Only the column is wanted, so a fixed 0.0 on a linear Y scale replaces the sample's value;
    // the search then neither reads the complex data nor depends on the Y mode.
    int px = 0, py = 0;
    area.GetPoint(wave->GetX(i), 0.0, m_scaleModeX, SCALE_MODE_LINEAR, px, py);
    return px;
}

Point CGraphicsGraphWave::PixelOf(const CGraphArea& area, const CWave* wave, int i) const
{
    Point p;
    area.GetPoint(wave->GetX(i), Magnitude(wave, i), m_scaleModeX, m_scaleModeY, p.x, p.y);
    return p;
}

int CGraphicsGraphWave::FirstSampleAtColumn(const CGraphArea& area, const CWave* wave, int from, int x) const
{
    // Frequencies rise with the index, so columns do too.
    int lo = std::max(from, 0), hi = SampleCount(wave);
    // Samples before lo lie left of x, those from hi on at or right of it. With columns 10, 10,
    // 12, 15 and x = 12, mid 2 moves hi to 2, mid 1 moves lo to 2, and sample 2 is the answer.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (Column(area, wave, mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    // This is the sample count when every column lies left of x, but `from` itself when that is
    // already past the count, so callers compare the result with the count before reading a
    // sample.
    return lo;
}

void CGraphicsGraphWave::ShownSamples(const CGraphArea& area, const CWave* wave, int& first, int& last) const
{
    // The last sample shown is the one before the first column past the right edge: for right =
    // 200 the search looks for 201. When no sample falls in the plot, last comes out as first - 1.
    first = FirstSampleAtColumn(area, wave, FirstShownSample(), area.m_plot.left);
    last = FirstSampleAtColumn(area, wave, first, area.m_plot.right + 1) - 1;
}

CGraphArea CGraphicsGraphWave::GetGraphArea(const Rect& band)
{
    CGraphArea area;
    area.m_rect = band;
    Rect& p = area.m_plot;
    // With margins of 100 and 20, a band from 0 to 80 gives left 100 and right 60; the limits
    // below make that 100 and 100, a plot of width 0.
    p = Rect{band.left + m_marginLeft, band.top + m_marginTop, band.right - m_marginRight,
             band.bottom - m_marginBottom};
    // A band smaller than its margins leaves an empty plot, never an inverted one.
    p.right = std::max(p.right, p.left);
    p.bottom = std::max(p.bottom, p.top);
    CalcScale(area, m_wave);
    return area;
}

Rect CGraphicsGraphWave::Interior(const CGraphArea& area) const
{
    const Rect& p = area.m_plot;
    // Left and top step over the frame line. Right and bottom stay, since a text box ends one past
    // its last pixel.
    return Rect{p.left + 1, p.top + 1, p.right, p.bottom};
}

Rect CGraphicsGraphWave::PlaceText(DrawContext& dc, const CGraphArea& area, int y, int x, std::string_view text,
                                   eAlign align)
{
    // With a shared list the texts of graphs laid over one another avoid each other too, not just
    // those of this graph.
    std::vector<Rect>& placed = m_sharedPlaced ? *m_sharedPlaced : m_placed;
    const Rect bounds = Interior(area);
    const Rect anchored = TextBox(dc, y, x, text, align);
    // The size test must come first: the shift below can bring a box inside only if it fits. A
    // text refused here is neither drawn nor recorded.
    if (text.empty() || anchored.Width() > bounds.Width() || anchored.Height() > bounds.Height())
        return Rect{};
    Rect fitted = anchored;
    // At most one term per axis is non-zero. With bounds 101..200, a box 190..230 gets 0 and -30
    // and ends up at 160..200.
    fitted.Offset(std::max(0, bounds.left - fitted.left) + std::min(0, bounds.right - fitted.right),
                  std::max(0, bounds.top - fitted.top) + std::min(0, bounds.bottom - fitted.bottom));
    // Read-outs anchored near one another would print over each other: a
    // text takes the nearest free place a line below or above.
    auto free = [&](const Rect& r) {
        return std::none_of(placed.begin(), placed.end(),
                            [&](const Rect& o) { return !r.Intersected(o).IsEmpty(); });
    };
    Rect box = fitted;
    // Steps 1, 2, 3, 4 try one height down, one up, two down, two up, to eight each way. If no
    // place is free within the bounds, the text stays at its first place and overlaps rather than
    // vanishing.
    for (int step = 1; !free(box) && step <= 16; ++step) {
        Rect candidate = fitted;
        candidate.Offset(0, (step + 1) / 2 * fitted.Height() * (step % 2 ? 1 : -1));
        if (candidate.top >= bounds.top && candidate.bottom <= bounds.bottom && free(candidate)) {
            box = candidate;
            break;
        }
    }
    placed.push_back(box);
    // The box already includes the caller's alignment and the shifts, so the text is drawn from
    // its top left corner; using align again would move it off the recorded box.
    return DrawTextAlign(dc, box.top, box.left, text, ALIGN_LEFT_TOP);
}

platform::COLORREF CGraphicsGraphWave::PColOf(const DrawContext& dc, platform::COLORREF colour) const
{
    return PCol(dc, colour, m_printerMode);
}

// --- drawing ------------------------------------------------------------------------

int CGraphicsGraphWave::Draw(DrawContext& dc, const Rect& band, int lineIndex, int xDigits, int yDigits)
{
    // The results of the last draw go before the wave is tested, so a graph that has lost its wave
    // does not keep old places for clicks.
    for (int i = 0; i < kItemCount; ++i) {
        m_itemRect[i] = Rect{};
        m_itemPoint[i] = Point{};
        m_itemText[i].clear();
    }
    m_peakRect = Rect{};
    // Only the graph's own list is emptied. A shared one still holds the texts of graphs drawn
    // before this one, and its owner decides when to clear it.
    m_placed.clear();
    m_labels.clear();
    if (!m_wave)
        return 1;
    // The matching RestoreDC undoes the colour, background mode and font set below. The return
    // without a wave comes before the save, so the two stay paired.
    const int saved = dc.SaveDC();
    dc.SetTextColor(m_frameLineColor);
    dc.SetBkMode(platform::TRANSPARENT);
    const CGraphArea area = GetGraphArea(band);
    DrawRect(dc, area.m_plot, m_frameLineColor, 1);
    // The font must be selected before its height is measured, and the height is needed by the
    // scale and grid steps that follow.
    m_scaleFont = MakeScaleFont(dc);
    dc.SelectFont(m_scaleFont);
    m_textHeight = GetFontSizeH(dc);
    // The order counts: DrawScale fills m_labels with the range values, which the grid numbers
    // then avoid, and the peak text claims its place before the cursor steps.
    DrawScale(dc, area, lineIndex, xDigits, yDigits);
    DrawGrid(dc, area, xDigits, yDigits);
    DrawData(dc, area);
    DrawScaleMaxValue(dc, area);
    DrawCursorLine(dc, area, lineIndex);
    DrawCursorLineSaveData(dc, area);
    // This runs after DrawScale, whose points and strings it measures, and before RestoreDC.
    SetDrawTextItemArea(dc);
    dc.RestoreDC(saved);
    return 0;
}

int CGraphicsGraphWave::LabelWidth(DrawContext& dc) const
{
    if (!GetWaveAvailable())
        return 0;
    // This can be called outside a draw, so it makes the scale font itself and puts the caller's
    // font back afterwards.
    const platform::Font old = dc.GetFont();
    dc.SelectFont(MakeScaleFont(dc));
    int width = 0;
    // These are the three strings DrawScale prints left of the plot; a change to one place needs
    // the same change in the other, or the label may no longer fit its margin.
    for (const std::string& text : {m_comment, "   [" + GetDataUnitString(m_wave->GetUnit()) + "]", m_windowName})
        width = std::max(width, int(dc.GetTextExtent(text).cx));
    dc.SelectFont(old);
    return width;
}

void CGraphicsGraphWave::DrawScale(DrawContext& dc, const CGraphArea& area, int lineIndex, int xDigits, int yDigits)
{
    if (!GetWaveAvailable())
        return;
    const Rect& band = area.m_rect;
    const Rect& p = area.m_plot;
    const int h = m_textHeight;
    const int x = band.left + 2, y = band.top + 2;
    // Each graph takes three rows, so stacked labels do not cover each other: graph 0 uses rows 1
    // to 3, graph 1 rows 4 to 6.
    const int row = 3 * lineIndex;
    // Item numbers start at 1 and the arrays at 0, so item 2, the X minimum, is read back below as
    // m_itemPoint[1].
    auto place = [&](int item, int px, int py, std::string text) {
        m_itemPoint[item - 1] = Point{px, py};
        m_itemText[item - 1] = std::move(text);
    };

    dc.SetTextColor(PColOf(dc, m_lineColor));
    place(1, x, y + (row + 1) * h, m_comment);
    DrawTextA(dc, y, x, m_comment, row + 1);
    DrawTextA(dc, y, x, "   [" + GetDataUnitString(m_wave->GetUnit()) + "]", row + 2);
    DrawTextA(dc, y, x, m_windowName, row + 3);

    const int avg = GetFontSizeW(dc);
    const std::string minX = GetScaleValue(area.m_range.m_minX, xDigits);
    const std::string maxX = GetScaleValue(area.m_range.m_maxX, xDigits);
    place(2, std::max(p.left, 1), p.bottom + 1, minX);
    // The text is set back by its character count times the average character width, so that it
    // ends near the plot's right edge.
    place(3, std::max(p.right - CharCount(maxX) * avg, 1), p.bottom + 1, maxX);
    // The places are noted above in either case, so range values that are not shown still get
    // their rectangles.
    if (m_scaleShowModeX != SCALE_SHOW_NONE) {
        dc.SetTextColor(m_labelFontColor);
        m_labels.push_back(DrawTextA(dc, p.bottom + 1, m_itemPoint[1].x, minX));
        m_labels.push_back(DrawTextA(dc, p.bottom + 1, m_itemPoint[2].x, maxX));
    }

    int middle = m_middleFont ? std::abs(GetFontSize(*m_middleFont)) : 0;
    // Without a middle font, or with one of size 0, the scale font's height serves to lift the Y
    // minimum above the plot's bottom.
    if (middle == 0)
        middle = h;
    const std::string maxY = GetScaleValue(area.m_range.m_maxY, yDigits);
    const std::string minY = GetScaleValue(area.m_range.m_minY, yDigits);
    // Stacked graphs work towards each other: maxima go one line down per graph, minima one line
    // up. With top 11 and height 12, graph 1 has its maximum at 23.
    place(4, p.right + 2, p.top + lineIndex * h, maxY);
    place(5, p.right + 2, p.bottom - middle - lineIndex * h, minY);
    if (m_scaleShowModeY != SCALE_SHOW_NONE) {
        dc.SetTextColor(PColOf(dc, m_lineColor));
        m_labels.push_back(DrawTextA(dc, m_itemPoint[3].y, m_itemPoint[3].x, maxY));
        m_labels.push_back(DrawTextA(dc, m_itemPoint[4].y, m_itemPoint[4].x, minY));
    }
}

void CGraphicsGraphWave::DrawGrid(DrawContext& dc, const CGraphArea& area, int xDigits, int yDigits)
{
    if (!GetWaveAvailable() || m_showGrid == 0)
        return;
    // DrawScale may leave the line's colour selected, so the colour for the grid numbers of both
    // axes is set again here.
    dc.SetTextColor(m_labelFontColor);
    DrawGridAxis(dc, area, true, xDigits);
    DrawGridAxis(dc, area, false, yDigits);
}

void CGraphicsGraphWave::DrawGridAxis(DrawContext& dc, const CGraphArea& area, bool xAxis, int digits)
{
    const CRectDouble& r = area.m_range;
    const double min = xAxis ? r.m_minX : r.m_minY;
    const double max = xAxis ? r.m_maxX : r.m_maxY;
    const bool linear = (xAxis ? m_scaleModeX : m_scaleModeY) == SCALE_MODE_LINEAR;
    const Rect& p = area.m_plot;
    if (linear) {
        double first = 0, step = 0, major = 0;
        const int count = m_simpleGrid ? GetLinearTickSimple(min, max, first, step, major)
                                       : GetLinearTick(min, max, first, step, major);
        const double span = max - min;
        // An empty range would divide by zero in the ratio below.
        if (span == 0.0)
            return;
        for (int k = 0; k < count; ++k) {
            // Each tick is computed from the first one instead of adding the step repeatedly, so
            // rounding errors do not build up along the axis.
            const double v = first + k * step;
            // On an X axis 0..1000 over columns 100..500, the value 250 has ratio 0.25 and lands
            // on column 200. Y is measured up from the bottom, as rows grow downwards.
            const double ratio = (v - min) / span;
            const int pos = xAxis ? p.left + int((p.right - p.left) * ratio) : p.bottom - int((p.bottom - p.top) * ratio);
            // The Y axis leaves out its zero line: it is the plot's bottom.
            if (!xAxis && std::fabs(v) < 1e-7)
                continue;
            // A tick is major when it is a whole multiple of the major step, within rounding: for
            // a step of 100, 300 gives 3 and is solid, 250 gives 2.5 and is dotted. A major step
            // of 0 yields 0.5, so no tick is major.
            const double q = major != 0.0 ? v / major : 0.5;
            DrawGridLine(dc, area, xAxis, pos, v, std::fabs(q - std::round(q)) < 1e-7, digits);
        }
        return;
    }
    int exponent = 0, d0 = 0;
    const int count = GetLogTick(min, max, exponent, d0);
    // The end is included because count is the number of ticks after the first; a negative count
    // runs no pass.
    for (int d = d0; d <= d0 + count; ++d) {
        const double v = LogTickValue(exponent, d);
        if (std::fabs(v) < 1e-7)
            continue;
        int px = 0, py = 0;
        // The value is passed for both axes, and only the coordinate of the axis being drawn is
        // used.
        area.GetPoint(v, v, m_scaleModeX, m_scaleModeY, px, py);
        // The remainder of a negative d is negative in C++; adding 10 brings -3 to 7 and keeps -10
        // at 0, so decades are also found below zero.
        DrawGridLine(dc, area, xAxis, xAxis ? px : py, v, ((d % 10) + 10) % 10 == 0, digits);
    }
}

void CGraphicsGraphWave::DrawGridLine(DrawContext& dc, const CGraphArea& area, bool xAxis, int pos, double value,
                                      bool major, int digits)
{
    const Rect& p = area.m_plot;
    // Lines on the frame or right beside it are left out: with left 100 and right 500, columns 102
    // to 498 are drawn.
    if (xAxis ? !(p.left + 1 < pos && pos < p.right - 1) : !(p.top + 1 < pos && pos < p.bottom - 1))
        return;
    const platform::Pen pen{major ? platform::PS_SOLID : platform::PS_DOT, 1, m_frameLineColor};
    if (xAxis)
        DrawLine(dc, pos, p.bottom, pos, p.top, pen);
    else
        DrawLine(dc, p.left, pos, p.right, pos, pen);
    // Only major lines carry a number. The comparison relies on the order of the show modes: those
    // up to SCALE_SHOW_RANGE have no grid numbers.
    if (!major || (xAxis ? m_scaleShowModeX : m_scaleShowModeY) <= SCALE_SHOW_RANGE)
        return;
    const std::string text = GetScaleValue(value, digits);
    // A grid label that would run into the range values at the axis ends or
    // into the label before it is left out.
    Rect box;
    // The X number is drawn centred, so its box is estimated from the average character width,
    // half to each side of the line. On the Y axis the text is raised by 0.4 of its height to sit
    // about level with the line.
    if (xAxis)
        box = TextBox(dc, p.bottom + 1, pos - CharCount(text) * GetFontSizeW(dc) / 2, text, ALIGN_LEFT_TOP);
    else
        box = TextBox(dc, pos - int(0.4 * m_textHeight), std::max(p.right + 2, 1), text, ALIGN_LEFT_TOP);
    if (std::any_of(m_labels.begin(), m_labels.end(), [&](const Rect& o) { return !box.Intersected(o).IsEmpty(); }))
        return;
    m_labels.push_back(box);
    if (xAxis)
        DrawTextA(dc, p.bottom + 1, pos, text, ALIGN_CENTER);
    else
        DrawTextA(dc, box.top, box.left, text);
}

void CGraphicsGraphWave::DrawData(DrawContext& dc, const CGraphArea& area)
{
    if (!GetWaveAvailable())
        return;
    const CWave* wave = m_wave;
    const int n = SampleCount(wave);
    // A logarithmic X axis starts at sample 1, since a frequency of 0 has no logarithm.
    int i = FirstShownSample();
    if (i >= n)
        return;
    const Rect& p = area.m_plot;
    // A thickness of 0 or less still gives a line one pixel wide. The former pen is kept to be
    // selected again at the end.
    const platform::Pen old =
        dc.SelectPen(platform::Pen{platform::PS_SOLID, std::max(1, m_lineThickness), PColOf(dc, m_lineColor)});

    // Long spectra put many samples in one pixel column: each column is
    // drawn as one vertical stroke over the rows its samples reach, joined
    // to the next column's first sample.
    Point last = PixelOf(area, wave, i);
    last.y = std::max(last.y, p.top);
    int column = last.x, upper = last.y, lower = last.y;
    bool single = true;
    // Closes the current column, given the first point of the next. A column with one sample is
    // joined by a slanted line clipped to the plot; one with several becomes a vertical stroke.
    auto finish = [&](Point next) {
        if (single) {
            Point a, b;
            if (area.InArea(last, next, a, b)) {
                dc.MoveTo(a);
                dc.LineTo(b);
            }
            return;
        }
        if (upper > p.bottom || lower < p.top)
            return; // wholly below or above the plot
        // Taking in the next point's row closes the gap between columns: rows 40..60 with the next
        // point at 75 give 40..75, cut to 40..70 when the plot ends at 70.
        const int top = std::max(std::min(upper, next.y), p.top);
        const int bottom = std::min(std::max(lower, next.y), p.bottom);
        if (top <= bottom && area.InPlot(column, bottom)) {
            dc.MoveTo(column, top);
            dc.LineTo(column, bottom + 1); // its lowest row included: a flat run stays visible
        }
    };
    for (++i; i < n; ++i) {
        const Point pt = PixelOf(area, wave, i);
        if (pt.x == column) {
            upper = std::min(upper, pt.y);
            lower = std::max(lower, pt.y);
            // The stroke uses only the row limits; last is kept current for the closing call after
            // the loop.
            last = pt;
            single = false;
            continue;
        }
        // This must come before the assignments below, because finish reads the old column, its
        // row limits and the single flag by reference.
        finish(pt);
        last = pt;
        column = pt.x;
        upper = lower = pt.y;
        single = true;
    }
    // The last column has no neighbour and is closed with its own last point, whose row already
    // lies within its limits.
    finish(last);
    dc.SelectPen(old);
}

void CGraphicsGraphWave::DrawScaleMaxValue(DrawContext& dc, const CGraphArea& area)
{
    if (!GetWaveAvailable() || m_scaleShowModeMax == SCALE_SHOW_NONE)
        return;
    const int index = m_wave->GetMaxValuePointY();
    // Both limits are tested because the wave reports the index itself, and it must also fall
    // within the samples that can be read here.
    if (index < 0 || index >= SampleCount(m_wave))
        return;
    const double x = m_wave->GetX(index);
    const double y = Magnitude(m_wave, index);
    const std::string text = GetScaleValue(x, 3) + m_wave->GetUnitX() + "; " + GetScaleValue(y, 4) +
                             GetDataUnitString(m_wave->GetUnit());
    int px = 0, py = 0;
    area.GetPoint(x, y, m_scaleModeX, m_scaleModeY, px, py);
    // A peak outside the shown range gets neither marker nor text, and m_peakRect stays empty as
    // Draw left it.
    if (!area.InPlot(px, py))
        return;
    const platform::COLORREF colour = PColOf(dc, m_lineColor);
    dc.SetTextColor(colour);
    // The text stands beside the marker, clear of it: the marker's size and
    // a pixel or two away, and no other text may take its place either.
    constexpr int kMarker = 4;
    // The gap is 4, so a marker at column 200 reserves 196 to 204, and the text starts or ends at
    // that edge.
    constexpr int kGap = kMarker / 2 + 2;
    (m_sharedPlaced ? *m_sharedPlaced : m_placed).push_back(Rect{px - kGap, py - kGap, px + kGap, py + kGap});
    const int width = dc.GetTextExtent(text).cx;
    // The text changes sides when it would pass the plot: at column 470, with width 60 and right
    // edge 500, it would reach 534, so it ends at 466 instead.
    const bool left = px + kGap + width > area.m_plot.right;
    // The marker's box is already in the list, so PlaceText also keeps this text off its own
    // marker if moving it into the plot would cover it.
    m_peakRect = PlaceText(dc, area, py - 1, left ? px - kGap : px + kGap, text, left ? ALIGN_BOTTOM_RIGHT : ALIGN_BOTTOM);
    DrawPoint(dc, py, px, colour, kMarker);
}

void CGraphicsGraphWave::SetDrawTextItemArea(DrawContext& dc)
{
    const platform::Font old = dc.GetFont();
    if (m_middleFont)
        dc.SelectFont(*m_middleFont);
    for (int i = 0; i < kItemCount; ++i) {
        // An empty comment still gets a rectangle at its point, so item 1 keeps a position; the
        // other items without text keep the empty one.
        if (m_itemText[i].empty() && i > 0)
            continue;
        const platform::Size ext = dc.GetTextExtent(m_itemText[i]);
        const Point at = m_itemPoint[i];
        m_itemRect[i] = Rect{at.x, at.y, at.x + ext.cx, at.y + ext.cy};
    }
    dc.SelectFont(old);
}

// --- the editable texts -------------------------------------------------------------

int CGraphicsGraphWave::CheckItemInArea(const Rect&, Point pt) const
{
    // Where rectangles overlap, the lower item number wins. The band plays no part, as the places
    // come from the last draw.
    for (int i = 0; i < kItemCount; ++i)
        if (m_itemRect[i].Contains(pt))
            return i + 1;
    return 0;
}

std::string CGraphicsGraphWave::GetItemLabelName(const Rect& band, int item)
{
    if (item == 1)
        return m_comment;
    if (item < 2 || item > kItemCount)
        return {};
    // The range is worked out afresh for the band, so no draw is needed first. The texts have 4
    // digits, whatever digit counts Draw was given.
    const CRectDouble r = GetGraphArea(band).m_range;
    // The order must follow the item numbers, with Y max before Y min: item 4 reads values[2].
    const double values[] = {r.m_minX, r.m_maxX, r.m_maxY, r.m_minY};
    return GetScaleValue(values[item - 2], 4);
}

Rect CGraphicsGraphWave::GetDrawTextItemArea(int item) const
{
    return item >= 1 && item <= kItemCount ? m_itemRect[item - 1] : Rect{};
}

Point CGraphicsGraphWave::GetDrawTextItemPoint(int item) const
{
    // The corner comes from the rectangle and not from m_itemPoint, so an item without a rectangle
    // gives (0, 0).
    return item >= 1 && item <= kItemCount ? m_itemRect[item - 1].TopLeft() : Point{};
}

int CGraphicsGraphWave::GetInAreaPointIndex(int x, int y, const Rect& rc) const
{
    const bool left = x < rc.left, right = x > rc.right;
    const bool above = y < rc.top, below = y > rc.bottom;
    // The sides are tested first and take the corners with them, so the later tests deal only with
    // points level with rc's columns. For rc 10..20 both ways, (5, 25) is left and below and gives
    // 3.
    if (left)
        return above ? 1 : below ? 3 : 2;
    if (right)
        return below ? 5 : above ? 7 : 6;
    if (below)
        return 4;
    if (above)
        return 8;
    return 0;
}
