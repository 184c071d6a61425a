#pragma once
// CDrawInfo: what a view hands the spectrum display for drawing one sheet:
// where to draw, with which fonts and colours, at which line sizes, whether
// for a printer, and which display channels are shown. A view fills one on
// the stack for each draw, passes it to CDisplayDevice::OnDraw (through the
// tree node's CTreeObject::OnDrawGraph) and lets it go:
//
//     CDrawInfo info;
//     info.SetDC(&dc);
//     info.SetSheetRect(sheetRect);             // the sheet less its frame strips
//     info.SetBorderLineSize(scale); info.SetLineThickness(scale);
//     info.SetBackColor(sheetBack); info.SetFrameLineColor(grid); ...
//     info.SetTitleBarVisible(1); info.SetFrameLineVisible(1);
//     info.SetPrinterMode(scaledOutput);        // paper colours
//     info.SetDrawTitleInfo(1);                 // the analysis line in the title bar
//     info.SetLargeFont(&large); info.SetMediumFont(&medium); info.SetSmallFont(&small);
//     info.SetChannelVisible(2, 0);             // display channel 2 hidden
//     info.SetTitleBarHeight(h);
//     display->OnDraw(&info);
//
// Besides the context and the rectangle, every setter may be left out: the
// defaults draw a sheet with a title bar and frame, white texts on black, lines one pixel wide and every channel
// shown. Fonts, the drawing context and the rectangle belong to the caller
// and must live until the draw is over; colours are COLORREF (0x00BBGGRR).
// The display lays its graph bands out from the sheet rectangle of the last
// draw: mouse positions it is asked about later are in the same coordinates.

#include <memory>
#include <vector>

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

namespace platform { class DrawContext; }

class CDrawInfo {
public:
    // Channels of a display; SetChannelVisible refuses numbers beyond it.
    static constexpr int kMaxChannels = 65535;

    // Makes the context's own medium font: 12 pixels, normal weight.
    CDrawInfo();
    ~CDrawInfo();
    CDrawInfo(const CDrawInfo&) = delete;
    CDrawInfo& operator=(const CDrawInfo&) = delete;

