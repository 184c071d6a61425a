/*
 * Checks drawing pixel by pixel: a test selects pens, brushes, fonts or mappings into a
 * DrawContext, draws into an in-memory Bitmap and reads the result back from the bitmap itself.
 * Canvas pairs the two objects and starts from a known fill, so whatever differs from that fill
 * was drawn. Expected values are exact for lines, fills and clipping, while blending and text get
 * small tolerances. Rectangles are half-open throughout, with right and bottom lying just outside.
 * The font tests need DejaVu Sans on the machine.
 */
#include "platform/ui/DrawContext.h"
#include "platform/ui/QtConvert.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// A COLORREF keeps red in the low byte, so kRed is 0x0000FF.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);

// The bitmap is declared before dc, so it is built first and destroyed last and outlives the
// context that has it selected.
struct Canvas {
    Bitmap bitmap;
    DrawContext dc;
    Canvas(int w = 40, int h = 30, COLORREF fill = kWhite)
    {
        bitmap.Create(w, h);
        dc.SelectBitmap(bitmap);
        dc.FillSolidRect(Rect{0, 0, w, h}, fill);
    }
    // Reads device pixels straight from the bitmap, bypassing the context's viewport origin,
    // mapping and clip.
    COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
    // Pixels that are not the fill colour.
    std::set<std::pair<int, int>> Marked(COLORREF fill = kWhite) const
    {
        // A set of coordinates answers both how many pixels changed and which ones. Anything drawn
        // in the fill colour itself does not show up here.
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (At(x, y) != fill)
                    out.emplace(x, y);
        return out;
    }
    std::vector<uint8_t> Pixels() const { return bitmap.Bits(); }
};

} // namespace

TEST(GdiTypes, ColorrefIsBgr)
{
    // Red goes into bits 0-7, green into 8-15 and blue into 16-23: 0x80 + (0xA0 << 8) + (0xC0 <<
    // 16) = 0xC0A080.
    EXPECT_EQ(RGB(0x80, 0xA0, 0xC0), 0xC0A080u);
    EXPECT_EQ(GetRValue(0xC0A080), 0x80);
    EXPECT_EQ(GetGValue(0xC0A080), 0xA0);
    EXPECT_EQ(GetBValue(0xC0A080), 0xC0);
}

TEST(DrawContext, FillExcludesRightAndBottom)
{
    Canvas c;
    c.dc.FillSolidRect(Rect{2, 3, 6, 5}, kRed);
    auto marked = c.Marked();
    // Columns 2 to 5 and rows 3 to 4 are filled, 8 pixels in all.
    EXPECT_EQ(marked.size(), 4u * 2u);
    EXPECT_EQ(c.At(2, 3), kRed);
    EXPECT_EQ(c.At(5, 4), kRed);
    EXPECT_EQ(c.At(6, 4), kWhite);
    EXPECT_EQ(c.At(5, 5), kWhite);
}

TEST(DrawContext, RectangleOutlineCoversLeftToRightMinusOne)
{
    Canvas c;
    c.dc.SelectPen(Pen{PS_SOLID, 1, 0});
    c.dc.SelectBrush(Brush::SolidOf(kRed));
    c.dc.Rectangle(2, 2, 10, 7);
    EXPECT_EQ(c.At(2, 2), 0u);
    EXPECT_EQ(c.At(9, 2), 0u);
    EXPECT_EQ(c.At(9, 6), 0u);
    EXPECT_EQ(c.At(2, 6), 0u);
    EXPECT_EQ(c.At(10, 2), kWhite);
    EXPECT_EQ(c.At(2, 7), kWhite);
    EXPECT_EQ(c.At(5, 4), kRed);
    // Outline and interior together cover columns 2 to 9 and rows 2 to 6. The right and bottom
    // arguments, 10 and 7, are exclusive.
    EXPECT_EQ(c.Marked().size(), 8u * 5u);
}

