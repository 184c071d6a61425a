/*
 * Paints each toolbar's images into one wide bitmap, using lines, polygons and letters instead of
 * stored pictures. DrawToolbarStrip fetches the toolbar's list of symbols, fills the bitmap with
 * the mask colour, then moves the origin from cell to cell and lets Draw paint one symbol in each.
 * The small helpers share the drawing context: a pen, brush or position they set stays in force
 * until it is replaced or the cell's state is restored, so the order of calls inside a symbol
 * matters.
 */
#include "app/shell/ToolbarPictures.h"

#include "platform/ui/DrawContext.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

// Colours are written 0x00BBGGRR, with red in the lowest byte: kRed, 0x002020D0, is red D0, green
// 20, blue 20. None of the colours used by the symbols equals kToolbarImageMask, since pixels of
// that colour would turn transparent.
constexpr COLORREF kInk = 0x00303030;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kPaper = 0x00F8F8F8;
constexpr COLORREF kGrey = 0x00A0A0A0;
constexpr COLORREF kRed = 0x002020D0;
constexpr COLORREF kGreen = 0x0000A020;
constexpr COLORREF kBlue = 0x00C06020;
constexpr COLORREF kYellow = 0x0030D0F0;
constexpr COLORREF kOrange = 0x001090F0;
constexpr COLORREF kScreen = 0x00402010;

// None marks a cell that has no picture. The order of the names is free, because cells are chosen
// by position in the two lists below and not by the enum's value.
enum class Symbol {
    None, Record, Stop, Lightning, MarkFont, PaperFeed, ListFont, Memory, Amplifier, TriggerLevel,
    FileSend, NewWindow, NewProject, Open, Save, Design, Monitor, ChangeChannel, Print, DataTable,
    Waves, Overlap, Cursor, Max, Min, YVariation, Clock, TableSetting, Font, LineStyle,
};

// Cell n of each strip, as the toolbars number their images.
constexpr Symbol kProjectCells[] = {
    Symbol::Record,        Symbol::Stop,      Symbol::Lightning,    Symbol::MarkFont, Symbol::PaperFeed,
    Symbol::ListFont,      Symbol::None,      Symbol::Memory,       Symbol::Amplifier, Symbol::None,
    Symbol::TriggerLevel,  Symbol::FileSend,  Symbol::NewWindow,    Symbol::NewProject, Symbol::Open,
    Symbol::Save,          Symbol::Design,    Symbol::Monitor,      Symbol::None,     Symbol::ChangeChannel,
};
// A symbol's position is its image number, so Waves is image 17. The None entries keep the later
// numbers in place; removing one would shift the picture of every button after it. New symbols can
// go at the end or into a None cell.
constexpr Symbol kAnalysisCells[] = {
    Symbol::NewProject, Symbol::Open,      Symbol::Save,         Symbol::Print,         Symbol::DataTable,
    Symbol::Overlap,    Symbol::Cursor,    Symbol::Max,          Symbol::Min,           Symbol::YVariation,
    Symbol::Clock,      Symbol::ChangeChannel, Symbol::TableSetting, Symbol::Font,      Symbol::LineStyle,
    Symbol::None,       Symbol::Design,    Symbol::Waves,        Symbol::None,          Symbol::None,
    Symbol::None,       Symbol::NewWindow,
};

// Sets the outline for the shapes and lines that follow; a symbol with several colours calls it
// again before each part.
void Pen(DrawContext& dc, COLORREF color, int width = 1, int style = platform::PS_SOLID)
{
    dc.SelectPen(platform::Pen{style, width, color});
}

void Fill(DrawContext& dc, COLORREF color)
{
    platform::Brush b;
    b.color = color;
    dc.SelectBrush(b);
}

// Selects a null brush so that a following shape is drawn as an outline only and what lies beneath
// stays visible.
void NoFill(DrawContext& dc)
{
    platform::Brush b;
    b.kind = platform::Brush::Null;
    dc.SelectBrush(b);
}

