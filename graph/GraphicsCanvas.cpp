/*
 * Paints a sheet of graphs: background, frame, title bar, then each visible graph in its band. A
 * draw first computes the sheet, title and graph rectangles, which the later steps and the band
 * queries read. Graph numbers passed in from outside mostly start at 1, while bands count only
 * visible graphs from 0. The canvas owns its graphs and hands its fonts, colours and margins to
 * them anew on each draw. When graphs are laid over one another, they get the same rectangle and
 * share a list of placed texts for that draw.
 */
#include "graph/GraphicsCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "graph/GraphStrings.h"
#include "graph/GraphicsGraphWave.h"
#include "platform/ui/DrawContext.h"

using platform::DrawContext;
using platform::Rect;

namespace {
constexpr int kTitleGap = 8; // between the sheet name and the analysis line
// Left of a plot: the label's own indent (2) and a gap before the plot's frame.
constexpr int kLabelRoom = 6;
}

// Constructor and destructor are defined here because the header only forward-declares
// CGraphicsGraphWave, and destroying the unique_ptr elements needs the complete class.
CGraphicsCanvas::CGraphicsCanvas() = default;
CGraphicsCanvas::~CGraphicsCanvas() = default;

int CGraphicsCanvas::RemoveGraphAll()
{
    // Pointers obtained from GetGraph are invalid after this. The last layout is kept, so
    // IsLaidOut does not change.
    m_graphs.clear();
    return 0;
}

int CGraphicsCanvas::CreateGraph(CWave* wave)
{
    if (GetGraphCount() >= kMaxGraphs)
        return -1;
    m_graphs.push_back(std::make_unique<CGraphicsGraphWave>());
    m_graphs.back()->SetWave(wave);
    return 0;
}

CGraphicsGraphWave* CGraphicsCanvas::GetGraph(int n) const
{
    // The range is checked before the conversion to size_t; otherwise 0 or a negative n would
    // become a huge index.
    return n >= 1 && n <= GetGraphCount() ? m_graphs[size_t(n) - 1].get() : nullptr;
}

int CGraphicsCanvas::GetGraphCount() const { return int(m_graphs.size()); }

void CGraphicsCanvas::Remove(int n)
{
    // Later graphs close the gap: after removing 2 of 3, the former graph 3 answers to number 2. A
    // loop that removes several should therefore run from the highest number down.
    if (n >= 1 && n <= GetGraphCount())
        m_graphs.erase(m_graphs.begin() + (n - 1));
}

// The plain setters only store their value, which shows at the next Draw; nothing is repainted
// here.
void CGraphicsCanvas::SetBackColor(platform::COLORREF colour) { m_backColor = colour; }
void CGraphicsCanvas::SetFrameColor(platform::COLORREF colour) { m_frameColor = colour; }

void CGraphicsCanvas::SetLineColor(int n, int, platform::COLORREF colour)
{
    if (CGraphicsGraphWave* graph = GetGraph(n))
        graph->SetLineColor(colour);
}

void CGraphicsCanvas::SetLabelFontColor(platform::COLORREF colour) { m_labelFontColor = colour; }
void CGraphicsCanvas::SetTitleBarBackColor(platform::COLORREF colour) { m_titleBarBackColor = colour; }
void CGraphicsCanvas::SetTitleBarHeight(int height) { m_titleBarHeight = height; }
void CGraphicsCanvas::SetTitleBarFontColor(platform::COLORREF colour) { m_titleBarFontColor = colour; }

void CGraphicsCanvas::SetSheetName(std::string_view name)
{
    // Cut by characters, never inside one.
    size_t end = 0, chars = 0;
    // Each round takes one byte and the continuation bytes behind it, which is one character. A
    // name of 60 three-byte characters is thus cut at byte 150, after its 50th.
    while (end < name.size() && chars < kMaxSheetName) {
        ++end;
        while (end < name.size() && (uint8_t(name[end]) & 0xC0) == 0x80)
            ++end;
        ++chars;
    }
    m_sheetName.assign(name.substr(0, end));
}

void CGraphicsCanvas::SetOverwriting(int on) { m_overwriting = on; }
void CGraphicsCanvas::SetLargeFont(const platform::Font* font) { m_largeFont = font; }
void CGraphicsCanvas::SetMiddleFont(const platform::Font* font) { m_middleFont = font; }
void CGraphicsCanvas::SetSmallFont(const platform::Font* font) { m_smallFont = font; }
void CGraphicsCanvas::SetAlpha(int transparency) { m_alpha = transparency; }
void CGraphicsCanvas::SetSeparateLineSize(int size) { m_separateLineSize = size; }