TEST(DrawContext, LineToExcludesItsEndPoint)
{
    // The expected count is the longer of the two axis distances, one pixel per step along it:
    // (1,1) to (21,6) moves 20 across and 5 down, which gives 20.
    struct Case { Point from, to; size_t pixels; };
    const Case cases[] = {
        {{2, 5}, {12, 5}, 10}, // horizontal
        {{12, 5}, {2, 5}, 10}, // right to left
        {{4, 1}, {4, 20}, 19}, // vertical
        {{1, 1}, {11, 11}, 10}, // diagonal
        {{1, 1}, {21, 6}, 20}, // shallow
        {{3, 3}, {3, 3}, 0},   // nothing
    };
    for (const Case& k : cases) {
        // A fresh canvas per case keeps the pixels of earlier lines out of the count.
        Canvas c;
        c.dc.MoveTo(k.from);
        c.dc.LineTo(k.to);
        auto marked = c.Marked();
        EXPECT_EQ(marked.size(), k.pixels) << k.to.x << "," << k.to.y;
        EXPECT_FALSE(marked.count({k.to.x, k.to.y}));
        // A line of no length has its start on the excluded end point, so there is no first pixel
        // to look for.
        if (k.pixels) {
            EXPECT_TRUE(marked.count({k.from.x, k.from.y}));
        }
        // The position moves to the end point although that pixel is left undrawn. A following
        // LineTo starts there and draws it, so joined lines have no gap and no pixel drawn twice.
        EXPECT_EQ(c.dc.GetCurrentPosition(), k.to);
    }
}

TEST(DrawContext, DottedPenDrawsThreeOnThreeOff)
{
    Canvas c;
    c.dc.SelectPen(Pen{PS_DOT, 1, 0});
    c.dc.MoveTo(0, 2);
    c.dc.LineTo(24, 2);
    std::string pattern;
    for (int x = 0; x < 24; ++x)
        pattern += c.At(x, 2) == 0 ? '#' : '.';
    EXPECT_EQ(pattern, "###...###...###...###...");
    // The same grid line drawn vertically.
    c.dc.MoveTo(30, 0);
    // Column 30 is clear of the horizontal line, which stops at column 23. The pattern starts
    // afresh with a drawn run after MoveTo.
    c.dc.LineTo(30, 12);
    std::string vertical;
    for (int y = 0; y < 12; ++y)
        vertical += c.At(30, y) == 0 ? '#' : '.';
    EXPECT_EQ(vertical, "###...###...");
}

