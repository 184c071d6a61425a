// CDevice: construction, identity, channels, sampling and the small defaults.

#include "framework/Device.h"

#include <cstdio>
#include <cstring>

#include "framework/Amp.h"
#include "framework/DevConnect.h"
#include "framework/DeviceStrings.h"
#include "framework/RingRecBuff.h"
#include "framework/Settings.h"
#include "framework/dialogs/DevSetDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"


// Supplies the base behaviour of a device, which a device class overrides where its instrument
// differs. Channel numbers start at 1 and channel n sits in m_amps at n - 1, while the common
// record m_common holds the data type, data format and recorded channel count that sizing and
// conversion work from. SetChDataIndex and CountEnableAmp turn the channels' enable flags into the
// sample layout, so both have to run again after a flag changes, before anything relies on that
// layout. Raw samples pass through the Calc overloads to the channel's amplifier. State shared
// with the worker is read and written under small separate locks, one access at a time.
CDevice::CDevice()
    : m_common(std::make_unique<DEVICE_COMMON>()),
      m_cmdText(new char[kCommandTextCapacity + 1]()),
      m_answer(new char[kAnswerCapacity + 1]()),
      m_dataBuffer(new char[kDataBufferCapacity + 1]())
{
    // SetRecordMode and the other setters called here are virtual, but during construction the
    // versions of this class run, so an override in a device class does not take part in this
    // set-up.
    SetRecordMode(0);
    const int32_t wait = platform::ProfileGetInt("SYSTEM", "SET_CMD_WAIT_TIMEOUT", 0, GetIniFileName());
    // Zero keeps the default; a negative value would mean no bound at all.
    m_cmdWaitTimeout = wait > 0 ? wait : 10000;
    // Monitoring starts with the same bound as a command wait, so this must follow the line that
    // settles the command time-out.
    m_monitorTimeout = m_cmdWaitTimeout;
    m_blockBufSize = GetBlockBufSizeSetting();
    SetDlgStartMode(0);
    SetLastError(0);
    SetCancelFlg(0);
}

CDevice::~CDevice()
{
    CloseBase();
    // A worker that outlived Close was told to end; the events and buffers it
    // uses go only after it has (a device class closes in its own destructor,
    // so no command of it runs any more).
    if (m_worker.IsRunning()) {
        // The wait has no bound, because the members the worker uses are destroyed right after
        // this body. The second CloseBase then releases what the first one had to leave for the
        // running worker.
        WaitForWorkerEnd();
        CloseBase();
    }
    // The vector owns its amplifiers through raw pointers, so they are deleted by hand. An empty
    // slot is null, and deleting null does nothing.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.clear();
    DeleteAllDeviceData();
}

// ---- identity and files ----

void CDevice::SetSaveDir(const char* dir) { m_saveDir = dir ? dir : ""; }
// The getter returns a copy, so a later SetFileName or RenameDataFile does not change what the
// caller holds.
std::string CDevice::GetFileName() { return m_fileName; }

// Only the remembered name changes: no file is moved here, and the old name is merely checked for
// null. Unlike SetFileName, this leaves the save folder as it was.
int CDevice::RenameDataFile(const char* from, const char* to)
{
    if (!from || !to)
        return 0;
    m_fileName = to;
    return 1;
}

// The save folder follows the record file name: the folder of its full
// path, or the name as given when it has no file part.
void CDevice::SetFileName(const char* path)
{
    // A null path counts as an empty name, which clears both the file name and the save folder.
    const std::string name = path ? path : "";
    const std::string full = name.empty() ? std::string() : platform::FullPath(name);
    // The folder is taken only from a full path of at most 260 characters that ends in a file
    // part. Otherwise the given name itself becomes the save folder.
    if (!full.empty() && full.size() <= 260 && !platform::FileName(full).empty())
        SetSaveDir(platform::FileDir(full).c_str());
    else
        SetSaveDir(name.c_str());
    m_fileName = name;
}

int32_t CDevice::GetDeviceCode() { return m_common->GetDeviceCode(); }
std::string CDevice::GetDeviceTypeStr()
{
    // The returned string is built while the lock is held, so a window cannot see a half-written
    // type while the worker stores the one it read from the instrument.
    platform::Lock lock(m_commonLock);
    return m_common->GetDeviceType();
}