void CGraphicsCanvas::SetAnalysisDataClear()
{
    // A value of -1 counts as unknown: GetAnalysisString then returns an empty text, and the title
    // bar shows the sheet name alone.
    m_analysisChannel = m_analysisDataSize = m_analysisTotalSize = -1;
    m_analysisOverlap = m_analysisAverageCount = m_analysisFrameSize = -1;
}

void CGraphicsCanvas::SetAnalysisChannel(int v) { m_analysisChannel = v; }
void CGraphicsCanvas::SetAnalysisFrameSize(int v) { m_analysisFrameSize = v; }
void CGraphicsCanvas::SetAnalysisDataSize(int v) { m_analysisDataSize = v; }
void CGraphicsCanvas::SetAnalysisTotalSize(int v) { m_analysisTotalSize = v; }
void CGraphicsCanvas::SetAnalysisOverlap(int v) { m_analysisOverlap = v; }
void CGraphicsCanvas::SetAnalysisAverageCount(int v) { m_analysisAverageCount = v; }
int CGraphicsCanvas::GetAnalysisChannel() const { return m_analysisChannel; }
int CGraphicsCanvas::GetAnalysisFrameSize() const { return m_analysisFrameSize; }
int CGraphicsCanvas::GetAnalysisDataSize() const { return m_analysisDataSize; }
int CGraphicsCanvas::GetAnalysisTotalSize() const { return m_analysisTotalSize; }
int CGraphicsCanvas::GetAnalysisOverlap() const { return m_analysisOverlap; }
int CGraphicsCanvas::GetAnalysisAverageCount() const { return m_analysisAverageCount; }
void CGraphicsCanvas::SetTitleBarOnOff(int on) { m_titleBarOn = on; }
int CGraphicsCanvas::GetTitleBarOnOff() const { return m_titleBarOn; }
// Layout and Draw compare the frame and title bar switches with exactly 1, so another nonzero
// value leaves them off. The title info switch accepts any nonzero value.
void CGraphicsCanvas::SetFrameLineOnOff(int on) { m_frameLineOn = on; }
int CGraphicsCanvas::GetFrameLineOnOff() const { return m_frameLineOn; }
void CGraphicsCanvas::SetTitleInfoOnOff(int on) { m_titleInfoOn = on; }
int CGraphicsCanvas::GetTitleInfoOnOff() const { return m_titleInfoOn; }

std::string CGraphicsCanvas::GetAnalysisString() const
{
    // Both sizes must be at least 1, while 0 is a valid overlap or average count. The initial
    // sizes of 0 therefore also give an empty line.
    if (m_analysisFrameSize < 1 || m_analysisDataSize < 1 || m_analysisOverlap < 0 || m_analysisAverageCount < 0)
        return {};
    // The numbers go straight into the marks of the string: a translated
    // text never becomes a format.
    std::string text = LoadGraphString(IDS_GRAPH_ANALYSIS_INFO);
    const std::pair<const char*, std::string> marks[] = {
        {"%S02", std::to_string(m_analysisFrameSize)},
        {"%S03", std::to_string(m_analysisDataSize)},
        {"%S04", std::to_string(m_analysisOverlap) + "%"},
        {"%S05", std::to_string(m_analysisAverageCount)},
    };
    // Each mark is 4 characters long, and its first occurrence is replaced; one that a translation
    // leaves out is skipped. With frame size 1024, data size 4096, overlap 50 and 8 averages, the
    // English line ends in "1024 / 4096     average : 50% / 8times".
    for (const auto& [mark, value] : marks)
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, 4, value);
    return text;
}

int CGraphicsCanvas::VisibleCount() const
{
    return int(std::count_if(m_graphs.begin(), m_graphs.end(), [](const auto& g) { return g->GetVisible() != 0; }));
}

void CGraphicsCanvas::GetGraphSize(int band, const Rect& area, Rect& rect, int count) const
{
    rect = area;
    if (m_overwriting || count <= 0)
        return;
    // One pixel is set aside between neighbouring bands. With height 302, 3 bands and a separator
    // of 1, h is 100 and the bands cover 0..100, 101..201 and 202..302 from the top of the area. h
    // stays fractional until it is multiplied by the band number, so rounding does not add up from
    // band to band.
    const double h = double(area.Height() - count + 1) / count;
    rect.top = area.top + int((h + m_separateLineSize) * band);
    rect.bottom = rect.top + int(h);
}

