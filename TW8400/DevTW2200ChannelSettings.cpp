// CDevTW2200: its channels: creating and reading them from the instrument,
// taking a changed channel record and sending it, switching channels off,
// the channels' callbacks and the live values the settings windows show.
// Reading and sending run on the command worker; the user-interface thread
// only queues and waits, never longer than kCommandDoneWaitMs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/UnitList.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageTarget.h"

namespace {

constexpr int kAmpKind = 100;
// Last-error codes of the framework's table.
constexpr int kErrorSettingSend = 5;
constexpr int kErrorUnitRead = 11;
constexpr int kErrorWaitTimeout = 34;
// Notice to the owner: a channel's settings changed.
constexpr uintptr_t kNoticeChannelChanged = 6;
// AMP_INF fields of the instrument's channel.
constexpr size_t kBurnOutFlag = 94;
// How long a window's live-value request waits for a busy worker.
constexpr int kLiveRequestWaitMs = 1;
// A channel window's request for the live value of its input (the low
// seven bits of the request; the channel in the high half).
constexpr int32_t kLiveValueRequest = 5;
// A live value reads away at most this many scans of a unit, for at most this long.
constexpr int kLiveDrainReads = 4097;
constexpr int64_t kLiveDrainMs = 400;

// Parses a non-negative decimal number; false for anything else.
bool ParseDecimal(const char* text, int length, int32_t& out)
{
    if (!text || length <= 0)
        return false;
    int64_t v = 0;
    for (int i = 0; i < length && text[i]; ++i) {
        if (text[i] < '0' || text[i] > '9' || v > 100000000)
            return false;
        v = v * 10 + (text[i] - '0');
    }
    out = int32_t(v);
    return true;
}

} // namespace

// ---- the channel list shown ----

void CDevTW2200::ReloadCurrentAmpList()
{
    std::lock_guard hold(m_modalListLock);
    if (CAmpListDlgBase* list = CurrentAmpList(); list && list->IsWindow())
        list->Post(kMsgReloadSetting, 0, 0);
}

// ---- waiting on the worker ----

int CDevTW2200::QueueAndWait(int code, const char* text)
{
    // A signal left from an earlier command must not end this wait at once.
    if (m_ampEvent)
        m_ampEvent->Reset();
    if (!SetCommand(code, text, text ? int(std::strlen(text)) : 0, -1))
        return 0;
    if (!m_ampEvent)
        return 1;
    // The signal may still be an earlier command's, set after the reset
    // above while the worker was finishing it: the command is done only
    // once the worker has given the command slot back, which it does last.
    const bool done = m_ampEvent->Wait(kCommandDoneWaitMs) && BusyWait(kCommandDoneWaitMs) == 0;
    m_ampEvent->Reset();
    if (!done) {
        SetLastError(kErrorWaitTimeout);
        PutErrorLog("CDevTW2200: command %d not done within %d ms\n", code, kCommandDoneWaitMs);
        return -1;
    }
    return 1;
}

// ---- channel creation and reading ----

int CDevTW2200::AmpReadProc(int64_t mask, int64_t mask2)
{
    m_readMask2 = mask2 != 0 ? mask2 : mask;
    const int channels = m_model.channelSlots;
    if (m_amps.size() < size_t(channels))
        m_amps.resize(size_t(channels), nullptr);
    const size_t units = size_t(std::max<int32_t>(GetScannerNum(), m_scanner.GetUnitTableSize()) + 1);
    m_unitReadout.assign(units, CAmpTW2200General::UnitReadout());
    m_unitReadoutValid.assign(units, 0);
    const bool noHardware = m_driver && m_driver->GetNoHardware();
    bool commonRead = false;
    for (int ch = 1; ch <= channels; ++ch) {
        CAmp*& slot = m_amps[size_t(ch - 1)];
        delete slot;
        slot = nullptr;
        if (mask & 1) {
            slot = CreateAmp(kAmpKind, ch);
            if (slot) {
                slot->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
                slot->InitDispInf(0, 1);
            }
        }
        mask >>= 1; // arithmetic: the top bit stands for every later channel
        auto* amp = dynamic_cast<CAmpTW2200General*>(slot);
        if (!amp)
            continue;
        InitTriggerInf_Amp(ch);
        const int32_t unit = GetScannerNo(ch);
        if (IsScannerUsable(unit) && (!commonRead || ch == Get1stChOnUnit(unit))) {
            const bool ok = m_driver && unit >= 0 && size_t(unit) < units &&
                            CAmpTW2200General::TW2GetAmpInfCommon(*m_driver, unit, m_unitReadout[size_t(unit)]);
            if (ok) {
                m_unitReadoutValid[size_t(unit)] = 1;
                commonRead = true;
            } else if (!noHardware) {
                SetLastError(kErrorUnitRead);
                CountEnableAmp();
                return -1;
            }
        }
        if (amp->TW2GetAmpFromTW2200() == 12 && !noHardware) {
            CountEnableAmp();
            return -1;
        }
        // The record carries its unit into a recording, whose analysis
        // knows the units only from there.
        amp->SetModule(m_scanner.SetToAmp(ch));
    }
    CountEnableAmp();
    SetChDataIndex();
    return 0;
}

