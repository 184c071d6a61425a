#pragma once
// CGraphicsGraphWave: one spectrum (a CWave of the Analysis library) drawn
// as a graph in a band of the sheet: plot frame, the texts of the graph, the
// range values at the axis ends, grid and scale numbers, the spectrum line
// reduced to one stroke per pixel column, the peak marker, the cursor lines
// with their read-outs and the saved cursor pairs. It keeps where it drew its
// five editable texts, so that the display object can find which one the
// user clicked. Axis ranges and ticks: GraphScale.cpp; cursors and
// read-outs: GraphCursor.cpp.

#include <string>
#include <string_view>
#include <vector>

#include "graph/DispSpectInf.h"
#include "graph/GraphArea.h"
#include "graph/GraphicsComponent.h"

class CWave;

class CGraphicsGraphWave : public CGraphicsComponent {
public:
    static constexpr int kItemCount = 5; // 1 comment, 2 X min, 3 X max, 4 Y max, 5 Y min
    static constexpr int kArrowSize = 10;

    CGraphicsGraphWave();
    ~CGraphicsGraphWave() override;
    CGraphicsGraphWave(const CGraphicsGraphWave&) = default;
    CGraphicsGraphWave& operator=(const CGraphicsGraphWave&) = default;

    int Draw(platform::DrawContext& dc, const platform::Rect& rc) override;
    void SetMargin(int top, int bottom, int left, int right) override;
    // The wave drawn (not owned; null: nothing to draw).
    virtual void SetWave(CWave* wave);
    CWave* GetWave() const { return m_wave; }
    // Draws the graph in band; lineIndex stacks the texts of graphs laid
    // over one another. 1 without a wave, else 0.
    virtual int Draw(platform::DrawContext& dc, const platform::Rect& band, int lineIndex, int xDigits, int yDigits);
    // How wide the label left of the plot is in the scale font (the channel's
    // comment, its unit, the window name); 0 without a wave to label.
    int LabelWidth(platform::DrawContext& dc) const;
    virtual void SetLineThickness(int thickness);
    virtual void SetLineColor(platform::COLORREF colour);
    virtual void SetScaleModeX(int mode);
    virtual void SetScaleModeY(int mode);
    virtual void SetShowGrid(int show);
    virtual void SetSimpleGrid(int simple);
    virtual void SetScaleShowModeX(int mode);
    virtual void SetScaleShowModeY(int mode);
    virtual void SetScaleShowModeMax(int mode);
    virtual void SetScaleShowValueModeX(int mode);
    virtual void SetScaleShowValueModeY(int mode);
    virtual void SetSpecificationMaxValueY(double v);
    virtual void SetSpecificationMinValueY(double v);
    virtual void SetSpecificationMaxValueX(double v);
    virtual void SetSpecificationMinValueX(double v);
    virtual void SetVisible(int visible);
    virtual int GetVisible() const;
    virtual void SetFrameLineColor(platform::COLORREF colour);
    virtual void SetLabelFontColor(platform::COLORREF colour);
    virtual void SetComment(std::string_view comment);
    virtual void SetWindowName(std::string_view name);
    // 1 power, 2 linear, 3 RMS spectrum, 4 power spectral density.
    virtual void SetFftType(int type);
    virtual int GetFftType() const;
    virtual void SetCursorColor(platform::COLORREF colour);