int CGraphicsCanvas::GetGraphSize(int index, Rect& rect) const
{
    // IsLaidOut tells this 1 apart from a real band position of 1.
    if (!m_graphArea)
        return 1;
    if (index < 0 || index >= GetGraphCount())
        return index;
    // Hidden graphs take no band: with graph 1 of 0..2 hidden, index 2 has band position 1.
    int band = 0;
    for (int i = 0; i < index; ++i)
        band += m_graphs[size_t(i)]->GetVisible() ? 1 : 0;
    GetGraphSize(band, *m_graphArea, rect, VisibleCount());
    return band;
}

void CGraphicsCanvas::Layout(const Rect& rect)
{
    m_sheetRect = rect;
    // The inset leaves room for the one-pixel frame that Draw paints along the edges of rect.
    if (m_frameLineOn == 1)
        m_sheetRect.Deflate(1);
    Rect area = m_sheetRect;
    // The title rectangle is emptied first, so that a bar switched off does not leave its old
    // place behind. For a sheet from top 1, a bar height of 15 and a separator of 1, the title
    // covers 1..16 and the graph area starts at 17.
    m_titleRect = Rect{};
    if (m_titleBarOn == 1) {
        m_titleRect = Rect{m_sheetRect.left, m_sheetRect.top, m_sheetRect.right, m_sheetRect.top + m_titleBarHeight};
        area.top = m_titleRect.bottom + m_separateLineSize;
    }
    m_graphArea = area;
}

std::string CGraphicsCanvas::GetFitString(DrawContext& dc, const std::string& text, int width)
{
    // The comparison is strict, so a text exactly width wide does not count as fitting. A width of
    // 0 or less always leads to an empty result.
    if (dc.GetTextExtent(text).cx < width)
        return text;
    // Lengths tried from the whole text downward, at character boundaries.
    for (size_t len = text.size(); len > 0; --len) {
        if ((uint8_t(text[len - 1]) & 0xC0) == 0x80 || (len < text.size() && (uint8_t(text[len]) & 0xC0) == 0x80))
            continue;
        const std::string part = text.substr(0, len);
        if (dc.GetTextExtent(part).cx < width)
            return part;
    }
    return {};
}

std::string CGraphicsCanvas::FitAnalysisString(DrawContext& dc, int width, const platform::Font*& font) const
{
    // Whole in the title's font, else whole in the small font, else its
    // parts alone (the averaging first), each whole: a number is never cut.
    const std::string text = GetAnalysisString();
    std::vector<std::string> parts;
    // Parts are separated by two or more spaces, while single spaces stay inside a part. The
    // English text gives two, one starting with "data length" and one with "average". Spaces at
    // the end yield no empty part, since the search for the next start then finds nothing and ends
    // the loop.
    for (size_t from = text.find_first_not_of(' '); from != std::string::npos;) {
        const size_t gap = text.find("  ", from);
        parts.push_back(text.substr(from, gap == std::string::npos ? std::string::npos : gap - from));
        from = gap == std::string::npos ? gap : text.find_first_not_of(' ', gap);
    }
    std::vector<std::pair<std::string, const platform::Font*>> tries{{text, font}, {text, m_smallFont}};
    // A single part is the whole text without its outer spaces, which has been tried already, so
    // separate tries are added only from two parts on. Reverse order brings the averaging part
    // first.
    if (parts.size() > 1)
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            tries.push_back({*it, m_smallFont});
    const platform::Font old = dc.GetFont();
    for (const auto& [t, f] : tries) {
        // A null font stands for the one the context came with. That font is put back after each
        // measurement, so the caller has to select the returned font itself.
        dc.SelectFont(f ? *f : old);
        const bool fits = dc.GetTextExtent(t).cx < width;
        dc.SelectFont(old);
        if (fits) {
            font = f;
            return t;
        }
    }
    // Nothing fitted, so the whole text is shortened in the context's current font and font stays
    // as passed in. The caller must therefore have the title's font selected already.
    return GetFitString(dc, text, width);
}

void CGraphicsCanvas::DrawSeparator(DrawContext& dc, int y) const
{
    // The line reaches one pixel past the inset sheet on both sides to meet the frame; both calls
    // in Draw are made only with the frame on. The pen stays at least 1 wide even if the separator
    // size is 0.
    DrawLine(dc, m_sheetRect.left - 1, y, m_sheetRect.right + 1, y,
             platform::Pen{platform::PS_SOLID, std::max(1, m_separateLineSize), m_titleBarFontColor});
}

int CGraphicsCanvas::MiddleFontHeight(DrawContext& dc) const
{
    // A font made by character height stores it as a negative number, so -12 counts as 12. A
    // height of 0 says nothing about the size, and the real height is then measured on the
    // context.
    int h = m_middleFont ? std::abs(GetFontSize(*m_middleFont)) : 0;
    if (h == 0) {
        const platform::Font old = dc.GetFont();
        if (m_middleFont)
            dc.SelectFont(*m_middleFont);
        h = dc.GetTextMetrics().height;
        dc.SelectFont(old);
    }
    return h;
}

