#pragma once
// What drawing and control code asks of the desktop: metrics of scroll bars
// and edges, the fixed colours of buttons and highlights, the message font,
// wheel lines and the installed fonts. Free of Qt.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
int GetSystemMetrics(int index);

constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
// Fixed values (no desktop theme reaches the drawing): the same on every machine.
COLORREF GetSysColor(int index);

// The font of message boxes and dialogs.
Font GetMessageFont();
// Lines scrolled per wheel notch.
int GetWheelScrollLines();
// Whether the primary mouse button (the left one, or the right one on a
// desktop that swaps them) is held down now.
bool IsPrimaryMouseButtonDown();

struct FontFaceInfo {
    Font font;            // face and style; height 0
    std::string fullName; // "Family Style"
    std::string style;
};
// The installed font faces (each family's styles), at most max entries.
std::vector<FontFaceInfo> EnumScreenFonts(size_t max);

} // namespace platform
