// CDevice: the base bodies of recording, the record file, triggers, data
// readers and device-level alarms. The recording, trigger and reader code
// fills in the bodies that only report "not done" here.

#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

#include <cstdio>
#include <ctime>

// ---- record file ----

std::string CDevice::GetTmpRecFIleName(int number)
{
    std::tm local{};
    platform::ToLocalTime(platform::UnixTimeNow(), local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[128];
    std::snprintf(name, sizeof name, "%s%d_%s.%s", "$Korundex_Device_", number, stamp, "tmp");
    return platform::JoinPath(GetWorkDir(), name);
}

int CDevice::OpenDataFile(const char* path)
{
    if (!path)
        return 0;
    std::string error;
    if (m_openMode == 1 || IsAnalyzeTmpFileUse()) {
        m_recWriteFile = OpenFileForWrite(path, &error);
        if (m_recWriteFile == platform::kInvalidFile) {
            PutErrorLog("CDevice::OpenDataFile():Open Write File Error: %s\n", error.c_str());
            return 0;
        }
    }
    m_recReadFile = OpenFileForRead(path, &error);
    if (m_recReadFile == platform::kInvalidFile) {
        PutErrorLog("CDevice::OpenDataFile():Open Read File Error: %s\n", error.c_str());
        if (m_recWriteFile != platform::kInvalidFile) {
            platform::CloseFile(m_recWriteFile);
            m_recWriteFile = platform::kInvalidFile;
        }
        return 0;
    }
    return 1;
}

void CDevice::CloseDataFile()
{
    if (m_recWriteFile != platform::kInvalidFile)
        platform::CloseFile(m_recWriteFile);
    if (m_recReadFile != platform::kInvalidFile)
        platform::CloseFile(m_recReadFile);
    m_recWriteFile = platform::kInvalidFile;
    m_recReadFile = platform::kInvalidFile;
}

int CDevice::ReopenDataFile(const char*, int64_t) { return 0; }
int CDevice::SaveHeader(platform::FileHandle, DEVICE_COMMON*, int64_t, int64_t, int32_t, void*, int) { return 0; }
int CDevice::LoadHeader(platform::FileHandle, int32_t) { return 0; }
int CDevice::SaveCommonInf(CFileEx&) { return 0; }
int CDevice::SaveCommonInf(platform::FileHandle) { return 0; }
int CDevice::SaveRecordHeader(void*, int) { return 0; }
int CDevice::SaveRecordResult() { return 0; }
int CDevice::WriteRecordData(uint8_t*, int) { return 0; }
int CDevice::TruncateRecFile() { return 0; }
int CDevice::CalcRingReadCount(int64_t, int64_t, int64_t&, int64_t&) { return 0; }
int CDevice::LoadData(CFileEx*, int64_t, int64_t) { return 0; }
void CDevice::SetTimeAdjustOffset(int32_t) {}

// The analyse open needs the measurement file's sections; without them it
// reports that the file holds no data for the device.
int CDevice::OpenAnalyzeData(CMeasureFile&, int)
{
    PutErrorLog("CDevice::Open(): Error End (Analyze Mode)\n");
    Close();
    SetLastError(3);
    return 0;
}

// ---- line layout ----

int CDevice::GetDataType(int ch) { return IsAmpExist(ch) ? 0 : -1; }
int CDevice::GetValue(void*, int, uint16_t&, int) { return 0; }
int CDevice::GetValue(void*, int, double&, int) { return 0; }

int CDevice::CalcLineBytes()
{
    const int bytes = CountEnableAmp() * GetDataSize();
    return GetDataFormat() == 1 ? bytes * 2 : bytes;
}

int CDevice::SetRecordMode(int mode)
{
    if (mode < 0 || mode > 2)
        return 0;
    m_recordMode = mode;
    return 1;
}

int CDevice::GetRecordMode() { return m_recordMode; }

int CDevice::SetAutoCopyDir(const char* dir)
{
    if (!dir)
        return 0;
    m_autoCopyDir = dir;
    return 1;
}

// ---- starting and stopping ----

int CDevice::MeasureStart(const char*, int64_t limit)
{
    m_lineLimit = limit;
    return SetCommand(5, nullptr, 0, -1);
}

int CDevice::MeasureStop() { return SetCommand(6, nullptr, 0, -1); }

int CDevice::MonitorStart(const char*, int size)
{
    if (m_openMode != 1)
        return 0;
    m_monitorBufSize = size;
    SetChDataIndex();
    SetMonitorFlag(1);
    m_triggerInf.Clear();
    DEVICE_TIME now;
    SetCurrentTime(now);
    m_common->SetRecStartTime(now);
    const int result = SetCommand(14, nullptr, 0, m_monitorTimeout);
    if (!result)
        SetMonitorFlag(0);
    return result;
}

int CDevice::MonitorStop()
{
    const int result = SetCommand(13, nullptr, 0, -1);
    SetMonitorFlag(0);
    return result;
}

int CDevice::UpdateData() { return SetCommand(7, nullptr, 0, -1); }
int CDevice::SendTrigger() { return SetCommand(8, nullptr, 0, -1); }

// ---- data readers ----

CDeviceData* CDevice::CreateDeviceData() { return nullptr; }

void CDevice::DeleteDeviceData(CDeviceData* data)
{
    for (size_t i = m_deviceData.size(); i-- > 0;) {
        if (m_deviceData[i] == data) {
            m_deviceData.erase(m_deviceData.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void CDevice::ClearDeviceDataBuffer(int) {}
void CDevice::DeleteAllDeviceData() { m_deviceData.clear(); }

// ---- triggers ----

int CDevice::IsTriggerPos() { return 0; }

int CDevice::SetTriggerInf(tDevTriggerInf& inf)
{
    m_triggerInf = inf;
    return 0;
}

int64_t CDevice::CalcPriTriggerBuffSize(int64_t) { return 0; }
int CDevice::CreatePriTriggerRingBuf(tDevTriggerInf) { return 0; }
void CDevice::InitCheckTrigger() {}
int CDevice::CheckTrigger(int, double, int) { return 0; }
int CDevice::CheckTriggerVal(int, double, int) { return 0; }
int CDevice::CheckStopTriggerCount() { return 0; }
int CDevice::CheckStopTriggerSampleCount() { return 0; }
int CDevice::CheckTriggerStatus(int) { return 0; }
int CDevice::WritePriTrigger() { return 0; }
int CDevice::AmpCallBackProc(int, uint32_t, int32_t) { return 1; }

// ---- device-level alarms ----

int CDevice::GetAlarmCount(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmCount() : -1; }
int CDevice::GetAlarmId(int ch, int n) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmId(n) : -1; }

int CDevice::AddAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->AddAlarmInf(upperOn, upper, lowerOn, lower, delay) : 0;
}

int CDevice::RemoveAlarmInf(int ch, int id)
{
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    if (ch == 0) {
        int result = 1;
        for (CAmp* amp : m_amps)
            if (amp)
                result = amp->RemoveAlarmInf(0);
        return result;
    }
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->RemoveAlarmInf(id) : 0;
}

int CDevice::SetAlarmInf(int ch, int id, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    if (!IsAnalyzeMode() && !IsInited())
        return 0;
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    if (ch == 0) {
        for (CAmp* amp : m_amps)
            if (amp)
                amp->ResetAlarmCondition(0);
        return 1;
    }
    if (!IsChannel(ch))
        return 0;
    CAmp* amp = m_amps[size_t(ch) - 1];
    if (!amp->IsAlarmEnable(id))
        return 1;
    return amp->SetAlarmInf(id, upperOn, upper, lowerOn, lower, delay);
}

int CDevice::SetAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    if (!IsAnalyzeMode() && !IsInited())
        return 0;
    if (ch <= 0)
        return SetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
    if (!IsChannel(ch))
        return 0;
    CAmp* amp = m_amps[size_t(ch) - 1];
    if (amp->IsAlarmEnable(1))
        return SetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
    return amp->AddAlarmInf(upperOn, upper, lowerOn, lower, delay) == 1 ? 1 : 0;
}

int CDevice::GetAlarmInf(int ch, int id, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay)
{
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmInf(id, upperOn, upper, lowerOn, lower, delay) : 0;
}

int CDevice::GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay)
{
    return GetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
}

int CDevice::GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower)
{
    int32_t delay = 0;
    return GetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
}