int CGraphicsCanvas::Draw(DrawContext& dc, const Rect& rect, int xDigits, int yDigits)
{
    FillBlendRect(dc, rect, m_backColor, m_alpha);
    // Must come before the title bar and the bands, which use the rectangles set here; it also
    // gives m_graphArea the value dereferenced below.
    Layout(rect);
    if (m_frameLineOn == 1) {
        // Sunken: dark top and left, light right and bottom.
        const platform::Pen black{platform::PS_SOLID, 1, 0}, white{platform::PS_SOLID, 1, 0xFFFFFF};
        DrawLine(dc, rect.left, rect.top, rect.right, rect.top, black);
        DrawLine(dc, rect.left, rect.top, rect.left, rect.bottom, black);
        // The right and bottom edges lie just outside the filled area, so the last column and row
        // are at right - 1 and bottom - 1.
        DrawLine(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom, white);
        DrawLine(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, white);
    }
    const int visible = VisibleCount();
    if (m_titleBarOn == 1) {
        FillBlendRect(dc, m_titleRect, m_titleBarBackColor, m_alpha);
        if (m_frameLineOn == 1 && visible > 0)
            DrawSeparator(dc, m_titleRect.bottom);
        // Font, text colours and alignment change below; restoring the saved state keeps them out
        // of the measurements and graph drawing that follow.
        const int saved = dc.SaveDC();
        if (m_middleFont)
            dc.SelectFont(*m_middleFont);
        dc.SetBkMode(platform::TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
        dc.TextOut(m_titleRect.left + 2, m_titleRect.top + 2, m_sheetName);
        if (m_analysisChannel != 0 && m_titleInfoOn) {
            // In the room the sheet name leaves, so that neither covers the other.
            const int nameWidth = m_sheetName.empty() ? 0 : dc.GetTextExtent(m_sheetName).cx + 2 * kTitleGap;
            const platform::Font* font = m_middleFont;
            const std::string info = FitAnalysisString(dc, m_titleRect.Width() - nameWidth - 2, font);
            if (font)
                dc.SelectFont(*font);
            if (!info.empty()) {
                dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
                dc.TextOut(m_titleRect.right - 2, m_titleRect.top + 2, info);
            }
        }
        dc.RestoreDC(saved);
    }

    const int middle = MiddleFontHeight(dc);
    const int side = 7 * GetFontSizeW(dc);
    // The plots leave room on their left for the widest channel label, so
    // that no plot's frame runs through it; laid over one another, the
    // graphs share one plot. Half the sheet at most stays the plot's.
    int left = side;
    for (const auto& graph : m_graphs)
        if (graph->GetVisible())
            left = std::max(left, graph->LabelWidth(dc) + kLabelRoom);
    // With side 42, a widest label needing 136 and an area 240 wide, left becomes 120. In an area
    // only 60 wide, half would be 30, and side wins with 42.
    left = std::max(side, std::min(left, m_graphArea->Width() / 2));
    // Cleared on each draw, so that positions from an earlier paint do not count in this one.
    m_placedTexts.clear();
    int band = 0;
    for (const auto& graph : m_graphs) {
        if (!graph->GetVisible())
            continue;
        Rect bandRect;
        GetGraphSize(band, *m_graphArea, bandRect, visible);
        // These settings are passed on at each draw, so a graph created since the last one, or a
        // setting changed in between, needs no separate update.
        graph->SetSimpleGrid(m_overwriting);
        graph->SetMargin(middle + 2, middle + 2, left, side);
        graph->SetFont(m_largeFont, m_middleFont, m_smallFont);
        graph->SetFrameLineColor(m_frameColor);
        graph->SetLabelFontColor(m_labelFontColor);
        graph->SetPlacedTexts(m_overwriting ? &m_placedTexts : nullptr);
        // Laid over one another, each graph is told its place among the visible ones; with a band
        // of its own it gets 0.
        graph->Draw(dc, bandRect, m_overwriting ? band : 0, xDigits, yDigits);
        // The list belongs to the canvas and serves this draw only, so the graph must not keep the
        // pointer.
        graph->SetPlacedTexts(nullptr);
        // Separators go between bands only: three visible graphs get two, and none follows the
        // last.
        if (!m_overwriting && band + 1 < visible && m_frameLineOn == 1)
            DrawSeparator(dc, bandRect.bottom + 1);
        ++band;
    }
    return 0;
}