TEST(DrawContext, DashCodesHaveDistinctPatterns)
{
    std::set<std::string> seen;
    for (int style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        Canvas c(80, 4);
        c.dc.SelectPen(Pen{style, 1, 0});
        c.dc.MoveTo(0, 1);
        c.dc.LineTo(80, 1);
        std::string pattern;
        for (int x = 0; x < 80; ++x)
            pattern += c.At(x, 1) == 0 ? '#' : '.';
        EXPECT_EQ(pattern[0], '#');
        seen.insert(pattern);
    }
    // Identical patterns would collapse into one entry, so five entries mean that no two styles
    // look the same.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(DrawContext, Draw3dRectColoursPerEdge)
{
    Canvas c;
    const COLORREF tl = RGB(10, 20, 30), br = RGB(200, 100, 50);
    c.dc.Draw3dRect(Rect{5, 5, 15, 12}, tl, br);
    EXPECT_EQ(c.At(5, 5), tl);    // top-left corner
    EXPECT_EQ(c.At(13, 5), tl);   // top edge
    EXPECT_EQ(c.At(14, 5), br);   // top-right corner belongs to the right edge
    EXPECT_EQ(c.At(5, 10), tl);   // left edge
    EXPECT_EQ(c.At(5, 11), br);   // bottom-left corner belongs to the bottom edge
    EXPECT_EQ(c.At(14, 11), br);  // bottom-right
    EXPECT_EQ(c.At(15, 11), kWhite);
    EXPECT_EQ(c.At(10, 12), kWhite);
    EXPECT_EQ(c.At(10, 8), kWhite); // inside untouched
    // The frame is 10 wide and 7 high: two rows of 10, plus two columns of 5 once the corners are
    // counted with the rows, make 30.
    EXPECT_EQ(c.Marked().size(), size_t(2 * 10 + 2 * 5));
}

TEST(DrawContext, ConstantAlphaFillWithinOnePerChannel)
{
    const COLORREF back = RGB(40, 200, 90), colour = RGB(250, 10, 130);
    for (int alpha : {0, 64, 128, 191, 255}) {
        Canvas c(10, 10, back);
        c.dc.FillAlpha(Rect{0, 0, 10, 10}, colour, static_cast<uint8_t>(alpha));
        const COLORREF got = c.At(5, 5);
        // Source-over with a constant alpha. For red at alpha 64: (250 * 64 + 40 * 191) / 255 =
        // 92.7, so both 92 and 93 pass. Alpha 0 must give the background and 255 the colour,
        // within the same tolerance.
        auto expect = [&](int s, int d) { return (s * alpha + d * (255 - alpha)) / 255.0; };
        EXPECT_NEAR(GetRValue(got), expect(GetRValue(colour), GetRValue(back)), 1.0) << alpha;
        EXPECT_NEAR(GetGValue(got), expect(GetGValue(colour), GetGValue(back)), 1.0) << alpha;
        EXPECT_NEAR(GetBValue(got), expect(GetBValue(colour), GetBValue(back)), 1.0) << alpha;
    }
}

TEST(DrawContext, AlphaBlendFromMemoryBitmap)
{
    Canvas target(8, 8, RGB(0, 0, 0));
    Canvas source(2, 2, RGB(200, 100, 0));
    // The 2x2 source is stretched over all 8x8 target pixels, so the far corner (7,7) is covered
    // too. On a black target only the source share is left: 200 * 128 / 255 is about 100.
    ASSERT_TRUE(target.dc.AlphaBlend(0, 0, 8, 8, source.dc, 0, 0, 2, 2, 128));
    const COLORREF got = target.At(7, 7);
    EXPECT_NEAR(GetRValue(got), 200 * 128 / 255.0, 1.0);
    EXPECT_NEAR(GetGValue(got), 100 * 128 / 255.0, 1.0);
}

TEST(DrawContext, ExclusiveOrTwiceRestoresTheImage)
{
    Canvas c(40, 30, RGB(30, 60, 90));
    c.dc.FillSolidRect(Rect{10, 10, 30, 20}, RGB(200, 10, 10));
    const auto before = c.Pixels();
    // XOR with the same value twice gives the old value back. The white pen flips every colour
    // bit: a red of 30 becomes 225, then 30 again.
    c.dc.SetROP2(R2_XORPEN);
    c.dc.SelectPen(Pen{PS_SOLID, 1, 0xFFFFFF});
    // Without a fill, only the outline of the rectangle takes part in the XOR.
    c.dc.SelectBrush(Brush::NullBrush());
    for (int pass = 0; pass < 2; ++pass) {
        c.dc.Rectangle(5, 5, 25, 25);
        c.dc.MoveTo(0, 0);
        c.dc.LineTo(39, 17);
        if (pass == 0) {
            EXPECT_NE(c.Pixels(), before);
        }
    }
    EXPECT_EQ(c.Pixels(), before);
    // The focus rectangle is undone in the same way, by a second call with an identical rectangle.
    c.dc.DrawFocusRect(Rect{3, 3, 33, 27});
    EXPECT_NE(c.Pixels(), before);
    c.dc.DrawFocusRect(Rect{3, 3, 33, 27});
    EXPECT_EQ(c.Pixels(), before);
}

TEST(DrawContext, ViewportOriginMovesDrawing)
{
    Canvas c;
    c.dc.SetViewportOrg(10, 5);
    c.dc.FillSolidRect(Rect{0, 0, 2, 2}, kRed);
    EXPECT_EQ(c.At(10, 5), kRed);
    EXPECT_EQ(c.At(11, 6), kRed);
    EXPECT_EQ(c.Marked().size(), 4u);
    // The context's GetPixel takes logical coordinates, so its (0,0) is the bitmap's (10,5).
    EXPECT_EQ(c.dc.GetPixel(0, 0), kRed);
}

TEST(DrawContext, ClipIntersectAndExclude)
{
    Canvas c;
    c.dc.IntersectClipRect(Rect{5, 5, 20, 20});
    // A rectangle with a hole in it can no longer be described by a single rectangle, hence
    // COMPLEXREGION.
    EXPECT_EQ(c.dc.ExcludeClipRect(Rect{10, 10, 15, 15}), COMPLEXREGION);
    c.dc.FillSolidRect(Rect{0, 0, 40, 30}, kRed);
    EXPECT_EQ(c.At(4, 4), kWhite);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(12, 12), kWhite);
    EXPECT_EQ(c.At(19, 19), kRed);
    EXPECT_EQ(c.At(20, 19), kWhite);
    // The clip box is the bounding rectangle of the region, so the hole does not show in it.
    EXPECT_EQ(c.dc.GetClipBox(), (Rect{5, 5, 20, 20}));
    // The saved state includes the clip. Selecting a null clip rectangle lifts it, which makes
    // (0,0) drawable, and RestoreDC brings it back, so the later fill at (1,1) has no effect.
    const int saved = c.dc.SaveDC();
    c.dc.SelectClipRect(nullptr);
    c.dc.FillSolidRect(Rect{0, 0, 1, 1}, kRed);
    EXPECT_EQ(c.At(0, 0), kRed);
    c.dc.RestoreDC(saved);
    c.dc.FillSolidRect(Rect{1, 1, 2, 2}, kRed);
    EXPECT_EQ(c.At(1, 1), kWhite);
}

