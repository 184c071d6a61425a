/*
 * Draws and measures text anchored to a point, either in the scale font configured in the ini file
 * or in a font of a given height. The scale font's settings live in one mutex-guarded state, read
 * from the ini file on first use and replaced by a set or reload. Drawing selects the font,
 * measures the text in it, lets PlaceTextRect turn anchor and code into a rectangle, and puts the
 * old font back. The extent functions build their fonts the same way, so measured sizes agree with
 * drawn ones.
 */
#include "app/draw/ScaleText.h"

#include "app/draw/DrawPrimitives.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <charconv>
#include <mutex>

using platform::DrawContext;
using platform::Rect;
using platform::Size;

namespace {

constexpr const char* kSection = "DISPLAY";
// Room around a scale text, shared by its drawing and its measuring.
constexpr int32_t kScaleTextRoom = 20;

// The lock covers both loaded and settings; loaded tells settings still to be read from ones
// already stored.
struct ScaleFontState {
    std::mutex lock;
    bool loaded = false;
    ScaleFontSettings settings;
};

ScaleFontState& State()
{
    static ScaleFontState state;
    return state;
}

// Accepts a number only when it fills the whole trimmed text. "8pt" fails yet still leaves 8 in
// out, so callers must test the result before using the value.
bool ParseInt(std::string_view text, int32_t& out)
{
    text = platform::TrimBlanks(text);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    const int64_t n = int64_t(a) * b;
    // Adding half the divisor rounds to the nearest whole for a positive c: 8 * 96 / 72 becomes
    // (768 + 36) / 72 = 11.
    return static_cast<int32_t>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

// Draws text in the font already selected, placed by code; w adds room around it.
void DrawPlaced(DrawContext& dc, int32_t x, int32_t y, int code, std::string_view text, platform::COLORREF color,
                int32_t extraWidth)
{
    Size size = dc.GetTextExtent(text);
    // The room is added before placement, so it shifts the rectangle as well as widening it;
    // centred text gets half on each side.
    size.cx += extraWidth;
    uint32_t format = 0;
    const Rect rc = PlaceTextRect(x, y, code, size, &format);
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColor = dc.SetTextColor(MaskColorRGB(color));
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next character, and
    // DT_NOCLIP lets glyphs reach past the measured box.
    dc.DrawText(text, rc, format | platform::DT_NOPREFIX | platform::DT_NOCLIP);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

} // namespace

ScaleFontSettings ReadScaleFontSettings(const std::string& iniPath)
{
    ScaleFontSettings s;
    const std::string face = platform::ProfileGetString(kSection, "SCALE_DRAW_FONT_FACE_NAME", s.face, iniPath);
    if (!face.empty())
        s.face = face;
    s.style = platform::ProfileGetString(kSection, "SCALE_DRAW_FONT_STYPE", s.style, iniPath);
    // A number that doesn't parse or is out of range leaves the default from ScaleFontSettings in
    // place.
    int32_t v = 0;
    if (ParseInt(platform::ProfileGetString(kSection, "SCALE_DRAW_FONT_STYPE_OF_NUMBER", "0", iniPath), v) &&
        v >= 0 && v <= 3)
        s.styleNumber = v;
    if (ParseInt(platform::ProfileGetString(kSection, "SCALE_DRAW_FONT_SIZE", "8", iniPath), v) && v >= 1 &&
        v <= 200)
        s.sizePoints = v;
    return s;
}

void ReloadScaleFontSettings()
{
    ScaleFontSettings s = ReadScaleFontSettings(GetIniFileName());
    SetScaleFontSettings(s);
}

void SetScaleFontSettings(const ScaleFontSettings& settings)
{
    ScaleFontState& st = State();
    std::lock_guard lock(st.lock);
    st.settings = settings;
    st.loaded = true;
}

ScaleFontSettings GetScaleFontSettings()
{
    ScaleFontState& st = State();
    {
        std::lock_guard lock(st.lock);
        if (st.loaded)
            return st.settings;
    }
    // The lock is released by now because the reload ends in SetScaleFontSettings, which takes the
    // same non-recursive mutex; holding it here would deadlock.
    ReloadScaleFontSettings();
    std::lock_guard lock(st.lock);
    return st.settings;
}

platform::Font ScaleFontFor(const DrawContext& dc)
{
    const ScaleFontSettings s = GetScaleFontSettings();
    platform::Font f;
    f.face = s.face;
    // Style numbers: 1 is bold, 2 italic, 3 both, and 0 neither.
    f.weight = (s.styleNumber == 1 || s.styleNumber == 3) ? platform::FW_BOLD : platform::FW_NORMAL;
    f.italic = s.styleNumber == 2 || s.styleNumber == 3;
    f.height = MulDiv(s.sizePoints, dc.GetDeviceCaps(platform::LOGPIXELSY), 72);
    return f;
}

Rect PlaceTextRect(int32_t x, int32_t y, int code, Size text, uint32_t* format)
{
    using namespace platform;
    const int32_t w = text.cx, h = text.cy;
    int32_t left = x - w / 2, top = y - h / 2;
    uint32_t f = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    // Codes 0 to 3 put the top left, top right, bottom right or bottom left corner on the point.
    // Codes 4 to 7 put the text below, left of, above or right of it, centred on the other axis;
    // all but 7 leave a gap of an eighth of the text's size. With code 5, x 100 and width 40, the
    // box runs from 55 to 95. Other codes centre the box on the point.
    switch (code) {
    case 0: left = x; top = y; f = DT_LEFT | DT_TOP; break;
    case 1: left = x - w; top = y; f = DT_RIGHT; break;
    case 2: left = x - w; top = y - h; f = DT_RIGHT | DT_BOTTOM; break;
    case 3: left = x; top = y - h; f = DT_BOTTOM; break;
    case 4: left = x - w / 2; top = y + h / 8; f = DT_CENTER; break;
    case 5: left = x - w - w / 8; top = y - h / 2; f = DT_SINGLELINE | DT_VCENTER | DT_RIGHT; break;
    case 6: left = x - w / 2; top = y - h - h / 8; f = DT_CENTER | DT_BOTTOM; break;
    case 7: left = x; top = y - h / 2; f = DT_SINGLELINE | DT_VCENTER; break;
    default: break;
    }
    if (format)
        *format = f;
    return Rect{left, top, left + w, top + h};
}

void DrawScaleText(DrawContext& dc, int32_t x, int32_t y, int code, std::string_view text, platform::COLORREF color)
{
    const platform::Font old = dc.SelectFont(ScaleFontFor(dc));
    DrawPlaced(dc, x, y, code, text, color, kScaleTextRoom);
    dc.SelectFont(old);
}

namespace {

platform::Font DeviceFont(const DrawContext& dc, int32_t height, bool keepHeight)
{
    platform::Font f;
    f.height = height;
    f.width = height / 2;
    // On a printer the height counts as points unless keepHeight is set, and each axis uses its
    // own resolution: 12 at 600 dpi becomes 100 high and 50 wide.
    if (dc.IsPrinting() && !keepHeight) {
        f.height = MulDiv(height, dc.GetDeviceCaps(platform::LOGPIXELSY), 72);
        f.width = MulDiv(f.width, dc.GetDeviceCaps(platform::LOGPIXELSX), 72);
    }
    return f;
}

} // namespace

void DrawDeviceText(DrawContext& dc, int32_t x, int32_t y, int code, std::string_view text,
                    platform::COLORREF color, int32_t height, bool keepHeight)
{
    const platform::Font old = dc.SelectFont(DeviceFont(dc, height, keepHeight));
    DrawPlaced(dc, x, y, code, text, color, 0);
    dc.SelectFont(old);
}

Size ScaleTextExtent(DrawContext& dc, std::string_view text)
{
    const platform::Font old = dc.SelectFont(ScaleFontFor(dc));
    Size size = dc.GetTextExtent(text);
    dc.SelectFont(old);
    // Must stay the same room DrawScaleText passes on, or boxes laid out from this size would not
    // match the drawing.
    size.cx += kScaleTextRoom;
    return size;
}

Size DeviceTextExtent(DrawContext& dc, std::string_view text, int32_t height, bool keepHeight)
{
    // Matches DrawDeviceText only when given the same height and keepHeight; no room is added in
    // either.
    const platform::Font old = dc.SelectFont(DeviceFont(dc, height, keepHeight));
    const Size size = dc.GetTextExtent(text);
    dc.SelectFont(old);
    return size;
}
