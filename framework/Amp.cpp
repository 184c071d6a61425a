/*
 * Implements the common part of a measuring channel around one settings record. A sample passes
 * through two linear stages, the device's a and b and then the user's c and d; GetCalcCoeff folds
 * them into the single pair stored in the record. Changed settings reach an optional settings
 * window as posted messages, and requests to the host go through one callback. Several methods
 * return empty text or do nothing, and derived channels override them.
 */
#include "framework/Amp.h"

#include <cmath>
#include <cstdio>

#include "framework/AlarmTimerSource.h"
#include "framework/DeviceStrings.h"
#include "framework/Texts.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "platform/core/Strings.h"

namespace {

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(std::string text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t n = maxBytes;
    // Looks at the first byte to be dropped: if it continues a character, that character's start
    // must go too. Cutting "aé" (3 bytes) to 2 finds a continuation byte at 2, steps back to 1 and
    // leaves "a".
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

} // namespace

CAmp::CAmp(int channel) : m_inf(std::make_unique<AMP_INF>()), m_channel(channel)
{
    m_inf->SetTagForChannel(channel);
    m_inf->SetLength(AMP_INF::kBodyLength);
    // A negative code makes GetAmpUnitStr return the user's own unit text.
    m_inf->SetUnitCode(-1);
    m_inf->SetDecPoint(4);
}

CAmp::~CAmp()
{
    // Every hold timer is stopped before the entries go: a timer can no
    // longer reach this object once RemoveAlarmInf returns.
    CAmp::RemoveAlarmInf(0);
    // The derived part is already gone in this destructor, so a virtual call would end in this
    // class anyway; the qualified name says so.
    CAmp::DestroyAmpSetting();
}

void CAmp::SetQk5200Code(int code) { m_remoteUnitCode = code; }

void CAmp::SetAmpInf(const AMP_INF& inf)
{
    // A record of another amplifier type is ignored, and the caller gets no sign of it.
    if (inf.GetAmpType() != m_inf->GetAmpType())
        return;
    *m_inf = inf;
    // The copied record brings its own coefficients and file unit, so they are replaced by those
    // of this channel's stages.
    GetCalcCoeff();
    NotifySettingDlg();
}

void CAmp::GetAmpInf(AMP_INF& inf) const { inf = *m_inf; }
int CAmp::GetChannelNo() const { return m_channel; }

// Refreshes an existing window and gives it the stored enable and collect states. It creates none,
// and the show flag is set even without one.
int CAmp::ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* messageWnd)
{
    m_settingShow = 1;
    if (m_settingDlg) {
        m_settingDlg->UpdateDlgData(0);
        m_settingDlg->UpdateValueEnable(1);
        m_settingDlg->EnableDialog(m_settingDlgEnable);
        m_settingDlg->SetCollectStatus(m_collectStatus);
    }
    return 1;
}

int CAmp::HideAmpSetting(int apply)
{
    // Must come before the flag is cleared, because ApplySetting does nothing for a hidden window.
    // If the window refuses its values, it stays open.
    if (apply && ApplySetting() == 0)
        return 0;
    if (m_settingDlg && m_settingShow && m_settingDlg->IsWindow()) {
        m_settingDlg->ShowWindow(false);
        m_settingDlg->UpdateValueEnable(0);
    }
    m_settingShow = 0;
    return 1;
}

int CAmp::DestroyAmpSetting()
{
    if (!m_settingDlg)
        return 1;
    // On failure the pointer is kept, so the call can be repeated.
    if (m_settingDlg->IsWindow() && !m_settingDlg->DestroyWindow())
        return 0;
    delete m_settingDlg;
    m_settingDlg = nullptr;
    m_settingShow = 0;
    return 1;
}

void CAmp::SetSettingDlg(CAmpSetDlg* dlg)
{
    // Takes ownership and deletes the previous window. Without the second test, setting the same
    // pointer again would leave it dangling.
    if (m_settingDlg && m_settingDlg != dlg)
        delete m_settingDlg;
    m_settingDlg = dlg;
}

int CAmp::IsSettingShow() const { return m_settingShow; }

int CAmp::GetAmpSettingSize(CSize& size) const
{
    if (!m_settingDlg || !m_settingDlg->GetClientSize(size))
        return 0;
    return 1;
}

