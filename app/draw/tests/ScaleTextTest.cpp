// Texts placed by position codes, and the scale font read from the INI file
// once per settings change.
#include "DrawShots.h"
#include "app/draw/ScaleText.h"
#include "app/shell/ShellIds.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "app/shell/tests/ShellTestFolder.h"
#include "platform/core/Profile.h"
#include "platform/ui/DrawContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// The point is (100, 50) and the text 40 by 16 in every case, so each rectangle shows which edge
// is tied to the point. Code 0 starts there and runs to 140 and 66. Codes 4 and 6 keep a gap of 2
// pixels below or above it, and code 5 ends 5 pixels to its left, at 95, while code 7 starts right
// at 100. A code outside the list, here -1, is centred like code 8.
TEST(PlaceTextRect, EveryPositionCode)
{
    struct Case {
        int code;
        Rect rect;
        uint32_t format;
    } cases[] = {
        {0, Rect{100, 50, 140, 66}, DT_LEFT | DT_TOP},
        {1, Rect{60, 50, 100, 66}, DT_RIGHT},
        {2, Rect{60, 34, 100, 50}, DT_RIGHT | DT_BOTTOM},
        {3, Rect{100, 34, 140, 50}, DT_BOTTOM},
        {4, Rect{80, 52, 120, 68}, DT_CENTER},
        {5, Rect{55, 42, 95, 58}, DT_SINGLELINE | DT_VCENTER | DT_RIGHT},
        {6, Rect{80, 32, 120, 48}, DT_CENTER | DT_BOTTOM},
        {7, Rect{100, 42, 140, 58}, DT_SINGLELINE | DT_VCENTER},
        {8, Rect{80, 42, 120, 58}, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
        {-1, Rect{80, 42, 120, 58}, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
    };
    for (const Case& c : cases) {
        // Starts with bits set, so the comparison fails if PlaceTextRect only adds its flags to
        // what the caller had there.
        uint32_t format = 0xFFFF;
        EXPECT_EQ(PlaceTextRect(100, 50, c.code, Size{40, 16}, &format), c.rect) << c.code;
        EXPECT_EQ(format, c.format) << c.code;
    }
}

// The scale font settings are held outside the fixture and outlive a test. TearDown puts the
// defaults back, so that a face or size set here does not reach the next test.
struct ScaleFontTest : ::testing::Test {
    ShellTestFolder folder;
    void TearDown() override { SetScaleFontSettings(ScaleFontSettings{}); }
    void Write(const char* key, const char* value) { ProfileWriteString("DISPLAY", key, value, folder.Ini()); }
};

TEST_F(ScaleFontTest, SettingsFromTheIniWithDefaultsForWhatIsMissingOrUnusable)
{
    ScaleFontSettings s = ReadScaleFontSettings(folder.Ini());
    EXPECT_EQ(s.face, "System");
    EXPECT_EQ(s.style, "Italic");
    EXPECT_EQ(s.styleNumber, 0);
    EXPECT_EQ(s.sizePoints, 8);

    Write("SCALE_DRAW_FONT_FACE_NAME", "DejaVu Sans");
    Write("SCALE_DRAW_FONT_STYPE", "Bold Italic");
    Write("SCALE_DRAW_FONT_STYPE_OF_NUMBER", "3");
    // Blanks around the number are accepted, whereas "12pt" below is refused because of what
    // follows the digits.
    Write("SCALE_DRAW_FONT_SIZE", " 12 ");
    s = ReadScaleFontSettings(folder.Ini());
    EXPECT_EQ(s.face, "DejaVu Sans");
    EXPECT_EQ(s.style, "Bold Italic");
    EXPECT_EQ(s.styleNumber, 3);
    EXPECT_EQ(s.sizePoints, 12);

    // An unusable value falls back to the default as a whole. It is neither cut to the nearest
    // limit (500) nor read as far as its digits go (12pt).
    for (const char* bad : {"abc", "0", "-4", "500", "12pt", ""}) {
        Write("SCALE_DRAW_FONT_SIZE", bad);
        Write("SCALE_DRAW_FONT_STYPE_OF_NUMBER", bad);
        s = ReadScaleFontSettings(folder.Ini());
        EXPECT_EQ(s.sizePoints, 8) << bad;
        EXPECT_EQ(s.styleNumber, 0) << bad;
    }
}

TEST_F(ScaleFontTest, TheIniIsReadAgainOnlyWhenTheSettingsChange)
{
    Write("SCALE_DRAW_FONT_SIZE", "10");
    ReloadScaleFontSettings();
    EXPECT_EQ(GetScaleFontSettings().sizePoints, 10);
    // From here the file says 20 while the settings in memory still say 10. Three draws must leave
    // that so, and only the explicit reload brings the 20.
    Write("SCALE_DRAW_FONT_SIZE", "20");
    Bitmap b;
    b.Create(100, 40);
    DrawContext dc(b);
    for (int i = 0; i < 3; ++i)
        DrawScaleText(dc, 10, 10, 0, "1.0", 0);
    EXPECT_EQ(GetScaleFontSettings().sizePoints, 10) << "drawing never reads the INI";
    ReloadScaleFontSettings();
    EXPECT_EQ(GetScaleFontSettings().sizePoints, 20);
}

TEST_F(ScaleFontTest, FontHeightFollowsTheResolution)
{
    SetScaleFontSettings(ScaleFontSettings{"DejaVu Sans", "Bold", 1, 12});
    Bitmap b;
    b.Create(10, 10);
    DrawContext screen(b);
    Font f = ScaleFontFor(screen);
    // A point is 1/72 inch, so the height is 12 * 96 / 72 = 16.
    EXPECT_EQ(f.height, 16) << "12 points at 96 per inch";
    EXPECT_EQ(f.weight, FW_BOLD);
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(f.face, "DejaVu Sans");

    QImage page(100, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    PageMetrics metrics;
    // The resolution comes from these metrics and not from the image: 8 * 600 / 72 = 66.7, which
    // cutting off instead of rounding would turn into 66.
    metrics.dpiX = metrics.dpiY = 600;
    metrics.horzRes = metrics.vertRes = 100;
    DrawContext printer(&painter, metrics);
    SetScaleFontSettings(ScaleFontSettings{"DejaVu Sans", "Italic", 2, 8});
    f = ScaleFontFor(printer);
    EXPECT_EQ(f.height, 67) << "8 points at 600 per inch, rounded";
    EXPECT_TRUE(f.italic);
    EXPECT_EQ(f.weight, FW_NORMAL);
}

// The inked columns and rows of colour in b.
Rect InkOf(const Bitmap& b, COLORREF color)
{
    return InkBounds(b, [color](COLORREF c) { return c == color; });
}

TEST_F(ScaleFontTest, TextsLieOnTheirSideOfThePoint)
{
    SetScaleFontSettings(ScaleFontSettings{"DejaVu Sans", "", 0, 12});
    struct Case {
        int code;
        // A flag that is false claims nothing about its own side. Codes 4 and 6 have neither right
        // nor left, so their horizontal place is not checked. With neither above nor below, as for
        // 7 and 5, the ink must cross row 40.
        bool right, left, below, above;
    } cases[] = {{7, true, false, false, false}, {5, false, true, false, false}, {4, false, false, true, false},
                 {6, false, false, false, true}, {0, true, false, true, false}, {2, false, true, false, true}};
    for (const Case& c : cases) {
        Bitmap b;
        b.Create(200, 80);
        {
            // The context lives in its own block, so that drawing has ended before the bitmap is
            // saved and its pixels are read.
            DrawContext dc(b);
            dc.FillSolidRect(Rect{0, 0, 200, 80}, 0xFFFFFF);
            // The colour is passed with 0xFF in its top byte, but the pixels are searched for
            // 0x0000FF without it. That is red, since a COLORREF keeps red in the low byte.
            DrawScaleText(dc, 100, 40, c.code, "-12.5", 0xFF0000FFu);
        }
        SaveShot(b, "scale-text-code" + std::to_string(c.code));
        // Glyph edges are smoothed: the pure colour marks the text's core.
        const Rect ink = InkOf(b, 0x0000FF);
        ASSERT_LT(ink.left, ink.right) << "something was drawn for code " << c.code;
        if (c.right) {
            EXPECT_GE(ink.left, 100) << c.code;
        }
        if (c.left) {
            EXPECT_LE(ink.right, 100) << c.code;
        }
        if (c.below) {
            EXPECT_GE(ink.top, 40) << c.code;
        }
        if (c.above) {
            EXPECT_LE(ink.bottom, 40) << c.code;
        }
        if (!c.above && !c.below) {
            EXPECT_TRUE(ink.top < 40 && ink.bottom > 40) << "vertically centred, code " << c.code;
        }
    }
}

TEST_F(ScaleFontTest, DeviceTextHeightInPointsOnPaperUnlessKept)
{
    // Prints "Hg", a capital and a letter with a descender, and returns the number of rows from
    // the first to the last pixel that is not white.
    auto inkHeight = [](bool keep) {
        QImage page(400, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            PageMetrics metrics;
            metrics.dpiX = metrics.dpiY = 288; // four pixels a point
            metrics.horzRes = 400;
            metrics.vertRes = 200;
            DrawContext dc(&painter, metrics);
            DrawDeviceText(dc, 10, 10, 0, "Hg", 0x000000, 10, keep);
        }
        int top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    // The letters fill only part of the cell of 10 * 288 / 72 = 40 pixels, hence a limit well
    // below 40.
    EXPECT_GT(inkHeight(false), 25) << "10 points at 288 per inch: 40 pixels of cell";
    EXPECT_LT(inkHeight(true), 12) << "10 pixels of cell";
}

using ScaleFontAppTest = ShellAppTest;

TEST_F(ScaleFontAppTest, ConfirmedEnvironmentSettingsBringTheNewScaleFont)
{
    Start();
    ProfileWriteString("DISPLAY", "SCALE_DRAW_FONT_SIZE", "9", folder.Ini());
    ReloadScaleFontSettings();
    ProfileWriteString("DISPLAY", "SCALE_DRAW_FONT_SIZE", "14", folder.Ini());
    Frame().SendCommand(ID_ENVIRONMENT); // cancelled
    EXPECT_EQ(GetScaleFontSettings().sizePoints, 9);
    // Until now the test services held no environment settings, which counts as cancelling the
    // dialog. With a value here the same command is confirmed and reads the INI again.
    services.environment = EnvSettings{};
    Frame().SendCommand(ID_ENVIRONMENT);
    EXPECT_EQ(GetScaleFontSettings().sizePoints, 14);
    // This fixture is ShellAppTest under another name, so the TearDown of ScaleFontTest does not
    // run and the defaults are put back by hand.
    SetScaleFontSettings(ScaleFontSettings{});
}

} // namespace