std::string CDevice::GetDeviceSerialNoStr()
{
    platform::Lock lock(m_commonLock);
    return m_common->GetSerialNo();
}

void CDevice::SetDevTypeStr(const std::string& type)
{
    platform::Lock lock(m_commonLock);
    m_common->SetDeviceType(type);
}

void CDevice::SetDevSerialNoStr(const std::string& serial)
{
    platform::Lock lock(m_commonLock);
    m_common->SetSerialNo(serial);
}
void CDevice::SetDevComment(const char* comment)
{
    platform::Lock lock(m_commonLock);
    m_common->SetComment(comment ? comment : "");
}

std::string CDevice::GetDevComment()
{
    platform::Lock lock(m_commonLock);
    return m_common->GetComment();
}

DEVICE_TIME CDevice::GetRecStartTime() { return m_common->GetRecStartTime(); }
DEVICE_TIME CDevice::GetRecEndTime() { return m_common->GetRecEndTime(); }
void CDevice::SetTriggerAddr(int64_t addr)
{
    // The trigger address is written by the worker while windows read it, hence the lock in both
    // the setter and the getter.
    platform::Lock lock(m_commonLock);
    m_common->SetTriggerAddr(addr);
}

int64_t CDevice::GetTriggerAddr()
{
    platform::Lock lock(m_commonLock);
    return m_common->GetTriggerAddr();
}

std::string CDevice::GetDevAddrStr()
{
    const uint32_t addr = m_common->GetInterfaceAddress();
    char text[32];
    // The interface type decides how the address word is read: as four octets for type 0, as a
    // port number for type 1, and not at all for types 3 to 5. Type 2 and unknown types give an
    // empty string.
    switch (m_common->GetInterfaceType()) {
    case 0: // network byte order: the first octet is the lowest byte
        // The lowest byte is printed first, so 0x04030201 yields the octets 1, 2, 3, 4 in that
        // order. The longest result has 15 characters and fits the buffer.
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", addr & 0xFF, (addr >> 8) & 0xFF, (addr >> 16) & 0xFF,
                      (addr >> 24) & 0xFF);
        return text;
    case 1:
        std::snprintf(text, sizeof text, "COM%d", int32_t(addr));
        return text;
    case 3:
        return "IEEE1394";
    case 4:
        return "PCI";
    case 5:
        return "PCMCIA";
    default:
        return {};
    }
}

// The index lives in three places, the member, the common record and the record's tag, and this is
// where they are kept in step. Setting one alone would let a saved header disagree with the
// device.
void CDevice::SetIndex(int index)
{
    m_index = index;
    m_common->SetIndex(index);
    m_common->SetTagForIndex(index);
}

int CDevice::GetIndex() { return m_index; }
int CDevice::IsOpen() { return m_open; }
int CDevice::IsConnect() { return m_connected; }
int CDevice::IsInited() { return m_inited; }
int CDevice::GetOpenMode() { return m_openMode; }
// An open mode of 1 means measuring, 2 analysing and 3 repairing; the field starts at 0, for which
// all three queries answer 0.
int CDevice::IsAnalyzeMode() { return m_openMode == 2; }
int CDevice::IsMeasureMode() { return m_openMode == 1; }
int CDevice::IsRepairMode() { return m_openMode == 3; }

// ---- channels ----

int CDevice::GetMaxAmpNum() { return m_maxAmpNum; }
// This counts slots, including null ones, so a number up to GetAmpNum is not proof that the
// channel exists. IsAmpExist also checks the slot.
int CDevice::GetAmpNum() { return int(m_amps.size()); }
int CDevice::IsAmpExist(int ch) { return IsChannel(ch) ? 1 : 0; }
int CDevice::GetAmpType(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAmpType() : 0; }
std::string CDevice::GetAmpTypeStr(int) { return {}; }
void CDevice::GetAmpPrintText(int, std::string&, int, int*) {}

std::string CDevice::GetChComment(int ch)
{
    if (!IsChannel(ch))
        return {};
    return m_amps[size_t(ch) - 1]->GetAmpInfPtr()->GetComment();
}