int CAmp::GetAmpType() const { return m_inf->GetAmpType(); }

void CAmp::EnableSettingDlg(int enable)
{
    m_settingDlgEnable = enable;
    if (m_settingDlg && m_settingDlg->IsWindow())
        m_settingDlg->Post(kMsgEnableSetting, enable != 0 ? 1 : 0, 0);
}

void CAmp::EnableSetting(int enable)
{
    m_settingEnable = enable;
    // The same message as in EnableSettingDlg; the last argument, -1 here and 0 there, sets the
    // two apart.
    if (m_settingDlg && m_settingDlg->IsWindow())
        m_settingDlg->Post(kMsgEnableSetting, uintptr_t(enable), -1);
}

std::string CAmp::GetAmpInfReadCmd(int n)
{
    if (n != 0)
        return {};
    char cmd[32];
    std::snprintf(cmd, sizeof cmd, "ICH %d", m_channel);
    return cmd;
}

// The text is ignored here; only the derived values are worked out again and the window is told to
// reload.
void CAmp::SetDataStr(const char*, int, int)
{
    GetCalcCoeff();
    NotifySettingDlg();
}

std::string CAmp::GetDataStr(int) { return {}; }
std::string CAmp::GetAmpInfoStr() { return {}; }
void CAmp::InitDispInf(int, int) {}

void CAmp::SetIniDispInf(double range, int f1, int f2)
{
    if (f1 == 0 && f2 == 0)
        return;
    double upper = range;
    double lower = m_inf->GetAmpType() == 8 ? 0.0 : -range;
    if (m_inf->GetUserScaleOn()) {
        const double x1 = m_inf->GetX1(), x2 = m_inf->GetX2();
        // A degenerate scale has no span to map the range through.
        if (x1 != x2) {
            // Half the span times the slope of the user scale, centred on zero. With range 10 and
            // points (1, 50) and (0, 0) this is 50 * 10 / 1, so the display runs from -500 to 500.
            const double s = (m_inf->GetY1() - m_inf->GetY2()) * ((upper - lower) * 0.5) / (x1 - x2);
            upper = s;
            lower = -s;
        }
    }
    m_inf->SetDispUpper(upper);
    m_inf->SetDispLower(lower);
}

void CAmp::SetAmpInputOn(int32_t input) { m_inf->SetInput(input); }
int32_t CAmp::GetAmpInputOn() const { return m_inf->GetInput(); }
void CAmp::SetColor(uint32_t color) { m_inf->SetColor(color); }

void CAmp::SetAmpEnable(int on)
{
    if (on == 0)
        m_inf->SetInput(0);
    else if (m_inf->GetInput() == 0)
        m_inf->SetInput(1);
}

int CAmp::GetAmpEnable() const { return m_inf->GetInput() != 0 ? 1 : 0; }
int CAmp::GetStdUnitCode() const { return -1; }

double CAmp::RoundFractionPart(double x, int n) const
{
    // Half a unit is added away from zero and the conversion then cuts towards zero: -1.25 with n
    // = 1 gives -12.5, then -13, then -1.3.
    const double p = std::pow(10.0, n);
    const double scaled = x >= 0 ? x * p + 0.5 : x * p - 0.5;
    // Beyond 2^63 a double has no fraction left to round, and the integer
    // conversion would be undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return x;
    return double(int64_t(scaled)) / p;
}

// With a = 2, b = 1, c = 10 and d = 5, a raw 3 becomes 7 and then 75.
double CAmp::Calc(int32_t raw) const { return (double(raw) * m_a + m_b) * m_c + m_d; }
double CAmp::Calc(double x) const { return (m_a * x + m_b) * m_c + m_d; }

// Undoes Calc from the outside in: 75 becomes 70, 7, 6 and 3 with the same numbers. A gain of 0 is
// skipped instead of divided by, and the result is then no true inverse.
double CAmp::RevCalc(double y) const
{
    double t = y - m_d;
    if (m_c != 0.0)
        t /= m_c;
    double u = t - m_b;
    if (m_a != 0.0)
        u /= m_a;
    return u;
}

int CAmp::GetRangeStrList(std::vector<std::string>& list)
{
    list.clear();
    return 0;
}

