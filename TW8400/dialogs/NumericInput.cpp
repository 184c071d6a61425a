/*
 * Keeps a dialog's line edit or combo to text that reads as a number. SubclassDlgItem has to come
 * first: it puts an event filter on the line edit and routes the control's change and focus-loss
 * notices here. A key passes through the filter to OnChar, which judges the one character; the
 * text that results reaches OnChange, which judges the whole and either records it in m_lastValid
 * or puts m_lastValid back. m_keyDown, set and cleared by the filter, tells OnChange whether a
 * change was typed. TellIfOutOfRange reads the text afresh when the dialog takes the value.
 */
#include "TW8400/dialogs/NumericInput.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>

#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Ui.h"

// Hands the field's keys to its object before the edit sees them.
class NumericKeyFilter : public QObject {
public:
    NumericKeyFilter(CNumericInput* input, QObject* parent) : QObject(parent), m_input(input) {}
    // The filter is a child of the line edit, so Qt can delete it with the edit while the field
    // lives on. Clearing m_filter keeps Detach from deleting it a second time.
    ~NumericKeyFilter() override
    {
        if (m_input)
            m_input->m_filter = nullptr;
    }
    void Forget() { m_input = nullptr; }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!m_input)
            return false;
        if (e->type() == QEvent::KeyRelease) {
            m_input->OnKeyUp();
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        m_input->OnKeyDown();
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // Keys without a character, such as the arrows, give an empty text and go to the edit
        // unchecked.
        if (text.size() != 1)
            return false;
        const char16_t c = text.at(0).unicode();
        // Editing and command keys are the edit's own; only characters are checked.
        if (c != CNumericInput::kBackspace && (c < 0x20 || c == 0x7F))
            return false;
        // OnChar takes a plain char. Cut to eight bits, U+0131 would become 0x31 and pass as the
        // digit 1.
        if (c >= 0x80) {
            platform::Beep();
            return true;
        }
        // True from an event filter swallows the key, so a refused character does not reach the
        // edit.
        return !m_input->OnChar(char(c));
    }

private:
    CNumericInput* m_input;
};

CNumericInput::CNumericInput() : m_decimalChar(LocaleDecimalChar()), m_minusChar(LocaleMinusChar()) {}

CNumericInput::~CNumericInput() { Detach(); }

bool CNumericInput::SubclassDlgItem(int id, platform::Dialog& dialog)
{
    // Runs before the id is checked, so a failed attach also leaves the field detached from its
    // former control.
    Detach();
    if (!dialog.HasControl(id))
        return false;
    m_dialog = &dialog;
    m_id = id;
    m_lastValid = dialog.GetText(id);
    if (QLineEdit* edit = LineEdit()) {
        auto* filter = new NumericKeyFilter(this, edit);
        edit->installEventFilter(filter);
        m_filter = filter;
    }
    dialog.Reflect(id, platform::Notify::Change, [this](platform::NotifyInfo&) { OnChange(); });
    dialog.Reflect(id, platform::Notify::KillFocus, [this](platform::NotifyInfo&) { ValidateText(); });
    return true;
}

void CNumericInput::Detach()
{
    if (m_filter) {
        static_cast<NumericKeyFilter*>(m_filter)->Forget();
        delete m_filter;
        m_filter = nullptr;
    }
    // Both handlers captured this, so they are replaced before the field can go away.
    if (m_dialog && m_dialog->HasControl(m_id)) {
        m_dialog->Reflect(m_id, platform::Notify::Change, nullptr);
        m_dialog->Reflect(m_id, platform::Notify::KillFocus, nullptr);
    }
    m_dialog = nullptr;
    m_id = 0;
}

QLineEdit* CNumericInput::LineEdit() const
{
    QWidget* w = m_dialog ? m_dialog->Control(m_id) : nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit;
    // A combo that is not editable has no line edit; null comes back and no key filter is
    // installed.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return nullptr;
}

void CNumericInput::SetLimitText(int chars)
{
    if (m_dialog)
        LimitText(*m_dialog, m_id, chars);
}

std::string CNumericInput::GetText() const { return m_dialog ? m_dialog->GetText(m_id) : std::string(); }

void CNumericInput::WriteBack(const std::string& text)
{
    // Recorded first: should SetText lead back into OnChange, the text to fall back on is already
    // the new one.
    m_lastValid = text;
    if (m_dialog)
        m_dialog->SetText(m_id, text);
}

void CNumericInput::Notify(uint16_t code)
{
    // Id 1000 with kChanged (0x69) gives 0x006903E8.
    if (m_dialog)
        m_dialog->Post(WM_COMMAND, (uintptr_t(code) << 16) | uintptr_t(m_id & 0xFFFF), 0);
}

