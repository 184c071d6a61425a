/*
 * Turns presses, releases and refresh ticks into position requests and step changes. Init has to
 * come first, as it supplies the document, the record and the sample count; SetLayout fills the
 * rectangles that both hit testing and drawing read. Step, loop flag and position are read from
 * the window's record on each use, so a change made there elsewhere takes effect at once. A press
 * acts once and arms the repeat, Tick carries on the repeat and the run, and both hand their new
 * position to Request.
 */
#include "app/analysis/AutoRunCtrl.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

#include <algorithm>
#include <string>
#include <vector>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

constexpr platform::COLORREF kDarkGrey = 0x404040;
constexpr platform::COLORREF kGrey = 0x808080;
constexpr platform::COLORREF kLightGrey = 0xC0C0C0;

// Points of a symbol in sixteenths of the button.
std::vector<Point> Sixteenths(const Rect& r, std::initializer_list<Point> points)
{
    // Integer scaling keeps a symbol in proportion to its button: with left 100 and width 32, an x
    // of 12 lands on 100 + 12 * 32 / 16 = 124.
    std::vector<Point> out;
    for (const Point& p : points)
        out.push_back(Point{r.left + p.x * r.Width() / 16, r.top + p.y * r.Height() / 16});
    return out;
}

} // namespace

void CAutoRunCtrl::Init(CAnalyseDoc& doc, CTreeData* window)
{
    m_doc = &doc;
    m_window = window;
    m_count = doc.GetTotalSamples();
    m_intervalUs = doc.GetSamplingUs();
    // A recording of fewer than ten samples still steps by one.
    m_maxStep = std::max<int64_t>(m_count / 10, 1);
    if (!window)
        return;
    CTreeRecord& r = window->Record();
    // Zero stands for a step not yet set. A stored step of either sign is kept, since a negative
    // one runs backward.
    if (r.I64(kStepField) == 0) {
        // The samples of 0.1 s; an interval the file does not state steps by one.
        const int64_t step = m_intervalUs > 0 ? 100000 / m_intervalUs : 0;
        r.SetI64(kStepField, step > 0 ? step : 1);
    }
}

// Without a window the step reads as 0, which the run code takes as nothing to do.
int64_t CAutoRunCtrl::Step() const { return m_window ? m_window->Record().I64(kStepField) : 0; }

void CAutoRunCtrl::SetStep(int64_t step)
{
    if (m_window)
        m_window->Record().SetI64(kStepField, step);
}

bool CAutoRunCtrl::IsLoop() const { return m_window && m_window->Record().I32(kLoopField) != 0; }

int64_t CAutoRunCtrl::Position() const
{
    return m_window ? m_window->Record().I64(CAnalyseDoc::kDisplayCurrent) : 0;
}

void CAutoRunCtrl::Request(int64_t q)
{
    if (!m_doc)
        return;
    // The position is written even when it is the current one; the request code is raised just for
    // a real change, so the view is not asked for a needless move.
    m_doc->m_nRequestPos = q;
    if (q != Position())
        m_doc->m_nDispRequest = kRequestPosition;
}

// Each change is held at its limit. With 1000 samples, back by 5 from 3 asks for 0, and forward by
// 5 from 997 asks for 999.
void CAutoRunCtrl::Act(int b, int64_t amount)
{
    const int64_t p = Position();
    switch (b) {
    case kBack:
        Request(std::max<int64_t>(p - amount, 0));
        break;
    case kForward:
        Request(std::min<int64_t>(p + amount, m_count - 1));
        break;
    case kStepDown:
        SetStep(std::max<int64_t>(Step() - amount, 1));
        break;
    case kStepUp:
        SetStep(std::min<int64_t>(Step() + amount, m_maxStep));
        break;
    default:
        break;
    }
}

int CAutoRunCtrl::OnButtonDown(Point point)
{
    if (m_buttons[kRun].Contains(point)) {
        // The run button toggles: a press while running stops without moving the position.
        if (m_running) {
            m_running = 0;
            return 1;
        }
        m_running = 1;
        const int64_t s = Step();
        if (s == 0 || !m_window || m_count <= 0)
            return 1;
        // The first step at once; from either end it starts over at the other.
        const int64_t p = Position();
        // The sum is taken in 128 bits because a stored step may be near the int64 limit. With
        // 1000 samples and step 300, a start at 999 asks for 0, while a start at 900 gives 1200,
        // which is cut to 999 below and ends the run.
        __int128 q = s > 0 ? (p >= m_count - 1 ? 0 : __int128(p) + s) : (p <= 0 ? m_count - 1 : __int128(p) + s);
        if (s > 0 && q >= m_count) {
            q = m_count - 1;
            m_running = 0;
        } else if (s < 0 && q < 0) {
            q = 0;
            m_running = 0;
        }
        Request(int64_t(q));
        return 1;
    }
    for (int b = kBack; b <= kStepUp; ++b) {
        if (!m_buttons[size_t(b)].Contains(point))
            continue;
        // A second press on a button still marked as held lets it go instead of acting again.
        if (m_pressed == b) {
            m_pressed = 0;
            return 1;
        }
        // Arms the repeat before the first action. Tick raises the amount before using it, so the
        // first repeat acts by 2.
        m_repeatAmount = 1;
        m_repeatDelay = kRepeatDelay;
        m_pressed = b;
        Act(b, 1);
        return 1;
    }
    return 0;
}

// Letting go over any step button ends the hold, whichever one was pressed. A release elsewhere is
// not taken here; Tick notices it by asking for the mouse button's state.
int CAutoRunCtrl::OnButtonUp(Point point)
{
    for (int b = kBack; b <= kStepUp; ++b)
        if (m_buttons[size_t(b)].Contains(point)) {
            m_pressed = 0;
            return 1;
        }
    return 0;
}