    // --- pixels, samples and frequencies (GraphCursor.cpp) ------------------
    // The data point (sample index, its pixel column) of the first sample
    // shown whose column is at or right of pt.x (the one before when that
    // column passes the plot's right edge); (-1, -1) when there is none.
    virtual platform::Point GetWaveDataPoint(const CGraphArea& area, const CWave* wave, platform::Point pt) const;
    // Pixel point of a sample, the index limited to the samples there are.
    virtual platform::Point GetPixelDataPoint(const CGraphArea& area, const CWave* wave, int index) const;
    virtual double GetHzWaveDataIndex(const CGraphArea& area, const CWave* wave, int index) const;
    // Frequency of the sample under a pixel column (limited to the plot);
    // -1.0 when there is none.
    virtual double GetHzCursorPos(const CGraphArea& area, const CWave* wave, platform::Point pt) const;
    // First sample whose frequency is at or above hz; the sample count when none.
    virtual int GetWaveIndexFromHz(const CGraphArea& area, const CWave* wave, double hz) const;
    virtual int GetCursorLineCount() const;
    // Pixel point of cursor n (1-based) by mode: 2 its sample, 3 its
    // frequency, others its own pixel point; (0, 0) for a number outside.
    virtual platform::Point GetCursorLineIndexPoints(int n, int mode, const CGraphArea& area,
                                                     const CWave* wave) const;
    // The cursor table (owned by the display object) and the saved pairs.
    virtual void SetCursorInfo(std::vector<DISP_CURSOL_ARR>* table);
    virtual void SetCursorSaveInfo(const DISP_CURSOR_SAVE* saved, int count);
    // Brings every line of table up to date for the band (see GraphCursor.cpp).
    virtual void GetCursorInfo(std::vector<DISP_CURSOL_ARR>* table, const platform::Rect& band);
    virtual void SetCursorVisible(int visible);
    virtual int GetCursorVisible() const;
    virtual void SetCursorStyle(int style);
    // Item 1..7: bit item-1 of style; item 8: the cursor kind (bits 7 up).
    virtual int GetCursorStyle(int style, int item) const;
    virtual int SetScalePointX(int x);
    virtual int SetScalePointY(int y);
    // Sample of the largest (smallest) magnitude in first..last, the first
    // on a tie; -1 when first > last or there is no wave.
    virtual int GetCursorMaxValue(int first, int last, const CWave* wave) const;
    virtual void DrawCursorMaxValue(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                    platform::Point p1, platform::Point p2, int arrow);
    virtual int GetCursorMinValue(int first, int last, const CWave* wave) const;
    virtual void DrawCursorMinValue(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                    platform::Point p1, platform::Point p2, int arrow);
    virtual void DrawCursorFVolumValue(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                       platform::Point p1, platform::Point p2, int arrow);
    virtual void DrawCursorYVolumValue(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                       platform::Point p1, platform::Point p2, int arrow);
    virtual void DrawCursorPPVolumValue(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                        platform::Point p1, platform::Point p2, int arrow);
    virtual void DrawCursorCrossLine(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave,
                                     platform::Point p1, platform::Point p2, int arrow);
    // Pixel point of the first sample at or above hz (the last sample when
    // none is); (-1, -1) without samples.
    virtual platform::Point GetWaveDataFromHz(const CGraphArea& area, const CWave* wave, double hz) const;
    // Where cursor n's line is drawn in band; (0, 0) without a wave or
    // unless the table holds exactly two lines.
    virtual platform::Point GetDrawCursorLine(const platform::Rect& band, int n);
    virtual platform::Point GetDrawCursorLinePoint(const CGraphArea& area, int n) const;
    virtual platform::Point GetCursorLineData(const CGraphArea& area, int n) const;
    virtual void SetCursorStyleColor1(platform::COLORREF colour);
    virtual void SetCursorStyleColor2(platform::COLORREF colour);
    virtual void SetCursorStyleColor3(platform::COLORREF colour);
    virtual void SetPrinterMode(int mode);
    virtual void SetPrinterScale(double scale);
    virtual double GetPrinterScale() const;

    // --- the editable texts ---------------------------------------------------
    // 1..5 for the text under pt as last drawn (first match), else 0.
    virtual int CheckItemInArea(const platform::Rect& band, platform::Point pt) const;
    // Item 1 the comment, 2..5 the number texts of X min, X max, Y max and
    // Y min of the range in band; other items an empty text.
    virtual std::string GetItemLabelName(const platform::Rect& band, int item);
    virtual platform::Rect GetDrawTextItemArea(int item) const;
    virtual platform::Point GetDrawTextItemPoint(int item) const;
    // The wave's maximum within from..to (for Y ranges of the preset X range).
    virtual void SetSpecificationMaxMin(double from, double to);
    // Frequency of sample 1; 0.0001 without a wave.
    virtual double GetWaveStartPointGetX() const;
    // Where (x, y) lies against rc: 0 inside (edges included); left of it 1
    // above, 2 level, 3 below; 4 straight below; right of it 5 below, 6
    // level, 7 above; 8 straight above.
    virtual int GetInAreaPointIndex(int x, int y, const platform::Rect& rc) const;
    // Plot rectangle and data range for band, exactly as Draw finds them.
    virtual CGraphArea GetGraphArea(const platform::Rect& band);
    virtual int GetWaveAvailable() const;
    // Graphs laid over one another keep their plot texts off each other's:
    // they place them in one list (not owned; null: the graph's own).
    void SetPlacedTexts(std::vector<platform::Rect>* placed) { m_sharedPlaced = placed; }