bool CNumericInput::OnChar(char c)
{
    const std::string base = TextForChar();
    bool accepted = c == kBackspace || (c >= '0' && c <= '9');
    if (!accepted && m_allowDecimal && c == m_decimalChar)
        accepted = base.find(m_decimalChar) == std::string::npos;
    if (!accepted && m_allowMinus && c == m_minusChar)
        accepted = base.find(m_minusChar) == std::string::npos;
    if (!accepted) {
        platform::Beep();
        return false;
    }
    // The edit takes the character after the filter returns, so at this point the control still
    // holds the old text.
    if (NotifiesTypedChar())
        Notify(kChanged);
    return true;
}

void CNumericInput::OnChange()
{
    const std::string text = GetText();
    // An emptied field is allowed and leaves an empty text to fall back on.
    if (text.empty()) {
        m_lastValid.clear();
        return;
    }
    if (m_keyDown) {
        // Typing: each character passed the key check; only where a minus went is left.
        const size_t minus = text.find(m_minusChar);
        // A minus typed behind "12" gives "12-" with the minus at 2, and "12" is put back.
        if (minus == std::string::npos || minus == 0) {
            m_lastValid = text;
        } else {
            WriteBack(m_lastValid);
            platform::Beep();
        }
        return;
    }
    bool seenMark = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ok = c >= '0' && c <= '9';
        // "1.2.3" fails at its second mark.
        if (!ok && m_allowDecimal && c == m_decimalChar && !seenMark)
            ok = seenMark = true;
        if (!ok && m_allowMinus && c == m_minusChar && i == 0)
            ok = true;
        if (!ok) {
            WriteBack(m_lastValid);
            return;
        }
    }
    m_lastValid = text;
    if (NotifiesOtherChange())
        Notify(kChanged);
}

bool CNumericInput::IsZeroLike(const std::string& text) const
{
    return text.empty() || text == std::string(1, m_minusChar) || text == std::string(1, m_decimalChar);
}

double CNumericInput::ValueOf(const std::string& text) const { return LeadingDouble(text); }

std::string CNumericInput::StripSignAndZeros(std::string text, bool& minus) const
{
    minus = !text.empty() && text.front() == m_minusChar;
    if (minus)
        text.erase(0, 1);
    // "-007" gives "7" with minus set; "000" strips to nothing and comes back as the zero text.
    const size_t first = text.find_first_not_of('0');
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text.empty() ? ZeroText() : text;
}

bool CNumericInput::IsOutOfRange() const
{
    const std::string text = GetText();
    // An empty field counts as 0, so bounds of 1 to 9999 put it out of range.
    if (IsZeroLike(text))
        return m_allowDecimal ? (0.0 < m_dblMin || 0.0 > m_dblMax) : (0 < m_intMin || 0 > m_intMax);
    if (m_allowDecimal) {
        const double v = ValueOf(text);
        return v < m_dblMin || v > m_dblMax;
    }
    // Digits beyond what 64 bits hold are out of any range.
    bool minus = false;
    const std::string digits = StripSignAndZeros(text, minus);
    // Leading zeros are gone by now, so they do not count. Eighteen digits fit int64_t under
    // either sign, and the multiplication below cannot overflow.
    if (digits.size() > 18)
        return true;
    const int64_t v = LeadingInteger(digits) * (minus ? -1 : 1);
    return v < m_intMin || v > m_intMax;
}

std::string CNumericInput::RangeText() const
{
    char text[128];
    if (m_allowDecimal)
        std::snprintf(text, sizeof text, "%g to %g", m_dblMin, m_dblMax);
    else
        std::snprintf(text, sizeof text, "%lld to %lld", (long long)m_intMin, (long long)m_intMax);
    std::string out = text;
    // With a comma as the mark, "0.5 to 10" becomes "0,5 to 10".
    if (m_decimalChar != '.')
        std::replace(out.begin(), out.end(), '.', m_decimalChar);
    return out;
}

std::string CNumericInput::ClampedIntegerText(const std::string& text) const
{
    if (m_keepOutOfRange)
        return text;
    // Bounds of 1 to 100 turn "250" into "100" and "0" into "1"; "42" comes back untouched.
    const int64_t v = LeadingInteger(text);
    if (v < m_intMin)
        return std::to_string(m_intMin);
    if (v > m_intMax)
        return std::to_string(m_intMax);
    return text;
}

bool TellIfOutOfRange(CNumericInput& field, const std::string& what)
{
    // A detached field also answers false, and the caller goes on.
    if (!field.IsOutOfRange() || !field.GetDialog())
        return false;
    platform::Dialog& dialog = *field.GetDialog();
    dialog.SetFocus(field.GetDlgCtrlID());
    platform::GetUi().MessageBox(
        FillModuleString(IDS_TW8400_OUT_OF_RANGE, {what, field.GetText(), field.RangeText()}), dialog.Title(),
        platform::MB_OK | platform::MB_ICONWARNING);
    return true;
}
