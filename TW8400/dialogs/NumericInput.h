#pragma once
// CNumericInput: what the two number fields of the instrument's dialogs
// share (CNumericEdit, CNumericCombo). Attached to a dialog's edit or combo,
// it lets only digits, one decimal mark and a leading minus be typed, puts
// back the last accepted text when something else lands in the field, and
// rewrites the text as a number within its bounds when the field loses
// the focus. It tells the dialog by posting WM_COMMAND with the field's id
// in the low word and a code in the high word: kValidated once the text
// was checked and written back, kChanged after an accepted change.

#include <cstdint>
#include <limits>
#include <string>

class QObject;
class QLineEdit;

namespace platform {
class Dialog;
}

class CNumericInput {
public:
    static constexpr uint32_t WM_COMMAND = 0x0111;
    static constexpr uint16_t kValidated = 0x68;
    static constexpr uint16_t kChanged = 0x69;
    static constexpr char kBackspace = 8;

    CNumericInput();
    virtual ~CNumericInput();
    CNumericInput(const CNumericInput&) = delete;
    CNumericInput& operator=(const CNumericInput&) = delete;

    // Attaches to control id of dialog (made already); false when there is none.
    bool SubclassDlgItem(int id, platform::Dialog& dialog);
    void Detach();
    int GetDlgCtrlID() const { return m_id; }
    platform::Dialog* GetDialog() const { return m_dialog; }

    // The rules; the owner sets them once the field is attached.
    void SetAllowDecimal(bool on) { m_allowDecimal = on ? 1 : 0; }
    void SetAllowMinus(bool on) { m_allowMinus = on ? 1 : 0; }
    void SetIntRange(int64_t low, int64_t high)
    {
        m_intMin = low;
        m_intMax = high;
    }
    void SetIntMin(int64_t low) { m_intMin = low; }
    void SetIntMax(int64_t high) { m_intMax = high; }
    void SetRange(double low, double high)
    {
        m_dblMin = low;
        m_dblMax = high;
    }
    void SetMin(double low) { m_dblMin = low; }
    void SetMax(double high) { m_dblMax = high; }
    bool IsDecimal() const { return m_allowDecimal != 0; }
    int64_t GetIntMin() const { return m_intMin; }
    int64_t GetIntMax() const { return m_intMax; }
    double GetMin() const { return m_dblMin; }
    double GetMax() const { return m_dblMax; }
    // At most chars characters can be typed.
    void SetLimitText(int chars);
    // A number typed outside the bounds stays as typed when the field is
    // checked (it is not moved into them): the dialog refuses it, saying
    // so, where it takes the value (IsOutOfRange, RangeText).
    void SetKeepOutOfRange(bool on) { m_keepOutOfRange = on; }
    // The text's number lies outside the field's bounds.
    bool IsOutOfRange() const;
    // The bounds as a user reads them ("1 to 9999").
    std::string RangeText() const;

    // The field's events as the control delivers them (tests call them too).
    // A typed character: false when it is refused (it is dropped with a beep).
    bool OnChar(char c);
    void OnKeyDown() { m_keyDown = 1; }
    void OnKeyUp() { m_keyDown = 0; }
    bool IsKeyDown() const { return m_keyDown != 0; }
    // The text changed (typed, pasted or dropped).
    void OnChange();
    // Checks the text, writes it back and posts kValidated.
    virtual void ValidateText() = 0;

    const std::string& GetLastValidText() const { return m_lastValid; }
    char GetDecimalChar() const { return m_decimalChar; }
    char GetMinusChar() const { return m_minusChar; }
    std::string GetText() const;

protected:
    // The text the typed character would land in.
    virtual std::string TextForChar() const = 0;
    // The edit has an accepted character posted as kChanged, the combo a
    // change that was not typed.
    virtual bool NotifiesTypedChar() const = 0;
    virtual bool NotifiesOtherChange() const = 0;
    // The line edit of the control, where keys arrive.
    QLineEdit* LineEdit() const;
    // Writes text without asking the checks again; it becomes the last valid text.
    void WriteBack(const std::string& text);
    void Notify(uint16_t code);
    // The zero text of the mode, for an empty text, a lone minus or a lone mark.
    std::string ZeroText() const { return m_allowDecimal ? "0.0" : "0"; }
    bool IsZeroLike(const std::string& text) const;
    // The text with its marks as from_chars reads them.
    double ValueOf(const std::string& text) const;
    // The integer mode's text: within the bounds, as "%lld" when moved.
    std::string ClampedIntegerText(const std::string& text) const;
    // Without a leading minus (minus set when there was one) and leading zeros.
    std::string StripSignAndZeros(std::string text, bool& minus) const;

    platform::Dialog* m_dialog = nullptr;
    int m_id = 0;
    int m_allowDecimal = 1;
    int m_allowMinus = 1;
    int64_t m_intMin = std::numeric_limits<int64_t>::min();
    double m_dblMin = -std::numeric_limits<double>::max();
    int64_t m_intMax = std::numeric_limits<int64_t>::max();
    double m_dblMax = std::numeric_limits<double>::max();
    int m_keyDown = 0;
    std::string m_lastValid;
    char m_decimalChar = '.';
    char m_minusChar = '-';
    bool m_keepOutOfRange = false;

private:
    QObject* m_filter = nullptr; // owned by the line edit
    friend class NumericKeyFilter;
};

// Where a dialog takes the value of field, labelled what: a number out of
// the field's range is refused with a message saying the range (true), the
// focus going to the field; the dialog takes nothing of it and stays.
bool TellIfOutOfRange(CNumericInput& field, const std::string& what);
