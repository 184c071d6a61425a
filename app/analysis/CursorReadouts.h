#pragma once
// CursorReadouts: the read-outs of a Y-T sheet's cursor pair on one channel's
// trace (the values at the cursors, their differences in value and time, the
// maximum, minimum and peak to peak between them) and the interval statistics
// between the cursors that the interval-statistics dialog asks for. The
// analysis view and the zoom window each keep one and draw through it, each
// placing samples and values its own way, so both show the same read-outs.

#include "app/analysis/AnalyseChannel.h"
#include "app/analysis/IntervalStatistics.h"
#include "platform/ui/GdiTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CAnalyseDispView;
class CTreeData;
namespace platform { class DrawContext; }

// Where a plot puts a sample and a value.
class ReadoutPlace {
public:
    virtual ~ReadoutPlace() = default;
    virtual int X(int64_t sample) const = 0;
    // y of a value read with status: 2 (under range) the plot's bottom, any
    // other non-zero status its top.
    virtual int Y(int status, double value) const = 0;
    // True: a point outside the plot gets no arrow mark and no value text
    // (the zoom window, whose plot shows a part of the sheet).
    virtual bool OnlyInside() const { return false; }
    // Pen width and text insets.
    virtual int Unit() const { return 1; }
};

// The maximum and minimum between two cursors, with their positions.
struct CursorRange {
    int64_t maxPos = 0;
    int64_t minPos = 0;
    double maximum = 0.0;
    double minimum = 0.0;
};

// An arrowhead with its tip at tip pointing left (0), right (1), up (2) or down (3).
void DrawArrowHead(platform::DrawContext& dc, platform::Point tip, int direction, int size);

class CursorReadouts {
public:
    // The view formats the values and times of every read-out.
    explicit CursorReadouts(const CAnalyseDispView& view) : m_view(view) {}

    // ---- the interval-statistics dialog's request for one sheet ----------------
    // Takes the dialog's request for sheet (its selection, and whether a
    // calculation is pending) and clears the texts.
    void TakeRequest(const CTreeData& sheet);
    void SetStatistics(uint32_t mask, bool pending, bool requested);
    // After a channel: its row (text 0 its name) goes to the dialog when it
    // is attached to the sheet; the statistic texts are cleared.
    void SendRow(const std::string& channelName);
    // After the sheet: the dialog's calculation is done.
    void EndRequest(const CTreeData& sheet);
    bool Pending() const { return m_pending; }

    // ---- the texts of a sheet's pairs, drawn over all else --------------------
    // A read-out text laid out: drawn at `at` by its placement code, taking
    // box; clip: the clip it was laid out under (empty: none).
    struct PlacedText {
        std::string text;
        platform::Point at;
        int code = 0;
        int height = 0;
        platform::Rect box;
        platform::Rect clip;
    };
    // From here the texts of the pairs drawn are held, laid out clear of
    // keepClear (the sheet's channel labels) and of one another, until
    // DrawTexts draws them on top of what the sheet drew meanwhile (traces,
    // marks, other channels' cursor lines); on background when given, so that
    // no line runs through their digits (none: straight over what is there,
    // as on a see-through sheet). Not holding, a pair's texts are drawn with it.
    void HoldTexts(std::vector<platform::Rect> keepClear, std::optional<platform::COLORREF> background);
    // Draws the texts held and ends holding.
    void DrawTexts(platform::DrawContext& dc);

    // Marks cursors a and b on the channel's trace within plot with the
    // read-outs of options; guides: the main pair (dashed cursor lines,
    // cursor texts and statistics), else an extra pair. Finds the maximum
    // and minimum between the cursors, or takes the stored positions.
    CursorRange Draw(platform::DrawContext& dc, const AnalyseChannel& ch, uint32_t options, bool guides,
                     int labelHeight, const platform::Rect& plot, const ReadoutPlace& place, int64_t a, int64_t b,
                     bool storedExtremes = false, int64_t maxPos = 0, int64_t minPos = 0);
    // Statistic texts 8 to 15 over first..last as the selection asks.
    void ComputeStatistics(const AnalyseChannel& ch, const CursorRange& range, int64_t first, int64_t last);

    const std::string& StatText(int i) const { return m_statTexts[size_t(i)]; }
    const std::string& CursorText(int i) const { return m_cursorTexts[size_t(i)]; }
    uint32_t StatMask() const { return m_mask; }
    // The main pair's cursor x positions and time texts as last drawn.
    int CursorX(int i) const { return m_cursorX[size_t(i)]; }
    const std::string& CursorTime(int i) const { return m_cursorTime[size_t(i)]; }
    // The read-out bits last drawn.
    uint32_t OptionsShown() const { return m_optionsShown; }

private:
    // The dashed lines of the main pair, its cursor texts and the dialog's.
    void DrawGuides(platform::DrawContext& dc, uint32_t options, const platform::Rect& plot, platform::Point pa,
                    platform::Point pb, int64_t a, int64_t b);
    // The maximum and minimum between a and b (or at the stored positions),
    // with the dialog's statistic texts when it waits for them.
    CursorRange FindRange(const AnalyseChannel& ch, int64_t a, int64_t b, double valueA, double valueB,
                          bool storedExtremes, int64_t maxPos, int64_t minPos);
    // A pair's texts, laid out: held, or drawn now when not holding.
    void Emit(platform::DrawContext& dc, std::vector<PlacedText> texts);

    const CAnalyseDispView& m_view;
    bool m_pending = false;   // the dialog is attached to the sheet being drawn
    bool m_requested = false; // and a calculation is pending
    uint32_t m_mask = 0;
    int m_row = 0;
    std::array<std::string, 2> m_cursorTexts;
    std::array<std::string, IntervalStat::kTexts> m_statTexts;
    std::array<int, 2> m_cursorX{};
    std::array<std::string, 2> m_cursorTime;
    uint32_t m_optionsShown = 0;
    bool m_holding = false;
    std::vector<platform::Rect> m_keepClear;
    std::optional<platform::COLORREF> m_textBackground;
    std::vector<platform::Rect> m_textRects; // the boxes of the texts held
    std::vector<PlacedText> m_held;
};