int CAutoRunCtrl::Tick()
{
    int changed = 0;
    if (m_pressed != 0) {
        const bool held = m_buttonDown ? m_buttonDown() : platform::IsPrimaryMouseButtonDown();
        if (!held) {
            m_pressed = 0;
            changed = 1;
        } else if (m_repeatDelay > 0) {
            // Five ticks pass without action, the sixth acts by 2, the seventh by 3 and so on.
            --m_repeatDelay;
        } else {
            ++m_repeatAmount;
            Act(m_pressed, m_repeatAmount);
            changed = 1;
        }
    }
    // Read after the held button has acted, so a step changed in this tick already counts. When
    // both ask for a position in one tick, the run's request replaces the button's.
    const int64_t s = Step();
    if (m_running && s != 0 && m_window && m_count > 0) {
        // A step from a settings file may be any size: it wraps (or stops)
        // within the recording whatever it is.
        __int128 q = __int128(Position()) + s;
        if (s > 0 && q >= m_count) {
            if (IsLoop()) {
                // With 1000 samples, 950 plus a step of 100 gives 1050, which wraps to 50.
                q %= m_count;
            } else {
                q = m_count - 1;
                m_running = 0;
            }
        } else if (s < 0 && q < 0) {
            if (IsLoop()) {
                // The remainder of a negative number is negative in C++, hence the added count: 20
                // minus 100 gives -80, then 920. The outer remainder turns an exact multiple into
                // 0 rather than m_count.
                q = (q % m_count + m_count) % m_count;
            } else {
                q = 0;
                m_running = 0;
            }
        }
        Request(int64_t(q));
    }
    return changed;
}

void CAutoRunCtrl::SetLayout(int frameWidth, const Rect& bounds)
{
    m_frameWidth = frameWidth;
    m_bounds = bounds;
    const int w = bounds.Width(), h = bounds.Height();
    // Columns are 2, 3 and 2 sevenths wide: a width of 70 gives 20, 30 and 20. Divisions round
    // down, so an odd height leaves its last row of pixels unused.
    const int a = 2 * w / 7, b = 3 * w / 7, c = 5 * w / 7, half = h / 2;
    const int l = bounds.left, t = bounds.top;
    m_buttons[kBack] = Rect{l, t, l + a, t + half};
    m_buttons[kRun] = Rect{l + a, t, l + a + b, t + half};
    m_buttons[kForward] = Rect{l + c, t, l + c + a, t + half};
    m_buttons[kStepDown] = Rect{l, t + half, l + a, t + 2 * half};
    m_label = Rect{l + a, t + half, l + c, t + 2 * half};
    m_buttons[kStepUp] = Rect{l + c, t + half, l + c + a, t + 2 * half};
}

void CAutoRunCtrl::DrawButton(DrawContext& dc, int button) const
{
    const Rect& r = m_buttons[size_t(button)];
    const bool pressed = button == kRun ? m_running != 0 : m_pressed == button;
    // The thinnest frame gets a filled face whose edge colours swap when pressed; wider frames are
    // plain black and show no pressed state.
    if (m_frameWidth <= 1) {
        dc.FillSolidRect(r, platform::COLOR_BTNFACE_VALUE);
        if (pressed)
            dc.Draw3dRect(r, 0x000000, 0xFFFFFF);
        else
            dc.Draw3dRect(r, 0xFFFFFF, 0x000000);
    } else {
        DrawFrame3d(m_frameWidth - 1, dc, r, 0x000000, 0x000000);
    }
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, m_frameWidth, 0x000000});
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::SolidOf(button == kRun ? kDarkGrey : kGrey));
    auto polygon = [&](std::initializer_list<Point> points) {
        const std::vector<Point> p = Sixteenths(r, points);
        dc.Polygon(p.data(), int(p.size()));
    };
    switch (button) {
    case kRun:
        if (m_running)
            polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
        else
            polygon({{4, 3}, {12, 8}, {4, 13}});
        break;
    case kBack:
        polygon({{10, 3}, {2, 8}, {10, 13}});
        polygon({{14, 3}, {12, 3}, {12, 13}, {14, 13}});
        break;
    case kForward:
        polygon({{6, 3}, {14, 8}, {6, 13}});
        polygon({{2, 3}, {4, 3}, {4, 13}, {2, 13}});
        break;
    case kStepDown:
        polygon({{3, 7}, {13, 7}, {13, 9}, {3, 9}});
        break;
    case kStepUp:
        polygon({{3, 7}, {7, 7}, {7, 3}, {9, 3}, {9, 7}, {13, 7}, {13, 9}, {9, 9}, {9, 13}, {7, 13}, {7, 9}, {3, 9}});
        break;
    default:
        break;
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CAutoRunCtrl::Draw(DrawContext& dc) const
{
    // Bounds are empty until SetLayout has given the control an area.
    if (m_bounds.IsEmpty())
        return;
    for (int b = 0; b < kButtons; ++b)
        DrawButton(dc, b);
    dc.FillSolidRect(m_label, kLightGrey);
    const int h = m_label.Height();
    const int x = m_label.left + m_label.Width() / 2;
    // Caption and step each take half the label's height, centred on its quarter lines: a height
    // of 40 puts them at 10 and 30, each 20 high.
    const int height = std::max(1, h / 2);
    DrawDeviceText(dc, x, m_label.top + h / 4, 8, AnalyseString(IDS_ANA_STEP), 0x000000, height, true);
    DrawDeviceText(dc, x, m_label.top + 3 * h / 4, 8, std::to_string(int32_t(Step())), 0x000000, height, true);
}
