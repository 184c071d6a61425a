/*
 * Settles the text of a number field. ValidateText reads it, normalises it by decimal or integer
 * mode, writes it back and reports kValidated. The SetValue overloads write their text first and
 * then run the same check, so a value set by the program ends up in the same form as a typed one.
 */
#include "TW8400/dialogs/NumericEdit.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdio>

#include "platform/ui/Dialog.h"

std::string CNumericEdit::TextForChar() const
{
    std::string text = GetText();
    if (QLineEdit* edit = LineEdit(); edit && edit->hasSelectedText()) {
        // Qt counts characters; the text is ASCII once it passed the checks,
        // and anything else is cut where the selection says.
        const QString all = edit->text();
        // With 23 selected in 1234, the typed character is judged against 14.
        const QString rest = all.left(edit->selectionStart()) + all.mid(edit->selectionEnd());
        text = rest.toStdString();
    }
    return text;
}

void CNumericEdit::ValidateText()
{
    std::string text = GetText();
    if (IsZeroLike(text))
        text = ZeroText();
    if (m_allowDecimal) {
        double v = ValueOf(text);
        if (!m_keepOutOfRange)
            v = std::clamp(v, m_dblMin, m_dblMax);
        if (v == 0)
            v = 0; // no "-0"
        char buf[400];
        if (m_decimals >= 0) {
            // The cap of 30 keeps the text within the buffer: a double has at most 309 whole
            // digits.
            std::snprintf(buf, sizeof buf, "%.*f", std::min(m_decimals, 30), v);
            text = buf;
        } else {
            std::snprintf(buf, sizeof buf, "%f", v);
            text = buf;
            const size_t mark = text.find(m_decimalChar);
            // Only a text with a mark is trimmed, or 100 would lose its zeros. 2.500000 becomes
            // 2.5, and 3.000000 is cut to the mark and gets one zero back.
            if (mark != std::string::npos) {
                text.erase(text.find_last_not_of('0') + 1);
                if (text.back() == m_decimalChar)
                    text += '0';
            }
        }
    } else {
        bool minus = false;
        text = StripSignAndZeros(text, minus);
        if (minus && text != "0")
            text.insert(text.begin(), '-');
        text = ClampedIntegerText(text);
    }
    WriteBack(text);
    Notify(kValidated);
}

void CNumericEdit::SetValue(int value)
{
    if (m_dialog)
        m_dialog->SetText(m_id, std::to_string(value));
    ValidateText();
}

void CNumericEdit::SetValue(int64_t value)
{
    if (m_dialog)
        m_dialog->SetText(m_id, std::to_string(value));
    ValidateText();
}

void CNumericEdit::SetValue(double value)
{
    char buf[400];
    // Six decimals are kept: 0.1234567 goes in as 0.123457, even if more are set.
    std::snprintf(buf, sizeof buf, "%f", value);
    if (m_dialog)
        m_dialog->SetText(m_id, buf);
    ValidateText();
}
