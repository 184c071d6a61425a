/*
 * Works out where on a page a window is printed. The stored margins, in whole millimetres, are
 * first turned to the page's orientation and chosen from as tenths of a millimetre, then raised to
 * the printer's unprintable borders and turned into a pixel rectangle for the view to draw in. The
 * one settings object carries margins, orientation and paper sizes from one printed page to the
 * next.
 */
#include "app/shell/PrintMargins.h"

#include "framework/Settings.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Printing.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSection = "PRINT";
constexpr const char* kKey = "PRINT_AUTO_ONOFF";

// Rounds to the nearest tenth: 4960 pixels at 600 dpi are 2099.7, so 2100 (210 mm). A dpi of 0
// gives 0 instead of a division by zero.
int32_t TenthsOf(int32_t pixels, int32_t dpi)
{
    return dpi > 0 ? static_cast<int32_t>(pixels * 254.0 / dpi + 0.5) : 0;
}

int32_t PixelsOf(int32_t tenths, int32_t dpi) { return static_cast<int32_t>(std::lround(tenths * dpi / 254.0)); }

} // namespace

PrintMarginSettings& PrintMargins()
{
    static PrintMarginSettings settings;
    return settings;
}

int ReadPrintMode()
{
    const std::string text = platform::ProfileGetString(kSection, kKey, "0", GetIniFileName());
    const std::string_view number = platform::TrimBlanks(text);
    int value = 0;
    // from_chars skips no blanks, hence the trimming, and leaves value at 0 when the text is no
    // number. A missing or unreadable entry therefore means mode 1.
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value != 0 ? 0 : 1;
}

// The stored flag is the reverse of the mode: mode 0 is written as 1, other modes as 0, just as
// ReadPrintMode turns it back.
void WritePrintMode(int mode) { platform::ProfileWriteInt(kSection, kKey, mode == 0 ? 1 : 0, GetIniFileName()); }

platform::Rect ChoosePrintMargins(int32_t width, int32_t height)
{
    PrintMarginSettings& s = PrintMargins();
    const bool landscape = width > height;
    // True when page and stored margins differ in orientation; a square page counts as portrait.
    if (landscape == (s.portrait != 0)) {
        // The stored margins turn with the page; the second set starts again.
        MarginSet& m = s.sets[0];
        const MarginSet old = m;
        // The two branches undo each other. A portrait top of 25 becomes the landscape right
        // margin, and turning back takes top from right, 25 again. The copy in old is needed
        // because the fields are overwritten while they are still being read.
        if (landscape) {
            m.top = old.left;
            m.left = old.bottom;
            m.right = old.top;
            m.bottom = old.right;
        } else {
            m.top = old.right;
            m.left = old.top;
            m.right = old.bottom;
            m.bottom = old.left;
        }
        s.portrait = landscape ? 0 : 1;
        s.setChoice = 0;
        s.sets[1] = MarginSet{};
    }
    const MarginSet* m = &s.sets[s.setChoice == 1 ? 1 : 0];
    if (!s.chosen) {
        if (ReadPrintMode() != 0)
            return platform::Rect{200, 860, 200, 860};
        m = &s.sets[0];
    }
    return platform::Rect{m->left * 10, m->top * 10, m->right * 10, m->bottom * 10};
}

void SetPrintMargins(platform::DrawContext& dc, platform::PrintInfo& info, int32_t left, int32_t top, int32_t right,
                     int32_t bottom)
{
    const platform::PageMetrics page = platform::GetPageMetrics(dc);
    PrintMarginSettings& s = PrintMargins();
    const int32_t dpiX = page.dpiX, dpiY = page.dpiY;
    s.paperWidth = TenthsOf(page.physicalWidth, dpiX);
    s.paperHeight = TenthsOf(page.physicalHeight, dpiY);
    s.offsetX = TenthsOf(page.offsetX, dpiX);
    s.offsetY = TenthsOf(page.offsetY, dpiY);
    // The far border is what the paper leaves after the near border and the printable width. The
    // three values are rounded separately, so max keeps a borderless page from getting -1.
    s.borderRight = std::max(0, s.paperWidth - s.offsetX - TenthsOf(page.horzRes, dpiX));
    s.borderBottom = std::max(0, s.paperHeight - s.offsetY - TenthsOf(page.vertRes, dpiY));
    // Must come before the subtractions below: with each margin at least its border, no difference
    // is negative and the margins cannot push an edge outside the printable area. With a left
    // margin of 200 and a border of 42 at 600 dpi, 158 tenths remain, so drawing starts at pixel
    // 373.
    left = std::max(left, s.offsetX);
    top = std::max(top, s.offsetY);
    right = std::max(right, s.borderRight);
    bottom = std::max(bottom, s.borderBottom);
    // The drawing area counts from the printable area's top-left corner.
    info.drawArea = platform::Rect{PixelsOf(left - s.offsetX, dpiX), PixelsOf(top - s.offsetY, dpiY),
                                   page.horzRes - PixelsOf(right - s.borderRight, dpiX),
                                   page.vertRes - PixelsOf(bottom - s.borderBottom, dpiY)};
}

void PrintWindowPage(platform::View& view, platform::DrawContext& dc, platform::PrintInfo& info)
{
    const platform::PageMetrics page = platform::GetPageMetrics(dc);
    const platform::Rect m = ChoosePrintMargins(page.horzRes, page.vertRes);
    // Has to run before OnPrint, which draws into the drawArea set here.
    SetPrintMargins(dc, info, m.left, m.top, m.right, m.bottom);
    view.OnPrint(dc, info);
}