int CDevTW2200::LoadAmpSetting(const char* text)
{
    if (!text)
        return 0;
    const int done = QueueAndWait(1001, text);
    if (done == 0)
        return 0;
    ReloadCurrentAmpList();
    ChangeAmp();
    return done > 0 ? 1 : 0;
}

// ---- changing a channel record ----

int CDevTW2200::SetAmpInf_Check(int ch, AMP_INF* inf)
{
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp || !inf)
        return 0;
    const int32_t unit = GetScannerNo(ch);
    const int32_t unitType = GetScannerType(unit);
    const bool inTable = unit >= 0 && unit < m_scanner.GetUnitTableSize();
    if (inTable && CAmpTW2200General::IsSupportedType(unitType, inf->GetAmpType()))
        return 1;
    amp->SetInputType(CAmpTW2200General::INPUT_NONE);
    amp->ReNewInputType();
    amp->SetConversionOn(0);
    amp->SetUserUnit("");
    amp->GetAmpInf(*inf);
    return 0;
}

int CDevTW2200::SetAmpInf(int ch, AMP_INF& inf)
{
    if (ch < 1 || ch > GetAmpNum())
        return 0;
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp)
        return 0;
    // A record the unit cannot take is not applied; the caller gets the
    // channel's own record back and a failure.
    if (!SetAmpInf_Check(ch, &inf)) {
        ChangeAmpList();
        return 0;
    }
    amp->SetInputType(inf.GetAmpType());
    int result = CDevice::SetAmpInf(ch, inf);
    if (result && inf.GetAmpType() != 0 && IsScannerUsable(GetScannerNo(ch)) && m_openMode == 1)
        result = AmpCallBackProc(ch, 6, 0);
    ChangeAmpList();
    return result;
}

void CDevTW2200::ChangeAmpList() { SetChDataIndex(); }

void CDevTW2200::ChangeAmp()
{
    if (m_owner && m_noticeMsg != 0 && m_noticeMsg != uint32_t(-1))
        m_owner->Post(m_noticeMsg, kNoticeChannelChanged, m_index);
}

int CDevTW2200::SendAmpSetCmd(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp)
        return 0;
    if (!amp->TW2SetAmpInf())
        return -1;
    if (CAmpSetDlg* dlg = amp->GetSettingDlg(); dlg && dlg->IsWindow())
        dlg->Post(kMsgReloadSetting, 0, 0);
    ReloadCurrentAmpList();
    return 0;
}

int CDevTW2200::AmpSettingApplyProc(int ch)
{
    if (m_openMode != 1 || GetRecState() != 0 || GetDeviceStatus() == 3 || !IsScannerUsable(GetScannerNo(ch)))
        return 0;
    int result = 0;
    if (CAmpTW2200General* amp = GetAmp(ch)) {
        CAmpSetDlg* dlg = GetSettingChannel() == ch ? amp->GetSettingDlg() : nullptr;
        if (dlg)
            dlg->UpdateValueEnable(0);
        SetAmpListDispValue(0);
        SetUpdateValueEnableSuspend();
        if (SendAmpSetCmd(ch) < 0) {
            SetLastError(kErrorSettingSend);
            m_refusedChannel = ch;
            result = -1;
        } else {
            ChangeAmp();
        }
        SetUpdateValueEnableResume();
        if (dlg)
            dlg->UpdateValueEnable(1);
        SetAmpListDispValue(1);
    }
    ChangeAmpList();
    return result;
}