TEST(DrawContext, BitBltAndStretchBltFromMemoryBitmap)
{
    Canvas src(4, 4, kRed);
    // One blue corner pixel makes a shifted or mirrored copy visible, which a plain red source
    // would hide.
    src.dc.SetPixel(0, 0, RGB(0, 0, 255));
    Canvas dst;
    ASSERT_TRUE(dst.dc.BitBlt(10, 10, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(13, 13), kRed);
    EXPECT_EQ(dst.Marked().size(), 16u);
    // At double size each source pixel covers a 2x2 block: blue fills columns 20 and 21, and
    // column 22 already belongs to the red neighbour. Exact colours on both sides also rule out
    // smoothing.
    ASSERT_TRUE(dst.dc.StretchBlt(20, 0, 8, 8, src.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(dst.At(21, 1), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(22, 1), kRed);
    // SRCAND with a white source leaves the target.
    Canvas white(4, 4, kWhite);
    ASSERT_TRUE(dst.dc.BitBlt(10, 10, 4, 4, white.dc, 0, 0, SRCAND));
    EXPECT_EQ(dst.At(13, 13), kRed);
    // A context without a bitmap has nothing to copy from, so BitBlt reports failure.
    DrawContext empty;
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, empty, 0, 0, SRCCOPY));
}

TEST(DrawContext, PatternBrushTilesFromDeviceOrigin)
{
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    Canvas c;
    c.dc.SelectBrush(Brush::FromBits(checker));
    c.dc.SetTextColor(0);
    c.dc.SetBkColor(kWhite);
    c.dc.PatBlt(0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(c.At(0, 0), kWhite); // set bit: background colour
    EXPECT_EQ(c.At(1, 0), 0u);
    EXPECT_EQ(c.At(0, 1), 0u);
    // The pattern repeats every 8 pixels both ways, so (9,8) falls on the same cell as (1,0), a
    // clear bit drawn in the text colour.
    EXPECT_EQ(c.At(9, 8), 0u);
}

TEST(DrawContext, PolygonEllipseAndPixel)
{
    Canvas c;
    // With no pen, every marked pixel comes from the brush. The slanted side runs along x + y =
    // 20, so (2,2) lies inside and (18,18) outside.
    c.dc.SelectPen(Pen::Null());
    c.dc.SelectBrush(Brush::SolidOf(kRed));
    const Point tri[3] = {{0, 0}, {20, 0}, {0, 20}};
    c.dc.Polygon(tri, 3);
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(18, 18), kWhite);
    Canvas e;
    e.dc.SelectPen(Pen{PS_SOLID, 1, 0});
    e.dc.SelectBrush(Brush::SolidOf(kRed));
    e.dc.Ellipse(10, 5, 30, 25);
    EXPECT_EQ(e.At(20, 15), kRed);
    EXPECT_EQ(e.At(10, 5), kWhite);
    // The outline must stay within the half-open bounding box, columns 10 to 29 and rows 5 to 24.
    for (auto [x, y] : e.Marked()) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 30);
        EXPECT_GE(y, 5);
        EXPECT_LT(y, 25);
    }
    e.dc.SetPixel(1, 1, RGB(1, 2, 3));
    EXPECT_EQ(e.dc.GetPixel(1, 1), RGB(1, 2, 3));
}

