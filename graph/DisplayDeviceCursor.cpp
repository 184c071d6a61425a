// The spectrum display's measuring cursors and the editable texts of its
// graphs: placing, dragging and stepping cursors, hit tests, and label edits.
#include "graph/DisplayDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/Wave.h"
#include "framework/Texts.h"
#include "graph/DisplayBoundGraph.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/GraphStrings.h"
#include "platform/ui/Ui.h"

using platform::Point;
using platform::Rect;

namespace {

// The values go unchanged to the graph's CheckItemInArea, GetItemLabelName and
// GetDrawTextItemPoint, and 0 stands for no item. The range tests below need the name first and
// the four axis ends after it without a gap.
enum Item { kName = 1, kXMin, kXMax, kYMax, kYMin };

// Right and bottom edges count as inside. The first cursor placement uses points at band.bottom,
// which a test that left out the edge would not find in any band.
bool ContainsInclusive(const Rect& r, Point p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The copy is needed because StrToDouble takes a terminated string, and a string_view need not end
// in a zero byte.
double Number(std::string_view text) { return StrToDouble(std::string(text).c_str()); }

int CharCount(std::string_view text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a character of three
    // bytes counts once.
    return int(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

} // namespace

// --- graph numbering -----------------------------------------------------------------------

int CDisplayDevice::GetGraphFirstNumber() const
{
    // Graph numbers start at 1, which leaves 0 free to say that no graph is visible.
    for (int i = 1; i <= m_canvas.GetGraphCount(); ++i)
        if (m_canvas.GetGraph(i)->GetVisible())
            return i;
    return 0;
}

// Turns a position among the visible graphs into a graph number; 0 means none. In cascade mode pos
// plays no part.
int CDisplayDevice::GetAnalysisChannelIndex(int pos) const
{
    if (m_inf.GetCascade()) {
        // Laid over one another, the graph is the one a hit test last found;
        // before any, the first visible one.
        const CGraphicsGraphWave* graph = m_canvas.GetGraph(m_overlapSheet);
        return graph && graph->GetVisible() ? m_overlapSheet : GetGraphFirstNumber();
    }
    if (pos < 1)
        return 0;
    int seen = 0;
    // Only visible graphs raise the count. With graphs 1 and 3 visible and 2 hidden, position 2
    // passes over graph 2 and gives graph 3.
    for (int i = 1; i <= m_canvas.GetGraphCount(); ++i)
        if (m_canvas.GetGraph(i)->GetVisible() && ++seen == pos)
            return i;
    return 0;
}

// Gives the position of the band under the point, counted from 1, or 0 outside the bands. This is
// a position, not a graph number: callers pass it through GetAnalysisChannelIndex.
int CDisplayDevice::GetAnalysisChannel(Point pt)
{
    for (int i = 0; i < m_canvas.GetGraphCount(); ++i) {
        Rect band;
        const int position = m_canvas.GetGraphSize(i, band);
        // An empty band must be ruled out first, because the inclusive test would accept a point
        // lying exactly on its corner.
        if (!band.IsEmpty() && ContainsInclusive(band, pt))
            return position + 1;
    }
    return 0;
}

// --- conversions ---------------------------------------------------------------------------

double CDisplayDevice::GetCurosrHzValue(int n, Point pt)
{
    BoundGraph g(*this, n);
    // The -1.0 tells callers that no graph could be bound; SetCursorPoint leaves the cursor where
    // it is on a negative frequency.
    return g ? g.graph->GetHzCursorPos(g.Area(), g.wave, pt) : -1.0;
}

// Goes from the pixel to a frequency and from there to a point, so it ends in the same mapping as
// GetDispAreaHzToPoint.
Point CDisplayDevice::GetDispAreaPoint(int n, Point pt)
{
    BoundGraph g(*this, n);
    if (!g)
        return Point{};
    const CGraphArea area = g.Area();
    return g.graph->GetWaveDataFromHz(area, g.wave, g.graph->GetHzCursorPos(area, g.wave, pt));
}

Point CDisplayDevice::GetDispAreaHzToPoint(int n, double hz)
{
    BoundGraph g(*this, n);
    return g ? g.graph->GetWaveDataFromHz(g.Area(), g.wave, hz) : Point{};
}

Point CDisplayDevice::GetDispAreaDataIndexToPoint(int n, int index)
{
    BoundGraph g(*this, n);
    return g ? g.graph->GetPixelDataPoint(g.Area(), g.wave, index) : Point{};
}

// Number of data lines that can be indexed in both the view data and the raw data, hence the
// smaller size. With 400 view and 512 raw values it is 400; without a channel or wave it is 0.
int CDisplayDevice::GetMaxValueXArray(int n)
{
    if (n <= 0 || !m_analysis)
        return 0;
    CDisplayChannel* channel = GetChannel(n);
    CWave* wave = channel ? m_analysis->GetWaveData(channel->GetDataChannelNumber()) : nullptr;
    return wave ? std::min(wave->GetViewDataSize(), wave->GetRawDataSize()) : 0;
}

double CDisplayDevice::GetWaveStartX(int n)
{
    BoundGraph g(*this, n);
    // The fallback is above zero, so it can still serve as the low end of a logarithmic axis.
    return g ? g.graph->GetWaveStartPointGetX() : 0.00001;
}

// Gives the limits in force now: the stored ones for a preset range, otherwise those of the
// graph's area. It returns 0 on success and -1 when no graph can be bound, and then max and min
// are left untouched.
int CDisplayDevice::GetGraphMaxMinValue(int n, const DISP_SPECT_CHANNEL_INF* inf, double* max, double* min, bool isX)
{
    const int mode = isX ? inf->GetXMode() : inf->GetYMode();
    if (mode == 2 || mode == 5) { // preset limits
        *max = isX ? inf->GetXMax() : inf->GetYMax();
        *min = isX ? inf->GetXMin() : inf->GetYMin();
        return 0;
    }
    BoundGraph g(*this, n);
    if (!g)
        return -1;
    const CRectDouble range = g.Area().m_range;
    *max = isX ? range.m_maxX : range.m_maxY;
    *min = isX ? range.m_minX : range.m_minY;
    return 0;
}

// --- cursor lines ----------------------------------------------------------------------------

void CDisplayDevice::AddCursorLine()
{
    DISP_CURSOL_ARR line;
    // The count is read before the push, so the first two lines start at x 100 and 200.
    // SetInitCursorPoint then gives them their real places.
    line.point = Point{100 * (GetCursorLineCount() + 1), 50};
    m_cursors.push_back(line);
}

void CDisplayDevice::DeleteCursorLine(int n)
{
    // Cursors after the erased one move down by one number, so a number held by a caller may then
    // mean another cursor.
    if (n >= 1 && n <= GetCursorLineCount())
        m_cursors.erase(m_cursors.begin() + (n - 1));
}

int CDisplayDevice::GetCursorLineCount() const { return int(m_cursors.size()); }
int CDisplayDevice::GetCursorLineIndex() const { return m_cursorLineIndex; }

void CDisplayDevice::SetCursorLineIndex(int n)
{
    // Numbers without a cursor are ignored, so the -1 that SetInitCursorLine waits for cannot be
    // brought back through here.
    if (n >= 1 && n <= GetCursorLineCount())
        m_cursorLineIndex = n;
}

// Cursor numbers start at 1 and the vector at 0, hence n - 1. A number without a cursor gives a
// default value here and in the getters below, not an error.
Point CDisplayDevice::GetCursorPoint(int n) const
{
    return n >= 1 && n <= GetCursorLineCount() ? m_cursors[size_t(n) - 1].point : Point{};
}

double CDisplayDevice::GetCursorHz(int n) const
{
    return n >= 1 && n <= GetCursorLineCount() ? m_cursors[size_t(n) - 1].hz : 0.0;
}

int CDisplayDevice::GetCursorMode(int n) const
{
    return n >= 1 && n <= GetCursorLineCount() ? m_cursors[size_t(n) - 1].mode : 0;
}

void CDisplayDevice::SetCursorMode(int n, int mode)
{
    if (n >= 1 && n <= GetCursorLineCount())
        m_cursors[size_t(n) - 1].mode = mode;
}

Point CDisplayDevice::GetCursorWave(int n) const
{
    return n >= 1 && n <= GetCursorLineCount() ? m_cursors[size_t(n) - 1].data : Point{};
}

void CDisplayDevice::GetCursorHzData(double* hz1, double* hz2) const
{
    // Either pointer may be null when the caller wants one frequency only; a cursor that does not
    // exist gives 0.0.
    if (hz1)
        *hz1 = GetCursorHz(1);
    if (hz2)
        *hz2 = GetCursorHz(2);
}

void CDisplayDevice::SetInitCursorPoint(int n)
{
    Rect band;
    GetChannelRect(n, band);
    if (band.IsEmpty())
        return; // no room yet: placed at the first drawing that has some
    // The two cursors split the band in thirds: a band from 0 to 300 puts them at 100 and 200.
    const int b = (band.right - band.left) / 3;
    SetInitCursorLine(Point{band.left + b, band.bottom}, Point{band.right - b, band.bottom});
}

void CDisplayDevice::SetInitCursorLine(Point p1, Point p2)
{
    // -1 marks that the cursors were never placed, so later calls leave them where the user put
    // them. The 0 set next means placed, but none chosen yet.
    if (m_cursorLineIndex != -1)
        return;
    m_cursorLineIndex = 0;
    // Both lines must exist before either is placed, because SetInitCursorPoint does nothing
    // unless there are exactly two.
    AddCursorLine();
    AddCursorLine();
    SetInitCursorPoint(1, p1);
    SetInitCursorPoint(2, p2);
}

void CDisplayDevice::SetInitCursorPoint(int n, Point pt)
{
    if (GetCursorLineCount() != 2 || n < 1 || n > 2)
        return;
    const int graph = GetAnalysisChannelIndex(GetAnalysisChannel(pt));
    if (!m_canvas.GetGraph(graph))
        return;
    // A fresh record replaces the old one, so the mode and the data index go back to their
    // defaults as well.
    DISP_CURSOL_ARR line;
    line.point = pt;
    line.hz = GetCurosrHzValue(graph, pt);
    m_cursors[size_t(n) - 1] = line;
}

// Stores the point and mode as given. Unlike the overload without a mode, it works out no
// frequency and does not keep the two cursors apart.
void CDisplayDevice::SetCursorPoint(int n, Point pt, int mode)
{
    if (n < 1 || n > GetCursorLineCount())
        return;
    if (m_analysis)
        m_analysis->SetAnalysisVisble(1);
    m_cursorLineIndex = n;
    m_cursors[size_t(n) - 1].mode = mode;
    m_cursors[size_t(n) - 1].point = pt;
}

// Drags one of exactly two cursors by frequency and keeps cursor 1 below cursor 2, pushing the
// other one along where they would meet.
void CDisplayDevice::SetCursorPoint(int n, Point pt)
{
    if (GetCursorLineCount() != 2 || n < 1 || n > 2)
        return;
    if (m_analysis)
        m_analysis->SetAnalysisVisble(1);
    m_cursorLineIndex = n;
    DISP_CURSOL_ARR& line = m_cursors[size_t(n) - 1];
    // With two cursors, 2 - n is the vector index of the other one: 1 for cursor 1, 0 for cursor
    // 2.
    DISP_CURSOL_ARR& other = m_cursors[size_t(2 - n)];
    // In mode 3 a cursor stands at its stored frequency, not at its pixel or data index, as
    // GetOnCursorLine shows. Both cursors share that mode while one is dragged.
    const bool switched = line.mode != 3 || other.mode != 3;
    if (switched)
        line.mode = other.mode = 3;
    const int graph = GetAnalysisChannelIndex(GetAnalysisChannel(pt));
    if (graph == 0)
        return;
    const double hz = GetCurosrHzValue(graph, pt);
    if (hz < 0.0)
        return; // no spectrum under the point: the cursor stays
    // Meeting counts as crossing. If cursor 2 stands at 150 Hz and cursor 1 is dragged to 200 Hz,
    // cursor 2 is set kCursorPushPixels to the right of the pointer.
    const bool crossed = n == 1 ? hz >= other.hz : hz <= other.hz;
    // The data index is carried over, so stepping can go on from it after a drag.
    line = DISP_CURSOL_ARR{3, pt, line.data, 0, hz};
    if (crossed) {
        other.point = Point{pt.x + (n == 1 ? kCursorPushPixels : -kCursorPushPixels), pt.y};
        // Read from the point set just above; the other order would give the frequency of the old
        // place.
        other.hz = GetCurosrHzValue(graph, other.point);
    } else if (switched) {
        // The other cursor has just come to mode 3, so it needs a frequency that matches the point
        // where it stands.
        other.hz = GetCurosrHzValue(graph, other.point);
    }
}

void CDisplayDevice::SetDataPosstionUp(int n)
{
    if (n < 1 || n > GetCursorLineCount())
        return;
    if (m_analysis)
        m_analysis->SetAnalysisVisble(1);
    // Mode 2 places the cursor by its data index, and it is set even when the limits below allow
    // no step.
    m_cursors[size_t(n) - 1].mode = 2;
    // The spectrum the cursors stand on: its real number of lines.
    const int last = GetMaxValueXArray(GetAnalysisChannelIndex(1)) - 1;
    int& index = m_cursors[size_t(n) - 1].data.x;
    const int i1 = m_cursors[0].data.x;
    // With a single cursor, a made-up second one two steps away lets the gap test below pass.
    const int i2 = GetCursorLineCount() >= 2 ? m_cursors[1].data.x : i1 + 2;
    // The cursors may be neighbours but not share an index. With indexes 4 and 5, cursor 1 stays
    // and cursor 2 may go to 6. Without data last is -1, so an index of 0 or more does not move.
    if (index < last && (i1 + 1 < i2 || (i1 + 1 == i2 && n == 2)))
        ++index;
}

// Mirror of SetDataPosstionUp with 0 as the bound. With indexes 4 and 5, cursor 2 stays and cursor
// 1 may go to 3.
void CDisplayDevice::SetDataPosstionDown(int n)
{
    if (n < 1 || n > GetCursorLineCount())
        return;
    if (m_analysis)
        m_analysis->SetAnalysisVisble(1);
    m_cursors[size_t(n) - 1].mode = 2;
    int& index = m_cursors[size_t(n) - 1].data.x;
    const int i1 = m_cursors[0].data.x;
    const int i2 = GetCursorLineCount() >= 2 ? m_cursors[1].data.x : i1 + 2;
    if (index > 0 && (i1 + 1 < i2 || (i1 + 1 == i2 && n == 1)))
        --index;
}

// Gives the cursor nearest to the point, however far away it is; the two hit tests below ask for
// kCursorHitPixels.
int CDisplayDevice::GetOnCursorIndex(Point pt)
{
    if (m_cursors.empty())
        return 0;
    const int graph = GetAnalysisChannelIndex(GetAnalysisChannel(pt));
    CDisplayChannel* channel = GetChannel(graph);
    if (!channel)
        return 0;
    Rect band;
    GetChannelRect(graph, band);
    // Decides between cursors at equal distance, as when both stand on one spot. Nearer the left
    // edge it is cursor 2, which has room to move right; otherwise it is cursor 1. In a band from
    // 0 to 300, x 10 gives 2.
    const int tie = std::abs(pt.x - band.left) < std::abs(pt.x - band.right) ? 2 : 1;
    int result = 1;
    int best = std::abs(pt.x - channel->GetChannelCursorPoint(1).x);
    for (int i = 2; i <= std::min(GetCursorLineCount(), 2); ++i) {
        const int d = std::abs(pt.x - channel->GetChannelCursorPoint(i).x);
        if (d < best) {
            best = d;
            result = i;
        } else if (d == best) {
            result = tie;
        }
    }
    return result;
}

// Tests against the points kept by the channel. Where both cursors are within reach, cursor 1 is
// taken.
int CDisplayDevice::GetOnNearCursorLine(Point pt, int n)
{
    CDisplayChannel* channel = GetChannel(n);
    if (m_cursors.empty() || !channel)
        return 0;
    for (int i = 1; i <= 2; ++i)
        if (std::abs(pt.x - channel->GetChannelCursorPoint(i).x) <= kCursorHitPixels)
            return i;
    return 0;
}

int CDisplayDevice::GetOnCursorLine(Point pt)
{
    if (m_cursors.empty())
        return 0;
    // With the graphs laid over one another, the first visible one is made the current sheet, so
    // this query also changes which graph later position lookups find.
    if (m_inf.GetCascade())
        SetSheetIndexIsOverLap(GetGraphFirstNumber());
    const int graph = GetAnalysisChannelIndex(GetAnalysisChannel(pt));
    // Works out where the cursor stands from whatever its mode keeps: the frequency, the data
    // index or the pixel point.
    auto drawnX = [&](int n) {
        if (n > GetCursorLineCount())
            return INT32_MIN / 2;
        const DISP_CURSOL_ARR& line = m_cursors[size_t(n) - 1];
        if (line.mode == 3)
            return GetDispAreaHzToPoint(graph, line.hz).x;
        if (line.mode == 2)
            return GetDispAreaDataIndexToPoint(graph, line.data.x).x;
        return GetDispAreaPoint(graph, line.point).x;
    };
    for (int n = 1; n <= 2; ++n)
        if (std::abs(pt.x - drawnX(n)) <= kCursorHitPixels)
            return n;
    return GetOnNearCursorLine(pt, graph);
}

// --- texts on the sheet ---------------------------------------------------------------------

int CDisplayDevice::GetAnalysisItemIndex(Point pt)
{
    // Finds the text under the point. In cascade mode the first graph with a hit also becomes the
    // current sheet, so that the calls that read or edit the item by position reach the same
    // graph.
    int item = 0;
    if (m_inf.GetCascade()) {
        for (int i = 1; i <= m_canvas.GetGraphCount() && item == 0; ++i) {
            BoundGraph g(*this, i);
            if (!g || !g.graph->GetVisible() || !g.graph->GetWaveAvailable())
                continue;
            item = g.graph->CheckItemInArea(g.Band(), pt);
            if (item != 0)
                SetSheetIndexIsOverLap(i);
        }
    } else {
        BoundGraph g(*this, GetAnalysisChannelIndex(GetAnalysisChannel(pt)));
        if (g && g.graph->GetWaveAvailable() == 1)
            item = g.graph->CheckItemInArea(g.Band(), pt);
    }
    // Axis labels count only while the scale setting is 1; the name can be hit regardless. With
    // the scale off, item 3 becomes 0 and item 1 stays 1.
    return item > kName && m_inf.GetScale() != 1 ? 0 : item;
}

// The name comes from the channel's record, but an axis end comes from the graph as its label
// text, which may be rounded.
std::string CDisplayDevice::ItemName(int pos, int item)
{
    const int graph = GetAnalysisChannelIndex(pos);
    if (item == kName) {
        const DISP_SPECT_CHANNEL_INF* inf = GetChannelInfo(graph);
        return inf ? inf->GetName() : std::string();
    }
    BoundGraph g(*this, graph);
    return g ? g.graph->GetItemLabelName(g.Band(), item) : std::string();
}

Point CDisplayDevice::ItemPoint(int pos, int item)
{
    CGraphicsGraphWave* graph = m_canvas.GetGraph(GetAnalysisChannelIndex(pos));
    return graph ? graph->GetDrawTextItemPoint(item) : Point{};
}

std::string CDisplayDevice::GetAnalysisName(int pos) { return ItemName(pos, kName); }
std::string CDisplayDevice::GetXAxisMinName(int pos) { return ItemName(pos, kXMin); }
std::string CDisplayDevice::GetXAxisMaxName(int pos) { return ItemName(pos, kXMax); }
std::string CDisplayDevice::GetYAxisMaxName(int pos) { return ItemName(pos, kYMax); }
std::string CDisplayDevice::GetYAxisMinName(int pos) { return ItemName(pos, kYMin); }

std::string CDisplayDevice::GetAnalysisItemName(int pos, int item)
{
    // ItemName passes numbers other than the name's straight to the graph, so the range is checked
    // here.
    return item >= kName && item <= kYMin ? ItemName(pos, item) : std::string();
}

Point CDisplayDevice::GetAnalysisPoint(int pos) { return ItemPoint(pos, kName); }
Point CDisplayDevice::GetXAxisMinPoint(int pos) { return ItemPoint(pos, kXMin); }
Point CDisplayDevice::GetXAxisMaxPoint(int pos) { return ItemPoint(pos, kXMax); }
Point CDisplayDevice::GetYAxisMaxPoint(int pos) { return ItemPoint(pos, kYMax); }
Point CDisplayDevice::GetYAxisMinPoint(int pos) { return ItemPoint(pos, kYMin); }

Point CDisplayDevice::GetAnalysisItemPoint(int pos, int item)
{
    return item >= kName && item <= kYMin ? ItemPoint(pos, item) : Point{};
}

void CDisplayDevice::AfterLabelEdit(int graph)
{
    // An open settings dialog shows the new values; the owner redraws.
    const int shown = m_inf.GetCascade() ? 1 : graph;
    // Exchange(0) loads the dialog from the record, so the setters must have run before this.
    if (CDisplayChannel* channel = GetChannel(shown))
        if (CDisplayChannelSetDlg* dialog = channel->GetSettingDialog())
            dialog->Exchange(0);
    Post(kNoticeChanged, 0);
}

void CDisplayDevice::SetAnalysisName(int pos, std::string_view text)
{
    const int graph = GetAnalysisChannelIndex(pos);
    DISP_SPECT_CHANNEL_INF* inf = GetChannelInfo(graph);
    if (!inf)
        return;
    inf->SetName(text);
    AfterLabelEdit(graph);
}

// Sets one end of an axis and makes its range preset. The text must have passed the checks in
// SetAnalysisItemName, as nothing is tested here.
void CDisplayDevice::SetAxisLimits(int pos, std::string_view text, bool isX, bool isMax)
{
    const int graph = GetAnalysisChannelIndex(pos);
    DISP_SPECT_CHANNEL_INF* inf = GetChannelInfo(graph);
    if (!inf)
        return;
    // The other end keeps the value it has now, exactly (not as its label rounds it).
    double max = 0, min = 0;
    // Without the other end's value nothing is written, so the record cannot end up with half a
    // range.
    if (GetGraphMaxMinValue(graph, inf, &max, &min, isX) != 0)
        return;
    (isMax ? max : min) = Number(text);
    if (isX) {
        const int mode = inf->GetXMode();
        // Keeps the scale while changing the range to preset: mode 1 becomes 2, mode 4 becomes 5.
        inf->SetXMode(mode == 4 || mode == 5 ? 5 : 2);
        inf->SetXMin(min);
        inf->SetXMax(max);
    } else {
        inf->SetYMode(DISP_SPECT_CHANNEL_INF::IsLogY(inf->GetYMode()) ? 5 : 2);
        inf->SetYMin(min);
        inf->SetYMax(max);
    }
    AfterLabelEdit(graph);
}

void CDisplayDevice::SetXAxisMinName(int pos, std::string_view text) { SetAxisLimits(pos, text, true, false); }
void CDisplayDevice::SetXAxisMaxName(int pos, std::string_view text) { SetAxisLimits(pos, text, true, true); }
void CDisplayDevice::SetYAxisMinName(int pos, std::string_view text) { SetAxisLimits(pos, text, false, false); }
void CDisplayDevice::SetYAxisMaxName(int pos, std::string_view text) { SetAxisLimits(pos, text, false, true); }

// Returns 0 for a text that can be taken and 2 when it should be reported as not a number; other
// values mean a general refusal.
int CDisplayDevice::CheckNumberString(int pos, std::string_view text, int isX)
{
    const int graph = GetAnalysisChannelIndex(pos);
    CDisplayChannel* channel = GetChannel(graph);
    if (!channel)
        return 1;
    const DISP_SPECT_CHANNEL_INF* inf = channel->GetChannelInfo();
    const bool log = isX ? DISP_SPECT_CHANNEL_INF::IsLogX(inf->GetXMode())
                         : DISP_SPECT_CHANNEL_INF::IsLogY(inf->GetYMode());
    if (!log)
        return channel->CheckNumberString(text);
    // A logarithmic axis takes positive numbers only, but a letter is still
    // told as such.
    return CDisplayChannelSetDlg::CheckBasicString(text) == 2 ? 2 : channel->CheckLogNumberString(text);
}

int CDisplayDevice::CheckMaxMinValue(int pos, std::string_view text, int isMax, bool isX)
{
    const int graph = GetAnalysisChannelIndex(pos);
    const DISP_SPECT_CHANNEL_INF* inf = GetChannelInfo(graph);
    double max = 0, min = 0;
    if (!inf || GetGraphMaxMinValue(graph, inf, &max, &min, isX) != 0)
        return 1;
    const double v = Number(text);
    // The new end is held against the end now in force, and equality is refused. With a range of
    // 10 to 100, a maximum of 10 or a minimum of 100 is turned down.
    return (isMax ? v <= min : max <= v) ? 1 : 0;
}

void CDisplayDevice::OutPutErrorMessage(uint32_t id)
{
    platform::GetUi().MessageBox(LoadGraphString(id), "", platform::MB_OK | platform::MB_ICONWARNING);
}

// The entry for an edited label: it checks the text, reports a refusal to the user and only then
// stores. A refused text leaves the record as it was.
void CDisplayDevice::SetAnalysisItemName(int pos, int item, std::string_view text)
{
    if (text.empty()) {
        OutPutErrorMessage(IDS_GRAPH_INVALID_INPUT);
        return;
    }
    if (item == kName) {
        // The limit is in characters, not bytes, so names in multi-byte scripts may be as long as
        // others.
        if (size_t(CharCount(text)) > kMaxNameChars)
            OutPutErrorMessage(IDS_GRAPH_INVALID_INPUT);
        else
            SetAnalysisName(pos, text);
        return;
    }
    if (item < kXMin || item > kYMin)
        return;
    const bool isX = item == kXMin || item == kXMax;
    const bool isMax = item == kXMax || item == kYMax;
    // The form is checked before the range, because CheckMaxMinValue converts the text without
    // asking whether it is a number.
    if (const int check = CheckNumberString(pos, text, isX ? 1 : 0); check != 0) {
        OutPutErrorMessage(check == 2 ? IDS_GRAPH_INPUT_NUMBER : IDS_GRAPH_INVALID_INPUT);
        return;
    }
    // Either end may not pass the other: an axis never turns over.
    if (CheckMaxMinValue(pos, text, isMax ? 1 : 0, isX) != 0) {
        OutPutErrorMessage(IDS_GRAPH_INVALID_INPUT);
        return;
    }
    SetAxisLimits(pos, text, isX, isMax);
}
