/*
 * Draws the parts that sheets have in common, such as frame, title, channel bands, grids and
 * texts, and converts values to pixel rows. The methods share m_inner, the area still free:
 * DrawFrame shrinks it, DrawTitle puts its bar at the top, and ChannelArea returns what is left
 * for rows or columns. So frame comes first, then title, then the band layout. Band rectangles
 * stored in the channel entries let ChannelAt map a y position back to a channel.
 */
#include "app/sheetview/SheetPainter.h"

#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

using namespace SheetColour;

// A result of 0 marks a type without logic lanes, for which DigitalBitText returns an empty text.
int LogicLaneCount(int dataType)
{
    switch (dataType) {
    case 1: return 8;
    case 2: return 16;
    case 4: return 4;
    default: return 0;
    }
}

// Bit 0 comes first, so the text reads in the reverse of the usual binary notation: word 5 with
// dataType 4 gives "1010".
std::string DigitalBitText(int32_t word, int dataType)
{
    const int n = LogicLaneCount(dataType);
    std::string text;
    for (int i = 0; i < n; ++i)
        text += ((word >> i) & 1) ? '1' : '0';
    return text;
}

// Counts pixels from the low end: 7.5 in a range of 5 to 10 with height 200 gives 100. A zero span
// or a non-finite input has no position, so it gets the middle.
int ValueRow(double value, double low, double high, int height)
{
    const double span = high - low;
    if (span == 0.0 || !std::isfinite(span) || !std::isfinite(value))
        return height / 2;
    const double r = (value - low) * double(height) / span;
    // Far outside any plot, so that it is clipped, and never beyond an int.
    constexpr double kLimit = 1 << 24;
    return static_cast<int>(std::clamp(r, -kLimit, kLimit));
}

// Keeps the pen and font found in the context for the destructor to put back. m_channels holds
// plain pointers to the checked children, so those nodes must outlive the painter. m_unit is at
// least 1, because a scale of 0.5 would otherwise truncate to 0.
SheetPainter::SheetPainter(DrawContext& dc, CTreeData& sheet, const SheetPaintSetup& setup)
    : m_dc(dc), m_sheet(sheet), m_setup(setup), m_unit(std::max(1, int(setup.scale)))
{
    for (CTreeData* c = sheet.FirstChild(); c; c = c->Next())
        if (c->GetCheck() != 0)
            m_channels.push_back(c);
    const TreeRect r = sheet.ObjectRect();
    m_inner = Rect{r.left, r.top, r.right, r.bottom};
    m_oldPen = dc.GetPen();
    m_oldFont = dc.GetFont();
}

SheetPainter::~SheetPainter()
{
    m_dc.SelectPen(m_oldPen);
    m_dc.SelectFont(m_oldFont);
}

// The index counts from 1 over all children, checked or not, so it is no index into m_channels; 0
// means no band was hit. Where bands overlap, the first child wins.
int SheetPainter::ChannelAt(int y) const
{
    int index = 1;
    for (CTreeData* c = m_sheet.FirstChild(); c; c = c->Next(), ++index) {
        const Rect band = LoadRect(*c, SheetChannelField::kBandRect);
        if (!band.IsEmpty() && y >= band.top && y < band.bottom)
            return index;
    }
    return 0;
}

// Shrinks m_inner in place, so a second call would shrink it again. At scale 1.5 a framed sheet
// deflates by 6 and then by 1; with the frame off only the last step applies.
void SheetPainter::DrawFrame(COLORREF kindColour, int scaledRings)
{
    if (!m_setup.options.frameOff) {
        m_inner.Deflate(int(4 * m_setup.scale));
        if (m_setup.scaled)
            DrawFrame3d(scaledRings, m_dc, m_inner, kindColour, kBlack);
        else
            m_dc.Draw3dRect(m_inner, kBlack, kWhite);
    }
    m_inner.Deflate(int(m_setup.scale));
}

void SheetPainter::FillBackground(COLORREF colour, int transparency)
{
    FillRectAlpha(m_dc, m_inner, colour, std::clamp(transparency, 0, 100));
}

// Grows with the sheet up to the large font: a width of 400 adds 20 to the small size.
int SheetPainter::TitleFontHeight() const
{
    return std::min(m_inner.Width() / 20 + m_setup.smallFont, m_setup.largeFont);
}

int SheetPainter::LabelFontHeight(int width) const
{
    return std::min(width / 40 + m_setup.smallFont, m_setup.largeFont);
}

