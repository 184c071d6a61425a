// Drawing primitives and the drawing context of a spectrum sheet.
#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "framework/tests/TempIni.h"
#include "graph/DrawInfo.h"
#include "graph/GraphicsGraphWave.h"

using graphtest::Surface;
using platform::Rect;

// Checks the colour, blending, text and font helpers against a small in-memory drawing surface,
// and the drawing context object on its own. Results are read back in three ways: from return
// values, from pixels of the surface's bitmap, and from the recorder that logs each text drawn
// with its box. Tables of cases hold the inputs beside the expected results, with out-of-range
// inputs among them to pin down the clamping. The scale font test also writes settings to a
// temporary ini file, which has to happen before the font is made from them.
TEST(Graphics, PrinterColours)
{
    EXPECT_EQ(CGraphics::PCol(true, 0xFFFFFF, 0), 0u);
    EXPECT_EQ(CGraphics::PCol(true, 0, 0), 0xFFFFFFu);
    // Printing swaps pure white and pure black, while this colour keeps its hue and is darkened to
    // two thirds: 144, 96, 48 become 96, 64, 32.
    EXPECT_EQ(CGraphics::PCol(true, platform::RGB(144, 96, 48), 0), platform::RGB(96, 64, 32));
    EXPECT_EQ(CGraphics::PCol(false, platform::RGB(144, 96, 48), 0), platform::RGB(144, 96, 48));
    EXPECT_EQ(CGraphics::PCol(false, 0xFFFFFF, 1), 0u); // the print flag on screen
    EXPECT_EQ(CGraphics::PCol(false, 0xFF00FF00, 0), 0x00FF00u); // flags above the colour dropped
}

