#pragma once
// Texts placed at a point by a position code: scale numbers and labels in
// the scale font of the settings (DrawScaleText) and texts in a font of a
// given height (DrawDeviceText). The scale font's settings are read from the
// INI file once and again only after the settings change, never per text.
//
// Position codes: 0 below right, 1 below left, 2 above left, 3 above right,
// 4 centred below, 5 left and vertically centred, 6 centred above, 7 right
// and vertically centred, any other value centred on the point.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class DrawContext;
}

// INI section DISPLAY: SCALE_DRAW_FONT_FACE_NAME, SCALE_DRAW_FONT_STYPE,
// SCALE_DRAW_FONT_STYPE_OF_NUMBER, SCALE_DRAW_FONT_SIZE.
struct ScaleFontSettings {
    std::string face = "System";
    std::string style = "Italic";  // kept with the settings; the number below decides
    int32_t styleNumber = 0;       // 0 regular, 1 bold, 2 italic, 3 bold italic
    int32_t sizePoints = 8;        // 1 to 200
};

// The settings in iniPath; a missing or unusable value gives its default.
ScaleFontSettings ReadScaleFontSettings(const std::string& iniPath);
// Reads the program's INI file again (after the user changed the settings).
void ReloadScaleFontSettings();
// The settings in use (read from the program's INI file on first use).
ScaleFontSettings GetScaleFontSettings();
// Sets the settings in use without the INI file.
void SetScaleFontSettings(const ScaleFontSettings& settings);
// The scale font for dc: its height is the point size at dc's vertical resolution.
platform::Font ScaleFontFor(const platform::DrawContext& dc);

// The rectangle of a text of size text placed at (x, y) by code, and its DrawText format.
platform::Rect PlaceTextRect(int32_t x, int32_t y, int code, platform::Size text, uint32_t* format);
// text in the scale font at (x, y) placed by code, transparent, in color.
void DrawScaleText(platform::DrawContext& dc, int32_t x, int32_t y, int code, std::string_view text,
                   platform::COLORREF color);
// text in a font of height (points on paper unless keepHeight) at (x, y) placed by code.
void DrawDeviceText(platform::DrawContext& dc, int32_t x, int32_t y, int code, std::string_view text,
                    platform::COLORREF color, int32_t height, bool keepHeight = false);
// The size of the rectangle that DrawScaleText places text in.
platform::Size ScaleTextExtent(platform::DrawContext& dc, std::string_view text);
// The size of the rectangle that DrawDeviceText places text in.
platform::Size DeviceTextExtent(platform::DrawContext& dc, std::string_view text, int32_t height,
                                bool keepHeight = false);