// Leaves the current position at the second point, which lets a caller go on with LineTo, as Sheet
// does.
void Line(DrawContext& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

void Shape(DrawContext& dc, std::initializer_list<Point> points)
{
    dc.Polygon(points.begin(), int(points.size()));
}

// A sine of amplitude a around y0 from x0 to x1, one and a half periods.
void Sine(DrawContext& dc, int x0, int x1, int y0, double a, double phase = 0.0)
{
    // x1 must be greater than x0, or the division below has a zero divisor or the list stays empty
    // for back(). From 5 to 25 the loop gives 21 points, one per pixel column. With y0 12 and
    // amplitude 6, column 15 is halfway, t is 1.5 pi and the sine is -1, so y is 18: y grows
    // downwards, which is why the sine is subtracted.
    std::vector<Point> pts;
    for (int x = x0; x <= x1; ++x) {
        const double t = double(x - x0) / double(x1 - x0) * 3.0 * 3.14159265358979 + phase;
        pts.push_back(Point{x, int(std::lround(y0 - a * std::sin(t)))});
    }
    // The end point is added a second time, so the curve finishes with a segment of no length; the
    // edge in TriggerLevel is written the same way.
    pts.push_back(pts.back());
    dc.Polyline(pts.data(), int(pts.size()));
}

void Letter(DrawContext& dc, const char* text, const Rect& rc, int height, COLORREF color)
{
    platform::Font f;
    // In the GDI convention a negative height asks for the height of the characters themselves,
    // without the internal leading of the font cell.
    f.height = -height;
    f.weight = platform::FW_BOLD;
    dc.SelectFont(f);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(color);
    dc.DrawText(text, rc, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

// A sheet of paper with its top-right corner folded.
void Sheet(DrawContext& dc, int l, int t, int r, int b)
{
    Pen(dc, kInk);
    Fill(dc, kPaper);
    Shape(dc, {{l, t}, {r - 5, t}, {r, t + 5}, {r, b}, {l, b}});
    // The fold is drawn after the filled outline, which would otherwise cover it, and the next
    // call continues from the end of this line.
    Line(dc, r - 5, t, r - 5, t + 5);
    dc.LineTo(r, t + 5);
}

void Chart(DrawContext& dc)
{
    Pen(dc, kGrey);
    Fill(dc, kWhite);
    dc.Rectangle(3, 3, 27, 21);
}

void Arrow(DrawContext& dc, int x1, int x2, int y, COLORREF color)
{
    Pen(dc, color, 2);
    Line(dc, x1, y, x2, y);
    Pen(dc, color);
    Fill(dc, color);
    // The head points away from x1 in either direction. From 14 to 24, d is 1, the tip lies at 27
    // and the base at 22; from 26 to 8, d is -1, with the tip at 5 and the base at 10. The tip
    // thus reaches 3 pixels past x2, which must leave room for it in the cell.
    const int d = x2 > x1 ? 1 : -1;
    Shape(dc, {{x2 + 3 * d, y}, {x2 - 2 * d, y - 4}, {x2 - 2 * d, y + 4}});
}

void Table(DrawContext& dc, int l, int t, int r, int b)
{
    Pen(dc, kInk);
    Fill(dc, kWhite);
    dc.Rectangle(l, t, r, b);
    dc.FillSolidRect(Rect{l + 1, t + 1, r - 1, t + 5}, kBlue);
    // Row lines start under the blue heading and stop short of the bottom border: for a table from
    // 3 to 21 they fall at 8, 12 and 16.
    for (int y = t + 5; y < b - 1; y += 4)
        Line(dc, l, y, r, y);
    Line(dc, l + (r - l) / 3, t, l + (r - l) / 3, b);
}

// Paints one symbol in cell coordinates, x from 0 to 29 and y from 0 to 23. Later parts cover
// earlier ones, so backgrounds come first. Nothing clears the cell here; untouched pixels keep the
// mask colour.
void Draw(DrawContext& dc, Symbol s)
{
    switch (s) {
    case Symbol::None:
        break;
    case Symbol::Record:
        Pen(dc, kInk);
        Fill(dc, kRed);
        dc.Ellipse(8, 5, 23, 20);
        break;
    case Symbol::Stop:
        Pen(dc, kInk);
        Fill(dc, 0x00505050);
        dc.Rectangle(9, 6, 22, 19);
        break;
    case Symbol::Lightning:
        Pen(dc, kInk);
        Fill(dc, kYellow);
        Shape(dc, {{18, 2}, {9, 13}, {14, 13}, {11, 22}, {22, 9}, {16, 9}, {20, 2}});
        break;
    case Symbol::MarkFont:
        Pen(dc, kInk, 1);
        Line(dc, 5, 3, 5, 21);
        Pen(dc, kRed);
        Fill(dc, kRed);
        Shape(dc, {{6, 3}, {12, 6}, {6, 9}});
        Letter(dc, "A", Rect{10, 4, 29, 22}, 15, kInk);
        break;
    case Symbol::PaperFeed:
        Pen(dc, kInk);
        Fill(dc, kPaper);
        dc.Rectangle(8, 2, 22, 14);
        for (int y = 5; y < 13; y += 3)
            Line(dc, 10, y, 20, y);
        Pen(dc, kGreen);
        Fill(dc, kGreen);
        Shape(dc, {{10, 15}, {20, 15}, {15, 22}});
        break;
    case Symbol::ListFont:
        Pen(dc, kInk, 2);
        for (int y = 6; y <= 18; y += 4)
            Line(dc, 3, y, 12, y);
        Letter(dc, "A", Rect{13, 4, 29, 22}, 15, kBlue);
        break;
    case Symbol::Memory:
        Pen(dc, kInk);
        for (int x = 10; x <= 20; x += 3) {
            Line(dc, x, 3, x, 7);
            Line(dc, x, 17, x, 21);
        }
        Fill(dc, 0x00404040);
        dc.Rectangle(7, 7, 24, 18);
        dc.SetPixel(9, 9, kWhite);
        break;
    case Symbol::Amplifier:
        Pen(dc, kInk);
        Line(dc, 2, 8, 9, 8);
        Line(dc, 2, 16, 9, 16);
        Line(dc, 22, 12, 29, 12);
        Fill(dc, kWhite);
        Shape(dc, {{9, 3}, {9, 21}, {23, 12}});
        break;
    case Symbol::TriggerLevel:
        Pen(dc, kRed, 1, platform::PS_DOT);
        Line(dc, 2, 12, 28, 12);
        Pen(dc, kBlue, 2);
        {
            // The edge climbs from y 19 to y 5, so the dotted level at 12 crosses it exactly
            // halfway.
            const Point edge[] = {{3, 19}, {12, 19}, {16, 5}, {27, 5}, {27, 5}};
            dc.Polyline(edge, int(std::size(edge)));
        }
        break;
    case Symbol::FileSend:
        Sheet(dc, 3, 3, 15, 21);
        Arrow(dc, 14, 24, 14, kGreen);
        break;
    case Symbol::NewWindow:
        Pen(dc, kInk);
        Fill(dc, kWhite);
        dc.Rectangle(3, 3, 22, 19);
        dc.FillSolidRect(Rect{4, 4, 21, 7}, kBlue);
        Pen(dc, kGreen, 3);
        Line(dc, 24, 13, 24, 23);
        Line(dc, 19, 18, 29, 18);
        break;
    case Symbol::NewProject:
        Sheet(dc, 7, 3, 21, 21);
        Pen(dc, kOrange);
        Fill(dc, kYellow);
        Shape(dc, {{24, 2}, {25, 6}, {29, 7}, {25, 8}, {24, 12}, {23, 8}, {19, 7}, {23, 6}});
        break;
    case Symbol::Open:
        Pen(dc, kInk);
        Fill(dc, 0x0060B0E0);
        Shape(dc, {{3, 6}, {10, 6}, {12, 8}, {22, 8}, {22, 19}, {3, 19}});
        Fill(dc, kYellow);
        // The front of the folder goes over the back drawn before it, leaving only the back's
        // upper part in view.
        Shape(dc, {{6, 11}, {27, 11}, {22, 19}, {3, 19}});
        break;
    case Symbol::Save:
        Pen(dc, kInk);
        Fill(dc, kBlue);
        dc.Rectangle(6, 3, 25, 22);
        dc.FillSolidRect(Rect{10, 4, 21, 10}, kWhite);
        dc.FillSolidRect(Rect{10, 14, 21, 21}, 0x00C0C0C0);
        dc.FillSolidRect(Rect{12, 15, 15, 20}, kInk);
        break;
    case Symbol::Design:
        Pen(dc, kInk, 1, platform::PS_DOT);
        NoFill(dc);
        dc.Rectangle(6, 5, 24, 19);
        // GDI rectangles leave out their right and bottom edge, so the frame given as 6, 5, 24, 19
        // has its last lines at 23 and 18, and the handles are centred there.
        for (const Point p : {Point{6, 5}, Point{23, 5}, Point{6, 18}, Point{23, 18}, Point{15, 5}, Point{15, 18}})
            dc.FillSolidRect(Rect{p.x - 2, p.y - 2, p.x + 2, p.y + 2}, kInk);
        break;
    case Symbol::Monitor:
        Pen(dc, kInk);
        Fill(dc, kScreen);
        dc.Rectangle(3, 2, 27, 18);
        Pen(dc, 0x0040F040, 2);
        Sine(dc, 5, 25, 10, 4.0);
        Pen(dc, kInk);
        Fill(dc, kGrey);
        dc.Rectangle(10, 20, 20, 23);
        Line(dc, 15, 18, 15, 20);
        break;
    case Symbol::ChangeChannel:
        Arrow(dc, 4, 22, 8, kBlue);
        Arrow(dc, 26, 8, 16, kRed);
        break;
    case Symbol::Print:
        Pen(dc, kInk);
        Fill(dc, kPaper);
        dc.Rectangle(9, 2, 21, 10);
        Fill(dc, kGrey);
        dc.Rectangle(4, 9, 26, 18);
        Fill(dc, kPaper);
        // The outgoing page overlaps the printer body and so has to follow it, just as the body
        // covers the foot of the sheet above.
        dc.Rectangle(8, 15, 22, 22);
        dc.SetPixel(22, 12, kGreen);
        dc.SetPixel(23, 12, kGreen);
        break;
    case Symbol::DataTable:
        Table(dc, 3, 3, 27, 21);
        // The extra column line relies on the ink pen that Table leaves selected.
        Line(dc, 18, 3, 18, 21);
        break;
    case Symbol::Waves:
        Chart(dc);
        Pen(dc, kBlue, 2);
        Sine(dc, 5, 25, 12, 6.0);
        break;
    case Symbol::Overlap:
        Chart(dc);
        Pen(dc, kBlue, 2);
        Sine(dc, 5, 25, 12, 6.0);
        Pen(dc, kRed, 2);
        // A phase of 1.6 is about a quarter period: this curve starts near its crest, at y 7,
        // while the blue one starts at 12, which keeps the two apart.
        Sine(dc, 5, 25, 12, 5.0, 1.6);
        break;
    case Symbol::Cursor:
        Chart(dc);
        Pen(dc, kBlue, 1);
        Sine(dc, 5, 25, 12, 5.0);
        Pen(dc, kRed);
        Line(dc, 17, 3, 17, 21);
        Fill(dc, kRed);
        Shape(dc, {{13, 0}, {21, 0}, {17, 4}});
        Shape(dc, {{13, 23}, {21, 23}, {17, 19}});
        break;
    case Symbol::Max:
    case Symbol::Min: {
        const bool max = s == Symbol::Max;
        Chart(dc);
        Pen(dc, kBlue, 1);
        Sine(dc, 5, 25, 12, 6.0);
        Pen(dc, kRed);
        // The marker touches the curve's extremes: 12 - 6 = 6 for the crest and 12 + 6 = 18 for
        // the trough. A change of the sine's centre or amplitude has to be made here too.
        Line(dc, 3, max ? 6 : 18, 27, max ? 6 : 18);
        Fill(dc, kRed);
        if (max)
            Shape(dc, {{20, 0}, {26, 0}, {23, 4}});
        else
            Shape(dc, {{20, 23}, {26, 23}, {23, 20}});
        break;
    }
    case Symbol::YVariation:
        Pen(dc, kInk);
        Line(dc, 3, 4, 27, 4);
        Line(dc, 3, 20, 27, 20);
        Pen(dc, kRed, 2);
        Line(dc, 15, 8, 15, 17);
        Pen(dc, kRed);
        Fill(dc, kRed);
        Shape(dc, {{15, 5}, {11, 10}, {19, 10}});
        Shape(dc, {{15, 19}, {11, 14}, {19, 14}});
        break;
    case Symbol::Clock:
        Pen(dc, kInk);
        Fill(dc, kWhite);
        dc.Ellipse(5, 2, 26, 23);
        Pen(dc, kInk, 2);
        Line(dc, 15, 12, 15, 5);
        Pen(dc, kRed, 2);
        Line(dc, 15, 12, 21, 15);
        break;
    case Symbol::TableSetting:
        Table(dc, 2, 3, 20, 21);
        Pen(dc, kInk);
        Fill(dc, kOrange);
        Shape(dc, {{25, 4}, {29, 8}, {19, 18}, {15, 19}, {16, 15}});
        break;
    case Symbol::Font:
        Letter(dc, "A", Rect{1, 1, 19, 23}, 19, kInk);
        Letter(dc, "a", Rect{15, 6, 29, 22}, 12, kBlue);
        break;
    case Symbol::LineStyle:
        Pen(dc, kInk, 3);
        Line(dc, 3, 5, 27, 5);
        Pen(dc, kBlue, 1, platform::PS_DASH);
        Line(dc, 3, 12, 27, 12);
        Pen(dc, kRed, 1, platform::PS_DOT);
        Line(dc, 3, 19, 27, 19);
        break;
    }
}

// Returns the list itself and stores its length in count, so both public functions take their size
// from the same arrays. Any value other than Project gets the analysis list.
const Symbol* CellsOf(ToolbarStrip strip, int& count)
{
    if (strip == ToolbarStrip::Project) {
        count = int(std::size(kProjectCells));
        return kProjectCells;
    }
    count = int(std::size(kAnalysisCells));
    return kAnalysisCells;
}

} // namespace

int ToolbarStripCells(ToolbarStrip strip)
{
    int count = 0;
    CellsOf(strip, count);
    return count;
}

platform::Bitmap DrawToolbarStrip(ToolbarStrip strip)
{
    int count = 0;
    const Symbol* cells = CellsOf(strip, count);
    platform::Bitmap bitmap;
    // A failed creation hands back the bitmap as it is, before any drawing context is opened on
    // it; the caller has to check for that.
    if (!bitmap.Create(kToolbarImageWidth * count, kToolbarImageHeight))
        return bitmap;
    DrawContext dc(bitmap);
    dc.FillSolidRect(Rect{0, 0, kToolbarImageWidth * count, kToolbarImageHeight}, kToolbarImageMask);
    for (int i = 0; i < count; ++i) {
        // Each symbol draws in its own cell's coordinates and cannot spill over.
        const int saved = dc.SaveDC();
        // The origin is moved before clipping because the clip rectangle is given in logical
        // coordinates: for cell 2 it then covers pixels 60 to 89 of the strip.
        dc.SetViewportOrg(i * kToolbarImageWidth, 0);
        dc.IntersectClipRect(Rect{0, 0, kToolbarImageWidth, kToolbarImageHeight});
        Draw(dc, cells[i]);
        // Restoring also removes the clip. Without it, the next cell's rectangle would be
        // intersected with this one, leaving an empty area and no picture.
        dc.RestoreDC(saved);
    }
    return bitmap;
}