void CDevTW2200::GetChannelType(int32_t unit, TW2DRV_INF_CHANNELINPUT out[kUnitChannels]) const
{
    const int32_t first = Get1stChOnUnit(unit);
    for (int i = 0; i < kUnitChannels; ++i) {
        const int ch = first + i;
        out[i] = TW2DRV_INF_CHANNELINPUT();
        out[i].word[0] = ch;
        if (first < 1 || ch > int(m_amps.size()))
            continue;
        const auto* amp = dynamic_cast<const CAmpTW2200General*>(m_amps[size_t(ch - 1)]);
        if (!amp)
            continue;
        out[i] = amp->GetInputForSend();
        out[i].word[0] = ch;
    }
}

void CDevTW2200::GetChannelGauge(int32_t unit, double out[kUnitChannels]) const
{
    const int32_t first = Get1stChOnUnit(unit);
    for (int i = 0; i < kUnitChannels; ++i) {
        const int ch = first + i;
        out[i] = 0.0;
        if (first < 1 || ch > int(m_amps.size()))
            continue;
        if (const auto* amp = dynamic_cast<const CAmpTW2200General*>(m_amps[size_t(ch - 1)]))
            out[i] = amp->GetGaugeForSend();
    }
}

void CDevTW2200::GetChannelBalance(int32_t unit, int32_t out[kUnitChannels]) const
{
    const int32_t first = Get1stChOnUnit(unit);
    for (int i = 0; i < kUnitChannels; ++i) {
        const int ch = first + i;
        out[i] = 0;
        if (first < 1 || ch > int(m_amps.size()))
            continue;
        if (const auto* amp = dynamic_cast<const CAmpTW2200General*>(m_amps[size_t(ch - 1)]))
            out[i] = amp->GetBalance();
    }
}

const CAmpTW2200General::UnitReadout* CDevTW2200::GetUnitReadout(int32_t unit) const
{
    if (unit < 0 || size_t(unit) >= m_unitReadout.size() || !m_unitReadoutValid[size_t(unit)])
        return nullptr;
    return &m_unitReadout[size_t(unit)];
}

bool CDevTW2200::IsSettingApplyLocked() const
{
    auto* self = const_cast<CDevTW2200*>(this); // the state getters take their locks
    return self->GetRecState() != 0 || self->GetDeviceStatus() == 3 || self->GetMonitorFlag() != 0;
}

// ---- channel enable ----

int CDevTW2200::SetAmpEnable(int ch, int on)
{
    // Only switching off is sent: it changes the channel's input to None.
    if (on || ch < 1 || ch > GetAmpNum() || !GetAmp(ch))
        return 0;
    char text[16];
    std::snprintf(text, sizeof text, "0%d", ch);
    // The worker changes the channel's settings and sends them: the caller
    // waits, so that nothing reads the channel while it changes.
    // A channel the instrument did not take stays on.
    return QueueAndWait(10, text) > 0 && GetAmpEnable(ch) == 0 ? 1 : 0;
}

int CDevTW2200::AmpEnableProc(const char* text, int length)
{
    int32_t ch = 0;
    if (!text || length < 2 || !ParseDecimal(text + 1, length - 1, ch))
        return -1;
    const bool on = text[0] == '1';
    CAmpTW2200General* amp = ch >= 1 && ch <= GetAmpNum() ? GetAmp(ch) : nullptr;
    if (!amp)
        return -1;
    AMP_INF* inf = amp->GetAmpInfPtr();
    if (!on) {
        AMP_INF before;
        amp->GetAmpInf(before);
        inf->SetInput(0);
        if (amp->GetInputType() != CAmpTW2200General::INPUT_NONE) {
            amp->SetInputType(CAmpTW2200General::INPUT_NONE);
            amp->SetConversionOn(0);
            amp->SetUserUnit("");
        }
        SetUpdateValueEnableSuspend();
        const int sent = AmpSettingApplyProc(ch);
        SetUpdateValueEnableResume();
        if (sent < 0) {
            // The instrument did not take it: the channel stays as it was.
            amp->SetAmpInf(before);
            return -1;
        }
        amp->RenewDlgBkup();
    } else {
        inf->SetInput(1);
    }
    CDevice::SetAmpEnable(ch, on ? 1 : 0);
    return 0;
}