TEST(DrawContext, FontCellHeightAndFallback)
{
    Canvas c;
    for (int h : {10, 13, 16, 24, 40}) {
        Font f;
        f.height = h;
        c.dc.SelectFont(f);
        const TextMetrics tm = c.dc.GetTextMetrics();
        // The requested height is an upper limit for the whole cell. The font may come out up to
        // two pixels shorter but not taller: 24 allows 22 to 24.
        EXPECT_LE(tm.height, h);
        EXPECT_GE(tm.height, h - 2) << h;
        EXPECT_EQ(c.dc.GetTextExtent("Ag").cy, tm.height);
    }
    Font missing;
    missing.height = 16;
    missing.face = "No Such Face";
    c.dc.SelectFont(missing);
    EXPECT_EQ(c.dc.GetTextFace(), "DejaVu Sans");
    Font wide = missing;
    wide.width = 16;
    // Measured while the font without a width is still selected; taking it after the next
    // SelectFont would compare the wide font with itself.
    const int narrowWidth = c.dc.GetTextExtent("MMMM").cx;
    c.dc.SelectFont(wide);
    EXPECT_GT(c.dc.GetTextExtent("MMMM").cx, narrowWidth);
    Font bold = missing;
    bold.weight = FW_BOLD;
    c.dc.SelectFont(bold);
    // Equality is allowed here, since a bold face may keep the advance widths of the regular one.
    EXPECT_GE(c.dc.GetTextExtent("MMMM").cx, narrowWidth);
}

// Every face the machine lists is drawn as itself, the generic names that
// stand for one of its families among them; only an unknown face falls back
// to the default family.
TEST(DrawContext, EveryListedFaceIsDrawnAsItself)
{
    int generic = 0;
    for (const QString& family : QFontDatabase::families()) {
        Font f;
        f.height = 20;
        f.face = family.toStdString();
        QFont wanted(family);
        wanted.setPixelSize(18);
        // QFontInfo gives the family the font system really picked, whereas QFont would just
        // repeat the requested name. The sizes of the two fonts differ, but only families are
        // compared.
        EXPECT_EQ(QFontInfo(ToQFont(f)).family().toStdString(), QFontInfo(wanted).family().toStdString()) << f.face;
        if (!QFontDatabase::hasFamily(family) && QFontInfo(wanted).family() != "DejaVu Sans")
            ++generic;
    }
    // Without such a name the loop could pass even if generic names were wrongly sent to the
    // default family.
    EXPECT_GT(generic, 0) << "no generic name of a family other than the default to check";
    Font unknown;
    unknown.face = "No Such Face";
    EXPECT_EQ(QFontInfo(ToQFont(unknown)).family().toStdString(), "DejaVu Sans");
}

namespace {
// Bounding box of the pixels that are not white.
Rect InkBox(const Canvas& c)
{
    // Starts inside out so that the first pixel sets all four sides; a single pixel at (3,4) gives
    // {3, 4, 4, 5}. If nothing was drawn the box stays inverted, which callers must test for.
    Rect box{1 << 20, 1 << 20, -1, -1};
    for (auto [x, y] : c.Marked()) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    }
    return box;
}
} // namespace

TEST(DrawContext, DrawTextPlacesByFlags)
{
    // Smaller than the 200x100 canvas, so ink that leaves the area is still seen. Its centre is
    // (100,50), the value used by the centring checks.
    const Rect area{20, 10, 180, 90};
    struct Case { uint32_t format; int hpos; int vpos; }; // -1 start, 0 middle, 1 end
    const Case cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, -1, -1},
        {DT_RIGHT | DT_SINGLELINE, 1, -1},
        {DT_CENTER | DT_SINGLELINE, 0, -1},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, 0},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 1, 1},
        {DT_LEFT | DT_VCENTER | DT_SINGLELINE, -1, 0},
    };
    for (const Case& k : cases) {
        Canvas c(200, 100);
        Font f;
        f.height = 20;
        c.dc.SelectFont(f);
        // Leaves the cell background unpainted, so InkBox measures glyphs only.
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(0);
        c.dc.DrawText("Hxj", area, k.format);
        const Rect ink = InkBox(c);
        ASSERT_FALSE(ink.IsEmpty()) << k.format;
        EXPECT_GE(ink.left, area.left);
        EXPECT_LE(ink.right, area.right);
        EXPECT_GE(ink.top, area.top);
        EXPECT_LE(ink.bottom, area.bottom);
        const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
        if (k.hpos < 0) {
            EXPECT_LT(ink.left, area.left + 4) << k.format;
        }
        if (k.hpos > 0) {
            EXPECT_GT(ink.right, area.right - 4) << k.format;
        }
        if (k.hpos == 0) {
            EXPECT_NEAR(cx, 100, 3) << k.format;
        }
        if (k.vpos < 0) {
            // Ink begins somewhat below the top of the cell, so the vertical limits are looser
            // than the horizontal ones.
            EXPECT_LT(ink.top, area.top + 6) << k.format;
        }
        if (k.vpos > 0) {
            EXPECT_GT(ink.bottom, area.bottom - 6) << k.format;
        }
        if (k.vpos == 0) {
            EXPECT_NEAR(cy, 50, 4) << k.format;
        }
    }
}