int CDevice::GetAmpInf(int ch, AMP_INF& inf)
{
    // On a missing channel the caller's record stays untouched, so the result has to be checked
    // before the record is used.
    if (!IsChannel(ch))
        return 0;
    m_amps[size_t(ch) - 1]->GetAmpInf(inf);
    return 1;
}

AMP_INF* CDevice::GetAmpInfPtr(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAmpInfPtr() : nullptr; }

int CDevice::SetAmpInf(int ch, AMP_INF& inf)
{
    // A record is accepted only when its amplifier type matches the channel's. The type of an
    // existing channel therefore cannot be changed this way; that takes a new amplifier from
    // CreateAmp.
    if (!IsChannel(ch) || m_amps[size_t(ch) - 1]->GetAmpType() != inf.GetAmpType())
        return 0;
    m_amps[size_t(ch) - 1]->SetAmpInf(inf);
    return 1;
}

CAmp* CDevice::GetAmpPtr(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1] : nullptr; }
// Here -1 marks a missing channel, because 0 is a valid number of decimal places.
int CDevice::GetAmpDecPoint(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetDecPoint() : -1; }

void CDevice::SetAmpDecPoint(int ch, int n)
{
    if (IsChannel(ch))
        m_amps[size_t(ch) - 1]->SetDecPoint(n);
}

int CDevice::GetAmpDispInf(int ch, DISP_RANGE& range)
{
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetDispInf(range) : 0;
}

int CDevice::GetAmpSetItemNum() { return GetAmpNum(); }
int CDevice::GetExtendDispItemNum() { return 0; }
void CDevice::GetExtendDispItem(int, tExtDispItemInf&) {}

int CDevice::GetAmpEnable(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAmpEnable() : 0; }

int CDevice::SetAmpEnable(int ch, int on)
{
    if (!IsChannel(ch))
        return 0;
    m_amps[size_t(ch) - 1]->SetAmpEnable(on);
    // The application is told after the flag has changed, so a handler that asks back sees the new
    // state. This method itself rebuilds neither the data channel index nor the recorded channel
    // count.
    SendMessageToApp(6, 0);
    return 1;
}

int CDevice::CountEnableAmp()
{
    int count = 0;
    for (CAmp* amp : m_amps)
        if (amp && amp->GetAmpEnable())
            ++count;
    // Counting has a side effect: the result becomes the recorded channel count, which
    // GetSampleChannelNum returns and GetReadLineBytes multiplies by. Calling it after a flag
    // change thus alters the computed line size.
    m_common->SetRecordedChannels(count);
    return count;
}

int32_t CDevice::GetMaxVal(int ch) { return 0; }
int32_t CDevice::GetMinVal(int ch) { return 0; }
int64_t CDevice::GetMaxValPos(int ch) { return 0; }
int64_t CDevice::GetMinValPos(int ch) { return 0; }

int CDevice::GetMaxMinInf(int ch, int32_t* max, int32_t* min, int64_t* maxPos, int64_t* minPos)
{
    if (!IsChannel(ch))
        return 0;
    // Each output pointer may be null when the caller does not want that value. The values come
    // from the four virtual getters, so a device that overrides those need not override this
    // method.
    if (max)
        *max = GetMaxVal(ch);
    if (min)
        *min = GetMinVal(ch);
    if (maxPos)
        *maxPos = GetMaxValPos(ch);
    if (minPos)
        *minPos = GetMinValPos(ch);
    return 1;
}

CAmp* CDevice::CreateAmp(AMP_INF* inf, int ch)
{
    if (!inf)
        return nullptr;
    // The device class picks the amplifier object for the type, and the record is copied in
    // afterwards. Null comes back when there is no record or the device creates nothing for that
    // type.
    CAmp* amp = CreateAmp(int(inf->GetAmpType()), ch);
    if (amp)
        amp->SetAmpInf(*inf);
    return amp;
}

int CDevice::ResizeMaxAmpNum(int count)
{
    // The work buffers are freed before the maximum changes and set up again after it, so
    // InitWorkBuffer already sees the new count. Its result is the answer; the channels in m_amps
    // are not touched.
    FreeWorkBuffer();
    m_maxAmpNum = count;
    return InitWorkBuffer(0);
}