std::string CAmp::GetAmpUnitStr()
{
    // This getter can change the record: a remote unit code without user scaling resets the unit
    // code to 0, the standard unit.
    if (m_remoteUnitCode != 0 && m_inf->GetUserScaleOn() == 0)
        m_inf->SetUnitCode(0);
    const int32_t code = m_inf->GetUnitCode();
    if (code >= 0)
        return GetUnitStr(code == 0 ? GetStdUnitCode() : code);
    return m_inf->GetUserUnit();
}

std::string CAmp::GetChannelComment() const { return m_inf->GetComment(); }

int CAmp::GetDispInf(DISP_RANGE& range)
{
    range.upper = m_inf->GetDispUpper();
    range.lower = m_inf->GetDispLower();
    range.color = m_inf->GetColor();
    range.unit = CutUtf8(GetAmpUnitStr(), 15);
    return 1;
}

std::string CAmp::GetValueHdrStr() { return {}; }

std::string CAmp::GetValueDispFormat()
{
    std::string format = DeviceString(IDS_VALUE_DISP_FORMAT);
    return format.empty() ? std::string("%12.4f") : format;
}

void CAmp::DispValue(const char* text)
{
    if (m_settingDlg)
        m_settingDlg->DispValue(text);
    if (m_valueDlg)
        m_valueDlg->DispValue(text);
}

void CAmp::DispValue(double value)
{
    if (m_settingDlg)
        m_settingDlg->DispValue(value);
    if (m_valueDlg)
        m_valueDlg->DispValue(value);
}

// The line through (x1, y1) and (x2, y2): with (10, 100) and (0, 20), x = 5 gives 20 + 80 * 5 / 10
// = 60. Two equal x values give 0 instead of a division by zero.
double CAmp::UserConversion(double x1, double x2, double y1, double y2, double x) const
{
    if (x1 == x2)
        return 0.0;
    return y2 + (y1 - y2) * (x - x2) / (x1 - x2);
}

double CAmp::UserConversion(double x) const
{
    return UserConversion(m_inf->GetX1(), m_inf->GetX2(), m_inf->GetY1(), m_inf->GetY2(), x);
}

// The way back along the same line: 60 gives 0 + 40 * 10 / 80 = 5.
double CAmp::UserRevConversion(double x1, double x2, double y1, double y2, double y) const
{
    if (y1 == y2)
        return 0.0;
    return x2 + (y - y2) * (x1 - x2) / (y1 - y2);
}

double CAmp::UserRevConversion(double y) const
{
    return UserRevConversion(m_inf->GetX1(), m_inf->GetX2(), m_inf->GetY1(), m_inf->GetY2(), y);
}

// Sets only c and d; the record keeps its old coefficients until GetCalcCoeff runs.
void CAmp::GetCalcUserCoeff()
{
    switch (m_inf->GetUserScaleMode()) {
    case 0:
        PhysConv_InOutToAB(m_inf->GetX1(), m_inf->GetX2(), m_inf->GetY1(), m_inf->GetY2(), m_c, m_d);
        break;
    case 1:
        m_c = m_inf->GetUserGain();
        m_d = m_inf->GetUserOffset();
        break;
    default:
        m_c = 1.0;
        m_d = 0.0;
        break;
    }
    m_spare = 0.0;
}

int CAmp::GetCalcCoeff()
{
    // Multiplies out (raw * a + b) * c + d. For 2, 1, 10 and 5 this stores 20 and 15, and raw 3
    // again gives 75.
    m_inf->SetCoeffA(m_a * m_c);
    m_inf->SetCoeffB(m_b * m_c + m_d);
    m_inf->SetFileUnit(GetAmpUnitStr());
    return 1;
}

int CAmp::UpdateUserScale(int notify)
{
    GetCalcCoeff();
    InitDispInf(0, 1);
    // Comes last, so that the reload message is posted only after coefficients and display range
    // are updated.
    if (notify)
        NotifySettingDlg();
    return 1;
}

std::string CAmp::GetCurrentRngStr() { return {}; }
std::string CAmp::GetCurrentModeStr() { return {}; }
std::string CAmp::GetLPFilterStr() { return {}; }
std::string CAmp::GetLPFilterStr(int) { return {}; }

