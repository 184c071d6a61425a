#pragma once
// CGraphicsCanvas: the sheet of a spectrum display. It owns one graph per
// spectrum, paints the sheet's background, frame and title bar (sheet name
// and the analysis line), divides the area below the title bar into one band
// per visible graph (or lays all graphs over one another) and has each graph
// draw itself in its band.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/Graphics.h"

class CGraphicsGraphWave;
class CWave;

class CGraphicsCanvas : public CGraphics {
public:
    static constexpr int kMaxGraphs = 65535;
    static constexpr size_t kMaxSheetName = 50; // characters

    CGraphicsCanvas();
    ~CGraphicsCanvas() override;
    CGraphicsCanvas(const CGraphicsCanvas&) = delete;
    CGraphicsCanvas& operator=(const CGraphicsCanvas&) = delete;

    virtual int RemoveGraphAll();
    // A new last graph showing wave (may be null). 0; -1 when the canvas
    // already holds kMaxGraphs.
    virtual int CreateGraph(CWave* wave);
    // Paints the sheet into rect. Returns 0.
    virtual int Draw(platform::DrawContext& dc, const platform::Rect& rect, int xDigits, int yDigits);
    // Graph n (1-based); null outside 1..count.
    virtual CGraphicsGraphWave* GetGraph(int n) const;
    virtual int GetGraphCount() const;
    virtual void SetBackColor(platform::COLORREF colour);
    virtual void SetFrameColor(platform::COLORREF colour);
    // The data line colour of graph n (1-based); the middle argument has no use.
    virtual void SetLineColor(int n, int unused, platform::COLORREF colour);
    virtual void SetLabelFontColor(platform::COLORREF colour);
    virtual void SetTitleBarBackColor(platform::COLORREF colour);
    virtual void SetTitleBarHeight(int height);
    virtual void SetTitleBarFontColor(platform::COLORREF colour);
    // At most kMaxSheetName characters are kept.
    virtual void SetSheetName(std::string_view name);
    virtual void SetOverwriting(int on);
    // Fonts are not owned and must live until the draw is over; null keeps
    // the context's current font.
    virtual void SetLargeFont(const platform::Font* font);
    virtual void SetMiddleFont(const platform::Font* font);
    virtual void SetSmallFont(const platform::Font* font);
    virtual void SetAlpha(int transparency);
    virtual void SetSeparateLineSize(int size);
    // The band of graph index (0-based) as last laid out; returns its band
    // position among the visible graphs (the index itself beyond the table,
    // rect unchanged), or 1 before the first layout (rect unchanged).
    virtual int GetGraphSize(int index, platform::Rect& rect) const;
    // True once a draw has laid the bands out.
    bool IsLaidOut() const { return m_graphArea.has_value(); }
    // Band number band of count in area.
    virtual void GetGraphSize(int band, const platform::Rect& area, platform::Rect& rect, int count) const;
    // Destroys graph n (1-based); later ones move down.
    virtual void Remove(int n);
    virtual void SetAnalysisDataClear();
    virtual void SetAnalysisChannel(int v);
    virtual void SetAnalysisFrameSize(int v);
    virtual void SetAnalysisDataSize(int v);
    virtual void SetAnalysisTotalSize(int v);
    virtual void SetAnalysisOverlap(int v);
    virtual void SetAnalysisAverageCount(int v);
    virtual int GetAnalysisChannel() const;
    virtual int GetAnalysisFrameSize() const;
    virtual int GetAnalysisDataSize() const;
    virtual int GetAnalysisTotalSize() const;
    virtual int GetAnalysisOverlap() const;
    virtual int GetAnalysisAverageCount() const;
    // The title bar's analysis line; empty while a value is unknown.
    virtual std::string GetAnalysisString() const;
    virtual void SetTitleBarOnOff(int on);
    virtual int GetTitleBarOnOff() const;
    virtual void SetFrameLineOnOff(int on);
    virtual int GetFrameLineOnOff() const;
    virtual void SetTitleInfoOnOff(int on);
    virtual int GetTitleInfoOnOff() const;

    // Finds the sheet frame, title bar and graph area for rect as Draw
    // will, so that bands are known before the first paint.
    void Layout(const platform::Rect& rect);
    int VisibleCount() const;
    const std::string& GetSheetName() const { return m_sheetName; }
    // The longest leading part of text narrower than width on dc.
    static std::string GetFitString(platform::DrawContext& dc, const std::string& text, int width);
    // The analysis line as it fits width, and the font to draw it in (font
    // comes in as the title's): never a number cut where a whole part fits.
    std::string FitAnalysisString(platform::DrawContext& dc, int width, const platform::Font*& font) const;

private:
    void DrawSeparator(platform::DrawContext& dc, int y) const;
    int MiddleFontHeight(platform::DrawContext& dc) const;

    std::vector<std::unique_ptr<CGraphicsGraphWave>> m_graphs;
    platform::Rect m_sheetRect;
    platform::Rect m_titleRect;
    std::optional<platform::Rect> m_graphArea;
    std::vector<platform::Rect> m_placedTexts; // of graphs laid over one another, this draw
    int m_alpha = 0;
    int m_separateLineSize = 1;
    platform::COLORREF m_backColor = 0;
    platform::COLORREF m_frameColor = 0xFFFFFF;
    platform::COLORREF m_labelFontColor = 0xFFFFFF;
    platform::COLORREF m_titleBarBackColor = 0xC0C0C0;
    platform::COLORREF m_titleBarFontColor = 0xFFFFFF;
    int m_titleBarHeight = 15;
    const platform::Font* m_smallFont = nullptr;
    const platform::Font* m_middleFont = nullptr;
    const platform::Font* m_largeFont = nullptr;
    int m_overwriting = 0;
    std::string m_sheetName;
    int m_analysisChannel = 0;
    int m_analysisDataSize = 0;
    int m_analysisTotalSize = 0;
    int m_analysisOverlap = 0;
    int m_analysisAverageCount = 0;
    int m_analysisFrameSize = 0;
    int m_titleBarOn = 0;
    int m_frameLineOn = 1;
    int m_titleInfoOn = 1;
};