// ---- data channel index ----

void CDevice::SetChDataIndex()
{
    // Builds two opposite tables. With channels 1 to 4 and channel 2 disabled, m_dataChannels
    // becomes 1, 3, 4 and m_chDataIndex becomes 0, 0, 1, 2. A disabled channel keeps 0, the same
    // value as the first enabled one, so the index alone does not tell whether a channel is
    // recorded.
    m_dataChannels.clear();
    m_chDataIndex.assign(m_amps.size(), 0);
    for (size_t i = 0; i < m_amps.size(); ++i) {
        if (m_amps[i] && m_amps[i]->GetAmpEnable()) {
            m_chDataIndex[i] = int32_t(m_dataChannels.size());
            m_dataChannels.push_back(int32_t(i) + 1);
        }
    }
}

int CDevice::GetDataChannelCount() { return int(m_dataChannels.size()); }

int CDevice::GetDataChannel(int i)
{
    // The position i counts from 0 but the answer is a channel number from 1, which leaves 0 free
    // to mean that there is no such position.
    if (i < 0 || size_t(i) >= m_dataChannels.size())
        return 0;
    return m_dataChannels[size_t(i)];
}

int CDevice::GetChDataIndex(int ch)
{
    if (ch < 1 || ch > GetAmpNum())
        return -1;
    // The table is rebuilt by SetChDataIndex; a channel added since has none yet.
    if (size_t(ch) > m_chDataIndex.size())
        return 0;
    return m_chDataIndex[size_t(ch) - 1];
}

int CDevice::GetChDataIndex(int ch, int second)
{
    const int index = GetChDataIndex(ch);
    // In data format 1 every channel has two values side by side, so index 2 becomes 4 for the
    // first value and 5 for the second. The negative answer for a bad channel is passed on before
    // the doubling, which would otherwise change it.
    if (index < 0 || GetDataFormat() != 1)
        return index;
    return index * 2 + (second ? 1 : 0);
}

int CDevice::GetLineBytes() { return m_lineBytes; }

int CDevice::GetReadLineBytes(int mode)
{
    // Three recorded channels of 16-bit samples give 6 bytes a line, or 12 in mode 2. The size is
    // computed from the common record on each call, whereas GetLineBytes returns a stored value.
    const int bytes = GetSampleChannelNum() * GetDataSize();
    return mode == 2 ? bytes * 2 : bytes;
}

// ---- sampling ----

int64_t CDevice::GetSampleCount()
{
    platform::Lock lock(m_sampleLock);
    return m_sampleCount;
}

void CDevice::SetSampleCount(int64_t count)
{
    platform::Lock lock(m_sampleLock);
    m_sampleCount = count;
}

// With 1000 samples and a time revision of 20 the answer is 980. Outside analyse mode the revision
// counts as 0 and both counts agree.
int64_t CDevice::GetTimeAdjustedSampleCount() { return GetSampleCount() - GetTimeRevisionValue(); }
int CDevice::GetSampleChannelNum() { return m_common->GetRecordedChannels(); }
int CDevice::GetDataFormat() { return m_common->GetDataFormat(); }

int CDevice::GetDataSize()
{
    // The type codes are those Calc decodes: 0 is an unsigned byte, 1 a 16-bit integer, 2 a 32-bit
    // integer, 3 a float and 4 a double.
    switch (m_common->GetDataType()) {
    case 1: return 2;
    case 2:
    case 3: return 4;
    case 4: return 8;
    default: return 1;
    }
}

// Rates are held as intervals, so the maximum rate is the smallest number and the minimum rate the
// largest. A device class that overrides the pair must keep that order, or SetSamplingRate refuses
// every value.
uint32_t CDevice::GetMaxSamplingRate() { return 1; }
uint32_t CDevice::GetMinSamplingRate() { return 0xFFFFFFFFu; }
uint32_t CDevice::GetSamplingRatePitch() { return GetMaxSamplingRate(); }

