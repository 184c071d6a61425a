#pragma once
// SheetPainter: the steps every Y-T, X-Y, digital and bar sheet of both views
// takes before it draws its data: the checked channel entries, the frame, the
// translucent background, the title bar, the bands (or columns) of the
// channels with their separators, the plot rectangle and its frame, the scale
// texts and the grid. It draws on the view's context at the view's scale and
// puts back what it selected when it goes.

#include "app/sheetview/SheetFields.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <string>
#include <string_view>
#include <vector>

class CTreeData;
namespace platform { class DrawContext; }

// Colours the sheets of both views draw with (COLORREF).
namespace SheetColour {
constexpr platform::COLORREF kWhite = 0xFFFFFF;
constexpr platform::COLORREF kBlack = 0x000000;
constexpr platform::COLORREF kRed = 0x0000FF;
constexpr platform::COLORREF kTitleBar = 0x404040;
constexpr platform::COLORREF kPlotFrame = 0x808080;
} // namespace SheetColour

struct SheetPaintSetup {
    int scaled = 0;            // printing or the clipboard copy
    double scale = 1.0;        // the output scale
    int smallFont = 10;        // the view's font limits
    int largeFont = 15;
    SheetOptions options;      // title and frame hidden
    platform::COLORREF grid = 0x606060;
};

class SheetPainter {
public:
    SheetPainter(platform::DrawContext& dc, CTreeData& sheet, const SheetPaintSetup& setup);
    ~SheetPainter();
    SheetPainter(const SheetPainter&) = delete;
    SheetPainter& operator=(const SheetPainter&) = delete;

    platform::DrawContext& DC() { return m_dc; }
    CTreeData& Sheet() { return m_sheet; }
    const SheetPaintSetup& Setup() const { return m_setup; }
    // The integer part of the scale (1 on screen): line widths and insets.
    int Unit() const { return m_unit; }

    // The checked channel entries in child order.
    const std::vector<CTreeData*>& Channels() const { return m_channels; }
    // The entry (from 1, counting every child) whose stored band holds y; 0 none.
    int ChannelAt(int y) const;

    // The sheet's own frame inside its rectangle (none when the frame is
    // hidden); scaledRings: the rings of the frame on paper.
    void DrawFrame(platform::COLORREF kindColour, int scaledRings);
    // The background at the sheet's transparency (percent).
    void FillBackground(platform::COLORREF colour, int transparency);
    int TitleFontHeight() const;
    // The label height for a channel given width pixels.
    int LabelFontHeight(int width) const;
    // The title bar with the sheet's name, unless the title is hidden.
    void DrawTitle(int transparency);
    bool TitleShown() const { return !m_setup.options.titleOff; }
    // The rectangle inside the frame, and the part of it below the title.
    const platform::Rect& Inner() const { return m_inner; }
    platform::Rect ChannelArea() const;
    // count equal bands from top to bottom of the channel area (a count of 0
    // counts as 1); with overlay every band is the whole area.
    std::vector<platform::Rect> Rows(int count, bool overlay) const;
    // The same within area.
    static std::vector<platform::Rect> SplitRows(const platform::Rect& area, int count, bool overlay);
    // count equal columns from left to right.
    std::vector<platform::Rect> Columns(int count) const;
    // The white separator along a band's top edge (none when the frame is
    // hidden; the first band's only under a title).
    void DrawSeparator(const platform::Rect& band, bool first);

    // The plot of a band: the band less a divisor-th of its width left and right.
    static platform::Rect PlotRect(const platform::Rect& band, int divisor);
    void DrawPlotFrame(const platform::Rect& plot);
    // High, middle and low texts down the left edge of the plot at x.
    void DrawScaleTexts(const platform::Rect& plot, int x, const std::string& high, const std::string& middle,
                        const std::string& low, platform::COLORREF colour, int height);
    // Grid lines at the quarters of the plot.
    void DrawFixedGrid(const platform::Rect& plot);
    // Vertical lines every step of span (a line on the right edge is left out).
    void DrawTimeGrid(const platform::Rect& plot, double span, double step);
    // Horizontal lines every step of range from the bottom (the top edge left out).
    void DrawValueGrid(const platform::Rect& plot, double range, double step);
    // text placed by code at (x, y) in a font of height, in colour.
    void Text(int x, int y, int code, std::string_view text, platform::COLORREF colour, int height);
    // How wide Text draws text in a font of height.
    int TextWidth(std::string_view text, int height);
    // A digital sheet's value in area (DrawText format): digits are wider
    // than the font's mean width, so the font narrows until the text fits.
    void FittedText(const std::string& text, const platform::Rect& area, platform::Font font, uint32_t format,
                    platform::COLORREF colour);

    static void StoreRect(CTreeData& entry, size_t offset, const platform::Rect& r);
    static platform::Rect LoadRect(const CTreeData& entry, size_t offset);

private:
    platform::DrawContext& m_dc;
    CTreeData& m_sheet;
    SheetPaintSetup m_setup;
    int m_unit = 1;
    std::vector<CTreeData*> m_channels;
    platform::Rect m_inner;
    int m_titleHeight = 0;
    platform::Pen m_oldPen;
    platform::Font m_oldFont;
};

// Lanes of a logic channel of data type 1 to 4: 8, 16, none (a raw kind
// without inputs) and 4; 0 for any other type.
int LogicLaneCount(int dataType);
// The bits of a digital channel's word, least significant first, as '0' and
// '1': 8 of data type 1, 16 of type 2, 4 of type 4, none of type 3.
std::string DigitalBitText(int32_t word, int dataType);

// The row offset of value within a plot of height pixels over low..high:
// (value - low) x height / span, kept far inside the int range; a span of 0
// (or one that is not a number) gives the middle.
int ValueRow(double value, double low, double high, int height);
