#pragma once
// CSheetDrawInfo: what a window hands a plug-in sheet for drawing itself:
// where to draw, with which fonts and colours, at which line sizes, for the
// screen or a printer, which channels are shown and which stretch of the
// recording the sheet is to show. A view fills one per sheet and paint,
// calls CSheet::OnDraw with it and lets it go. It only carries values.
//
// The setters are virtual so that a test can record what a view sets, in
// order; nothing else derives from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

namespace platform { class DrawContext; }

// What the sheet shows: 2 the analysis window's range (start, count,
// D-cursor); every other mode is live display (0 monitoring, 1 recording, 3 idle).
enum E_SHEET_DISPMODE : int32_t {
    SHEET_DISP_MONITOR = 0,
    SHEET_DISP_RECORD = 1,
    SHEET_DISP_ANALYSIS = 2,
    SHEET_DISP_IDLE = 3,
};

class CSheetDrawInfo {
public:
    CSheetDrawInfo();
    virtual ~CSheetDrawInfo();
    // A copy takes every value; it owns a font of its own where the
    // original owns one, so that each frees only its own.
    CSheetDrawInfo(const CSheetDrawInfo& other);
    CSheetDrawInfo& operator=(const CSheetDrawInfo& other);

    virtual void SetDC(platform::DrawContext* dc) { m_dc = dc; }
    platform::DrawContext* GetDC() const { return m_dc; }
    virtual void SetSheetRect(const platform::Rect& rect) { m_sheetRect = rect; }
    const platform::Rect& GetSheetRect() const { return m_sheetRect; }
    // The context's own font until the first call; fonts are borrowed.
    virtual void SetMediumFont(const platform::Font* font);
    const platform::Font* GetMediumFont() const { return m_mediumFont; }
    virtual void SetSmallFont(const platform::Font* font) { m_smallFont = font; }
    const platform::Font* GetSmallFont() const { return m_smallFont; }
    virtual void SetLargeFont(const platform::Font* font) { m_largeFont = font; }
    const platform::Font* GetLargeFont() const { return m_largeFont; }
    virtual void SetLineThickness(int v) { m_lineThickness = v; }
    int GetLineThickness() const { return m_lineThickness; }
    virtual void SetTitleBarHeight(int v) { m_titleBarHeight = v; }
    int GetTitleBarHeight() const { return m_titleBarHeight; }
    virtual void SetTitleBarBackColor(platform::COLORREF c) { m_titleBarBackColor = c; }
    platform::COLORREF GetTitleBarBackColor() const { return m_titleBarBackColor; }
    virtual void SetSheetFrameLineSize(int v) { m_sheetFrameLineSize = v; }
    int GetSheetFrameLineSize() const { return m_sheetFrameLineSize; }
    virtual void SetBorderLineSize(int v) { m_borderLineSize = v; }
    int GetBorderLineSize() const { return m_borderLineSize; }
    virtual void SetCursorColor(platform::COLORREF c) { m_cursorColor = c; }
    platform::COLORREF GetCursorColor() const { return m_cursorColor; }
    virtual void SetLabelFontColor(platform::COLORREF c) { m_labelFontColor = c; }
    platform::COLORREF GetLabelFontColor() const { return m_labelFontColor; }
    virtual void SetBackColor(platform::COLORREF c) { m_backColor = c; }
    platform::COLORREF GetBackColor() const { return m_backColor; }
    virtual void SetFrameLineColor(platform::COLORREF c) { m_frameLineColor = c; }
    platform::COLORREF GetFrameLineColor() const { return m_frameLineColor; }
    virtual void SetTitleBarFontColor(platform::COLORREF c) { m_titleBarFontColor = c; }
    platform::COLORREF GetTitleBarFontColor() const { return m_titleBarFontColor; }
    virtual void SetTitleBarVisible(int v) { m_titleBarVisible = v; }
    int GetTitleBarVisible() const { return m_titleBarVisible; }
    virtual void SetFrameLineVisible(int v) { m_frameLineVisible = v; }
    int GetFrameLineVisible() const { return m_frameLineVisible; }
    virtual void SetDispMode(E_SHEET_DISPMODE mode) { m_dispMode = mode; }
    E_SHEET_DISPMODE GetDispMode() const { return m_dispMode; }
    virtual void SetPrinterMode(int v) { m_printerMode = v; }
    int GetPrinterMode() const { return m_printerMode; }
    virtual void SetDispStartPosition(int64_t v) { m_dispStart = v; }
    int64_t GetDispStartPosition() const { return m_dispStart; }
    virtual void SetDispCount(int64_t v) { m_dispCount = v; }
    int64_t GetDispCount() const { return m_dispCount; }
    virtual void SetDCursolPosition(int64_t v) { m_dCursor = v; }
    int64_t GetDCursolPosition() const { return m_dCursor; }
    virtual void SetSamplingSpan(int v) { m_samplingSpan = v; }
    int GetSamplingSpan() const { return m_samplingSpan; }

    // Channels from 1; a channel beyond the list grows it, the new entries
    // shown. Numbers below 1 change nothing.
    virtual void SetChannelVisible(int channel, int visible);
    // 1 for a number outside the list.
    int GetChannelVisible(int channel) const;

private:
    platform::DrawContext* m_dc = nullptr;
    platform::Rect m_sheetRect;
    std::unique_ptr<platform::Font> m_ownFont;
    const platform::Font* m_mediumFont = nullptr;
    const platform::Font* m_smallFont = nullptr;
    const platform::Font* m_largeFont = nullptr;
    int m_lineThickness = 1;
    int m_titleBarHeight = 20;
    platform::COLORREF m_titleBarBackColor = 0x404040;
    int m_sheetFrameLineSize = 0;
    int m_borderLineSize = 0;
    platform::COLORREF m_cursorColor = 0;
    platform::COLORREF m_labelFontColor = 0xFFFFFF;
    platform::COLORREF m_backColor = 0;
    platform::COLORREF m_frameLineColor = 0x808080;
    platform::COLORREF m_titleBarFontColor = 0;
    std::vector<int32_t> m_visible;
    int m_titleBarVisible = 0;
    int m_frameLineVisible = 0;
    E_SHEET_DISPMODE m_dispMode = SHEET_DISP_MONITOR;
    int m_printerMode = 0;
    int64_t m_dispStart = 0;
    int64_t m_dispCount = 0;
    int64_t m_dCursor = 0;
    int m_samplingSpan = 0;
};