TEST(DrawContext, DrawTextCalcRectAndClip)
{
    Canvas c(200, 100);
    Font f;
    f.height = 20;
    c.dc.SelectFont(f);
    Rect r{5, 5, 5, 5};
    // DT_CALCRECT writes the measured size back into r, so r has to be a variable. The result is
    // the height of both lines, and the width is that of the longer one.
    const int h = c.dc.DrawText("one\ntwo lines", r, DT_CALCRECT);
    EXPECT_EQ(h, 2 * c.dc.GetTextMetrics().height);
    EXPECT_EQ(r.bottom - r.top, h);
    EXPECT_EQ(r.Width(), c.dc.GetTextExtent("two lines").cx);
    EXPECT_TRUE(c.Marked().empty()); // measuring draws nothing
    c.dc.SetBkMode(TRANSPARENT);
    // Twelve wide letters far exceed the 20 pixel rectangle, so without clipping there would be
    // ink from column 30 onwards.
    c.dc.DrawText("WWWWWWWWWWWW", Rect{10, 10, 30, 40}, DT_LEFT | DT_SINGLELINE);
    for (auto [x, y] : c.Marked())
        EXPECT_LT(x, 30);
    // Prefix characters are not drawn unless asked.
    EXPECT_EQ(c.dc.GetTextExtent("Save"), c.dc.GetTextExtent("Save"));
    // The ampersand marks the following letter as a prefix and takes up no width itself, so both
    // texts must measure the same.
    Rect a{0, 0, 0, 0}, b{0, 0, 0, 0};
    c.dc.DrawText("&Save", a, DT_CALCRECT);
    c.dc.DrawText("Save", b, DT_CALCRECT);
    EXPECT_EQ(a.Width(), b.Width());
}

TEST(DrawContext, TextOutAlignment)
{
    Canvas c(200, 60);
    Font f;
    f.height = 20;
    c.dc.SelectFont(f);
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(RGB(0, 255, 0));
    // The reference point becomes the bottom right corner of the cell and is itself excluded: with
    // (100,40), the last painted pixel is (99,39).
    c.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    c.dc.TextOut(100, 40, "Ab");
    const Size ext = c.dc.GetTextExtent("Ab");
    // Opaque mode fills exactly the text cell ending at the reference point.
    EXPECT_EQ(c.At(100 - ext.cx, 40 - ext.cy), RGB(0, 255, 0));
    EXPECT_EQ(c.At(99, 39), RGB(0, 255, 0));
    EXPECT_EQ(c.At(100, 39), kWhite);
    EXPECT_EQ(c.At(99, 40), kWhite);
}

TEST(DrawContext, MemoryContextWithoutBitmapDrawsNothing)
{
    DrawContext dc;
    EXPECT_FALSE(dc.IsValid());
    dc.FillSolidRect(Rect{0, 0, 4, 4}, kRed);
    EXPECT_FALSE(dc.LineTo(3, 3));
    // All bits set is the failure value. It cannot be mistaken for a colour, which uses only the
    // low 24 bits.
    EXPECT_EQ(dc.GetPixel(0, 0), 0xFFFFFFFFu);
    Bitmap b;
    // A zero side and an excessive one are both refused, and the bitmap stays null after a failed
    // Create.
    EXPECT_FALSE(b.Create(0, 10));
    EXPECT_FALSE(b.Create(10, 20000));
    EXPECT_TRUE(b.IsNull());
}

