#pragma once
// CMeasureDispView: the view of an acquisition window. On the shared sheet
// view it follows the window's active layout on every display tick,
// evaluates the project's alarms, and draws its Y-T, X-Y, digital and bar
// sheets from the document's read buffers: the newest samples of each
// channel, as they arrive.

#include "app/sheetview/SheetDispView.h"
#include "platform/ui/Menu.h"

#include <cstdint>
#include <string>
#include <vector>

class CMeasureDoc;
class CTreeData;
struct CTreeRecord;
class SheetPainter;
struct SheetPaintSetup;
struct SheetChannelSource;
class ChannelReadBuffer;
struct AMP_INF;

class CMeasureDispView : public CSheetDispView {
public:
    // Background of the acquisition window (COLORREF).
    static constexpr uint32_t kBackground = 0xC0A080;
    // Samples across a Y-T sheet: the window root's display count, clamped.
    static constexpr int kDefaultDisplayCount = 1024;
    static constexpr int kMinDisplayCount = 4;
    static constexpr int kMaxDisplayCount = 16384;

    CMeasureDispView();
    ~CMeasureDispView() override;

    CMeasureDoc* Doc() const;
    SheetViewDocument* SheetDocument() const override;

    // The display tick: follows the active layout, evaluates the project's
    // alarms; repaints when the layout changed, an alarm is or was active,
    // or when forced (new samples).
    void RefreshDisplay(bool force);
    void OnSelectNode(CTreeData* node) override;
    // Camera objects of a device get a new image.
    void RefreshCameraObjects(int slot);

    // Repaints asked for since the view was made (what a user sees follow the data).
    int RefreshCount() const { return m_refreshCount; }
    // The samples a Y-T sheet spans, as the last pass clamped them.
    int DisplayCount() const { return m_nDisplayCount; }

    // The display count a window root holds, made sane: 0 gives the default,
    // less than the minimum the minimum, more than the maximum the maximum.
    static int ClampDisplayCount(int64_t stored);

    // ---- context menu -------------------------------------------------------------------
    // The right button released where it was pressed opens the context menu.
    void OnRButtonUp(uint32_t flags, platform::Point pt) override;
    // The menu as it opens now: the instrument's (tw8400: the program's
    // current device is a TW8400) or the other one, with a channel submenu
    // for a picked channel or the selector strip.
    platform::Menu BuildContextMenu(bool tw8400);
    // The menu of a TW8400 instrument (tw8400) or of any other device.
    static platform::Menu ContextMenu(bool tw8400);
    bool IsMenuShown() const { return m_bMenuShown != 0; }
    // Set when the instrument's menu opened; the settings command's text
    // reads it once ("Case setting" in that menu).
    bool TakeDevice401MenuFlag()
    {
        const bool set = m_bDevice401Menu != 0;
        m_bDevice401Menu = 0;
        return set;
    }
    // "Data display settings" of the view: the default decimal places.
    void OnDecimalPoint();

protected:
    platform::COLORREF BackgroundColour() const override { return kBackground; }
    bool BeginPass(platform::DrawContext& dc) override;
    void DrawSheet(CTreeData& sheet, platform::DrawContext& dc) override;

private:
    // A calculation channel's samples of one window, computed for a paint.
    struct CalcSamples {
        std::vector<double> values;
        std::vector<int32_t> status;
    };
    // One channel entry's samples as a sheet shows them.
    struct ChannelWindow {
        const ChannelReadBuffer* buffer = nullptr; // null: nothing to show
        CDevice* device = nullptr;
        int first = 0;  // first buffer index shown
        int count = 0;  // samples shown
        bool pair = false;
        // Logic inputs: the buffer holds words; lanes per word (0 for a raw
        // kind without lanes) and the channel's record with the lane switches.
        bool logic = false;
        int lanes = 0;
        const AMP_INF* amp = nullptr;
        // A calculation channel: its computed samples (the buffer gives the
        // sample numbers of its source channel).
        const CalcSamples* calc = nullptr;
        int calcChannel = 0; // the manager's channel, from 1

