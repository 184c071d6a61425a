#include "app/analysis/AutoRunCtrl.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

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
    std::vector<Point> out;
    for (const Point& p : points)
        out.push_back(Point{r.left + p.x * r.Width() / 16, r.top + p.y * r.Height() / 16});
    return out;
}

} // namespace

void CAutoRunCtrl::Init(const CAnalyseDoc& doc, CTreeData* window)
{
    m_window = window;
    m_count = doc.GetTotalSamples();
    m_intervalUs = doc.GetSamplingUs();
    m_maxStep = m_count / 10;
    if (!window)
        return;
    CTreeRecord& r = window->Record();
    if (r.I64(kStepField) == 0) {
        const int64_t step = m_intervalUs > 0 ? 100000 / m_intervalUs : 0;
        r.SetI64(kStepField, step > 0 ? step : 1);
    }
}

int64_t CAutoRunCtrl::Step() const { return m_window ? m_window->Record().I64(kStepField) : 0; }

void CAutoRunCtrl::SetLayout(int frameWidth, const Rect& bounds)
{
    m_frameWidth = frameWidth;
    m_bounds = bounds;
    const int w = bounds.Width(), h = bounds.Height();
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
    if (m_bounds.IsEmpty())
        return;
    for (int b = 0; b < kButtons; ++b)
        DrawButton(dc, b);
    dc.FillSolidRect(m_label, kLightGrey);
    const int h = m_label.Height();
    const int x = m_label.left + m_label.Width() / 2;
    const int height = std::max(1, h / 2);
    DrawDeviceText(dc, x, m_label.top + h / 4, 8, AnalyseString(IDS_ANA_STEP), 0x000000, height, true);
    DrawDeviceText(dc, x, m_label.top + 3 * h / 4, 8, std::to_string(int32_t(Step())), 0x000000, height, true);
}
