#pragma once
// CNumericEdit: an edit that takes only a number (see CNumericInput). Each
// accepted typed character is posted as kChanged; on losing the focus the
// text becomes the number within the bounds, in integer mode as typed
// without leading zeros, in decimal mode with its decimals.

#include "TW8400/dialogs/NumericInput.h"

class CNumericEdit : public CNumericInput {
public:
    CNumericEdit() = default;

    // -1: as many decimals as the value needs; 0 or more: that many.
    void SetDecimals(int n) { m_decimals = n; }
    int GetDecimals() const { return m_decimals; }

    void ValidateText() override;
    // Writes the value and checks it as a focus loss would.
    void SetValue(int value);
    void SetValue(int64_t value);
    void SetValue(double value);

protected:
    // The text without its selected part: what a typed character replaces.
    std::string TextForChar() const override;
    bool NotifiesTypedChar() const override { return true; }
    bool NotifiesOtherChange() const override { return false; }

private:
    int m_decimals = -1;
};