int CDevice::GetAlarmConditin(int ch, int id, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                              int32_t& lowerLatched)
{
    if (!IsChannel(ch))
        return 0;
    platform::Lock lock(m_alarmLock);
    CAmp* amp = m_amps[size_t(ch) - 1];
    const tAlarmCond* cond = amp->GetAlarmCondPtr(id);
    if (!cond)
        return 0;
    if (amp->GetAlarmTimerID(id) != 0) {
        upperState = upperLatched = lowerState = lowerLatched = 0;
    } else {
        upperState = cond->upperState;
        upperLatched = cond->upperLatched;
        lowerState = cond->lowerState;
        lowerLatched = cond->lowerLatched;
    }
    return 1;
}

int CDevice::GetAlarmConditin(int ch, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                              int32_t& lowerLatched)
{
    return GetAlarmConditin(ch, 1, upperState, upperLatched, lowerState, lowerLatched);
}

int CDevice::ResetAlarmConditin(int ch, int id)
{
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    platform::Lock lock(m_alarmLock);
    if (ch == 0) {
        for (CAmp* amp : m_amps)
            if (amp)
                amp->ResetAlarmCondition(0);
    } else if (IsChannel(ch)) {
        m_amps[size_t(ch) - 1]->ResetAlarmCondition(id);
    }
    return 1;
}

int CDevice::ResetAlarmConditin(int ch) { return ResetAlarmConditin(ch, 1); }

int CDevice::CheckAlarmCondition(int ch, int16_t raw) { return CheckAlarmCondition(ch, double(raw)); }
int CDevice::CheckAlarmCondition(int ch, int32_t raw) { return CheckAlarmCondition(ch, double(raw)); }

int CDevice::CheckAlarmCondition(int ch, double raw)
{
    if (!IsChannel(ch))
        return 0;
    platform::Lock lock(m_alarmLock);
    m_amps[size_t(ch) - 1]->CheckAlarmCondition(Calc(ch, raw));
    return 1;
}

int CDevice::CheckAlarmCondition(int ch, const void* sample)
{
    if (!IsChannel(ch))
        return 0;
    platform::Lock lock(m_alarmLock);
    m_amps[size_t(ch) - 1]->CheckAlarmCondition(Calc(ch, sample));
    return 1;
}