        double Value(int i, int kind = 0) const;
        int32_t Status(int i) const;
        uint16_t Word(int i) const;
        // Whether sample i is a value to draw (no "no data" or error word).
        bool Drawable(int i) const { return Status(i) >= 0; }
        // The sample number of sample i.
        int64_t Sample(int i) const;
    };
    SheetPaintSetup PaintSetup(CTreeData& sheet) const;
    // Frame, background and title of a sheet of the kind's colour.
    void BeginSheet(SheetPainter& painter, platform::COLORREF kindColour);
    // scratch (0 or 1): where a calculation channel's samples are computed;
    // shown: the window stands where the display page put it (Y-T and X-Y
    // sheets), else it ends at the newest sample.
    ChannelWindow WindowOf(const SheetChannelSource& source, int span, int scratch = 0, bool shown = false);
    void DrawYtSheet(CTreeData& sheet, platform::DrawContext& dc);
    void DrawXySheet(CTreeData& sheet, platform::DrawContext& dc);
    void DrawValueSheet(CTreeData& sheet, platform::DrawContext& dc, bool bar);
    // A measured channel's value in the scan its run took last while it waits
    // for its start trigger (nothing is recorded yet); false when none.
    bool WaitingValue(const SheetChannelSource& source, double& value) const;
    // Whether a run waiting for its start trigger took a scan since the last look.
    bool WaitingScansChanged();
    void DrawYtTrace(platform::DrawContext& dc, const platform::Rect& plot, const ChannelWindow& w, double high,
                     double low, platform::COLORREF colour);
    // The sampling interval and the times of the window's ends and middle
    // under plot; the interval starts right of marginTextEnd.
    void DrawTimeTexts(SheetPainter& painter, const platform::Rect& plot, int marginTextEnd, int64_t newest,
                       int64_t interval, int unit, int height);
    void DrawNoData(SheetPainter& painter, const platform::Rect& area, platform::COLORREF colour, int height);
    // A channel's band: stored for the mouse, its separator, and its rings
    // when the channel is selected.
    void BeginBand(SheetPainter& painter, CTreeData& entry, const platform::Rect& band, bool first);
    // The sample after the last one shown and the first one shown, into the
    // entry; the former back.
    int64_t StoreWindowEnds(CTreeRecord& rec, const ChannelWindow& w) const;

    int m_bMenuShown = 0;
    int m_bDevice401Menu = 0;
    // ---- added with the logic lanes and the calculation channels ----------------
    // Computes a calculation channel's window; a channel that fails gets its
    // manager's notice once in a pass.
    void ComputeCalcWindow(ChannelWindow& w, const SheetChannelSource& source, int scratch);
    // The lanes of a logic channel: a clear bit low, a set bit high in its stripe.
    void DrawLogicLanes(platform::DrawContext& dc, const platform::Rect& plot, const ChannelWindow& w,
                        platform::COLORREF colour);
    // A value as the sheets show it: the device's or the manager's decimals.
    std::string ValueText(const SheetChannelSource& source, const ChannelWindow& w, double value,
                          int32_t status) const;
    // A range end as the scale texts show it.
    std::string ScaleText(const SheetChannelSource& source, double value, int decimals) const;
    // One Y-T channel entry in its band (k: its place among the checked entries).
    struct YtPass;
    void DrawYtChannel(YtPass& pass, CTreeData& entry, size_t k);
    // A digital sheet's value or bit text in a row.
    void DrawDigitalValue(SheetPainter& painter, const platform::Rect& row, const platform::Rect& body,
                          const SheetChannelSource& source, const ChannelWindow& w, platform::COLORREF colour);

    CalcSamples m_calcSamples[2];
    // Calculation channels whose failure was told in this pass.
    std::vector<int> m_calcFailuresTold;
    // Per pixel column of a lane: the lowest and highest level, and the
    // level it is left at.
    std::vector<int8_t> m_laneLow, m_laneHigh, m_laneOut;

    int m_refreshCount = 0;
    int m_deviceStateSeen = 0;
    std::vector<int64_t> m_waitingSeen; // a device's scans taken while waiting, as last drawn
    int m_nDisplayCount = kDefaultDisplayCount;
    // Per pixel column of a trace: its rows' extremes and the rows it is
    // entered and left at; kept between paints.
    std::vector<int> m_colTop, m_colBottom, m_colIn, m_colOut;
};
