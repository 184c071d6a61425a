/*
 * Steps a decimal number held as text in an edit control. The spin's arrow reports arrive through
 * a handler registered on the dialog, and CheckValue parses the edit, steps, clamps and rewrites
 * it. SubclassDlgItem has to attach the pair first, and arrows are ignored until SetRange has run.
 */
#include "framework/dialogs/SpinButtonCtrlEx.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/Texts.h"
#include "platform/ui/Dialog.h"

CSpinButtonCtrlEx::~CSpinButtonCtrlEx() { Detach(); }

bool CSpinButtonCtrlEx::SubclassDlgItem(int id, int buddyId, platform::Dialog& dialog)
{
    if (!dialog.HasControl(id) || !dialog.HasControl(buddyId))
        return false;
    Detach();
    m_dialog = &dialog;
    m_id = id;
    m_buddy = buddyId;
    // Only the arrows show: the value lives in the buddy. The arrows step
    // without end; the value's own range is ours.
    if (auto* spin = qobject_cast<QSpinBox*>(dialog.Control(id))) {
        if (QLineEdit* text = spin->findChild<QLineEdit*>())
            text->setVisible(false);
        spin->setFocusPolicy(Qt::NoFocus);
        spin->setRange(INT_MIN / 2, INT_MAX / 2);
        spin->setValue(0);
    }
    dialog.Reflect(id, platform::Notify::DeltaPos, [this](platform::NotifyInfo& info) { OnDeltaPos(info.item); });
    return true;
}

void CSpinButtonCtrlEx::Detach()
{
    // The registered handler captures this, so it must be cleared before the object goes or moves
    // to another control.
    if (m_dialog && m_dialog->HasControl(m_id))
        m_dialog->Reflect(m_id, platform::Notify::DeltaPos, nullptr);
    m_dialog = nullptr;
    m_id = m_buddy = 0;
}

void CSpinButtonCtrlEx::SetRange(double min, double max, double step)
{
    m_min = min;
    m_max = max;
    m_step = step;
    m_rangeSet = true;
    if (m_dialog && m_dialog->IsCreated() && m_dialog->HasControl(m_buddy))
        CheckValue(0);
}

std::string CSpinButtonCtrlEx::FormatForStep(double step)
{
    // Written as a negation so that NaN is caught too; log10 of zero or less has no finite result
    // to cast to int.
    if (!(step > 0) || !std::isfinite(step))
        return "%g";
    // Digits of the step: its decimal places below 10, its width from 10 on.
    const int digits = static_cast<int>(std::trunc(std::log10(step)));
    char format[16];
    // A step of 0.01 has digits -2 and gives "%.2f"; 100 has digits 2 and gives "%2.0f".
    if (digits < 1)
        std::snprintf(format, sizeof format, "%%.%df", -digits);
    else
        std::snprintf(format, sizeof format, "%%%d.0f", digits);
    return format;
}

bool CSpinButtonCtrlEx::CheckValue(int delta)
{
    if (!m_dialog)
        return false;
    const std::string text = m_dialog->GetText(m_buddy);
    double value = StrToDouble(text.c_str());
    // Delta counts downwards: -1 with a step of 0.5 turns 2 into 2.5.
    if (delta != 0)
        value -= delta * m_step;
    // Judged before the clamp hides it; std::clamp needs min not above max.
    const bool inside = value >= m_min && value <= m_max;
    value = std::clamp(value, m_min, m_max);
    m_dialog->SetText(m_buddy, DoubleToStr(value, FormatForStep(m_step).c_str()));
    return inside;
}

void CSpinButtonCtrlEx::OnDeltaPos(int upSteps)
{
    // Until SetRange runs, min and max are both 0 and a click would clamp the value to 0.
    if (!m_rangeSet || !m_dialog)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(m_dialog->Control(m_buddy)); edit && edit->isReadOnly())
        return;
    // The classic control reports the up arrow as a step of -1.
    CheckValue(-upSteps);
}