    // --- scales and ticks (GraphScale.cpp) ------------------------------------
    // Fills the range of area from the wave and the value modes; nothing
    // when the wave is not available.
    void CalcScale(CGraphArea& area, const CWave* wave) const;
    // Linear ticks over min..max: count, first tick, step and major step;
    // 0 for an empty, inverted or unusable range.
    int GetLinearTick(double min, double max, double& first, double& step, double& majorStep) const;
    // Four equal steps from min; 0 when min = max.
    int GetLinearTickSimple(double min, double max, double& first, double& step, double& majorStep) const;
    // Logarithmic ticks: tick D of a series stands for (1 + D mod 10) x
    // 10^(exponent + D / 10) and is a decade when D mod 10 is 0. Gives the
    // exponent and the first D (the smallest tick at or above min) and
    // returns the number of ticks after the first (up to the largest at or
    // below max); negative when there is none.
    int GetLogTick(double min, double max, int& exponent, int& first) const;
    // The value of tick D of a logarithmic series.
    static double LogTickValue(int exponent, int d);
    // Fixed point for 0 and 0.0001 <= |v| < 10000, else exponent form with
    // a two-digit exponent.
    static std::string GetScaleValue(double value, int digits);
    static std::string GetScaleValue(double value) { return GetScaleValue(value, 4); }
    // The unit of the Y axis for the spectrum type: "^2" for power, "^2/Hz"
    // for density; empty for an empty unit.
    std::string GetDataUnitString(const std::string& unit) const;

    // The font of scale numbers from section DISPLAY of the program's INI
    // file, sized for dc.
    static platform::Font MakeScaleFont(platform::DrawContext& dc);

protected:
    // Drawing steps of Draw, each on the scale font.
    void DrawScale(platform::DrawContext& dc, const CGraphArea& area, int lineIndex, int xDigits, int yDigits);
    void DrawGrid(platform::DrawContext& dc, const CGraphArea& area, int xDigits, int yDigits);
    void DrawData(platform::DrawContext& dc, const CGraphArea& area);
    void DrawScaleMaxValue(platform::DrawContext& dc, const CGraphArea& area);
    void DrawCursorLine(platform::DrawContext& dc, const CGraphArea& area, int lineIndex);
    void DrawCursorLineSaveData(platform::DrawContext& dc, const CGraphArea& area);
    void SetDrawTextItemArea(platform::DrawContext& dc);

    // Colour of a read-out item (1..8) of kind 1 (the line) or 2 (cursor).
    platform::COLORREF GetCPenCursorType(int item, int kind) const;
    platform::COLORREF PColOf(const platform::DrawContext& dc, platform::COLORREF colour) const;
    // An arrow head with its tip at (x, y): 1 opens right, 2 left, 3 down
    // (tip up), 4 up (tip down).
    void DrawArrowLine(platform::DrawContext& dc, int x, int y, int direction, int item, int kind);
    // Read-out texts may be drawn at (x, y): kind 1 in the plot, 2 in its
    // columns (y then limited to it), 3 in the plot (y set to its bottom).
    int CheckDrawMaxMinValue(const CGraphArea& area, int kind, int& y, int x) const;
    // The alignment of a cursor text at (x, y) by kind (see GraphCursor.cpp);
    // 0 when it is not drawn.
    int CheckDrawCursorValue(platform::DrawContext& dc, const CGraphArea& area, std::string_view text, int kind,
                             int& y, int x, bool firstLine) const;
    int GetFrequencyNumber(const CWave* wave, double hz) const;
    int GetDataFromPixcelPoint(const CGraphArea& area, const CWave* wave, int x) const;
    // First sample shown whose column is at or right of x; -1 when x lies
    // outside the plot's columns.
    int GetWaveDataPosstion(const CGraphArea& area, const CWave* wave, int x, int y) const;
    int GetGraphMinPosstion(const CGraphArea& area, const CWave* wave, double& x) const;
    int GetGraphMaxPosstion(const CGraphArea& area, const CWave* wave, double& x) const;

private:
    using ReadoutAt = void (CGraphicsGraphWave::*)(platform::DrawContext&, const CGraphArea&, int, int, bool);
    bool IsLogX() const { return m_scaleModeX != SCALE_MODE_LINEAR; }
    int FirstShownSample() const { return IsLogX() ? 1 : 0; }
    static int SampleCount(const CWave* wave);
    static double Magnitude(const CWave* wave, int i);
    // Sample of the largest (or smallest) magnitude in first..last; -1 when none.
    int ExtremeSample(int first, int last, const CWave* wave, bool largest) const;
    int Column(const CGraphArea& area, const CWave* wave, int i) const;
    platform::Point PixelOf(const CGraphArea& area, const CWave* wave, int i) const;
    // First sample from `from` whose column is at or right of x; count when none.
    int FirstSampleAtColumn(const CGraphArea& area, const CWave* wave, int from, int x) const;
    // Samples whose columns lie within the plot: first..last (first > last: none).
    void ShownSamples(const CGraphArea& area, const CWave* wave, int& first, int& last) const;
    // The sample a cursor line stands on, by its mode; -1 when none.
    int CursorSample(const CGraphArea& area, const DISP_CURSOL_ARR& line) const;
    platform::Rect Interior(const CGraphArea& area) const;
    // A text of the plot (read-out, label, peak marker) placed by align at
    // (x, y), moved inside the plot and off the texts placed before it in
    // this draw; the box it took, empty when it cannot fit.
    platform::Rect PlaceText(platform::DrawContext& dc, const CGraphArea& area, int y, int x, std::string_view text,
                             eAlign align);
    void DrawDashedLine(platform::DrawContext& dc, platform::Point from, platform::Point to, platform::COLORREF colour);
    void DrawCursorLineData(platform::DrawContext& dc, const CGraphArea& area, int sample);
    void DrawCursorValue(platform::DrawContext& dc, const CGraphArea& area, int number, int sample, int lineIndex);
    void DrawReadouts(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, int style);
    void DrawScaleValueAt(platform::DrawContext& dc, const CGraphArea& area, int sample, bool firstLine, bool arrow);
    void DrawMaxAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void DrawMinAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void DrawSpanAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void DrawLevelAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void DrawPeakToPeakAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void DrawCrossAt(platform::DrawContext& dc, const CGraphArea& area, int s1, int s2, bool arrow);
    void ReadoutByPoints(platform::DrawContext& dc, const CGraphArea& area, const CWave* wave, platform::Point p1,
                         platform::Point p2, int arrow, ReadoutAt draw);
    // The L of a span or level read-out: (x1, y1) down or up to y2, then
    // across to x2, clipped to the plot; false when either part lies outside.
    bool DrawDimensionL(platform::DrawContext& dc, const CGraphArea& area, platform::Point a, platform::Point b,
                        platform::COLORREF colour);
    int SampleOfColumn(const CGraphArea& area, int x) const;
    void DrawGridAxis(platform::DrawContext& dc, const CGraphArea& area, bool xAxis, int digits);
    void DrawGridLine(platform::DrawContext& dc, const CGraphArea& area, bool xAxis, int pos, double value,
                      bool major, int digits);