    void SetDC(platform::DrawContext* dc) { m_dc = dc; }
    platform::DrawContext* GetDC() const { return m_dc; }
    // The sheet's area in the context's coordinates.
    void SetSheetRect(const platform::Rect& rect) { m_sheetRect = rect; }
    const platform::Rect& GetSheetRect() const { return m_sheetRect; }
    void SetLargeFont(const platform::Font* font) { m_largeFont = font; }
    const platform::Font* GetLargeFont() const { return m_largeFont; }
    // The sheet title's font; the first call lets the context's own go.
    void SetMediumFont(const platform::Font* font);
    const platform::Font* GetMediumFont() const { return m_mediumFont; }
    // True while the medium font is still the context's own.
    bool OwnsMediumFont() const { return m_ownFont != nullptr; }
    void SetSmallFont(const platform::Font* font) { m_smallFont = font; }
    const platform::Font* GetSmallFont() const { return m_smallFont; }
    // Width of the data line in pixels.
    void SetLineThickness(int v) { m_lineThickness = v; }
    int GetLineThickness() const { return m_lineThickness; }
    void SetTitleBarHeight(int v) { m_titleBarHeight = v; }
    int GetTitleBarHeight() const { return m_titleBarHeight; }
    void SetTitleBarBackColor(platform::COLORREF c) { m_titleBarBackColor = c; }
    platform::COLORREF GetTitleBarBackColor() const { return m_titleBarBackColor; }
    // Colour of the title bar's separating lines.
    void SetTitleBarFontColor(platform::COLORREF c) { m_titleBarFontColor = c; }
    platform::COLORREF GetTitleBarFontColor() const { return m_titleBarFontColor; }
    void SetSheetFrameLineSize(int v) { m_sheetFrameLineSize = v; }
    int GetSheetFrameLineSize() const { return m_sheetFrameLineSize; }
    // Width of the lines between the graph bands.
    void SetBorderLineSize(int v) { m_borderLineSize = v; }
    int GetBorderLineSize() const { return m_borderLineSize; }
    void SetCursorColor(platform::COLORREF c) { m_cursorColor = c; }
    platform::COLORREF GetCursorColor() const { return m_cursorColor; }
    // Colour of the scale texts.
    void SetLabelFontColor(platform::COLORREF c) { m_labelFontColor = c; }
    platform::COLORREF GetLabelFontColor() const { return m_labelFontColor; }
    void SetBackColor(platform::COLORREF c) { m_backColor = c; }
    platform::COLORREF GetBackColor() const { return m_backColor; }
    // Colour of the grid and the plot frames.
    void SetFrameLineColor(platform::COLORREF c) { m_frameLineColor = c; }
    platform::COLORREF GetFrameLineColor() const { return m_frameLineColor; }
    // Colours of the read-outs: 1 maximum, minimum and P-P; 2 the F and Y
    // variables; 3 not used by the graph.
    void SetCursorStyleColor1(platform::COLORREF c) { m_cursorStyleColor[0] = c; }
    platform::COLORREF GetCursorStyleColor1() const { return m_cursorStyleColor[0]; }
    void SetCursorStyleColor2(platform::COLORREF c) { m_cursorStyleColor[1] = c; }
    platform::COLORREF GetCursorStyleColor2() const { return m_cursorStyleColor[1]; }
    void SetCursorStyleColor3(platform::COLORREF c) { m_cursorStyleColor[2] = c; }
    platform::COLORREF GetCursorStyleColor3() const { return m_cursorStyleColor[2]; }
    void SetTitleBarVisible(int v) { m_titleBarVisible = v; }
    int GetTitleBarVisible() const { return m_titleBarVisible; }
    void SetFrameLineVisible(int v) { m_frameLineVisible = v; }
    int GetFrameLineVisible() const { return m_frameLineVisible; }
    // Drawing goes to a printer: colours are turned for paper.
    void SetPrinterMode(int v) { m_printerMode = v; }
    int GetPrinterMode() const { return m_printerMode; }
    void SetPrinterScale(double v) { m_printerScale = v; }
    double GetPrinterScale() const { return m_printerScale; }
    // The analysis line in the title bar.
    void SetDrawTitleInfo(int v) { m_drawTitleInfo = v; }
    int GetDrawTitleInfo() const { return m_drawTitleInfo; }

    // Channel (1-based) shown or not. A channel beyond the table grows it,
    // the channels between shown; numbers below 1 or beyond kMaxChannels
    // change nothing.
    void SetChannelVisible(int channel, int visible);
    // 1 for a channel below 1 or beyond the table, else its flag.
    int GetChannelVisible(int channel) const;
    int GetChannelCount() const { return int(m_visible.size()); }

private:
    platform::DrawContext* m_dc = nullptr;
    platform::Rect m_sheetRect;
    std::unique_ptr<platform::Font> m_ownFont;
    const platform::Font* m_mediumFont = nullptr;
    const platform::Font* m_smallFont = nullptr;
    int m_lineThickness = 1;
    int m_titleBarHeight = 20;
    platform::COLORREF m_titleBarBackColor = 0x404040;
    int m_sheetFrameLineSize = 0;
    int m_borderLineSize = 0;
    const platform::Font* m_largeFont = nullptr;
    platform::COLORREF m_cursorColor = 0;
    platform::COLORREF m_labelFontColor = 0xFFFFFF;
    platform::COLORREF m_backColor = 0;
    platform::COLORREF m_frameLineColor = 0x808080;
    platform::COLORREF m_titleBarFontColor = 0xFFFFFF;
    std::vector<int> m_visible;
    platform::COLORREF m_cursorStyleColor[3] = {0, 0, 0xFFFFFFFF};
    int m_titleBarVisible = 1;
    int m_frameLineVisible = 1;
    int m_printerMode = 0;
    double m_printerScale = 1.0;
    int m_drawTitleInfo = 0;
};