int CDevice::SetSamplingRate(uint32_t rate)
{
    // Both limits are allowed. With the base limits only 0 is refused, and a refused rate leaves
    // the old one in force.
    if (rate > GetMinSamplingRate() || rate < GetMaxSamplingRate())
        return 0;
    m_samplingRate = rate;
    m_headerSamplingRate = rate;
    return 1;
}

uint32_t CDevice::GetSamplingRate() { return m_samplingRate; }
uint32_t CDevice::GetGeneralSampleRate() { return m_samplingRate; }
uint32_t CDevice::ChkSamplingRate(uint32_t rate) { return rate; }
int CDevice::ChgSamplingRateforPCRec(uint32_t) { return 1; }

int CDevice::SetPCSamplingRate(uint32_t rate)
{
    m_pcSamplingRate = rate;
    return 1;
}

void CDevice::GetMonitorSamplingTime(MONITOR_SAMPLING& sampling) { GetDeviceSamplingTime(sampling); }

void CDevice::GetDeviceSamplingTime(MONITOR_SAMPLING& sampling)
{
    sampling.time = 1;
    sampling.unit = 3;
}

int32_t CDevice::GetTimeRevisionUnit() { return m_common->GetTimeRevisionUnit(); }
void CDevice::SetTimeRevisionUnit(int32_t unit) { m_common->SetTimeRevisionUnit(unit); }
void CDevice::SetTimeRevisionValue(int32_t value) { m_common->SetTimeRevisionValue(value); }

int32_t CDevice::GetTimeRevisionValue()
{
    const int32_t v = m_common->GetTimeRevisionValue();
    // The revision applies only to a recording opened for analysis, and a negative value is
    // treated as none. SetTimeRevisionValue stores what it is given, so what was set may not be
    // what is read back.
    return m_openMode == 2 && v > 0 ? v : 0;
}

// The position comes in without the time revision and is stored with it: 100 with a revision of 20
// is kept as 120. GetCursorPos returns the stored 120, so feeding its answer back in here would
// shift the cursor twice.
void CDevice::SetCursorPos(int64_t pos) { m_cursorPos = pos + GetTimeRevisionValue(); }
int64_t CDevice::GetCursorPos() { return m_cursorPos; }
int64_t CDevice::SearchTriggerPos(int64_t, int, int, uint32_t) { return -1; }

void CDevice::EnableRingRecord(int on) { m_ringRecord = on; }
int CDevice::IsEnableRingRecord() { return m_ringRecord; }

int64_t CDevice::GetTopSample()
{
    if (!m_ringRecord)
        return 0;
    platform::Lock lock(m_sampleLock);
    // The oldest sample still held lies m_ringPosition samples before the end: 1500 samples with a
    // ring position of 1000 give 500. With only 800 samples the difference is negative and the
    // answer is 0, as nothing has been overwritten yet.
    const int64_t top = m_sampleCount - m_ringPosition;
    return top < 0 ? 0 : top;
}

// ---- recording state shortcuts ----

int CDevice::MeasureGo() { return SetWaitStatus(0) == 0 ? 1 : 0; }
int CDevice::MonitorStart(const char* fileName) { return MonitorStart(fileName, 16384); }
int CDevice::IsRecording() { return GetRecState() > 0 ? 1 : 0; }
int CDevice::IsRecordWaiting() { return GetWaitStatus() == 2 ? 1 : 0; }
int CDevice::GetMeasureStatus(int&) { return IsRecording() ? 2 : 0; }
int CDevice::IsDeviceBusy() { return GetCommandState() == 1 ? 1 : 0; }

int CDevice::IsWaitCursorRequier()
{
    // Without a command in progress the command number is only left over from an earlier one, so
    // the state is checked first.
    if (GetCommandState() != 1)
        return 0;
    const int id = GetCmdId();
    return id != 5 && id != 7 && id != 9 && id != 14 ? 1 : 0;
}

void CDevice::SetMonitorFlag(int flag)
{
    platform::Lock lock(m_monitorLock);
    m_monitorFlag = flag;
}

int CDevice::GetMonitorFlag()
{
    platform::Lock lock(m_monitorLock);
    return m_monitorFlag;
}