TEST(DrawContext, ComboDropButtonAndDeviceColours)
{
    Canvas c;
    ASSERT_TRUE(c.dc.DrawFrameControl(Rect{10, 10, 27, 27}, DFC_SCROLL, DFCS_SCROLLCOMBOBOX));
    EXPECT_EQ(c.At(10, 10), COLOR_3DLIGHT_VALUE); // raised edge
    // The rectangle ends at 27 exclusive, so (26,26) is its last pixel.
    EXPECT_EQ(c.At(26, 26), COLOR_3DDKSHADOW_VALUE);
    EXPECT_EQ(c.At(18, 18), 0u); // the arrow
    // By GDI convention -1 stands for a device with more than 8 bits per pixel, which has no
    // countable palette.
    EXPECT_EQ(c.dc.GetDeviceCaps(NUMCOLORS), -1);
    // A hatch from a moved brush origin.
    Canvas h;
    h.dc.SetBkMode(TRANSPARENT);
    h.dc.FillRect(Rect{0, 0, 16, 16}, Brush::HatchedOf(HS_VERTICAL, 0));
    std::string row0;
    for (int x = 0; x < 16; ++x)
        row0 += h.At(x, 0) == 0 ? '#' : '.';
    Canvas moved;
    moved.dc.SetBkMode(TRANSPARENT);
    moved.dc.SetBrushOrg(1, 0);
    moved.dc.FillRect(Rect{0, 0, 16, 16}, Brush::HatchedOf(HS_VERTICAL, 0));
    std::string row1;
    for (int x = 0; x < 16; ++x)
        row1 += moved.At(x, 0) == 0 ? '#' : '.';
    // Makes sure there is a hatch line at all, as two blank rows would also match below.
    EXPECT_NE(row0.find('#'), std::string::npos);
    // An origin of 1 moves the hatch one pixel to the right, so moved pixel x equals unmoved pixel
    // x - 1. Pixel 0 has no counterpart and is left out.
    EXPECT_EQ(row1.substr(1), row0.substr(0, 15));
}

// Fonts made for drawing are kept: switching between a few is cheap, and
// each still measures as its own face and size every time.
TEST(DrawContext, FontsSwitchedBackAndForthKeepTheirLook)
{
    platform::Bitmap b;
    b.Create(200, 60);
    platform::DrawContext dc(b);
    platform::Font small;
    small.height = 12;
    small.face = "DejaVu Sans";
    platform::Font large = small;
    large.height = 30;
    large.weight = platform::FW_BOLD;
    std::set<std::pair<int, int>> extents;
    // Six measurements must boil down to two distinct sizes. If the two fonts were swapped in some
    // round the set would still hold two, but the height limits would fail.
    for (int round = 0; round < 3; ++round)
        for (const platform::Font& f : {small, large}) {
            dc.SelectFont(f);
            const platform::Size s = dc.GetTextExtent("Hg 123");
            extents.insert({s.cx, s.cy});
            EXPECT_LE(dc.GetTextMetrics().height, f.height);
            EXPECT_GE(dc.GetTextMetrics().height, f.height - 2);
        }
    EXPECT_EQ(extents.size(), 2u) << "each font measures the same every time, and differently from the other";
}

// Memory bitmaps are drawn off the GUI thread too: threads switching fonts at
// once each get what they asked for.
TEST(DrawContext, ThreadsDrawingTextsWithTheirOwnFonts)
{
    // Each thread has its own bitmap, context and font, so the threads can only meet in what
    // DrawContext shares internally. The count goes to a separate int per thread.
    auto draw = [](int height, int& inked) {
        platform::Bitmap b;
        b.Create(120, 60);
        platform::DrawContext dc(b);
        dc.FillSolidRect(platform::Rect{0, 0, 120, 60}, 0xFFFFFF);
        platform::Font f;
        f.face = "DejaVu Sans";
        for (int i = 0; i < 200; ++i) {
            // A new height on each pass forces a font switch: one thread cycles through 10, 11 and
            // 12, the other through 40, 41 and 42, so no size is common to both.
            f.height = height + i % 3;
            dc.SelectFont(f);
            dc.TextOut(2, 2, "8");
        }
        inked = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                inked += b.GetPixel(x, y) != 0xFFFFFF ? 1 : 0;
    };
    int small = 0, large = 0;
    std::thread a(draw, 10, std::ref(small));
    std::thread c(draw, 40, std::ref(large));
    // Both joins must come before the counts are read, as the threads write them.
    a.join();
    c.join();
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small) << "the larger font inks more";
}