void SheetPainter::DrawTitle(int transparency)
{
    // Cleared before the early return so that ChannelArea gives the whole inner area when the
    // title is hidden.
    m_titleHeight = 0;
    if (m_setup.options.titleOff)
        return;
    m_titleHeight = TitleFontHeight();
    const Rect bar{m_inner.left, m_inner.top, m_inner.right, m_inner.top + m_titleHeight};
    FillRectAlpha(m_dc, bar, kTitleBar, std::clamp(transparency, 0, 100));
    Text(bar.left + int(2 * m_setup.scale), bar.top, 0, m_sheet.Name(), kWhite, m_titleHeight);
}

Rect SheetPainter::ChannelArea() const
{
    Rect r = m_inner;
    // The limit keeps the area from turning upside down when the title is taller than the sheet.
    r.top = std::min(r.bottom, r.top + m_titleHeight);
    return r;
}

std::vector<Rect> SheetPainter::Rows(int count, bool overlay) const { return SplitRows(ChannelArea(), count, overlay); }

// Each edge is computed from the full height, so neighbours share an edge and no pixels are lost
// to rounding: height 100 in 3 rows gives edges 0, 33, 66 and 100. With overlay the whole area is
// repeated, so there is still one entry per channel.
std::vector<Rect> SheetPainter::SplitRows(const Rect& area, int count, bool overlay)
{
    std::vector<Rect> rows;
    const int n = std::max(1, count);
    for (int i = 0; i < count; ++i) {
        if (overlay) {
            rows.push_back(area);
            continue;
        }
        const int top = area.top + int(int64_t(area.Height()) * i / n);
        const int bottom = area.top + int(int64_t(area.Height()) * (i + 1) / n);
        rows.push_back(Rect{area.left, top, area.right, bottom});
    }
    return rows;
}

// Splits the width by the same edge rule as SplitRows.
std::vector<Rect> SheetPainter::Columns(int count) const
{
    const Rect area = ChannelArea();
    std::vector<Rect> columns;
    const int n = std::max(1, count);
    for (int i = 0; i < count; ++i) {
        const int left = area.left + int(int64_t(area.Width()) * i / n);
        const int right = area.left + int(int64_t(area.Width()) * (i + 1) / n);
        columns.push_back(Rect{left, area.top, right, area.bottom});
    }
    return columns;
}

void SheetPainter::DrawSeparator(const Rect& band, bool first)
{
    if (m_setup.options.frameOff || (first && m_setup.options.titleOff))
        return;
    m_dc.SelectPen(platform::Pen{platform::PS_SOLID, m_unit, kWhite});
    m_dc.MoveTo(band.left, band.top);
    m_dc.LineTo(band.right, band.top);
}

// A divisor of 10 on a band 500 wide leaves 50 pixels free on either side; zero or less leaves no
// margin.
Rect SheetPainter::PlotRect(const Rect& band, int divisor)
{
    const int margin = divisor > 0 ? band.Width() / divisor : 0;
    return Rect{band.left + margin, band.top, band.right - margin, band.bottom};
}

void SheetPainter::DrawPlotFrame(const Rect& plot)
{
    Rect r = plot;
    // Grown outwards first, so that the frame goes around the plot and not over its data.
    r.Inflate(int(m_setup.scale), int(m_setup.scale));
    if (m_setup.scaled)
        DrawFrame3d(int(m_setup.scale), m_dc, r, kPlotFrame, kPlotFrame);
    else
        m_dc.Draw3dRect(r, kPlotFrame, kPlotFrame);
}

void SheetPainter::DrawScaleTexts(const Rect& plot, int x, const std::string& high, const std::string& middle,
                                  const std::string& low, COLORREF colour, int height)
{
    Text(x, plot.top, 0, high, colour, height);
    Text(x, plot.top + plot.Height() / 2, 7, middle, colour, height);
    Text(x, plot.bottom, 3, low, colour, height);
}

void SheetPainter::DrawFixedGrid(const Rect& plot)
{
    m_dc.SelectPen(platform::Pen{platform::PS_DOT, 1, m_setup.grid});
    for (int k = 1; k <= 3; ++k) {
        const int y = plot.top + plot.Height() * k / 4;
        m_dc.MoveTo(plot.left, y);
        m_dc.LineTo(plot.right, y);
        const int x = plot.left + plot.Width() * k / 4;
        m_dc.MoveTo(x, plot.top);
        m_dc.LineTo(x, plot.bottom);
    }
}