void CDevice::SetCmdId(int id)
{
    platform::Lock lock(m_cmdIdLock);
    m_cmdId = id;
}

int CDevice::GetCmdId()
{
    platform::Lock lock(m_cmdIdLock);
    return m_cmdId;
}

void CDevice::ClearRecordStatus()
{
    // The three values are reset one after another, not under a common lock, so another thread may
    // briefly see some of them cleared and others not.
    SetDeviceStatus(0);
    SetRecState(0);
    SetRecordMode(0);
}

void CDevice::SetDataRecType(int type) { m_dataRecType = type; }
int CDevice::GetDataRecType() { return m_dataRecType; }
void CDevice::SendStartTriggerMessage() { SendMessageToApp(24, 0); }
void CDevice::SendMeasureReadyMessage() { SendMessageToApp(20, 0); }
void CDevice::SendMonitorDataArrivalMessage() { SendMessageToApp(10, 0); }

void CDevice::SetManualTriggerFlag(int flag)
{
    platform::Lock lock(m_manualTriggerLock);
    m_manualTrigger = flag;
}

int CDevice::GetManualTriggerFlag()
{
    platform::Lock lock(m_manualTriggerLock);
    return m_manualTrigger;
}

// ---- settings and conversion defaults ----

int CDevice::IsSettingEnable()
{
    // Settings are locked in analyse mode, while monitoring, and in recording states 1 and 2.
    if (m_openMode == 2 || GetMonitorFlag() || GetRecState() == 1)
        return 0;
    return GetRecState() == 2 ? 0 : 1;
}

int CDevice::IsSettingExist(int target)
{
    // Targets -4 to -1 are windows of the device itself and positive ones are channels; 0 is
    // neither. The channel test uses the slot count, so an empty slot passes too.
    return (target >= -4 && target <= -1) || (target >= 1 && target <= GetAmpNum()) ? 1 : 0;
}

double CDevice::Calc(int ch, int32_t raw)
{
    if (ch >= 1 && IsAmpExist(ch))
        return m_amps[size_t(ch) - 1]->Calc(raw);
    // A missing channel has no conversion, so the raw value is returned unchanged and the caller
    // gets no sign of it.
    return double(raw);
}

double CDevice::Calc(int ch, double value)
{
    if (ch >= 1 && IsAmpExist(ch))
        return m_amps[size_t(ch) - 1]->Calc(value);
    return value;
}

double CDevice::Calc(int ch, int32_t raw, int* err)
{
    // The base conversion never fails, so the status is just cleared. Going on through the virtual
    // form without a status lets a device override that one alone and still serve both.
    if (err)
        *err = 0;
    return Calc(ch, raw);
}

double CDevice::Calc(int ch, double value, int* err)
{
    if (err)
        *err = 0;
    return Calc(ch, value);
}

double CDevice::Calc(int ch, const void* value, int* err)
{
    if (err)
        *err = 0;
    return Calc(ch, value);
}

double CDevice::Calc(int ch, const void* value)
{
    if (!value)
        return 0.0;
    const uint8_t* p = static_cast<const uint8_t*>(value);
    // The bytes are read as little-endian whatever the host. A byte of 0xFF becomes 255, while the
    // 16-bit pattern 0xFFFF becomes -1. Integer samples take the integer overload and float
    // samples the double one, since an amplifier may treat the two differently.
    switch (m_common->GetDataType()) {
    case 0: return Calc(ch, int32_t(p[0]));
    case 2: return Calc(ch, platform::GetI32LE(p));
    case 3: return Calc(ch, double(platform::GetF32LE(p)));
    case 4: return Calc(ch, platform::GetF64LE(p));
    default: return Calc(ch, int32_t(platform::GetI16LE(p)));
    }
}

void CDevice::CalcRaws(int ch, int32_t first, int count, double* values, int* statuses)
{
    const bool bytes = m_common->GetDataType() == 0;
    for (int i = 0; i < count; ++i) {
        uint8_t sample[2];
        // A byte device's Calc reads only the first byte, so the second may stay unset. Otherwise
        // the value is stored little-endian, the order in which Calc reads it back.
        if (bytes)
            sample[0] = uint8_t(first + i);
        else
            platform::PutI16LE(sample, int16_t(first + i));
        // The status is cleared before the call, so that an override of Calc that writes it only
        // on an error still leaves 0 for good values.
        statuses[i] = 0;
        values[i] = Calc(ch, static_cast<const void*>(sample), &statuses[i]);
    }
}