    CWave* m_wave = nullptr;
    int m_showGrid = 1;
    int m_simpleGrid = 0;
    int m_scaleModeX = SCALE_MODE_LINEAR;
    int m_scaleModeY = SCALE_MODE_LINEAR;
    platform::COLORREF m_lineColor = 0xFFFFFF;
    platform::COLORREF m_frameLineColor = 0xFFFFFF;
    platform::COLORREF m_labelFontColor = 0xFFFFFF;
    int m_lineThickness = 1;
    std::string m_comment;
    std::string m_windowName;
    int m_fftType = 0;
    int m_scaleShowModeX = SCALE_SHOW_ALL;
    int m_scaleShowModeY = SCALE_SHOW_ALL;
    int m_scaleShowModeMax = SCALE_SHOW_ALL;
    int m_valueModeX = SCALE_VALUE_AUTO;
    int m_valueModeY = SCALE_VALUE_AUTO;
    double m_specMaxX = 0.0;
    double m_specMinX = 0.0;
    double m_specMaxY = 0.0;
    double m_specMinY = 0.0;
    int m_visible = 1;
    std::vector<DISP_CURSOL_ARR>* m_cursors = nullptr;
    int m_cursorVisible = 1;
    int m_cursorStyle = 0;
    platform::COLORREF m_cursorColor = 0xC0C0C0;
    platform::COLORREF m_cursorStyleColor[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    std::vector<DISP_CURSOR_SAVE> m_saved;
    // Results of the last draw: where the five texts and the peak text lay.
    platform::Rect m_itemRect[kItemCount];
    platform::Point m_itemPoint[kItemCount];
    std::string m_itemText[kItemCount];
    platform::Rect m_peakRect;
    std::vector<platform::Rect> m_placed; // texts in the plot, this draw
    std::vector<platform::Rect>* m_sharedPlaced = nullptr;
    std::vector<platform::Rect> m_labels; // scale texts around the plot, this draw
    int m_marginLeft = 100;
    int m_marginTop = 11;
    int m_marginRight = 20;
    int m_marginBottom = 11;
    double m_printerScale = 1.0;
    int m_printerMode = 0;
    int m_textGap = 1;
    // Of the draw in progress.
    platform::Font m_scaleFont;
    int m_textHeight = 0;
};