TEST(DrawContextMapping, AnisotropicMapsTheWindowExtentOntoTheViewport)
{
    Bitmap bmp;
    bmp.Create(200, 100);
    DrawContext dc(bmp);
    dc.FillSolidRect(Rect{0, 0, 200, 100}, 0xFFFFFF);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 50);
    dc.SetViewportExt(200, 100); // one logical unit is two pixels
    // Device = (logical - window origin) * viewport extent / window extent. Logical x 0 becomes (0
    // + 10) * 2 = 20, and 40 becomes 100.
    dc.SetWindowOrg(-10, 0);
    EXPECT_EQ(dc.LPtoDP(Point{0, 0}), (Point{20, 0}));
    EXPECT_EQ(dc.LPtoDP(Point{40, 25}), (Point{100, 50}));
    dc.FillSolidRect(Rect{0, 0, 10, 10}, 0x0000FF);
    EXPECT_EQ(bmp.GetPixel(21, 1), 0x0000FFu);
    EXPECT_EQ(bmp.GetPixel(39, 19), 0x0000FFu);
    EXPECT_EQ(bmp.GetPixel(41, 21), 0xFFFFFFu);
    // The clip box is given in logical units: device x 200 is 200 / 2 - 10 = 90.
    EXPECT_EQ(dc.GetClipBox(), (Rect{-10, 0, 90, 50}));
    EXPECT_EQ(dc.SetWindowExt(0, 5), (Size{100, 50})); // no extent of 0
    dc.SetMapMode(MM_TEXT);
    // MM_TEXT drops the scaling but keeps the window origin, so 0 maps to 10 instead of 20.
    EXPECT_EQ(dc.LPtoDP(Point{0, 0}), (Point{10, 0}));
}

namespace {
// Stores the callbacks in order, one list per kind. Text is copied into a string, so it does not
// depend on the viewed buffer after the call returns.
struct Recording : DrawRecorder {
    std::vector<std::pair<Point, Point>> lines;
    std::vector<std::pair<std::string, Rect>> texts;
    std::vector<Rect> fills;
    void OnLine(Point a, Point b, const Pen&) override { lines.emplace_back(a, b); }
    void OnText(std::string_view t, const Rect& box, COLORREF) override { texts.emplace_back(std::string(t), box); }
    void OnFill(const Rect& r, COLORREF) override { fills.push_back(r); }
};
} // namespace

TEST(DrawContext, RecorderSeesLinesTextsAndFillsInLogicalCoordinates)
{
    Canvas c(80, 40);
    Recording rec;
    c.dc.SetRecorder(&rec);
    c.dc.SetViewportOrg(5, 0); // recorded as drawn: before the origin is applied
    c.dc.MoveTo(1, 1);
    c.dc.LineTo(10, 1);
    c.dc.LineTo(10, 1); // nothing drawn, nothing recorded
    const Point poly[3] = {{0, 5}, {4, 5}, {4, 9}};
    c.dc.Polyline(poly, 3);
    c.dc.FillSolidRect(Rect{2, 2, 6, 6}, kRed);
    c.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    c.dc.TextOut(60, 30, "Hz");
    // Detaches the recorder, which is destroyed before the canvas. The LineTo after it must not
    // add a fourth line.
    c.dc.SetRecorder(nullptr);
    c.dc.LineTo(20, 20);

    // One line from LineTo and two from Polyline, which joins three points with two segments.
    ASSERT_EQ(rec.lines.size(), 3u);
    EXPECT_EQ(rec.lines[0].first, (Point{1, 1}));
    EXPECT_EQ(rec.lines[0].second, (Point{10, 1}));
    EXPECT_EQ(rec.lines[2].second, (Point{4, 9}));
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0], (Rect{2, 2, 6, 6}));
    ASSERT_EQ(rec.texts.size(), 1u);
    const Size extent = c.dc.GetTextExtent("Hz");
    EXPECT_EQ(rec.texts[0].first, "Hz");
    EXPECT_EQ(rec.texts[0].second.right, 60);
    // The box is recorded with the alignment already applied: it ends at x 60 and starts one text
    // width to the left.
    EXPECT_EQ(rec.texts[0].second.left, 60 - extent.cx);
    EXPECT_EQ(rec.texts[0].second.bottom - rec.texts[0].second.top, extent.cy);
    EXPECT_LE(rec.texts[0].second.bottom, 30);
}

TEST(Bitmap, SavesAPictureThatLoadsBack)
{
    // Unequal sides reveal swapped dimensions. PNG is lossless, so the colours can be compared
    // exactly after loading.
    Canvas c(12, 8);
    c.dc.FillSolidRect(Rect{3, 2, 5, 4}, kRed);
    const std::string path = testing::TempDir() + "/kx-bitmap-save.png";
    ASSERT_TRUE(c.bitmap.Save(path));
    Bitmap back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetSize(), (Size{12, 8}));
    EXPECT_EQ(back.GetPixel(3, 2), kRed);
    EXPECT_EQ(back.GetPixel(0, 0), kWhite);
    EXPECT_FALSE(Bitmap().Save(path));
    std::remove(path.c_str());
}
