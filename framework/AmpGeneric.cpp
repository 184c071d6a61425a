// CAmpGeneric: a channel converted by the coefficients of its stored record.

#include "framework/AmpGeneric.h"

#include "framework/dialogs/AmpSetGenericDlg.h"

#include "platform/core/Text.h"

// Takes a channel's conversion coefficients from its record and keeps a second copy of that record
// as it was handed in. SetAmpInf fills the copy, SetIniDispInf restores the working record from
// it, and TakeFileCoeff moves A and B into m_a and m_b. Both apply methods reload these before
// they go on, so edits to the working record count from then.
CAmpGeneric::CAmpGeneric(int channel) : CAmp(channel)
{
    m_inf->Clear();
    m_saved = *m_inf;
    m_inf->SetAmpType(0);
    m_inf->SetInput(1);
    m_inf->SetComment("Generic");
    InitDispInf(1, 0);
}

CAmpGeneric::~CAmpGeneric() = default;

void CAmpGeneric::SetAmpInf(const AMP_INF& inf)
{
    m_saved = inf;
    CAmp::SetAmpInf(inf);
}

void CAmpGeneric::InitDispInf(int f1, int f2) { SetIniDispInf(m_inf->GetDispUpper(), f1, f2); }

void CAmpGeneric::TakeFileCoeff()
{
    m_a = m_inf->GetCoeffA();
    m_b = m_inf->GetCoeffB();
}

// With f1 at 0 nothing is touched. Otherwise changes made to the working record since SetAmpInf
// are dropped, so the coefficients must be read after the restore.
void CAmpGeneric::SetIniDispInf(double, int f1, int)
{
    if (f1 == 0)
        return;
    m_c = 1.0;
    m_d = 0.0;
    m_spare = 0.0;
    *m_inf = m_saved;
    TakeFileCoeff();
}

int CAmpGeneric::GetDispInf(DISP_RANGE& range)
{
    range.upper = m_inf->GetDispUpper();
    range.lower = m_inf->GetDispLower();
    range.color = m_inf->GetColor();
    range.unit = m_inf->GetFileUnit();
    return 1;
}

void CAmpGeneric::GetCalcUserCoeff()
{
    m_c = 1.0;
    m_d = 0.0;
    m_spare = 0.0;
    TakeFileCoeff();
}

int CAmpGeneric::GetCalcCoeff()
{
    GetCalcUserCoeff();
    return 1;
}

int CAmpGeneric::Apply()
{
    TakeFileCoeff();
    return DoCallBackFunc(6, 0);
}

int CAmpGeneric::ApplySetting()
{
    TakeFileCoeff();
    return CAmp::ApplySetting();
}

int CAmpGeneric::ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* messageWnd)
{
    // A window object may outlive its window, so both are tested.
    if (!GetSettingDlg() || !GetSettingDlg()->IsWindow()) {
        auto* window = new CAmpSetGenericDlg(parent);
        if (!window->Create(this, GetChannelNo(), parent, id, messageWnd)) {
            delete window;
            return 0;
        }
        SetSettingDlg(window);
    }
    GetSettingDlg()->ShowWindow(true);
    return CAmp::ShowAmpSetting(parent, id, messageWnd);
}