int CAmp::GetLPFStrList(std::vector<std::string>& list)
{
    list.clear();
    // A derived class lists a handful of filters; the bound only guards
    // against one that never ends its list.
    for (int i = 0; i < 1000; ++i) {
        std::string text = GetLPFilterStr(i);
        // The first empty text ends the list, so a derived class must number its filters from 0
        // without gaps.
        if (text.empty())
            break;
        list.push_back(std::move(text));
    }
    return int(list.size());
}

int CAmp::IsWaitCursorRequier() { return DoCallBackFunc(13, 0); }

void CAmp::SetCollectStatus(int status, int toWindow)
{
    m_collectStatus = status;
    if (m_settingDlg && m_settingDlg->IsWindow() && toWindow)
        m_settingDlg->SetCollectStatus(status);
}

int CAmp::GetCollectStatus()
{
    if (m_settingDlg)
        m_collectStatus = m_settingDlg->GetCollectStatus();
    return m_collectStatus;
}

int CAmp::Apply() { return DoCallBackFunc(6, 0); }
int CAmp::ApplyAll() { return DoCallBackFunc(6, 1); }

int CAmp::ApplySetting()
{
    // Nothing to apply counts as success; only a window that refuses gives 0.
    if (!m_settingDlg || !m_settingShow || !m_settingDlg->IsWindow())
        return 1;
    return m_settingDlg->Apply() != 0 ? 1 : 0;
}

int CAmp::DoCallBackFunc(uint32_t code, int32_t param)
{
    // Without a callback each request is answered with 1, so Apply then reports success.
    if (!m_callBack)
        return 1;
    return m_callBack(m_channel, code, param, m_callBackUser);
}

void CAmp::SetCallBackFunc(AmpCallBack func, void* user)
{
    m_callBack = func;
    m_callBackUser = user;
}

uint32_t CAmp::SetItemData(uint32_t value)
{
    m_itemData = value;
    return value;
}

uint32_t CAmp::GetItemData() const { return m_itemData; }
void CAmp::SetOpenMode(int mode) { m_openMode = mode; }
int CAmp::GetOpenMode() const { return m_openMode; }
int CAmp::IsModDeviceVal() const { return m_modDeviceVal; }
int CAmp::GetDecPoint() const { return m_inf->GetDecPoint(); }
void CAmp::SetDecPoint(int n) { m_inf->SetDecPoint(n); }

// The settings window is not copied: a channel owns its window, and two owners would delete it
// twice.
CAmp& CAmp::operator=(const CAmp* src)
{
    // Assigning a channel to itself must stop here, since clearing the alarms below would empty
    // the list about to be copied.
    if (!src || src == this)
        return *this;
    *m_inf = *src->m_inf;
    m_channel = src->m_channel;
    m_openMode = src->m_openMode;
    m_callBackUser = src->m_callBackUser;
    m_settingShow = src->m_settingShow;
    m_derivedWord = src->m_derivedWord;
    m_a = src->m_a;
    m_b = src->m_b;
    m_c = src->m_c;
    m_d = src->m_d;
    m_spare = src->m_spare;
    m_settingDlgEnable = src->m_settingDlgEnable;
    m_itemData = src->m_itemData;
    m_collectStatus = src->m_collectStatus;
    m_modDeviceVal = src->m_modDeviceVal;
    m_settingEnable = src->m_settingEnable;
    // Ends this channel's own hold timers before their entries are replaced.
    RemoveAlarmInf(0);
    std::vector<tAlarmCond> alarms;
    {
        // Copied to a local list first, so that this function never holds both channels' locks;
        // two channels assigned to each other at once could otherwise deadlock.
        platform::Lock lock(src->m_timerLock);
        alarms = src->m_alarms;
    }
    // A hold timer belongs to the channel that started it: the copy starts
    // with none, else its entries would stay held for good.
    for (tAlarmCond& a : alarms)
        a.timerId = 0;
    {
        platform::Lock lock(m_timerLock);
        m_alarms = std::move(alarms);
    }
    m_callBack = src->m_callBack;
    return *this;
}

void CAmp::NotifySettingDlg()
{
    if (m_settingDlg)
        m_settingDlg->Post(kMsgReloadSetting, 0, 0);
}