int CDevTW2200::GetEnableAmpCount()
{
    int count = 0;
    for (int ch = 1; ch <= GetAmpNum(); ++ch) {
        const CAmpTW2200General* amp = GetAmp(ch);
        count += amp && amp->GetInputType() != CAmpTW2200General::INPUT_NONE && amp->GetAmpEnable() ? 1 : 0;
    }
    return count;
}

// ---- callbacks of the channels ----

int CDevTW2200::AmpCallBackProc(int channel, uint32_t code, int32_t value)
{
    switch (code) {
    case 5: {
        if (value == 108 || !m_connected)
            break;
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        if (QueueAndWait(2, text) == 0)
            return 0;
        break;
    }
    case 6: {
        CAmpTW2200General* amp = GetAmp(channel);
        if (m_openMode == 2 && amp && amp->GetUnitCode() == 0) {
            amp->GetAmpInfPtr()->SetFileUnit(GetUnitCodeName(amp->GetDefaultUnit()).substr(0, 9));
            if (CAmpListDlgBase* list = CurrentAmpList())
                list->UpdateDlgData(1);
        }
        if (amp)
            amp->GetAmpInfPtr()->SetI32(kBurnOutFlag, GetBurnOutSetting());
        if (m_openMode != 1)
            break;
        // The framework would wait up to twelve seconds a channel for an
        // "all channels" apply; here every wait has the one bound.
        amp = GetAmp(channel);
        if (amp)
            amp->UpdateUserScale(0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", channel);
        const int done = QueueAndWait(value == 1 ? 4 : 3, text);
        return done > 0 ? 1 : 0;
    }
    case 7: {
        const int ch = channel == 0 ? 1 : channel;
        // A channel without an input has no live value. Its input type is
        // read here, on the window's thread that edits it, never on the
        // worker.
        if ((value & 0x7F) == kLiveValueRequest)
            if (CAmpTW2200General* amp = GetAmp(ch); !amp || amp->GetInputType() == CAmpTW2200General::INPUT_NONE)
                return 0;
        char text[24];
        std::snprintf(text, sizeof text, "%d", int32_t(uint32_t(value) | (uint32_t(ch) << 16)));
        // A window asks again shortly: while the worker is busy the request
        // is dropped rather than holding the window up.
        if (!SetCommand(9, text, int(std::strlen(text)), kLiveRequestWaitMs))
            return 0;
        break;
    }
    default:
        break;
    }
    return CDevice::AmpCallBackProc(channel, code, value);
}

int CDevTW2200::AmpSettingApplyCmdSendReq(int32_t value)
{
    if ((value & 0x7F) != kLiveValueRequest)
        return 0;
    const int ch = int(uint32_t(value) >> 16);
    // (The window asks only for channels with an input: their settings are
    // the window's to read.)
    CAmpTW2200General* amp = ch >= 1 ? GetAmp(ch) : nullptr;
    if (!amp)
        return 0;
    const int32_t unit = GetScannerNo(ch);
    int32_t values[kUnitChannels];
    const int read = DMY_GetInstantVal(unit, values);
    if (read == 0) {
        const int place = GetChannelNo(ch);
        // Only the count leaves the worker: converting it reads the channel's
        // settings, which an open window edits on its own thread. The window
        // scales and converts the input's own value itself (its unsaved
        // scaling and unit may differ from the channel's).
        m_lastInstantCount = values[place - 1];
        m_lastInstantChannel = ch;
        amp->DispCount(values[place - 1]);
    } else if (read == 12) {
        DMY_OpenDevice();
    }
    return 0;
}

// ---- live values ----

void CDevTW2200::DMY_InitInstantVal()
{
    std::lock_guard hold(m_instantLock);
    std::memset(m_instantVal, 0, sizeof m_instantVal);
}

void CDevTW2200::KeepInstantValues(const int32_t values[kUnitChannels])
{
    std::lock_guard hold(m_instantLock);
    std::memcpy(m_instantVal, values, sizeof m_instantVal);
}

int32_t CDevTW2200::GetInstantValue(int place) const
{
    std::lock_guard hold(m_instantLock);
    return place >= 0 && place < kUnitChannels ? m_instantVal[place] : 0;
}

double CDevTW2200::GetLastInstantValue()
{
    const int ch = m_lastInstantChannel.load();
    CAmpTW2200General* amp = ch >= 1 ? GetAmp(ch) : nullptr;
    return amp ? amp->Data_Scale_Calculate(*amp->GetAmpInfPtr(), m_lastInstantCount.load()) : 0.0;
}

int CDevTW2200::DMY_GetInstantVal(int32_t unit, int32_t values[kUnitChannels])
{
    if (!m_driver || !DMY_IsRecording() || !IsScannerUsable(unit))
        return 12;
    return DMY_ReqRealTimeInput(unit, values);
}

int CDevTW2200::DMY_GetInstantVal(int32_t unit)
{
    int32_t values[kUnitChannels] = {};
    const int r = DMY_GetInstantVal(unit, values);
    if (r == 0)
        KeepInstantValues(values);
    return r == 12 ? 0 : r;
}

int CDevTW2200::DMY_ReqRealTimeInput(int32_t unit, int32_t values[kUnitChannels])
{
    TW2DRV_INF_UNIT_DATA data;
    const int r = m_driver->ReadUnitData(unit, data);
    if (r != 0)
        return r;
    // The unit hands its scans out oldest first, and it scans faster than a
    // window asks: the value shown is the newest, the one read before the
    // unit has none newer. The reads are bounded; what is left is read away
    // by the next request.
    TW2DRV_INF_UNIT_DATA newest = data;
    const int64_t until = platform::MonotonicMs() + kLiveDrainMs;
    for (int reads = 1; reads < kLiveDrainReads && platform::MonotonicMs() < until; ++reads) {
        if (m_driver->ReadUnitData(unit, data) != 0)
            break;
        newest = data;
    }
    for (int i = 0; i < kUnitChannels; ++i)
        values[i] = newest.data[i]; // sign-extended
    return 0;
}

bool CDevTW2200::DMY_CloseDevice() { return m_driver && m_driver->StopMeasureMode(0) != 0; }

// ---- values read: extremes and alarms ----

int32_t CDevTW2200::GetMaxVal(int ch)
{
    const CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetMaxVal() : 0;
}

int32_t CDevTW2200::GetMinVal(int ch)
{
    const CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetMinVal() : 0;
}

void CDevTW2200::DoRelatedAmp(const int16_t* sample, bool valueCallBack)
{
    if (!sample)
        return;
    for (int i = 0; i < GetDataChannelCount(); ++i) {
        const int ch = GetDataChannel(i);
        CAmpTW2200General* amp = GetAmp(ch);
        if (!amp || amp->GetInputType() == CAmpTW2200General::INPUT_NONE || !amp->GetAmpEnable())
            continue;
        amp->TakeExtremes(sample[i]);
        if (valueCallBack)
            CheckAlarmCondition(ch, sample[i]);
    }
}

int CDevTW2200::CheckAlarmCondition(int ch, int16_t raw)
{
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp)
        return 0;
    platform::Lock lock(m_alarmLock);
    amp->CheckAlarmCondition(amp->Calc(int32_t(raw)));
    return 1;
}

