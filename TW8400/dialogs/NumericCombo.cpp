/*
 * Brings the number in an interval combo onto the rules its owner switched on. In decimal mode
 * ValidateText sends the value through ApplyRules and FormatValue before writing it back; in
 * integer mode these rules are passed over. SetValue writes its text and then takes the same path.
 */
#include "TW8400/dialogs/NumericCombo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Dialog.h"

// The order matters: 4.6 is rounded to 5 and then lowered to 4, and the bounds come after both, so
// a minimum of 5 brings it back to 5.
double CNumericCombo::ApplyRules(double v) const
{
    if (m_roundToWhole && v >= 1)
        v = std::floor(v + 0.5);
    if (m_belowOneToMin && v < 1 && v != m_dblMin)
        v = m_dblMin;
    if (m_evenWhole) {
        const double odd = std::fmod(std::trunc(v), 2.0);
        if (odd > 0)
            v -= odd;
    }
    v = std::clamp(v, m_dblMin, m_dblMax);
    if (m_snapping && v < 1) {
        // Each open band drops to its lower step.
        static constexpr double kSteps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0};
        // Strict comparisons leave the steps themselves alone: 0.07 drops to 0.05, and 0.05 stays.
        for (size_t i = 0; i + 1 < std::size(kSteps); ++i)
            if (v > kSteps[i] && v < kSteps[i + 1]) {
                v = kSteps[i];
                break;
            }
    }
    return v;
}

std::string CNumericCombo::FormatValue(double v) const
{
    char buf[400];
    // 0.05 is written as 0.05 with two decimals switched on and as 0.1 without.
    if (v < 1) {
        if (m_twoDecimals && v < 0.1)
            std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
        else
            std::snprintf(buf, sizeof buf, "%.1f", std::round(v * 10) / 10);
    } else {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    }
    return buf;
}

void CNumericCombo::ValidateText()
{
    std::string text = GetText();
    if (IsZeroLike(text))
        text = ZeroText();
    bool minus = false;
    text = StripSignAndZeros(text, minus);
    // Completes "5" to "5.0" and ".5" to "0.5", with the field's own mark. The text cannot be
    // empty after the first step, so front() is valid.
    if (m_allowDecimal) {
        if (text.find(m_decimalChar) == std::string::npos)
            text += std::string(1, m_decimalChar) + "0";
        if (text.front() == m_decimalChar)
            text.insert(text.begin(), '0');
    }
    if (minus && text != "0" && text != std::string("0") + m_decimalChar + "0")
        text.insert(text.begin(), m_minusChar);
    if (m_allowDecimal) {
        double v = ApplyRules(ValueOf(text));
        if (v == 0)
            v = 0; // no "-0.0"
        text = FormatValue(v);
    } else {
        text = ClampedIntegerText(text);
    }
    WriteBack(text);
    Notify(kValidated);
}

void CNumericCombo::SetValue(double value)
{
    char buf[400];
    // A value of 1 or more loses its fraction before any rule sees it: 12.7 is written as 13.
    std::snprintf(buf, sizeof buf, value < 0.1 ? "%.2f" : value < 1 ? "%.1f" : "%.0f", value);
    if (m_dialog)
        m_dialog->SetText(m_id, buf);
    ValidateText();
}