void CDevice::CalcRawsByAmp(int ch, int32_t first, int count, double* values, int* statuses)
{
    const int type = m_common->GetDataType();
    if (type != 0 && type != 1)
        return CDevice::CalcRaws(ch, first, count, values, statuses);
    // The amplifier is looked up once for the whole run, which saves the virtual calls CalcRaws
    // makes for each value. Null stands for a missing channel, whose values stay raw as in Calc.
    const CAmp* amp = ch >= 1 && IsAmpExist(ch) ? m_amps[size_t(ch) - 1] : nullptr;
    for (int i = 0; i < count; ++i) {
        // The casts wrap the counter as the stored sample would: in bytes a run from 254 goes 254,
        // 255, 0, 1, and in 16 bits 32767 is followed by -32768.
        const int32_t raw = type == 0 ? int32_t(uint8_t(first + i)) : int32_t(int16_t(first + i));
        values[i] = amp ? amp->Calc(raw) : double(raw);
        statuses[i] = 0;
    }
}

// Packs a into the upper and b into the lower 16 bits: 2 and 5 give 0x00020005. Masking b keeps
// the sign bits of a negative value out of a's half.
int32_t CDevice::MakeErrorMsgPatam(int a, int b) { return int32_t((uint32_t(a) << 16) | (uint32_t(b) & 0xFFFF)); }

uint32_t CDevice::SetItemData(uint32_t value)
{
    m_itemData = value;
    return value;
}

uint32_t CDevice::GetItemData() { return m_itemData; }

uint32_t CDevice::SetItemData(int ch, uint32_t value)
{
    if (!IsAmpExist(ch))
        return uint32_t(-1);
    return m_amps[size_t(ch) - 1]->SetItemData(value);
}

uint32_t CDevice::GetItemData(int ch)
{
    if (!IsAmpExist(ch))
        return uint32_t(-1);
    return m_amps[size_t(ch) - 1]->GetItemData();
}

int CDevice::IsModified() { return m_modified; }
void CDevice::SetModified(int modified) { m_modified = modified; }
// This hands out the live record, so reads through it are not covered by the lock. The overload
// below copies the record under the lock and suits fields the worker may be changing.
const DEVICE_COMMON* CDevice::GetDeviceCommonInf() { return m_common.get(); }
void CDevice::GetDeviceCommonInf(DEVICE_COMMON& common)
{
    platform::Lock lock(m_commonLock);
    common = *m_common;
}
void CDevice::GetTriggerInf(tDevTriggerInf& inf) { inf = m_triggerInf; }
int CDevice::IsAnalyzeTmpFileUse() { return m_analyzeTmpFileUse; }
void CDevice::SetProgressMsgWnd(platform::MessageTarget* wnd) { m_progressWnd = wnd; }
void CDevice::SetProgressMsgID(uint32_t msg) { m_progressMsg = msg; }

void CDevice::SetProgressFunc(ProgressFunc func, void* user)
{
    m_progressFunc = func;
    m_progressUser = user;
}

int CDevice::PreOpen(const char*, int, platform::MessageTarget*, uint32_t, uint32_t*) { return 1; }

int CDevice::PostOpen(const char*, int, platform::MessageTarget*, uint32_t, uint32_t*)
{
    // Progress is reported as complete before notice 1 goes out, so a progress display is finished
    // by the time the application reacts to the notice.
    SendProgressMsg(100, 100);
    SendMessageToApp(1, 0);
    return 1;
}

int CDevice::LoadDevSetupInf(platform::FileHandle, int32_t) { return 1; }
int CDevice::SaveData(CFileEx*, int64_t, int64_t) { return 0; }