// ---- what the instrument told of itself ----

std::string CDevTW2200::GetProductType() const
{
    if (!m_settings.typeText.empty() || m_openMode != 2)
        return m_settings.typeText;
    return m_common->GetDeviceType();
}

std::string CDevTW2200::GetROMVersion() const { return m_settings.typeText2; }

std::string CDevTW2200::GetSerial() const
{
    if (!m_settings.serialText.empty() || m_openMode != 2)
        return m_settings.serialText;
    return m_common->GetSerialNo();
}

// ---- channel texts ----

CAmpTW2200General* CDevTW2200::GetAmp(int ch)
{
    if (ch < 1 || size_t(ch) > m_amps.size())
        return nullptr;
    return dynamic_cast<CAmpTW2200General*>(m_amps[size_t(ch - 1)]);
}

std::string CDevTW2200::GetAmpTypeStr(int type)
{
    if (!GetAmp(1))
        return CAmpTW2200General::GetInputTypeName(CAmpTW2200General::INPUT_NONE);
    return CAmpTW2200General::GetInputTypeName(type);
}

int32_t CDevTW2200::GetRange(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetRange() : 0;
}

std::string CDevTW2200::GetRangeStr(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetRangeName() : CAmpTW2200General::GetInputTypeName(CAmpTW2200General::INPUT_NONE);
}

int32_t CDevTW2200::GetIsScale(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetConversionOn() : 0;
}

std::string CDevTW2200::GetUnitStr(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    return amp ? amp->GetAmpUnitStr() : std::string();
}
