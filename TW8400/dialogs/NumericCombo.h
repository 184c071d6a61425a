#pragma once
// CNumericCombo: a combo with an editable field that takes only a number
// (see CNumericInput), used for intervals in seconds. Characters are
// checked against the last accepted text; a change that was not typed is
// posted as kChanged. On losing the focus a decimal value is brought onto
// the interval rules the owner switched on and written with as many
// decimals as an interval of its size has.

#include "TW8400/dialogs/NumericInput.h"

class CNumericCombo : public CNumericInput {
public:
    CNumericCombo() = default;

    // Values of 1 or more become whole numbers.
    void SetRoundToWhole(bool on) { m_roundToWhole = on ? 1 : 0; }
    // Values below 1 other than the minimum become the minimum.
    void SetBelowOneToMinimum(bool on) { m_belowOneToMin = on ? 1 : 0; }
    // An odd whole part is lowered by one.
    void SetEvenWholePart(bool on) { m_evenWhole = on ? 1 : 0; }
    // Values below 1 drop to the next of 0.01, 0.02, 0.05, 0.1, 0.2, 0.5.
    void SetFastIntervalSnapping(bool on) { m_snapping = on ? 1 : 0; }
    // Values below 0.1 are written with two decimals.
    void SetTwoDecimalsBelowTenth(bool on) { m_twoDecimals = on ? 1 : 0; }
    bool IsBelowOneToMinimum() const { return m_belowOneToMin != 0; }
    bool IsEvenWholePart() const { return m_evenWhole != 0; }
    bool IsFastIntervalSnapping() const { return m_snapping != 0; }
    bool IsTwoDecimalsBelowTenth() const { return m_twoDecimals != 0; }

    void ValidateText() override;
    // Writes the value ("%.2f" below 0.1, "%.1f" below 1, else "%.0f") and
    // checks it as a focus loss would.
    void SetValue(double value);
    // The value after the rules and bounds, as ValidateText takes it.
    double ApplyRules(double value) const;
    // The text ValidateText writes for a value that passed the rules.
    std::string FormatValue(double value) const;

protected:
    std::string TextForChar() const override { return m_lastValid; }
    bool NotifiesTypedChar() const override { return false; }
    bool NotifiesOtherChange() const override { return true; }

private:
    int m_roundToWhole = 0;
    int m_belowOneToMin = 0;
    int m_evenWhole = 0;
    int m_snapping = 0;
    int m_twoDecimals = 0;
};
