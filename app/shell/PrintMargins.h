#pragma once
// The page margins printing uses, kept for the whole run of the program (not
// saved): two sets of margins in whole millimetres, one per print mode (0
// the window stretched to the printable area, 1 its aspect ratio kept), and
// what the last printed page told of the paper and the printer's unprintable
// borders. The margin dialog edits them; PrintWindowPage prints a window's
// page inside them.

#include "platform/ui/GdiTypes.h"

#include <cstdint>

namespace platform {
class DrawContext;
class View;
struct PrintInfo;
} // namespace platform

struct MarginSet {
    int32_t top = 25, bottom = 20, left = 20, right = 20; // millimetres
    bool operator==(const MarginSet&) const = default;
};

struct PrintMarginSettings {
    MarginSet sets[2];           // by print mode
    int32_t chosen = 0;          // set once the user confirmed the margin dialog
    int32_t setChoice = 0;       // the set printing uses once chosen: the mode confirmed last
    int32_t portrait = 1;        // the stored margins belong to a portrait page
    double proportion = 1.0;     // the printed window's width / height
    // Tenths of a millimetre, from the last printed page.
    int32_t paperWidth = 2100, paperHeight = 2970;
    int32_t offsetX = 0, offsetY = 0;         // unprintable left and top borders
    int32_t borderRight = 0, borderBottom = 0; // unprintable right and bottom borders
};

// The program's one set of print margins.
PrintMarginSettings& PrintMargins();

// The print mode in INI PRINT/PRINT_AUTO_ONOFF (non-zero there means mode 0).
int ReadPrintMode();
void WritePrintMode(int mode);

// Page margins (left, top, right, bottom) in tenths of a millimetre for a page
// of width x height device pixels: the margin sets follow the page's
// orientation; then the set chosen in the margin dialog, or before any was
// chosen the first set in print mode 0, else 20 mm sides and 86 mm top and bottom.
platform::Rect ChoosePrintMargins(int32_t width, int32_t height);
// Records the page's paper and borders and sets info.drawArea to the page
// inside the margins (tenths of a millimetre, each raised to the border on its side).
void SetPrintMargins(platform::DrawContext& dc, platform::PrintInfo& info, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
// One printed page of view: the margins chosen for the page, then the view's
// OnPrint, which draws its window into info.drawArea.
void PrintWindowPage(platform::View& view, platform::DrawContext& dc, platform::PrintInfo& info);
