// Axis ranges, tick series and number texts of the spectrum graph.
#include "graph/GraphicsGraphWave.h"

#include "framework/Texts.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>

#include "analysis/Wave.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"
#include "platform/ui/DrawContext.h"

namespace {

// Nudges that keep a value computed as a whole number from falling just below it.
constexpr double kTickEpsilon = 1e-7;
constexpr double kLogEpsilon = 1.1920929e-7;
// The exponent of an axis that starts at 0.
constexpr int kZeroExponent = -5;

bool Usable(double v) { return std::isfinite(v); }

} // namespace

void CGraphicsGraphWave::CalcScale(CGraphArea& area, const CWave* wave) const
{
    if (!wave || !wave->GetAvailable())
        return;
    CRectDouble& r = area.m_range;
    if (m_valueModeX != SCALE_VALUE_AUTO) {
        r.m_maxX = m_specMaxX;
        r.m_minX = m_specMinX;
    } else {
        r.m_maxX = wave->GetMaxValueX();
        // A logarithmic axis starts one frequency step up, never at 0.
        r.m_minX = m_scaleModeX == SCALE_MODE_LINEAR ? wave->GetMinValueX() : wave->GetDeltaValueX();
    }
    if (m_valueModeY == SCALE_VALUE_SPECIFIED) {
        r.m_maxY = m_specMaxY;
        r.m_minY = m_specMinY;
        return;
    }
    int index = wave->GetMaxValuePointY();
    if (m_valueModeY >= SCALE_VALUE_AUTO_IN_X_RANGE && m_valueModeX != SCALE_VALUE_AUTO)
        index = wave->GetMaxValuePointY2();
    const double peak = std::abs(wave->GetYComplexData(index));
    r.m_maxY = GetConvenientSizeMax(peak); // 1e-6 for a peak of 0
    r.m_minY = m_scaleModeY == SCALE_MODE_LINEAR ? 0.0 : std::pow(10.0, std::log10(r.m_maxY) - 3.0);
}

int CGraphicsGraphWave::GetLinearTick(double min, double max, double& first, double& step, double& majorStep) const
{
    first = step = majorStep = 0.0;
    const double range = max - min;
    if (!Usable(min) || !Usable(max) || !Usable(range) || range <= 0.0)
        return 0;
    const bool sameSign = (min >= 0 && max >= 0) || (min <= 0 && max <= 0);
    const double f = sameSign ? range : std::max(std::fabs(min), std::fabs(max));
    const double g = std::log10(f);
    const double h = std::trunc(g >= 0 ? g + kLogEpsilon : g - kLogEpsilon);
    const double unit = std::pow(10.0, h == g ? h - 1 : h);
    const double m = f / unit;
    if (m <= 0.5) {
        step = unit / 20;
        majorStep = unit / 10;
    } else if (m <= 1) {
        step = unit / 10;
        majorStep = unit / 2;
    } else if (m <= 2) {
        step = unit / 5;
        majorStep = unit;
    } else if (m <= 5) {
        step = unit / 2;
        majorStep = unit;
    } else {
        step = unit;
        majorStep = 5 * unit;
    }
    if (std::trunc(range / step) > 10) {
        step *= 2;
        if (majorStep == step)
            majorStep *= 5;
    }
    int count = int(std::trunc(range / step + kTickEpsilon)) + 1;
    if (!sameSign)
        ++count;
    first = step * std::trunc(min / step + kTickEpsilon);
    if (min > 0)
        first += step;
    return count;
}

int CGraphicsGraphWave::GetLinearTickSimple(double min, double max, double& first, double& step,
                                            double& majorStep) const
{
    first = step = majorStep = 0.0;
    if (min == max || !Usable(max - min))
        return 0;
    step = (max - min) / 4;
    majorStep = max - min;
    first = min;
    return 4;
}

double CGraphicsGraphWave::LogTickValue(int exponent, int d)
{
    const int decade = d >= 0 ? d / 10 : -((-d + 9) / 10);
    const int digit = d - decade * 10;
    return (1 + digit) * std::pow(10.0, exponent + decade);
}

int CGraphicsGraphWave::GetLogTick(double min, double max, int& exponent, int& first) const
{
    // Values at or below 0 have no logarithm: such a lower end starts the
    // axis at 1e-5, and such an upper end leaves it without ticks.
    exponent = kZeroExponent;
    first = 0;
    if (!Usable(min) || !Usable(max) || !(max > 0.0))
        return -1;
    if (!(min > 0.0))
        min = std::pow(10.0, kZeroExponent);
    // The first tick is the smallest digit x 10^e at or above min, the last
    // the largest at or below max, with e the decade each lies in (floor:
    // a minimum of 2 starts its own decade, not the one below).
    const double lmin = std::log10(min);
    exponent = int(std::floor(lmin));
    const double leadMin = std::pow(10.0, lmin - exponent); // in [1, 10)
    first = int(std::ceil(leadMin - 1e-9)) - 1;
    if (first >= 10) {
        first -= 10;
        ++exponent;
    }
    const double lmax = std::log10(max);
    const int top = int(std::floor(lmax));
    const double leadMax = std::pow(10.0, lmax - top);
    const int lastDigit = std::clamp(int(std::floor(leadMax + 1e-9)), 1, 10) - 1;
    const long long last = (long long)(top - exponent) * 10 + lastDigit;
    return int(std::clamp<long long>(last - first, -1, std::numeric_limits<int>::max() / 2));
}

std::string CGraphicsGraphWave::GetScaleValue(double value, int digits)
{
    digits = std::clamp(digits, 0, 20);
    const double a = std::fabs(value);
    const bool fixed = a == 0.0 || (a >= 0.0001 && a < 10000.0);
    char text[64];
    std::snprintf(text, sizeof text, fixed ? "%.*f" : "%.*e", digits, value);
    std::string s = text;
    if (!fixed && s.size() >= 3) {
        // Exponents keep two digits: a three-digit one with a leading zero loses it.
        const size_t e = s.find_last_of("eE");
        if (e != std::string::npos && s.size() - e == 5 && s[e + 2] == '0')
            s.erase(e + 2, 1);
    }
    return DropSignOfZero(s);
}

std::string CGraphicsGraphWave::GetDataUnitString(const std::string& unit) const
{
    if (unit.empty())
        return {};
    switch (m_fftType) {
    case 1: return unit + "^2";
    case 4: return unit + "^2/Hz";
    default: return unit;
    }
}

platform::Font CGraphicsGraphWave::MakeScaleFont(platform::DrawContext& dc)
{
    constexpr int kMaxPoints = 144;
    const std::string ini = GetIniFileName();
    platform::Font font;
    font.face = platform::ProfileGetString("DISPLAY", "SCALE_DRAW_FONT_FACE_NAME", "System", ini);
    int style = platform::ProfileGetInt("DISPLAY", "SCALE_DRAW_FONT_STYPE_OF_NUMBER", 0, ini);
    int size = platform::ProfileGetInt("DISPLAY", "SCALE_DRAW_FONT_SIZE", 8, ini);
    style = std::max(style, 0);
    if (style > 3)
        style = 0;
    font.weight = (style & 1) ? platform::FW_BOLD : platform::FW_NORMAL;
    font.italic = (style & 2) != 0;
    if (size < 1)
        size = 8;
    size = std::min(size, kMaxPoints);
    font.height = std::max(1, size * dc.GetDeviceCaps(platform::LOGPIXELSY) / 72);
    return font;
}