void CDevice::SetCurrentTime(DEVICE_TIME& time)
{
    std::tm local{};
    // If the local time cannot be had, the caller's structure keeps its old contents.
    if (!platform::ToLocalTime(platform::UnixTimeNow(), local))
        return;
    time.second = local.tm_sec;
    time.minute = local.tm_min;
    time.hour = local.tm_hour;
    time.day = local.tm_mday;
    // The C library counts months from 0 and years from 1900, so a month of 0 and a year of 124
    // become 1 and 2024.
    time.month = local.tm_mon + 1;
    time.year = local.tm_year + 1900;
    time.microsecond = 0;
}

// ---- constant defaults ----

int CDevice::ShowSettingEx(int, platform::MessageTarget*, int) { return 0; }
int CDevice::SetDevSetupInf(void*, int, int) { return 0; }
int CDevice::OutputData(int, double) { return 0; }
int CDevice::GetCopySettingParamFlag() { return 0; }
int CDevice::GetDevSetupInfSize() { return 0; }
int CDevice::IsOutputDevice() { return 0; }
int CDevice::GetOutputChannelCount() { return 0; }
int CDevice::IsTriggerDevice() { return 0; }
int CDevice::GetSettingText(std::vector<std::string>&, int) { return 0; }
int CDevice::GetImageInfo(DEVICE_IMAGE_INFO*) { return 0; }
int CDevice::DrawImage(void*, void*, int64_t, void*) { return 0; }
int CDevice::GetOutputRange(int, double&, double&, double&) { return 0; }
int CDevice::OutputData(int, double, int, int, int) { return 0; }
int CDevice::GetDevSetupInf(void*) { return -1; }
int CDevice::CopySetting(CDevice* const*, int, tDevCopyParam*) { return -1; }
int CDevice::SetTimeAdjustAll(CDevice* const*, int) { return -1; }
int CDevice::GetDeviceDataType() { return 1; }

int64_t CDevice::GetPositionRecordIndex(int64_t) { return -1; }

void CDevice::GetPositionRecordRange(int64_t, int64_t, int64_t& firstRecord, int64_t& recordCount)
{
    firstRecord = 0;
    recordCount = 0;
}

int64_t CDevice::ReadPositionRecords(uint8_t*, int64_t, int64_t) { return 0; }
int CDevice::GetPositionDatum() { return 0; }

// ---- the settings window's start mode and the default colours ----

int CDevice::GetDlgStartMode() { return m_dlgStartMode; }
void CDevice::SetDlgStartMode(int mode) { m_dlgStartMode = mode; }

uint32_t CDevice::GetDefaultChannelColor(int channel)
{
    static const uint32_t kColors[34] = {
        0x808080, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0x800080,
        0x808080, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0x800080,
        0x808080, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0x800080,
        0x808080, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0x800080,
        0xC7FFB1, 0xA0C8C8,
    };
    // The unsigned conversion keeps the index within the table for any number: 33 takes the last
    // entry, 34 starts again at the first, and -1 lands on entry 17.
    return kColors[uint32_t(channel) % 34u];
}

int CDevice::DevCallBackFunc(uint32_t code, int32_t param, void* device)
{
    // A callback receives its device as a plain pointer and hands it on to the virtual handler.
    // The pointer must have been made from a CDevice pointer, since the cast back cannot check it;
    // a null device answers 1.
    return device ? static_cast<CDevice*>(device)->DevCallBackProc(code, param) : 1;
}

int CDevice::AmpCallBackFunc(int channel, uint32_t code, int32_t param, void* device)
{
    return device ? static_cast<CDevice*>(device)->AmpCallBackProc(channel, code, param) : 1;
}

int CDevice::GetLastError() { return m_lastError; }
void CDevice::SetLastError(int code) { m_lastError = code; }

int CDevice::GetLastErrorStr(int code, std::string& text)
{
    // The text is cleared first, so a failed look-up never leaves an older message behind. Code 0
    // succeeds with an empty text, while an unknown code or a string that comes back empty answers
    // 0. The code is the caller's; m_lastError is not consulted.
    text.clear();
    if (code == 0)
        return 1;
    const uint32_t id = DeviceErrorStringId(code); // 0 for codes outside 0..36
    if (id == 0)
        return 0;
    text = DeviceString(id);
    return text.empty() ? 0 : 1;
}