TEST(Graphics, TransparentFill)
{
    struct Case {
        int transparency, alpha;
    };
    // Transparency is a percentage and alpha runs the other way: 50 gives 255 * 50 / 100 = 127,
    // the half cut off. Values outside 0 to 100 act as the nearer end, so -20 is opaque and 150
    // invisible.
    const Case cases[] = {{0, 255}, {50, 127}, {100, 0}, {-20, 255}, {150, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CGraphics::BlendAlpha(c.transparency), c.alpha) << c.transparency;

    Surface s(30, 10);
    // The white ground has to be there first, since the half transparent fill mixes with whatever
    // the bitmap already holds.
    s.dc.FillSolidRect(Rect{0, 0, 30, 10}, 0xFFFFFF);
    CGraphics::FillBlendRect(s.dc, Rect{0, 0, 10, 10}, 0, 0);
    CGraphics::FillBlendRect(s.dc, Rect{10, 0, 20, 10}, 0, 50);
    CGraphics::FillBlendRect(s.dc, Rect{20, 0, 30, 10}, 0, 100);
    EXPECT_EQ(s.bitmap.GetPixel(5, 5), 0u);
    // Black at alpha 127 over white leaves 255 - 127 = 128; the tolerance of 2 allows for rounding
    // in the blend.
    EXPECT_NEAR(platform::GetRValue(s.bitmap.GetPixel(15, 5)), 128, 2);
    EXPECT_EQ(s.bitmap.GetPixel(25, 5), 0xFFFFFFu);
}

TEST(Graphics, AlignedTextsAroundAPoint)
{
    Surface s(200, 100);
    const platform::Size ext = s.dc.GetTextExtent("Hz");
    struct Case {
        eAlign align;
        int left, top;
    };
    const int x = 100, y = 50;
    // Expected top left corners, worked out from the measured size of the text: the anchor point
    // is the text's left, centre or right edge across, and its top, middle or bottom down.
    const Case cases[] = {
        {ALIGN_LEFT_TOP, x, y},
        {ALIGN_CENTER, x - ext.cx / 2, y},
        {ALIGN_RIGHT, x - ext.cx, y},
        {ALIGN_LEFT_MIDDLE, x, y - ext.cy / 2},
        {ALIGN_RIGHT_MIDDLE, x - ext.cx, y - ext.cy / 2},
        {ALIGN_BOTTOM, x, y - ext.cy},
        {ALIGN_BOTTOM_CENTER, x - ext.cx / 2, y - ext.cy},
        {ALIGN_BOTTOM_RIGHT, x - ext.cx, y - ext.cy},
    };
    for (const Case& c : cases) {
        // The recorder gathers texts across calls, so without clearing it the count of one below
        // would fail from the second case on.
        s.recorder.Clear();
        // The vertical coordinate comes before the horizontal one in this call. The returned box
        // must equal the recorded one, as callers place other things by it.
        const Rect box = CGraphics::DrawTextAlign(s.dc, y, x, "Hz", c.align);
        ASSERT_EQ(s.recorder.texts.size(), 1u);
        EXPECT_EQ(s.recorder.texts[0].box, box) << c.align;
        // One pixel of slack, because halving an odd width or height may round either way.
        EXPECT_LE(std::abs(box.left - c.left), 1) << c.align;
        EXPECT_LE(std::abs(box.top - c.top), 1) << c.align;
    }
    // Kept inside a rectangle: moved, never cut; nothing when it cannot fit.
    const Rect bounds{10, 10, 190, 90};
    // The anchor at y 5, x 185 lies above the top edge of 10 and 5 pixels short of the right edge
    // of 190, so the text has to move both down and left.
    Rect box = CGraphics::DrawTextInside(s.dc, 5, 185, "Hz", ALIGN_LEFT_TOP, bounds);
    EXPECT_TRUE(graphtest::Inside(box, bounds));
    box = CGraphics::DrawTextInside(s.dc, 50, 100, "a text far wider than its box", ALIGN_LEFT_TOP, Rect{0, 0, 20, 20});
    EXPECT_TRUE(box.IsEmpty());
}

TEST(DrawInfo, ChannelVisibility)
{
    CDrawInfo info;
    // Channels never set, and even number 0, read as visible; asking does not need an entry in the
    // table.
    for (int ch : {0, 1, 5, 100})
        EXPECT_EQ(info.GetChannelVisible(ch), 1) << ch;
    // Setting channel 5 grows the table to five entries, and the channels filled in below it must
    // start visible rather than zero.
    info.SetChannelVisible(5, 0);
    EXPECT_EQ(info.GetChannelCount(), 5);
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(info.GetChannelVisible(ch), 1);
    EXPECT_EQ(info.GetChannelVisible(5), 0);
    // A channel already within the table is changed in place: its neighbour and the count stay as
    // they were.
    info.SetChannelVisible(2, 0);
    EXPECT_EQ(info.GetChannelVisible(2), 0);
    EXPECT_EQ(info.GetChannelVisible(3), 1);
    EXPECT_EQ(info.GetChannelCount(), 5);
    // Numbers from outside that would make no sense or a huge table.
    info.SetChannelVisible(0, 0);
    info.SetChannelVisible(-3, 0);
    info.SetChannelVisible(CDrawInfo::kMaxChannels + 1, 0);
    EXPECT_EQ(info.GetChannelCount(), 5);
}

TEST(DrawInfo, DefaultsAndTheOwnMediumFont)
{
    CDrawInfo info;
    EXPECT_EQ(info.GetDC(), nullptr);
    EXPECT_EQ(info.GetLineThickness(), 1);
    EXPECT_EQ(info.GetTitleBarHeight(), 20);
    EXPECT_EQ(info.GetTitleBarBackColor(), 0x404040u);
    EXPECT_EQ(info.GetFrameLineColor(), 0x808080u);
    EXPECT_EQ(info.GetLabelFontColor(), 0xFFFFFFu);
    EXPECT_EQ(info.GetCursorStyleColor3(), 0xFFFFFFFFu);
    EXPECT_EQ(info.GetTitleBarVisible(), 1);
    EXPECT_EQ(info.GetPrinterScale(), 1.0);
    ASSERT_NE(info.GetMediumFont(), nullptr);
    EXPECT_EQ(info.GetMediumFont()->height, 12);
    EXPECT_TRUE(info.OwnsMediumFont());
    // Handing back its own font keeps it; a caller's font replaces it, twice.
    info.SetMediumFont(info.GetMediumFont());
    EXPECT_TRUE(info.OwnsMediumFont());
    platform::Font a, b;
    // From here on the font belongs to the test, and the object keeps the caller's pointer itself,
    // as the address comparison shows.
    info.SetMediumFont(&a);
    EXPECT_FALSE(info.OwnsMediumFont());
    EXPECT_EQ(info.GetMediumFont(), &a);
    info.SetMediumFont(&b);
    EXPECT_EQ(info.GetMediumFont(), &b);
}

TEST(GraphScaleFont, FromTheIniFile)
{
    TempIni ini;
    Surface s(10, 10);
    const int dpi = s.dc.GetDeviceCaps(platform::LOGPIXELSY);
    // Made before any setting is written, so this shows the defaults: face System, 8 points,
    // neither bold nor italic.
    platform::Font font = CGraphicsGraphWave::MakeScaleFont(s.dc);
    EXPECT_EQ(font.face, "System");
    // Points to pixels in integer arithmetic, multiplying first: at 96 dpi, 8 * 96 / 72 = 10.
    EXPECT_EQ(font.height, 8 * dpi / 72);
    EXPECT_EQ(font.weight, platform::FW_NORMAL);
    EXPECT_FALSE(font.italic);

    struct Case {
        const char* style;
        const char* size;
        int weight;
        bool italic;
        int points;
    };
    // Style 1 is bold, 2 italic and 3 both; 7 gives a plain font although its low two bits are
    // set, so the number is not a bit mask. Sizes of 0 and below fall back to 8 points, and 9000
    // is held at 144.
    const Case cases[] = {{"1", "10", platform::FW_BOLD, false, 10}, {"2", "12", platform::FW_NORMAL, true, 12},
                          {"3", "0", platform::FW_BOLD, true, 8},     {"7", "-4", platform::FW_NORMAL, false, 8},
                          {"-1", "9000", platform::FW_NORMAL, false, 144}};
    for (const Case& c : cases) {
        ini.Write("DISPLAY", "SCALE_DRAW_FONT_FACE_NAME", "DejaVu Sans");
        ini.Write("DISPLAY", "SCALE_DRAW_FONT_STYPE_OF_NUMBER", c.style);
        ini.Write("DISPLAY", "SCALE_DRAW_FONT_SIZE", c.size);
        // The same face, style and size keys are rewritten on each pass, so the font must be built
        // from the current settings and not from a remembered copy.
        font = CGraphicsGraphWave::MakeScaleFont(s.dc);
        EXPECT_EQ(font.face, "DejaVu Sans");
        EXPECT_EQ(font.weight, c.weight) << c.style;
        EXPECT_EQ(font.italic, c.italic) << c.style;
        EXPECT_EQ(font.height, c.points * dpi / 72) << c.size;
    }
}