void SheetPainter::DrawTimeGrid(const Rect& plot, double span, double step)
{
    // Written as negated comparisons so that NaN is turned away too.
    if (!(step > 0.0) || !(span > 0.0) || !std::isfinite(span / step))
        return;
    // More lines than pixels draw nothing a user could tell apart.
    const double lines = std::min(span / step, double(std::max(0, plot.Width())));
    m_dc.SelectPen(platform::Pen{platform::PS_DOT, 1, m_setup.grid});
    for (int k = 1; k <= int(lines); ++k) {
        const int x = plot.left + int(double(plot.Width()) * step * k / span);
        // A line on the right edge would coincide with the frame: width 500, span 1000 and step
        // 200 give lines at 100 to 400, and the fifth, at 500, is skipped.
        if (x >= plot.right)
            continue;
        m_dc.MoveTo(x, plot.top);
        m_dc.LineTo(x, plot.bottom);
    }
}

// Lines are counted from the bottom, the low end: height 300, range 10 and step 4 put them 120 and
// 240 pixels above it.
void SheetPainter::DrawValueGrid(const Rect& plot, double range, double step)
{
    if (!(step > 0.0) || !(range > 0.0) || !std::isfinite(range / step))
        return;
    const double lines = std::min(range / step, double(std::max(0, plot.Height())));
    m_dc.SelectPen(platform::Pen{platform::PS_DOT, 1, m_setup.grid});
    for (int k = 1; k <= int(lines); ++k) {
        const int y = plot.bottom - int(double(plot.Height()) * step * k / range);
        if (y <= plot.top)
            continue;
        m_dc.MoveTo(plot.left, y);
        m_dc.LineTo(plot.right, y);
    }
}

void SheetPainter::Text(int x, int y, int code, std::string_view text, COLORREF colour, int height)
{
    if (text.empty())
        return;
    DrawDeviceText(m_dc, x, y, code, text, colour, std::max(1, height), true);
}

// Has to build the same font as Text, or the measured width would not match what is drawn.
int SheetPainter::TextWidth(std::string_view text, int height)
{
    // The font Text draws with: height and half of it as the mean width.
    platform::Font f;
    f.height = std::max(1, height);
    f.width = f.height / 2;
    const platform::Font old = m_dc.SelectFont(f);
    const int width = m_dc.GetTextExtent(text).cx;
    m_dc.SelectFont(old);
    return width;
}

void SheetPainter::FittedText(const std::string& text, const Rect& area, platform::Font font, uint32_t format,
                              COLORREF colour)
{
    font.height = std::min(font.height, std::max(1, area.Height()));
    const platform::Font old = m_dc.SelectFont(font);
    // Character widths need not shrink in exact proportion, so the text is measured again after
    // each change, up to four times. A width of 10 for a text 200 wide in an area of 150 becomes 7
    // - 1 = 6. A width of 1 or less is left alone.
    for (int i = 0; i < 4; ++i) {
        const int wide = m_dc.GetTextExtent(text).cx;
        if (wide <= area.Width() || font.width <= 1)
            break;
        font.width = std::max(1, int(int64_t(font.width) * area.Width() / wide) - 1);
        m_dc.SelectFont(font);
    }
    const int oldMode = m_dc.SetBkMode(platform::TRANSPARENT);
    const COLORREF oldColour = m_dc.SetTextColor(colour);
    m_dc.DrawText(text, area, format);
    m_dc.SetTextColor(oldColour);
    m_dc.SetBkMode(oldMode);
    m_dc.SelectFont(old);
}

// Takes 16 bytes from offset, in the order left, top, right, bottom; LoadRect relies on the same
// order.
void SheetPainter::StoreRect(CTreeData& entry, size_t offset, const Rect& r)
{
    CTreeRecord& rec = entry.Record();
    rec.SetI32(offset, r.left);
    rec.SetI32(offset + 4, r.top);
    rec.SetI32(offset + 8, r.right);
    rec.SetI32(offset + 12, r.bottom);
}

Rect SheetPainter::LoadRect(const CTreeData& entry, size_t offset)
{
    const CTreeRecord& rec = entry.Record();
    return Rect{rec.I32(offset), rec.I32(offset + 4), rec.I32(offset + 8), rec.I32(offset + 12)};
}
